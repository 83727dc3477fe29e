/*
 * Turns narration and playlist WAV files into MP3, and MP3 back into WAV, by running the programs
 * named in AudioTools. A preset string becomes an argument list, the program writes to a temporary
 * file, and only a good result is renamed over the target, so a failed run leaves the old file in
 * place. Narration files may first be made louder. Failures come back as an empty string, an empty
 * optional or a Failure value.
 */
#include "engine/export/audio/encoder.h"

#include <array>
#include <cctype>
#include <fstream>
#include <system_error>

#include "engine/support/slide_timing.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/scope.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"

namespace tsy {

namespace fs = std::filesystem;

namespace {

// GetLameSettings picks an entry by its position, so the order must not change. Entries without
// their own --resample get a rate from EncoderArguments.
constexpr std::array<std::string_view, 13> kCustomPresets = {
    " -b 16 -a --resample 11 --lowpass 5 --athtype 2 -X3 ",
    " --alt-preset cbr 24 -a --resample 22 --lowpass 7 -Z ",
    " --alt-preset cbr 32 -a --resample 22 --lowpass 7 -Z ",
    " --alt-preset cbr 40 -a --resample 22 ",
    " --alt-preset cbr 48 --resample 22 ",
    " --alt-preset cbr 56 -a ",
    " --alt-preset cbr 64 -a ",
    " --alt-preset cbr 80 -a ",
    " --alt-preset cbr 96 ",
    " --alt-preset cbr 112 ",
    " --alt-preset cbr 128 ",
    " --alt-preset cbr 160 ",
    " --alt-preset cbr 192 ",
};

// The encoder's default rate when a string names none.
constexpr int kDefaultKbps = 128;

// symlink_status does not follow links, so a link is refused even when it leads to a regular file.
// A missing file gives false, not an exception.
bool IsRegularFile(const fs::path& file) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(file, ec));
}

bool NonEmptyFile(const fs::path& file) {
  std::error_code ec;
  // On an error file_size returns the largest value, which would pass as more than 0; hence the
  // test of ec.
  return IsRegularFile(file) && fs::file_size(file, ec) > 0 && !ec;
}

// The bit rate a string asks for: the number after "cbr", "-b" or "--preset".
int RequestedKbps(const std::vector<std::string>& args) {
  // Stops one word early, so a flag at the very end is not read past. In --alt-preset cbr 128 the
  // word after cbr gives 128; a value that reads as 0 or less is passed over and the search goes
  // on.
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "cbr" || args[i] == "-b" || args[i] == "abr") {
      const double kbps = plx::Val(args[i + 1]);
      if (kbps > 0) return static_cast<int>(kbps);
    }
  }
  return kDefaultKbps;
}

// Runs the encoder into a temporary file beside the twin and renames it over
// the twin on success.
struct EncodeOutcome {
  // Both false means that the run failed in some way other than a missing encoder.
  bool written = false;
  bool notFound = false;
};

// The temporary file stands in the twin's own folder, so the final rename stays within one folder
// and replaces the MP3 in a single step. The early returns leave the old twin untouched, and
// removeTemp deletes what was written.
EncodeOutcome Encode(const fs::path& wav, const fs::path& mp3, std::string_view arguments,
                     const AudioTools& tools) {
  EncodeOutcome outcome;
  fs::path temp;
  try {
    temp = plx::MakeTempFile(".encode-", ".mp3", mp3.parent_path());
  } catch (const std::exception& e) {
    plx::Trace("Encode > no temporary file beside " + mp3.string() + ": " + e.what());
    return outcome;
  }
  auto removeTemp = plx::ScopeExit([&] {
    std::error_code ec;
    fs::remove(temp, ec);
  });
  plx::ProcessRequest request;
  request.argv.push_back(tools.encoder);
  for (std::string& a : EncoderArguments(arguments)) request.argv.push_back(std::move(a));
  request.argv.push_back(wav.string());
  request.argv.push_back(temp.string());
  request.workingDir = wav.parent_path();
  request.timeLimit = tools.timeLimit;
  const plx::ProcessResult run = tools.runner->Run(request);
  if (run.status == plx::ProcessStatus::NotFound) {
    outcome.notFound = true;
    return outcome;
  }
  if (!run.Succeeded()) {
    plx::Trace("Encode > " + tools.encoder + " " + plx::ToString(run.status) + " " +
               std::to_string(run.exitCode) + ": " + wav.string());
    return outcome;
  }
  // An encoder can report success and still leave the file empty, which must not replace a good
  // MP3.
  if (!NonEmptyFile(temp)) {
    plx::Trace("Encode > " + tools.encoder + " wrote nothing: " + wav.string());
    return outcome;
  }
  std::error_code ec;
  // The temporary file was made private; the MP3 is published.
  fs::permissions(temp,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::others_read,
                  ec);
  fs::rename(temp, mp3, ec);
  if (ec) {
    plx::Trace("Encode > " + mp3.string() + " not replaced: " + ec.message());
    return outcome;
  }
  removeTemp.Dismiss();
  outcome.written = true;
  return outcome;
}

}  // namespace

// Reads at most the first 64 KiB and gives the rate of the first plausible Layer III frame header.
// A file that cannot be opened, or has no such header in that part, gives 0.
int Mp3SampleRate(const fs::path& mp3) {
  std::ifstream in(mp3, std::ios::binary);
  std::string bytes(64 * 1024, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  size_t start = 0;
  // The ID3 size holds seven bits in each of four bytes and leaves out the ten-byte tag header.
  // Bytes 0, 0, 2, 1 give 2 × 128 + 1 = 257, so the search begins at 267.
  if (bytes.size() >= 10 && bytes.compare(0, 3, "ID3") == 0)
    start =
        10 + ((at(6) & 0x7F) << 21 | (at(7) & 0x7F) << 14 | (at(8) & 0x7F) << 7 | (at(9) & 0x7F));
  static constexpr int kRates[3][3] = {
      {44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
  // Bytes FF FB 90 give version 3, layer 1, bitrate 9 and rate 0, hence 44100. The sync bits can
  // also turn up in other data, so reserved or unusable field values send the search on.
  for (size_t i = start; i + 4 <= bytes.size(); ++i) {
    if (at(i) != 0xFF || (at(i + 1) & 0xE0) != 0xE0) continue;
    const int version = (at(i + 1) >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const int layer = (at(i + 1) >> 1) & 3;    // 1 Layer III
    const int bitrate = at(i + 2) >> 4, rate = (at(i + 2) >> 2) & 3;
    if (version == 1 || layer != 1 || bitrate == 0 || bitrate == 15 || rate == 3) continue;
    return kRates[version == 3 ? 0 : version == 2 ? 1 : 2][rate];
  }
  return 0;
}

// Returns the given path itself when its rate is 44100, 22050 or 11025 or could not be found,
// otherwise a new temporary copy that is left to the caller to remove. Compare the paths before
// deleting, or the original may go. 48000 and 32000 become 44.1 kHz, 24000 and 16000 become 22.05,
// 12000 and 8000 become 11.025.
std::optional<fs::path> Mp3AtCarriedRate(const fs::path& mp3, const AudioTools& tools) {
  const int rate = Mp3SampleRate(mp3);
  if (rate == 0 || rate == 44100 || rate == 22050 || rate == 11025) return mp3;
  const char* target = rate > 24000 ? "44.1" : rate > 12000 ? "22.05" : "11.025";
  fs::path copy;
  try {
    copy = plx::MakeTempFile("resampled-", ".mp3");
  } catch (const std::exception& e) {
    plx::Trace("Resample > no temporary file: " + std::string(e.what()));
    return std::nullopt;
  }
  plx::ProcessRequest request;
  request.argv = {tools.encoder, "--quiet",    "--mp3input", "--resample",
                  target,        mp3.string(), copy.string()};
  request.workingDir = mp3.parent_path();
  request.timeLimit = tools.timeLimit;
  const plx::ProcessResult run = tools.runner->Run(request);
  if (!run.Succeeded() || !NonEmptyFile(copy)) {
    plx::Trace("Resample > " + tools.encoder + " " + plx::ToString(run.status) + " " +
               std::to_string(run.exitCode) + ": " + mp3.string());
    std::error_code ec;
    fs::remove(copy, ec);
    return std::nullopt;
  }
  plx::Trace("Resample > " + mp3.string() + " from " + std::to_string(rate) + " Hz to " + target +
             " kHz");
  return copy;
}

// An index or subtype out of range gives an empty string, for which EncoderArguments adds only
// --quiet and --resample 44.1, as 128 kbps is then assumed.
std::string GetLameSettings(int index, int subType) {
  switch (index) {
    case 0:
      return std::string(kWebEncoderArguments);
    case 1:
      return " --alt-preset cbr 128 ";
    case 2:
      if (subType >= 0 && subType < static_cast<int>(kCustomPresets.size()))
        return std::string(kCustomPresets[static_cast<std::size_t>(subType)]);
      return {};
    default:
      return {};
  }
}

fs::path Mp3Twin(const fs::path& wav) {
  fs::path mp3 = wav;
  mp3.replace_extension(".mp3");
  return mp3;
}

// Adds a sample rate unless the string brings its own: 22.05 kHz below 64 kbps, 44.1 from 64
// upwards. So --alt-preset cbr 56 -a becomes --quiet --alt-preset cbr 56 -a --resample 22.05.
std::vector<std::string> EncoderArguments(std::string_view arguments) {
  // The string is the program's arguments alone: a leading placeholder
  // program name lets the command-line splitter read every word as one.
  std::vector<std::string> words = plx::SplitCommandLine("x " + std::string(arguments));
  words.erase(words.begin());
  std::vector<std::string> args{"--quiet"};
  bool resamples = false;
  for (const std::string& w : words) resamples = resamples || w == "--resample";
  args.insert(args.end(), words.begin(), words.end());
  if (!resamples) {
    args.push_back("--resample");
    args.push_back(RequestedKbps(words) < 64 ? "22.05" : "44.1");
  }
  return args;
}

// Takes the number at the start of the text, after blanks. Text that starts otherwise, such as an
// error message, gives 0, which Audio treats as nothing to raise.
double VolumeFactor(std::string_view statistics) {
  std::size_t i = 0;
  while (i < statistics.size() && (statistics[i] == ' ' || statistics[i] == '\t' ||
                                   statistics[i] == '\r' || statistics[i] == '\n'))
    ++i;
  const std::string_view rest = statistics.substr(i);
  if (rest.empty() || !(std::isdigit(static_cast<unsigned char>(rest[0])) || rest[0] == '.' ||
                        rest[0] == '-' || rest[0] == '+'))
    return 0;
  return plx::Val(rest);
}

// Makes a WAV in the narration folder as loud as it can be without clipping. A first run of the
// sound tool measures the factor, a second applies it to a temporary file that is renamed over the
// original. Nothing is returned: on failure the WAV stays as it was and ProcessWAVToMP3 encodes it
// all the same.
void Audio(const std::string& wavFileName, const AudioTools& tools) {
  plx::Trace("Audio: Sox optimization", false);
  if (plx::SafeFileName(wavFileName) != wavFileName) {
    plx::Trace("Audio: refused file name " + wavFileName, false);
    return;
  }
  const fs::path wav = tools.narrationFolder / wavFileName;
  if (!IsRegularFile(wav)) return;

  plx::ProcessRequest measure;
  measure.argv = {tools.soundTool, wav.string(), "-n", "stat", "-v"};
  measure.workingDir = tools.narrationFolder;
  measure.timeLimit = tools.timeLimit;
  const plx::ProcessResult stat = tools.runner->Run(measure);
  if (stat.status == plx::ProcessStatus::NotFound) {
    plx::MessageBoxRequest box;
    box.text = "Cannot locate SOX Encoder. Aborting audio optimization...";
    box.icon = plx::MessageIcon::Critical;
    tools.prompter->MessageBox(box);
    return;
  }
  // SoX writes its stat figures to the error stream, so err is read and not the normal output.
  const double factor = stat.Succeeded() ? VolumeFactor(stat.err) : 0;
  // The negated test also stops a factor that is not a number.
  if (!(factor > 1)) {
    plx::Trace("Audio: Sox exit#" + std::to_string(stat.exitCode) + ". factor " +
                   plx::NumberToText(factor),
               false);
    return;
  }

  fs::path louder;
  try {
    louder = plx::MakeTempFile(".louder-", ".wav", tools.narrationFolder);
  } catch (const std::exception& e) {
    plx::Trace(std::string("Audio: no temporary file: ") + e.what(), false);
    return;
  }
  auto removeLouder = plx::ScopeExit([&] {
    std::error_code ec;
    fs::remove(louder, ec);
  });
  plx::ProcessRequest raise;
  raise.argv = {tools.soundTool, "-v", plx::NumberToText(factor), wav.string(), louder.string()};
  raise.workingDir = tools.narrationFolder;
  raise.timeLimit = tools.timeLimit;
  const plx::ProcessResult run = tools.runner->Run(raise);
  if (!run.Succeeded() || !NonEmptyFile(louder)) {
    plx::Trace("Audio: Sox exit#" + std::to_string(run.exitCode) + ". " +
                   plx::ToString(run.status) + " " + run.error,
               false);
    return;
  }
  std::error_code ec;
  fs::permissions(louder, fs::status(wav, ec).permissions(), ec);
  fs::rename(louder, wav, ec);
  if (ec) {
    plx::Trace("Audio: " + wav.string() + " not replaced: " + ec.message(), false);
    return;
  }
  removeLouder.Dismiss();
  plx::Trace("Audio: Sox exit#0. ", false);
}

// Only the file name of wav counts: the file of that name in the narration folder is encoded, and
// the MP3 appears there, though wav itself must exist too. With the setting at "-1" Audio rewrites
// the source first, so it has to run before Encode. Returns the MP3's path, or an empty string on
// failure.
std::string ProcessWAVToMP3(const fs::path& wav, std::string_view arguments,
                            const AudioTools& tools) {
  plx::Trace("ProcessWAVToMP3: Entry", false);
  if (!IsRegularFile(wav)) return {};
  const std::string name = wav.filename().string();
  const fs::path source = tools.narrationFolder / name;
  if (!IsRegularFile(source)) return {};
  if (tools.settings->GetSetting(plx::names::kApp, plx::names::section::kOptions,
                                 plx::names::key::kAudioOptimize,
                                 plx::names::key::kAudioOptimizeDefault) == "-1") {
    plx::Trace("ProcessWAVToMP3: SOX optimization required.", false);
    Audio(name, tools);
  }
  const fs::path mp3 = Mp3Twin(source);
  plx::Trace("ProcessWAVToMP3: LAME commandline -" + std::string(arguments) + source.string() +
                 " " + mp3.string(),
             false);
  const EncodeOutcome outcome = Encode(source, mp3, arguments, tools);
  plx::Trace("ProcessWAVToMP3: Exit.", false);
  if (outcome.notFound) {
    plx::Trace("ProcessWAVToMP3: Error: LAME not found.", false);
    return {};
  }
  if (!outcome.written) {
    plx::Trace("ProcessWavtoMP3 > Failed");
    return {};
  }
  plx::Trace("ProcessWavtoMP3 > " + mp3.string());
  return mp3.string();
}

// Unlike ProcessWAVToMP3 it encodes the file where it lies, puts the MP3 beside it and leaves the
// volume alone.
std::string ProcessPlaylistWAVToMP3(const fs::path& wav, std::string_view arguments,
                                    const AudioTools& tools) {
  plx::Trace("ProcessPlaylistWAVToMP3: Enter");
  if (!IsRegularFile(wav)) return {};
  const fs::path mp3 = Mp3Twin(wav);
  const EncodeOutcome outcome = Encode(wav, mp3, arguments, tools);
  plx::Trace("ProcessPlaylistWAVToMP3: Exit");
  return outcome.written ? mp3.string() : std::string();
}

plx::Status DecodeMP3ToWAV(const fs::path& mp3, const fs::path& wav, const AudioTools& tools) {
  plx::Trace("DecodeMP3ToWAV > " + mp3.string() + " to " + wav.string());
  if (!IsRegularFile(mp3)) return plx::Failure{"there is no MP3 file " + mp3.string()};
  std::error_code ec;
  // The decoder runs in the target folder, so a relative path would lead it to another place; both
  // are made absolute first.
  const fs::path source = fs::absolute(mp3, ec);
  const fs::path folder = fs::absolute(wav, ec).parent_path();
  fs::path temp;
  try {
    temp = plx::MakeTempFile(".decode-", ".wav", folder);
  } catch (const std::exception& e) {
    return plx::Failure{"no temporary file could be made in " + folder.string() + ": " + e.what()};
  }
  auto removeTemp = plx::ScopeExit([&] {
    std::error_code ignored;
    fs::remove(temp, ignored);
  });
  plx::ProcessRequest request;
  request.argv = {tools.decoder, "-q", "-w", temp.string(), source.string()};
  request.workingDir = folder;
  request.timeLimit = tools.timeLimit;
  const plx::ProcessResult run = tools.runner->Run(request);
  if (run.status == plx::ProcessStatus::NotFound)
    return plx::Failure{"the decoder " + tools.decoder + " was not found"};
  if (!run.Succeeded()) {
    plx::Trace("DecodeMP3ToWAV > " + tools.decoder + " " + plx::ToString(run.status) + " " +
               std::to_string(run.exitCode) + ": " + std::string(plx::Trim(run.err)));
    return plx::Failure{mp3.filename().string() + " could not be decoded (" + tools.decoder + " " +
                        plx::ToString(run.status) + " " + std::to_string(run.exitCode) + ")"};
  }
  // A decoder can succeed on a file without audio, so its output is measured before the old WAV is
  // replaced.
  const std::optional<long long> length = AudioLengthMs(temp);
  if (!length || *length <= 0) return plx::Failure{mp3.filename().string() + " holds no MP3 audio"};
  fs::permissions(temp,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::others_read,
                  ec);
  fs::rename(temp, wav, ec);
  if (ec) return plx::Failure{wav.string() + " could not be replaced: " + ec.message()};
  removeTemp.Dismiss();
  return {};
}

// The folder and extension of wavFile are dropped: a/intro.mp3 leads to intro.wav in the narration
// folder. index and listIndex select the preset in GetLameSettings.
std::string EncodeWithSetBitRates(const fs::path& wavFile, int index, int listIndex,
                                  const AudioTools& tools) {
  const std::string arguments = GetLameSettings(index, listIndex);
  fs::path name = wavFile.filename();
  name.replace_extension(".wav");
  const fs::path wav = tools.narrationFolder / name;
  plx::Trace("EncodeWithSetBitRates > " + wav.string());
  const std::string mp3 = ProcessWAVToMP3(wav, arguments, tools);
  plx::Trace("EncodeWithSetBitRates > Exit");
  return mp3;
}

}  // namespace tsy
