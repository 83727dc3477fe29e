// What the picture and group routines share: the scratch slide and pictures
// of shapes written to a file of ours.
#pragma once

#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sprites/shape_routines.h"
#include "platform/ppt/ppt.h"

namespace tsy::sprites {

// A line of the engine's Trace.log, written while the engine logs there.
void LogStep(std::string_view message);

// "<number>.<description>." of an error, as the error lines of Trace.log
// give it (0 for an error without a number).
std::string ErrorNumberText(const std::exception& e);

// Whether the presentation program is 2002 or later (its Version above 9); an
// unreadable version counts as not.
bool IsXPOrLaterApp(const ppt::Context& context);
bool IsXPOrLaterApp(const ppt::Shape& shape);
bool IsXPOrLaterApp(const ppt::SlideBase& page);

// A blank slide appended to the presentation holding a page, for one piece
// of work, and deleted again when the object goes away (a failed delete is
// tried twice more, then traced). The constructor throws ppt::ComError when
// the slide cannot be added.
class ScratchSlide {
 public:
  explicit ScratchSlide(ppt::SlideBase& page);
  ~ScratchSlide();
  ScratchSlide(const ScratchSlide&) = delete;
  ScratchSlide& operator=(const ScratchSlide&) = delete;

  ppt::Slide& slide() { return *slide_; }
  // Gives the slide the colour scheme of the page and, on 2002 and later, its
  // design, so that scheme colours draw as they do there.
  void TakeLookOf(ppt::SlideBase& page);

 private:
  ppt::SlidePtr slide_;
};

// The slide or master that holds a shape; throws ppt::ComError for a shape
// that no page holds.
ppt::SlideBase& PageOf(const ppt::Shape& shape);

// Writes a picture of the shapes together to the target: PNG (or the pixels
// in memory) on 2002 and later; on 97 and 2000 the shapes go to the emptied
// clipboard (CopyPictureToClipboard) and its metafile to the file. With no
// file nothing is written: on 97 and 2000 the clipboard still holds the
// picture. At most twice the slide's pixel size per side (traced when smaller
// than the shapes' extent). Throws ppt::ComError when a step fails; nothing
// is left at the target then. A PNG gets the pixel size given when it has one.
void WritePicture(const std::vector<ppt::ShapePtr>& shapes, const PictureTarget& target,
                  PicturePixels pixels = {});

// The shapes on the emptied clipboard, with their picture drawn as the page
// draws them, as the presentation program makes it when shapes are copied.
void CopyPictureToClipboard(const std::vector<ppt::ShapePtr>& shapes);

// Empties the clipboard when the picture was not made, so that no earlier
// clipboard picture can stand in for it.
class ClipboardGuard {
 public:
  explicit ClipboardGuard(const ppt::Shape& shape) : app_(shape.ctx().app) {}
  ~ClipboardGuard();
  ClipboardGuard(const ClipboardGuard&) = delete;
  ClipboardGuard& operator=(const ClipboardGuard&) = delete;
  void Done() { done_ = true; }

 private:
  ppt::Application* app_;
  bool done_ = false;
};

}  // namespace tsy::sprites
