/*
 * Turns a player's command string into a PlayerEvent by exact, case-sensitive match; CannotPlay
 * never comes from here.
 */
#include "authoring/templateeditor/player_preview.h"

namespace authoring {

PlayerEvent PlayerEventOf(std::string_view command) {
  if (command == "TSY_slideplay" || command == "tsySlide") return PlayerEvent::SlidePlay;
  if (command == "TSY_SetBgBolor") return PlayerEvent::BackgroundChanged;
  if (command == "ColorizeLoaded") return PlayerEvent::ColorizeLoaded;
  return PlayerEvent::Other;
}

}  // namespace authoring
