/*
 * Puts a Flash movie on the active slide, or replaces or resizes one already there, and records
 * the choice as tags on the shape and the slide. InsertFlashMovie drives the rest: shape first,
 * then the tags and the movie's copy, then removal of the old shape, and last the slide's pause
 * tag and a brief show. The shape comes first because a failure there ends the insertion before
 * any tag is written or the edited shape deleted. Later steps that catch an error trace it and
 * carry on, so the outcome can be kInserted although the copy failed.
 */
#include "authoring/wizards/flash_insertion.h"

#include "authoring/core/host.h"
#include "engine/export/files.h"
#include "engine/support/folders.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/ppt/tags.h"

namespace authoring::wizards {

namespace fs = std::filesystem;

namespace {

using Tags = std::vector<std::pair<std::string, std::string>>;

// Compares the last four characters in lower case, so "Intro.FLV" matches. A shorter path is
// compared whole, because size() - 4 would wrap round and make substr throw.
bool IsFlv(const std::string& path) {
  return plx::ToLowerAscii(path.size() < 4 ? path : path.substr(path.size() - 4)) == ".flv";
}

// WINDOW_SIZE_WIDTH and WINDOW_SIZE_HEIGHT of a new window, and the
// placeholder's size text.
struct WindowSizeText {
  std::string width, height, text;
};

// A custom size passes the choice's text through unparsed: "300" and "200" give "300 X 200". Any
// value without a case of its own counts as full screen, with "0" for both sides.
WindowSizeText WindowSizeOf(const FlashMovieChoice& c) {
  switch (c.windowSize) {
    case 2:
      return {"640", "480", "640 X 480"};
    case 3:
      return {"800", "600", "800 X 600"};
    case 4:
      return {"1024", "768", "1024 X 768"};
    case kCustomWindow:
      return {c.windowWidth, c.windowHeight, c.windowWidth + " X " + c.windowHeight};
    default:
      return {"0", "0", "Full screen"};
  }
}

std::string Container(const FlashMovieChoice& c) {
  return c.playSetting == 0 ? "movieloader" : "inplayer";
}

// Everything the movie's shape needs on the slide.
struct Placement {
  // A reference, so the slide must outlive the Placement; InsertFlashMovie holds the shared_ptr
  // meanwhile.
  ppt::Slide& slide;
  double slideWidth, slideHeight;
  fs::path picture;  // flash.png
};

// The control is created by class name, so this fails where that class is not registered.
// InsertFlashMovie turns the ComError into a message.
ppt::ShapePtr AddFlashControl(ppt::Slide& slide, double left, double top, double w, double h) {
  return slide.Shapes().AddOLEObject(left, top, w, h, std::string(kFlashClassName), false);
}

// The error_code form makes a missing or unreachable picture answer false instead of throwing, so
// MakeShape can fall back to a drawn shape.
bool PictureThere(const fs::path& picture) {
  std::error_code ec;
  return fs::is_regular_file(picture, ec);
}

// The new shape for the choice; raises when it cannot be made.
ppt::ShapePtr MakeShape(const Placement& p, const FlashMovieChoice& c) {
  const double w = plx::Single(plx::Val(c.width)), h = plx::Single(plx::Val(c.height));
  switch (c.display) {
    case FlashDisplay::kSlideArea:
      // Centred: a movie 320 wide on a slide 720 wide starts at (720 - 320) / 2 = 200. A movie
      // wider than the slide gets a negative left edge.
      return AddFlashControl(p.slide, (p.slideWidth - w) / 2, (p.slideHeight - h) / 2, w, h);
    case FlashDisplay::kPresenterPanel:
      // An FLV gets no control in the panel, only a 36 by 36 marker in the top left corner.
      if (!IsFlv(c.movie)) return AddFlashControl(p.slide, 0, 0, w, h);
      // Without its picture the panel movie is marked by a small rectangle.
      if (!PictureThere(p.picture))
        return p.slide.Shapes().AddShape(ppt::msoShapeRectangle, 0, 0, 36, 36);
      return p.slide.Shapes().AddPicture(p.picture, false, true, 0, 0, 36, 36);
    case FlashDisplay::kNewWindow:
      // The position is fixed, not worked out from the slide's size: the picture ends at 714 by
      // 534, just inside a 720 by 540 slide.
      if (PictureThere(p.picture))
        return p.slide.Shapes().AddPicture(p.picture, false, true, 678, 498, 36, 36);
      return p.slide.Shapes().AddShape(ppt::msoShapeRoundedRectangle, 50, 50, p.slideWidth - 100,
                                       p.slideHeight - 100);
  }
  return nullptr;
}

// A property that fails leaves the ones after it unset, but the shape stays and the insertion goes
// on.
void SetUpControl(ppt::Shape& shape, const std::string& movie) {
  try {
    auto& object = shape.OLEFormat().Object;
    object["EmbedMovie"] = "False";
    object["Movie"] = movie;
    object["Playing"] = "True";
  } catch (const std::exception& e) {
    plx::Trace("FlashWiz: the Flash control: " + std::string(e.what()));
  }
}

void Tell(const WizardServices& s, std::string text, plx::MessageIcon icon, std::string caption) {
  plx::MessageBoxRequest r;
  r.text = std::move(text);
  r.icon = icon;
  r.caption = std::move(caption);
  s.Prompter().MessageBox(r);
}

// The one-slide show that starts the new control, with the show settings put back.
void RunOneSlideShow(const WizardServices& s, ppt::Presentation& p, ppt::Slide& slide) {
  if (s.window) s.window->LockUpdates(true);
  ppt::SlideShowSettings& show = p.SlideShowSettings();
  // A copy, since show refers to the presentation's own settings and the lines below overwrite
  // them.
  const ppt::SlideShowSettings saved = show;
  try {
    // Start and end are the same slide, so slide 5 runs as 5 to 5. PowerPoint heeds these two only
    // with the slide range type set below.
    show.StartingSlide = show.EndingSlide = slide.SlideIndex();
    show.ShowType = ppt::ppShowTypeWindow;
    show.RangeType = ppt::ppShowSlideRange;
    p.RunSlideShow();
    s.app->SlideShowWindowExit(1);
  } catch (const std::exception& e) {
    plx::Trace("FlashWiz: the one-slide show: " + std::string(e.what()));
  }
  // Outside the try, so the settings go back even when the show could not run.
  show.ShowType = saved.ShowType;
  show.RangeType = saved.RangeType;
  // A named show is restored by its name; for other range types the first and last slide are put
  // back.
  if (saved.RangeType == ppt::ppShowNamedSlideShow) {
    show.SlideShowName = saved.SlideShowName;
  } else {
    show.StartingSlide = saved.StartingSlide;
    show.EndingSlide = saved.EndingSlide;
  }
  if (s.window) s.window->LockUpdates(false);
}

}  // namespace

// Gives "1" when the slide is to wait. In the slide area, play setting 0 looks at userAdvance and
// other settings look at manual.
std::string FlashSlidePause(const FlashMovieChoice& c) {
  bool waits = false;
  switch (c.display) {
    case FlashDisplay::kSlideArea:
      waits = c.playSetting == 0 ? c.userAdvance : c.manual;
      break;
    case FlashDisplay::kNewWindow:
      waits = c.manual;
      break;
    case FlashDisplay::kPresenterPanel:
      // The panel reads manual the other way round from the other displays: manual set gives "0".
      waits = !c.manual;
      break;
  }
  return waits ? "1" : "0";
}

// Order matters: InsertFlashMovie makes the project copy when it reaches the movie path, so the
// tags listed after that are written once the copy has been tried.
Tags FlashMovieTags(const FlashMovieChoice& c) {
  Tags t;
  const std::string seek = c.playerSeek ? "1" : "0";
  switch (c.display) {
    case FlashDisplay::kSlideArea:
      t = {{std::string(plx::names::tag::kOverrideSwf), "YES"},
           {"CONTAINER", Container(c)},
           {std::string(plx::names::tag::kLoaderBuffer), c.buffer},
           {std::string(plx::names::tag::kTsyPlayer), "YES"},
           {std::string(plx::names::tag::kSwfMoviePath), c.movie}};
      break;
    case FlashDisplay::kPresenterPanel:
      t = {{std::string(plx::names::tag::kWindowSizeHeight), c.windowHeight},
           {std::string(plx::names::tag::kWindowSizeWidth), c.windowWidth},
           {std::string(plx::names::tag::kOverrideSwf), "YES"},
           {"CONTAINER", Container(c)},
           {std::string(plx::names::tag::kLoaderBuffer),
            c.playSetting == 0 ? c.buffer : std::string()},
           {std::string(plx::names::tag::kTsyPlayer), "PANEL"},
           {std::string(plx::names::tag::kSwfMoviePath), c.movie}};
      break;
    case FlashDisplay::kNewWindow: {
      const WindowSizeText size = WindowSizeOf(c);
      t = {{std::string(plx::names::tag::kWindowSizeWidth), size.width},
           {std::string(plx::names::tag::kWindowSizeHeight), size.height},
           {std::string(plx::names::tag::kOverrideSwf), "YES"},
           {std::string(plx::names::tag::kTsyPlayer), "NO"},
           {std::string(plx::names::tag::kSwfMoviePath), c.movie},
           {std::string(plx::names::tag::kTessalyTitle), c.title},
           {"WINDOW_SIZE", std::to_string(c.windowSize)},
           {std::string(plx::names::tag::kTessalyLayerTiming), c.timing},
           {std::string(plx::names::tag::kTessalyPlayerSeek), seek}};
      // Returns early because this list already holds the title, timing and seek tags that the
      // shared tail would add again.
      return t;
    }
  }
  t.insert(t.end(), {{std::string(plx::names::tag::kTessalyTitle), c.title},
                     {std::string(plx::names::tag::kTessalyLayerTiming), c.timing},
                     {std::string(plx::names::tag::kTessalyPlayerSeek), seek}});
  return t;
}

InsertOutcome InsertFlashMovie(const WizardServices& s, const FlashInsertion& insertion) {
  const FlashMovieChoice& c = insertion.choice;
  // From here on s.app is known to be set, since a null one also ends in kNoSlide.
  std::shared_ptr<ppt::Slide> slide = s.app ? ActiveSlide(*s.app) : nullptr;
  if (!slide) {
    Tell(s, std::string(kNoSlideMessage), plx::MessageIcon::Exclamation,
         std::string(plx::kDefaultCaption));
    return InsertOutcome::kNoSlide;
  }
  const auto [slideWidth, slideHeight] = SlideSize(*s.app);
  const Placement place{*slide, slideWidth, slideHeight, s.addinFolder / "flash.png"};

  // The shape first: a kept Flash control resized in place, else a new shape.
  const bool keep = insertion.edited && c.display == FlashDisplay::kSlideArea &&
                    IsFlashControl(*insertion.edited);
  ppt::ShapePtr shape;
  try {
    if (keep) {
      shape = insertion.edited;
      const double w = plx::Single(plx::Val(c.width)), h = plx::Single(plx::Val(c.height));
      // Remembered so that a refused height does not leave the kept control with only its width
      // changed.
      const double oldWidth = shape->Width();
      try {
        shape->SetWidth(w);
        shape->SetHeight(h);
      } catch (...) {
        shape->SetWidth(oldWidth);
        throw;
      }
    } else {
      shape = MakeShape(place, c);
    }
  } catch (const ppt::ComError& e) {
    plx::Trace("FlashWiz: the movie's shape: " + e.description());
    // Picks the message: a missing control is blamed only where the choice calls for one set up
    // with a movie.
    const bool control = c.display != FlashDisplay::kNewWindow && !IsFlv(c.movie);
    Tell(s,
         control ? std::string(kFlashControlMissing)
                 : "Unable to add the Flash movie's placeholder to the slide.",
         plx::MessageIcon::Critical,
         std::string(plx::kDefaultCaption) + " Error # " + std::to_string(e.number()));
    return InsertOutcome::kFailed;
  } catch (const std::exception& e) {
    plx::Trace("FlashWiz: the movie's shape: " + std::string(e.what()));
    Tell(s, "Unable to add the Flash movie to the slide.", plx::MessageIcon::Critical,
         std::string(plx::kDefaultCaption));
    return InsertOutcome::kFailed;
  }
  const bool control = c.display != FlashDisplay::kNewWindow && !IsFlv(c.movie);
  if (control) SetUpControl(*shape, c.movie);

  // The tags, with the copy made after SWF_MOVIE_PATH: under a name no other
  // object of the deck uses, named by SWF_MOVIE_COPY where it is not the
  // movie's own.
  for (const auto& [name, value] : FlashMovieTags(c)) {
    SetTag(*shape, name, value);
    if (name != plx::names::tag::kSwfMoviePath) continue;
    const std::string fileName = tsy::TagFileName(c.movie);
    // A movie path without a file name has nothing to copy, but the remaining tags are still
    // written.
    if (fileName.empty()) continue;
    ppt::Presentation& deck = slide->Owner();
    // Both shapes are passed because the edited one is still on the slide and may carry the same
    // movie's name.
    const std::string copyName =
        ProjectCopyName(deck, c.movie, {shape.get(), insertion.edited.get()});
    // A copy named "intro2.swf" for "intro.swf" is recorded. When the names agree, a tag left on a
    // kept control is removed, or it would still name the earlier copy.
    if (copyName != fileName) {
      SetTag(*shape, plx::names::tag::kSwfMovieCopy, copyName);
    } else if (!GetTag(*shape, plx::names::tag::kSwfMovieCopy).empty()) {
      try {
        shape->Tags().Delete(plx::names::tag::kSwfMovieCopy);
      } catch (const std::exception& e) {
        plx::Trace("FlashWiz: " + std::string(e.what()));
      }
    }
    const fs::path target = tsy::GetBasePath(&deck) / copyName;
    if (plx::Status copied = CopyIntoProject(deck, c.movie, target, s.Settings()); !copied)
      plx::Trace("FlashWiz: the movie was not copied: " + copied.Reason());
  }

  // The type test leaves out the flash.png marker, which is a picture and takes no text.
  if (c.display == FlashDisplay::kNewWindow && shape->Type() == ppt::msoAutoShape) {
    try {
      WritePlaceholderText(*shape, {{"Flash Movie Placeholder\r\n", 24},
                                    {"Inserted Movie: " + c.movie + "\r\n", 20, true, 0xFF0000},
                                    {"Displayed in: Separate browser window\r\n", 20, true, 0},
                                    {"Window size: " + WindowSizeOf(c).text, 20, true, 0}});
    } catch (const std::exception& e) {
      plx::Trace("FlashWiz: the placeholder's text: " + std::string(e.what()));
    }
  }

  // The movie is in place: the old shape goes, the slide takes its advance.
  if (insertion.edited && !keep) {
    // Skipped for a kept control, where shape and edited are the same object. If the delete fails,
    // both old and new stay on the slide.
    try {
      insertion.edited->Delete();
    } catch (const std::exception& e) {
      plx::Trace("FlashWiz: the edited movie was not removed: " + std::string(e.what()));
    }
  }
  // This tag belongs to the slide, not the shape, so the latest insertion decides for the whole
  // slide.
  SetTag(*slide, std::string(plx::names::tag::kSlidePause), FlashSlidePause(c));
  // Only a control that SetUpControl has handled is shown, and a failed show does not change the
  // outcome.
  if (control) RunOneSlideShow(s, slide->Owner(), *slide);
  return InsertOutcome::kInserted;
}

}  // namespace authoring::wizards
