/*
 * Writes the deck's narration state to a project file and later carries the saved file back into
 * slide tags and track files. Prepare fills project_.slides, slideIds_ and before_ in slide order,
 * so one index means the same slide in all three, and ReadBack depends on that. ReadBack therefore
 * belongs after a successful Prepare on the same object. A save is recognised by the settings flag
 * or by text that differs from written_, and a changed track by comparing its existence, size and
 * hash with the state kept before the run.
 */
#include "authoring/narration/editor_session.h"

#include <cmath>
#include <fstream>

#include "platform/ppt/tags.h"
#include "authoring/narration/tracks.h"
#include "engine/slidemovie/narration.h"
#include "engine/slidemovie/total_timing.h"
#include "engine/support/folders.h"
#include "engine/support/narration_tracks.h"
#include "engine/support/publish_state.h"
#include "engine/support/slide_timing.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"
#include "platform/base/trace.h"

namespace authoring::narration {

namespace fs = std::filesystem;

namespace {

// Larger project files are not ours.
constexpr std::uintmax_t kMaxProjectBytes = 16u << 20;

// "/"-joined times as the engine's timeline tags hold them: every part that
// is a time of 0 or more, in order.
std::vector<double> TagTimes(std::string_view tag) {
  std::vector<double> times;
  for (const std::string& part : plx::Split(tag, "/")) {
    const std::optional<double> t = tsy::LeadingNumber(part);
    // Infinity would pass the test for 0 or more, so it is dropped separately; NaN already fails
    // that test. "1.5/-2/3" gives 1.5 and 3.
    if (t && *t >= 0 && std::isfinite(*t)) times.push_back(*t);
  }
  return times;
}

// The reverse of TagTimes. No times give an empty text, which PutTag takes as the order to remove
// the tag, so an emptied marker list clears it.
std::string TagText(const std::vector<double>& times) {
  std::string text;
  for (std::size_t i = 0; i < times.size(); ++i) {
    if (i > 0) text += "/";
    text += tsy::TimeText(times[i]);
  }
  return text;
}

// Sets the tag when its value differs; an empty value removes it.
void PutTag(ppt::Slide& slide, std::string_view name, const std::string& value) {
  // found tells a tag that is absent from one stored with an empty value: the stored empty one is
  // still deleted, and an absent one is not deleted needlessly.
  bool found = false;
  const std::string now = ppt::GetTag(slide, name, &found);
  if (value.empty()) {
    if (found) slide.Tags().Delete(name);
  } else if (!found || now != value) {
    ppt::SetTag(slide, name, value);
  }
}

// The base format: the first WAV track's rate and depth (8 or 16 bits).
void TakeBaseFormat(const fs::path& wav, NarrationProject& project) {
  // A frequency above 0 means an earlier WAV has already set the format. A WAV with an unusable
  // rate or depth leaves it unset, so the next slide's WAV gets its turn.
  if (project.baseFrequency > 0) return;
  const int rate = static_cast<int>(plx::Val(tsy::GetWAVInfo(wav, "samplespersec")));
  const int bits = static_cast<int>(plx::Val(tsy::GetWAVInfo(wav, "bitspersample")));
  if (rate <= 0 || (bits != 8 && bits != 16)) return;
  project.baseFrequency = rate;
  project.baseBits = bits;
}

std::string SlideName(std::size_t index) { return "Slide " + std::to_string(index + 1); }

bool RemoveFile(const fs::path& file) {
  std::error_code ec;
  return fs::remove(file, ec);
}

}  // namespace

EditorSession::EditorSession(ppt::Presentation& deck, EditorSessionServices services)
    : deck_(deck), services_(services) {}

EditorSession::TrackState EditorSession::StateOf(const fs::path& file) {
  TrackState state;
  std::error_code ec;
  // A missing file keeps the default state, so a track that appears or vanishes during the run
  // already differs from before in exists.
  if (!fs::is_regular_file(file, ec)) return state;
  state.exists = true;
  state.size = fs::file_size(file, ec);
  // FNV-1a over the whole file.
  std::uint64_t hash = 14695981039346656037ull;
  std::ifstream in(file, std::ios::binary);
  std::vector<char> buffer(1 << 20);
  while (in) {
    // The last block usually comes up short: read then fails and ends the loop, but gcount still
    // gives the bytes that arrived, and they are hashed first.
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
      // char may be signed; without the cast a byte of 0x80 or more would spread ones through the
      // upper bits of the hash.
      hash ^= static_cast<unsigned char>(buffer[static_cast<std::size_t>(i)]);
      hash *= 1099511628211ull;
    }
  }
  state.hash = hash;
  return state;
}

plx::Result<fs::path> EditorSession::Prepare() {
  if (deck_.Path().empty())
    return plx::Failure{
        "Save the presentation first: its narration is kept in its project folder."};
  plx::SettingsStore& settings = services_.settings ? *services_.settings : plx::DefaultSettings();
  const fs::path folder = tsy::GetAudioPath(&deck_);
  const fs::path base = tsy::GetBasePath(&deck_);
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec))
    return plx::Failure{"The narration folder " + folder.string() + " could not be made."};

  project_ = {};
  slideIds_.clear();
  before_.clear();
  project_.presentationName = deck_.Name();
  project_.targetFolder = folder;
  if (const auto lame = plx::FindProgramOnPath("lame")) project_.lamePath = lame->string();
  project_.lameSettings = std::string(plx::Trim(tsy::kNarrationEncoderArguments));

  tsy::PublishState state;
  state.settings = &settings;
  ppt::Slides& slides = deck_.Slides();
  for (int i = 1; i <= slides.Count(); ++i) {
    ppt::SlidePtr slide = slides.Item(i);
    const std::int32_t id = slide->SlideID();
    // A copied slide's tracks are carried to its own id first.
    tsy::CarryTracksToSlideID(*slide, folder);
    ProjectSlide s;
    s.title = ppt::GetSlideNavTitle(*slide);
    const std::optional<fs::path> wav = tsy::FindTrack(folder, id, "wav");
    const std::optional<fs::path> mp3 = tsy::FindTrack(folder, id, "mp3");
    const fs::path track = wav ? *wav : mp3 ? *mp3 : folder / tsy::TrackName(id, "wav");
    s.track = track.filename().string();
    if (wav) TakeBaseFormat(*wav, project_);
    // A length of 2500 ms becomes 2.5 s. A length that is unknown or 0 falls back to the slide's
    // own timing.
    if (const std::optional<long long> ms = tsy::AudioLengthMs(track); ms && *ms > 0) {
      s.duration = static_cast<double>(*ms) / 1000;
    } else {
      s.duration = tsy::GetTotalTiming(state, *slide).Duration;
    }
    std::string clicks = ppt::GetTag(*slide, plx::names::tag::kTimelineEdit);
    if (clicks.empty()) clicks = ppt::GetTag(*slide, plx::names::tag::kTimeline);
    s.clickTimes = TagTimes(clicks);
    s.autoTimes = TagTimes(ppt::GetTag(*slide, plx::names::tag::kTimelineAuto));
    project_.slides.push_back(std::move(s));
    slideIds_.push_back(id);
    // Taken after the tracks were carried to the slide's id, so that move does not count as a
    // change by the editor.
    before_.push_back(StateOf(track));
  }
  if (project_.baseFrequency <= 0) {
    project_.baseFrequency = kDefaultBaseFrequency;
    project_.baseBits = kDefaultBaseBits;
  }

  file_ = base / kProjectFileName;
  written_ = ProjectIniText(project_);
  if (const plx::Status s = plx::WriteFileAtomic(file_, written_); !s)
    return plx::Failure{"The narration project " + file_.string() +
                        " could not be written: " + s.Reason()};
  // A "1" left from an earlier run would make ReadBack report a save that did not happen, so the
  // flag is reset for this one.
  settings.SaveSetting(plx::names::kApp, plx::names::section::kDynamic,
                       plx::names::key::kEditorState, "0");
  plx::Trace("Narration editor: project written to " + file_.string());
  return file_;
}

ReadBackResult EditorSession::ReadBack() {
  ReadBackResult result;
  if (file_.empty()) return result;
  plx::SettingsStore& settings = services_.settings ? *services_.settings : plx::DefaultSettings();
  const std::optional<std::string> text = plx::ReadFileBytes(file_, kMaxProjectBytes);
  const bool flagged = settings.GetSetting(plx::names::kApp, plx::names::section::kDynamic,
                                           plx::names::key::kEditorState) == "1";
  // An unreadable project is reported only if the flag says the editor saved; otherwise it counts
  // as not saved, without a message.
  if (!text) {
    if (flagged)
      result.problems.push_back("The narration project " + file_.string() +
                                " could not be read back.");
    return result;
  }
  // Either sign is enough: with the flag at "1" an unchanged file is still taken, and without it
  // any difference in the bytes counts.
  result.saved = flagged || *text != written_;
  if (!result.saved) return result;

  const std::vector<SlideResult> read =
      ReadProjectSlides(*text, static_cast<int>(project_.slides.size()));
  for (std::size_t i = 0; i < read.size(); ++i) {
    ppt::SlidePtr slide;
    try {
      // Looked up by id and not by position, since slides may have been moved, added or deleted
      // since Prepare.
      slide = deck_.Slides().FindBySlideID(slideIds_[i]);
    } catch (const std::exception&) {
      continue;  // the slide is gone
    }
    const SlideResult& r = read[i];
    for (const std::string& what : r.unreadable)
      result.problems.push_back(SlideName(i) + ": " + what + " is not a time; left out.");
    // This comes before the first PutTag, so a slide with another track name keeps its tags.
    // TakeTrack builds its path from the name Prepare stored, not from the one read here.
    if (r.track != project_.slides[i].track) {
      result.problems.push_back(SlideName(i) + ": the narration editor named the track \"" +
                                r.track + "\" instead of \"" + project_.slides[i].track +
                                "\"; the slide's narration was left as it was.");
      continue;
    }
    if (r.duration) PutTag(*slide, kElapsedTimeTag, tsy::TimeText(*r.duration));
    PutTag(*slide, plx::names::tag::kTimelineEdit, TagText(r.clickTimes));
    if (r.clickTimes.empty()) PutTag(*slide, plx::names::tag::kTimeline, "");
    PutTag(*slide, plx::names::tag::kTimelineAuto, TagText(r.autoTimes));
    TakeTrack(*slide, i, result);
    ++result.slidesTaken;
  }
  // What the editor saved lives in the deck's tags and the narration folder:
  // the author is asked to save the deck.
  deck_.MarkChanged();
  return result;
}

void EditorSession::TakeTrack(ppt::Slide& slide, std::size_t index, ReadBackResult& result) {
  const fs::path track = project_.targetFolder / project_.slides[index].track;
  const TrackState& before = before_[index];
  const TrackState after = StateOf(track);
  const bool changed =
      before.exists != after.exists || before.size != after.size || before.hash != after.hash;
  // An untouched track keeps its MP3 and its import tags, even if the slide's timings were edited.
  if (!changed) return;
  const bool isMp3 = IsMp3Name(track);
  const std::int32_t id = slideIds_[index];
  // The slide's MP3 as it is stored (any letter case).
  const auto staleMp3 = [&] {
    if (const auto mp3 = tsy::FindTrack(project_.targetFolder, id, "mp3")) RemoveFile(*mp3);
  };
  if (!after.exists) {
    // A slide the author left silent: no narration of either kind stays.
    if (!isMp3) staleMp3();
    PutTag(slide, kAudioImportTag, "");
    return;
  }
  PutTag(slide, tsy::kAudioIdTag, std::to_string(id));
  PutTag(slide, kAudioImportTag, "");
  if (isMp3) return;  // the editor wrote the published form itself
  plx::SettingsStore& settings = services_.settings ? *services_.settings : plx::DefaultSettings();
  EngineConversions engine;
  // The engine object is the fallback and must be declared in this scope, because conversions may
  // refer to it until Encode returns.
  AudioConversions& conversions = services_.conversions ? *services_.conversions : engine;
  const plx::Status encoded =
      conversions.Encode(track, TrackKind::kNarration, ReadEncoderPreset(settings));
  if (encoded) {
    ++result.tracksEncoded;
    return;
  }
  // The old MP3 would be published in its place: it goes, and the publish
  // encodes the WAV.
  staleMp3();
  result.problems.push_back(SlideName(index) + ": the narration could not be encoded to MP3 (" +
                            encoded.Reason() + "); the publish will encode it.");
}

}  // namespace authoring::narration
