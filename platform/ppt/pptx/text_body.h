// What a text body's bodyPr says of its frame (margins, wrap, anchor, the
// text's orientation and turn, fitting), with a placeholder's inherited from
// the layout's and the master's, and the shrink an autofit text body was
// given; the capitals a run property names.
#pragma once

#include <pugixml.hpp>

#include <optional>
#include <string_view>
#include <vector>

#include "platform/ppt/ppt.h"

namespace pptx {

struct BodyProperties {
  std::optional<double> margin_left, margin_right, margin_top, margin_bottom;  // points
  std::optional<bool> wrap;
  std::optional<int> anchor;       // MsoVerticalAnchor
  std::optional<int> orientation;  // MsoTextOrientation
  double rotation = 0;             // degrees clockwise
  int auto_size = ppt::ppAutoSizeNone;
  // Sets what the file gives (the rest of the frame stays as it is).
  void ApplyTo(ppt::TextFrame& frame) const;
};

// Each property from the first of own and then inherited (most specific
// first) that gives it; the fitting from the first that names one.
BodyProperties BodyPropertiesOf(const pugi::xml_node& own,
                                const std::vector<pugi::xml_node>& inherited);

// MsoTextCaps of a run property's cap value ("all", "small", "none").
int CapsOf(std::string_view value);

// A text body that the file shrank to fit its box (normAutofit with a
// fontScale and an lnSpcReduction) gets those: every size scaled, the line
// spacing of every paragraph spaced in lines reduced.
void ShrinkToFit(const pugi::xml_node& body_pr, ppt::TextBody& body);

}  // namespace pptx
