// A scope guard: runs a callable when the scope is left, on every path.
//
//   auto cleanup = plx::ScopeExit([&] { fs::remove(tmp, ec); });
//   ...
//   cleanup.Dismiss();   // keep the file after all
#pragma once

#include <type_traits>
#include <utility>

namespace plx {

template <class F>
class [[nodiscard]] ScopeExit {
 public:
  explicit ScopeExit(F fn) noexcept(std::is_nothrow_move_constructible_v<F>)
      : fn_(std::move(fn)) {}
  ScopeExit(ScopeExit&& other) noexcept(std::is_nothrow_move_constructible_v<F>)
      : fn_(std::move(other.fn_)), active_(std::exchange(other.active_, false)) {}
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;
  ScopeExit& operator=(ScopeExit&&) = delete;
  ~ScopeExit() {
    if (active_) {
      try {
        fn_();
      } catch (...) {
        // A cleanup step that fails must not end the program or hide the
        // original error.
      }
    }
  }
  void Dismiss() noexcept { active_ = false; }

 private:
  F fn_;
  bool active_ = true;
};

}  // namespace plx
