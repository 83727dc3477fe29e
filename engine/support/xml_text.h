// Text that goes into the lines of presentation.xml.
//
// Slide titles, slide text, notes and presenter cards come from authors and
// may hold what XML 1.0 cannot carry: control characters, U+FFFE/U+FFFF,
// bytes that are not UTF-8, or "]]>" inside a CDATA section. These helpers
// make one well-formed element line of any text: the forbidden characters are
// dropped, "]]>" is split across two CDATA sections, and every other
// character (emoji and other characters beyond U+FFFF included) is kept as it
// stands. Element names are the writer's own and are not checked.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/escape.h"

namespace tsy {

// The text without what XML 1.0 forbids (platform/base/escape.h).
using plx::XmlCharactersOnly;

// "<name><![CDATA[text]]></name>" on one line; an empty text gives an empty
// CDATA section. "]]>" in the text becomes "]]]]><![CDATA[>".
std::string CdataElement(std::string_view name, std::string_view text);

// "<name>text</name>" with "&", "<" and ">" escaped; an empty text gives
// "<name></name>".
std::string TextElement(std::string_view name, std::string_view text);

// The cleaning of a slide entry's title, text and notes: every vertical tab
// (the line break inside a paragraph) removed, then every CR LF pair made one
// blank. Nothing else changes.
std::string CleanSlideEntryText(std::string_view text);

}  // namespace tsy
