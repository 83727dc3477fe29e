/*
 * Keeps named bars and labels behind one mutex and passes each change on to overridable hooks. A
 * setter stores the new state under the lock, copies out the resulting numbers and calls OnBar or
 * OnText after the lock is released, so a hook may read the same object back without deadlock. The
 * derived sinks use those hooks to print labels or to collect a list of events under a second
 * mutex.
 */
#include "platform/ui/progress.h"

#include <algorithm>
#include <cstdio>

namespace plx {

void BasicProgress::SetMax(std::string_view bar, long long max) {
  long long value;
  {
    std::lock_guard lock(mutex_);
    auto it = bars_.find(bar);
    if (it == bars_.end()) it = bars_.emplace(std::string(bar), Bar{}).first;
    // A negative maximum becomes 0. The value is then pulled down to fit: a bar at 80 of 100 given
    // a maximum of 50 reports 50 of 50.
    it->second.max = std::max(0LL, max);
    it->second.value = std::min(it->second.value, it->second.max);
    value = it->second.value;
    max = it->second.max;
  }
  OnBar(bar, value, max);
}

void BasicProgress::SetValue(std::string_view bar, long long value) {
  long long max;
  {
    std::lock_guard lock(mutex_);
    auto it = bars_.find(bar);
    if (it == bars_.end()) it = bars_.emplace(std::string(bar), Bar{}).first;
    // The clamp needs a maximum of at least 0, which SetMax ensures. Setting 120 on a new bar
    // stores 100.
    it->second.value = std::clamp(value, 0LL, it->second.max);
    value = it->second.value;
    max = it->second.max;
  }
  OnBar(bar, value, max);
}

long long BasicProgress::Max(std::string_view bar) const {
  std::lock_guard lock(mutex_);
  auto it = bars_.find(bar);
  return it == bars_.end() ? Bar{}.max : it->second.max;
}

long long BasicProgress::Value(std::string_view bar) const {
  std::lock_guard lock(mutex_);
  auto it = bars_.find(bar);
  return it == bars_.end() ? 0 : it->second.value;
}

void BasicProgress::SetText(std::string_view label, std::string_view text) {
  {
    std::lock_guard lock(mutex_);
    labels_.insert_or_assign(std::string(label), std::string(text));
  }
  OnText(label, text);
}

std::string BasicProgress::Text(std::string_view label) const {
  std::lock_guard lock(mutex_);
  auto it = labels_.find(label);
  return it == labels_.end() ? std::string() : it->second;
}

void BasicProgress::DoEvents() {
  std::function<void()> hook;
  {
    std::lock_guard lock(mutex_);
    // Copied so that the hook runs without the lock and may itself call SetValue or
    // SetDoEventsHook.
    hook = doEvents_;
  }
  if (hook) hook();
}

void BasicProgress::SetDoEventsHook(std::function<void()> hook) {
  std::lock_guard lock(mutex_);
  doEvents_ = std::move(hook);
}

void HeadlessProgress::OnText(std::string_view label, std::string_view text) {
  std::fprintf(stderr, "[progress] %.*s: %.*s\n", static_cast<int>(label.size()), label.data(),
               static_cast<int>(text.size()), text.data());
}

std::vector<std::string> RecordingProgress::Events() const {
  std::lock_guard lock(eventsMutex_);
  return events_;
}

void RecordingProgress::DoEvents() {
  // Counted before the comparison, so the first call is 1 and the initial cancelAt_ of 0 matches
  // none.
  int call = ++doEventsCalls_;
  BasicProgress::DoEvents();
  if (call == cancelAt_.load()) Cancel();
}

void RecordingProgress::OnBar(std::string_view bar, long long value, long long max) {
  std::lock_guard lock(eventsMutex_);
  events_.push_back(std::string(bar) + "=" + std::to_string(value) + "/" + std::to_string(max));
}

void RecordingProgress::OnText(std::string_view label, std::string_view text) {
  std::lock_guard lock(eventsMutex_);
  events_.push_back(std::string(label) + ": " + std::string(text));
}

}  // namespace plx
