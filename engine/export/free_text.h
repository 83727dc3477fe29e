// The two ways free text is made ready for presentation.xml besides the
// CDATA and value helpers of engine/support/xml_text.h.
#pragma once

#include <string>
#include <string_view>

namespace tsy {

// The cleaning of header properties, game slide text and notes: typographic
// characters to plain ones (plx::ReplaceSpecialChars), then the codes 1
// to 38 but the double quote, "[", "]" and the codes 123 to 127 blanked.
// Unlike the dialogs' StripSpecialChars, characters from code 128 up are
// kept, so "Café" and "北京" stay as they are.
std::string CleanedText(std::string_view text);

// Text for a value written without CDATA (game questions, answers, custom
// message): what XML forbids dropped first (the soft line break too, whose
// reference XML would refuse), then escaped with plx::Compression.
std::string EscapedText(std::string_view text);

}  // namespace tsy
