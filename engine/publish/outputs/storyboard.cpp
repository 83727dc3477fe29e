/*
 * Turns a presentation into a landscape document: a title page, then a table with one row per
 * slide whose columns hold the slide's picture, its details, and its notes or game questions.
 * CreateStoryboard runs a StoryboardBuilder once and passes the finished document to
 * DeliverDocument. The slide rows are filled first, because they add up the duration that the
 * title page prints, although the title page comes first in the body. A picture, shape or notes
 * text that cannot be read is traced and left out, while other exceptions end the run with a
 * message.
 */
#include "engine/publish/outputs/storyboard.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <system_error>

#include "engine/publish/outputs/documents.h"
#include "engine/publish/outputs/project_zip.h"
#include "engine/slidemovie/total_timing.h"
#include "engine/support/placeholders.h"
#include "engine/support/system_routines.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/ppt/numbering.h"
#include "platform/ppt/tags.h"

namespace tsy {

namespace fs = std::filesystem;

namespace {

using ppt::GetTag;

constexpr double kMargin = 54;         // 0.75 inch
constexpr double kPictureScale = 0.6;  // slide pictures in the table
constexpr double kIconScale = 0.5;     // movie and web-object icons
constexpr double kExportDpi = 150;     // slide pictures as printed
constexpr double kRowSpace = 6;        // a row's room above and below its picture

// The table's runs: Arial, bold as stated, italic and underline off.
word::RunFormat Arial(double size, bool bold) {
  return {.font = "Arial", .size = size, .bold = bold, .italic = false, .underline = false};
}
const word::RunFormat kArial10 = Arial(10, false);
// The title page sets only the font, the size and, where asked, bold.
word::RunFormat TitleFont(double size, bool bold) {
  word::RunFormat f{.font = "Arial", .size = size};
  if (bold) f.bold = true;
  return f;
}

// The last part of a Windows or POSIX path.
std::string FileNameOf(std::string_view path) {
  // Cut by hand at both separators because a POSIX fs::path does not split at a backslash:
  // "C:\clips\intro.swf" gives "intro.swf". A path without a separator is returned whole.
  const std::size_t cut = path.find_last_of("\\/");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// The learning game's question count as the presentation export reads it:
// Val rounded half to even into 16 bits; a count out of that range is refused.
std::optional<int> QuestionCount(const std::string& text) {
  // Half to even means that 2.5 gives 2 and 3.5 gives 4.
  const double value = plx::RoundHalfEven(plx::Val(text));
  // Checked while the value is still a double, since converting one that does not fit an int is
  // undefined. A negative count within the range passes and simply makes the question loop run
  // zero times.
  if (value < -32768 || value > 32767) return std::nullopt;
  if (value > plx::names::kMostGameQuestions) plx::Trace("Storyboard: question count bounded");
  return std::min(static_cast<int>(value), plx::names::kMostGameQuestions);
}

// Good for one Build only, which moves the document and the table out of the builder. The
// presentation, options, progress sink and services are held by reference and must outlive it.
class StoryboardBuilder {
 public:
  StoryboardBuilder(ppt::Presentation& presentation, const StoryboardOptions& options,
                    plx::ProgressSink& progress, const OutputServices& services)
      : presentation_(presentation), options_(options), progress_(progress), services_(services) {
    state_.settings = services.settings;
    state_.prompter = services.prompter;
    state_.progress = &progress;
    // For a presentation never saved, narration_ stays empty, and Narrated then answers false for
    // every slide.
    if (const fs::path project = ProjectFolder(presentation); !project.empty())
      narration_ = project / "narration";
    doc_.page.landscape = true;
    doc_.page.top = doc_.page.bottom = doc_.page.left = doc_.page.right = kMargin;
  }

  word::Document Build() {
    const int n = presentation_.Slides().Count();
    Progress();
    // At least one column is kept, so a count of zero or less still gives a valid table.
    table_.columns = std::max(1, options_.ColumnCount);
    // A word processor of the 2002 generation and later has the grid style.
    table_.grid_style = presentation_.Parent() && presentation_.Parent()->MajorVersion() > 9;
    // The text height less 20 points is shared out evenly: with a text height of 504 and 4 rows
    // per page, each row gets (504 - 20) / 4 = 121 points. Zero rows per page leaves the height at
    // 0, which also lifts the height limit in PictureCell.
    row_height_ =
        options_.RowsPerPage > 0 ? (doc_.page.TextHeight() - 20) / options_.RowsPerPage : 0;
    for (int i = 1; i <= n; ++i) {
      progress_.SetText("lblOverall", "Creating storyboard. Please wait...");
      progress_.SetText("lblMinor",
                        "Processing Slide " + std::to_string(i) + " of " + std::to_string(n));
      Step();
      ppt::Slide& slide = *presentation_.Slides()(i);
      word::Row& row = table_.AddRow(row_height_);
      // Columns count from 1, as the column options do, while the cells are indexed from 0.
      for (int c = 1; c <= table_.columns; ++c) FillCell(row.cells[c - 1], slide, c);
    }
    progress_.SetText("lblMinor", "Preparing title page...");
    Step();
    // Must come after the slide loop: TitleTable prints total_seconds_, which DetailsCell has been
    // adding to. It must also come before table_ is appended, so that the title page stands first.
    doc_.body.emplace_back(TitleTable());
    Step();
    doc_.body.emplace_back(std::move(table_));
    Step();
    doc_.footer = MakerFooter("Published by Tessaly\xC2\xAE Plexivo", 4);
    return std::move(doc_);
  }

 private:
  void Progress() {
    progress_.SetText("lblOverall", "Preparing to create storyboard...");
    progress_.SetText("lblMinor", "Initializing...");
    progress_.SetValue("prgOverAll", 2);
    // The maximum is deliberately roomy: 12 slides give 22, while Build calls Step 15 times (once
    // per slide and three times for the closing stages). CreateStoryboard sets the bar to its
    // maximum at the end.
    progress_.SetMax("prgMinor", presentation_.Slides().Count() + 10);
    progress_.SetValue("prgMinor", 1);
    progress_.DoEvents();
  }
  void Step() {
    progress_.Step("prgMinor");
    progress_.DoEvents();
  }

  // The first match wins when two options name the same column, in the order picture, details,
  // notes. A column that no option names stays empty, and an option beyond the column count has no
  // effect.
  void FillCell(word::Cell& cell, ppt::Slide& slide, int column) {
    if (column == options_.PictureColumn)
      PictureCell(cell, slide);
    else if (column == options_.DetailsColumn)
      DetailsCell(cell, slide);
    else if (column == options_.NotesColumn)
      NotesCell(cell, slide);
  }

  static bool IsGame(const ppt::Slide& slide) {
    return GetTag(slide, plx::names::tag::kOverride) == "INTERACTION";
  }

  // A picture of the slide as wide as max_width allows (at most scale × its
  // size), exported at 150 dpi of that width; nullopt when the export fails.
  std::optional<word::Picture> SlidePicture(ppt::Slide& slide, double scale, double max_width,
                                            double max_height) {
    try {
      const double w = slide.Width(), h = slide.Height();
      // The tightest of three limits sets the width, the height limit being converted to a width
      // by the slide's proportions. For a 720 x 540 slide at scale 0.6 with 220 points of width
      // and 115 of height, the candidates are 432, 220 and 153.3, so 153.3 is used; at 150 dpi
      // that exports as 320 x 240 pixels.
      const double shown = std::min({w * scale, max_width, max_height * w / h});
      const int pixels_w = static_cast<int>(std::ceil(shown / 72 * kExportDpi));
      const int pixels_h = static_cast<int>(std::ceil(pixels_w * h / w));
      const fs::path png =
          scratch_.path() / ("slide" + std::to_string(slide.SlideIndex()) + ".png");
      slide.Export(png, "PNG", pixels_w, pixels_h, ppt::PngCompression::kFast);
      std::optional<std::string> bytes = plx::ReadFileBytes(png);
      std::error_code ec;
      // Removed as soon as its bytes are in memory, so the pictures do not pile up in the scratch
      // folder during a long deck. A failed removal is ignored.
      fs::remove(png, ec);
      // Caught just below, so an unreadable file is handled like a failed export: the cell goes
      // without its picture and the storyboard continues.
      if (!bytes) throw std::runtime_error("the exported picture cannot be read");
      return word::Picture{std::move(*bytes), shown, shown * h / w, options_.GrayscalePictures};
    } catch (const std::exception& e) {
      plx::Trace("Storyboard: slide picture left out -", slide.SlideIndex(), e.what());
      return std::nullopt;
    }
  }

  void PictureCell(word::Cell& cell, ppt::Slide& slide) {
    word::Paragraph& p = cell.paragraphs.emplace_back();
    p.align = word::Align::kCenter;
    // As wide as the column and, when rows share the page, as high as a row.
    const double width = word::CellTextWidth(doc_.page, table_);
    // 1e9 stands for no height limit. Otherwise kRowSpace is taken off so that the picture fits
    // inside the row: a row of 121 points leaves 115.
    const double height = row_height_ > 0 ? row_height_ - kRowSpace : 1e9;
    if (auto picture = SlidePicture(slide, kPictureScale, width, height))
      p.AddPicture(std::move(*picture));
  }

  // An icon of the data folder at its own size × scale; nullopt when missing.
  std::optional<word::Picture> Icon(const std::string& name, double scale) {
    const fs::path file = plx::DataDir() / name;
    std::optional<std::string> bytes = plx::ReadFileBytes(file);
    // The size is empty both when the file could not be read and when its size cannot be
    // determined, so the single test below covers both; past it, bytes is known to hold data.
    std::optional<word::Size> size = bytes ? word::NaturalSize(*bytes) : std::nullopt;
    if (!size) {
      plx::Trace("Storyboard: icon left out -", file.string());
      return std::nullopt;
    }
    return word::Picture{std::move(*bytes), size->width * scale, size->height * scale};
  }

  bool Narrated(ppt::Slide& slide) const {
    if (narration_.empty()) return false;
    // The track is named by SlideID, not by the slide's position, so a slide moved within the deck
    // still finds its narration. Either an MP3 or a WAV is enough.
    const std::string track = "track" + std::to_string(slide.SlideID());
    return plx::FindCaseInsensitive(narration_, track + ".mp3") ||
           plx::FindCaseInsensitive(narration_, track + ".wav");
  }

  void DetailsCell(word::Cell& cell, ppt::Slide& slide) {
    const bool game = IsGame(slide);
    // This paragraph is completed, icon included, before line adds further ones, so the reference
    // is not used after the list has grown.
    word::Paragraph& first = cell.paragraphs.emplace_back();
    first.AddText((game ? "Slide" : "Slide ") + std::to_string(slide.SlideIndex()) + " ",
                  Arial(14, true));
    if (Narrated(slide))
      if (auto icon = Icon("audio.gif", 1)) first.AddPicture(std::move(*icon));
    auto line = [&](std::string text, word::RunFormat format) {
      cell.paragraphs.emplace_back().AddText(std::move(text), std::move(format));
    };
    if (game) {
      line(GetTag(slide, plx::names::tag::kInteractionTitle), Arial(10, true));
      line("Interaction type: " + GetTag(slide, plx::names::tag::kInteractionType), kArial10);
      line("Passing score: " + GetTag(slide, plx::names::tag::kInteractionPassingScore), kArial10);
      line(std::string("Instructions: ") +
               (GetTag(slide, plx::names::tag::kInteractionShowInstructions) == "true" ? "Standard"
                                                                                       : "None"),
           kArial10);
      line(GetTag(slide, plx::names::tag::kInteractionShowCustomInstruction) == "true"
               ? "Custom Message:" +
                     GetTag(slide, plx::names::tag::kInteractionShowCustomInstructionText)
               : "Custom Message: None",
           kArial10);
      // Game slides leave here, before the timing, so they add nothing to the total duration and
      // list no movies or web objects.
      return;
    }
    line(ppt::GetSlideNavTitle(slide), Arial(12, true));
    const float seconds = GetTotalTiming(state_, slide).Duration;
    // Summed as unrounded seconds and formatted once on the title page, so the total can differ
    // slightly from the sum of the durations printed per slide.
    total_seconds_ += seconds;
    line("Duration: " + FormatTime(seconds, false), kArial10);
    line(std::string("Advance mode: ") +
             (GetTag(slide, plx::names::tag::kSlidePause) == "1" ? "By user" : "Auto"),
         kArial10);
    MovieBlocks(cell, slide);
  }

  void MovieBlocks(word::Cell& cell, ppt::Slide& slide) {
    int count = 0;
    try {
      // If the shapes cannot be counted, count stays 0 and the loop is skipped, but the details
      // already written remain.
      count = slide.Shapes().Count();
    } catch (const std::exception& e) {
      plx::Trace("Storyboard: shapes of slide", slide.SlideIndex(), e.what());
    }
    for (int s = 1; s <= count; ++s) {
      ppt::ShapePtr shape;
      // Each shape is fetched in its own try, so one that cannot be read costs its own block and
      // not those after it.
      try {
        shape = slide.Shapes()(s);
      } catch (const std::exception& e) {
        plx::Trace("Storyboard: shape left out -", slide.SlideIndex(), s, e.what());
        continue;
      }
      const bool flash = GetTag(*shape, plx::names::tag::kOverrideSwf) == "YES";
      // Shapes with neither tag are passed over. One carrying both is listed as a Flash movie,
      // because flash decides the icon and the text below.
      if (!flash && GetTag(*shape, plx::names::tag::kOverrideWebObject) != "YES") continue;
      // An empty paragraph sets the block apart from what stands above it.
      cell.paragraphs.emplace_back().AddText("", kArial10);
      word::Paragraph& block = cell.paragraphs.emplace_back();
      if (auto icon = Icon(flash ? "flash.png" : "web object.png", kIconScale))
        block.AddPicture(std::move(*icon));
      block.AddText(
          flash ? "Flash movie: " + FileNameOf(GetTag(*shape, plx::names::tag::kSwfMoviePath))
                : "URL: " + GetTag(*shape, plx::names::tag::kWebObjectUrl),
          kArial10);
      cell.paragraphs.emplace_back().AddText(
          std::string("Display : ") + (GetTag(*shape, plx::names::tag::kTsyPlayer) == "YES"
                                           ? "In Tessaly player"
                                           : "In new browser window"),
          kArial10);
    }
  }

  void NotesCell(word::Cell& cell, ppt::Slide& slide) {
    // Tested before IncludeNotes, so a game's questions are listed even when notes are switched
    // off.
    if (IsGame(slide)) return QuestionsCell(cell, slide);
    if (!options_.IncludeNotes) return;
    word::Paragraph& heading = cell.paragraphs.emplace_back();
    heading.style = "Heading3";
    heading.AddText("Notes:");
    // The heading is already in place, so a slide without a notes body, or with notes that fail to
    // read, shows "Notes:" with nothing or only the paragraphs finished so far beneath it.
    try {
      ppt::ShapePtr body = GetNotesPlaceholder(slide, ppt::ppPlaceholderBody);
      if (body) FormattedNotes(body->TextFrame()->TextRange(), cell);
    } catch (const std::exception& e) {
      plx::Trace("Storyboard: notes left out -", slide.SlideIndex(), e.what());
    }
  }

  // The notes as the author formatted them: a paragraph each, its bullet (or
  // number) in front, indented by its level, its runs bold and italic as in
  // the deck; a line break inside a paragraph stays one.
  static void FormattedNotes(const ppt::TextRange& notes, word::Cell& cell) {
    if (notes.Text().empty()) return;
    const int paragraphs = notes.CountParagraphs();
    for (int i = 1; i <= paragraphs; ++i) {
      const ppt::TextRange paragraph = notes.Paragraphs(i);
      word::Paragraph& out = cell.paragraphs.emplace_back();
      const ppt::BulletFormat bullet = paragraph.ParagraphFormat().Bullet;
      // One tab for each level below the first: level 1 gives none, level 3 gives two, and level 5
      // or deeper gives four. The lower bound keeps the cast to size_t from turning a negative
      // number into a huge length.
      std::string lead(static_cast<size_t>(std::clamp(paragraph.IndentLevel() - 1, 0, 4)), '\t');
      if (bullet.Visible && bullet.Type == ppt::ppBulletNumbered) {
        lead += ppt::BulletNumberText(bullet.Style, bullet.Number) + " ";
      } else if (bullet.Visible && bullet.Type != ppt::ppBulletNone) {
        // A symbol font's private-use character shows as the common bullet.
        const auto c = static_cast<char16_t>(bullet.Character);
        // Control characters below 0x20 and the private-use range 0xE000 to 0xF8FF are replaced:
        // 0x2013 is kept as a dash, while 0xF0A7 becomes the common bullet.
        const bool plain = c >= 0x20 && (c < 0xE000 || c > 0xF8FF);
        lead += (plain ? plx::Utf16ToUtf8(std::u16string(1, c)) : std::string("\u2022")) + " ";
      }
      // The lead is a run of its own in the plain format, so a bold or italic first word does not
      // affect its bullet or number.
      if (!lead.empty()) out.AddText(lead, kArial10);
      const int runs = paragraph.CountRuns();
      for (int r = 1; r <= runs; ++r) {
        const ppt::TextRange run = paragraph.Runs(r);
        std::string text;
        for (char c : run.Text()) {
          if (c == '\r' || c == '\n') continue;  // the paragraph's end
          // PowerPoint marks a line break inside a paragraph with a vertical tab; it becomes a
          // newline in the run's text.
          text += c == '\v' ? '\n' : c;
        }
        // A run that held only the paragraph's end has nothing left and is dropped.
        if (text.empty()) continue;
        const ppt::Font font = run.Font();
        word::RunFormat format = kArial10;
        format.bold = font.Bold;
        format.italic = font.Italic;
        out.AddText(std::move(text), format);
      }
    }
  }

  void QuestionsCell(word::Cell& cell, ppt::Slide& slide) {
    word::Paragraph& heading = cell.paragraphs.emplace_back();
    heading.style = "Heading3";
    heading.AddText("Questions:");
    auto line = [&](std::string text) {
      cell.paragraphs.emplace_back().AddText(std::move(text), kArial10);
    };
    const std::optional<int> count =
        QuestionCount(GetTag(slide, plx::names::tag::kInteractionNoOfQuestions));
    if (!count) {
      plx::Trace("Storyboard: question count out of range on slide", slide.SlideIndex());
      return;
    }
    std::string type = GetTag(slide, plx::names::tag::kInteractionType);
    // Lower-cased for the comparisons below only; DetailsCell prints the tag as stored. The lambda
    // takes an unsigned char because tolower is undefined for negative values. A type matching
    // none of the branches gets its question text without answers.
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    for (int q = 1; q <= *count; ++q) {
      const std::string key =
          std::string(plx::names::tag::kInteractionAnsPrefix) + std::to_string(q);
      line(std::to_string(q) + ". " +
           GetTag(slide, std::string(plx::names::tag::kInteractionQPrefix) + std::to_string(q)));
      if (type == "choices") {
        const double correct = plx::Val(GetTag(slide, key));
        for (int a = 1; a <= 5; ++a) {
          const std::string answer = GetTag(slide, key + "_" + std::to_string(a));
          // Skipped answers keep their number: if the second is empty the list reads 1), 3), and
          // the number in the question's answer tag still marks the right line as correct.
          if (answer.empty() || answer == "-1000000000") continue;
          line(std::to_string(a) + ") " + std::string(plx::Trim(answer)) +
               (correct == a ? " (Correct)" : ""));
        }
      } else if (type == "word quiz") {
        // Only the first answer tag is read for this type.
        line("Answer: " + std::string(plx::Trim(GetTag(slide, key + "_1"))));
      } else if (type == "sequence") {
        // Up to seven steps are listed in stored order, and as with the choices an empty one
        // leaves a gap in the numbering.
        for (int a = 1; a <= 7; ++a) {
          const std::string step = GetTag(slide, key + "_" + std::to_string(a));
          if (!step.empty()) line(std::to_string(a) + ") " + std::string(plx::Trim(step)));
        }
      }
      line("");
    }
  }

  word::Table TitleTable() {
    word::Table title;
    title.columns = 1;
    // One row, 20 points short of the text height, holds the whole title page. With a text height
    // of 504 it is 484 high, and the picture may take 55 percent of that, about 266 points, which
    // leaves the rest for the text below it.
    const double height = doc_.page.TextHeight() - 20;
    word::Cell& cell = title.AddRow(height).cells[0];
    word::Paragraph& picture = cell.paragraphs.emplace_back();
    picture.align = word::Align::kCenter;
    // A deck without slides has no first slide to show, so the picture paragraph stays empty.
    if (presentation_.Slides().Count() > 0)
      if (auto p = SlidePicture(*presentation_.Slides()(1), 1,
                                word::CellTextWidth(doc_.page, title), height * 0.55))
        picture.AddPicture(std::move(*p));
    word::Paragraph& name = cell.paragraphs.emplace_back();
    name.align = word::Align::kCenter;
    name.AddText(GetTag(presentation_, plx::names::tag::kPresentationTitle), TitleFont(16, true));
    auto heading = [&](const char* text) {
      cell.paragraphs.emplace_back().AddText(text, TitleFont(14, true));
    };
    auto labelled = [&](const std::string& label, const std::string& value) {
      cell.paragraphs.emplace_back()
          .AddText(label, TitleFont(12, true))
          .AddText(" " + value, TitleFont(12, false));
    };
    std::string full_name;
    // A path that cannot be read leaves the file name blank instead of losing the whole document.
    try {
      full_name = presentation_.FullName();
    } catch (const std::exception&) {
    }
    heading("Presentation Details:");
    labelled("Slides:", std::to_string(presentation_.Slides().Count()));
    labelled("Duration:", FormatTime(total_seconds_, false));
    labelled("Filename:", full_name);
    cell.paragraphs.emplace_back();
    heading("Presenter Details:");
    labelled("Name:", GetTag(presentation_, "PRESENTER"));
    labelled("Title:", GetTag(presentation_, "PRESENTER_TITLE"));
    labelled("Email:", GetTag(presentation_, "PRESENTER_EMAIL"));
    const std::vector<std::string> bio = TextLines(GetTag(presentation_, "PRESENTER_BIO"));
    // Relies on TextLines returning at least one line, even for an empty tag. The first line
    // shares the paragraph of its label; the others follow in paragraphs of their own.
    labelled("Bio:", bio[0]);
    for (std::size_t i = 1; i < bio.size(); ++i)
      cell.paragraphs.emplace_back().AddText(bio[i], TitleFont(12, false));
    return title;
  }

  ppt::Presentation& presentation_;
  const StoryboardOptions& options_;
  plx::ProgressSink& progress_;
  const OutputServices& services_;
  PublishState state_;
  fs::path narration_;
  plx::TempDir scratch_{"storyboard"};
  word::Document doc_;
  word::Table table_;
  // Written by DetailsCell and read by TitleTable, which is why the slide rows are built first.
  double total_seconds_ = 0;
  double row_height_ = 0;  // 0: rows as high as their content
};

}  // namespace

bool CreateStoryboard(ppt::Presentation& presentation, const StoryboardOptions& options,
                      plx::ProgressSink& progress, const OutputServices& services) {
  // Stays false when building or delivering throws; otherwise it takes the result of
  // DeliverDocument.
  bool delivered = false;
  try {
    word::Document doc = StoryboardBuilder(presentation, options, progress, services).Build();
    delivered = DeliverDocument(
        doc, {.stem = "Storyboard", .SendEmail = options.SendEmail, .MakeZip = options.MakeZip},
        presentation, services);
  } catch (const std::exception& e) {
    plx::Trace("CreateStoryboard:", e.what());
    plx::MessageBoxRequest box;
    box.text = std::string("The storyboard could not be made: ") + e.what() + ".";
    box.icon = plx::MessageIcon::Exclamation;
    services.prompter->MessageBox(box);
  }
  // Reached after success and failure alike, so the bar ends full in both cases.
  progress.SetValue("prgMinor", progress.Max("prgMinor"));
  progress.DoEvents();
  return delivered;
}

}  // namespace tsy
