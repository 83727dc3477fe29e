// The playlist name prompt ("Playlist name"): the name the author types for a new
// playlist or a renamed one, checked to be usable as a folder name as it
// stands. Whether a playlist of that name exists is the page's question.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/prompter.h"

namespace authoring::narration::playlists {

class PlaylistNameModel {
 public:
  explicit PlaylistNameModel(plx::Prompter& prompter, std::string preset = {})
      : prompter_(prompter), text_(std::move(preset)) {}

  // The name exactly as typed, blanks included.
  const std::string& Text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }

  // OK (also Enter in the box): false, with "Cannot be blank." or "Invalid
  // filename!" told, while the name cannot serve; true (the choice made) when
  // it can. Cancel (also Esc) leaves no choice.
  bool Ok();
  bool Choice() const { return choice_; }

 private:
  plx::Prompter& prompter_;
  std::string text_;
  bool choice_ = false;
};

// A name the folder can carry as it stands: none of the characters
//  " + / \ [ ] : ; | = ? * < >, and nothing the file system would change or
// refuse (end blanks, a trailing dot, control characters), as the engine
// requires of the playlists it publishes.
bool IsUsablePlaylistName(std::string_view name);

// Shows a prompt preset with a name; the name confirmed, or nothing.
using NamePrompt = std::function<std::optional<std::string>(const std::string& preset)>;

}  // namespace authoring::narration::playlists
