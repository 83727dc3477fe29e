// For tests of calls that once hung (a FIFO or a device read as a file): runs
// the call on a thread of its own and waits for it a limited time, so that a
// regression fails the test instead of hanging the suite. A call that does not
// come back is left running; the test process ends with it.
#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace plx::testutil {

// The call's result, or nullopt when it did not return within limit.
template <class F>
auto FinishesWithin(std::chrono::milliseconds limit, F call) -> std::optional<decltype(call())> {
  using Result = decltype(call());
  auto promise = std::make_shared<std::promise<Result>>();
  std::future<Result> future = promise->get_future();
  std::thread([promise, call = std::move(call)]() mutable {
    try {
      promise->set_value(call());
    } catch (...) {
      promise->set_exception(std::current_exception());
    }
  }).detach();
  if (future.wait_for(limit) != std::future_status::ready) return std::nullopt;
  return future.get();
}

}  // namespace plx::testutil
