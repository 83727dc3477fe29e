// The frame every wizard and single-page dialog of the slide objects shares:
// the header's texts (the header movie's variables vTitle, vInstructions,
// vSTEPs, hideSteps), the header's set-up, and the pages of a multi-page
// wizard with its Back and Next buttons. Plain C++: the Qt frame
// (qt/wizard_dialog.h) only shows what this holds.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/translation.h"

namespace authoring::wizards {

// What the header shows.
struct HeaderTexts {
  std::string title{};         // vTitle
  std::string instructions{};  // vInstructions
  std::string steps{};         // vSTEPs: "START", "2 of 3", "FINISH"
  bool hideSteps = false;      // hideSteps "1": single-page dialogs
  bool operator==(const HeaderTexts&) const = default;
};

// The header of a single-page dialog: its title and instruction, steps hidden.
HeaderTexts SinglePageHeader(std::string title, std::string instructions);

// The step indicator of a step page: "2 of 3".
std::string StepText(int step, int steps);

// The header movie's variables as name and value, in the order they are set.
std::vector<std::pair<std::string, std::string>> HeaderVariables(const HeaderTexts& texts);

// How the header is set up.
struct HeaderSetup {
  bool load = false;      // the header movie is loaded (else the header stays empty)
  std::string scaleMode;  // "NoScale" at exactly 96 dpi, else "ExactFit"
};

struct HeaderSetupRequest {
  std::filesystem::path movie{};  // gSmallHeader or gHeader
  double screenDpi = 96;
  // Most dialogs leave the header empty when the movie is no regular file;
  // the narration import loads it whatever the path names.
  bool mustExist = true;
};

// The header's set-up: a path that names no regular file (missing, a folder,
// a FIFO) leaves the header empty.
HeaderSetup SetUpHeader(const HeaderSetupRequest& request);

// The shape of a multi-page wizard.
struct WizardFlow {
  int lastPage = 4;       // pages 0 to lastPage; Next is captioned Finish on the last
  int firstStepPage = 1;  // Back is disabled on it (and never leads before it)
  std::string nextCaption = PLX_TRANSLATE_NOOP("authoring::wizards::WizardDialog", "Next >");
  std::string finishCaption = PLX_TRANSLATE_NOOP("authoring::wizards::WizardDialog", "Finish");
  // The page Back goes to from a page; empty: the page before.
  std::function<int(int page)> previousPage;
  // SetWizMessage: the header's texts on a page.
  std::function<HeaderTexts(int page)> header;
};

// The pages, buttons and header of a multi-page wizard. A page's own checks
// belong to the wizard: it calls Advance or GoTo once they pass.
class WizardFrame {
 public:
  explicit WizardFrame(WizardFlow flow);

  // Shows the page the wizard opens on (nothing hidden before), then PageChange.
  void Open(int page);
  // Next on a page without checks: the following page, then PageChange. On
  // the last page nothing moves (Finish is the wizard's).
  void Advance();
  // Shows another page (a wizard that moves on by itself), then PageChange.
  void GoTo(int page);
  // Sends the author back to a page from anywhere (a check that failed there):
  // as after Back, Back is disabled on the first step page or before it;
  // then PageChange.
  void ReturnTo(int page);
  // Back: ReturnTo the previous page of the flow (Back is disabled when that
  // is the first step page). Nothing while Back is disabled.
  void Back();
  // PageChange: Next's caption, Back enabled after the first step page (never
  // disabled here), and the header texts (SetWizMessage).
  void PageChange();
  // SetWizMessage alone: the header texts for the current page.
  void SetWizMessage();

  int CurrentPage() const { return page_; }
  bool OnLastPage() const { return page_ == flow_.lastPage; }
  bool BackEnabled() const { return backEnabled_; }
  const std::string& NextCaption() const { return nextCaption_; }
  const HeaderTexts& Header() const { return header_; }
  const WizardFlow& Flow() const { return flow_; }
  // A wizard whose first step page depends on its mode.
  void SetFirstStepPage(int page) { flow_.firstStepPage = page; }

  // Told after every change of page, buttons or header (the view binds here).
  void OnChange(std::function<void()> listener);

 private:
  void Changed();

  WizardFlow flow_;
  int page_ = 0;
  bool backEnabled_ = false;  // disabled when the dialog opens
  std::string nextCaption_;
  HeaderTexts header_;
  std::vector<std::function<void()>> listeners_;
};

}  // namespace authoring::wizards
