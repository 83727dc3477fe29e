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
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/com/com.h"
#include "platform/process/process.h"
#include "platform/ui/prompter.h"

namespace audio {
namespace fs = std::filesystem;

namespace {

template <class... A>
void Trace(const A&... a) {
  plx::TraceAs("TessalyAudio", a...);
}

// The program as it will run: a path that names an executable file, or a
// bare name found in PATH. Empty when there is none.
std::string FindProgram(const std::string& program) {
  if (plx::Trim(program).empty()) return {};
  std::error_code ec;
  if (program.find('/') != std::string::npos)
    return fs::is_regular_file(program, ec) && ::access(program.c_str(), X_OK) == 0 ? program
                                                                                    : std::string();
  const char* path = std::getenv("PATH");
  for (const std::string& dir : plx::Split(path ? path : "/usr/bin:/bin", ":")) {
    if (dir.empty()) continue;
    const fs::path candidate = fs::path(dir) / program;
    if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate.string();
  }
  return {};
}

bool IsLameStyle(const std::string& program) {
  return plx::StartsWithNoCase(fs::path(program).filename().string(), "lame");
}

// A path as a program's argument: one that begins with "-" would read as an option.
std::string PathArg(const std::string& path) {
  return !path.empty() && path[0] == '-' ? "./" + path : path;
}

std::uint64_t FileSize(const std::string& name) {
  std::error_code ec;
  const auto size = fs::file_size(name, ec);
  return ec ? 0 : size;
}

}  // namespace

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
  request.timeLimit = mp3_.timeLimit;
  const plx::ProcessResult result =
      (mp3_.runner ? *mp3_.runner : plx::DefaultProcessRunner()).Run(request);
  if (result.status != plx::ProcessStatus::Exited) {
    Trace("RunCommand: ", argv.front(), plx::ToString(result.status), result.error);
    return -1;
  }
  return result.exitCode;
}

plx::Status OpenSaveClass::FileLoadMp3(FileMemoClass& FilMemOb, const std::string& FileName1) {
  const std::string title(kEditorTitle);
  const int exclamation = static_cast<int>(plx::MessageIcon::Exclamation);
  const std::string decoder = FindProgram(mp3_.decoder);
  if (decoder.empty()) {
    Message(plx::Trim(mp3_.decoder).empty() ? "Mp3 encoder Exe file not found"
                                            : "Mp3 encoder Exe file not found\n" + mp3_.decoder,
            title, exclamation);
    return plx::Failure{"cannot load " + FileName1 + ": no MP3 decoder " + mp3_.decoder};
  }
  if (!FileExists(FileName1)) {
    Message("Failed in decoding to intermediate wave file\n" + FileName1 + " is not found", title,
            exclamation);
    return plx::Failure{"cannot load " + FileName1 + ": no such file"};
  }
  const std::string T = store_.NewTempFileName("wav");
  if (T.empty()) {
    Message("Failed in decoding to intermediate wave file\n" + FileName1, title, exclamation);
    return plx::Failure{"cannot load " + FileName1 + ": no work folder"};
  }
  std::vector<std::string> argv;
  if (IsLameStyle(decoder))
    argv = {decoder, "--quiet", "--decode", PathArg(FileName1), PathArg(T)};
  else
    argv = {decoder, "-q", "-w", PathArg(T), PathArg(FileName1)};
  RunCommand(argv);
  // The decoder's word is not taken: what it wrote must read as a WAV with
  // sound in it.
  bool usable = false;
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
    Message("Failed in decoding to intermediate wave file\n" + FileName1, title, exclamation);
    return plx::Failure{"cannot decode " + FileName1 + ": the MP3 decoder made no sound of it"};
  }
  // T stays: it becomes the source of the document's blocks, deleted by the
  // store when nothing uses it any more.
  plx::Status loaded = LoadWave(FilMemOb, T, FileName1, true);
  if (!loaded) store_.DeleteOwnFile(T);
  return loaded;
}

plx::Status OpenSaveClass::FileWriteMp3(FileMemoClass& FilMemOb, const std::string& FileName1) {
  const std::int32_t N = FilMemOb.WavWaveINos();
  return FileWriteMp3Part(FilMemOb, N > 0 ? 1 : 0, N, FilMemOb.WavFmtChannel() == 2 ? 0 : 1,
                          FileName1);
}

plx::Status OpenSaveClass::FileWriteMp3Part(FileMemoClass& FilMemOb, std::int32_t SavFromPos,
                                            std::int32_t SavToPos, std::int32_t WorkChn,
                                            const std::string& FileName1) {
  const std::string title(kEditorTitle);
  const int exclamation = static_cast<int>(plx::MessageIcon::Exclamation);
  const std::string encoder = FindProgram(mp3_.encoder);
  if (encoder.empty()) {
    Message(plx::Trim(mp3_.encoder).empty() ? "Mp3 encoder Exe file not found"
                                            : "Mp3 encoder Exe file not found\n" + mp3_.encoder,
            title, exclamation);
    return plx::Failure{"cannot write " + FileName1 + ": no MP3 encoder " + mp3_.encoder};
  }
  if (FileName1.empty()) {
    Message("No file name given to write", {});
    return plx::Failure{"no file name given to write"};
  }
  const std::string T = store_.NewTempFileName("wav");
  struct RemoveT {
    BlockStore& store;
    const std::string& name;
    ~RemoveT() { store.DeleteOwnFile(name); }
  } removeT{store_, T};
  if (T.empty() || !FileWriteWavePart(FilMemOb, SavFromPos, SavToPos, WorkChn, T) ||
      !FileExists(T)) {
    Message("Error writing intermediate wave file", title, exclamation);
    return plx::Failure{"cannot write " + FileName1 +
                        ": the intermediate wave file was not written"};
  }
  // Encoded beside the target and renamed over it only when complete.
  const fs::path target(FileName1);
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd < 0) {
    Message("Error writing " + FileName1 + "\n" + std::strerror(errno), title, exclamation);
    return plx::Failure{"cannot write in " + folder.string() + ": " + std::strerror(errno)};
  }
  ::close(fd);
  const std::string aside(buffer.data());
  struct RemoveAside {
    const std::string& name;
    bool keep = false;
    ~RemoveAside() {
      if (!keep) {
        std::error_code ec;
        fs::remove(name, ec);
      }
    }
  } removeAside{aside};
  std::vector<std::string> argv{encoder};
  for (std::string& a : plx::SplitCommandLine(plx::Trim(mp3_.LameSettings)))
    argv.push_back(std::move(a));
  argv.push_back(PathArg(T));
  argv.push_back(PathArg(aside));
  const int code = RunCommand(argv);
  if (code != 0 || FileSize(aside) == 0) {
    Message("Error writing " + FileName1 + "\nThe MP3 encoder did not make it.", title,
            exclamation);
    return plx::Failure{"cannot write " + FileName1 + ": the MP3 encoder ended with " +
                        std::to_string(code)};
  }
  struct stat old {};
  mode_t mode;
  if (::stat(FileName1.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::chmod(aside.c_str(), mode);
  if (::rename(aside.c_str(), FileName1.c_str()) != 0) {
    Message("Error writing " + FileName1 + "\n" + std::strerror(errno), title, exclamation);
    return plx::Failure{"cannot replace " + FileName1 + ": " + std::strerror(errno)};
  }
  removeAside.keep = true;
  return {};
}

}  // namespace audio
