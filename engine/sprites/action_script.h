// Click actions as player scripts: the one ActionScript call into the player
// shell that a shape's (or a text run's) mouse-click action becomes, and the
// paragraph a character position lies in.
#pragma once

#include <string>

#include "platform/ppt/ppt.h"

namespace tsy {

// The script of the object's mouse-click action (the mouse-over action is
// never read): "_root.pptHyperGotoNextSlide();" … for the four slide moves,
// "_root.pptHyperGotoSlide(<n>);" for a slide of this presentation (its
// position now, found by the slide id the link records, else the number the
// link recorded when that is a whole number), "_root.pptHyperMailto("…");"
// and "_root.pptHyperUrl("…");" for addresses (escaped as ActionScript
// string content, control characters included), "Mixed" for mixed actions,
// "" for none and every other action. What cannot be read leaves the script
// empty.
std::string GetActionScript(ppt::Shape& shape);
std::string GetActionScript(const ppt::TextRange& range);

// The 1-based number of the paragraph of the shape's text that holds the
// 1-based character position: the first whose Start + Length lies beyond it,
// else the paragraph count (0 without paragraphs). Errors reach the caller.
int GetParagraphOfCharacter(ppt::Shape& shape, int position);

}  // namespace tsy
