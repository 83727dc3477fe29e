// A deck with every kind of element presentation.xml holds, every free text
// and tag value taken from one table, so the same deck serves the golden file
// (plain texts) and the hostile-text run (texts no writer may trust).
#pragma once

#include <map>
#include <string>

#include "engine/export/tests/export_world.h"

namespace tsy::testing {

// The texts of the deck by position name ("subject", "slideTitle", …).
using DeckTexts = std::map<std::string, std::string>;

// The plain texts of the golden file.
DeckTexts PlainTexts();

// Builds the deck into the world: LMS header with a presentation-level
// presenter, a link and a file attachment, a playlist of one WAV track, an
// ordinary slide with web objects and movies in the player, in a window and
// in the presenter panel, one slide of each game type and a quiz slide.
void BuildGoldenDeck(ExportWorld& world, const DeckTexts& texts);

}  // namespace tsy::testing
