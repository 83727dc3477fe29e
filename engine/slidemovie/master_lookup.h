// Which master lies behind a slide, and which background movie the player
// shows behind the slide's own movie.
//
// From version 10 of the presentation program on, a slide's master is its
// design's title master when the design has one and the slide has the title
// layout, else the design's slide master; before version 10 the same choice
// is made on the presentation's one slide master and title master.
#pragma once

#include <memory>
#include <string>

#include "platform/ppt/ppt.h"

namespace tsy {

// The slide's master; null when it cannot be read. A slide whose layout
// cannot be read gets the slide master (a test that cannot be evaluated
// counts as not met). Writes "GetMasterObject: Entry." and "…: Exit." to the
// trace log while gTraceToFile is set.
std::shared_ptr<ppt::Master> GetMasterObject(ppt::Slide& slide);

// The file name of the slide's master background movie: "bgtm<d>.swf" for a
// title master, else "bgsm<d>.swf", d the design's index (1 before version
// 10). Errors of the model reach the caller.
std::string GetBackgroundSWFName(ppt::Slide& slide);

}  // namespace tsy
