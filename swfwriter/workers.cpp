#include "swfwriter/workers.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace rendivex {

namespace {

class Workers {
 public:
  Workers() : most_(std::max(2u, std::thread::hardware_concurrency()) - 1) {}
  // At the process's end: the jobs still queued are dropped (their futures
  // say so), the running ones finish.
  ~Workers() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      jobs_.clear();
    }
    ready_.notify_all();
    for (auto& t : threads_) t.join();
  }

  // A thread is started only when every running one is busy: a small deck
  // starts as many as its movies keep busy at once.
  void Add(std::function<std::function<void()>()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
      if (jobs_.size() > idle_ && threads_.size() < most_) threads_.emplace_back([this] { Work(); });
    }
    ready_.notify_one();
  }

 private:
  void Work() {
    std::unique_lock lock(mutex_);
    ++idle_;
    for (;;) {
      ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) break;
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      --idle_;
      lock.unlock();
      std::function<void()> handOver = job();
      lock.lock();
      ++idle_;
      lock.unlock();
      handOver();
      lock.lock();
    }
    --idle_;
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<std::function<void()>()>> jobs_;
  bool stopping_ = false;
  const size_t most_;  // one thread fewer than the processors, at least one
  size_t idle_ = 0;    // threads waiting for a job
  std::vector<std::thread> threads_;
};

}  // namespace

void RunOnWorker(std::function<std::function<void()>()> job) {
  static Workers workers;
  workers.Add(std::move(job));
}

}  // namespace rendivex
