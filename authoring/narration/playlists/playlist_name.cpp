/*
 * Decides whether a typed playlist name can serve as a folder name, and warns the author when it
 * cannot.
 */
#include "authoring/narration/playlists/playlist_name.h"

#include "authoring/core/file_helpers.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"

namespace authoring::narration::playlists {

namespace {

void Warn(plx::Prompter& prompter, std::string text) {
  plx::MessageBoxRequest r;
  r.text = std::move(text);
  r.icon = plx::MessageIcon::Exclamation;
  prompter.MessageBox(r);
}

}  // namespace

bool IsUsablePlaylistName(std::string_view name) {
  return !plx::IsInvalidFileName(name) && plx::SafeFileName(name) == name;
}

bool PlaylistNameModel::Ok() {
  // Trimming serves the blank test alone; the name is then checked and kept untrimmed, so end
  // blanks are refused, not removed.
  if (plx::Trim(text_).empty()) {
    Warn(prompter_, "Cannot be blank.");
    return false;
  }
  if (!IsUsablePlaylistName(text_)) {
    Warn(prompter_, "Invalid filename!");
    return false;
  }
  choice_ = true;
  return true;
}

}  // namespace authoring::narration::playlists
