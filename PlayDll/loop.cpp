/*
 * Runs sources, posted tasks and expired timers on one thread of control, in that order within a
 * round. The caller collects descriptors, polls for at most PollTimeoutMs and hands the result to
 * RunDue, which repeats rounds until one finds nothing to do. Handlers may add or remove sources
 * and timers while a round runs, so the lists are checked again before each call. With a stepped
 * clock, AdvanceTo takes the place of waiting.
 */
#include "PlayDll/loop.h"

#include <time.h>

#include <algorithm>

namespace playdll {

Micros MonotonicClock::Now() const {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<Micros>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

std::unique_ptr<EventLoop::Timer> EventLoop::NewTimer(std::function<void()> tick) {
  std::unique_ptr<Timer> timer(new Timer(*this, std::move(tick)));
  timers_.push_back(timer.get());
  return timer;
}

EventLoop::Timer::~Timer() {
  auto& all = loop_.timers_;
  // The loop holds plain pointers, so a timer must leave the list before its memory goes.
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void EventLoop::Timer::Arm(std::int64_t intervalMs) {
  // At least 1 ms, so that a tick always moves the due time forward.
  interval_ms_ = std::max<std::int64_t>(intervalMs, 1);
  armed_at_us_ = loop_.Now();
  due_us_ = armed_at_us_ + interval_ms_ * 1000;
  enabled_ = true;
}

void EventLoop::Timer::Disable() { enabled_ = false; }

void EventLoop::Post(std::function<void()> task) { posted_.push_back(std::move(task)); }

void EventLoop::AddSource(LoopSource* source) {
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end())
    sources_.push_back(source);
}

void EventLoop::RemoveSource(LoopSource* source) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
  // The entry is blanked, not erased, so a new source at the same address cannot inherit these
  // descriptors.
  for (Polled& p : polled_)
    if (p.source == source) p.source = nullptr;
}

std::size_t EventLoop::CollectPollFds(std::vector<pollfd>& fds) {
  const std::size_t first = fds.size();
  polled_.clear();
  for (LoopSource* s : sources_) {
    const std::size_t before = fds.size();
    s->AddPollFds(fds);
    // Offsets count from the first descriptor added here, so the span given to RunDue must begin
    // at the returned index.
    polled_.push_back({s, before - first, fds.size() - before});
  }
  return first;
}

bool EventLoop::RunOnce(std::span<const pollfd> ready, bool withFds) {
  bool ran = false;
  const Micros now = Now();
  // Sources: those whose descriptors were ready (as polled, though sources
  // may have come and gone since), and those whose time has come.
  const std::vector<LoopSource*> sources = sources_;
  for (LoopSource* source : sources) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) continue;
    std::span<const pollfd> mine;
    if (withFds)
      for (const Polled& p : polled_)
        if (p.source == source && p.at + p.count <= ready.size())
          mine = ready.subspan(p.at, p.count);
    bool due =
        std::any_of(mine.begin(), mine.end(), [](const pollfd& p) { return p.revents != 0; });
    if (const std::optional<Micros> w = source->NextWakeup(); w && *w <= now) due = true;
    if (due) {
      source->Service(mine);
      ran = true;
    }
  }
  // Tasks posted so far (those they post run in the next round).
  for (std::size_t n = posted_.size(); n > 0 && !posted_.empty(); --n) {
    // Taken off the queue before it runs, because the task may post others.
    std::function<void()> task = std::move(posted_.front());
    posted_.pop_front();
    task();
    ran = true;
  }
  // Timers that expired, earliest first, each once per round.
  std::vector<Timer*> due;
  for (Timer* t : timers_)
    if (t->enabled_ && t->due_us_ <= Now()) due.push_back(t);
  std::sort(due.begin(), due.end(), [](Timer* a, Timer* b) { return a->due_us_ < b->due_us_; });
  for (Timer* t : due) {
    // An earlier tick in this round may have destroyed, disabled or rearmed this timer.
    if (std::find(timers_.begin(), timers_.end(), t) == timers_.end() || !t->enabled_ ||
        t->due_us_ > Now())
      continue;
    // Counted from the old due time, so small delays do not add up. A 40 ms timer due at 100 and
    // run at 105 is next due at 140; run at 190, it skips the missed ticks and is due at 230. This
    // precedes the tick so that an Arm inside it prevails.
    t->due_us_ += t->interval_ms_ * 1000;
    if (t->due_us_ <= Now()) t->due_us_ = Now() + t->interval_ms_ * 1000;
    t->tick_();
    ran = true;
  }
  return ran;
}

void EventLoop::RunDue(std::span<const pollfd> ready) {
  bool withFds = !ready.empty();
  // The limit lets the caller poll again even if handlers keep making new work.
  for (int round = 0; round < 1000; ++round) {
    if (!RunOnce(ready, withFds)) break;
    // The poll results count for one round; kept, they would have the same sources serviced again.
    withFds = false;
    ready = {};
  }
}

std::optional<Micros> EventLoop::NextDeadline() {
  if (!posted_.empty()) return Now();
  std::optional<Micros> next;
  auto take = [&](Micros t) {
    if (!next || t < *next) next = t;
  };
  for (Timer* t : timers_)
    if (t->enabled_) take(t->due_us_);
  for (LoopSource* s : sources_)
    if (const std::optional<Micros> w = s->NextWakeup()) take(*w);
  return next;
}

int EventLoop::PollTimeoutMs() {
  if (!posted_.empty()) return 0;
  if (clock_.Stepped()) return -1;
  const std::optional<Micros> next = NextDeadline();
  if (!next) return -1;
  const Micros wait = *next - Now();
  if (wait <= 0) return 0;
  // Rounded up, so poll does not wake before the deadline: 1500 microseconds become 2 ms. The wait
  // is capped at a minute.
  return static_cast<int>(std::min<Micros>((wait + 999) / 1000, 60'000));
}

void EventLoop::AdvanceTo(Micros target) {
  auto* stepped = dynamic_cast<SteppedClock*>(&clock_);
  if (!stepped) return;
  RunDue();
  // A source that keeps asking for the present moment must not hold the
  // clock still for ever.
  int stuck = 0;
  for (;;) {
    const std::optional<Micros> next = NextDeadline();
    if (!next || *next > target) break;
    if (*next > stepped->Now()) {
      // Time stops at each deadline, so handlers see the moment they were due, not the target.
      stepped->Set(*next);
      stuck = 0;
    } else if (++stuck > 10'000) {
      // After 10000 rounds without progress, time is nudged on by one microsecond.
      stepped->Set(stepped->Now() + 1);
      stuck = 0;
    }
    RunDue();
  }
  if (target > stepped->Now()) stepped->Set(target);
  RunDue();
}

}  // namespace playdll
