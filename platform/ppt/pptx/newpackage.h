// Writing slides and whole packages from the model (internal to the module).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ppt/ppt.h"
#include "platform/ppt/pptx/package.h"

namespace pptx {

struct NewPart {
  std::string name, content_type, data;  // content type "" : covered by a default
};

// A free part name: stem + number + ext ("ppt/tags/tag" 3 ".xml").
using PartNamer = std::function<std::string(const std::string& stem, const std::string& ext)>;

// Makes a relationship from an existing part: (type, target part) -> its id.
using RelMaker = std::function<std::string(const std::string& type, const std::string& part)>;

// Shapes as the XML of a shape tree, for a slide part that exists already.
struct NewShapes {
  std::string xml;
  std::vector<NewPart> parts;  // pictures, tag lists
  std::vector<std::pair<const ppt::Tags*, std::string>> tag_parts;
};
NewShapes WriteShapes(const std::vector<ppt::ShapePtr>& shapes, const std::string& slide_part,
                      const PartNamer& new_part, const RelMaker& rel);

struct NewSlide {
  std::string part;
  std::vector<NewPart> parts;  // the slide, its relationships, pictures, tag lists
  std::vector<std::pair<const ppt::Tags*, std::string>> tag_parts;
};

// One slide as the parts of a package, using layout_part as its layout.
NewSlide WriteSlideParts(ppt::Slide& slide, const std::string& part, const std::string& layout_part,
                         const PartNamer& new_part);

// A whole package for a presentation made in memory.
std::string WriteNewPackage(const ppt::Presentation& p);

}  // namespace pptx
