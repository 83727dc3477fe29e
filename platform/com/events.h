// Events of the public classes: a class keeps an EventSource of a listener
// interface, callers advise their listener and the class raises events.
//
//   struct ConversionEvents { virtual void AbortConversion(bool& cancel) = 0; ... };
//   EventSource<ConversionEvents> events_;
//   bool cancel = false;
//   events_.Raise([&](ConversionEvents& l) { l.AbortConversion(cancel); });
//
// The source holds its listeners weakly: a dialog that holds the object whose
// events it listens to makes no ownership cycle, and a listener that is gone
// is skipped. Listeners are called in the order they were advised; one may
// advise or unadvise (itself or others) while an event is being raised.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace plx {

template <class Listener>
class EventSource {
 public:
  using Cookie = std::uint32_t;

  // 0 when the listener is already gone.
  Cookie Advise(const std::weak_ptr<Listener>& listener) {
    if (listener.expired()) return 0;
    std::lock_guard lock(mutex_);
    Cookie cookie = ++lastCookie_;
    if (cookie == 0) cookie = ++lastCookie_;
    listeners_.push_back({cookie, listener});
    return cookie;
  }

  bool Unadvise(Cookie cookie) {
    std::lock_guard lock(mutex_);
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
      if (it->first == cookie) {
        listeners_.erase(it);
        return true;
      }
    }
    return false;
  }

  // Calls call(listener) for every live listener. An exception thrown by a
  // listener does not reach the raiser, nor stop the other listeners.
  template <class F>
  void Raise(F&& call) const {
    std::vector<std::pair<Cookie, std::weak_ptr<Listener>>> snapshot;
    {
      std::lock_guard lock(mutex_);
      snapshot = listeners_;
    }
    for (const auto& [cookie, weak] : snapshot) {
      if (!StillAdvised(cookie)) continue;
      if (std::shared_ptr<Listener> listener = weak.lock()) {
        try {
          call(*listener);
        } catch (...) {
        }
      }
    }
  }

  // Listeners advised and still alive.
  std::size_t ListenerCount() const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& entry : listeners_) n += entry.second.expired() ? 0 : 1;
    return n;
  }

 private:
  bool StillAdvised(Cookie cookie) const {
    std::lock_guard lock(mutex_);
    for (const auto& entry : listeners_) {
      if (entry.first == cookie) return true;
    }
    return false;
  }

  mutable std::mutex mutex_;
  Cookie lastCookie_ = 0;
  std::vector<std::pair<Cookie, std::weak_ptr<Listener>>> listeners_;
};

}  // namespace plx
