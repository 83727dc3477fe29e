// The head of presentation.xml: declaration, <Presentation>, the program
// line, the file name, the LMS properties (and completion words), and the
// built-in properties with the presentation-level presenter.
#pragma once

#include <string>
#include <string_view>

#include "engine/export/export_options.h"
#include "engine/slidemovie/neighbours.h"
#include "engine/support/publish_state.h"
#include "platform/ppt/ppt.h"

namespace tsy {

// Appends the head's lines to state.PresentationLines. Each line is its own
// step: one whose value cannot be read is left out (traced) and the next
// follows. The presenter's card is copied into the project folder.
void ExportPresentationProperties(PublishState& state, ppt::Presentation& presentation,
                                  const ExportOptions& options, SlideTimingAndMasters& presenters);

// A creation date as "yyyy-mm-dd hh:mm:ss", or "yyyy-mm-dd" at midnight,
// from the stored form "yyyy-mm-ddThh:mm:ss…"; "" when it is no such date.
std::string CreationDateText(std::string_view stored);

}  // namespace tsy
