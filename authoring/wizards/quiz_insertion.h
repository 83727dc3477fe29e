// Finish of the quiz package wizard: the quiz slide (a placeholder picture as
// its own background, a hidden title holding the quiz's title), its tags
// (EXZ_*, OVERRIDE_EX, TSY_PLAYER, INTERACTION_ID, TESSALY_SLIDE_PAUSE) and the
// package's copy in the project folder, as the engine reads them at publish.
#pragma once

#include <string>
#include <string_view>

#include "authoring/wizards/slide_objects.h"
#include "platform/base/result.h"

namespace authoring::wizards {

// The finish actions' list entries below the slides: 0 "Closes window",
// 1 "Goes to URL", 2 next slide, 3 previous slide, then 3 + k slide k.
inline constexpr int kQuizActionUrl = 1;
inline constexpr int kQuizActionFirstSlide = 4;

// The wizard's choices as Finish reads them.
struct QuizChoice {
  std::string package;              // packageEdit
  int passAction = 0;               // passActionList's index
  std::string passUrl = "http://";  // passUrlEdit
  int failAction = 0;
  std::string failUrl = "http://";
  int trap = 0;         // trapList: 0 required, 1 may leave
  int advanceMode = 0;  // advanceModeList
  bool operator==(const QuizChoice&) const = default;
};

struct QuizSlideRequest {
  QuizChoice choice;
  std::string title;     // the quiz's title (insert: read from the package)
  ppt::SlidePtr edited;  // the quiz slide edited; nullptr: a new one is inserted
};

// An address as it is stored: blanks trimmed; one starting with "http://"
// or "https://" (any case) stays, anything else gets "http://" in front.
std::string NormalizeQuizUrl(std::string_view text);

// Inserts the quiz slide after the active window's slide (after the last
// slide when none is shown, a master is shown or the deck has none), or
// rebuilds the edited one (which keeps its title), writes its tags and
// copies the package into the project folder (when it is a regular file;
// a package that already is that copy is left as it is). The placeholder's
// picture is made in a private folder that is removed afterwards. The quiz
// slide, or why none could be made (nothing is written then).
plx::Result<ppt::SlidePtr> InsertQuizSlide(const WizardServices& services,
                                           const QuizSlideRequest& request);

}  // namespace authoring::wizards
