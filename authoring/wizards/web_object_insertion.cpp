/*
 * Turns the finished choices of the web object wizard into shapes, tags and a folder copy.
 * InsertWebObject runs the steps in order: MakePlaceholder draws on the active slide, Describe
 * writes the text, WebObjectTags supplies the tags, and CopyLocalFolder comes last. A missing
 * slide or a failed placeholder ends the work early with a message, while trouble with the text,
 * the grouping, the removal of the old shape or the folder copy is traced and the insertion still
 * counts. WebObjectSize serves both the drawing and the text, so the two agree on the numbers.
 */
#include "authoring/wizards/web_object_insertion.h"

#include "engine/export/files.h"
#include "engine/support/folders.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/trace.h"
#include "platform/ppt/tags.h"

namespace authoring::wizards {

namespace fs = std::filesystem;

namespace {

void Tell(const WizardServices& s, std::string text) {
  plx::MessageBoxRequest r;
  r.text = std::move(text);
  r.icon = plx::MessageIcon::Exclamation;
  s.Prompter().MessageBox(r);
}

// Accepts null and traces a standard exception instead of passing it on. The rollback in
// MakePlaceholder relies on this: a failed delete must not replace the exception about to be
// rethrown.
void RemoveQuietly(const ppt::ShapePtr& shape) {
  if (!shape) return;
  try {
    shape->Delete();
  } catch (const std::exception& e) {
    plx::Trace("WOWiz: a shape was not removed: " + std::string(e.what()));
  }
}

// The placeholder: the web object's shape, and the corner picture inside it.
struct Placeholder {
  // The shape that takes the tags: the group when grouping worked, otherwise the lone rectangle or
  // picture.
  ppt::ShapePtr object;
  ppt::ShapePtr rectangle;  // the shape that carries the description, if any
};

// Draws one of three forms. A new window gets the picture alone or, without a picture file, a
// rectangle 50 points inside the slide's edges. The player gets a centred rectangle of the chosen
// size, grouped with the picture if there is one. For 400 x 300 on a 720 x 540 slide the rectangle
// starts at 160, 120 and the picture at 160 + 400 - 51 = 509, 120 + 300 - 51 = 369.
Placeholder MakePlaceholder(ppt::Slide& slide, const WebObjectChoice& c, double slideWidth,
                            double slideHeight, const fs::path& picture) {
  std::error_code ec;
  // The error_code overload does not throw, so a picture that is missing or cannot be examined
  // just selects the form without one.
  const bool withPicture = fs::is_regular_file(picture, ec);
  ppt::Shapes& shapes = slide.Shapes();
  Placeholder p;
  if (c.display == kInNewWindow) {
    if (withPicture) {
      p.object = shapes.AddPicture(picture, false, true, 678, 498, 36, 36);
    } else {
      p.object = p.rectangle =
          shapes.AddShape(ppt::msoShapeRectangle, 50, 50, slideWidth - 100, slideHeight - 100);
    }
    return p;
  }
  const auto [w, h] = WebObjectSize(c);
  p.object = p.rectangle =
      shapes.AddShape(ppt::msoShapeRectangle, (slideWidth - w) / 2, (slideHeight - h) / 2, w, h);
  if (!withPicture) return p;
  ppt::ShapePtr corner;
  try {
    corner =
        shapes.AddPicture(picture, false, true, p.rectangle->Left() + p.rectangle->Width() - 51,
                          p.rectangle->Top() + p.rectangle->Height() - 51, 36, 36);
  } catch (...) {
    // Takes the rectangle back off the slide, so that the failure reported by InsertWebObject
    // leaves no half-made placeholder.
    RemoveQuietly(p.rectangle);
    throw;
  }
  SetTag(*corner, std::string(plx::names::tag::kOverride), "YES");
  try {
    // The two shapes themselves: z-order positions also count the items of
    // groups already on the slide, so they would name other shapes.
    p.object = ppt::ShapeRange({p.rectangle, corner}).Group();
  } catch (const std::exception& e) {
    // Without a group p.object is still the rectangle set above, which then takes the tags, and
    // the picture stays a separate shape.
    plx::Trace("WOWiz: the placeholder was not grouped: " + std::string(e.what()));
  }
  return p;
}

void Describe(ppt::Shape& rectangle, const WebObjectChoice& c) {
  const auto [w, h] = WebObjectSize(c);
  WritePlaceholderText(
      rectangle,
      {{"Web Object Placeholder\r\n", 20},
       {"Address:" + c.url + "\r\n", 18, true, 0xFF0000},
       {std::string("Displayed in: ") +
            (c.display == kInPlayer ? "Tessaly Player" : "Separate browser window") + "\r\n",
        18, true, 0},
       {"Window size:" + plx::NumberToText(w) + " X " + plx::NumberToText(h), 18, true, 0}});
}

// Does nothing for a web address or a folder that is not there. A failed copy is traced and told
// to the author, but the placeholder already on the slide stays.
void CopyLocalFolder(const WizardServices& s, ppt::Slide& slide, const std::string& url) {
  if (!tsy::IsLocalFolderAddress(url)) return;
  const fs::path source = tsy::TagPath(url);
  if (!tsy::IsPlainFolder(source)) return;
  const fs::path target =
      tsy::GetBasePath(&slide.Owner()) / ("webobject_slide_" + std::to_string(slide.SlideID()));
  if (plx::Status copied = ReplaceFolderCopy(slide.Owner(), source, target); !copied) {
    plx::Trace("WOWiz: the web folder was not copied: " + copied.Reason());
    Tell(s,
         "The web object's folder could not be copied into the presentation's project "
         "folder:\r\n\r\n" +
             copied.Reason());
  }
}

}  // namespace

// Option 3 depends on the display, and option 1 shares the default of 720 x 540 with unknown
// values. The option numbers must keep step with the captions in SizeOptionCaptions, where option
// n is entry n - 1.
std::pair<double, double> WebObjectSize(const WebObjectChoice& c) {
  switch (c.sizeOption) {
    case 2:
      return {640, 480};
    case 3:
      return c.display == kInNewWindow ? std::pair{800.0, 600.0} : std::pair{320.0, 240.0};
    case 4:
      return {1024, 768};
    case kCustomSize:
      return {plx::Single(plx::Val(c.width)), plx::Single(plx::Val(c.height))};
    default:
      return {720, 540};
  }
}

// Width and height are written as typed even when a preset is chosen, so the size option tag
// decides whether they count. Prefill reads these tags back: it takes "-1" as on and expects the
// same order of bars.
std::vector<std::pair<std::string, std::string>> WebObjectTags(const WebObjectChoice& c) {
  const auto flag = [](bool on) { return std::string(on ? "-1" : "0"); };
  return {{"WOTITLE", ""},
          {std::string(plx::names::tag::kWebObjectUrl), c.url},
          {std::string(plx::names::tag::kOverrideWebObject), "YES"},
          {std::string(plx::names::tag::kTsyPlayer), c.display == kInPlayer ? "YES" : "NO"},
          {std::string(plx::names::tag::kTessalyLayerTiming), c.timing},
          {std::string(plx::names::tag::kWebObjectWidth), c.width},
          {std::string(plx::names::tag::kWebObjectHeight), c.height},
          {std::string(plx::names::tag::kWebObjectVerb), "0"},
          {std::string(plx::names::tag::kWebObjectSize), std::to_string(c.sizeOption)},
          {std::string(plx::names::tag::kWebObjectMenuBar), flag(c.bars[0])},
          {std::string(plx::names::tag::kWebObjectStatusBar), flag(c.bars[1])},
          {std::string(plx::names::tag::kWebObjectAddressBar), flag(c.bars[2])},
          {std::string(plx::names::tag::kWebObjectToolBar), flag(c.bars[3])},
          {std::string(plx::names::tag::kWebObjectResizable), flag(c.bars[4])},
          {std::string(plx::names::tag::kWebObjectScrollBars), flag(c.bars[5])},
          {std::string(plx::names::tag::kTessalyScaleMode),
           c.display == kInPlayer ? std::to_string(c.scaleMode) : ""}};
}

InsertOutcome InsertWebObject(const WizardServices& s, const WebObjectInsertion& insertion) {
  const WebObjectChoice& c = insertion.choice;
  std::shared_ptr<ppt::Slide> slide = s.app ? ActiveSlide(*s.app) : nullptr;
  if (!slide) {
    Tell(s, std::string(kNoSlideMessage));
    return InsertOutcome::kNoSlide;
  }
  const auto [slideWidth, slideHeight] = SlideSize(*s.app);
  Placeholder p;
  try {
    p = MakePlaceholder(*slide, c, slideWidth, slideHeight, s.addinFolder / "web object.png");
  } catch (const std::exception& e) {
    plx::Trace("WOWiz: the placeholder: " + std::string(e.what()));
    Tell(s, "Unable to add the web object's placeholder to the slide.");
    return InsertOutcome::kFailed;
  }
  if (p.rectangle) {
    try {
      Describe(*p.rectangle, c);
    } catch (const std::exception& e) {
      plx::Trace("WOWiz: the placeholder's text: " + std::string(e.what()));
    }
  }
  // Tagging comes before the removal below, so an exception here leaves the edited object in
  // place.
  for (const auto& [name, value] : WebObjectTags(c)) SetTag(*p.object, name, value);
  if (insertion.edited) RemoveQuietly(insertion.edited);
  // The pause belongs to the slide and not to the shape, so it overwrites what an earlier object
  // set there.
  SetTag(*slide, std::string(plx::names::tag::kSlidePause), c.manual ? "1" : "0");
  CopyLocalFolder(s, *slide, c.url);
  return InsertOutcome::kInserted;
}

}  // namespace authoring::wizards
