// Work handed to the dialog's thread: the upload worker reports through it,
// and a question answered No starts the OK procedure over through it once
// the current one has returned.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace uploader {

class UiThread {
 public:
  virtual ~UiThread() = default;
  // Runs fn later on the dialog's thread, in the order posted. Any thread.
  virtual void Post(std::function<void()> fn) = 0;
};

// A queue run by its owner's thread (the program without windows, tests).
class EventQueue final : public UiThread {
 public:
  void Post(std::function<void()> fn) override;
  // Runs what was posted, in order, until done() holds; waits for posts in
  // between. False when waitMs passed first (0: no limit).
  bool RunUntil(const std::function<bool()>& done, long waitMs = 0);
  // Runs what is posted now; the count run.
  int RunPending();

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace uploader
