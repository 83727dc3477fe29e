// Finish of the Flash movie wizard: the movie's shape on the current slide
// (the playing Flash control, the small "flash.png" picture, or a large
// placeholder with its description), the movie copied into the project
// folder, the OVERRIDE_SWF tag family on the shape and TESSALY_SLIDE_PAUSE on
// the slide, then the one-slide show that starts the control.
//
// The new shape comes first: when it cannot be made the author is told and
// nothing changes (the edited movie, its tags and the slide tag stay). An
// edited movie is removed only once its replacement carries its tags.
#pragma once

#include "authoring/wizards/flash_wizard.h"
#include "authoring/wizards/slide_objects.h"

namespace authoring::wizards {

struct FlashInsertion {
  FlashMovieChoice choice;
  ppt::ShapePtr edited;  // the movie being edited; nullptr for a new movie
};

enum class InsertOutcome {
  kInserted,
  kNoSlide,  // no current slide: told, nothing written
  kFailed,   // the shape could not be made: told, nothing changed
};

InsertOutcome InsertFlashMovie(const WizardServices& services, const FlashInsertion& insertion);

// The shape tags of a movie in the order they are written, as name and value.
std::vector<std::pair<std::string, std::string>> FlashMovieTags(const FlashMovieChoice& choice);

// TESSALY_SLIDE_PAUSE for the choice: "1" when the slide waits for the viewer.
std::string FlashSlidePause(const FlashMovieChoice& choice);

inline constexpr std::string_view kFlashControlMissing =
    "Unable to locate the Shockwave Flash ActiveX control. \r\n\r\nIt is not installed or may be "
    "an corrupt installation. Please reinstall ShockWave Flash ActiveX control and then run this "
    "wizard again.";

}  // namespace authoring::wizards
