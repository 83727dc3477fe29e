#pragma once
// The writer's worker threads. A movie built with background work hands its
// slow steps (pictures decoded and encoded, the file compressed and written)
// to them and its caller goes on building the next movie. One set of workers
// per process, a thread started only when a job finds every running one busy,
// up to one fewer than the processors (at least one); jobs taken first come,
// first served. A job never touches what the building thread uses (character
// ids, the font cache): it gets everything it needs when it is handed over.

#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

namespace rendivex {

// Queues job for a worker. The worker counts itself free again before it
// calls what job returns (which hands the job's result over), so a caller that
// waits for one job and then queues the next finds that worker free.
void RunOnWorker(std::function<std::function<void()>()> job);

// Queues job for a worker; the future holds its result (or its exception).
template <class F>
auto InBackground(F&& job) -> std::future<decltype(job())> {
  using T = decltype(job());
  auto promise = std::make_shared<std::promise<T>>();
  std::future<T> result = promise->get_future();
  auto work = std::make_shared<std::decay_t<F>>(std::forward<F>(job));
  RunOnWorker([promise, work]() -> std::function<void()> {
    try {
      if constexpr (std::is_void_v<T>) {
        (*work)();
        return [promise] { promise->set_value(); };
      } else {
        auto value = std::make_shared<T>((*work)());
        return [promise, value] { promise->set_value(std::move(*value)); };
      }
    } catch (...) {
      return [promise, error = std::current_exception()] { promise->set_exception(error); };
    }
  });
  return result;
}

}  // namespace rendivex
