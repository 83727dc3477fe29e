// Custom geometry (a:custGeom) into a freeform's outlines: the adjust values
// and guide formulas evaluated for the shape's size, then each path's
// commands with their points named by number or by guide (internal to the
// module).
#pragma once

#include <pugixml.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ppt/formats.h"

namespace pptx {

// The guides of one geometry: the built-in ones of a w × h box (w, h, l, t,
// r, b, hc, vc, ss, ls, wd2 …, hd2 …, ssd2 …, cd2, cd4 …), then the
// adjust values and guide formulas a file gives, each formula over the
// guides before it ("*/ w adj 100000", "+- r 0 x1", "?: x y z", "at2",
// "cat2", "sat2", "cos", "sin", "tan", "mod", "pin", "min", "max", "abs",
// "sqrt", "val"; angles in 60000ths of a degree).
class Guides {
 public:
  Guides(double w, double h);
  // Evaluates a guide list (avLst, gdLst) in order; a formula it cannot read
  // gives 0.
  void Read(const pugi::xml_node& list);
  // A formula's result; 0 for one that cannot be read.
  double Evaluate(std::string_view formula) const;
  // A guide's value or a number; nullopt for an unknown name.
  std::optional<double> Value(std::string_view name_or_number) const;

 private:
  std::map<std::string, double, std::less<>> values_;
};

// The outlines of a custGeom drawn in a box of w × h EMU, as fractions of
// that box; arcs keep their radii as fractions and their angles in degrees.
// Points and counts are bounded: a point at most a thousand boxes out, at
// most 100,000 steps.
ppt::CustomPath ReadCustomGeometry(const pugi::xml_node& cust, double w, double h);

}  // namespace pptx
