// Stand-in movies: the small SWF 8 movies of our own that take the place of
// the Flash movies the dialogs show (wizard headers, previews). A movie is a
// list of frames, each with an optional label and an ActionScript text; the
// first frame can register the callbacks through which a Flash view sets and
// reads variables and calls frame labels:
//
//   plxSetVariable(name, value)   sets the root's variable to the text
//   plxGetVariable(name)          the root's variable as text ("" when unset)
//   plxCallLabel(label)           runs the actions of the frame with that label
//
// SWF version 8, because a player gives the external interface only to movies
// of version 8 or later. Scripts go through our own compiler.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/result.h"

namespace rendivex {

struct StandInFrame {
  std::string label;   // frame label ("" none)
  std::string script;  // ActionScript run when the frame is reached ("" none)
};

struct StandInMovie {
  int width = 0, height = 0;  // stage, pixels
  double frameRate = 12;
  unsigned backgroundColor = 0xFFFFFF;    // 0xRRGGBB
  std::vector<StandInFrame> frames = {};  // at least one
};

// The script that registers plxSetVariable, plxGetVariable and plxCallLabel
// on the external interface; put it into the first frame's script.
std::string StandInCallbacksScript();

// Writes the movie ("FWS", version 8, a FileAttributes tag without network
// access first) atomically. Fails with the reason when a script does not
// compile, the movie has no frame or a bad stage, or the file cannot be written.
plx::Status WriteStandInMovie(const std::filesystem::path& path, const StandInMovie& movie);

}  // namespace rendivex
