// The MP3 operations of OpenSaveClass and the command runner they share.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "audio/store/file_utils.h"
#include "audio/store/wav_format.h"
#include "audio/store/wave_files.h"
#include "engine/support/classes/capture_console_interface.h"
#include "platform/base/openfile.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/com/com.h"
#include "platform/process/process.h"

namespace audio {
namespace fs = std::filesystem;

namespace {

template <class... A>
void Trace(const A&... a) {
  plx::TraceAs("TessalyAudio", a...);
}

// The program as it will run; empty when there is none.
std::string FindProgram(const std::string& program) {
  const std::optional<fs::path> found = plx::ResolveProgram(program);
  return found ? found->string() : std::string();
}

// Looks only at the file name, so /usr/bin/LAME counts too; FileLoadMp3 orders the decoder's
// arguments by it.
bool IsLameStyle(const std::string& program) {
  return plx::StartsWithNoCase(fs::path(program).filename().string(), "lame");
}

// A path as a program's argument: one that begins with "-" would read as an option.
std::string PathArg(const std::string& path) {
  return !path.empty() && path[0] == '-' ? "./" + path : path;
}

// A missing or unreadable file counts as 0 bytes, which both callers take as no output.
std::uint64_t FileSize(const std::string& name) {
  std::error_code ec;
  const auto size = fs::file_size(name, ec);
  return ec ? 0 : size;
}

}  // namespace

// Returns the program's exit code. The engine's console object runs it when one can be made;
// otherwise mp3_.runner does, or the default runner when none is set. An empty argv gives -1, and
// so does a run on the second path whose status is not Exited.
int OpenSaveClass::RunCommand(const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  std::shared_ptr<tsy::ICaptureConsole> console;
  if (plx::SUCCEEDED(plx::CreateObject(tsy::ICaptureConsole::kProgId, console)) && console) {
    console->StdOut(true);
    console->StdErr(true);
    console->ExecuteCommand(argv);
    return console->LastExitCode();
  }
  // The engine is not in this process: start the program ourselves.
  plx::ProcessRequest request;
  request.argv = argv;
  // The limit applies to this path alone; ExecuteCommand gets only argv.
  request.timeLimit = mp3_.timeLimit;
  const plx::ProcessResult result =
      (mp3_.runner ? *mp3_.runner : plx::DefaultProcessRunner()).Run(request);
  if (result.status != plx::ProcessStatus::Exited) {
    Trace("RunCommand: ", argv.front(), plx::ToString(result.status), result.error);
    return -1;
  }
  return result.exitCode;
}

// Decodes the MP3 into a temporary WAV of the store and loads that, passing the MP3's name along.
// When decoding or loading fails the temporary file is deleted; on success it must stay, because
// the document's blocks read from it.
plx::Status OpenSaveClass::FileLoadMp3(FileMemoClass& FilMemOb, const std::string& FileName1) {
  const std::string decoder = FindProgram(mp3_.decoder);
  if (decoder.empty())
    return plx::Failure{"cannot load " + FileName1 + ": Mp3 encoder Exe file not found " +
                        mp3_.decoder};
  if (!FileExists(FileName1)) return plx::Failure{"cannot load " + FileName1 + ": no such file"};
  const std::string T = store_.NewTempFileName("wav");
  if (T.empty()) return plx::Failure{"cannot load " + FileName1 + ": no work folder"};
  std::vector<std::string> argv;
  // The argument order differs: lame takes input then output, the other form takes the output
  // after -w and the input last.
  if (IsLameStyle(decoder))
    argv = {decoder, "--quiet", "--decode", PathArg(FileName1), PathArg(T)};
  else
    argv = {decoder, "-q", "-w", PathArg(T), PathArg(FileName1)};
  RunCommand(argv);
  // The decoder's word is not taken: what it wrote must read as a WAV with
  // sound in it.
  bool usable = false;
  // 44 bytes is a plain PCM WAV header with no samples, so only a longer file is worth opening.
  if (FileSize(T) > 44) {
    plx::OpenedFile opened = plx::OpenRegularFile(T);
    if (opened) {
      const WaveCheck check = CheckWave(
          FileSource(opened.fd.get(), static_cast<std::uint64_t>(opened.st.st_size)), true);
      usable = check.ok && check.warnings.empty();
    }
  }
  if (!usable) {
    store_.DeleteOwnFile(T);
    return plx::Failure{"cannot decode " + FileName1 + ": the MP3 decoder made no sound of it"};
  }
  // T stays: it becomes the source of the document's blocks, deleted by the
  // store when nothing uses it any more.
  plx::Status loaded = LoadWave(FilMemOb, T, FileName1, true);
  if (!loaded) store_.DeleteOwnFile(T);
  return loaded;
}

// Positions count from 1, so 44,100 samples ask for 1 to 44,100 and an empty document for 0 to 0.
// WorkChn is 0 for a stereo document and 1 otherwise.
plx::Status OpenSaveClass::FileWriteMp3(FileMemoClass& FilMemOb, const std::string& FileName1) {
  const std::int32_t N = FilMemOb.WavWaveINos();
  return FileWriteMp3Part(FilMemOb, N > 0 ? 1 : 0, N, FilMemOb.WavFmtChannel() == 2 ? 0 : 1,
                          FileName1);
}

// Writes the range as a temporary WAV, has the encoder turn it into a file beside the target, and
// commits that file last, so a step that fails earlier returns before the target is replaced.
plx::Status OpenSaveClass::FileWriteMp3Part(FileMemoClass& FilMemOb, std::int32_t SavFromPos,
                                            std::int32_t SavToPos, std::int32_t WorkChn,
                                            const std::string& FileName1) {
  const std::string encoder = FindProgram(mp3_.encoder);
  if (encoder.empty())
    return plx::Failure{"cannot write " + FileName1 + ": Mp3 encoder Exe file not found " +
                        mp3_.encoder};
  if (FileName1.empty()) return plx::Failure{"no file name given to write"};
  const std::string T = store_.NewTempFileName("wav");
  // Deletes the temporary WAV on every return below. It refers to T, so it must be declared after
  // T and is destroyed before it.
  struct RemoveT {
    BlockStore& store;
    const std::string& name;
    ~RemoveT() { store.DeleteOwnFile(name); }
  } removeT{store_, T};
  if (T.empty()) return plx::Failure{"cannot write " + FileName1 + ": no work folder"};
  if (plx::Status wave = FileWriteWavePart(FilMemOb, SavFromPos, SavToPos, WorkChn, T); !wave)
    return plx::Failure{"cannot write " + FileName1 + ": " + wave.Reason()};
  // Encoded beside the target and put in its place only when complete.
  plx::Result<plx::AtomicFileWriter> aside = plx::AtomicFileWriter::Make(FileName1);
  if (!aside) return plx::Failure{aside.Reason()};
  std::vector<std::string> argv{encoder};
  // Each setting must be its own argument, since argv is passed as a list: "-b 128" becomes two
  // elements. Settings come before the input and output names.
  for (std::string& a : plx::SplitCommandLine(plx::Trim(mp3_.LameSettings)))
    argv.push_back(std::move(a));
  argv.push_back(PathArg(T));
  argv.push_back(PathArg(aside->AsidePath().string()));
  const int code = RunCommand(argv);
  // Exit code 0 alone is not enough: an encoder that left an empty file has failed too.
  if (code != 0 || FileSize(aside->AsidePath().string()) == 0)
    return plx::Failure{"cannot write " + FileName1 + ": the MP3 encoder ended with " +
                        std::to_string(code)};
  if (plx::Status s = aside->Finish(); !s) return s;
  return aside->Commit();
}

}  // namespace audio
