// How `plexivo publish` stops on Ctrl-C or SIGTERM. The first signal cancels:
// the run stops at its next check and cleans up as it goes. When it has not
// stopped within the grace period (a long step between its checks), or at a
// second signal, the program ends itself: once the output is not being put
// in place, it removes the run's temporary folder (the staging folder lies in
// it), prints "plexivo: stopped" and exits with 130.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace plexivo {

class SignalStop {
 public:
  // Installs the handlers of SIGINT and SIGTERM and starts the watch. The
  // program ends itself only while it holds placing (the run holds it while
  // it puts its output in place); beforeExit runs on the watching thread
  // before the program ends.
  SignalStop(std::chrono::milliseconds grace, std::mutex& placing,
             std::function<void()> beforeExit);
  // The run has ended by itself: the watch ends (a signal now ends the
  // program at once).
  ~SignalStop();
  SignalStop(const SignalStop&) = delete;
  SignalStop& operator=(const SignalStop&) = delete;

  // Whether a signal has come: the run is to stop at its next check.
  static bool Requested();

 private:
  void Watch();
  [[noreturn]] void EndNow();

  std::chrono::milliseconds grace_;
  std::mutex& placing_;
  std::function<void()> beforeExit_;
  std::thread watch_;
};

}  // namespace plexivo
