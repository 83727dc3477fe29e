/*
 * Builds the two files of a track from one chosen source. ImportTrack reserves a temporary name
 * beside the target, copies the source there and does its converting and measuring on that staged
 * pair; renaming the pair over the final names is the last step. It reaches the audio work only
 * through AudioConversions, whose EngineConversions version forwards to the tsy routines and turns
 * an empty result into a failure. Ownership of the staged files sits in Staged, so an early return
 * cleans up by itself, until PutInPlace clears a path to release it.
 */
#include "authoring/narration/track_import.h"

#include <unistd.h>
#include <cstdlib>
#include <system_error>

#include "engine/support/slide_timing.h"
#include "engine/support/tag_files.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/scope.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"

namespace authoring::narration {

namespace fs = std::filesystem;

namespace {

// symlink_status does not follow links, so a symbolic link to an audio file is turned down too. An
// error yields false rather than an exception.
bool IsRegularFile(const fs::path& file) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(file, ec));
}

// Compares the files themselves, not their spelling, so two different paths to one file match. A
// target that does not exist yet gives false.
bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  const bool same = fs::equivalent(a, b, ec);
  return !ec && same;
}

// A program named bare is looked for in PATH; one named by a path must be there.
bool ProgramExists(const std::string& program) {
  if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  if (!path) return false;
  for (const std::string& dir : plx::Split(path, ":")) {
    // An empty entry, as between the colons of "/usr/bin::/bin", is skipped instead of being taken
    // as the current directory.
    if (dir.empty()) continue;
    if (access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// The staged pair: temporary names in the target's folder, removed unless
// they were put in place.
struct Staged {
  // An empty path means there is nothing to remove. The companion may be named before its file
  // exists, because removing a missing file is no error, and the error_code overloads keep the
  // destructor from throwing.
  fs::path track, companion;
  ~Staged() {
    std::error_code ec;
    if (!track.empty()) fs::remove(track, ec);
    if (!companion.empty()) fs::remove(companion, ec);
  }
};

// Takes the staged path by reference because clearing it is what tells Staged's destructor to
// leave the file alone.
plx::Status PutInPlace(fs::path& staged, const fs::path& target) {
  std::error_code ec;
  // Set before the rename so that the file already has these permissions when it appears under its
  // final name. rename sets ec afresh, so only its own result decides the outcome.
  fs::permissions(staged,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::others_read,
                  ec);
  fs::rename(staged, target, ec);
  if (ec) return plx::Failure{target.string() + " could not be replaced: " + ec.message()};
  staged.clear();
  return {};
}

}  // namespace

EncoderPreset ReadEncoderPreset(plx::SettingsStore& settings) {
  auto read = [&](std::string_view key) {
    return static_cast<int>(
        plx::Val(settings.GetSetting(plx::names::kApp, plx::names::section::kOptions, key, "1")));
  };
  // Only the delivery type is shifted: stored values "3" and "4" give type 2 and rate 4.
  return {read(plx::names::key::kDeliveryType) - 1, read(plx::names::key::kBitRate)};
}

bool IsMp3Name(const fs::path& file) { return plx::EndsWithNoCase(file.string(), ".mp3"); }

fs::path CompanionOf(const fs::path& track) {
  fs::path companion = track;
  // The new extension is lower case whatever the old one was: "Intro.MP3" gives "Intro.wav", whose
  // own companion is "Intro.mp3".
  companion.replace_extension(IsMp3Name(track) ? ".wav" : ".mp3");
  return companion;
}

EngineConversions::EngineConversions(tsy::AudioTools tools) : tools_(std::move(tools)) {}

plx::Status EngineConversions::Decode(const fs::path& mp3, const fs::path& wav) {
  return tsy::DecodeMP3ToWAV(mp3, wav, tools_);
}

plx::Status EngineConversions::Encode(const fs::path& wav, TrackKind kind, EncoderPreset preset) {
  // Checked first so that the author reads which program is missing; the encode routines below
  // report failure only by an empty string.
  if (!ProgramExists(tools_.encoder))
    return plx::Failure{"the encoder " + tools_.encoder + " was not found"};
  std::string written;
  if (kind == TrackKind::kNarration) {
    // A copy, because the narration folder differs from call to call and tools_ must keep its own.
    tsy::AudioTools tools = tools_;
    tools.narrationFolder = wav.parent_path();
    // The engine's narration encode names the WAV ".wav"; a track stored as
    // ".WAV" goes to the routine it calls with its own name.
    written =
        wav.extension() == ".wav"
            ? tsy::EncodeWithSetBitRates(wav, preset.type, preset.rate, tools)
            : tsy::ProcessWAVToMP3(wav, tsy::GetLameSettings(preset.type, preset.rate), tools);
  } else {
    written =
        tsy::ProcessPlaylistWAVToMP3(wav, tsy::GetLameSettings(preset.type, preset.rate), tools_);
  }
  if (written.empty()) return plx::Failure{wav.filename().string() + " could not be encoded"};
  return {};
}

std::optional<long long> EngineConversions::LengthMs(const fs::path& file) {
  return tsy::AudioLengthMs(file);
}

int EngineConversions::Mp3SampleRate(const fs::path& mp3) { return tsy::Mp3SampleRate(mp3); }

// The target's name alone decides the direction; the source's extension is not consulted. Each
// failure before the two renames leaves the target's folder with its earlier track and companion.
plx::Result<ImportedTrack> ImportTrack(const TrackImportRequest& request,
                                       AudioConversions& conversions) {
  const fs::path& source = request.source;
  const fs::path& target = request.target;
  const bool mp3 = IsMp3Name(target);
  if (!IsRegularFile(source)) return plx::Failure{source.string() + " is not a file"};
  ImportedTrack imported;
  imported.mp3 = mp3 ? target : CompanionOf(target);
  imported.wav = mp3 ? CompanionOf(target) : target;
  // Only reported to the caller: the staging below runs in either case.
  imported.copied = !SameFile(source, target);

  // The staged copy and its companion, twins of one temporary name.
  Staged staged;
  try {
    // The target's own folder keeps the final rename within one file system, and the extension
    // matters because CompanionOf goes by the name.
    staged.track = plx::MakeTempFile(".import-", mp3 ? ".mp3" : ".wav", target.parent_path());
  } catch (const std::exception& e) {
    return plx::Failure{"nothing can be written in " + target.parent_path().string() + ": " +
                        e.what()};
  }
  staged.companion = CompanionOf(staged.track);
  if (const plx::Status copied = tsy::CopyRegularFileAtomic(source, staged.track); !copied)
    return plx::Failure{source.filename().string() + " could not be copied: " + copied.Reason()};

  // These refer into staged, so they turn empty once PutInPlace has run and must not be used after
  // that.
  const fs::path& stagedMp3 = mp3 ? staged.track : staged.companion;
  const fs::path& stagedWav = mp3 ? staged.companion : staged.track;
  if (mp3) {
    // Measured before decoding, so that a file without audio is reported under the source's name
    // and not the temporary one.
    if (const auto ms = conversions.LengthMs(stagedMp3); !ms || *ms <= 0)
      return plx::Failure{source.filename().string() + " holds no MP3 audio"};
    if (const plx::Status s = conversions.Decode(stagedMp3, stagedWav); !s)
      return plx::Failure{s.Reason()};
    const int rate = conversions.Mp3SampleRate(stagedMp3);
    // 48000 ends up here, and so does 0, the answer when no frame was found. Encode writes the MP3
    // twin of stagedWav, which is staged.track itself, so the copied MP3 is replaced by the new
    // one.
    if (rate != 44100 && rate != 22050 && rate != 11025) {
      plx::Trace("Import Audio: " + source.string() + " is at " + std::to_string(rate) +
                 " Hz; its MP3 is made again from the decoded WAV");
      if (const plx::Status s = conversions.Encode(stagedWav, request.kind, request.preset); !s)
        return plx::Failure{s.Reason()};
      imported.resampled = true;
    }
  } else {
    if (const auto ms = conversions.LengthMs(stagedWav); !ms || *ms <= 0)
      return plx::Failure{source.filename().string() + " holds no WAV audio"};
    if (const plx::Status s = conversions.Encode(stagedWav, request.kind, request.preset); !s)
      return plx::Failure{s.Reason()};
  }
  // Measured again even for an untouched MP3: the length reported has to be that of the final MP3,
  // and this also proves that an encoded one can be read.
  const auto length = conversions.LengthMs(stagedMp3);
  if (!length || *length <= 0)
    return plx::Failure{"the MP3 made of " + source.filename().string() + " cannot be read"};
  imported.lengthMs = *length;

  if (const plx::Status s = PutInPlace(staged.track, target); !s) return plx::Failure{s.Reason()};
  if (const plx::Status s = PutInPlace(staged.companion, CompanionOf(target)); !s)
    return plx::Failure{s.Reason()};
  return imported;
}

}  // namespace authoring::narration
