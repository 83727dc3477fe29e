/*
 * Follows a library rename or deletion into the open deck's tags. Both entry points run Rewrite,
 * which first looks for the name on the slides and in the presentation's list and leaves the deck
 * untouched if it finds none. Otherwise one pass over the slides replaces the name and rebuilds
 * the ids and the list together, so that they agree.
 */
#include "authoring/narration/playlists/playlist_tags.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/ppt/tags.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"

namespace authoring::narration::playlists {

namespace {

namespace tag = plx::names::tag;

// The presentation's list as stored (at most the count the grid writes).
std::vector<std::string> PresentationList(const ppt::Presentation& deck) {
  std::vector<std::string> names;
  // The stored count is text that may be missing or odd, so it is held between 0 and 10000 before
  // it drives the loop.
  const int count =
      std::clamp(plx::CInt(plx::Val(GetTag(deck, tag::kPresentationPlaylistCount))), 0, 10000);
  for (int n = 1; n <= count; ++n)
    names.push_back(
        GetTag(deck, std::string(tag::kPresentationPlaylistPrefix) + std::to_string(n)));
  return names;
}

// Rewrites every slide's playlist by replace (nullopt: kept as it is) and
// the list and ids from the result; the slides whose playlist went.
std::vector<int> Rewrite(ppt::Presentation& deck, std::string_view name,
                         const std::optional<std::string>& replacement) {
  // Blanks at either end and letter case are ignored on both sides.
  const auto named = [&](std::string_view value) {
    return plx::EqualsNoCase(plx::Trim(value), plx::Trim(name));
  };
  bool affected = false;
  for (const ppt::SlidePtr& slide : deck.Slides().list())
    affected = affected || named(GetTag(*slide, tag::kPlaylist));
  for (const std::string& listed : PresentationList(deck)) affected = affected || named(listed);
  if (!affected) return {};

  std::vector<int> lost;
  std::vector<std::string> list;  // in order of first use, compared in any letter case
  int number = 0;
  for (const ppt::SlidePtr& slide : deck.Slides().list()) {
    ++number;
    std::string playlist(plx::Trim(GetTag(*slide, tag::kPlaylist)));
    if (named(playlist)) {
      // An empty replacement means the playlist was deleted, so this slide, counted from 1, is
      // reported as having lost it.
      if (!replacement || replacement->empty()) lost.push_back(number);
      playlist = replacement.value_or("");
      SetTag(*slide, tag::kPlaylist, playlist);
    }
    // Slides playing Jazz, nothing, Rock and jazz get the ids 0, -1, 1 and 0, and the list becomes
    // Jazz, Rock.
    std::string id = "-1";
    if (!playlist.empty()) {
      auto it = std::find_if(list.begin(), list.end(),
                             [&](const std::string& n) { return plx::EqualsNoCase(n, playlist); });
      if (it == list.end()) it = list.insert(list.end(), playlist);
      id = std::to_string(it - list.begin());
    }
    // Slides that never named the playlist get their id written too, because a name leaving the
    // list shifts the places after it.
    SetTag(*slide, tag::kPlaylistId, id);
  }
  SetTag(deck, tag::kPresentationPlaylistCount, std::to_string(list.size()));
  // List tags count from 1 although ids count from 0. Old entries above the new count are not
  // deleted; PresentationList stops at the count.
  for (std::size_t n = 0; n < list.size(); ++n)
    SetTag(deck, std::string(tag::kPresentationPlaylistPrefix) + std::to_string(n + 1), list[n]);
  return lost;
}

}  // namespace

void RenamePlaylistInDeck(ppt::Presentation& deck, std::string_view oldName,
                          std::string_view newName) {
  // The library folder has already been renamed when the page calls this, so a tag error is traced
  // and not passed on.
  try {
    Rewrite(deck, oldName, std::string(newName));
  } catch (const std::exception& e) {
    plx::Trace("Playlist rename: the deck's tags: " + std::string(e.what()));
  }
}

std::vector<int> DropPlaylistFromDeck(ppt::Presentation& deck, std::string_view name) {
  try {
    return Rewrite(deck, name, std::string());
  } catch (const std::exception& e) {
    plx::Trace("Playlist delete: the deck's tags: " + std::string(e.what()));
    // To the caller this looks the same as a deck that did not name the playlist.
    return {};
  }
}

}  // namespace authoring::narration::playlists
