/*
 * Works out what the user is editing: whether the active presentation may be changed, which slide
 * or master is in view, and where its project folder lies. GetActiveSlideObject hands the window
 * to ObjectInView, which chooses by view type and passes the normal view on to ObjectInPane, where
 * the active pane decides. GetPresentationBaseName reads a custom property, adds it where needed,
 * reads it again and makes the folder. Standard exceptions from the presentation model become
 * nullptr in the slide lookup, while CheckDocumentUsable lets them through.
 */
#include "authoring/core/active_document.h"

#include <array>
#include <exception>
#include <filesystem>
#include <string_view>
#include <variant>
#include <vector>

#include "authoring/core/file_helpers.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"

namespace authoring {
namespace {

void Tell(plx::Prompter& prompter, std::string text) {
  plx::MessageBoxRequest request;
  request.text = std::move(text);
  request.caption = std::string(plx::names::kMessageTitle);
  request.icon = plx::MessageIcon::Critical;
  prompter.MessageBox(request);
}

// ---- Views ------------------------------------------------------------------------------

bool IsMasterView(int view) {
  // The handout master counts as a master view although MasterOfView has no object for it. Without
  // it here, ObjectInPane would fall through and return the slide in view instead of nullptr.
  return view == ppt::ppViewSlideMaster || view == ppt::ppViewTitleMaster ||
         view == ppt::ppViewNotesMaster || view == ppt::ppViewHandoutMaster;
}

std::shared_ptr<ppt::SlideBase> MasterOfView(ppt::Presentation& p, int view) {
  switch (view) {
    case ppt::ppViewSlideMaster:
      return p.SlideMaster();
    case ppt::ppViewTitleMaster:
      return p.TitleMaster();
    case ppt::ppViewNotesMaster:
      return p.NotesMaster();
    default:
      return nullptr;  // the handout master is not in the model
  }
}

std::shared_ptr<ppt::SlideBase> SoleSlide(const std::vector<ppt::SlidePtr>& range) {
  return range.size() == 1 ? range.front() : nullptr;
}

std::shared_ptr<ppt::SlideBase> SlideInSorter(ppt::DocumentWindow& window) {
  // The selection type is tested first, so SlideRange is not requested for a text, shape or empty
  // selection.
  if (window.Selection().Type() != ppt::ppSelectionSlides) return nullptr;
  return SoleSlide(window.Selection().SlideRange());
}

std::shared_ptr<ppt::SlideBase> FirstThumbnail(ppt::DocumentWindow& window) {
  const auto range = window.Selection().SlideRange();
  // Unlike SoleSlide, this accepts several selected thumbnails and takes the first of the range.
  return range.empty() ? nullptr : range.front();
}

std::shared_ptr<ppt::SlideBase> ObjectInPane(ppt::DocumentWindow& window, ppt::Presentation& p) {
  const int pane = GetEffectiveViewType(window);
  if (IsMasterView(pane)) return MasterOfView(p, pane);
  if (pane == ppt::ppViewThumbnails) return FirstThumbnail(window);
  // Every other pane of the normal view, the outline pane included, uses the slide in view, not
  // the selection.
  return window.View().Slide();
}

std::shared_ptr<ppt::SlideBase> ObjectInView(ppt::DocumentWindow& window, ppt::Presentation& p) {
  const int view = window.View().Type;
  if (IsMasterView(view)) return MasterOfView(p, view);
  switch (view) {
    case ppt::ppViewSlide:
    case ppt::ppViewNotesPage:
      return window.View().Slide();
    case ppt::ppViewSlideSorter:
      return SlideInSorter(window);
    case ppt::ppViewOutline:
      return SoleSlide(window.Selection().SlideRange());
    case ppt::ppViewNormal:
      return ObjectInPane(window, p);
    default:
      return nullptr;
  }
}

// ---- The project folder ----------------------------------------------------------------

std::string ReadBaseName(ppt::Presentation& p) {
  try {
    return ppt::PropertyText(p.CustomDocumentProperties().Item(plx::names::kTessalyPathProperty).Value);
  } catch (const std::exception&) {
    return {};
  }
}

// The file's name without its presentation suffix.
std::string DefaultBaseName(ppt::Presentation& p) {
  return plx::ProjectNameFromFileName(GetFileNameFromPath(p.FullName()));
}

// Adds the property; a presentation that has it already refuses, and keeps it.
void AddBaseName(ppt::Presentation& p) {
  try {
    // The name derived from the file is no change of the author's: the deck
    // keeps its saved mark (a later read derives the same name again).
    const bool saved = p.Saved();
    p.CustomDocumentProperties().Add(plx::names::kTessalyPathProperty, false,
                                     ppt::msoPropertyTypeString, DefaultBaseName(p));
    // Reached only when Add succeeded. When Add raises, the catch below skips this, and the
    // caller's next ReadBaseName finds whatever value the presentation already had.
    p.SetSaved(saved);
  } catch (const std::exception&) {
  }
}

}  // namespace

bool CheckDocumentUsable(ppt::Application& app, bool show_message, plx::Prompter& prompter) {
  // The window count comes first because the next test needs an active presentation to ask.
  if (app.WindowCount() == 0) {
    if (show_message) Tell(prompter, "No document windows are open.");
    return false;
  }
  if (app.ActivePresentation()->ReadOnly) {
    if (show_message) Tell(prompter, "This is a read-only presentation cannot proceed.");
    return false;
  }
  return true;
}

int GetEffectiveViewType(ppt::DocumentWindow& window) {
  const int view = window.ViewType();
  return view == ppt::ppViewNormal ? window.ActivePane().ViewType : view;
}

std::shared_ptr<ppt::SlideBase> GetActiveSlideObject(ppt::DocumentWindow& window) {
  try {
    const ppt::PresentationPtr p = window.Presentation();
    // This applies to master views too: a presentation with no slides gives nullptr even while its
    // slide master is shown.
    if (!p || p->Slides().Count() == 0) return nullptr;
    return ObjectInView(window, *p);
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::string GetPresentationBaseName(ppt::Application& app, ppt::Presentation* presentation) {
  ppt::PresentationPtr active;
  ppt::Presentation* p = presentation;
  if (p == nullptr) {
    try {
      active = app.ActivePresentation();
    } catch (const std::exception&) {
      return {};
    }
    p = active.get();
  }
  std::string value;
  // For a given presentation the first read is skipped and Add is simply tried; an existing
  // property refuses it and keeps its value. The read after that therefore returns the stored name
  // in both cases. A deck /work/Intro.pptx without the property gets "Intro", and the result is
  // /work/Intro.
  if (presentation == nullptr) value = ReadBaseName(*p);
  if (value.empty() || presentation != nullptr) AddBaseName(*p);
  const std::string name(plx::Trim(ReadBaseName(*p)));
  // The name is checked before it is joined to a path, so a rejected one creates no folder. The
  // property may already have been added by then.
  if (!plx::IsSafeFileName(name)) {
    plx::Trace("GetPresentationBaseName: not a folder name: ", name);
    return {};
  }
  std::string folder;
  try {
    folder = p->Path();
  } catch (const std::exception&) {
  }
  if (folder.empty()) return name;
  const std::string path = AddPathSeparator(folder) + name;
  std::error_code ec;
  // The error_code overload does not throw for a file system error; it returns false, so
  // MakeDirTree is tried then as well.
  if (!std::filesystem::is_directory(path, ec)) MakeDirTree(path);
  return path;
}

}  // namespace authoring
