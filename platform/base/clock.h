// Injectable clock and random source, so that dates and identifiers are testable.
//
// Code that needs the time or random numbers takes a Clock& / RandomSource&
// (or uses DefaultClock() / DefaultRandom(), which tests can replace with
// SetDefaultClock / SetDefaultRandom and the doubles FakeClock / SeededRandom).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>

namespace plx {

// A broken-down local date and time.
struct LocalDateTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;   // 0..23
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int weekday = 4;  // 0 = Sunday
  bool operator==(const LocalDateTime&) const = default;
};

// "YYYY-MM-DD HH:MM:SS".
std::string FormatDateTime(const LocalDateTime& t);

class Clock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  virtual ~Clock() = default;
  virtual TimePoint Now() const = 0;
  // Now() in the local time zone.
  virtual LocalDateTime LocalNow() const;
  // A monotonic reading for measuring spans (not affected by clock changes).
  virtual std::chrono::steady_clock::time_point Steady() const;
};

class SystemClock final : public Clock {
 public:
  TimePoint Now() const override;
};

// Test double: the time stands still until set or advanced. LocalNow() gives
// the set local time when one was set with SetLocal, else Now() in UTC.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(TimePoint start = TimePoint{});
  TimePoint Now() const override;
  LocalDateTime LocalNow() const override;
  std::chrono::steady_clock::time_point Steady() const override;
  void Set(TimePoint t);
  void SetLocal(const LocalDateTime& t);
  void Advance(std::chrono::milliseconds by);

 private:
  mutable std::mutex mu_;
  TimePoint now_;
  std::chrono::milliseconds steady_{0};
  bool has_local_ = false;
  LocalDateTime local_;
};

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual std::uint32_t NextU32() = 0;
  // Uniform in [0, 1), as Rnd.
  double NextDouble();
  // Uniform whole number in [lo, hi] (lo <= hi).
  std::int64_t Uniform(std::int64_t lo, std::int64_t hi);
  void Fill(void* bytes, std::size_t count);
  // count symbols drawn evenly from "A"-"Z", "a"-"z", "0"-"9" (as Rnd picks
  // them: the whole part of Rnd x 62); "" for a count of 0 or less.
  std::string Alphanumeric(int count);
};

// Non-deterministic (getrandom); thread-safe.
class SystemRandom final : public RandomSource {
 public:
  std::uint32_t NextU32() override;
};

// Test double: deterministic sequence from a seed; thread-safe.
class SeededRandom final : public RandomSource {
 public:
  explicit SeededRandom(std::uint32_t seed = 1);
  std::uint32_t NextU32() override;

 private:
  std::mutex mu_;
  std::mt19937 engine_;
};

// Process-wide defaults. Set* takes a reference that must outlive its use;
// pass nullptr to go back to the system implementation.
Clock& DefaultClock();
void SetDefaultClock(Clock* clock);
RandomSource& DefaultRandom();
void SetDefaultRandom(RandomSource* random);

// A random (version 4) GUID from the random source.
using Guid = std::array<std::uint8_t, 16>;
Guid NewGuid(RandomSource& random = DefaultRandom());
// Registry form with braces, upper case: "{0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9}".
std::string FormatGuid(const Guid& guid);

}  // namespace plx
