// The record a load leaves for the saver (internal to the module).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ppt/pptx/pptx.h"

namespace pptx {

// One holder of tags in the package: the presentation, a slide or a shape.
struct TagOwner {
  enum Kind { kPresentation, kSlide, kShape } kind = kPresentation;
  std::weak_ptr<const ppt::SlideBase> slide;  // kSlide
  std::weak_ptr<const ppt::Shape> shape;      // kShape
  std::string part;                           // the part holding the owner's element
  long long shape_id = 0;                     // kShape: cNvPr id in that part
  std::string tags_part;                      // "" while the owner has none
  // The owner's tag-list element names a part it may not write (no tag list,
  // or one another owner holds): the next save gives it a part of its own.
  bool own_tags_part = false;
  std::vector<std::pair<std::string, std::string>> saved;  // the tags as last read or written
  // What else a save writes back when the model changed it since it was last
  // read or written (Remember). kShape: the box of a shape on the page's own
  // tree; a control's properties and the part holding them.
  struct Box {
    double left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Box&) const = default;
  };
  Box saved_box;
  std::string control_part;
  std::map<std::string, std::string> saved_control;
  // kSlide: its own background and whether the master's shapes show on it.
  bool saved_follow_master_background = true;
  bool saved_display_master_shapes = true;
  ppt::FillFormat saved_background;  // without its picture (which may hold the record)
  std::weak_ptr<const void> saved_background_picture;
};

// Takes the owner's box, control properties and slide look as they are now
// for what the package holds (after a load and after each save).
void Remember(TagOwner& owner);

struct LoadRecord {
  Package package;
  std::string presentation_part;
  std::vector<TagOwner> owners;
  std::vector<ppt::DocumentProperty> saved_custom;
  explicit LoadRecord(Package p) : package(std::move(p)) {}
};

}  // namespace pptx
