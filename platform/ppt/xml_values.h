// Reading values back from the XML texts the system writes itself, without an
// XML parser, and the short identifier of new presenter cards.
//
// The scanners are part of the format contract: the documents the system
// writes are read back by exactly this behaviour. The last occurrence wins; a
// missing element reads as empty text; tags are compared exactly (letter case
// and attributes included); CDATA markers and white space are kept.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/clock.h"

namespace ppt {

// The value of the last element <open>...</close> of text.
//
// Walks the closing tags from the start. For each, the piece between the end
// of the previous step and the closing tag is cut at the first opening tag
// (when the piece holds none, it is cut at the length of the opening tag
// minus one); then the closing tag and the TWO characters after it are
// skipped. So an element that directly follows another of the same name reads
// as empty text, while one separated by at least one character (a line break)
// reads correctly. Positions count UTF-16 units. Empty tags give "".
std::string GetXMLValue(std::string_view open, std::string_view close, std::string_view text);

// Appends every value to values in document order (not cleared first). Same
// walk as GetXMLValue, skipping ONE character after each closing tag, so
// directly adjacent elements are all read.
void GetXMLValues(std::string_view open, std::string_view close, std::vector<std::string>& values,
                  std::string_view text);

// 12 upper-case hexadecimal digits: the last group of a new GUID's text form.
std::string NewShortGUID(plx::RandomSource& random = plx::DefaultRandom());

}  // namespace ppt
