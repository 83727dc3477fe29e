// The outcome of an internal routine that can fail for a reason worth telling:
// what happened and, when it failed, why.
//
//   plx::Status Save(...)          ok, or a failure with its reason
//   plx::Result<Picture> Read(...)  a value, or a failure with its reason
//
//   if (const plx::Status s = plx::WriteFileAtomic(path, bytes); !s)
//     Report("Could not save: " + s.Reason());
//   return plx::Failure{"cannot read " + path.string()};   // either type
//
// A failure always has a reason text; routines write it for a person to read
// (lower case, naming the file or value concerned, no full stop).
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <utility>

namespace plx {

// Why something failed; converts to a failed Status or Result<T>.
struct Failure {
  std::string reason;
};

class [[nodiscard]] Status {
 public:
  Status() = default;  // ok
  Status(Failure failure) : failed_(true), reason_(std::move(failure.reason)) {}

  bool Ok() const { return !failed_; }
  // Why it failed; empty when ok.
  const std::string& Reason() const { return reason_; }

  // Tests as a bool, and becomes one where a bool is expected (a function
  // returning bool may return a Status). It converts to bool only: never to
  // int or to another number.
  template <class B>
    requires std::same_as<B, bool>
  operator B() const {
    return Ok();
  }

 private:
  bool failed_ = false;
  std::string reason_;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Failure failure) : reason_(std::move(failure.reason)) {}

  bool Ok() const { return value_.has_value(); }
  explicit operator bool() const { return Ok(); }
  // Why it failed; empty when ok.
  const std::string& Reason() const { return reason_; }
  // The value; only when Ok().
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }
  T&& operator*() && { return *std::move(value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  std::optional<T> value_;
  std::string reason_;
};

}  // namespace plx
