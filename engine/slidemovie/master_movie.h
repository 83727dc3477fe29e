// The background movies of the masters: the player shows every slide movie
// over the movie of the slide's master, made once per publish from the
// master's background (one picture) and its drawn shapes (one sprite each).
//
// From version 10 of the presentation program on, every design d has
// "bgsm<d>.swf" (its slide master) and, when it has a title master,
// "bgtm<d>.swf"; before version 10 the presentation's masters give
// "bgsm1.swf" and "bgtm1.swf". The background pictures ("SWFSM<d>.PNG" and
// "SWFTM<d>.PNG") are drawn on scratch slides appended to the presentation
// and removed again, each as its movie is written, and go to the writer in
// memory.
#pragma once

#include <filesystem>

#include "engine/slidemovie/neighbours.h"
#include "engine/support/publish_state.h"
#include "platform/ppt/ppt.h"

namespace tsy {

// Writes the scratch background pictures of every master into folder, each
// from a blank scratch slide (a title-layout one with its placeholders
// removed, for a title master) that does not show the master's shapes. The
// presentation keeps the slides it had. A picture that fails is traced and
// missing.
void ExportMasterImages(ppt::Presentation& presentation, const std::filesystem::path& folder);

// Writes the background movies into the run's SWF folder (state.SWFPath is set
// from GetSWFPath), with the slide size W × H points: stage W × 16 by H × 16;
// the background sprite "BGSMaster" or "BGTMaster" centred, holding the
// picture "BGSMasterImg"/"BGTMasterImg" of W × 16 / 20 by H × 16 / 20 pixels
// at compression quality.CType (left out when its picture is missing); then
// the master's drawn shapes through sprites.CreateGroupSprite; and one hold
// animation per sprite name, the background sprite's last. Progress goes to "prgMinor" (and
// "lblMinor" before version 10); state.CurrentSlideIndex is -2 while a title
// master's movie is written, -1 while a slide master's, and stays -1. Movies
// that are not written are recorded in state.failures; a writer that cannot
// be created is reported by a message box.
void CreateMasterSWF(PublishState& state, ppt::Presentation& presentation,
                     const ImageQualitySettings& quality, ShapeSprites& sprites);

}  // namespace tsy
