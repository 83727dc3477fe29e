// What every dialog's model works with: the one services struct of the
// dialogs. A dialog's own services derive from it and add only what is the
// dialog's own (a view callback, a test seam); the model reaches the
// platform's services through Settings(), Secrets() and Prompter()
// (plx::ui::Services), whose fallbacks are the process-wide defaults.
#pragma once

#include <memory>

#include "authoring/core/library_folders.h"
#include "platform/ppt/ppt.h"
#include "platform/ui/services.h"

namespace authoring {

struct DialogServices : plx::ui::Services {
  std::shared_ptr<ppt::Application> app;  // may be null where a dialog needs none
  LibraryServices library;                // where the author's libraries are

  // The open deck of `app`; nullptr without an application or an open deck.
  ppt::Presentation* ActivePresentation() const;
};

}  // namespace authoring
