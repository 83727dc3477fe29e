// Finish of the learning-game wizard: the game becomes a slide. A new game is
// a new title-only slide after the slide in view (after the last slide when
// none is in view, a master for one); an edited game rebuilds its own slide,
// found by SlideID, and only while that slide is still a game slide. The
// slide shows a placeholder picture naming the game as its background, holds
// one hidden title placeholder with the game's title, and carries the game's
// tags; it becomes the slide in view.
#pragma once

#include <cstdint>

#include "authoring/games/game_tags.h"
#include "platform/base/result.h"
#include "platform/ppt/ppt.h"

namespace authoring::games {

struct InsertedGame {
  // The game slide (0 when none was obtained); set also when a later step
  // failed, so that Finish tried again rebuilds it instead of adding another.
  std::int32_t slideId = 0;
  plx::Status status;  // a failure says what the author lost
};

// slideId 0: a new game slide; else the game slide to rebuild.
InsertedGame InsertGameSlide(ppt::Application& app, const GameSettings& game, std::int32_t slideId);

}  // namespace authoring::games
