// The presenter card file "PresenterInfo.xml": one per card folder of the
// presenters library, written by the Library and Options dialog and read by
// it, the Publish dialog, the slide properties and the engine.
//
// The file is UTF-16LE with a byte-order mark: the declaration line, then
// <PresenterInfo>, Name, Title, Email, Bio, AspectRatio, Filename, GUID, one
// element a line, and </PresenterInfo> with no line end after it. Values are
// stored as they stand (no escaping, no CDATA) and read back as the raw text
// between the literal tags (GetXMLValue: the last closing tag wins). So a
// value that holds a tag of the format would not read back as written: the
// card form refuses such values (ForbiddenCardText).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace ppt {

inline constexpr std::string_view kPresenterCardFile = "PresenterInfo.xml";
// A card file larger than this is no card: it is skipped (traced).
inline constexpr std::uintmax_t kMaxPresenterCardBytes = 1024 * 1024;

struct PresenterInfo {
  std::string Name;
  std::string Title;
  std::string Email;
  std::string Bio;
  std::string AspectRatio = "1";  // "2": stretch; anything else keeps the aspect
  std::string Filename;           // the photo's file name in the card folder; "" none
  std::string GUID;
  bool Stretch() const { return AspectRatio == "2"; }
  bool operator==(const PresenterInfo&) const = default;
};

// The card's text (UTF-8; the file holds it as UTF-16LE).
std::string PresenterCardText(const PresenterInfo& card);
// Writes the card file (UTF-16LE with BOM, replacing an old one only on
// success). False when it could not be written.
bool WritePresenterCard(const std::filesystem::path& file, const PresenterInfo& card);

// The values of a card's text, by the literal tags; a missing element reads
// as "". AspectRatio is the raw text.
PresenterInfo ParsePresenterCard(std::string_view text);
// Reads a card file (BOM decides the encoding; without one, ANSI). nullopt
// for a missing or unreadable file, one that is not a regular file, or one
// larger than kMaxPresenterCardBytes (traced).
std::optional<PresenterInfo> ReadPresenterCard(const std::filesystem::path& file);

// The card folders of a presenter library: its sub-folders by name without
// regard to letter case (the order publishes and dialogs list cards in). A
// missing library has none; one that cannot be listed is a failure.
plx::Result<std::vector<std::filesystem::path>> PresenterCardFolders(
    const std::filesystem::path& library);

// The first tag of the card format that the value holds ("<Bio>",
// "</PresenterInfo>", ...), or "" when the value is safe to store.
std::string ForbiddenCardText(std::string_view value);

}  // namespace ppt
