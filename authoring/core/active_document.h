// The document the user works on: whether it can be used, the slide or master
// in the active view, and the presentation's project folder.
#pragma once

#include <memory>
#include <string>

#include "platform/ppt/ppt.h"
#include "platform/ui/prompter.h"

namespace authoring {

// True when a document window is open and the active presentation can be
// written. Otherwise false, after telling the user why when show_message
// ("No document windows are open." / "This is a read-only presentation cannot
// proceed.", critical, "Tessaly Plexivo"). A failing member raises
// (ppt::ComError): the presentation program itself cannot be asked.
bool CheckDocumentUsable(ppt::Application& app, bool show_message,
                         plx::Prompter& prompter = plx::DefaultPrompter());

// The window's view type, or in the normal view that of its active pane.
int GetEffectiveViewType(ppt::DocumentWindow& window);

// The slide or master being worked on in the window: the master of a master
// view (slide, title, notes), the slide in view (slide, notes page, the slide
// pane of the normal view), the one selected slide (slide sorter, outline),
// the first selected thumbnail. nullptr for a presentation without slides,
// several selected slides, other views, the handout master (not in the
// model), or when a member fails.
std::shared_ptr<ppt::SlideBase> GetActiveSlideObject(ppt::DocumentWindow& window);

// The presentation's project folder, without a trailing "/": its folder plus
// the custom property "TessalyPath", which is added (value: the file's name
// without its .ppt, .pps, .pptx, .ppsx, .pptm or .ppsm suffix) when missing
// and not read first when a presentation is given; an existing property keeps
// its value. The folder is made when missing. presentation null: the active
// one. "" when there is none or the property's value is no single file name
// (nothing is made then). A presentation never saved has no folder: the
// result is the value alone and nothing is made.
std::string GetPresentationBaseName(ppt::Application& app,
                                    ppt::Presentation* presentation = nullptr);

}  // namespace authoring
