// Questions about shapes and slides that the presentation model does not
// answer directly: how far a shape really reaches, how its legacy animation
// builds, the order in which a slide's shapes build, all the text of a slide,
// a contrasting colour for linked text, the master's own artwork pasted onto a
// slide, whether a shape's text survives a paste, and the script that opens a
// web object.
//
// Errors: GetShapeVisualBounds, GetContrastColor and GetWebObjectScript let a
// failing member's ppt::ComError reach the caller. The others pass over what
// fails and answer with what they have; a condition that cannot be evaluated
// counts as not met, and a step that fails after changing the presentation is
// undone before they return.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ppt/ppt.h"

namespace tsy {

// How far a shape reaches once its adjustment handles and its shadow are
// counted, in points (single precision).
struct VisualBounds {
  float Left = 0, Top = 0, Right = 0, Bottom = 0;
  // Half of the overhang, by which the text builders shift the shape's text:
  // positive for an overhang to the left (top); negative for one to the right
  // (bottom) when there is none to the left (top); 0 without overhang.
  float HalfOverhangX = 0, HalfOverhangY = 0;
  bool operator==(const VisualBounds&) const = default;
};

// The number of the shape's adjustment values that can be read: all of them,
// or those before the first that fails; -1 when the count cannot be read.
int GetAdjustmentCount(ppt::Shape& shape);

// The shape's box widened by adjustment handles that lie outside it (only for
// shapes with two or more adjustments: odd ones horizontal, even ones
// vertical, mirrored by the flips) and by a visible shadow (left and top by a
// negative offset, right and bottom by the offset's size either way).
VisualBounds GetShapeVisualBounds(ppt::Shape& shape);

// The number of legacy build steps of a shape: 0 when it does not animate, 1
// without a text frame or when all text levels build at once; else one for
// the background (visible fill or line, and the background animates), one per
// paragraph at or above the text level with text, and one for a first
// paragraph with text below the level (shown whole). A failing read ends the
// count with what it reached.
int GetBuildStepCount(ppt::Shape& shape);

// The paragraphs that build on their own, as ":1:3:" (find paragraph n by
// ":" + n + ":"): ":" without text; every paragraph from the 2002 version on;
// before it ":1:" when all levels build at once, the paragraphs counted by
// GetBuildStepCount, or ":" when the shape does not animate. A failing read
// ends the list with what it reached.
std::string TextBuildList(ppt::Shape& shape);

// One legacy build step of a slide.
struct BuildStep {
  std::string shape;          // the shape's name
  int afterEffect = 0;        // 0 none, 1 dim, 2 hide, 3 hide on next click
  std::int32_t dimColor = 0;  // RGB of the dim colour
  bool onClick = true;        // advances on a mouse click, else after advanceTime
  double advanceTime = 0;     // seconds after the step before
  bool operator==(const BuildStep&) const = default;
};

// The slide's legacy build steps in animation order: each animated shape whose
// AnimationOrder lies in 1..shape count, once per build step, with its
// after-effect in the 2002 numbering and how it advances. Empty when nothing animates; nullopt
// when a member fails.
std::optional<std::vector<BuildStep>> GetAnimationOrder(ppt::Slide& slide);

// All text of the page's shapes in order, group items and table cells (row by
// row) included, each text followed by a blank; line breaks and paragraph ends
// become blanks, line feeds go. What cannot be read is passed over (a table
// cell still adds its blank).
std::string AllSlideText(ppt::SlideBase& page);

// A colour for linked text that stands out against what lies behind it (the
// shape's visible fill, else a solid page background): grey (&H969696) on
// white, white on black for black or coloured text, else black.
std::int32_t GetContrastColor(const ppt::TextRange& range);

// Pastes the master's own artwork onto the slide: every shape of the master
// that is not a placeholder and whose text holds no slide-number field (on the
// 97 version no "*" either). Two or more are grouped, and the range holds the
// group; one is the pasted shape. Empty when the master is null, has none, or
// a step fails; a failing step leaves the slide as it was. The caller deletes
// the result once the slide is written. Uses the clipboard.
// master: the page behind the slide, as the slide movie core chooses it.
ppt::ShapeRange NonPHMasterShapes(ppt::Slide& slide, ppt::SlideBase* master);

// Whether the shape's text changes when the shape is pasted: pastes a copy on
// a scratch slide added at the end of the shape's presentation and compares.
// True as well when it cannot tell. The scratch slide is removed on every
// path. Uses the clipboard.
bool TextChangesOnPaste(ppt::Shape& shape);

// The script that opens a web object, from the shape's web-object tags (walked
// in order; a later tag wins):
//   _root.pptHyperMediaObject("<address>", "width=…,height=…,menubar=…,status=…,
//     location=…,toolbar=…,resizable=…,scrollbars=…", "<verb>");
// "" when the address is blank. Tag values enter the strings escaped, so they
// stay string content. features_only: just "menubar=…,…,scrollbars=…".
std::string GetWebObjectScript(ppt::Shape& shape, bool features_only);

}  // namespace tsy
