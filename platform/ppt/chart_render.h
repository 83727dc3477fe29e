// Charts drawn with Cairo (internal to plx_ppt; the renderer calls it for
// chart frames).
#pragma once

#include <cairo.h>

#include <string>
#include <string_view>

#include "platform/ppt/chart.h"

namespace ppt {

// Draws the chart in a box of w x h points whose top-left corner is the
// current origin.
void DrawChart(cairo_t* cr, const Chart& chart, double w, double h);

// An axis's scale: its ends and the step between its ticks.
struct ChartScale {
  double lo = 0, hi = 1, step = 0.2;
  // Where v lies on an axis that runs from `from` over `length`.
  double At(double v, double from, double length) const {
    return from + (v - lo) / (hi - lo) * length;
  }
};

// Round ticks over values from lo to hi: a step of 1, 2 or 5 times a power
// of ten giving at most max_ticks intervals, the ends on whole steps a little
// beyond the values (5 % of their range); what the axis fixes (minimum,
// maximum, major unit) is kept.
ChartScale ChartAxisScale(double lo, double hi, int max_ticks, const ChartAxis& axis);

// A value as a number format shows it: "General", decimals ("0.00"),
// thousands ("#,##0"), percent ("0%"), and literal text before and after
// the digits ("$#,##0", "0.0 \"kg\""). "." is the decimal point.
std::string FormatChartNumber(double value, std::string_view format);

}  // namespace ppt
