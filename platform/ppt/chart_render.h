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

// A value as a number format shows it: "General", decimals ("0.00"),
// thousands ("#,##0"), percent ("0%"), and literal text before and after
// the digits ("$#,##0", "0.0 \"kg\""). "." is the decimal point.
std::string FormatChartNumber(double value, std::string_view format);

}  // namespace ppt
