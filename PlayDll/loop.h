// The server's one loop: its clock, its timers, tasks posted to run after the
// current handler, and the sources (sound sinks) it watches.
//
// Everything the server does runs on this loop, one handler at a time: calls
// of the client, period events of a sink, timer ticks and posted tasks (the
// stand-in for notifications dispatched as window messages). The clock is
// the monotonic clock, or a stepped clock that only moves when a test moves
// it (AdvanceTo): then every timer and every sink follows the test's steps and
// nothing depends on how fast the machine is.
#pragma once

#include <poll.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace playdll {

// Microseconds on the loop's clock.
using Micros = std::int64_t;

class LoopClock {
 public:
  virtual ~LoopClock() = default;
  virtual Micros Now() const = 0;
  // True for a clock that only moves when told to.
  virtual bool Stepped() const = 0;
};

class MonotonicClock final : public LoopClock {
 public:
  Micros Now() const override;
  bool Stepped() const override { return false; }
};

class SteppedClock final : public LoopClock {
 public:
  Micros Now() const override { return now_; }
  bool Stepped() const override { return true; }
  void Set(Micros now) { now_ = now; }

 private:
  Micros now_ = 0;
};

// Something the loop watches: descriptors to poll and a time by which it
// wants to be serviced.
class LoopSource {
 public:
  virtual ~LoopSource() = default;
  // Adds the descriptors to poll (none for a source driven by time only).
  virtual void AddPollFds(std::vector<pollfd>& fds) = 0;
  // When the source must be serviced at the latest; nullopt: only when a
  // descriptor of its own is ready.
  virtual std::optional<Micros> NextWakeup() = 0;
  // Called after every poll with the descriptors it added (revents filled),
  // and whenever its wakeup time has come.
  virtual void Service(std::span<const pollfd> fds) = 0;
};

class EventLoop {
 public:
  class Timer;

  explicit EventLoop(LoopClock& clock) : clock_(clock) {}
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  LoopClock& Clock() const { return clock_; }
  Micros Now() const { return clock_.Now(); }
  // Milliseconds on the loop's clock (the timers' unit).
  std::int64_t NowMs() const { return clock_.Now() / 1000; }

  // A timer that calls tick every Interval milliseconds while enabled, as a
  // window timer does. It belongs to the caller and stops when destroyed.
  std::unique_ptr<Timer> NewTimer(std::function<void()> tick);

  // Runs task after the current handler, in the order posted.
  void Post(std::function<void()> task);

  void AddSource(LoopSource* source);
  void RemoveSource(LoopSource* source);

  // Runs whatever is due now: sources whose time has come (and, with fds,
  // those whose descriptors were ready), posted tasks, timers that expired;
  // again until nothing is due.
  void RunDue(std::span<const pollfd> ready = {});
  // The descriptors of every source (appended to fds), and the index of the
  // first one; pass the same span back to RunDue after polling.
  std::size_t CollectPollFds(std::vector<pollfd>& fds);
  // The earliest time something is due; nullopt when nothing is.
  std::optional<Micros> NextDeadline();
  // The poll timeout until NextDeadline on a monotonic clock (-1: none, 0
  // when tasks wait). A stepped clock never times out: it waits for a step.
  int PollTimeoutMs();
  // Stepped clock: moves time on to target one due moment at a time, running
  // everything due at each (timers, sources, tasks), as real time would.
  void AdvanceTo(Micros target);

  class Timer {
   public:
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    // Sets the interval and starts counting from now (Enabled = True).
    void Arm(std::int64_t intervalMs);
    void Disable();
    bool Enabled() const { return enabled_; }
    std::int64_t IntervalMs() const { return interval_ms_; }
    // When the timer was last armed, in the loop's milliseconds.
    std::int64_t ArmedAtMs() const { return armed_at_us_ / 1000; }

   private:
    friend class EventLoop;
    Timer(EventLoop& loop, std::function<void()> tick) : loop_(loop), tick_(std::move(tick)) {}
    EventLoop& loop_;
    std::function<void()> tick_;
    bool enabled_ = false;
    std::int64_t interval_ms_ = 0;
    Micros armed_at_us_ = 0;
    Micros due_us_ = 0;
  };

 private:
  bool RunOnce(std::span<const pollfd> ready, bool withFds);

  LoopClock& clock_;
  std::vector<Timer*> timers_;
  std::deque<std::function<void()>> posted_;
  std::vector<LoopSource*> sources_;
  // The sources as last polled: where their descriptors lie in the span.
  struct Polled {
    LoopSource* source;
    std::size_t at;
    std::size_t count;
  };
  std::vector<Polled> polled_;
};

}  // namespace playdll
