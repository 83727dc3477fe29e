/*
 * Writes lines to a log file in the user's state folder and, when a setting asks for it, copies
 * the process's trace lines there. StartTraceToFile raises gTraceToFile and installs a tap that
 * hands each trace line to WriteTraceLog, which opens, writes and closes the file on every call. A
 * line that cannot be written is reported as false, not thrown, so logging does not stop the
 * caller.
 */
#include "engine/support/trace_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "platform/base/clock.h"
#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"

namespace tsy {
namespace fs = std::filesystem;

bool gTraceToFile = false;

namespace {

// Kept apart from gTraceToFile so that repeated starts install the tap once.
std::atomic<bool> g_tap_installed{false};

// write may take only part of the data, so the loop drops what was taken and goes on with the
// rest. A call interrupted by a signal is tried again; other errors end the loop with false.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

fs::path TraceLogPath() {
  const fs::path name(plx::names::kTraceLogFile);
  // The user's state folder, never the shared data folder.
  fs::path state = plx::StateDir();
  std::error_code ec;
  // The error is not looked at here: if the folder is missing, the open in WriteTraceLog fails and
  // that returns false.
  fs::create_directories(state, ec);
  return state / name;
}

bool WriteTraceLog(std::string_view message, bool start_new_log) {
  try {
    std::string text;
    if (start_new_log)
      text = "Beginning trace session: " + plx::FormatDateTime(plx::DefaultClock().LocalNow()) + "\r\n";
    text += plx::ToAnsi(message);
    text += "\r\n";
    fs::path path = TraceLogPath();
    // One write per line, appended: a reader between two lines sees whole lines.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (start_new_log ? O_TRUNC : O_APPEND);
    // O_NOFOLLOW makes this fail when the log's own path is a symbolic link. The mode counts only
    // when the file is created.
    int fd = open(path.c_str(), flags, 0644);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, text);
    // close stands first so that the descriptor is released even after a failed write.
    return close(fd) == 0 && ok;
  } catch (...) {
    return false;
  }
}

bool StartTraceToFile(plx::SettingsStore& settings) {
  try {
    if (settings.GetSetting(plx::names::kApp, plx::names::section::kOptions, plx::names::key::kTrace, "0") == "1")
      gTraceToFile = true;
  } catch (...) {
    // A setting that cannot be read switches the log on.
    gTraceToFile = true;
  }
  // The flag is tested first, so a start with logging off does not mark the tap as installed.
  if (gTraceToFile && !g_tap_installed.exchange(true)) {
    plx::SetTraceTap([](std::string_view program, std::string_view fields) {
      WriteTraceLog(std::string(program) + ": " + std::string(fields), false);
    });
  }
  return gTraceToFile;
}

void ResetTraceToFileForTesting() {
  gTraceToFile = false;
  if (g_tap_installed.exchange(false)) plx::SetTraceTap({});
}

}  // namespace tsy
