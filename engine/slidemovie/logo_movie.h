// The player's logo movie, "player/logopanel.swf" in the publish folder.
//
// The logo picture is handed over with its size in twips, as the publish
// form's picture control measures a loaded picture (LogoSizeTwips gives that
// size from the image decoder). The picture is placed at its pixel size on
// the screen (TwipsToPixels), and the movie's stage is W × 1.33 by H × 1.33
// SWF units at 96 pixels per inch, scaled with the screen's pixels per inch
// so that it fits the picture on any screen.
#pragma once

#include <filesystem>
#include <optional>

#include "engine/support/publish_state.h"
#include "platform/ppt/ppt.h"

namespace tsy {

// A picture's size in twips.
struct TwipsSize {
  float width = 0;
  float height = 0;
};

// The picture's pixel size on this screen in twips (pixels × 1440 / pixels
// per inch); nullopt when the file cannot be decoded as a picture.
std::optional<TwipsSize> LogoSizeTwips(const std::filesystem::path& logo);

// Writes the logo movie from the picture logo of size twips into the publish
// folder's "player" folder (made when missing) and sets the presentation's
// tags PlayerLogoHeight and PlayerLogoWidth to the picture's pixel size.
// Without the logo file it copies the project folder's stored
// "objects/logos/logopanel.swf" there instead. A movie that is neither
// written nor copied is recorded in state.failures.
void CreateLogoSWF(PublishState& state, ppt::Presentation& presentation,
                   const std::filesystem::path& logo, TwipsSize twips);

}  // namespace tsy
