// Interim stand-ins for engine parts that are not in the tree yet: each one
// does the least a publish needs to give a folder that plays, and goes away
// when the real part replaces it in MakePublishSteps().
//
// - InterimPresentationExport: presentation.xml with its head and the slide
//   entries the loop gathers (no references, playlists, quizzes, games or
//   web objects); entry effects named "Appear".
// - InterimEffects: an entrance shows its sprite at its frame, an exit or
//   "Hide" makes it transparent there; nothing moves.
// - InterimOutputs: the folder zip with our zip routine; no e-mail, Word
//   documents or project zip (each traced and reported as not done); the
//   fixed file lists of our LMS template folders.
#pragma once

#include <memory>

#include "engine/publish/publish_steps.h"

namespace tsy {

std::unique_ptr<PresentationExport> MakeInterimPresentationExport();
// state: the run's state, whose MovieFrameRate times the effects.
std::unique_ptr<AnimationEffects> MakeInterimEffects(const PublishState& state);
std::unique_ptr<OutputSteps> MakeInterimOutputs();

}  // namespace tsy
