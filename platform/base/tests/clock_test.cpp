/*
 * Pins down the replaceable clock, the random source and GUIDs built on it, and the scope guard.
 * Time moves by hand and the generators whose values are checked are seeded, so results repeat.
 * The process-wide default clock is shared state that a test must put back.
 */
#include "platform/base/clock.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/base/scope.h"

namespace plx {
namespace {

TEST(PlxBaseClock, FakeClockStandsStillUntilMoved) {
  using namespace std::chrono;
  FakeClock clock(system_clock::from_time_t(86400));  // 1970-01-02 00:00:00 UTC
  EXPECT_EQ(clock.Now(), clock.Now());
  // 3,723,500 ms is 1 h 2 min 3 s and 500 ms, added to midnight.
  clock.Advance(milliseconds(3'723'500));
  const LocalDateTime t = clock.LocalNow();
  EXPECT_EQ(FormatDateTime(t), "1970-01-02 01:02:03");
  EXPECT_EQ(t.millisecond, 500);
  EXPECT_EQ(t.weekday, 5);

  // 59.900 s plus 200 ms carries through every field into 1 March, leaving 100 ms.
  clock.SetLocal({2024, 2, 29, 23, 59, 59, 900, 4});
  clock.Advance(milliseconds(200));
  EXPECT_EQ(FormatDateTime(clock.LocalNow()), "2024-03-01 00:00:00");
  EXPECT_EQ(clock.LocalNow().millisecond, 100);
}

TEST(PlxBaseClock, DefaultsCanBeReplaced) {
  FakeClock fake;
  SetDefaultClock(&fake);
  // Declared after fake, so it runs first and the default never points at a destroyed clock.
  auto restore = ScopeExit([] { SetDefaultClock(nullptr); });
  EXPECT_EQ(&DefaultClock(), &fake);
}

TEST(PlxBaseRandom, SeededIsDeterministicAndInRange) {
  SeededRandom a(42), b(42);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.NextU32(), b.NextU32());
  for (int i = 0; i < 1000; ++i) {
    const double d = a.NextDouble();
    EXPECT_GE(d, 0.0);
    EXPECT_LT(d, 1.0);
    const auto u = a.Uniform(-3, 3);
    EXPECT_GE(u, -3);
    EXPECT_LE(u, 3);
  }
  // Both bounds are inclusive, so a one-value range is valid.
  EXPECT_EQ(a.Uniform(5, 5), 5);
}

TEST(PlxBaseRandom, GuidsAreVersion4AndFormatted) {
  SeededRandom r(7);
  const Guid g = NewGuid(r);
  const std::string s = FormatGuid(g);
  ASSERT_EQ(s.size(), 38u);
  EXPECT_EQ(s.front(), '{');
  EXPECT_EQ(s.back(), '}');
  // Index 15 follows the brace, eight digits, a dash, four digits and a dash: the version digit.
  // Index 20 opens the next group, whose top bits hold the variant.
  EXPECT_EQ(s[15], '4');
  EXPECT_NE(std::string("89AB").find(s[20]), std::string::npos);
  for (const char c : s.substr(1, 36)) {
    EXPECT_TRUE(c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << s;
  }
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) seen.insert(FormatGuid(NewGuid()));
  EXPECT_EQ(seen.size(), 100u);
}

TEST(PlxBaseScope, GuardRunsOnEveryPathUnlessDismissed) {
  int runs = 0;
  { auto g = ScopeExit([&] { ++runs; }); }
  EXPECT_EQ(runs, 1);
  {
    auto g = ScopeExit([&] { ++runs; });
    g.Dismiss();
  }
  EXPECT_EQ(runs, 1);
  try {
    auto g = ScopeExit([&] { ++runs; });
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(runs, 2);
  { auto g = ScopeExit([] { throw 2; }); }  // a throwing cleanup is contained
}

}  // namespace
}  // namespace plx
