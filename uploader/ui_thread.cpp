/*
 * Hands functions from any thread to the one that runs the queue; each is called with the mutex
 * released, so it may itself post more.
 */
#include "uploader/ui_thread.h"

#include <chrono>

namespace uploader {

void EventQueue::Post(std::function<void()> fn) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(fn));
  }
  posted_.notify_all();
}

int EventQueue::RunPending() {
  // Swapped out under the lock, so work posted meanwhile waits for the next call and is not
  // counted.
  std::deque<std::function<void()>> now;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    now.swap(queue_);
  }
  for (auto& fn : now) fn();
  return static_cast<int>(now.size());
}

bool EventQueue::RunUntil(const std::function<bool()>& done, long waitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (!done()) {
    std::function<void()> fn;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      auto ready = [&] { return !queue_.empty(); };
      if (waitMs > 0) {
        if (!posted_.wait_until(lock, deadline, ready)) return false;
      } else {
        posted_.wait(lock, ready);
      }
      // Taken one at a time, so done() is checked after each and the rest stays queued.
      fn = std::move(queue_.front());
      queue_.pop_front();
    }
    fn();
  }
  return true;
}

}  // namespace uploader
