// Narration and playlist tracks from WAV to MP3, with the outside encoder
// (`lame`) and the outside sound tool (`sox`), both run through the process
// runner from an argument vector.
//
// The MP3 of a WAV is its twin: the same name with the extension replaced
// ("song.take1.wav" gives "song.take1.mp3"), in the same folder. An encode
// writes a temporary file beside the twin and renames it over the twin only
// when the encoder ended with 0 and wrote something, so a failed encode (the
// program missing, an exit code, the time limit) leaves the old MP3 as it was.
// The volume step writes the louder copy beside the WAV and renames it over
// the WAV the same way.
//
// An MP3 is decoded back to a WAV with the outside decoder (`mpg123`) into a
// temporary file beside the WAV, renamed over it only when the decoder ended
// with 0 and what it wrote reads as a WAV of some length (the decoder ends
// with 0 on a file that is no MP3, having written nothing).
//
// The encoder's argument strings are kept as the publish dialogs know them.
// A SWF sound stream carries 11,025, 22,050 and 44,100 Hz only, so where a
// string names no --resample one is added: 22.05 kHz below 64 kbps, 44.1 kHz
// from 64 kbps up (an input at 48 kHz would otherwise stay at 48 kHz).
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/process/process.h"
#include "platform/settings/settings.h"
#include "platform/ui/prompter.h"

namespace tsy {

// The programs and services an encode uses.
struct AudioTools {
  plx::ProcessRunner* runner = &plx::DefaultProcessRunner();
  plx::SettingsStore* settings = &plx::DefaultSettings();
  plx::Prompter* prompter = &plx::DefaultPrompter();
  std::string encoder = "lame";  // a bare name is looked up in PATH
  std::string soundTool = "sox";
  std::string decoder = "mpg123";
  std::chrono::milliseconds timeLimit = std::chrono::minutes(10);
  // The narration folder, where ProcessWAVToMP3 and Audio work.
  std::filesystem::path narrationFolder;
};

// The encoder's argument string of a delivery type (0 web, 1 CD, 2 custom)
// and, for custom, a bit-rate index 0 to 12; "" for any other pair.
std::string GetLameSettings(int index, int subType);

// The preset narration is encoded with (the web row).
inline constexpr std::string_view kWebEncoderArguments =
    " --alt-preset cbr 24 -a --resample 22 --lowpass 7 ";

// The MP3 twin of a WAV: the extension replaced by ".mp3".
std::filesystem::path Mp3Twin(const std::filesystem::path& wav);

// The encoder's argument vector for a string: the string split as a command
// line, "--quiet" in front, and a --resample as the header says when the
// string has none.
std::vector<std::string> EncoderArguments(std::string_view arguments);

// Encodes the narration folder's WAV of wav's file name (wav must exist) to
// its MP3 twin, after the volume step when the setting "Audio Optimize" is
// "-1" (off by default). The MP3's path, or "" when none was written.
std::string ProcessWAVToMP3(const std::filesystem::path& wav, std::string_view arguments,
                            const AudioTools& tools);

// Encodes a playlist track to its MP3 twin in its own folder, without the
// volume step. The MP3's path, or "" when none was written.
std::string ProcessPlaylistWAVToMP3(const std::filesystem::path& wav, std::string_view arguments,
                                    const AudioTools& tools);

// The narration folder's WAV of wavFile's name (an ".mp3" name names its
// WAV) encoded with the preset (index, listIndex); "" when nothing was written.
std::string EncodeWithSetBitRates(const std::filesystem::path& wavFile, int index, int listIndex,
                                  const AudioTools& tools);

// Decodes mp3 into wav (any folder): the old wav stays on any failure, whose
// reason names the file or the missing decoder. File paths reach the decoder
// absolute, so no name is read as an option.
plx::Status DecodeMP3ToWAV(const std::filesystem::path& mp3, const std::filesystem::path& wav,
                           const AudioTools& tools);

// The volume step on the narration folder's WAV of that file name: measured
// with the sound tool and, when its factor is above 1, replaced by a louder
// copy. A missing tool is told through the prompter once per call.
void Audio(const std::string& wavFileName, const AudioTools& tools);

// The sample rate of an MP3's first MPEG Layer III frame (an ID3v2 block
// skipped); 0 when none is found in its first 64 KiB.
int Mp3SampleRate(const std::filesystem::path& mp3);

// An MP3 a movie can stream: the track itself when its rate is one a SWF
// stream carries (44,100, 22,050 or 11,025 Hz), else a copy resampled by the
// encoder (--mp3input --resample 44.1, 22.05 or 11.025 by the rate's family:
// 48 kHz from phones and recorders becomes 44.1 kHz) in the run's temporary
// folder. nullopt when the copy could not be made.
std::optional<std::filesystem::path> Mp3AtCarriedRate(const std::filesystem::path& mp3,
                                                      const AudioTools& tools);

// The leading decimal number of the sound tool's statistics output (blanks,
// TABs and line ends before it skipped); 0 when there is none.
double VolumeFactor(std::string_view statistics);

}  // namespace tsy
