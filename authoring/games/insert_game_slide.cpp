/*
 * Turns a finished game into a slide of the open presentation and reports the slide's id with a
 * status. GameSlide finds the slide of a non-zero id or adds a new one; InsertGameSlide then marks
 * it, empties it, draws the placeholder, adds the title, writes the tags and brings it into view.
 * Errors of the host arrive as exceptions and become either a failure status or a trace line. Only
 * a slide that cannot be obtained or whose id cannot be read ends the work early.
 */
#include "authoring/games/insert_game_slide.h"

#include "authoring/core/active_document.h"
#include "authoring/wizards/placeholder_picture.h"
#include "platform/base/trace.h"
#include "platform/ppt/constants.h"
#include "platform/ppt/text.h"

namespace authoring::games {

namespace {

std::string Why(const std::exception& e) { return e.what(); }

// The slide of the game: the one kept by the wizard, or a new one.
plx::Result<ppt::SlidePtr> GameSlide(ppt::Application& app, std::int32_t slideId) {
  ppt::PresentationPtr deck;
  try {
    deck = app.ActivePresentation();
  } catch (const std::exception& e) {
    return plx::Failure{"no presentation is open (" + Why(e) + ")"};
  }
  if (slideId != 0) {
    plx::Trace("Editing Interaction...");
    ppt::SlidePtr slide;
    try {
      slide = deck->Slides().FindBySlideID(slideId);
    } catch (const std::exception& e) {
      return plx::Failure{"the learning game slide is no longer in the presentation"};
    }
    // The caller deletes the slide's shapes, so a slide that no longer passes as a game slide is
    // refused here, before anything on it is touched.
    if (!IsGameSlide(*slide)) return plx::Failure{"the slide is no longer a learning game slide"};
    return slide;
  }
  plx::Trace("New Interaction...");
  // 0 stands for "no position yet". Slide positions begin at 1, so an exception or a view on
  // something other than a slide leaves 0 for the fallback below.
  int index = 0;
  try {
    const std::shared_ptr<ppt::SlideBase> current = GetActiveSlideObject(*app.ActiveWindow());
    if (const auto shown = std::dynamic_pointer_cast<ppt::Slide>(current)) {
      plx::Trace("New Interaction: Got slide position");
      index = shown->SlideIndex() + 1;
    }
  } catch (const std::exception& e) {
    plx::Trace("New Interaction: no slide in view: " + Why(e));
  }
  try {
    if (index == 0) {
      plx::Trace("New Interaction: Inserting after the last slide");
      // A deck of five slides gives 6, an empty deck gives 1.
      index = deck->Slides().Count() + 1;
    }
    ppt::SlidePtr slide = deck->Slides().Add(index, ppt::ppLayoutTitleOnly);
    // Hiding leaves the count unchanged, so the loop from 1 reaches every shape of the layout.
    for (int i = 1; i <= slide->Shapes().Count(); ++i) slide->Shapes().Item(i)->SetVisible(false);
    return slide;
  } catch (const std::exception& e) {
    return plx::Failure{"the slide could not be added (" + Why(e) + ")"};
  }
}

}  // namespace

InsertedGame InsertGameSlide(ppt::Application& app, const GameSettings& game,
                             std::int32_t slideId) {
  InsertedGame out;
  plx::Result<ppt::SlidePtr> obtained = GameSlide(app, slideId);
  if (!obtained) {
    out.status = plx::Failure{obtained.Reason()};
    return out;
  }
  ppt::Slide& slide = **obtained;
  try {
    out.slideId = slide.SlideID();
  } catch (const std::exception& e) {
    out.status = plx::Failure{"the slide cannot be read (" + Why(e) + ")"};
    return out;
  }
  // A failure is recorded without returning, so the redraw and the remaining tags still get their
  // turn.
  if (!WriteGameId(slide)) out.status = plx::Failure{"the slide's tags could not be written"};

  // The slide is redrawn: its shapes go, the placeholder picture becomes its
  // background, and the title comes back hidden. A step that fails is traced
  // and the next one runs: the tags make the game.
  try {
    if (slide.Shapes().Count() > 0) slide.Shapes().Range().Delete();
  } catch (const std::exception& e) {
    plx::Trace("Interaction: the slide's shapes were not deleted: " + Why(e));
  }
  const std::string type(TypeName(game.type));
  (void)wizards::PutPlaceholderPicture(slide,
                                       {{.text = "Learning Game Placeholder\r\n", .size = 48},
                                        {.text = "Learning Game: " + type + "\r\n",
                                         .size = 40,
                                         .coloured = true,
                                         .rgb = ppt::RGB(0, 0, 255)},
                                        {.text = "Title: " + game.title + "\r\n",
                                         .size = 40,
                                         .coloured = true,
                                         .rgb = ppt::RGB(0, 0, 0)}});
  try {
    const ppt::PageSetup& page = slide.Owner().PageSetup();
    // A left edge of 36 and a width 72 less than the page leave equal margins: a page 720 wide
    // gets a title 648 wide.
    ppt::ShapePtr title =
        slide.Shapes().AddPlaceholder(ppt::ppPlaceholderTitle, 36, 22, page.SlideWidth - 72, 90);
    title->TextFrame()->TextRange().SetText(game.title);
    title->SetVisible(false);
  } catch (const std::exception& e) {
    plx::Trace("Interaction: the title was not added: " + Why(e));
  }

  // The write stands first in the condition so that it runs even after an earlier failure, whose
  // status is then kept.
  if (!WriteGameTags(slide, game) && out.status)
    out.status = plx::Failure{"the slide's tags could not be written"};
  try {
    // A view that cannot move is only traced; the game is already complete and the status stays as
    // it was.
    app.ActiveWindow()->View().GotoSlide(slide.SlideIndex());
  } catch (const std::exception& e) {
    plx::Trace("Interaction: GotoSlide: " + Why(e));
  }
  return out;
}

}  // namespace authoring::games
