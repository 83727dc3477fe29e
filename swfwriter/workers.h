#pragma once
// The writer's worker threads. A movie built with background work hands its
// slow steps (pictures decoded and encoded, the file compressed and written)
// to them and its caller goes on building the next movie. One set of workers
// per process, started with the first job: one thread fewer than the
// processors (at least one), jobs taken first come, first served. A job never
// touches what the building thread uses (character ids, the font cache): it
// gets everything it needs when it is handed over.

#include <functional>
#include <future>
#include <memory>
#include <utility>

namespace rendivex {

// Queues job for a worker.
void RunOnWorker(std::function<void()> job);

// Queues job for a worker; the future holds its result (or its exception).
template <class F>
auto InBackground(F&& job) -> std::future<decltype(job())> {
  using T = decltype(job());
  auto task = std::make_shared<std::packaged_task<T()>>(std::forward<F>(job));
  std::future<T> result = task->get_future();
  RunOnWorker([task] { (*task)(); });
  return result;
}

}  // namespace rendivex
