/*
 * Supplies the current time and random values through replaceable objects, and formats dates and
 * identifiers as text. Clock readings are split into calendar fields by one shared helper, while
 * random results are built from the 32-bit words that NextU32() returns. The process-wide defaults
 * sit in two atomic pointers, where null selects a function-local system object. The test doubles
 * guard their changing state with a mutex, so threads may share one.
 */
#include "platform/base/clock.h"

#include <sys/random.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace plx {

namespace {

LocalDateTime Breakdown(Clock::TimePoint t, bool local) {
  using namespace std::chrono;
  const auto secs = time_point_cast<seconds>(t);
  const auto ms = duration_cast<milliseconds>(t - secs).count();
  const std::time_t tt = system_clock::to_time_t(secs);
  std::tm tm{};
  if (local) {
    localtime_r(&tt, &tm);
  } else {
    gmtime_r(&tt, &tm);
  }
  LocalDateTime out;
  out.year = tm.tm_year + 1900;
  out.month = tm.tm_mon + 1;
  out.day = tm.tm_mday;
  out.hour = tm.tm_hour;
  out.minute = tm.tm_min;
  out.second = tm.tm_sec;
  out.millisecond = static_cast<int>(ms < 0 ? ms + 1000 : ms);
  out.weekday = tm.tm_wday;
  return out;
}

std::atomic<Clock*> g_clock{nullptr};
std::atomic<RandomSource*> g_random{nullptr};

}  // namespace

std::string FormatDateTime(const LocalDateTime& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}

LocalDateTime Clock::LocalNow() const { return Breakdown(Now(), true); }

std::chrono::steady_clock::time_point Clock::Steady() const {
  return std::chrono::steady_clock::now();
}

Clock::TimePoint SystemClock::Now() const { return std::chrono::system_clock::now(); }

FakeClock::FakeClock(TimePoint start) : now_(start) {}

Clock::TimePoint FakeClock::Now() const {
  std::lock_guard lock(mu_);
  return now_;
}

LocalDateTime FakeClock::LocalNow() const {
  std::lock_guard lock(mu_);
  return has_local_ ? local_ : Breakdown(now_, false);
}

std::chrono::steady_clock::time_point FakeClock::Steady() const {
  std::lock_guard lock(mu_);
  return std::chrono::steady_clock::time_point(steady_);
}

// Drops a local time given by SetLocal, so LocalNow() derives from now_ again; the steady reading
// does not move, only Advance moves it.
void FakeClock::Set(TimePoint t) {
  std::lock_guard lock(mu_);
  now_ = t;
  has_local_ = false;
}

void FakeClock::SetLocal(const LocalDateTime& t) {
  std::lock_guard lock(mu_);
  local_ = t;
  has_local_ = true;
}

void FakeClock::Advance(std::chrono::milliseconds by) {
  std::lock_guard lock(mu_);
  now_ += by;
  steady_ += by;
  if (has_local_) {
    // Keep the broken-down local time in step (no zone changes in a test).
    std::tm tm{};
    tm.tm_year = local_.year - 1900;
    tm.tm_mon = local_.month - 1;
    tm.tm_mday = local_.day;
    tm.tm_hour = local_.hour;
    tm.tm_min = local_.minute;
    tm.tm_sec = local_.second;
    // timegm reads the fields as UTC, which serves here only as an even scale to add on:
    // 23:59:59.800 plus 300 ms becomes 00:00:00.100 of the next day, with the weekday recomputed.
    const std::time_t base = timegm(&tm);
    local_ = Breakdown(std::chrono::system_clock::from_time_t(base) +
                           std::chrono::milliseconds(local_.millisecond) + by,
                       false);
  }
}

double RandomSource::NextDouble() {
  // 53 random bits.
  const std::uint64_t hi = NextU32() >> 5;
  const std::uint64_t lo = NextU32() >> 6;
  // 27 high and 26 low bits over 2^53, so the largest result stays just below 1.
  return static_cast<double>((hi << 26) | lo) / 9007199254740992.0;
}

std::string RandomSource::Alphanumeric(int count) {
  static constexpr char kSymbols[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string out;
  // The cap at 61 keeps the index off the terminating NUL; a draw of 0.5 gives index 31, "f".
  for (int i = 0; i < count; ++i)
    out += kSymbols[std::min(61, static_cast<int>(NextDouble() * 62))];
  return out;
}

std::int64_t RandomSource::Uniform(std::int64_t lo, std::int64_t hi) {
  if (hi <= lo) return lo;
  // Unsigned arithmetic avoids signed overflow and wraps to 0 when the range covers every 64-bit
  // value.
  const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo) + 1;
  auto next64 = [this] { return (std::uint64_t{NextU32()} << 32) | NextU32(); };
  if (span == 0) return static_cast<std::int64_t>(next64());  // the whole 64-bit range
  // The limit is a multiple of span, and draws at or above it are repeated so that the remainder
  // favours no value. For -3 to 3 the span is 7; a draw of 12 leaves 5, which gives 2.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t v = 0;
  do {
    v = next64();
  } while (v >= limit);
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(lo) + v % span);
}

void RandomSource::Fill(void* bytes, std::size_t count) {
  auto* p = static_cast<unsigned char*>(bytes);
  while (count > 0) {
    // A whole word is used up even when fewer than four bytes remain, so 5 bytes take two draws.
    const std::uint32_t v = NextU32();
    const std::size_t n = count < 4 ? count : 4;
    std::memcpy(p, &v, n);
    p += n;
    count -= n;
  }
}

std::uint32_t SystemRandom::NextU32() {
  std::uint32_t v = 0;
  // An error or a short count repeats the call, so v is returned only once completely filled.
  while (getrandom(&v, sizeof v, 0) != static_cast<ssize_t>(sizeof v)) {
  }
  return v;
}

SeededRandom::SeededRandom(std::uint32_t seed) : engine_(seed) {}

std::uint32_t SeededRandom::NextU32() {
  std::lock_guard lock(mu_);
  return static_cast<std::uint32_t>(engine_());
}

Clock& DefaultClock() {
  static SystemClock system;
  Clock* c = g_clock.load();
  return c != nullptr ? *c : system;
}

void SetDefaultClock(Clock* clock) { g_clock.store(clock); }

RandomSource& DefaultRandom() {
  static SystemRandom system;
  RandomSource* r = g_random.load();
  return r != nullptr ? *r : system;
}

void SetDefaultRandom(RandomSource* random) { g_random.store(random); }

Guid NewGuid(RandomSource& random) {
  Guid g{};
  random.Fill(g.data(), g.size());
  g[6] = static_cast<std::uint8_t>((g[6] & 0x0F) | 0x40);  // version 4
  g[8] = static_cast<std::uint8_t>((g[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return g;
}

std::string FormatGuid(const Guid& g) {
  // Holds the 38 characters and the terminator.
  char buf[40];
  std::snprintf(buf, sizeof buf,
                "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g[0],
                g[1], g[2], g[3], g[4], g[5], g[6], g[7], g[8], g[9], g[10], g[11], g[12], g[13],
                g[14], g[15]);
  return buf;
}

}  // namespace plx
