// The record a load leaves for the saver (internal to the module).
#pragma once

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
};

struct LoadRecord {
  Package package;
  std::string presentation_part;
  std::vector<TagOwner> owners;
  std::vector<ppt::DocumentProperty> saved_custom;
  explicit LoadRecord(Package p) : package(std::move(p)) {}
};

}  // namespace pptx
