/*
 * Prepares two things a slide movie needs from the presentation: a picture of the slide's bare
 * background, and temporary copies of the master's slide number, footer and date on the slide. The
 * background comes from a duplicate slide that is stripped, exported and deleted, so the original
 * is not altered. The master items are pasted onto the slide itself, one after another, and handed
 * to the caller, who has to delete them. Both jobs run their presentation calls largely through
 * RunStep and hold a scope guard that removes the temporary objects when an exception leaves the
 * function.
 */
#include "engine/slidemovie/slide_background.h"

#include <optional>
#include <string>

#include "engine/slidemovie/master_lookup.h"
#include "engine/slidemovie/movie_steps.h"
#include "engine/support/placeholders.h"
#include "engine/support/system_routines.h"
#include "engine/support/trace_log.h"
#include "platform/base/scope.h"
#include "platform/base/text.h"

namespace tsy {

namespace {

constexpr std::string_view kBackground = "CreateSlideBGJPEG";
constexpr std::string_view kItems = "CopyMasterHeadersFooters";

void LogStep(const std::string& text) {
  if (gTraceToFile) WriteTraceLog(text, false);
}

// Copies the master's item and pastes it onto the slide; null when either
// fails (nothing is pasted when the copy failed).
ppt::ShapePtr PasteCopy(ppt::Shape& item, ppt::Slide& slide) {
  ppt::ShapePtr pasted;
  // Copy and Paste share one step so that a throw from Copy skips Paste, which would otherwise
  // insert whatever was copied before.
  RunStep(kItems, [&] {
    item.Copy();
    pasted = slide.Shapes().Paste().Item(1);
  });
  return pasted;
}

// nullopt means the text could not be read, which callers keep apart from an empty text:
// ApplyTextRule deletes an empty item but leaves an unreadable one alone.
std::optional<std::string> ReadText(ppt::Shape& shape) {
  std::optional<std::string> text;
  RunStep(kItems, [&] { text = shape.TextFrame()->TextRange().Text(); });
  return text;
}

std::optional<std::string> ReadTrimmedText(ppt::Shape& shape) {
  std::optional<std::string> text;
  RunStep(kItems, [&] { text = shape.TextFrame()->TextRange().TrimText().Text(); });
  return text;
}

void Delete(ppt::ShapePtr& shape) {
  // The pointer is cleared only when the deletion worked; otherwise the shape is still on the
  // slide and the caller must keep the means to delete it.
  if (RunStep(kItems, [&] { shape->Delete(); })) shape.reset();
}

void ZOrder(ppt::Shape& shape, int command) {
  RunStep(kItems, [&] { shape.ZOrder(command); });
}

// A pasted footer or fixed date by its trimmed text: deleted when empty or a
// lone "?", behind the slide's shapes when one other character, else as
// pasted. A text that cannot be read leaves it as pasted.
void ApplyTextRule(ppt::ShapePtr& pasted) {
  if (!pasted) return;
  const std::optional<std::string> text = ReadTrimmedText(*pasted);
  if (!text) return;
  // The "?" test comes first because "?" is also a single character and would otherwise be sent to
  // the back. A footer "x" goes behind the shapes, and "Page x" stays where it was pasted.
  if (text->empty() || *text == "?") {
    Delete(pasted);
  } else if (IsOneCharacter(*text)) {
    ZOrder(*pasted, ppt::msoSendToBack);
  }
}

// Whether the slide holds its own placeholder of that type (a slide of a
// .pptx file carries its number, footer and date): the slide shows the item
// there, and a copy of the master's would draw it a second time.
bool HoldsOwn(ppt::Slide& slide, int placeholder_type) {
  return Holds(kItems, [&] {
    for (const ppt::ShapePtr& s : slide.Shapes().list())
      if (s->is_placeholder_raw() && s->PlaceholderFormat().Type == placeholder_type) return true;
    return false;
  });
}

void CopySlideNumber(ppt::SlideBase& master, ppt::Slide& slide, MasterItems& items) {
  const ppt::ShapePtr source = GetSlideNumberShape(master);
  if (!source) return;
  std::optional<int> type;
  RunStep(kItems, [&] { type = source->Type(); });
  if (!type) return;
  // The visibility setting and the slide's own placeholder matter only when the master's item is a
  // placeholder. A number the master holds as an ordinary shape is copied regardless, unlike the
  // footer and date, which need their setting in both cases.
  if (*type == ppt::msoPlaceholder && (!Holds(kItems, [&] {
        return slide.HeadersFooters().SlideNumber.Visible;
      }) || HoldsOwn(slide, ppt::ppPlaceholderSlideNumber))) {
    return;
  }
  items.slideNumber = PasteCopy(*source, slide);
  if (!items.slideNumber) return;
  ppt::Shape& copy = *items.slideNumber;
  // Order matters: the copy goes to the very back first, then up one place on a slide with a
  // background of its own, ending just above the rearmost shape.
  ZOrder(copy, ppt::msoSendToBack);
  if (Holds(kItems, [&] { return !slide.FollowMasterBackground; }))
    ZOrder(copy, ppt::msoBringForward);
  const std::optional<std::string> text = ReadText(copy);
  // An asterisk marks the number field, and the whole text is replaced, not just the asterisk: on
  // slide 12 both "*" and "Page *" become "12". Text without one stays as pasted.
  if (text && text->find('*') != std::string::npos) {
    RunStep(kItems,
            [&] { copy.TextFrame()->TextRange().SetText(std::to_string(slide.SlideNumber())); });
  }
}

void CopyFooter(ppt::SlideBase& master, ppt::Slide& slide, MasterItems& items) {
  const ppt::ShapePtr source = GetFooterShape(master);
  if (!source || !Holds(kItems, [&] { return slide.HeadersFooters().Footer.Visible; })) return;
  if (source->is_placeholder_raw() && HoldsOwn(slide, ppt::ppPlaceholderFooter)) return;
  items.footer = PasteCopy(*source, slide);
  ApplyTextRule(items.footer);
}

void CopyDate(ppt::SlideBase& master, ppt::Slide& slide, MasterItems& items) {
  const ppt::ShapePtr source = GetDateShape(master);
  if (!source || !Holds(kItems, [&] { return slide.HeadersFooters().DateAndTime.Visible; })) return;
  if (source->is_placeholder_raw() && HoldsOwn(slide, ppt::ppPlaceholderDate)) return;
  std::optional<bool> updating;
  RunStep(kItems, [&] { updating = slide.HeadersFooters().DateAndTime.UseFormat; });
  // When it is unknown whether the date updates itself, nothing is pasted, as the two kinds follow
  // different rules.
  if (!updating) return;
  if (*updating) {
    items.date = PasteCopy(*source, slide);
    if (!items.date) return;
    const std::optional<std::string> text = ReadTrimmedText(*items.date);
    if (!text) return;
    // A self-updating date goes behind the slide's shapes whatever its length; the one-character
    // rule of ApplyTextRule is for fixed dates only.
    if (text->empty()) {
      Delete(items.date);
    } else {
      ZOrder(*items.date, ppt::msoSendToBack);
    }
    return;
  }
  // Either the master's item or the slide's own date setting must hold text before anything is
  // pasted. The text is not trimmed here, so a master date of one blank passes, is pasted, and is
  // then deleted by ApplyTextRule, which does trim.
  const bool hasText =
      Holds(kItems, [&] { return !ReadText(*source).value_or("").empty(); }) ||
      Holds(kItems, [&] { return !slide.HeadersFooters().DateAndTime.Text.empty(); });
  if (!hasText) return;
  items.date = PasteCopy(*source, slide);
  ApplyTextRule(items.date);
}

}  // namespace

void CreateSlideBGJPEG(ppt::Slide* slide, const std::filesystem::path& file) {
  if (slide == nullptr) {
    LogStep("Background slide reference invalid.");
    return;
  }
  LogStep("Duplicating background slide.");
  ppt::SlidePtr duplicate;
  RunStep(kBackground, [&] { duplicate = slide->Duplicate(); });
  if (!duplicate) {
    LogStep("Duplicating background slide failed.");
    return;
  }
  const auto remove = [&] { RunStep(kBackground, [&] { duplicate->Delete(); }); };
  // Covers the calls below that run outside RunStep, such as DisplayMasterShapes and SetVisible:
  // if one throws, the duplicate does not stay in the presentation.
  auto removeOnEveryPath = plx::ScopeExit(remove);
  duplicate->DisplayMasterShapes = false;
  LogStep("Deleting shapes on the duplicate slide.");
  ppt::Shapes* shapes = nullptr;
  RunStep(kBackground, [&] { shapes = &duplicate->Shapes(); });
  if (shapes != nullptr && Holds(kBackground, [&] { return shapes->Count() > 0; })) {
    LogStep("Preparing shapes for slide background export.");
    // The shapes are hidden, not deleted, so the list keeps its members while it is walked.
    for (const ppt::ShapePtr& shape : shapes->list()) shape->SetVisible(false);
  }
  LogStep("Exporting duplicate slide image:" + file.string());
  RunStep(kBackground, [&] { duplicate->Export(file, "PNG", 0, 0, ppt::PngCompression::kStored); });
  LogStep("Deleting duplicate slide.");
  // Dismissed before the explicit removal so that the duplicate is deleted once, and ahead of the
  // closing trace line.
  removeOnEveryPath.Dismiss();
  remove();
  LogStep("CreateSlideBGJPEG: Normal exit.");
}

MasterItems CopyMasterHeadersFooters(ppt::Presentation& /*presentation*/, ppt::Slide& slide) {
  MasterItems items;
  // Nothing pasted stays on the slide unless it is handed back.
  auto undo = plx::ScopeExit([&] {
    for (ppt::ShapePtr* item : {&items.slideNumber, &items.footer, &items.date})
      if (*item) (*item)->Delete();
  });
  const std::shared_ptr<ppt::Master> master = GetMasterObject(slide);
  if (master) {
    CopySlideNumber(*master, slide, items);
    CopyFooter(*master, slide, items);
    CopyDate(*master, slide, items);
  }
  // From here the caller owns the pasted shapes. The guard must be dismissed before the return, or
  // it would delete the items being handed back.
  undo.Dismiss();
  return items;
}

}  // namespace tsy
