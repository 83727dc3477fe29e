/*
 * Turns a text body's bodyPr attributes into frame settings in two steps. BodyPropertiesOf
 * collects each setting from the most specific element that gives it, leaving most unset when none
 * does, and ApplyTo then copies the set ones onto a frame. ShrinkToFit works apart from these and
 * changes the body's font sizes and line spacing in place.
 */
#include "platform/ppt/pptx/text_body.h"

#include <algorithm>

#include "platform/ppt/pptx/xml.h"

namespace pptx {

namespace {

int AnchorOf(std::string_view v) {
  return v == "ctr" ? ppt::msoAnchorMiddle : v == "b" ? ppt::msoAnchorBottom : ppt::msoAnchorTop;
}

// vert: text turned a quarter downward (vert, eaVert, mongolianVert) or
// upward (vert270); the stacked word-art kinds are read as horizontal.
int OrientationOf(std::string_view v) {
  if (v == "vert" || v == "eaVert" || v == "mongolianVert") return ppt::msoTextOrientationDownward;
  if (v == "vert270") return ppt::msoTextOrientationUpward;
  return ppt::msoTextOrientationHorizontal;
}

}  // namespace

BodyProperties BodyPropertiesOf(const pugi::xml_node& own,
                                const std::vector<pugi::xml_node>& inherited) {
  // own stands first, so its attributes win over inherited ones. Null nodes may stay in the chain
  // because both searches below skip them.
  std::vector<pugi::xml_node> chain{own};
  chain.insert(chain.end(), inherited.begin(), inherited.end());
  const auto attr = [&](const char* key) -> pugi::xml_attribute {
    for (const auto& n : chain)
      if (n && n.attribute(key)) return n.attribute(key);
    return {};
  };
  BodyProperties p;
  // Lengths come in EMU: an lIns of 91440 gives 91440 / 12700 = 7.2 points. An absent attribute
  // leaves the optional empty.
  const auto margin = [&](const char* key, std::optional<double>& into) {
    if (auto a = attr(key)) into = Num(a, kMaxEmu) / kEmuPerPoint;
  };
  margin("lIns", p.margin_left);
  margin("rIns", p.margin_right);
  margin("tIns", p.margin_top);
  margin("bIns", p.margin_bottom);
  if (auto a = attr("wrap")) p.wrap = std::string_view(a.value()) != "none";
  if (auto a = attr("anchor")) p.anchor = AnchorOf(a.value());
  if (auto a = attr("vert")) p.orientation = OrientationOf(a.value());
  // Angles come in 60000ths of a degree, so 5400000 gives 90.
  if (auto a = attr("rot")) p.rotation = Num(a, 21600000.0 * 100) / 60000.0;
  for (const auto& n : chain) {
    if (!n) continue;
    if (Child(n, "spAutoFit")) {
      p.auto_size = ppt::ppAutoSizeShapeToFitText;
      break;
    }
    // An explicit normAutofit or noAutofit ends the search, otherwise an spAutoFit further up the
    // chain would override it.
    if (Child(n, "normAutofit") || Child(n, "noAutofit")) break;
  }
  return p;
}

void BodyProperties::ApplyTo(ppt::TextFrame& frame) const {
  if (margin_left) frame.MarginLeft = *margin_left;
  if (margin_right) frame.MarginRight = *margin_right;
  if (margin_top) frame.MarginTop = *margin_top;
  if (margin_bottom) frame.MarginBottom = *margin_bottom;
  if (wrap) frame.WordWrap = *wrap;
  if (anchor) frame.VerticalAnchor = *anchor;
  if (orientation) frame.Orientation = *orientation;
  // Rotation is no optional: without a rot attribute the frame is set to 0. auto_size is not
  // applied here.
  frame.Rotation = rotation;
}

int CapsOf(std::string_view value) {
  return value == "all" ? ppt::msoAllCaps : value == "small" ? ppt::msoSmallCaps : ppt::msoNoCaps;
}

void ShrinkToFit(const pugi::xml_node& body_pr, ppt::TextBody& body) {
  // Sizes are multiplied in place, so a second call would shrink the text again. A fontScale of
  // 62500 turns 40 points into 25.
  const pugi::xml_node fit = Child(body_pr, "normAutofit");
  if (!fit) return;
  // Thousandths of a percent; a scale outside (0, 100 %] is not one.
  const double scale = Num(fit.attribute("fontScale"), 100000.0, 100000.0) / 100000.0;
  const double reduction = Num(fit.attribute("lnSpcReduction"), 100000.0) / 100000.0;
  if (scale > 0 && scale < 1) {
    for (ppt::Font& f : body.fonts) f.Size *= scale;
    body.default_font.Size *= scale;
  }
  // The reduction is subtracted, not multiplied: 20000 takes spacing 0.9 to 0.7 lines, and 0.1 is
  // the floor.
  if (reduction > 0 && reduction < 1)
    for (auto& p : body.paragraphs)
      if (p.format.LineRuleWithin)
        p.format.SpaceWithin = std::max(p.format.SpaceWithin - reduction, 0.1);
}

}  // namespace pptx
