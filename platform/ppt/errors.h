// Errors raised by the object model and the failure plan tests use to make any
// member fail.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ppt {

// Error numbers as the automation layer reports them (HRESULT values).
inline constexpr std::int32_t kErrInvalidRequest = static_cast<std::int32_t>(0x80048240);  // wrong kind of object
inline constexpr std::int32_t kErrOutOfRange = static_cast<std::int32_t>(0x80070057);      // E_INVALIDARG
inline constexpr std::int32_t kErrNotFound = static_cast<std::int32_t>(0x80048242);        // no item of that name or id
inline constexpr std::int32_t kErrNothingSelected = static_cast<std::int32_t>(0x80048248);
inline constexpr std::int32_t kErrFail = static_cast<std::int32_t>(0x80004005);            // E_FAIL
inline constexpr std::int32_t kErrClipboard = static_cast<std::int32_t>(0x8004824C);

// Raised where the presentation program raises: a member used on an object that
// does not support it, an index out of range, a missing id, an injected fault.
class ComError : public std::runtime_error {
 public:
  ComError(std::int32_t number, const std::string& description)
      : std::runtime_error(description), number_(number) {}
  std::int32_t number() const { return number_; }
  std::string description() const { return what(); }

 private:
  std::int32_t number_;
};

[[noreturn]] void Raise(std::int32_t number, const std::string& description);

// A plan of injected failures. Members are named "Object.Member" as the model
// checks them ("Shape.Export", "Slide.Layout", "TextRange.BoundWidth", …; the
// README lists them). A rule fails the member on every object, or only on the
// object it names (by address), after `skip` successful uses, `times` times
// (-1: for ever).
class FaultPlan {
 public:
  struct Rule {
    std::string member;
    const void* target = nullptr;
    int skip = 0;
    int times = -1;
    std::int32_t number = kErrFail;
    std::string description;
  };

  void Fail(std::string member, const void* target = nullptr, int times = -1, int skip = 0,
            std::int32_t number = kErrFail, std::string description = {});
  void Clear() { rules_.clear(); }
  bool empty() const { return rules_.empty(); }
  // Throws the planned ComError when a rule matches.
  void Check(std::string_view member, const void* target);
  // How many times each member was checked (for tests that count calls).
  int Calls(std::string_view member) const;

 private:
  std::vector<Rule> rules_;
  std::vector<std::pair<std::string, int>> calls_;
  bool counting_ = false;

 public:
  void CountCalls(bool on) { counting_ = on; }
};

}  // namespace ppt
