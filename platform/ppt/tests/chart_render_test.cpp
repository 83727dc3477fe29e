// Chart axes and numbers: the round ticks a value axis takes and the texts
// number formats give.
#include <gtest/gtest.h>

#include "platform/ppt/chart_render.h"

namespace ppt {
namespace {

TEST(ChartAxisScale, TakesRoundStepsWithRoomAboveTheLargestValue) {
  struct Case {
    double lo, hi;
    int ticks;
    double want_lo, want_hi, want_step;
  };
  const Case cases[] = {
      {0, 30, 10, 0, 35, 5},  // a value on a tick gets a step of room
      {0, 4, 10, 0, 4.5, 0.5},
      {0, 97, 10, 0, 120, 20},  // 101.85 / 10 -> 20, the top on a whole step
      {0, 1, 10, 0, 1.2, 0.2},
      {-20, 40, 10, -30, 50, 10},           // room below negative values too
      {0, 1234567, 6, 0, 1500000, 500000},  // 200000 would need 7 intervals
      {0, 0.03, 10, 0, 0.035, 0.005},
      {5, 5, 10, 0, 6, 1},      // one value: from zero
      {0, 0, 10, 0, 1.2, 0.2},  // no values: 0 to 1 and a little
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lo) + " .. " + std::to_string(c.hi));
    const ChartScale s = ChartAxisScale(c.lo, c.hi, c.ticks, ChartAxis{});
    EXPECT_NEAR(s.step, c.want_step, c.want_step * 1e-9);
    EXPECT_NEAR(s.lo, c.want_lo, c.want_step * 1e-6);
    EXPECT_NEAR(s.hi, c.want_hi, c.want_step * 1e-6);
  }
}

TEST(ChartAxisScale, KeepsWhatTheAxisFixes) {
  ChartAxis axis;
  axis.min = 10;
  axis.max = 50;
  axis.major = 20;
  const ChartScale s = ChartAxisScale(12, 31, 10, axis);
  EXPECT_EQ(s.lo, 10);
  EXPECT_EQ(s.hi, 50);
  EXPECT_EQ(s.step, 20);
  // A major unit that would give thousands of ticks is not kept.
  axis = {};
  axis.major = 1e-9;
  EXPECT_GT(ChartAxisScale(0, 100, 10, axis).step, 1);
}

TEST(FormatChartNumber, FollowsTheNumberFormat) {
  struct Case {
    double value;
    const char* format;
    const char* want;
  };
  const Case cases[] = {
      {2.5, "General", "2.5"},
      {1234567, "General", "1234567"},
      {-0.25, "General", "-0.25"},
      {0.5, "0%", "50%"},
      {0.125, "0.0%", "12.5%"},
      {1234.6, "#,##0", "1,235"},
      {1234567.891, "#,##0.00", "1,234,567.89"},
      {3, "0.00", "3.00"},
      {-1500, "$#,##0", "-$1,500"},
      {12, "0\" kg\"", "12 kg"},
      {7, "[$-409]0", "7"},
      {5, "0;(0)", "5"},
      {-0.0001, "0.00", "0.00"},        // no "-0.00"
      {43831, "m/d/yyyy", "1/1/2020"},  // days since 30 December 1899
      {44000.75, "d-mmm-yy", "18-Jun-20"},
      {44000, "mmmm yyyy", "June 2020"},
      {44000, "[$-409]dddd, dd\\.mm", "Thursday, 18.06"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatChartNumber(c.value, c.format), c.want) << c.format;
}

}  // namespace
}  // namespace ppt
