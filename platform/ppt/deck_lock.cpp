#include "platform/ppt/deck_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <map>
#include <vector>

#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"

namespace ppt {

namespace fs = std::filesystem;

namespace {

using Fields = std::map<std::string, std::string, std::less<>>;

std::string HostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
  return name;
}

std::string BootId() {
  const auto id = plx::ReadFileBytes("/proc/sys/kernel/random/boot_id", 64);
  // The file ends in a newline.
  return id ? std::string(plx::TrimWhitespace(*id)) : std::string();
}

// Field 22 of /proc/<pid>/stat: when the process started, in clock ticks
// after boot; "" when there is no such process.
std::string ProcessStart(long pid) {
  const auto stat = plx::ReadFileBytes("/proc/" + std::to_string(pid) + "/stat", 4096);
  if (!stat) return {};
  const std::size_t end = stat->rfind(')');  // the name may hold blanks and brackets
  if (end == std::string::npos) return {};
  const std::vector<std::string> fields = plx::Split(stat->substr(end + 2), " ");
  return fields.size() > 19 ? fields[19] : std::string();  // fields from the third on
}

std::string UserName() {
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
  return std::to_string(::geteuid());
}

std::string LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32] = {};
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

std::string OwnText() {
  const long pid = ::getpid();
  return "host=" + HostName() + "\npid=" + std::to_string(pid) + "\nstart=" + ProcessStart(pid) +
         "\nboot=" + BootId() + "\nuser=" + UserName() + "\nopened=" + LocalNow() + "\n";
}

Fields Parse(std::string_view text) {
  Fields fields;
  for (const std::string& line : plx::Split(text, "\n")) {
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return fields;
}

std::string Field(const Fields& f, std::string_view key) {
  const auto it = f.find(key);
  return it == f.end() ? std::string() : it->second;
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[1024];
  for (off_t at = 0; text.size() < 4096;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
  return text;
}

// The holder for the author's eyes.
std::string Describe(const Fields& f) {
  std::string who;
  const auto add = [&](const std::string& part) { who += (who.empty() ? "" : ", ") + part; };
  if (!Field(f, "user").empty()) add("user " + Field(f, "user"));
  if (!Field(f, "pid").empty())
    add("process " + Field(f, "pid") +
        (Field(f, "host").empty() ? std::string() : " on host " + Field(f, "host")));
  if (!Field(f, "opened").empty()) who += " since " + Field(f, "opened");
  return who.empty() ? "an unknown program" : who;
}

// Whether the process the lock names may still run: another host's is
// taken to; one of an earlier boot of this host does not; else the pid must
// run with the same start.
bool MayRun(const Fields& f) {
  if (Field(f, "host") != HostName()) return true;
  if (Field(f, "boot") != BootId()) return false;
  const long pid = std::atol(Field(f, "pid").c_str());
  return pid > 0 && !Field(f, "start").empty() && ProcessStart(pid) == Field(f, "start");
}

bool SameFile(int fd, const fs::path& path) {
  struct stat opened {
  }, named{};
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

}  // namespace

fs::path DeckLock::LockFileOf(const fs::path& deck) {
  return deck.parent_path() / ("." + deck.filename().string() + ".plexivo-lock");
}

DeckLock::DeckLock(const fs::path& deck) : file_(LockFileOf(deck)) {
  // A holder that lets go between our open and our flock leaves us a file no
  // longer named: then once more.
  for (int attempt = 0; attempt < 5; ++attempt) {
    plx::UniqueFd fd(
        ::open(file_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644));
    if (!fd) {
      if (errno == ELOOP) {
        holder_ = "an unknown program (" + file_.filename().string() + " is a link)";
      } else {
        problem_ = file_.string() + " cannot be made: " + std::strerror(errno);
      }
      return;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
      holder_ = "an unknown program (" + file_.filename().string() + " is no file)";
      return;
    }
    const int locked = ::flock(fd.get(), LOCK_EX | LOCK_NB);
    const Fields before = Parse(ReadAll(fd.get()));
    if (locked != 0 && errno == EWOULDBLOCK) {
      holder_ = Describe(before);
      return;
    }
    if (!SameFile(fd.get(), file_)) continue;
    // Without flock (a file system that has none), or a lock another host
    // holds: the process the file names decides.
    if ((locked != 0 || Field(before, "host") != HostName()) && !before.empty() && MayRun(before)) {
      holder_ = Describe(before);
      return;
    }
    if (!before.empty()) plx::Trace("DeckLock: taking over the stale lock of ", Describe(before));
    const std::string own = OwnText();
    if (::ftruncate(fd.get(), 0) != 0 ||
        ::pwrite(fd.get(), own.data(), own.size(), 0) != static_cast<ssize_t>(own.size())) {
      problem_ = file_.string() + " cannot be written: " + std::strerror(errno);
      ::unlink(file_.c_str());
      return;
    }
    fd_ = std::move(fd);
    return;
  }
  problem_ = file_.string() + " keeps changing";
}

DeckLock::~DeckLock() {
  if (fd_ && SameFile(fd_.get(), file_)) ::unlink(file_.c_str());
}

}  // namespace ppt
