// The slide loop's error report: a step that fails is reported as one trace
// line and costs that step only; the loop goes on with the next one.
//
//   Guarded([&] { module.OpenSwf(...); });           // a step
//   if (Met([&] { return slide.FollowMasterBackground; })) { ... }   // a test
//
// A test that cannot be evaluated is reported and counts as not met, so the
// statements it guards do not run.
#pragma once

#include <cstdint>
#include <exception>
#include <string_view>
#include <utility>

namespace tsy {

// Traces "Create Error# " & number & " Description:" & description, then False.
void ReportCreateError(std::int32_t number, std::string_view description);

// Reports the exception being handled (ppt::ComError by its number, a
// filesystem error by its code, anything else as E_FAIL). Call inside a catch.
void ReportCurrentException() noexcept;

// Runs one step; what it throws is reported. True when it ran through.
template <class Step>
bool Guarded(Step&& step) noexcept {
  try {
    std::forward<Step>(step)();
    return true;
  } catch (...) {
    ReportCurrentException();
    return false;
  }
}

// Evaluates a condition; one that throws is reported and is not met.
template <class Test>
bool Met(Test&& test) noexcept {
  try {
    return static_cast<bool>(std::forward<Test>(test)());
  } catch (...) {
    ReportCurrentException();
    return false;
  }
}

// Reads a value; one that cannot be read is reported and gives fallback.
template <class T, class Read>
T ReadOr(T fallback, Read&& read) noexcept {
  try {
    return std::forward<Read>(read)();
  } catch (...) {
    ReportCurrentException();
    return fallback;
  }
}

}  // namespace tsy
