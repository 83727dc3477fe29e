// A new Office Open XML package from its parts: the zip container that every
// package writer shares (presentations here, documents in platform/word).
#pragma once

#include <string>
#include <vector>

namespace pptx {

struct NewPart {
  std::string name, content_type, data;  // content type "" : covered by a default
};

// The parts, in order, as the bytes of a new zip file; PNG, GIF and JPEG
// parts are stored as they are, the others deflated. Throws PackageError.
std::string ZipParts(const std::vector<NewPart>& parts);

}  // namespace pptx
