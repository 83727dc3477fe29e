#include "apps/plexivo/stop.h"

#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <filesystem>

#include "platform/base/paths.h"

namespace plexivo {

namespace {

std::atomic<int> gSignals{0};
std::atomic<bool> gRunEnded{false};
sem_t gWake;

// Only what a signal handler may do: count and wake the watch.
void OnSignal(int) {
  gSignals.fetch_add(1);
  sem_post(&gWake);
}

// Waits for a wake-up until the deadline (none: for ever); false when the
// deadline passed.
bool WaitForWake(const timespec* deadline) {
  for (;;) {
    const int r = deadline ? sem_timedwait(&gWake, deadline) : sem_wait(&gWake);
    if (r == 0) return true;
    if (errno == ETIMEDOUT) return false;
  }
}

}  // namespace

bool SignalStop::Requested() { return gSignals.load() > 0; }

SignalStop::SignalStop(std::chrono::milliseconds grace, std::mutex& placing,
                       std::function<void()> beforeExit)
    : grace_(grace), placing_(placing), beforeExit_(std::move(beforeExit)) {
  gRunEnded = false;
  sem_init(&gWake, 0, 0);
  struct sigaction on {};
  on.sa_handler = OnSignal;
  sigemptyset(&on.sa_mask);
  sigaction(SIGINT, &on, nullptr);
  sigaction(SIGTERM, &on, nullptr);
  watch_ = std::thread([this] { Watch(); });
}

SignalStop::~SignalStop() {
  gRunEnded = true;
  sem_post(&gWake);
  watch_.join();
}

void SignalStop::Watch() {
  // The first signal (or the end of the run).
  while (!gRunEnded && gSignals.load() == 0) WaitForWake(nullptr);
  if (gRunEnded) return;
  // The run's grace to stop by itself; a second signal ends it at once.
  timespec deadline{};
  clock_gettime(CLOCK_REALTIME, &deadline);
  const long long ns =
      deadline.tv_nsec + std::chrono::duration_cast<std::chrono::nanoseconds>(grace_).count();
  deadline.tv_sec += static_cast<time_t>(ns / 1000000000);
  deadline.tv_nsec = static_cast<long>(ns % 1000000000);
  while (!gRunEnded && gSignals.load() < 2)
    if (!WaitForWake(&deadline)) break;
  if (gRunEnded) return;
  EndNow();
}

void SignalStop::EndNow() {
  // Never while the publication is being put in place: a folder is left
  // either as it was or with the whole publication. Not released: the
  // program ends here.
  placing_.lock();
  try {
    if (beforeExit_) beforeExit_();
  } catch (...) {
  }
  try {
    std::error_code ec;
    std::filesystem::remove_all(plx::RunTempDir(), ec);
  } catch (...) {
  }
  static const char kStopped[] = "plexivo: stopped\n";
  [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, kStopped, sizeof kStopped - 1);
  ::_exit(130);
}

}  // namespace plexivo
