#include "platform/process/descendants.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

namespace plx::process_detail {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long the kill waits at most for the descendants to stop before it kills
// what it has found.
constexpr std::chrono::milliseconds kStopLimit{500};

int PidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }
int PidfdSignal(int pidfd, int sig) { return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0)); }

// One line of /proc/<pid>/stat.
struct ProcInfo {
  pid_t pid = 0, ppid = 0, pgid = 0, sid = 0;
  char state = '?';
  unsigned long long start = 0;  // clock ticks after boot: tells a reused pid apart
};

std::optional<ProcInfo> ReadProc(pid_t pid) {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC));
  if (!fd) return std::nullopt;
  char buf[1024];
  ssize_t n;
  do n = ::read(fd.get(), buf, sizeof buf);
  while (n < 0 && errno == EINTR);
  if (n <= 0) return std::nullopt;
  std::string_view text(buf, static_cast<size_t>(n));
  // The command name in parentheses may hold anything; the fields follow the
  // last ')': state ppid pgrp session tty_nr tpgid flags minflt cminflt majflt
  // cmajflt utime stime cutime cstime priority nice num_threads itrealvalue
  // starttime.
  size_t at = text.rfind(')');
  if (at == std::string_view::npos) return std::nullopt;
  text.remove_prefix(at + 1);
  std::vector<std::string_view> fields;
  while (fields.size() < 20) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    size_t end = std::min(text.find(' '), text.size());
    fields.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  ProcInfo p;
  p.pid = pid;
  p.state = fields[0].front();
  auto number = [](std::string_view s, auto& out) {
    return std::from_chars(s.data(), s.data() + s.size(), out).ec == std::errc();
  };
  if (!number(fields[1], p.ppid) || !number(fields[2], p.pgid) || !number(fields[3], p.sid) ||
      !number(fields[19], p.start))
    return std::nullopt;
  return p;
}

std::vector<ProcInfo> ReadProcesses() {
  std::vector<ProcInfo> out;
  DIR* dir = ::opendir("/proc");
  if (!dir) return out;
  while (dirent* e = ::readdir(dir)) {
    pid_t pid = 0;
    std::string_view name(e->d_name);
    if (std::from_chars(name.data(), name.data() + name.size(), pid).ec != std::errc() || pid <= 0) continue;
    if (auto p = ReadProc(pid)) out.push_back(*p);
  }
  ::closedir(dir);
  return out;
}

// A pidfd for the process p describes, or none when that process is gone
// (its pid may belong to another process by now).
UniqueFd OpenPidfd(const ProcInfo& p) {
  UniqueFd fd(PidfdOpen(p.pid));
  if (!fd) return fd;
  std::optional<ProcInfo> now = ReadProc(p.pid);
  if (!now || now->start != p.start) fd.reset();
  return fd;
}

// Ended and reaped, by us or by its own parent.
bool Gone(const Descendant& d) { return PidfdSignal(d.pidfd.get(), 0) != 0 && errno == ESRCH; }

// Reaps d if it has ended as our child; true once it is reaped or gone.
bool TryReap(const Descendant& d) {
  siginfo_t info{};
  if (::waitid(P_PIDFD, static_cast<id_t>(d.pidfd.get()), &info, WEXITED | WNOHANG) == 0) return info.si_pid != 0;
  return errno == ECHILD && Gone(d);
}

// Pids reaped in the background, so that no process gets two reapers.
struct Registry {
  std::mutex mutex;
  std::set<pid_t> pids;
};
Registry& Reaping() {
  static Registry* registry = new Registry;  // never destroyed: reaper threads outlive main
  return *registry;
}
// False when pid has a reaper already.
bool Claim(pid_t pid) {
  std::lock_guard lock(Reaping().mutex);
  return Reaping().pids.insert(pid).second;
}
void Unclaim(pid_t pid) {
  std::lock_guard lock(Reaping().mutex);
  Reaping().pids.erase(pid);
}

// Waits on a thread of its own for d (claimed) to end and reaps it. With a
// leader, the members of the leader's group or session that d leaves to us
// are handed on first, while d is unreaped and so keeps the leader's id in use.
void ReapInBackground(Descendant d, pid_t leader) {
  std::thread([d = std::move(d), leader] {
    const auto fd = static_cast<id_t>(d.pidfd.get());
    for (;;) {
      siginfo_t info{};
      if (::waitid(P_PIDFD, fd, &info, WEXITED | WNOWAIT) == 0) {
        if (leader > 0) ReapLeftoversLater(leader);
        while (::waitid(P_PIDFD, fd, &info, WEXITED) != 0 && errno == EINTR) {
        }
        break;
      }
      if (errno == EINTR) continue;
      if (errno != ECHILD || Gone(d)) break;
      // Not our child: its parent, itself ending, reaps it or leaves it to us.
      pollfd ended{d.pidfd.get(), POLLIN, 0};
      if (::poll(&ended, 1, 1000) > 0) std::this_thread::sleep_for(20ms);
    }
    Unclaim(d.pid);
  }).detach();
}

// Grows members (the pids of one program's tree) with what one reading of
// /proc shows: the children of members, and processes left to us (their
// parent ended) in a process group or session that a member made (such an id
// is its maker's pid). Returns the processes added.
std::vector<const ProcInfo*> Grow(const std::vector<ProcInfo>& table, std::set<pid_t>& members) {
  const pid_t self = ::getpid();
  std::vector<const ProcInfo*> added;
  for (bool grew = true; grew;) {
    grew = false;
    for (const ProcInfo& p : table) {
      if (p.pid == self || members.count(p.pid)) continue;
      const bool inTree =
          members.count(p.ppid) || (p.ppid == self && (members.count(p.pgid) || members.count(p.sid)));
      if (!inTree) continue;
      members.insert(p.pid);
      added.push_back(&p);
      grew = true;
    }
  }
  return added;
}

bool AllStopped(const std::vector<ProcInfo>& table, const std::set<pid_t>& members) {
  return std::all_of(table.begin(), table.end(), [&](const ProcInfo& p) {
    return !members.count(p.pid) || p.state == 'T' || p.state == 't' || p.state == 'Z' || p.state == 'X';
  });
}

}  // namespace

void BecomeSubreaper() {
  static std::once_flag once;
  std::call_once(once, [] { ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0); });
}

std::vector<Descendant> KillDescendants(pid_t leader) {
  std::vector<Descendant> found;
  std::set<pid_t> members{leader};
  ::kill(leader, SIGSTOP);
  // A stopped process starts no other: walk until a walk finds nothing new
  // and everything found has stopped.
  const Clock::time_point until = Clock::now() + kStopLimit;
  for (;;) {
    const std::vector<ProcInfo> table = ReadProcesses();
    const std::vector<const ProcInfo*> added = Grow(table, members);
    for (const ProcInfo* p : added) {
      if (UniqueFd fd = OpenPidfd(*p)) {
        PidfdSignal(fd.get(), SIGSTOP);
        found.push_back(Descendant{p->pid, std::move(fd)});
      }
    }
    if ((added.empty() && AllStopped(table, members)) || Clock::now() >= until) break;
    if (added.empty()) std::this_thread::sleep_for(1ms);
  }
  for (const Descendant& d : found) PidfdSignal(d.pidfd.get(), SIGKILL);
  ::kill(-leader, SIGKILL);
  ::kill(leader, SIGKILL);
  return found;
}

void ReapKilled(std::vector<Descendant> killed, std::chrono::milliseconds limit) {
  const Clock::time_point until = Clock::now() + limit;
  for (;;) {
    std::erase_if(killed, TryReap);
    if (killed.empty() || Clock::now() >= until) break;
    std::this_thread::sleep_for(2ms);
  }
  for (Descendant& d : killed) {
    if (Claim(d.pid)) ReapInBackground(std::move(d), 0);
  }
}

void ReapLeftoversLater(pid_t leader) {
  const pid_t self = ::getpid();
  for (const ProcInfo& p : ReadProcesses()) {
    if (p.ppid != self || p.pid == leader || (p.pgid != leader && p.sid != leader)) continue;
    if (!Claim(p.pid)) continue;
    UniqueFd fd = OpenPidfd(p);
    if (fd) {
      ReapInBackground(Descendant{p.pid, std::move(fd)}, leader);
    } else {
      Unclaim(p.pid);
    }
  }
}

}  // namespace plx::process_detail
