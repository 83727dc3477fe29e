// Interim stand-ins for engine parts that are not in the tree yet: each one
// does the least a publish needs to give a folder that plays, and goes away
// when the real part replaces it in MakePublishSteps().
//
// - InterimEffects: an entrance shows its sprite at its frame, an exit or
//   "Hide" makes it transparent there; nothing moves.
// - InterimOutputs: the fixed file lists of our LMS template folders (the
//   outputs' own lists name schema files these folders do not hold yet), and
//   the folder zip with our zip routine.
#pragma once

#include <memory>

#include "engine/publish/publish_steps.h"

namespace tsy {

// state: the run's state, whose MovieFrameRate times the effects.
std::unique_ptr<AnimationEffects> MakeInterimEffects(const PublishState& state);
std::unique_ptr<OutputSteps> MakeInterimOutputs();

}  // namespace tsy
