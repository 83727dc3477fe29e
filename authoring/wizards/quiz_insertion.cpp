/*
 * Turns the wizard's choices into a quiz slide, new or rebuilt in place. InsertQuizSlide resolves
 * the finish targets, obtains the slide, remembers its title, clears its shapes, paints the
 * placeholder, restores a hidden title, writes the tags and copies the package. The order matters:
 * adding a slide shifts the indexes the targets are given in, and deleting the shapes loses the
 * title's text and box. Once the slide exists, a failed picture, title or package copy is traced
 * and the slide is still returned.
 */
#include "authoring/wizards/quiz_insertion.h"

#include "authoring/core/active_document.h"
#include "authoring/core/file_helpers.h"
#include "authoring/wizards/placeholder_picture.h"
#include "platform/base/names.h"
#include "platform/base/openfile.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/ppt/tags.h"

namespace authoring::wizards {

namespace fs = std::filesystem;

namespace {

// The slide ID of the slide a finish action names (index 4 and up), 0 for none.
std::int32_t TargetSlideId(ppt::Presentation& deck, int action) {
  // Actions below 4 name no particular slide. From there the slide number is the action less 3:
  // action 4 is slide 1 and action 6 is slide 3. The ID is returned because, unlike the index, it
  // stays with the slide when slides are moved.
  if (action < kQuizActionFirstSlide) return 0;
  try {
    return deck.Slides().Item(action - 3)->SlideID();
  } catch (const std::exception& e) {
    plx::Trace("Quiz slide: no slide for action " + std::to_string(action) + ": " + e.what());
    return 0;
  }
}

// The title placeholder's text and box of a slide (empty when it has none).
struct TitleOfSlide {
  std::string text;
  double left = 0, top = 0, width = 0, height = 0;
  // Tells a title that is there but empty from no title at all.
  bool found = false;
};
TitleOfSlide TitleOf(ppt::Slide& slide) {
  TitleOfSlide t;
  try {
    if (!slide.Shapes().HasTitle()) return t;
    ppt::ShapePtr title = slide.Shapes().Title();
    // The whole value is built before it is assigned, so if any of these reads throws, t stays
    // empty with found false.
    t = {title->TextFrame()->TextRange().Text(),
         title->Left(),
         title->Top(),
         title->Width(),
         title->Height(),
         true};
  } catch (const std::exception& e) {
    plx::Trace("Quiz slide: the title cannot be read: " + std::string(e.what()));
  }
  return t;
}

// The new slide: after the slide shown, else after the last one; its
// generated shapes hidden.
ppt::SlidePtr AddQuizSlide(ppt::Application& app) {
  ppt::Presentation& deck = *app.ActivePresentation();
  std::shared_ptr<ppt::Slide> shown = ActiveSlide(app);
  // With slide 3 shown the new one becomes slide 4; with none shown in a deck of five it becomes
  // slide 6, and in an empty deck slide 1.
  const int index = shown ? shown->SlideIndex() + 1 : deck.Slides().Count() + 1;
  // The title-only layout brings a title placeholder, whose box InsertQuizSlide reads before it
  // deletes the shapes.
  ppt::SlidePtr slide = deck.Slides().Add(index, ppt::ppLayoutTitleOnly);
  for (auto& s : slide->Shapes().list()) s->SetVisible(false);
  return slide;
}

// The placeholder drawn, the slide's picture made its own background, the
// drawing removed. A failed picture leaves the master's look.
void PaintPlaceholder(ppt::Slide& slide, const std::string& package) {
  const plx::Status put = PutPlaceholderPicture(
      slide,
      {{"Tessaly Examora Quiz Placeholder - " + GetFileNameFromPath(package, "", true) + "\r\n",
        48}});
  if (!put) plx::Trace("Quiz slide: " + put.Reason());
}

void WriteHiddenTitle(ppt::Slide& slide, const std::string& title, const TitleOfSlide& before) {
  try {
    ppt::ShapePtr shape;
    // The caller has just deleted the shapes, so a title is normally found here only if a deletion
    // failed; it is then reused. Otherwise a placeholder is added in the old title's box, or, when
    // that is unknown, in a band near the top: on a slide of 960 by 540 at left 48, top 21.6, 864
    // wide and 91.8 high.
    if (slide.Shapes().HasTitle()) {
      shape = slide.Shapes().Title();
    } else {
      const double w = slide.Width(), h = slide.Height();
      shape = before.found ? slide.Shapes().AddPlaceholder(ppt::ppPlaceholderTitle, before.left,
                                                           before.top, before.width, before.height)
                           : slide.Shapes().AddPlaceholder(ppt::ppPlaceholderTitle, w * 0.05,
                                                           h * 0.04, w * 0.9, h * 0.17);
    }
    shape->TextFrame()->TextRange().SetText(title);
    // Hidden, the title does not cover the placeholder picture, yet its text stays on the slide,
    // where TitleOf finds it at the next edit.
    shape->SetVisible(false);
  } catch (const std::exception& e) {
    plx::Trace("Quiz slide: the title failed: " + std::string(e.what()));
  }
}

}  // namespace

std::string NormalizeQuizUrl(std::string_view text) {
  const std::string trimmed(plx::Trim(text));
  if (plx::StartsWithNoCase(trimmed, "http://") || plx::StartsWithNoCase(trimmed, "https://"))
    return trimmed;
  return "http://" + trimmed;
}

plx::Result<ppt::SlidePtr> InsertQuizSlide(const WizardServices& services,
                                           const QuizSlideRequest& request) {
  if (!services.app) return plx::Failure{"no presentation program"};
  QuizChoice c = request.choice;
  c.package = std::string(plx::Trim(c.package));
  ppt::Presentation* deck = nullptr;
  try {
    deck = services.app->ActivePresentation().get();
  } catch (const std::exception& e) {
    return plx::Failure{std::string("no presentation: ") + e.what()};
  }
  // Both targets are resolved before AddQuizSlide runs. With slide 2 shown, action 6 means the
  // present slide 3; after the insertion index 3 would be the new quiz slide itself.
  const std::int32_t passTarget = TargetSlideId(*deck, c.passAction);
  const std::int32_t failTarget = TargetSlideId(*deck, c.failAction);

  ppt::SlidePtr slide = request.edited;
  std::string title = request.title;
  if (slide) {
    // An edited quiz keeps the title it had.
    title = TitleOf(*slide).text;
  } else {
    try {
      slide = AddQuizSlide(*services.app);
    } catch (const std::exception& e) {
      plx::Trace("Quiz slide: no slide could be added: " + std::string(e.what()));
      return plx::Failure{std::string("the quiz slide cannot be added: ") + e.what()};
    }
  }
  // Must come before the deletion below, since WriteHiddenTitle needs the box of a title that will
  // be gone by then.
  const TitleOfSlide before = TitleOf(*slide);
  // Item 1 is deleted each time because the remaining shapes move up. An exception ends the loop
  // and leaves the rest of the shapes in place.
  try {
    while (slide->Shapes().Count() > 0) slide->Shapes().Item(1)->Delete();
  } catch (const std::exception& e) {
    plx::Trace("Quiz slide: a shape stays: " + std::string(e.what()));
  }
  PaintPlaceholder(*slide, c.package);
  WriteHiddenTitle(*slide, title, before);

  // Both addresses are normalized and stored whichever actions were chosen, so they are kept even
  // when an action is not "Goes to URL".
  c.failUrl = NormalizeQuizUrl(c.failUrl);
  c.passUrl = NormalizeQuizUrl(c.passUrl);
  if (passTarget) SetTag(*slide, "EXZ_PASS_ACTION_SLIDEID", std::to_string(passTarget));
  if (failTarget) SetTag(*slide, "EXZ_FAIL_ACTION_SLIDEID", std::to_string(failTarget));
  SetTag(*slide, plx::names::tag::kExzUrl, c.package);
  SetTag(*slide, plx::names::tag::kOverrideQuiz, "YES");
  SetTag(*slide, plx::names::tag::kTsyPlayer, "YES");
  SetTag(*slide, plx::names::tag::kExzTrap, std::to_string(c.trap));
  SetTag(*slide, "EXZ_PASS_ACTION", std::to_string(c.passAction));
  SetTag(*slide, "EXZ_PASS_ACTION_URL", c.passUrl);
  SetTag(*slide, "EXZ_FAIL_ACTION", std::to_string(c.failAction));
  SetTag(*slide, "EXZ_FAIL_ACTION_URL", c.failUrl);
  // The slide's own ID serves as the interaction ID, which makes it unique within the deck.
  SetTag(*slide, plx::names::tag::kInteractionId, std::to_string(slide->SlideID()));
  SetTag(*slide, plx::names::tag::kExzAdvanceMode, std::to_string(c.advanceMode));
  SetTag(*slide, plx::names::tag::kSlidePause, "1");

  // The package's copy in the project folder, under a name no other object of
  // the deck uses (EXZ_COPY where it is not the package's own).
  const fs::path package = c.package;
  // With no package named, or one that is not a regular file, only the copy is skipped; the slide
  // and its tags stand.
  if (!c.package.empty() && plx::OpenRegularFile(package)) {
    const std::string base = GetPresentationBaseName(*services.app, deck);
    const std::string own = package.filename().string();
    const std::string name = ProjectCopyName(*deck, package, {slide.get()});
    // A deck never saved has no folder of its own: nothing is copied then.
    if (base.empty() || !fs::path(base).is_absolute() || !plx::IsSafeFileName(name)) {
      plx::Trace("Quiz slide: no project folder for the package copy");
    } else {
      // The tag is written only when the copy's name differs from the package's own. When the
      // names agree, a tag left by an earlier edit is deleted, as it would still point to the
      // former copy.
      if (name != own) {
        SetTag(*slide, plx::names::tag::kQuizPackageCopy, name);
      } else if (!GetTag(*slide, plx::names::tag::kQuizPackageCopy).empty()) {
        try {
          slide->Tags().Delete(plx::names::tag::kQuizPackageCopy);
        } catch (const std::exception& e) {
          plx::Trace("Quiz slide: " + std::string(e.what()));
        }
      }
      if (const plx::Status copied =
              CopyIntoProject(*deck, package, fs::path(base) / name, services.Settings());
          !copied)
        plx::Trace("Quiz slide: the package was not copied: " + copied.Reason());
    }
  }
  // A new quiz slide comes into view, as a new learning game's does.
  if (!request.edited) {
    try {
      services.app->ActiveWindow()->View().GotoSlide(slide->SlideIndex());
    } catch (const std::exception& e) {
      plx::Trace("Quiz slide: GotoSlide: " + std::string(e.what()));
    }
  }
  return slide;
}

}  // namespace authoring::wizards
