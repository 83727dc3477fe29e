// How the template readers find values: plain text search, never an XML
// parser. The value scanners are ppt::GetXMLValue / ppt::GetXMLValues (the
// last occurrence wins; positions are wide, so sections past character 32,767
// read like any other). Tag comparisons are exact; only the values tested for
// "true" are lower-cased.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace tsy::templates {

// value(E, S): the text between "<E>" and "</E>" of the last such pair; "".
std::string ValueOf(std::string_view element, std::string_view text);
// The same with other start and end texts (CDATA wrappers, "</enabled><expandmode>").
std::string Between(std::string_view start, std::string_view end, std::string_view text);
// Every value of E in document order.
std::vector<std::string> ValuesOf(std::string_view element, std::string_view text);
// The first value of E, or "" when there is none.
std::string FirstOf(std::string_view element, std::string_view text);
// flag(E, S): value(E, S) in lower case equals "true" (no trimming).
bool FlagOf(std::string_view element, std::string_view text);
bool IsTrue(std::string_view value);
bool Contains(std::string_view text, std::string_view part);
// The text after the first open up to the first close after it (or the end)
// contains "true" in any letter case. The caller tests that open occurs.
bool StretchHasTrue(std::string_view text, std::string_view open, std::string_view close);

// The largest template file read; a larger one counts as unreadable.
inline constexpr std::uintmax_t kMaxTemplateBytes = 16u << 20;

// Whether a text is a player template document (either layout): after an
// optional byte-order mark, XML declaration, comments and blanks, its
// document element starts with a well-formed <playerproperties ...> tag, and
// the text ends with </playerproperties> (comments and blanks after it). The
// format keeps custom texts unescaped, so what lies between is not parsed as
// XML: the document's outline is. The failure says what is wrong.
plx::Status CheckPlayerTemplateText(std::string_view text);

// A template file's whole text (UTF-16 with a byte-order mark, else ANSI).
// A missing, unreadable, oversized or non-regular file is a failure.
plx::Result<std::string> ReadTemplateText(const std::filesystem::path& path);

}  // namespace tsy::templates
