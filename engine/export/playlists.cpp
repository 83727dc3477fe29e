/*
 * Turns the music playlists named in a deck's tags into one SWF movie per track and lists those
 * movies in presentation.xml. For each playlist the author's library is tried first, then the copy
 * in the project folder; its playlist.xml gives the loop and volume values and the track names.
 * Each track is resolved to an audio file, encoded or resampled where needed, and wrapped in a
 * movie. A track that fails on the way is left out and the next one follows. The author's settings
 * hold a change mark per playlist, which decides whether existing MP3s are reused and is reset
 * after the playlist's tracks.
 */
#include <algorithm>

#include "engine/export/audio/encoder.h"
#include "engine/export/element_writers.h"
#include "engine/slidemovie/error_report.h"
#include "engine/slidemovie/movie_steps.h"
#include "engine/slidemovie/slide_scripts.h"
#include "engine/support/folders.h"
#include "engine/support/slide_timing.h"
#include "engine/support/tag_files.h"
#include "engine/support/xml_text.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"
#include "platform/base/trace.h"
#include "platform/ppt/tags.h"
#include "platform/ppt/xml_values.h"
#include "swfwriter/conversion_module.h"

namespace tsy {

namespace fs = std::filesystem;

namespace {

constexpr int kMostPlaylists = 1000;
constexpr int kMostTracks = 10000;
// The frames of the longest movie (the header counts two more than its timeline).
constexpr double kMostMovieFrames = 65533;

bool EndsInWav(const fs::path& file) { return plx::EndsWithNoCase(file.string(), "wav"); }

// The path of the same name with the extension .wav; whether such a file exists is for the caller
// to check.
fs::path WavTwin(const fs::path& file) {
  fs::path wav = file;
  wav.replace_extension(".wav");
  return wav;
}

// One run over a deck's playlists. The fields playlist_, changed_ and fromLibrary_ describe the
// playlist in hand, so playlists must be handled one after another.
class Playlists {
 public:
  Playlists(PublishState& state, ppt::Presentation& p, const ExportOptions& options)
      : state_(state), p_(p), options_(options) {
    const auto setting = [&](std::string_view key, std::string_view fallback) {
      return state.settings->GetSetting(plx::names::kApp, plx::names::section::kOptions, key,
                                        fallback);
    };
    // The stored delivery type counts from 1 and GetLameSettings is given it less one, so the
    // default "1" is passed as 0. The bit rate setting is passed as it stands.
    arguments_ = GetLameSettings(
        static_cast<int>(plx::Val(setting(plx::names::key::kDeliveryType, "1"))) - 1,
        static_cast<int>(plx::Val(setting(plx::names::key::kBitRate, "1"))));
    // A copy of the options' tools, so that setting this run's settings and prompter leaves the
    // caller's options untouched.
    tools_ = options.audio;
    tools_.settings = state.settings;
    tools_.prompter = state.prompter;
  }

  void Run() {
    plx::Trace("EnumPlaylist: Enter");
    // Bounded while still a double: a tag holding a huge number could not be cast to int, and a
    // negative one becomes 0.
    const int count = static_cast<int>(
        std::clamp(plx::Val(ppt::GetTag(p_, plx::names::tag::kPresentationPlaylistCount)), 0.0,
                   double{kMostPlaylists}));
    // The two extra steps are the start and the end: with 3 playlists the bar has 5, of which 1 is
    // set here, one is taken per playlist and the last is set below.
    ResetBar(state_, "prgMinor", count + 2);
    SetBarValue(state_, "prgMinor", 1);
    if (count > 0) {
      Add("   <playlists>");
      for (int n = 1; n <= count; ++n) Playlist(n);
      Add("</playlists>");
    }
    if (state_.progress) state_.progress->SetValue("prgMinor", count + 2);
    plx::Trace("EnumPlaylist: Exit");
  }

 private:
  void Add(std::string line) { state_.PresentationLines.push_back(std::move(line)); }

  // The opening and closing lines stand outside the guarded steps, so the element is closed even
  // when its contents fail. The id counts from 0 while the tags and movie names count from 1: the
  // first playlist has id 0 and movies named playlist1-….
  void Playlist(int n) {
    StepBar(state_, "prgMinor");
    if (state_.progress) state_.progress->DoEvents();
    Add("<playlist id=\"" + std::to_string(n - 1) + "\">");
    const std::string name = ppt::GetTag(
        p_, std::string(plx::names::tag::kPresentationPlaylistPrefix) + std::to_string(n));
    // The folder's name cleaned as the project folder's is (":" and trailing
    // dots, which no folder name of the author's machine holds).
    const std::string folder = plx::SafeFileName(name);
    // Cleared for each playlist; otherwise one found in the library would let MarkPublished add a
    // key for the next one, which may not be there.
    fromLibrary_ = false;
    if (!folder.empty()) {
      playlist_ = name;
      Guarded([&] { Contents(n, name, folder); });
    } else if (!name.empty()) {
      plx::Trace("EnumPlaylist: refused playlist name " + name);
      Warn(state_, {0, "playlist " + name, "the name cannot be a folder; its music was left out"});
    }
    Guarded([&] { MarkPublished(name); });
    Add("   </playlist>");
  }

  // The playlist's change mark goes back to "0" once it is published. The
  // names come from the deck: only a playlist of the author's library, or a
  // name the author's settings already mark, is written, so a deck naming
  // many playlists adds no keys to the author's settings.
  void MarkPublished(const std::string& name) {
    if (name.empty()) return;
    const std::optional<std::string> mark =
        state_.settings->FindSetting(plx::names::kApp, plx::names::section::kPlaylists, name);
    // A mark of "0" needs no write, and any other mark is set to "0". With no mark at all, the key
    // is created only for a playlist found in the library.
    if (mark ? *mark == "0" : !fromLibrary_) return;
    state_.settings->SaveSetting(plx::names::kApp, plx::names::section::kPlaylists, name, "0");
  }

  // Picks the folder to read and sets changed_ before any track is looked at. When neither folder
  // holds a playlist.xml, the playlist stays an empty element.
  void Contents(int n, const std::string& name, const std::string& folder) {
    const fs::path library = options_.playlistLibrary / folder;
    const fs::path copy = GetBasePath(&p_) / "objects" / "playlists" / folder;
    changed_ = state_.settings->GetSetting(plx::names::kApp, plx::names::section::kPlaylists, name,
                                           "0") == "1";
    // With no library set, library would be the bare folder name, looked up in the current
    // directory, hence the first test.
    if (!options_.playlistLibrary.empty() && IsPlainFile(library / "playlist.xml")) {
      plx::Trace("EnumPlaylist: " + copy.string());
      fromLibrary_ = true;
      const TagSource who{0, "playlist " + name, options_.playlistLibrary};
      // A failed copy is only traced here, because the tracks are read from the library itself and
      // can still be published.
      if (const plx::Status copied = CopyTaggedFolder(state_, who, library, copy); !copied)
        plx::Trace("EnumPlaylist: " + copied.Reason());
      Process(n, library, /*fromLibrary=*/true);
    } else if (IsPlainFile(copy / "playlist.xml")) {
      Process(n, copy, /*fromLibrary=*/false);
    }
  }

  void Process(int n, const fs::path& folder, bool fromLibrary) {
    const std::string text = plx::GetTextFileContents(folder / "playlist.xml");
    Add("        " + TextElement("loop", ppt::GetXMLValue("<loop>", "</loop>", text)));
    Add("        " + TextElement("relativevolume",
                                 ppt::GetXMLValue("<relativevolume>", "</relativevolume>", text)));
    std::vector<std::string> tracks;
    ppt::GetXMLValues("<filename>", "</filename>", tracks, text);
    // The list comes from a file that may travel with the deck, so its length is bounded.
    if (tracks.size() > kMostTracks) tracks.resize(kMostTracks);
    // The number k is the track's place in playlist.xml, left-out tracks included: if the second
    // of three is dropped, playlist 1 has playlist1-1.swf and playlist1-3.swf.
    for (std::size_t k = 1; k <= tracks.size(); ++k) {
      Guarded([&] {
        plx::Trace("EnumPlaylist > " + folder.string() + "/" + tracks[k - 1]);
        const std::string file = TagFileName(tracks[k - 1]);
        if (file.empty()) {
          Warn(state_, {0, "playlist " + playlist_ + ": " + tracks[k - 1],
                        "the name is no file name; the track was left out"});
          return;
        }
        // Track names of a playlist made elsewhere may differ in letter case.
        const fs::path track = plx::FindCaseInsensitive(folder, file).value_or(folder / file);
        const std::optional<fs::path> audio =
            fromLibrary ? FromLibrary(track) : FromProjectCopy(track);
        if (!audio) return;
        const std::optional<fs::path> carried = Mp3AtCarriedRate(*audio, tools_);
        if (!carried) {
          Warn(state_, {0, "playlist " + playlist_ + ": " + audio->filename().string(),
                        "the track's sample rate cannot be carried and it could not be "
                        "resampled; the track was left out"});
          return;
        }
        Movie(n, static_cast<int>(k), *carried);
      });
    }
  }

  // The audio file of a library track, or nothing when the track is left out.
  std::optional<fs::path> FromLibrary(const fs::path& track) {
    // A WAV gives its MP3 twin if there is one and the playlist is unchanged, otherwise a new
    // encode. Any other track is used as it is, unless the playlist changed and a WAV of the same
    // name lies beside it.
    if (const std::string why = PlainFileRefusal(track); !why.empty()) {
      LeaveOut(track, why);
      return std::nullopt;
    }
    if (EndsInWav(track)) {
      const fs::path mp3 = Mp3Twin(track);
      if (IsPlainFile(mp3) && !changed_) {
        plx::Trace("EnumPlayList: Using existing MP3...");
        return mp3;
      }
      plx::Trace(IsPlainFile(mp3) ? "EnumPlayList: Encoding MP3..."
                                  : "EnumPlayList: Encoding MP3 since it was not present...");
      return Encoded(track);
    }
    // The list names the MP3, but after a change the WAV is taken as the source and the MP3 as
    // possibly out of date.
    if (changed_ && IsPlainFile(WavTwin(track))) {
      plx::Trace("Playlist> Reencoding track - " + track.string());
      return Encoded(WavTwin(track));
    }
    return track;
  }

  std::optional<fs::path> FromProjectCopy(const fs::path& track) {
    // The change mark plays no part here: a usable WAV is encoded each time, and its MP3 twin
    // serves only when the WAV is refused. If both are refused, the warning gives the reason for
    // the track as listed.
    const std::string why = PlainFileRefusal(track);
    if (why.empty()) return EndsInWav(track) ? Encoded(track) : std::optional(track);
    if (EndsInWav(track)) {
      plx::Trace("Enumplaylist: Just checked for missing wav and reverting to mp3");
      if (PlainFileRefusal(Mp3Twin(track)).empty()) return Mp3Twin(track);
    }
    LeaveOut(track, why);
    return std::nullopt;
  }

  // A track whose encode wrote nothing gets no movie.
  std::optional<fs::path> Encoded(const fs::path& wav) {
    const std::string mp3 = ProcessPlaylistWAVToMP3(wav, arguments_, tools_);
    if (mp3.empty()) {
      plx::Trace("EnumPlaylist: not encoded, track left out: " + wav.string());
      Warn(state_, {0, "playlist " + playlist_ + ": " + wav.filename().string(),
                    "the track could not be encoded; it was left out"});
      return std::nullopt;
    }
    return fs::path(mp3);
  }

  // A track that cannot be played is left out with a warning; the other
  // tracks and the publish go on.
  void LeaveOut(const fs::path& audio, const std::string& why) {
    plx::Trace("EnumPlaylist: track left out: " + audio.string() + " - " + why);
    Warn(state_, {0, "playlist " + playlist_ + ": " + audio.filename().string(),
                  why + "; the track was left out"});
  }

  // Writes the movie of one track and adds its filename line only after the file has closed
  // without error, so the document names no movie that failed.
  void Movie(int n, int k, const fs::path& audio) {
    plx::Trace("EnumPlaylist: " + audio.string() + "Found: " + audio.filename().string());
    const std::string movie = "playlist" + std::to_string(n) + "-" + std::to_string(k) + ".swf";
    // Measured as it is read: a track of any size is never held whole.
    const std::optional<long long> ms = AudioLengthMs(audio);
    if (!ms || *ms <= 0) return LeaveOut(audio, "the track holds no sound a movie can play");
    // Three minutes at 30 frames a second: 180000 ms / 1000 * 30 = 5400 frames.
    const double frames = static_cast<double>(*ms) / 1000.0 * state_.MovieFrameRate;
    plx::Trace("EnumPlaylist: Length - " + plx::NumberToText(frames));
    // Tested before the rounding to an integer. At 30 frames a second a 40-minute track needs
    // 72000 frames and is refused; the warning counts whole minutes, dropping the rest.
    if (frames > kMostMovieFrames) {
      return LeaveOut(audio, "the track plays " + std::to_string(*ms / 60000) +
                                 " minutes, longer than one movie holds at " +
                                 std::to_string(state_.MovieFrameRate) + " frames a second");
    }
    const int last = plx::CLng(frames);
    const std::shared_ptr<rendivex::IConversionModule> module =
        NewWriter(state_, "Unable to create the playlist movie.");
    if (!module) return;
    const fs::path file = state_.SWFPath / movie;
    const std::string openError = OpenMovie(state_, *module, file, 100, 100);
    if (openError.empty()) {
      module->AddTimelineScript(0, SlideVersionScript());
      module->AddTimelineScript(0, SlideFramerateScript(FrameRateSettingText(*state_.settings)));
      module->AddTimelineScript(0, FirstFrameBlock());
      module->AddTimelineScript(1, SlideEventScript("start"));
      // For 5400 frames the finish event goes on 5399. A very short track with last at 0 or 1 gets
      // it on frame 1, together with start, and never before it.
      module->AddTimelineScript(std::max(last - 1, 1), SlideEventScript("finish"));
      module->SetTimelineAudio(1, audio.string(), 0);
    }
    // CloseSwf stands first in the test so that the writer is closed even when opening failed.
    if (module->CloseSwf() == rendivex::S_OK && openError.empty()) {
      Add("      " + TextElement("filename", movie));
      return;
    }
    // A movie written without its sound is no track either.
    std::string reason = openError;
    // An open error comes first as the reason; the writer is asked only when opening went well.
    if (reason.empty()) module->GetLastError(&reason);
    std::error_code ec;
    // The error code keeps a file that was never created from raising an exception and hiding the
    // warning that follows.
    fs::remove(file, ec);
    LeaveOut(audio, "its movie could not be written (" + reason + ")");
  }

  PublishState& state_;
  ppt::Presentation& p_;
  const ExportOptions& options_;
  AudioTools tools_;
  std::string arguments_;
  std::string playlist_;  // the playlist being written, for warnings
  // The playlist's mark was "1" when Contents began: its existing MP3s are not to be reused for
  // its WAVs.
  bool changed_ = false;
  bool fromLibrary_ = false;  // the playlist being written was found in the library
};

}  // namespace

void EnumPlaylists(PublishState& state, ppt::Presentation& p, const ExportOptions& options) {
  // The object is built inside the guard as well, since its constructor already reads the
  // settings.
  Guarded([&] { Playlists(state, p, options).Run(); });
}

}  // namespace tsy
