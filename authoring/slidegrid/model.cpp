/*
 * Holds the slide grid's data: it reads each slide's properties from tags, shows them as rows that
 * can be sorted, grouped and edited, and writes them back on Save. Two structures run side by
 * side. lists_ has one SlideProperties per slide, in slide order, and is what Save writes; rows_
 * holds the cells shown, in the order of the current view and with group headers among them. Edits
 * find their row by slide index, and those of a grouped property then call Regroup, which rebuilds
 * the row order. The free functions at the end read and store the window's settings and work out
 * its layout.
 */
#include "authoring/slidegrid/model.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <map>

#include "authoring/core/presenter_cards.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/ppt/tags.h"
#include "platform/ui/translation.h"

namespace slidegrid {

namespace names = plx::names;
namespace tag = plx::names::tag;

namespace {

constexpr int kDefaultIndent = 4;
constexpr int kMostIndent = 16;
constexpr unsigned kWhite = 0xFFFFFF;
constexpr unsigned kBand = 0xE9E9E9;  // RGB(233,233,233)

constexpr std::array<int, kColumns> kDesignWidths = {
    0, 300, 550, 3200, 3200, 650, 1300, 1500, 2000, 1400, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// The view modes' list entries: "" (none), then the names by their code.
const std::vector<std::string> kViewModeItems = {"", std::string(plx::names::kViewModeNames[0]),
                                                 std::string(plx::names::kViewModeNames[1]),
                                                 std::string(plx::names::kViewModeNames[2])};
// The position is the code stored for the slide: 0 automatic, 1 by user. ApplyItem and RunCommand
// write the index itself, so the order must stay.
const std::vector<std::string> kAdvanceItems = {"Automatically", "By User"};

void Trace(const std::string& text) { plx::Trace("SlideGrid: " + text); }

// A whole number and nothing else ("2", " 2 "); nullopt for "", "abc", "2.5", "1e9".
std::optional<long long> WholeNumber(std::string_view text) {
  text = plx::Trim(text);
  long long value = 0;
  // from_chars reports overflow in ec and stops at the first character that does not fit, so end
  // must reach the end of the text. A leading plus sign is not accepted: "+2" gives nullopt.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string WithoutVerticalTabs(std::string text) {
  std::erase(text, '\v');
  return text;
}

// A negative count, as from a level of 0, gives no blanks instead of a huge size.
std::string Blanks(long long count) {
  return std::string(static_cast<std::size_t>(std::max(0LL, count)), ' ');
}

std::string ViewModeText(const std::string& code) {
  for (std::size_t k = 0; k < plx::names::kViewModeNames.size(); ++k)
    if (code == std::to_string(k)) return std::string(plx::names::kViewModeNames[k]);
  return {};
}

// The reverse of ViewModeText, without regard to case or outer blanks. A text that matches no name
// gives the empty code.
std::string ViewModeCode(std::string_view caption) {
  const std::string lower = plx::ToLowerAscii(plx::Trim(caption));
  for (std::size_t k = 0; k < plx::names::kViewModeNames.size(); ++k)
    if (lower == plx::ToLowerAscii(plx::names::kViewModeNames[k])) return std::to_string(k);
  return {};
}

// The requested column of each view and its group key column.
constexpr std::array<int, kViewCount> kViewSortColumn = {kNumberCol,    kTypeCol,     kViewModeCol,
                                                         kPresenterCol, kPlaylistCol, kAdvanceCol};
// The column whose value decides where a group begins. It is the column SortKeyColumn makes of the
// entry in kViewSortColumn, so rows are grouped by what they were sorted by; change the two arrays
// together.
constexpr std::array<int, kViewCount> kViewKeyColumn = {
    kNumberCol, kObjectCodeCol, kViewModeCol, kPresenterCol, kPlaylistCol, kAdvanceCodeCol};

// Sorting by type or advance uses the code columns, so the order follows the codes and not the
// shown wording.
int SortKeyColumn(int column) {
  if (column == kTypeCol) return kObjectCodeCol;
  if (column == kAdvanceCol) return kAdvanceCodeCol;
  return column;
}

// Compared as numbers so that slide 10 comes after slide 2.
bool NumericKey(int column) {
  return column == kNumberCol || column == kObjectCodeCol || column == kAdvanceCodeCol;
}

// v is the key cell of the group's first row: an object code for kByType, "0" or "1" for
// kByAdvance, and the shown text for the other grouped views.
std::string GroupHeaderText(int view, const std::string& v) {
  switch (view) {
    case kByType:
      return SlideGridModel::GetObjectType(v);
    case kByViewMode:
      return v.empty() ? "Default" : v;
    case kByPresenter:
      return "Presenter: " + (v.empty() ? std::string("Default") : v);
    case kByPlaylist:
      return "Playlist: " + (v.empty() ? std::string("None") : v);
    case kByAdvance:
      return v == "1" ? "By User" : "Automatic";
    default:
      return v;
  }
}

}  // namespace

// ---- creation --------------------------------------------------------------

SlideGridModel::SlideGridModel(SlideGridServices services) : services_(std::move(services)) {
  widths_ = kDesignWidths;
  // IndentLevelSpace: a whole number of blanks, 0 to 16.
  const std::string indent = services_.Settings().GetSetting(names::kApp, names::section::kOptions,
                                                             names::key::kIndentLevelSpace,
                                                             std::to_string(kDefaultIndent));
  // A setting that is blank, fractional or out of range leaves indent_ untouched.
  const std::optional<long long> width = WholeNumber(indent);
  if (width && *width >= 0 && *width <= kMostIndent) {
    indent_ = static_cast<int>(*width);
  } else {
    Trace("IndentLevelSpace " + indent + " is no width of 0 to 16 blanks; 4 used");
  }

  // Without a presentation, or when counting fails, count stays 0: the author is told, and the
  // grid still opens with one blank row.
  int count = 0;
  try {
    if (services_.presentation) count = services_.presentation->Slides().Count();
  } catch (const std::exception& e) {
    Trace(std::string("the slides cannot be counted: ") + e.what());
  }
  if (count < 1) Tell("No slides in the presentation.");
  plx::ProgressSink* progress = services_.progress;
  if (progress) {
    progress->SetText("lblMsg", "Initializing...");
    if (count > 0) progress->SetMax("ProgressBar", count);
    progress->DoEvents();
  }
  // Sized before any slide is read, because ReadSlide writes to its entry by index.
  lists_.assign(static_cast<std::size_t>(std::max(count, 0)), SlideProperties{});
  // The cards come before the slides because ReadSlide looks up each presenter GUID among them.
  LoadPresenterCards();
  LoadPlayLists();
  rows_.reserve(static_cast<std::size_t>(count) + 1);
  for (int i = 1; i <= count; ++i) {
    if (progress) {
      progress->Step("ProgressBar");
      progress->SetText("lblMsg", "Reading presentation information. Please wait...");
      progress->DoEvents();
    }
    // Left null when the slide cannot be fetched. ReadSlide then fills in defaults, so that row
    // and list positions still match the slide numbers.
    ppt::SlidePtr slide;
    try {
      slide = services_.presentation->Slides().Item(i);
    } catch (const std::exception& e) {
      Trace("slide " + std::to_string(i) + " cannot be read, its defaults shown: " + e.what());
    }
    ReadSlide(slide.get(), i - 1);
  }

  // The title label: the published title, else the file's name up to its first dot.
  if (services_.presentation) {
    title_ = ppt::GetTag(*services_.presentation, tag::kPublishTitle);
    if (title_.empty()) {
      try {
        const std::string name = services_.presentation->Name();
        // Without a dot, find gives npos and substr takes the whole name; "Course.v2.pptx" becomes
        // "Course".
        title_ = std::string(plx::Trim(name.substr(0, name.find('.'))));
      } catch (const std::exception&) {
      }
    }
  }
  if (rows_.empty()) rows_.push_back(Row{});  // the blank design-time row stays
  FillNos();
  current_ = {0, kSlideTitleCol};
  // Arrange rather than SelectView, so Changed is not called from here. StoredView has already
  // limited the view to a valid number.
  Arrange(StoredView(services_.Settings()));
}

void SlideGridModel::Tell(const std::string& text, plx::MessageIcon icon) const {
  plx::MessageBoxRequest r;
  r.text = text;
  r.icon = icon;
  r.caption = std::string(names::kMessageTitle);
  services_.Prompter().MessageBox(r);
}

void SlideGridModel::LoadPresenterCards() {
  try {
    const authoring::LibraryFolders folders(services_.library);
    for (const authoring::PresenterCard& card :
         authoring::ReadPresenterCards(folders.GetPresenterLibrary())) {
      // Names and GUIDs are pushed in pairs: the same index in both lists is the same card, and
      // the presenter editor and menu rely on it.
      presenterNames_.push_back(card.Name);
      presenterGuids_.push_back(card.GUID);
    }
  } catch (const std::exception& e) {
    Trace(std::string("LoadPresenterCards: ") + e.what());
  }
}

// Unlike the presenter cards, whose failure is only traced, a playlist library that cannot be
// found or read is reported to the author. The grid goes on without its names.
void SlideGridModel::LoadPlayLists() {
  std::filesystem::path library;
  try {
    library = authoring::LibraryFolders(services_.library).GetPlaylistLibrary();
  } catch (const std::exception& e) {
    Tell(e.what(), plx::MessageIcon::None);
    return;
  }
  plx::Result<std::vector<std::string>> names = authoring::ReadPlaylistNames(library);
  if (!names) {
    Tell(names.Reason(), plx::MessageIcon::None);
    return;
  }
  for (std::string& name : *names) playlistNames_.push_back(std::move(name));
}

// With 4 blanks per level, level 3 puts 8 blanks before the title and level 1 none. They are added
// only to the returned text; navTitle itself is not changed.
std::string SlideGridModel::IndentedTitle(int slide) const {
  const SlideProperties& p = lists_[static_cast<std::size_t>(slide)];
  const long long level = WholeNumber(p.navLevel).value_or(1);
  return Blanks((level - 1) * indent_) + p.navTitle;
}

// Fills lists_[index] and appends one row. Defaults are written first and then replaced from the
// tags, so a null slide still gives a complete row.
void SlideGridModel::ReadSlide(ppt::Slide* slide, int index) {
  SlideProperties& p = lists_[static_cast<std::size_t>(index)];
  Row row;
  row.kind = Row::Kind::kSlide;
  row.slide = index;
  row.cells[kMarkCol] = kSlideMark;
  row.cells[kNumberCol] = std::to_string(index + 1);
  // Defaults, which stand when the slide cannot be read.
  p.navTitle = "Slide " + std::to_string(index + 1);
  p.navLevel = "1";
  row.cells[kSlideTitleCol] = "[No Title]";
  row.cells[kAdvanceCol] = "Automatically";
  row.cells[kAdvanceCodeCol] = "0";
  row.cells[kObjectCodeCol] = "0";
  row.cells[kQuizFlagCol] = "0";
  row.cells[kGameFlagCol] = "0";
  row.typePicture = Picture::kSlide;
  if (slide) {
    try {
      slide->Tags();  // a slide whose tags cannot be read shows its defaults
    } catch (const std::exception& e) {
      Trace("slide " + std::to_string(index + 1) +
            ": tags not readable, defaults shown: " + e.what());
    }
    const auto tagOf = [&](std::string_view name) { return ppt::GetTag(*slide, name); };
    p.navTitle = WithoutVerticalTabs(ppt::GetSlideNavTitle(*slide));
    p.advance = tagOf(tag::kSlidePause) == "1" ? 1 : 0;
    // The level: a whole number from 1 to the slide count.
    const std::string stored = tagOf(tag::kNavLevel);
    long long level = 1;
    if (!plx::Trim(stored).empty()) {
      const std::optional<long long> n = WholeNumber(stored);
      // In a deck of 5 slides a stored "9" becomes 5 and "abc" becomes 1; both are traced. A blank
      // tag means level 1 and is not traced.
      level = std::clamp<long long>(n.value_or(1), 1, std::max<long long>(1, SlideCount()));
      if (!n || *n != level)
        Trace("slide " + std::to_string(index + 1) + ": level " + stored + " read as " +
              std::to_string(level));
    }
    p.navLevel = std::to_string(level);
    row.cells[kSlideTitleCol] = WithoutVerticalTabs(ppt::GetSlideTitleText(*slide, "[No Title]"));
    row.cells[kAdvanceCol] = p.advance == 1 ? "By User" : "Automatically";
    row.cells[kAdvanceCodeCol] = p.advance == 1 ? "1" : "0";

    const std::string guid = tagOf(tag::kSlidePresenterGuid);
    row.cells[kGuidCol] = guid;
    p.presenterGuid = guid;
    const std::string name = GetPresenterName(guid);
    // "-1" says that the GUID has no card in the library; the name kept in the slide's own tag is
    // shown then.
    p.presenterName = name != "-1" ? name : tagOf(tag::kSlidePresenter);
    row.cells[kPresenterCol] = p.presenterName;

    p.playlistName = tagOf(tag::kPlaylist);
    row.cells[kPlaylistCol] = p.playlistName;
    p.viewMode = tagOf(tag::kViewMode);
    row.cells[kViewModeCol] = ViewModeText(p.viewMode);
    p.hideFlag = tagOf(tag::kHideSlide);
    row.cells[kHideCol] = p.hideFlag;

    // The object type: later matches override earlier ones.
    if (tagOf(tag::kOverrideQuiz) == "YES") {
      row.cells[kQuizFlagCol] = "1";
      row.cells[kObjectCodeCol] = "4";
    }
    if (tagOf(tag::kOverride) == "INTERACTION") {
      row.cells[kGameFlagCol] = "1";
      row.cells[kObjectCodeCol] = "3";
    }
    try {
      ppt::Shapes& shapes = slide->Shapes();
      const int count = shapes.Count();
      if (count > 0) {
        // Shapes are counted from 1. One shape with the tag set to YES is enough.
        const auto first = [&](std::string_view name) {
          for (int k = 1; k <= count; ++k)
            if (ppt::GetTag(*shapes.Item(k), name) == "YES") return true;
          return false;
        };
        const bool flash = first(tag::kOverrideSwf);
        row.cells[kFlashFlagCol] = flash ? "1" : "0";
        // The flags are kept apart from the code: a slide tagged as an interaction that also has a
        // Flash shape keeps its game flag, but its code goes from "3" to "1".
        if (flash) row.cells[kObjectCodeCol] = "1";
        const bool web = first(tag::kOverrideWebObject);
        row.cells[kWebObjectFlagCol] = web ? "1" : "0";
        if (web) row.cells[kObjectCodeCol] = "2";
      }
    } catch (const std::exception& e) {
      Trace("slide " + std::to_string(index + 1) + ": shapes not readable: " + e.what());
    }
  }
  row.typePicture = TypePicture(row.cells[kObjectCodeCol]);
  row.cells[kLevelCol] = p.navLevel;
  row.cells[kNavTitleCol] = IndentedTitle(index);
  // Has to follow the two lines above. Only the cells become "-"; level and title stay in p, so
  // ToggleHide can bring them back.
  if (p.hideFlag == "1") row.cells[kLevelCol] = row.cells[kNavTitleCol] = "-";
  rows_.push_back(std::move(row));
}

// ---- columns, lists -------------------------------------------------------------

std::string SlideGridModel::HeaderText(int column) {
  switch (column) {
    case kTypeCol:
      return PLX_TRANSLATE_NOOP("slidegrid::GridTableModel", "Type");
    case kSlideTitleCol:
      return PLX_TRANSLATE_NOOP("slidegrid::GridTableModel", "PowerPoint Slide Title");
    case kNavTitleCol:
      return PLX_TRANSLATE_NOOP("slidegrid::GridTableModel", "Display In Navigation As");
    case kLevelCol:
      return PLX_TRANSLATE_NOOP("slidegrid::GridTableModel", "Level");
    case kViewModeCol:
      return PLX_TRANSLATE_NOOP("slidegrid::GridTableModel", "Change\nView To");
    case kPresenterCol:
      return PLX_TRANSLATE_NOOP("slidegrid::GridTableModel", "Presenter");
    case kPlaylistCol:
      return PLX_TRANSLATE_NOOP("slidegrid::GridTableModel", "Audio Playlist");
    case kAdvanceCol:
      return PLX_TRANSLATE_NOOP("slidegrid::GridTableModel", "Move To\nNext Slide");
    case kObjectCodeCol:
      return PLX_TRANSLATE_NOOP("slidegrid::GridTableModel", "Object ID");
    case kHideCol:
      return PLX_TRANSLATE_NOOP("slidegrid::GridTableModel", "Hide slide");
    case kGuidCol:
      return PLX_TRANSLATE_NOOP("slidegrid::GridTableModel", "GUID");
    case 13:
      return PLX_TRANSLATE_NOOP("slidegrid::GridTableModel", "Interaction");
    case 19:
      return PLX_TRANSLATE_NOOP("slidegrid::GridTableModel", "Web Object");
    case 20:
      return PLX_TRANSLATE_NOOP("slidegrid::GridTableModel", "Flash Movie");
    default:
      return {};
  }
}

bool SlideGridModel::HeaderBold(int column) {
  // A range test: a column inserted between type and advance becomes bold as well.
  return (column >= kTypeCol && column <= kAdvanceCol) || column == kHideCol;
}

bool SlideGridModel::HeaderCentred(int column) {
  return column == kTypeCol || column == kLevelCol || column == kViewModeCol ||
         column == kAdvanceCol;
}

bool SlideGridModel::CellCentred(int column) {
  return column == kMarkCol || column == kTypeCol || column == kLevelCol ||
         column == kViewModeCol || column == kAdvanceCol;
}

const std::vector<std::string>& SlideGridModel::ViewNames() {
  // In the order of the view numbers, like kViewSortColumn and kViewKeyColumn; a new view needs an
  // entry in all three.
  static const std::vector<std::string> views = {
      PLX_TRANSLATE_NOOP("slidegrid::SlideGridDialog", "Slide number"),
      PLX_TRANSLATE_NOOP("slidegrid::SlideGridDialog", "Type"),
      PLX_TRANSLATE_NOOP("slidegrid::SlideGridDialog", "Change View To"),
      PLX_TRANSLATE_NOOP("slidegrid::SlideGridDialog", "Presenter"),
      PLX_TRANSLATE_NOOP("slidegrid::SlideGridDialog", "Audio Playlist"),
      PLX_TRANSLATE_NOOP("slidegrid::SlideGridDialog", "Move to Next Slide")};
  return views;
}

int SlideGridModel::GetGUIDIndex(const std::string& guid) const {
  const auto it = std::find(presenterGuids_.begin(), presenterGuids_.end(), guid);
  return it == presenterGuids_.end() ? -1 : static_cast<int>(it - presenterGuids_.begin());
}

// Three results: the card's name, an empty text for an empty GUID that has no entry, and "-1" for
// any other GUID not in the list. ReadSlide needs the last one to fall back on the slide's own
// tag.
std::string SlideGridModel::GetPresenterName(const std::string& guid) const {
  const int index = GetGUIDIndex(guid);
  if (index >= 0) return presenterNames_[static_cast<std::size_t>(index)];
  return guid.empty() ? std::string() : std::string("-1");
}

// Names the codes that ReadSlide assigns; TypePicture must know the same ones. "0" and unknown
// codes count as no object.
std::string SlideGridModel::GetObjectType(const std::string& code) {
  if (code == "1") return "Flash movies";
  if (code == "2") return "Web objects";
  if (code == "3") return "Interactions";
  if (code == "4") return "Examora Quizzes";
  return "No objects";
}

Picture SlideGridModel::TypePicture(const std::string& code) const {
  if (code == "1") return Picture::kFlash;
  if (code == "2") return Picture::kWebObject;
  if (code == "3") return Picture::kGame;
  if (code == "4") return Picture::kQuiz;
  return Picture::kSlide;
}

// Searched each time because sorting and grouping move the rows while the slide index stays the
// same.
int SlideGridModel::RowOfSlide(int slide) const {
  for (std::size_t r = 0; r < rows_.size(); ++r)
    if (rows_[r].IsSlide() && rows_[r].slide == slide) return static_cast<int>(r);
  return -1;
}

// The slide must have a row: for -1, at() throws std::out_of_range. The reference must not be used
// after Arrange or Regroup, which reorder, insert and erase rows.
Row& SlideGridModel::RowFor(int slide) {
  return rows_.at(static_cast<std::size_t>(RowOfSlide(slide)));
}

void SlideGridModel::FillNos() {
  // Goes by position, so Arrange runs it after sorting and before inserting the group headers; the
  // bands then alternate over the slide rows alone.
  for (std::size_t r = 0; r < rows_.size(); ++r) rows_[r].back = (r % 2 == 0) ? kWhite : kBand;
}

void SlideGridModel::ResizeColumns(int windowWidth, int gridWidth) {
  const auto w = SizeColumns(windowWidth, gridWidth);
  if (!w) return;
  const std::array<int, kColumns> before = widths_;
  widths_[kSlideTitleCol] = (*w)[0];
  widths_[kNavTitleCol] = (*w)[1];
  widths_[kPresenterCol] = (*w)[2];
  widths_[kPlaylistCol] = (*w)[3];
  if (widths_ != before) Changed();
}

// ---- views ------------------------------------------------------------------------

void SlideGridModel::SortGrid(int row, int column) {
  if (row > 0) return;
  const int key = SortKeyColumn(column);
  // Sorting twice by the same column reverses the order. This state outlives the call, so code
  // that needs ascending order has to sort by another column first, as Regroup does.
  if (key == sortColumn_) {
    sortAscending_ = !sortAscending_;
  } else {
    sortColumn_ = key;
    sortAscending_ = true;
  }
  const bool ascending = sortAscending_;
  const auto cell = [key](const Row& r) -> const std::string& {
    return r.cells[static_cast<std::size_t>(key)];
  };
  if (NumericKey(key)) {
    // Stable, so equal keys keep their former order: sorted by type after a sort by number, the
    // slides of one type stay in number order. Swapping the operands for descending order keeps
    // this true for ties as well.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
      const double x = plx::Val(cell(a)), y = plx::Val(cell(b));
      return ascending ? x < y : y < x;
    });
  } else {
    std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
      const std::string x = plx::ToLowerAscii(cell(a)), y = plx::ToLowerAscii(cell(b));
      return ascending ? x < y : y < x;
    });
  }
}

void SlideGridModel::RestorePlainRows() {
  // Undoes what grouping and folding did: header rows go, and folded slides get back their picture
  // and height.
  std::erase_if(rows_, [](const Row& r) { return r.kind == Row::Kind::kGroup; });
  for (Row& r : rows_) {
    if (r.IsSlide()) r.typePicture = TypePicture(r.cells[kObjectCodeCol]);
    r.height = kRowHeight;
  }
}

void SlideGridModel::SelectView(int view) {
  // Arrange indexes its arrays with the view unchecked, so the range is tested here.
  if (view < 0 || view >= kViewCount) return;
  Arrange(view);
  Changed();
}

void SlideGridModel::Arrange(int view) {
  view_ = view;
  widths_[kMarkCol] = 0;
  // Old headers must go before sorting, since their cells hold group texts that would be sorted in
  // among the slides.
  RestorePlainRows();
  if (view != kByViewMode) widths_[kLevelCol] = widths_[kNumberCol] = 0;
  if (view == kBySlideNumber) {
    SortGrid(0, kNumberCol);
    merged_ = false;
    FillNos();
    current_ = {0, kSlideTitleCol};
    widths_[kLevelCol] = kDesignWidths[kLevelCol];
    widths_[kNumberCol] = kDesignWidths[kNumberCol];
    return;
  }
  SortGrid(0, kViewSortColumn[static_cast<std::size_t>(view)]);
  FillNos();
  merged_ = true;
  const int key = kViewKeyColumn[static_cast<std::size_t>(view)];
  // Bottom up, so that an insertion does not shift rows still to be visited. Keys 0, 0, 1 get a
  // header before the third row and one before the first; the middle row is skipped because its
  // key equals the one above.
  for (int i = RowCount() - 1; i >= 0; --i) {
    const std::string& v = rows_[static_cast<std::size_t>(i)].cells[static_cast<std::size_t>(key)];
    if (i > 0 && v == rows_[static_cast<std::size_t>(i - 1)].cells[static_cast<std::size_t>(key)])
      continue;
    Row header;
    header.kind = Row::Kind::kGroup;
    header.glyph = Picture::kMinus;
    // The text is made before the insertion, which invalidates the reference v.
    const std::string text = GroupHeaderText(view, v);
    for (int c = kTypeCol; c < kColumns; ++c) header.cells[static_cast<std::size_t>(c)] = text;
    header.back = 0x696969;  // RGB(105,105,105)
    rows_.insert(rows_.begin() + i, std::move(header));
  }
  widths_[kMarkCol] = 300;
  current_ = {0, kTypeCol};
}

void SlideGridModel::Regroup(int view) {
  if (view_ != view) return;
  // Passing through the slide order makes SortGrid see a new column, so the second sort is
  // ascending; a direct Arrange(view) could reverse it. Slides with equal keys keep the order of
  // the first sort.
  Arrange(kBySlideNumber);
  Arrange(view);
}

void SlideGridModel::ToggleGroup(int row) {
  if (row < 0 || row >= RowCount()) return;
  Row& header = rows_[static_cast<std::size_t>(row)];
  if (header.kind != Row::Kind::kGroup) return;
  // A minus glyph means open. Folding sets only height and picture; the rows stay in rows_, so
  // their positions do not change and commands still reach them through the header.
  const bool fold = header.glyph == Picture::kMinus;
  header.glyph = fold ? Picture::kPlus : Picture::kMinus;
  for (int r = row + 1; r < RowCount(); ++r) {
    Row& slide = rows_[static_cast<std::size_t>(r)];
    if (slide.kind == Row::Kind::kGroup) break;
    slide.typePicture = fold ? Picture::kNone : TypePicture(slide.cells[kObjectCodeCol]);
    slide.height = fold ? 0 : kRowHeight;
  }
  Changed();
}

// ---- editors ------------------------------------------------------------------------

int SlideGridModel::ShownLevelBefore(int slide) const {
  // Hidden slides are passed over because they are not in the outline. 0 comes back when no shown
  // slide precedes, so a first slide at level 1 is offered level 1 alone.
  for (int s = slide - 1; s >= 0; --s) {
    const SlideProperties& p = lists_[static_cast<std::size_t>(s)];
    if (p.hideFlag != "1") return static_cast<int>(WholeNumber(p.navLevel).value_or(0));
  }
  return 0;
}

std::optional<Editor> SlideGridModel::OpenEditor(int row, int column, bool singleCell) {
  if (row < 0 || row >= RowCount() || !singleCell) return std::nullopt;
  const Row& r = rows_[static_cast<std::size_t>(row)];
  if (!r.IsSlide()) return std::nullopt;
  const SlideProperties& p = lists_[static_cast<std::size_t>(r.slide)];
  Editor e;
  e.slide = r.slide;
  e.column = column;
  // Leaves selected at -1 when the current text is not in the list, for instance a playlist that
  // the library no longer has.
  const auto select = [&](const std::string& text) {
    const auto it = std::find(e.items.begin(), e.items.end(), text);
    e.selected = it == e.items.end() ? -1 : static_cast<int>(it - e.items.begin());
  };
  const bool hidden = p.hideFlag == "1";
  switch (column) {
    case kNavTitleCol:
    case kLevelCol:
      if (hidden) {
        Tell("This slide is hidden in the navigation panel. Unhide the slide first.");
        return std::nullopt;
      }
      if (column == kNavTitleCol) {
        e.kind = EditorKind::kTitle;
        e.text = p.navTitle;  // the title as stored, blanks and all
        return e;
      }
      {
        // One level deeper than the slide before (by number) at most.
        const int level = static_cast<int>(WholeNumber(p.navLevel).value_or(1));
        const int before = ShownLevelBefore(r.slide);
        // most is at first one less than the deepest level offered. Own level 1 after a 3 gives 3,
        // so 1 to 4 are offered; level 2 after a 1 gives 1, so 1 to 2; level 1 on the first slide
        // gives 0, so only 1. The clamp then holds the list to the slide count.
        int most = level;
        if (before > level) most = before;
        if (level > before) most -= 1;
        most = std::clamp(most + 1, 1, std::max(1, SlideCount()));
        e.kind = EditorKind::kLevel;
        for (int k = 1; k <= most; ++k) e.items.push_back(std::to_string(k));
        select(r.cells[kLevelCol]);
      }
      return e;
    case kViewModeCol:
      e.kind = EditorKind::kViewMode;
      e.items = kViewModeItems;
      select(r.cells[kViewModeCol]);
      return e;
    case kPresenterCol: {
      e.kind = EditorKind::kPresenter;
      int index = GetGUIDIndex(r.cells[kGuidCol]);
      if (index < 0) {  // a card no longer in the library: kept as an entry
        // Both lists grow together to keep their indexes in step. The next call finds this GUID,
        // so the entry is added once.
        presenterNames_.push_back(r.cells[kPresenterCol]);
        presenterGuids_.push_back(r.cells[kGuidCol]);
        index = static_cast<int>(presenterNames_.size()) - 1;
      }
      // The items are the whole name list, so the index chosen is also the index into
      // presenterGuids_, as ApplyItem assumes.
      e.items = presenterNames_;
      e.selected = index;
      return e;
    }
    case kPlaylistCol:
      e.kind = EditorKind::kPlaylist;
      e.items = playlistNames_;
      select(r.cells[kPlaylistCol]);
      return e;
    case kAdvanceCol:
      e.kind = EditorKind::kAdvance;
      e.items = kAdvanceItems;
      select(r.cells[kAdvanceCol]);
      return e;
    default:
      return std::nullopt;
  }
}

void SlideGridModel::WriteLevel(int slide, int level) {
  SlideProperties& p = lists_[static_cast<std::size_t>(slide)];
  p.navLevel = std::to_string(level);
  Row& row = RowFor(slide);
  // The new level is kept for a hidden slide too, but its cells go on showing "-".
  if (p.hideFlag == "1") return;
  row.cells[kLevelCol] = p.navLevel;
  row.cells[kNavTitleCol] = IndentedTitle(slide);
}

// Changed is called once, after ApplyItem has finished with the rows, however many levels it
// wrote.
bool SlideGridModel::CommitItem(const Editor& editor, int index) {
  const bool committed = ApplyItem(editor, index);
  if (committed) Changed();
  return committed;
}

bool SlideGridModel::ApplyItem(const Editor& editor, int index) {
  if (ignoreEditorClick_) return false;
  const int s = editor.slide;
  // The editor names its slide by index, not by row, so it stays right when rows have moved since
  // it was opened.
  if (s < 0 || s >= SlideCount() || RowOfSlide(s) < 0) return false;
  const bool valid = index >= 0 && index < static_cast<int>(editor.items.size());
  const std::string item = valid ? editor.items[static_cast<std::size_t>(index)] : std::string();
  SlideProperties& p = lists_[static_cast<std::size_t>(s)];
  switch (editor.kind) {
    case EditorKind::kLevel: {
      dirty_ = true;
      if (!valid) return false;
      const int level = static_cast<int>(WholeNumber(item).value_or(1));
      WriteLevel(s, level);
      // Every later slide stays at most one level deeper than the shown slide
      // before it, as the level editor offers: 1, 2, 3, 3 with the third set
      // to 1 gives 1, 2, 1, 2.
      long long before = level;
      for (int i = s + 1; i < SlideCount(); ++i) {
        const SlideProperties& q = lists_[static_cast<std::size_t>(i)];
        // A hidden slide keeps its level and does not count as the slide before the next one, as
        // in ShownLevelBefore.
        if (q.hideFlag == "1") continue;
        const long long l = WholeNumber(q.navLevel).value_or(1);
        // Levels are only lowered here, never raised. With 1, 2, 3, 4 and the second set to 1, the
        // third becomes 2 and the fourth 3.
        if (l > before + 1) {
          WriteLevel(i, static_cast<int>(before + 1));
          before += 1;
        } else {
          before = l;
        }
      }
      return true;
    }
    case EditorKind::kViewMode:
      if (!valid) return false;
      dirty_ = true;
      RowFor(s).cells[kViewModeCol] = item;
      p.viewMode = ViewModeCode(item);
      Regroup(kByViewMode);
      return true;
    case EditorKind::kPresenter: {
      if (!valid || index >= static_cast<int>(presenterGuids_.size())) return false;
      dirty_ = true;
      Row& row = RowFor(s);
      row.cells[kPresenterCol] = item;
      p.presenterName = item;
      p.presenterGuid = presenterGuids_[static_cast<std::size_t>(index)];
      row.cells[kGuidCol] = p.presenterGuid;
      // Has to be the last step: regrouping moves the rows, so the reference row no longer stands
      // for this slide afterwards.
      Regroup(kByPresenter);
      return true;
    }
    case EditorKind::kPlaylist:
      dirty_ = true;
      if (!valid) return false;
      RowFor(s).cells[kPlaylistCol] = item;
      p.playlistName = item;
      Regroup(kByPlaylist);
      return true;
    case EditorKind::kAdvance: {
      dirty_ = true;
      if (!valid) return false;
      Row& row = RowFor(s);
      row.cells[kAdvanceCol] = item;
      row.cells[kAdvanceCodeCol] = std::to_string(index);
      p.advance = index;
      Regroup(kByAdvance);
      return true;
    }
    default:
      return false;
  }
}

bool SlideGridModel::CommitTitle(const Editor& editor, const std::string& text) {
  if (editor.kind != EditorKind::kTitle) return false;
  const int s = editor.slide;
  if (s < 0 || s >= SlideCount() || RowOfSlide(s) < 0) return false;
  dirty_ = true;
  SlideProperties& p = lists_[static_cast<std::size_t>(s)];
  p.navTitle = text;
  // The editor's text has no level blanks, so IndentedTitle adds them for the cell. A hidden
  // slide's title is stored, but its cell keeps "-".
  if (p.hideFlag != "1") RowFor(s).cells[kNavTitleCol] = IndentedTitle(s);
  Changed();
  return true;
}

// ---- context menu -----------------------------------------------------------------

Menu SlideGridModel::PrepareMenu(int first, int last) const {
  Menu m;
  m.checkedView = view_;
  // Entry 0 is left out, so neither list may be empty here. RunCommand indexes the full lists: the
  // first presenter in the menu is index 1 there.
  m.presenters.assign(presenterNames_.begin() + 1, presenterNames_.end());
  m.playlists.assign(playlistNames_.begin() + 1, playlistNames_.end());
  m.hideEnabled = first == last && first >= 0 && first < RowCount();
  if (m.hideEnabled) m.hideChecked = rows_[static_cast<std::size_t>(first)].cells[kHideCol] == "1";
  return m;
}

void SlideGridModel::ApplyToRows(int first, int last, const std::function<void(int)>& apply) {
  const int top = std::max(0, std::min(first, last));
  const int bottom = std::min(RowCount() - 1, std::max(first, last));
  for (int i = top; i <= bottom; ++i) {
    const Row& r = rows_[static_cast<std::size_t>(i)];
    if (r.IsSlide()) {
      apply(r.slide);
    } else if (r.kind == Row::Kind::kGroup) {
      // A header stands for its slides, folded or not. A slide selected together with its header
      // gets the change twice, so apply has to give the same result when repeated, and it must not
      // add or move rows.
      for (int j = i + 1; j < RowCount() && rows_[static_cast<std::size_t>(j)].IsSlide(); ++j)
        apply(rows_[static_cast<std::size_t>(j)].slide);
    }
  }
}

void SlideGridModel::RunCommand(Command command, int index, int first, int last) {
  // Each case checks the index, notes which view groups by the property, and sets apply to write
  // one slide's cells and its entry in lists_ alike. An index out of range returns before anything
  // is marked changed.
  std::function<void(int)> apply;
  int grouping = -1;
  switch (command) {
    case Command::kViewMode:
      if (index < 0 || index >= static_cast<int>(kViewModeItems.size())) return;
      grouping = kByViewMode;
      apply = [&](int s) {
        RowFor(s).cells[kViewModeCol] = kViewModeItems[static_cast<std::size_t>(index)];
        lists_[static_cast<std::size_t>(s)].viewMode =
            ViewModeCode(kViewModeItems[static_cast<std::size_t>(index)]);
      };
      break;
    case Command::kPresenter:
      if (index < 0 || index >= static_cast<int>(presenterNames_.size())) return;
      grouping = kByPresenter;
      apply = [&](int s) {
        Row& row = RowFor(s);
        SlideProperties& p = lists_[static_cast<std::size_t>(s)];
        p.presenterName = row.cells[kPresenterCol] =
            presenterNames_[static_cast<std::size_t>(index)];
        p.presenterGuid = row.cells[kGuidCol] = presenterGuids_[static_cast<std::size_t>(index)];
      };
      break;
    case Command::kPlaylist:
      if (index < 0 || index >= static_cast<int>(playlistNames_.size())) return;
      grouping = kByPlaylist;
      apply = [&](int s) {
        lists_[static_cast<std::size_t>(s)].playlistName = RowFor(s).cells[kPlaylistCol] =
            playlistNames_[static_cast<std::size_t>(index)];
      };
      break;
    case Command::kAdvance:
      if (index < 0 || index > 1) return;
      grouping = kByAdvance;
      apply = [&](int s) {
        Row& row = RowFor(s);
        row.cells[kAdvanceCol] = kAdvanceItems[static_cast<std::size_t>(index)];
        row.cells[kAdvanceCodeCol] = std::to_string(index);
        lists_[static_cast<std::size_t>(s)].advance = index;
      };
      break;
  }
  // All rows are written before regrouping, because first and last are positions in the present
  // order. Regroup acts only when the current view groups by the changed property.
  ApplyToRows(first, last, apply);
  dirty_ = true;
  Regroup(grouping);
  Changed();
}

void SlideGridModel::ToggleHide(int row) {
  if (row < 0 || row >= RowCount()) return;
  Row& r = rows_[static_cast<std::size_t>(row)];
  if (!r.IsSlide()) return;
  SlideProperties& p = lists_[static_cast<std::size_t>(r.slide)];
  if (r.cells[kHideCol] == "1") {
    r.cells[kHideCol] = p.hideFlag = "0";
    // The first slide is always at the top of the outline.
    if (r.slide == 0) p.navLevel = "1";
    r.cells[kLevelCol] = p.navLevel;
    r.cells[kNavTitleCol] = IndentedTitle(r.slide);
  } else {
    r.cells[kHideCol] = p.hideFlag = "1";
    r.cells[kLevelCol] = r.cells[kNavTitleCol] = "-";
  }
  dirty_ = true;
  Changed();
}

// ---- Save, closing ------------------------------------------------------------------

SaveOutcome SlideGridModel::Save() {
  // Writes tag by tag and goes on after a failure, so that one bad slide does not hold back the
  // others. Each tag that fails is noted with its place, as in "slide 3: " and the tag's name.
  SaveOutcome out;
  // A tag that changes marks the deck changed itself.
  const auto write = [&](auto& target, std::string_view name, std::string_view value,
                         const std::string& where) {
    if (!ppt::SetTag(target, name, value)) {
      out.notWritten.push_back(where + ": " + std::string(name));
      Trace("Save: " + where + ": " + std::string(name) + " not written");
    }
  };
  std::vector<std::string> playlists;  // in order of first use, compared in lower case
  bool slidePresenters = false;
  ppt::Presentation* deck = services_.presentation;
  for (int i = 0; i < SlideCount() && deck; ++i) {
    const SlideProperties& p = lists_[static_cast<std::size_t>(i)];
    const std::string where = "slide " + std::to_string(i + 1);
    ppt::SlidePtr slide;
    try {
      slide = deck->Slides().Item(i + 1);
    } catch (const std::exception& e) {
      out.notWritten.push_back(where + ": all its properties");
      Trace("Save: " + where + " not reached: " + e.what());
      continue;
    }
    // The typed title whenever it differs from what the navigation shows now
    // ("Slide N" too: readers take it as no title of the author's).
    if (p.navTitle != WithoutVerticalTabs(ppt::GetSlideNavTitle(*slide)))
      write(*slide, tag::kTessalyTitle, p.navTitle, where);
    write(*slide, tag::kSlidePause, std::to_string(p.advance), where);
    write(*slide, tag::kNavLevel, plx::Trim(p.navLevel), where);
    const std::string presenter(plx::Trim(p.presenterName));
    write(*slide, tag::kSlidePresenter, presenter, where);
    if (!presenter.empty()) slidePresenters = true;
    write(*slide, tag::kSlidePresenterGuid, plx::Trim(p.presenterGuid), where);
    write(*slide, tag::kHideSlide, plx::Trim(p.hideFlag), where);
    const std::string playlist(plx::Trim(p.playlistName));
    write(*slide, tag::kPlaylist, playlist, where);
    // Ids count from 0 in order of first use, and -1 means no playlist. Slides with "Jazz", "",
    // "jazz" and "Rock" get 0, -1, 0 and 1, and the deck's count is 2.
    std::string id = "-1";
    if (!playlist.empty()) {
      const std::string key = plx::ToLowerAscii(playlist);
      auto it = std::find_if(playlists.begin(), playlists.end(),
                             [&](const std::string& n) { return plx::ToLowerAscii(n) == key; });
      if (it == playlists.end()) it = playlists.insert(playlists.end(), playlist);
      id = std::to_string(it - playlists.begin());
    }
    write(*slide, tag::kPlaylistId, id, where);
    write(*slide, tag::kViewMode, plx::Trim(p.viewMode), where);
  }
  if (deck) {
    write(*deck, tag::kPresentationPlaylistCount, std::to_string(playlists.size()), "presentation");
    // The deck's tags are numbered from 1, so the playlist with id 0 is stored under number 1.
    for (std::size_t n = 0; n < playlists.size(); ++n)
      write(*deck, std::string(tag::kPresentationPlaylistPrefix) + std::to_string(n + 1),
            playlists[n], "presentation");
    write(*deck, tag::kPresenterSlideLevel, slidePresenters ? "1" : "0", "presentation");
  }
  // After a failure dirty_ stays as it was, so closing still asks about unsaved changes.
  if (out.Ok()) dirty_ = false;
  return out;
}

bool SlideGridModel::SaveAndTell() {
  const SaveOutcome out = Save();
  if (out.Ok()) return true;
  std::string text = "These slide properties could not be saved:";
  // Keeps the message box short: of 15 failures, 12 are named and the last line says "... and 3
  // more".
  constexpr std::size_t kMostLines = 12;
  for (std::size_t i = 0; i < out.notWritten.size() && i < kMostLines; ++i)
    text += "\n" + out.notWritten[i];
  if (out.notWritten.size() > kMostLines)
    text += "\n... and " + std::to_string(out.notWritten.size() - kMostLines) + " more";
  Tell(text);
  return false;
}

CloseAnswer SlideGridModel::CloseQuestion() {
  if (!dirty_) return CloseAnswer::kClose;
  plx::MessageBoxRequest r;
  r.text = "Do you wish to save changes?";
  r.buttons = plx::MessageButtons::YesNoCancel;
  r.icon = plx::MessageIcon::Question;
  r.caption = std::string(names::kMessageTitle);
  switch (services_.Prompter().MessageBox(r).button) {
    case plx::MessageResult::Yes:
      // A failed save keeps the window open, so the edits that were not written are still there.
      return SaveAndTell() ? CloseAnswer::kClose : CloseAnswer::kStayOpen;
    case plx::MessageResult::No:
      return CloseAnswer::kClose;
    default:
      return CloseAnswer::kStayOpen;
  }
}

// ---- window -------------------------------------------------------------------------

int StoredView(plx::SettingsStore& settings) {
  const std::string v =
      settings.GetSetting(names::kApp, names::section::kOptions, names::key::kSlideGridView, "0");
  const std::optional<long long> n = WholeNumber(v);
  if (n && *n >= 0 && *n < kViewCount) return static_cast<int>(*n);
  if (v != "0") Trace("SlideGridView " + v + " is no view; the slide order shown");
  return kBySlideNumber;
}

WindowPlace ReadWindowPlace(plx::SettingsStore& settings, int screenWidth, int screenHeight) {
  WindowPlace place;
  // Gives the stored size when it is a whole number from least to most, otherwise the fallback
  // held to the same limits. The calls below raise most to the minimum size, so a screen smaller
  // than that still gives a valid range.
  const auto size = [&](std::string_view key, int fallback, int least, int most) {
    const std::string text =
        settings.GetSetting(names::kApp, names::section::kOptions, key, std::to_string(fallback));
    const std::optional<long long> n = WholeNumber(text);
    if (n && *n >= least && *n <= most) return static_cast<int>(*n);
    if (text != std::to_string(fallback)) Trace(std::string(key) + " " + text + ": default size");
    return std::clamp(fallback, least, std::max(least, most));
  };
  place.width = size(names::key::kSlideGridWidth, place.width, kMinWindowWidth,
                     std::max(kMinWindowWidth, screenWidth));
  place.height = size(names::key::kSlideGridHeight, place.height, kMinWindowHeight,
                      std::max(kMinWindowHeight, screenHeight));
  // "2" is what StoreWindowPlace writes for a maximised window; any other value means a normal
  // one.
  place.maximised = settings.GetSetting(names::kApp, names::section::kOptions,
                                        names::key::kSlideGridState, "0") == "2";
  return place;
}

void StoreWindowPlace(plx::SettingsStore& settings, const WindowPlace& normal, bool maximised,
                      int view) {
  const auto save = [&](std::string_view key, const std::string& value) {
    settings.SaveSetting(names::kApp, names::section::kOptions, key, value);
  };
  // A maximised window leaves the stored width and height alone, so the last normal size is kept.
  if (maximised) {
    save(names::key::kSlideGridState, "2");
  } else {
    save(names::key::kSlideGridWidth, std::to_string(normal.width));
    save(names::key::kSlideGridHeight, std::to_string(normal.height));
    save(names::key::kSlideGridState, "0");
  }
  save(names::key::kSlideGridView, std::to_string(view));
}

// Places the bar from right to left, each position taken from the one before. A window of 10000
// with widths 1500 and 1000 gives durationLeft 8325, slidesLeft 7125, lines at 8250, 8265, 6865
// and 6880, and a titleWidth of 6780. At 5000 or less there is no layout.
std::optional<InfoBarLayout> AlignQuizHeaders(int windowWidth, int durationWidth, int slidesWidth) {
  if (windowWidth <= 5000) return std::nullopt;
  InfoBarLayout l;
  l.durationLeft = windowWidth - durationWidth - 175;
  l.slidesLeft = l.durationLeft - 200 - slidesWidth;
  l.lines = {l.durationLeft - 75, l.durationLeft - 60, l.slidesLeft - 260, l.slidesLeft - 245};
  l.titleWidth = std::max(0, l.lines[3] - 100);
  return l;
}

// Shares what the grid has beyond 4500 among the title, navigation, presenter and playlist
// columns. A grid width of 14500 leaves 10000, giving 2960, 2960, 2000 and 2000. A grid under 4500
// gives zeros, and a window of 10000 or less gives nullopt, on which ResizeColumns keeps the
// widths.
std::optional<std::array<int, 4>> SizeColumns(int windowWidth, int gridWidth) {
  if (windowWidth <= 10000) return std::nullopt;
  const double w = gridWidth - 4500;
  const int wide = std::max(0, plx::CInt(w * 0.296));
  const int narrow = std::max(0, plx::CInt(w * 0.2));
  return std::array<int, 4>{wide, wide, narrow, narrow};
}

}  // namespace slidegrid
