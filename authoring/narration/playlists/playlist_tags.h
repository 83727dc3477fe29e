// The playlists a deck's tags name: each slide's TESSALY_PLAYLIST and
// TESSALY_PLAYLIST_ID, and the presentation's list PRESENTATION_PLAYLIST_COUNT
// and PRESENTATION_PLAYLIST_n (names in the order of their first slide; a
// slide's id is its playlist's place in that list from 0, "-1" none), as the
// slide grid writes them. A playlist renamed or deleted in the library is
// followed here, so a publish never plays a stale copy or nothing.
#pragma once

#include <string_view>
#include <vector>

#include "platform/ppt/ppt.h"

namespace authoring::narration::playlists {

// Slides and the presentation's list naming oldName (any letter case) name
// newName instead. Nothing changes in a deck that does not name it.
void RenamePlaylistInDeck(ppt::Presentation& deck, std::string_view oldName,
                          std::string_view newName);

// Slides naming the playlist (any letter case) play none; the presentation's
// list and the slides' ids are made again without it. The slide numbers that
// lost their playlist, in order (empty when none named it).
std::vector<int> DropPlaylistFromDeck(ppt::Presentation& deck, std::string_view name);

}  // namespace authoring::narration::playlists
