/*
 * Collects publish warnings in a PublishState and words them for display. WarnModelLosses walks
 * the slides and their shapes and sends each recorded loss through Warn, which traces it and
 * appends it, so the list keeps the order of the walk.
 */
#include <string>

#include "engine/support/publish_state.h"
#include "platform/base/trace.h"
#include "platform/ppt/constants.h"

namespace tsy {

void Warn(PublishState& state, PublishWarning warning) {
  // Traced before the move below, which may leave the strings empty.
  plx::Trace("Warning", "slide " + std::to_string(warning.slide), warning.object, warning.text);
  state.warnings.push_back(std::move(warning));
}

// Slide 2, object "Outer" and text "x" give "slide 2: Outer: x"; a slide number of 0 or less, or
// an empty object, drops its part.
std::string DescribeWarning(const PublishWarning& warning) {
  std::string text;
  if (warning.slide > 0) text += "slide " + std::to_string(warning.slide) + ": ";
  if (!warning.object.empty()) text += warning.object + ": ";
  return text + warning.text;
}

namespace {

// A group reports its own losses before its members', and the recursion covers groups within
// groups. Item indexes start at 1.
void WarnShapeLosses(PublishState& state, long slide, ppt::Shape& shape) {
  for (const std::string& what : shape.Losses()) Warn(state, {slide, shape.Name(), what});
  if (shape.Type() != ppt::msoGroup) return;
  ppt::Shapes& items = shape.GroupItems();
  for (int i = 1; i <= items.Count(); ++i) WarnShapeLosses(state, slide, *items.Item(i));
}

}  // namespace

void WarnModelLosses(PublishState& state, ppt::Presentation& presentation) {
  ppt::Slides& slides = presentation.Slides();
  for (int s = 1; s <= slides.Count(); ++s) {
    ppt::Slide& slide = *slides.Item(s);
    for (const std::string& what : slide.Losses()) Warn(state, {s, "", what});
    ppt::Shapes& shapes = slide.Shapes();
    for (int i = 1; i <= shapes.Count(); ++i) WarnShapeLosses(state, s, *shapes.Item(i));
  }
}

}  // namespace tsy
