/*
 * Times slides by their narration tracks and reads length and format from audio files.
 * GetSlideTime and GetAudioDuration both look for tracks through FirstMeasurableTrack, which asks
 * AudioLengthMs, and that picks the MP3 frame walk or libsndfile by the file's name. GetSlideTime
 * tries the MP3 first, GetAudioDuration the WAV. Lengths stay whole milliseconds until the last
 * step turns them into single-precision seconds. GetWAVInfo goes to the WAV header directly, so it
 * answers for WAV files only.
 */
#include "engine/support/slide_timing.h"

#include <sndfile.h>

#include <cmath>
#include <initializer_list>
#include <system_error>

#include "engine/support/folders.h"
#include "engine/support/system_routines.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/ppt/ppt.h"
#include "swfwriter/media/mp3.h"

namespace tsy {
namespace fs = std::filesystem;

namespace {

// The default is text because the tag and the setting take the same path through plx::Val in
// SilentSlideSeconds.
constexpr std::string_view kSilentDuration = "Silent duration";
constexpr std::string_view kSilentDurationDefault = "5";
constexpr std::string_view kElapsedTimeTag = plx::names::tag::kElapsedTime;

// The error_code overload makes a missing or unreachable path answer false instead of throwing; a
// folder answers false too.
bool IsRegularFile(const fs::path& file) {
  std::error_code ec;
  return fs::is_regular_file(file, ec);
}

// What libsndfile tells of a WAV file; nullopt for anything else.
std::optional<SF_INFO> ReadWavInfo(const fs::path& file) {
  if (!IsRegularFile(file)) return std::nullopt;
  // libsndfile expects the format field to be zero when a file is opened for reading, hence the
  // braces.
  SF_INFO info{};
  SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
  if (sound == nullptr) return std::nullopt;
  // sf_open has already filled info, so the handle can go before the checks and no return below
  // leaks it.
  sf_close(sound);
  // The format field packs container, encoding and byte order together; the mask leaves the
  // container, so an AIFF or FLAC file that libsndfile opens is still turned down.
  const int container = info.format & SF_FORMAT_TYPEMASK;
  if (container != SF_FORMAT_WAV && container != SF_FORMAT_WAVEX) return std::nullopt;
  // LengthMs divides by the sample rate, so a rate of 0 must not get past here.
  if (info.samplerate <= 0 || info.channels <= 0 || info.frames < 0) return std::nullopt;
  return info;
}

// frames / rate in milliseconds, rounded half up, without overflow.
long long LengthMs(const SF_INFO& info) {
  const long long rate = info.samplerate;
  // Whole seconds and the remaining frames are scaled apart, so only a remainder smaller than the
  // rate is multiplied by 1000. 100000 frames at 44100 give 2 * 1000 plus (11800 * 1000 + 22050) /
  // 44100 = 268, together 2268 ms.
  return info.frames / rate * 1000 + ((info.frames % rate) * 1000 + rate / 2) / rate;
}

// The sample size the WAV header states for each encoding libsndfile reads.
std::string BitsPerSample(int format) {
  // The mask drops container and byte order, so both byte orders of an encoding share a case. An
  // encoding not listed gives an empty string, which differs from the "0" for GSM.
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
      return "8";
    case SF_FORMAT_PCM_16:
      return "16";
    case SF_FORMAT_PCM_24:
      return "24";
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
      return "32";
    case SF_FORMAT_DOUBLE:
      return "64";
    case SF_FORMAT_IMA_ADPCM:
    case SF_FORMAT_MS_ADPCM:
    case SF_FORMAT_G721_32:
      return "4";
    case SF_FORMAT_GSM610:
      return "0";
    default:
      return "";
  }
}

// Seconds in single precision from whole milliseconds.
float Seconds(long long ms) { return static_cast<float>(static_cast<double>(ms) / 1000.0); }

// seconds is above 0 for any track returned, since silent ones are skipped; wav records which
// extension was asked for.
struct MeasuredTrack {
  fs::path file;
  float seconds = 0;
  bool wav = false;
};

// The first of the tracks folder/stem+extension (any letter case), in the
// order given, that holds measurable sound; the others are traced.
std::optional<MeasuredTrack> FirstMeasurableTrack(
    const fs::path& folder, const std::string& stem,
    std::initializer_list<std::string_view> extensions, std::string_view routine) {
  for (std::string_view ext : extensions) {
    const auto file = plx::FindCaseInsensitive(folder, stem + std::string(ext));
    if (!file) continue;
    const auto ms = AudioLengthMs(*file);
    // A length that rounds to 0 ms counts as no sound, and the loop goes on to the next extension.
    // The comparison uses the requested extension, so a file found as "TRACK5.WAV" still counts as
    // a WAV.
    if (ms && *ms > 0) return MeasuredTrack{*file, Seconds(*ms), ext == ".wav"};
    plx::Trace(std::string(routine) + ": narration track without measurable sound, not counted - " +
               file->string());
  }
  return std::nullopt;
}

// The time of a slide without narration: the tag, else the setting, as a number.
float SilentSlideSeconds(ppt::Slide& slide, plx::SettingsStore& settings) {
  std::string text;
  try {
    text = slide.Tags().Item(kElapsedTimeTag);
  } catch (...) {
  }
  // Only an empty or unreadable tag leads to the setting. A tag holding "0" is used as it stands,
  // and if the setting fails too, the empty text goes to plx::Val.
  if (text.empty()) {
    try {
      text = settings.GetSetting(plx::names::kApp, plx::names::section::kOptions, kSilentDuration,
                                 kSilentDurationDefault);
    } catch (...) {
    }
  }
  return plx::ToSingle(plx::Val(text));
}

}  // namespace

std::optional<long long> AudioLengthMs(const fs::path& file) {
  if (plx::EndsWithNoCase(file.string(), ".mp3")) {
    if (!IsRegularFile(file)) return std::nullopt;
    const auto seconds = rendivex::Mp3DurationSeconds(file);
    if (!seconds) return std::nullopt;
    // Rounded to whole milliseconds so that both kinds of file answer in the same unit: 12.3456 s
    // becomes 12346.
    return std::llround(*seconds * 1000.0);
  }
  const auto info = ReadWavInfo(file);
  if (!info) return std::nullopt;
  return LengthMs(*info);
}

float GetAudioFileLength(const fs::path& file) {
  const auto ms = AudioLengthMs(file);
  if (!ms) {
    plx::Trace("GetAudioFileLength: cannot measure " + file.string());
    return 0;
  }
  // A float holds whole numbers exactly up to 16,777,216, about 4.6 hours in milliseconds; longer
  // lengths are already rounded by the cast, before the division.
  return static_cast<float>(*ms) / 1000.0F;
}

std::string GetSlideTime(ppt::Slide& slide, bool& narrated, plx::SettingsStore& settings) {
  try {
    const std::string id = plx::IntToText(slide.SlideID());
    const fs::path folder = GetAudioPath(slide.Parent());
    if (!folder.empty()) {
      const auto track =
          FirstMeasurableTrack(folder, "Track" + id, {".mp3", ".wav"}, "GetSlideTime");
      if (track) {
        const std::string length = plx::SingleToText(track->seconds);
        plx::Trace("GetSlideTime:" + (folder / ("Track" + id)).string() + " " + length);
        if (track->wav) plx::Trace("GetSlideTime:" + length);
        // Set only once the length text exists, so an exception on the way leaves the flag
        // untouched and the fallback below gives the time.
        narrated = true;
        return length;
      }
    }
  } catch (...) {
    // A slide whose id or folder cannot be read is timed as one without narration.
  }
  // Reached with no narration folder, with no measurable track and after an exception alike.
  return plx::SingleToText(SilentSlideSeconds(slide, settings));
}

float GetWAVLengthInSecs(std::string& path) {
  std::error_code ec;
  // Only existence decides whether the path is emptied. A folder or an unreadable file keeps its
  // path and gives 0 below.
  if (path.empty() || !fs::exists(fs::path(path), ec)) {
    path.clear();
    return 0;
  }
  const auto ms = AudioLengthMs(path);
  return ms ? Seconds(*ms) : 0.0f;
}

std::string GetWAVInfo(const fs::path& path, std::string_view kind) {
  using Answer = std::string (*)(const SF_INFO&);
  // The lambdas capture nothing, so they convert to plain function pointers and the table can be
  // constexpr.
  static constexpr std::pair<std::string_view, Answer> kKinds[] = {
      {"length", [](const SF_INFO& i) { return plx::IntToText(LengthMs(i)); }},
      {"bitspersample", [](const SF_INFO& i) { return BitsPerSample(i.format); }},
      {"samplespersec", [](const SF_INFO& i) { return plx::IntToText(i.samplerate); }},
      {"channels", [](const SF_INFO& i) { return plx::IntToText(i.channels); }},
  };
  for (const auto& [name, answer] : kKinds) {
    // The kind is matched exactly, letter case included, and before the file is opened, so an
    // unknown kind costs no file access.
    if (name != kind) continue;
    const auto info = ReadWavInfo(path);
    return info ? answer(*info) : std::string();
  }
  return {};
}

std::string GetAudioDuration(ppt::Presentation* presentation) {
  // Declared at function level so that the raw pointer taken from it stays usable through the
  // loop.
  ppt::PresentationPtr active;
  if (presentation == nullptr) {
    active = ActivePresentation();
    presentation = active.get();
  }
  if (presentation == nullptr) return FormatTime(0, false);
  double total = 0;
  try {
    const fs::path folder = GetAudioPath(presentation);
    if (folder.empty()) return FormatTime(0, false);
    for (const auto& slide : presentation->Slides().list()) {
      // The inner try limits a failure to its own slide; the outer one keeps the total reached so
      // far when the slide list itself fails.
      try {
        const std::string stem = "track" + plx::IntToText(slide->SlideID());
        if (auto track = FirstMeasurableTrack(folder, stem, {".wav", ".mp3"}, "GetAudioDuration"))
          total += track->seconds;
      } catch (...) {
      }
    }
  } catch (...) {
  }
  // Rounding happens once, on the sum: three tracks of 20.4 s give 61.2 and "00:01:01", where
  // rounding each first would give "00:01:00". Slides without narration add nothing.
  return FormatTime(total, false);
}

}  // namespace tsy
