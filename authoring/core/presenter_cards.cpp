/*
 * Turns the card folders of a library into the entries a dialog can offer. Both readers walk the
 * folders ppt::PresenterCardFolders returns, keep their order, and trace and skip an entry that
 * cannot be used, so one bad folder does not hide the rest. They differ when the library cannot be
 * listed: ReadPresenterCards traces the reason and returns an empty list, while ReadPlaylistNames
 * passes the failure on.
 */
#include "authoring/core/presenter_cards.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/ppt/presenter_card.h"

namespace authoring {

namespace fs = std::filesystem;

namespace {

// Relies on malformed bytes not surviving the trip to UTF-16 and back, so only a text that returns
// byte for byte passes.
bool IsUtf8(const std::string& text) { return plx::Utf16ToUtf8(plx::Utf8ToUtf16(text)) == text; }

}  // namespace

plx::Result<ppt::PresenterInfo> ReadCardOf(const fs::path& folder) {
  const fs::path file = folder / ppt::kPresenterCardFile;
  std::error_code ec;
  // symlink_status does not follow a link, so a link whose target is gone is reported as a link
  // and not as a missing card.
  const fs::file_status status = fs::symlink_status(file, ec);
  if (!fs::exists(status)) return plx::Failure{"it has no " + file.filename().string()};
  if (fs::is_symlink(status)) return plx::Failure{"its card is a link"};
  std::optional<ppt::PresenterInfo> card = ppt::ReadPresenterCard(file);
  if (!card) return plx::Failure{"its card cannot be read"};
  ppt::PresenterInfo nothing;  // what a text without one element of a card reads as
  nothing.AspectRatio.clear();
  if (*card == nothing) return plx::Failure{"its card holds no presenter"};
  return std::move(*card);
}

std::vector<PresenterCard> ReadPresenterCards(const fs::path& library) {
  std::vector<PresenterCard> cards;
  const plx::Result<std::vector<fs::path>> folders = ppt::PresenterCardFolders(library);
  if (!folders) {
    plx::Trace("ReadPresenterCards: " + folders.Reason());
    return cards;
  }
  std::set<std::string> seen;  // GUIDs in lower case: the engine finds the first
  for (const fs::path& folder : *folders) {
    const plx::Result<ppt::PresenterInfo> info = ReadCardOf(folder);
    if (!info) {
      plx::Trace("ReadPresenterCards: " + folder.string() + " left out: " + info.Reason());
      continue;
    }
    PresenterCard card;
    card.Name = info->Name;
    card.GUID = info->GUID;
    card.Folder = folder;
    if (card.GUID.empty() || plx::SafeFileName(card.GUID) != card.GUID || !IsUtf8(card.GUID)) {
      plx::Trace("ReadPresenterCards: card without a usable GUID left out - " + folder.string());
      continue;
    }
    // Only usable GUIDs get here, so a rejected card never blocks a later one. "AB-1" and "ab-1"
    // count as the same GUID, and the first folder in order keeps it.
    if (!seen.insert(plx::ToLowerAscii(card.GUID)).second) {
      plx::Trace("ReadPresenterCards: second card with GUID " + card.GUID + " left out - " +
                 folder.string());
      continue;
    }
    cards.push_back(std::move(card));
  }
  return cards;
}

// Compares the name with its cleaned forms: one that would need any change is refused, not mended.
bool IsUsablePlaylistName(const std::string& name) {
  return !name.empty() && IsUtf8(name) && plx::Trim(name) == name &&
         plx::SafeFileName(name) == name;
}

plx::Result<std::vector<std::string>> ReadPlaylistNames(const fs::path& library) {
  plx::Result<std::vector<fs::path>> folders = ppt::PresenterCardFolders(library);
  if (!folders) return plx::Failure{folders.Reason()};
  std::vector<std::string> names;
  for (const fs::path& folder : *folders) {
    const std::string name = folder.filename().string();
    if (!IsUsablePlaylistName(name)) {
      plx::Trace("ReadPlaylistNames: folder name a publish cannot use left out - " + name);
      continue;
    }
    names.push_back(name);
  }
  return names;
}

}  // namespace authoring
