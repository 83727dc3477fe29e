// The playlist name prompt (TrackTitle): the name the author types for a new
// playlist or a renamed one, checked to be usable as a folder name as it
// stands. Whether a playlist of that name exists is the page's question.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/prompter.h"

namespace authoring::narration {

class PlaylistNameModel {
 public:
  explicit PlaylistNameModel(plx::Prompter& prompter, std::string preset = {})
      : prompter_(prompter), text(std::move(preset)) {}

  // OK (also Enter in the box): false, with "Cannot be blank." or "Invalid
  // filename!" told, while the name cannot serve; true (the choice made) when
  // it can.
  bool Ok();
  // Cancel (also Esc): no choice.
  void Cancel() { choice_ = false; }
  bool Choice() const { return choice_; }

 private:
  plx::Prompter& prompter_;
  bool choice_ = false;

 public:
  std::string text;  // the name exactly as typed, blanks included
};

// A name the folder can carry as it stands: none of the characters
//  " + / \ [ ] : ; | = ? * < >, and nothing the file system would change or
// refuse (end blanks, a trailing dot, control characters), as the engine
// requires of the playlists it publishes.
bool IsUsablePlaylistName(std::string_view name);

// Shows a prompt preset with a name; the name confirmed, or nothing.
using NamePrompt = std::function<std::optional<std::string>(const std::string& preset)>;

}  // namespace authoring::narration
