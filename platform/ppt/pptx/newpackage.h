// Writing slides and whole packages from the model (internal to the module).
#pragma once

#include <functional>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/ppt/ppt.h"
#include "platform/ppt/pptx/package.h"
#include "platform/ppt/pptx/zip_parts.h"

namespace pptx {

// A free part name: stem + number + ext ("ppt/tags/tag" 3 ".xml").
using PartNamer = std::function<std::string(const std::string& stem, const std::string& ext)>;

// Makes a relationship from an existing part: (type, target part) -> its id.
using RelMaker = std::function<std::string(const std::string& type, const std::string& part)>;

// Shapes appended to the shape tree of a slide part that exists already
// (tree: its p:spTree, whose part binds the prefixes p, a and r).
// Controls among them join the cSld's control list (tree's parent).
struct NewShapes {
  std::vector<NewPart> parts;  // pictures, tag lists, control properties
  std::vector<std::pair<const ppt::Tags*, std::string>> tag_parts;
  std::vector<std::pair<const ppt::Shape*, std::string>> control_parts;
};
NewShapes WriteShapes(const std::vector<ppt::ShapePtr>& shapes, pugi::xml_node tree, const std::string& slide_part,
                      const PartNamer& new_part, const RelMaker& rel);

struct NewSlide {
  std::string part;
  std::vector<NewPart> parts;  // the slide, its relationships, pictures, tag lists
  std::vector<std::pair<const ppt::Tags*, std::string>> tag_parts;
  std::vector<std::pair<const ppt::Shape*, std::string>> control_parts;
};

// One slide as the parts of a package, using layout_part as its layout.
NewSlide WriteSlideParts(ppt::Slide& slide, const std::string& part, const std::string& layout_part,
                         const PartNamer& new_part);

// A loaded slide's background and master shapes switch written anew into
// its part's root (p:sld) as the model has them; the pictures it needs.
std::vector<NewPart> WriteSlideLook(ppt::Slide& slide, pugi::xml_node root,
                                    const std::string& slide_part, const PartNamer& new_part,
                                    const RelMaker& rel);

// The property part of a control (ax:ocx, a property bag) as the model has it.
std::string ControlPartXml(const ppt::Shape& s);

// A whole package for a presentation made in memory.
std::string WriteNewPackage(const ppt::Presentation& p);

// A tag list part, and a custom document properties part.
std::string TagListXml(const std::vector<std::pair<std::string, std::string>>& tags);
std::string CustomPropertiesXml(const std::vector<ppt::DocumentProperty>& props);

}  // namespace pptx
