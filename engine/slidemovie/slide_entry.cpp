/*
 * Builds the text lines of one slide's entry and appends them to state.PresentationLines, so the
 * order of the calls is the order of the elements in the document. AddSlideEntryHead opens the
 * slide element, reads the timing and writes everything known before the movie exists;
 * AddSlideEntryTail closes the element once the caller has made the movie. The tag-driven lines
 * are plain functions from a tag's text to a finished line. The head also leaves the click times
 * in the state and returns the duration unrounded for the movie steps that follow.
 */
#include "engine/slidemovie/slide_entry.h"

#include <optional>

#include "engine/slidemovie/error_report.h"
#include "engine/slidemovie/master_lookup.h"
#include "engine/slidemovie/movie_steps.h"
#include "engine/slidemovie/slide_movie.h"
#include "engine/support/folders.h"
#include "engine/support/placeholders.h"
#include "engine/support/slide_helpers.h"
#include "engine/support/system_routines.h"
#include "engine/support/tag_files.h"
#include "engine/support/trace_log.h"
#include "engine/support/xml_text.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/trace.h"
#include "platform/ppt/tags.h"

namespace tsy {

namespace fs = std::filesystem;

namespace {

void Log(const std::string& line) {
  if (gTraceToFile) WriteTraceLog(line, false);
}

// Cuts spaces only: tabs and line breaks at the ends stay. " 2 " becomes "2", and text of nothing
// but spaces becomes empty.
std::string TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string Tag(ppt::Slide& slide, std::string_view name) { return ppt::GetTag(slide, name); }

void Add(PublishState& state, std::string line) {
  state.PresentationLines.push_back(std::move(line));
}

// The two early returns are together the condition of MasterUse::OwnBackground, so a background
// movie is named just when the slide movie carries no picture of its own. Change both together. A
// failed lookup leaves the name empty as well.
std::string BackgroundName(ppt::Slide& slide, const MasterUse& master) {
  Log("Gathering: Background information");
  if (!master.FollowMasterBackground) {
    Log("Gathering: Omitted.");
    return {};
  }
  if (!master.DisplayMasterShapes) {
    Log("Gathering: BG omitted.");
    return {};
  }
  std::string name;
  Guarded([&] { name = GetBackgroundSWFName(slide); });
  Log("Gathering: " + name);
  return name;
}

// An empty timeline still gives both lists one empty entry, not zero entries. With a timeline but
// no next-click text, NextClickList is not touched here and stays as AddSlideEntryHead cleared it.
void SplitTimes(PublishState& state, const SlideTiming& timing) {
  if (timing.Timeline.empty()) {
    state.ClickTimeList = {""};
    state.NextClickList = {""};
    return;
  }
  SplitString(timing.Timeline, "/", state.ClickTimeList);
  if (!timing.NextClick.empty()) SplitString(timing.NextClick, "/", state.NextClickList);
}

}  // namespace

void AddPresenterBlock(PublishState& state, ppt::Slide& slide, SlideTimingAndMasters& core) {
  const std::string guid = Tag(slide, plx::names::tag::kSlidePresenterGuid);
  // The GUID becomes file names: one that is no plain file name is refused.
  const bool usable = !guid.empty() && plx::SafeFileName(guid) == guid;
  if (!guid.empty() && !usable) plx::Trace("Create SWF > Presenter GUID refused as a file name");
  // Stays empty for a missing GUID, a refused one and a failed lookup alike, so all three take the
  // same branch below.
  std::optional<PresenterRecord> record;
  if (usable) Guarded([&] { record = core.FindPresenter(guid); });
  Add(state, "<Presenter>");
  // Without a record the block is still written with the same six elements, all empty, so its
  // layout does not depend on the lookup.
  if (!record) {
    for (std::string_view element : {"PresenterName", "PresenterTitle", "PresenterCompany",
                                     "PresenterEmail", "PresenterBio"}) {
      Add(state, CdataElement(element, ""));
    }
    Add(state, TextElement("PresenterPhoto", ""));
    Add(state, "</Presenter>");
    return;
  }
  Add(state, CdataElement("PresenterName", record->Name));
  Add(state, CdataElement("PresenterTitle", record->Title));
  Add(state, CdataElement("PresenterCompany", ""));
  Add(state, CdataElement("PresenterEmail", record->Email));
  Add(state, CdataElement("PresenterBio", record->Bio));
  Guarded([&] { core.PublishPresenterInfo(state, guid); });
  Guarded([&] {
    const fs::path target =
        GetBasePath(&slide.Owner()) / "objects" / "presenters" / (guid + ".xml");
    std::error_code ec;
    const TagSource who{slide.SlideIndex(), "presenter " + guid, record->XmlPath.parent_path()};
    // Keeps the card from being copied onto itself when it already lies in the project folder. If
    // the comparison fails, for example because the target does not exist yet, equivalent returns
    // false and the copy goes ahead.
    if (!fs::equivalent(record->XmlPath, target, ec) &&
        !CopyTaggedFile(state, who, record->XmlPath, target))
      plx::Trace("Create SWF > Presenter card not copied: " + guid);
  });
  const std::string photo = guid + ".swf";
  std::error_code ec;
  // Looked for after PublishPresenterInfo has run, so a photo movie which that step puts in the
  // folder counts. The name is written only when the file is there.
  Add(state, fs::is_regular_file(state.SWFPath / photo, ec) ? CdataElement("PresenterPhoto", photo)
                                                            : TextElement("PresenterPhoto", ""));
  Add(state, "</Presenter>");
}

// The tag is compared exactly and untrimmed: "1" gives true, while " 1" or an empty tag gives
// false.
std::string WaitForUserLine(std::string_view pauseTag) {
  return pauseTag == "1" ? "<waitforuser>true</waitforuser>" : "<waitforuser>false</waitforuser>";
}

std::string HiddenLine(std::string_view hideTag) {
  return hideTag == "1" ? "<Hidden>true</Hidden>" : "<Hidden>false</Hidden>";
}

// The number written is one higher than the tag's: " 1 " is trimmed to "1" and gives 2. Any text
// other than 0, 1 or 2 gives an empty element.
std::string DisplayModeLine(std::string_view viewModeTag) {
  const std::string mode = TrimBlanks(viewModeTag);
  const std::string value = mode == "0" ? "1" : mode == "1" ? "2" : mode == "2" ? "3" : "";
  return "<DisplayMode>" + value + "</DisplayMode>";
}

// The tag counts from one and the entry from zero: "3" is written as 2, and a blank tag is taken
// as "1" and written as 0.
std::string LevelLine(std::string_view navLevelTag) {
  std::string level = TrimBlanks(navLevelTag);
  if (level.empty()) level = "1";
  return "<level>" + plx::NumberToText(plx::Val(level) - 1) + "</level>";
}

// Trimming only decides whether the tag is blank; a tag with content is passed on with its spaces.
std::string PlayListLine(std::string_view playlistTag) {
  const std::string id =
      TrimBlanks(playlistTag).empty() ? std::string("-1") : std::string(playlistTag);
  return TextElement("PlayListId", id);
}

float AddSlideEntryHead(PublishState& state, ppt::Slide& slide, long slideIndex,
                        const MasterUse& master, const SlideLoopNeighbours& n) {
  const std::string S = std::to_string(slideIndex);
  Log("Gathering: Slide properties.");
  Log("Gathering: Slide ID." + S);
  Add(state, "<Slide id=\"" + S + "\">");
  Log("Gathering: Filename-" + SlideMovieName(slideIndex));
  Add(state, TextElement("Filename", SlideMovieName(slideIndex)));
  Add(state, TextElement("BackgroundFile", BackgroundName(slide, master)));

  Log("Gathering: Title");
  const std::string title = ppt::GetSlideNavTitle(slide);
  Log("Gathering: " + title);
  Log("Gathering: To xml");
  Add(state, CdataElement("Title", CleanSlideEntryText(title)));
  Log("Gathering: Closing XML");

  // Both lists belong to the whole run, and SplitTimes may leave NextClickList alone, so without
  // this the previous slide's times would carry over to this one.
  state.ClickTimeList.clear();
  state.NextClickList.clear();
  Log("Timing: GetTotalTiming");
  // If GetTotalTiming fails, this keeps its initial values and the lines below are still written
  // from them.
  SlideTiming timing;
  Guarded([&] { timing = n.core.GetTotalTiming(state, slide); });
  Log("Timing: Duration-" + plx::SingleToText(timing.Duration) + ", Timeline-" + timing.Timeline +
      " Time Next Click:" + timing.NextClick);

  Log("Gather: AllSlideText");
  std::string text;
  Guarded([&] { text = CleanSlideEntryText(AllSlideText(slide)); });
  Add(state,
      TrimBlanks(text).empty() ? TextElement("SlideText", "") : CdataElement("SlideText", text));
  Log("Gather: GetNotesBody");
  // Tells two cases apart: no value means the slide has no notes body and gives a plain element,
  // while an empty string means a body without readable text and gives an empty CDATA one.
  std::optional<std::string> notes;
  Guarded([&] {
    if (const auto body = GetNotesPlaceholder(slide, ppt::ppPlaceholderBody)) {
      notes = "";  // a body that cannot be read is an empty one
      notes = CleanSlideEntryText(body->TextFrame()->TextRange().Text());
    }
  });
  Add(state, notes ? CdataElement("Notes", *notes) : TextElement("Notes", ""));
  Log("Timing: Slide duration - " + plx::SingleToText(timing.Duration));
  // Only the written value is rounded: 4.5 becomes 4 and 5.5 becomes 6. The caller gets the exact
  // duration.
  Add(state, TextElement("SlideTime", std::to_string(plx::CLng(timing.Duration))));
  SplitTimes(state, timing);

  Add(state, WaitForUserLine(Tag(slide, plx::names::tag::kSlidePause)));
  Add(state, HiddenLine(Tag(slide, plx::names::tag::kHideSlide)));
  Add(state, DisplayModeLine(Tag(slide, plx::names::tag::kViewMode)));
  Add(state, LevelLine(Tag(slide, plx::names::tag::kNavLevel)));
  Add(state, PlayListLine(Tag(slide, plx::names::tag::kPlaylistId)));

  plx::Trace("Create SWF > Slide Level Presenters Check");
  if (state.PresenterType == 2) AddPresenterBlock(state, slide, n.core);
  Log("Gathering: Complete.");
  return timing.Duration;
}

// Closes the element that AddSlideEntryHead opened, so the two must be called in pairs. The web
// objects are guarded on their own so that a failure there still leaves the closing tag to be
// written.
void AddSlideEntryTail(PublishState& state, ppt::Slide& slide, PresentationExport& exporter) {
  Guarded([&] { exporter.EnumWebObjects(state, slide); });
  Add(state, "<framerate>" + std::to_string(state.MovieFrameRate) + "</framerate>");
  Add(state, "</Slide>");
}

}  // namespace tsy
