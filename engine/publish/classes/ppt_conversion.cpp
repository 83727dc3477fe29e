/*
 * Drives a publish from the engine's public object and keeps what became of it. SetPPTInstance
 * comes first, because it notes the security level before overwriting it. ConversionProcess passes
 * that level, the services and an abort check to RunConversion, then stores the outcome and the
 * start page's file name. Standard exceptions stop here and do not reach the caller.
 */
#include "engine/publish/classes/ppt_conversion.h"

#include "engine/publish/run.h"
#include "engine/support/folders.h"
#include "platform/base/trace.h"

namespace tsy {

namespace {
plx::ClassRegistrar registrar{cPPTConversion::kProgId, cPPTConversion::kClsid,
                              [] { return std::make_shared<cPPTConversion>(); }};
}  // namespace

void cPPTConversion::SetPPTInstance(const std::shared_ptr<ppt::Application>& App) {
  Engine().application = App;
  if (!App) return;
  securityFound_ = App->AutomationSecurity;
  handedOver_ = App;
  App->AutomationSecurity = 1;
}

void cPPTConversion::InitializeProgressObjects(PublishForm* PublishForm) { progressForm_ = PublishForm; }

void cPPTConversion::CreateSWFThumbnails(ppt::Presentation& oPres, bool) {
  try {
    PublishState state;
    state.settings = services_.settings;
    state.prompter = services_.prompter;
    state.progress = progressForm_ ? progressForm_->Progress() : nullptr;
    state.SWFPath = GetSWFPath();
    CreateThumbnails(state, oPres, services_.addInFolder.empty() ? GetAddInPath() : services_.addInFolder);
  } catch (const std::exception& e) {
    plx::Trace("Create: Thumbnails Error: " + std::string(e.what()));
  }
}

void cPPTConversion::ConversionProcess(ConversionArguments& Arguments, PublishForm* Form) {
  PublishForm none;
  PublishForm& form = Form ? *Form : none;
  // Listeners get CancelRequested by reference and its value outlives the run, so a set flag also
  // stops a later run unless a listener resets it.
  const AbortCheck abort = [this] {
    events_.Raise([this](ConversionEvents& l) { l.AbortConversion(CancelRequested); });
    return CancelRequested;
  };
  // After SetPPTInstance the application's own level is already 1, so the level found earlier is
  // passed on.
  const auto app = Engine().application;
  const int security = app && handedOver_.lock() == app ? securityFound_ : app ? app->AutomationSecurity : 0;
  try {
    outcome_ = RunConversion(Arguments, form, abort, services_, security);
  } catch (const std::exception& e) {
    outcome_ = {};
    outcome_.accepted = true;
    outcome_.failure = e.what();
  }
  launchFile_ = outcome_.startPage.filename().string();
}

}  // namespace tsy
