#include "authoring/core/presenter_cards.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "authoring/core/presenter_card.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"

namespace authoring {

namespace fs = std::filesystem;

namespace {

// Sub-folders of a folder by name without regard to letter case (the engine's order).
plx::Result<std::vector<fs::path>> SubFolders(const fs::path& library) {
  std::vector<fs::path> folders;
  std::error_code ec;
  if (!fs::is_directory(library, ec)) return folders;
  fs::directory_iterator it(library, ec);
  if (ec)
    return plx::Failure{"The folder " + library.string() + " cannot be listed: " + ec.message()};
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec)
      return plx::Failure{"The folder " + library.string() + " cannot be listed: " + ec.message()};
    std::error_code kind;
    if (it->is_directory(kind)) folders.push_back(it->path());
  }
  std::sort(folders.begin(), folders.end(), [](const fs::path& a, const fs::path& b) {
    const std::string la = plx::ToLowerAscii(a.filename().string());
    const std::string lb = plx::ToLowerAscii(b.filename().string());
    return la != lb ? la < lb : a.filename() < b.filename();
  });
  return folders;
}

bool IsUtf8(const std::string& text) { return plx::Utf16ToUtf8(plx::Utf8ToUtf16(text)) == text; }

}  // namespace

std::vector<PresenterCard> ReadPresenterCards(const fs::path& library) {
  std::vector<PresenterCard> cards;
  const plx::Result<std::vector<fs::path>> folders = SubFolders(library);
  if (!folders) {
    plx::Trace("ReadPresenterCards: " + folders.Reason());
    return cards;
  }
  std::set<std::string> seen;  // GUIDs in lower case: the engine finds the first
  for (const fs::path& folder : *folders) {
    const std::optional<PresenterInfo> info = ReadPresenterCard(folder / kPresenterCardFile);
    if (!info) continue;
    PresenterCard card;
    card.Name = info->Name;
    card.GUID = info->GUID;
    card.Folder = folder;
    if (card.GUID.empty() || plx::SafeFileName(card.GUID) != card.GUID || !IsUtf8(card.GUID)) {
      plx::Trace("ReadPresenterCards: card without a usable GUID left out - " + folder.string());
      continue;
    }
    if (!seen.insert(plx::ToLowerAscii(card.GUID)).second) {
      plx::Trace("ReadPresenterCards: second card with GUID " + card.GUID + " left out - " +
                 folder.string());
      continue;
    }
    cards.push_back(std::move(card));
  }
  return cards;
}

bool IsUsablePlaylistName(const std::string& name) {
  return !name.empty() && IsUtf8(name) && plx::Trim(name) == name &&
         plx::SafeFileName(name) == name;
}

plx::Result<std::vector<std::string>> ReadPlaylistNames(const fs::path& library) {
  plx::Result<std::vector<fs::path>> folders = SubFolders(library);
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
