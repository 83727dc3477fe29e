// The player shell as the colour page and the colour-scheme dialog drive it:
// a scheme is shown by setting "colorXML" and calling "ReColorize"; the
// colour editor is shown by "ShowRarodidez". What the player reports comes
// back as events. Nothing is read back from the movie: the models keep the
// scheme they last gave it and answer "colorXML" from that.
#pragma once

#include <string_view>

#include "authoring/templatemodel/template_editor_model.h"

namespace authoring {

enum class PlayerEvent {
  SlidePlay,          // "TSY_slideplay": the player plays
  BackgroundChanged,  // "TSY_SetBgBolor": the page background colour changed
  ColorizeLoaded,     // "ColorizeLoaded": the colour editor is ready
  CannotPlay,         // no player (no movie, no Flash host): nothing will report
  Other,
};

// The event of an fscommand. Our player reports each slide it plays as
// "tsySlide", which counts as playing.
PlayerEvent PlayerEventOf(std::string_view command);

class PlayerPreview : public TemplatePreview {
 public:
  // Frame label "ShowRarodidez" of the player's root.
  virtual void ShowRarodidez() = 0;
};

}  // namespace authoring
