// The presenter cards and music playlists of the author's library as the
// dialogs offer them: the Publish dialog's presenter list and the slide
// grid's presenter and playlist lists read them here, in the order the engine
// reads the library (folder names without regard to letter case).
//
// Only what a publish can find is offered. A card without a GUID, or with one
// the engine refuses as a file name, or a second card with a GUID met before
// (the engine finds the first), is left out and traced; so is a playlist
// folder whose name the engine cannot use as a folder name (edge blanks, ":",
// control characters, not UTF-8). Each card is read by ReadCardOf.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/result.h"
#include "platform/ppt/presenter_card.h"

namespace authoring {

struct PresenterCard {
  std::string Name;  // <Name> as stored, not unescaped
  std::string GUID;  // <GUID> as stored
  std::filesystem::path Folder;
};

// The card of a card folder: its "PresenterInfo.xml" read as the engine reads
// it (ppt::ReadPresenterCard). A failure, with its reason, where there is no
// card to offer: the file is missing, a link, no regular file, larger than
// 1 MB or unreadable, or holds nothing of a card (a link to a file under /proc
// reads as empty).
plx::Result<ppt::PresenterInfo> ReadCardOf(const std::filesystem::path& folder);

// The cards of the presenters library: one per card folder holding a
// "PresenterInfo.xml" the engine can use. A missing folder gives none.
std::vector<PresenterCard> ReadPresenterCards(const std::filesystem::path& library);

// The playlist names of the playlists library: its sub-folders whose names a
// publish can find (files are no playlists). A folder that cannot be listed
// is a failure with its reason; a missing one gives none.
plx::Result<std::vector<std::string>> ReadPlaylistNames(const std::filesystem::path& library);

// True when a publish finds a playlist of this name in the library: the name
// is UTF-8, has no edge blanks and is its own safe folder name.
bool IsUsablePlaylistName(const std::string& name);

}  // namespace authoring
