/*
 * Describes a slide's web objects, inserted movies and presenter panel movie as elements in the
 * presentation's lines, and copies the files they name into the publication. EnumWebObjects makes
 * one collector for each of these kinds; a collector walks the slide's shapes, picks its own by
 * their tags and builds the entries in local vectors. AddGroup appends them to the shared state
 * only afterwards, so a half-built entry does not reach the output. Both movie collectors take
 * their published names from the same PublishedNames object. The address or file name in an entry
 * is settled together with the copy, so changing one side means changing the other.
 */
#include <cstdlib>
#include <optional>

#include "engine/export/element_writers.h"
#include "engine/export/measurements.h"
#include "engine/slidemovie/error_report.h"
#include "engine/support/classes/swf_header.h"
#include "engine/support/folders.h"
#include "engine/support/slide_helpers.h"
#include "engine/support/tag_files.h"
#include "engine/support/trace_log.h"
#include "engine/support/xml_text.h"
#include "platform/base/escape.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"
#include "platform/base/trace.h"
#include "platform/ppt/tags.h"

namespace tsy {

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

std::string Tag(const ppt::Shape& shape, std::string_view name) { return ppt::GetTag(shape, name); }

// Narrows to single precision first, so a coordinate is written with the digits of a float, not
// those of a double.
std::string Point(double value) { return plx::SingleToText(plx::ToSingle(value)); }
// Used for movies, whose positions go out as whole numbers; web objects keep their fraction
// through Point.
std::string Whole(double value) { return std::to_string(plx::CLng(value)); }

// Appends a group: its opening line, its entries, its closing line; nothing
// when it has no entry and keepEmpty is false.
void AddGroup(PublishState& state, std::string_view name, const std::vector<Lines>& entries,
              bool keepEmpty) {
  if (entries.empty() && !keepEmpty) return;
  auto& lines = state.PresentationLines;
  lines.push_back("<" + std::string(name) + ">");
  // An entry without lines adds nothing here, so a group holding only such an entry is just its
  // opening and closing line. The presenter panel relies on this.
  for (const Lines& entry : entries) lines.insert(lines.end(), entry.begin(), entry.end());
  lines.push_back("</" + std::string(name) + ">");
}

// ---- Web objects ------------------------------------------------------------------

class WebObjects {
 public:
  WebObjects(PublishState& state, ppt::Slide& slide) : state_(state), slide_(slide) {}

  std::vector<Lines> Entries() {
    std::vector<Lines> entries;
    int begun = 0;  // an entry that fails keeps its number
    for (const ppt::ShapePtr& shape : slide_.Shapes().list()) {
      if (!Met([&] { return Tag(*shape, plx::names::tag::kOverrideWebObject) == "YES"; })) continue;
      Lines entry;
      // Counted before the entry is built: if the second of three shapes fails, the output holds
      // ids 1 and 3. FlashMovies numbers differently.
      ++begun;
      // The assignment happens only when Entry returns, so a build that stops half way leaves the
      // entry empty and the next line drops it.
      Guarded([&] { entry = Entry(*shape, begun); });
      if (!entry.empty()) entries.push_back(std::move(entry));
    }
    return entries;
  }

 private:
  Lines Entry(ppt::Shape& shape, int id) {
    const std::string player = Tag(shape, plx::names::tag::kTsyPlayer);
    // Only "NO" counts as outside the player here. An empty tag or any other value takes the
    // shape's own position and size below.
    const bool inPlayer = player != "NO";
    const std::string url = Tag(shape, plx::names::tag::kWebObjectUrl);
    Lines e;
    e.push_back("<webobject id=\"" + std::to_string(id) + "\">");
    e.push_back(TextElement("triggerTime", Tag(shape, plx::names::tag::kTessalyLayerTiming)));
    e.push_back(TextElement("containerType", player == "YES" ? "inplayer" : "newwindow"));
    e.push_back(TextElement("objectType", GetMimeType(url)));
    e.push_back(TextElement("url", PublishedAddress(url)));
    e.push_back(inPlayer ? std::string("<browserOptions/>")
                         : TextElement("browserOptions", GetWebObjectScript(shape, true)));
    e.push_back("<position>");
    if (inPlayer) {
      e.push_back(TextElement("x", Point(shape.Left())));
      e.push_back(TextElement("y", Point(shape.Top())));
      e.push_back(TextElement("width", Point(shape.Width())));
      e.push_back(TextElement("height", Point(shape.Height())));
      // Trimmed before comparing, so " 1 " still means scaleposition. An empty or unknown mode
      // falls through to scaleall.
      const std::string mode(plx::Trim(Tag(shape, plx::names::tag::kTessalyScaleMode)));
      e.push_back(mode == "1"   ? "<mode>scaleposition</mode>"
                  : mode == "2" ? "<mode>scalesize</mode>"
                                : "<mode>scaleall</mode>");
    } else {
      // A new window has no place on the slide, so its position is 0, 0 and its size comes from
      // the tags, not from the shape.
      const auto [width, height] = WindowSize(shape);
      e.push_back("<x>0</x>");
      e.push_back("<y>0</y>");
      e.push_back(TextElement("width", width));
      e.push_back(TextElement("height", height));
      e.push_back("<mode></mode>");
    }
    e.push_back("</position>");
    e.push_back("</webobject>");
    // Set last, after each step that can fail, so an entry that is dropped does not raise the
    // flag. Nothing here clears it again.
    if (inPlayer) state_.HasWebObjectInPlayer = true;
    return e;
  }

  // Turns the size code in the tag into texts for the entry: code 3 gives 800 by 600, for
  // instance. Code 5 passes the shape's own width and height tags on as they are, without checking
  // that they are numbers; any code not listed gives 0 by 0.
  static std::pair<std::string, std::string> WindowSize(ppt::Shape& shape) {
    switch (plx::CLng(plx::Val(Tag(shape, plx::names::tag::kWebObjectSize)))) {
      case 2:
        return {"640", "480"};
      case 3:
        return {"800", "600"};
      case 4:
        return {"1024", "768"};
      case 5:
        return {Tag(shape, plx::names::tag::kWebObjectWidth),
                Tag(shape, plx::names::tag::kWebObjectHeight)};
      default:
        return {"0", "0"};
    }
  }

  // A local web site (a drive-letter path, or an absolute path here) is
  // copied into the data folder and named relative to the publication; any
  // other address stands as it is.
  std::string PublishedAddress(const std::string& url) {
    if (!IsLocalFolderAddress(url)) return url;
    const std::string index = std::to_string(slide_.SlideIndex());
    // When the tagged folder is not there, a folder under the presentation's base path is tried.
    // It is named by SlideID, while the target below is named by SlideIndex: a slide at position 4
    // with ID 259 reads webobject_slide_259 and writes webobject_slide4.
    fs::path source = TagPath(url);
    if (!IsPlainFolder(source))
      source =
          GetBasePath(&slide_.Owner()) / ("webobject_slide_" + std::to_string(slide_.SlideID()));
    // With neither folder present the address becomes empty, but the entry itself is still
    // written.
    if (!IsPlainFolder(source)) return {};
    const fs::path target = DataFolder(state_) / ("webobject_slide" + index);
    const TagSource who{slide_.SlideIndex(), "web object " + url, slide_.Owner().Path()};
    // A failed copy does not end the matter: if the target folder exists all the same, the address
    // is still given, and only without it does the entry get an empty one.
    if (const plx::Status copied = CopyTaggedFolder(state_, who, source, target); !copied) {
      plx::Trace("EnumWebObjects > " + copied.Reason());
      if (!fs::exists(target)) return {};
    }
    // Looked up in the source, not in the copy. When both pages exist index.htm wins; when neither
    // does, the address ends with the folder's backslash.
    const std::string page = IsPlainFile(source / "index.htm")    ? "index.htm"
                             : IsPlainFile(source / "index.html") ? "index.html"
                                                                  : "";
    return "data\\webobject_slide" + index + "\\" + page;
  }

  // Held by reference. EnumWebObjects uses each collector within the expression that creates it,
  // so the state and the slide outlive it.
  PublishState& state_;
  ppt::Slide& slide_;
};

// ---- Inserted movies --------------------------------------------------------------

void CopyMovie(PublishState& state, ppt::Slide& slide, const MovieSource& source,
               const std::string& published) {
  const TagSource who{slide.SlideIndex(), "movie " + source.name, slide.Owner().Path()};
  // A failed copy is traced and nothing more; the caller still writes the entry that names the
  // file.
  if (const plx::Status copied = CopyTaggedFile(state, who, source.file, state.SWFPath / published);
      !copied)
    plx::Trace("EnumWebObjects > " + copied.Reason());
}

// Collects the shapes tagged as inserted movies, except those whose player tag is "PANEL", which
// belong to PanelMovie.
class FlashMovies {
 public:
  FlashMovies(PublishState& state, ppt::Slide& slide, const ExportOptions& options,
              PublishedNames& movies)
      : state_(state), slide_(slide), options_(options), movies_(movies) {}

  std::vector<Lines> Entries() {
    std::vector<Lines> entries;
    for (const ppt::ShapePtr& shape : slide_.Shapes().list()) {
      const bool movie = Met([&] {
        return Tag(*shape, plx::names::tag::kOverrideSwf) == "YES" &&
               Tag(*shape, plx::names::tag::kTsyPlayer) != "PANEL";
      });
      if (!movie) continue;
      Lines entry;
      // The id follows from the entries already kept, so a movie that cannot be resolved leaves no
      // gap: with the second of three missing, the output holds ids 1 and 2.
      Guarded([&] { entry = Entry(*shape, static_cast<int>(entries.size()) + 1); });
      if (!entry.empty()) entries.push_back(std::move(entry));
    }
    return entries;
  }

 private:
  Lines Entry(ppt::Shape& shape, int id) {
    const std::string path = Tag(shape, plx::names::tag::kSwfMoviePath);
    if (gTraceToFile) WriteTraceLog("Flash Movie:" + path, false);
    const std::optional<MovieSource> source =
        ResolveMovie(slide_, path, Tag(shape, plx::names::tag::kSwfMovieCopy));
    // An empty result makes Entries skip the shape; no name has been asked for and no file copied
    // yet.
    if (!source) return {};
    // This one name serves the filename element, the copy, the window page and the frame count, so
    // they all point at the same file.
    const std::string published = movies_.NameFor(source->file, "fm_" + source->name);
    const std::string player = Tag(shape, plx::names::tag::kTsyPlayer);
    const std::string trigger =
        TextElement("triggerTime", Tag(shape, plx::names::tag::kTessalyLayerTiming));
    const std::string command =
        TextElement("timelinecommand",
                    Tag(shape, plx::names::tag::kTessalyPlayerSeek) == "1" ? "standard" : "none");
    Lines e;
    e.push_back("<flashobject id=\"" + std::to_string(id) + "\">");
    // The trigger's place depends on ownPath. Without it the trigger comes first, here; with it
    // the inplayer branch puts it after the command and the newwindow branch before.
    if (!source->ownPath) e.push_back(trigger);
    // Must be tested before the plain "YES" branch, which would otherwise take these shapes too.
    // The loader has a fixed timeline command and ignores the seek tag. A player value other than
    // "YES" or "NO" matches no branch and gets no container element.
    if (player == "YES" && plx::ToLowerAscii(Tag(shape, "CONTAINER")) == "movieloader") {
      e.push_back("<containerType>movieloader</containerType>");
      e.push_back("<timelinecommand>tessaly</timelinecommand>");
    } else if (player == "YES") {
      e.push_back("<containerType>inplayer</containerType>");
      e.push_back(command);
      if (source->ownPath) e.push_back(trigger);
    } else if (player == "NO") {
      e.push_back("<containerType>newwindow</containerType>");
      if (source->ownPath) e.push_back(trigger);
      e.push_back(command);
    }
    e.push_back(TextElement("filename", published));
    e.push_back(TextElement("buffertime", Tag(shape, plx::names::tag::kLoaderBuffer)));
    // Has to come before WindowPage and GetSWFFrameInfo below: both open the published copy, not
    // the source file.
    CopyMovie(state_, slide_, *source, published);
    e.push_back(player != "NO"
                    ? std::string("<browserOptions/>")
                    : std::string("<browserOptions>menubar=no,status=no,location=no,toolbar=no,"
                                  "resizable=yes,scrollbars=yes</browserOptions>"));
    e.push_back("<position>");
    if (player != "NO") {
      e.push_back(TextElement("x", Whole(shape.Left())));
      e.push_back(TextElement("y", Whole(shape.Top())));
      e.push_back(TextElement("width", Whole(shape.Width())));
      e.push_back(TextElement("height", Whole(shape.Height())));
    } else {
      e.push_back("<x>0</x>");
      e.push_back("<y>0</y>");
      // The size of the new window is read from its tags; the shape's size on the slide plays no
      // part.
      e.push_back(
          TextElement("width", Whole(plx::Val(Tag(shape, plx::names::tag::kWindowSizeWidth)))));
      e.push_back(
          TextElement("height", Whole(plx::Val(Tag(shape, plx::names::tag::kWindowSizeHeight)))));
    }
    e.push_back("</position>");
    // Has a guard of its own, so a page that cannot be made does not cost the movie its whole
    // entry.
    if (player == "NO") Guarded([&] { WindowPage(shape, *source, published); });
    const MovieFrames frames = GetSWFFrameInfo((state_.SWFPath / published).string());
    e.push_back(TextElement("framecount", std::to_string(frames.frameCount)));
    e.push_back(TextElement("framerate", std::to_string(frames.frameRate)));
    e.push_back("</flashobject>");
    return e;
  }

  // The page that shows the movie in a new window: named after the copy with
  // ".html" for its last extension, and naming the copy.
  void WindowPage(ppt::Shape& shape, const MovieSource& source, const std::string& published) {
    // For a copy named fm_intro.swf the page is fm_intro.html in the same folder, so the page can
    // name the movie without a path.
    const fs::path page = state_.SWFPath / fs::path(published).replace_extension(".html");
    std::string text =
        plx::GetTextFileContents(options_.templateLibrary / "flashobject_template.html");
    std::string width, height;
    if (source.ownPath) {
      // The frame in pixels, a fraction kept, with "." whatever the locale.
      cSWFHeader header;
      const std::string copy = (state_.SWFPath / published).string();
      if (header.LoadSWF(copy)) plx::Trace("Flash object: " + copy);
      // The mark of the web: a browser that honours it opens a local page under the rules of the
      // Internet zone. 0014 is the length of "about:internet", so the two must change together,
      // and the mark has to stand ahead of the template's text.
      text = "<!-- saved from url=(0014)about:internet -->\r\n" + text;
      // SWF frame edges are in twips, 20 to the pixel: 11000 gives 550 and 11010 gives 550.5. The
      // absolute value keeps the size positive for a negative edge.
      width = plx::NumberToText(std::abs(static_cast<double>(header.FrameRight())) / 20.0);
      height = plx::NumberToText(std::abs(static_cast<double>(header.FrameBottom())) / 20.0);
    } else {
      width = plx::NumberToText(plx::Val(Tag(shape, plx::names::tag::kWindowSizeWidth)));
      height = plx::NumberToText(plx::Val(Tag(shape, plx::names::tag::kWindowSizeHeight)));
    }
    text = plx::ReplaceAll(text, "__HEIGHT__", height);
    text = plx::ReplaceAll(text, "__WIDTH__", width);
    // Replaced last, so a file name that happens to contain one of the other placeholders is left
    // as it is.
    text = plx::ReplaceAll(text, "__FILENAME__", plx::Compression(published, false));
    if (!plx::ExportToText(text, page, !source.ownPath))
      plx::Trace("EnumWebObjects > page not written: " + page.string());
  }

  PublishState& state_;
  ppt::Slide& slide_;
  const ExportOptions& options_;
  // Shared with PanelMovie and owned by the caller, so the names given out here are known when the
  // panel's movie is named.
  PublishedNames& movies_;
};

// The presenter panel's movie: the first "PANEL" shape only.
class PanelMovie {
 public:
  PanelMovie(PublishState& state, ppt::Slide& slide, PublishedNames& movies)
      : state_(state), slide_(slide), movies_(movies) {}

  // nullopt when the slide has no panel shape; an empty entry when its movie
  // is found nowhere.
  std::optional<Lines> Entry() {
    for (const ppt::ShapePtr& shape : slide_.Shapes().list()) {
      if (!Met([&] { return Tag(*shape, plx::names::tag::kTsyPlayer) == "PANEL"; })) continue;
      Lines e;
      Guarded([&] { e = Description(*shape); });
      // Returns for the first panel shape even when its entry is empty; a second panel shape is
      // not tried as a substitute.
      return e;
    }
    return std::nullopt;
  }

 private:
  // Measures the source file itself, unlike FlashMovies, which reads the copy. That is why the
  // copy can wait until the end here.
  Lines Description(ppt::Shape& shape) {
    const std::optional<MovieSource> source =
        ResolveMovie(slide_, Tag(shape, plx::names::tag::kSwfMoviePath),
                     Tag(shape, plx::names::tag::kSwfMovieCopy));
    if (!source) return {};
    const std::string published = movies_.NameFor(source->file, "fm_" + source->name);
    const std::string file = source->file.string();
    Lines e;
    e.push_back(TextElement("filename", published));
    MovieSize size;
    // The extension decides which reader is used, in upper or lower case: an flv file has a
    // duration, while anything else is read as a SWF with a frame count and rate.
    if (plx::EndsWithNoCase(file, "flv")) {
      e.push_back(TextElement("duration", std::to_string(GetFLVDuration(file))));
      size = GetFLVDimensions(file);
    } else {
      const MovieFrames frames = GetSWFFrameInfo(file);
      e.push_back(TextElement("framecount", std::to_string(frames.frameCount)));
      e.push_back(TextElement("framerate", std::to_string(frames.frameRate)));
      size = GetSWFSize(file);
    }
    if (source->ownPath) e.push_back("<framerate>30</framerate>");
    e.push_back(TextElement("width", std::to_string(size.width)));
    e.push_back(TextElement("height", std::to_string(size.height)));
    CopyMovie(state_, slide_, *source, published);
    return e;
  }

  PublishState& state_;
  ppt::Slide& slide_;
  PublishedNames& movies_;
};

}  // namespace

// Judges by the last four characters alone, without opening the address. Anything after the
// extension therefore hides it: "clip.mp3?x=1" ends in "?x=1" and is html.
std::string GetMimeType(std::string_view address) {
  if (plx::LenU16(plx::Trim(address)) <= 3) return "html";
  const std::string last4 = plx::ToLowerAscii(plx::RightU16(address, 4));
  if (last4 == ".mp3") return "audio/mp3";
  if (last4 == ".wmv") return "video/wmv";
  // A longer extension fills all four characters, so ".mpeg" is compared without its dot.
  if (last4 == ".mpg" || last4 == "mpeg") return "video/mpg";
  if (last4 == ".swf") return "flash/swf";
  if (last4 == ".flv") return "flash/flv";
  if (last4 == ".mov") return "video/mov";
  // This extension has only three characters, so the fourth from the end belongs to the name:
  // "song.rm" gives "g.rm".
  if (last4.ends_with(".rm")) return "video/rm";
  return "html";
}

void EnumWebObjects(PublishState& state, ppt::Slide& slide, const ExportOptions& options,
                    PublishedNames& movies) {
  std::vector<Lines> web, flash;
  std::optional<Lines> panel;
  // Each kind has its own guard, so a failure among the web objects still lets the movies and the
  // panel be written. A failed collector leaves its vector empty, and AddGroup then writes no
  // group for it.
  Guarded([&] { web = WebObjects(state, slide).Entries(); });
  AddGroup(state, "webobjects", web, false);
  Guarded([&] { flash = FlashMovies(state, slide, options, movies).Entries(); });
  AddGroup(state, "flashobjects", flash, false);
  Guarded([&] { panel = PanelMovie(state, slide, movies).Entry(); });
  // No panel shape means no group at all, while a panel whose movie was not found still writes the
  // group's two lines with nothing between them.
  if (panel) AddGroup(state, "videopresenter", {*panel}, true);
}

}  // namespace tsy
