// The outlines of preset shapes, lines and connectors as Cairo paths in the
// shape's own box (0,0)-(w,h), before its turn and flips (the renderer places
// the box). Adjustments are read in the model's form: fractions of the box
// from its top-left corner, angles in degrees.
#pragma once

#include <cairo.h>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ppt/ppt.h"

namespace ppt {

using PathPoint = std::pair<double, double>;

// Adds the body's outline. True when it is closed and filled; false for the
// open outlines of lines, connectors and arcs, which are only stroked.
bool PresetPath(cairo_t* cr, const Shape& s, double w, double h);
// Adds one outline of a freeform.
void OutlinePath(cairo_t* cr, const PathOutline& o, double w, double h);
// Whether the body's outline is stroked (line callouts without a border are
// only filled).
bool StrokesBody(const Shape& s);
// Adds the lines stroked over the body and never filled: a line callout's
// leader through the points its adjustments place, and its accent bar. False
// when the shape has none.
bool LeaderPath(cairo_t* cr, const Shape& s, double w, double h);
// The points a line or connector runs through from its begin to its end (a
// curve's control polygon): an elbow's chain of one to five segments as its
// adjustment count gives it, nothing for a count above three.
std::vector<PathPoint> LinePoints(const Shape& s, double w, double h);

// The outlines of the presets beyond the basic ones (preset_outlines.cpp):
// nullopt when the preset has none there, else whether it is closed and
// filled (brackets and braces are open). With cr null, only says which.
std::optional<bool> MorePresetPath(cairo_t* cr, const Shape* s, int auto_shape_type, double w,
                                   double h);

void Polygon(cairo_t* cr, std::initializer_list<PathPoint> pts);
void EllipsePath(cairo_t* cr, double x, double y, double w, double h);
// A star of `points` points in the w x h box, its inner corners at `inner`
// of the outer radius, the first point at the top.
void StarPath(cairo_t* cr, double w, double h, int points, double inner);

}  // namespace ppt
