/*
 * Keeps the page, Back's state, Next's caption and the header texts of a multi-page wizard in
 * step. Open, GoTo and ReturnTo set the page and end in PageChange, which derives the rest from
 * flow_ and then calls the listeners, so a listener sees finished state. The free functions turn
 * header texts into movie variables and decide whether and how the movie loads.
 */
#include "authoring/wizards/wizard_frame.h"

#include <system_error>
#include <utility>

namespace authoring::wizards {

HeaderTexts SinglePageHeader(std::string title, std::string instructions) {
  HeaderTexts texts;
  texts.title = std::move(title);
  texts.instructions = std::move(instructions);
  texts.hideSteps = true;
  return texts;
}

std::string StepText(int step, int steps) {
  return std::to_string(step) + " of " + std::to_string(steps);
}

std::vector<std::pair<std::string, std::string>> HeaderVariables(const HeaderTexts& texts) {
  std::vector<std::pair<std::string, std::string>> v{{"vTitle", texts.title},
                                                     {"vInstructions", texts.instructions}};
  if (texts.hideSteps) {
    v.emplace_back("hideSteps", "1");
  } else {
    v.emplace_back("vSTEPs", texts.steps);
  }
  return v;
}

HeaderSetup SetUpHeader(const HeaderSetupRequest& request) {
  HeaderSetup setup;
  if (request.mustExist) {
    std::error_code ec;
    // The error_code overload makes a path that can't be queried count as no regular file instead
    // of throwing.
    if (request.movie.empty() || !std::filesystem::is_regular_file(request.movie, ec)) return setup;
  }
  setup.load = true;
  setup.scaleMode = request.screenDpi == 96 ? "NoScale" : "ExactFit";
  return setup;
}

WizardFrame::WizardFrame(WizardFlow flow) : flow_(std::move(flow)) {
  nextCaption_ = flow_.nextCaption;
}

void WizardFrame::Open(int page) {
  page_ = page;
  PageChange();
}

void WizardFrame::Advance() {
  if (OnLastPage()) return;
  GoTo(page_ + 1);
}

void WizardFrame::GoTo(int page) {
  if (page < 0 || page > flow_.lastPage) return;
  page_ = page;
  PageChange();
}

void WizardFrame::ReturnTo(int page) {
  if (page < 0 || page > flow_.lastPage) return;
  page_ = page;
  // Must come before PageChange, which only ever enables Back. With firstStepPage 1, ReturnTo(1)
  // clears the flag and PageChange's test 1 > 1 leaves it off.
  if (page_ <= flow_.firstStepPage) backEnabled_ = false;
  PageChange();
}

void WizardFrame::Back() {
  if (!backEnabled_) return;
  // From page 0 without a previousPage this asks for -1, which ReturnTo ignores.
  ReturnTo(flow_.previousPage ? flow_.previousPage(page_) : page_ - 1);
}

void WizardFrame::PageChange() {
  nextCaption_ = OnLastPage() ? flow_.finishCaption : flow_.nextCaption;
  if (page_ > flow_.firstStepPage) backEnabled_ = true;
  if (flow_.header) header_ = flow_.header(page_);
  Changed();
}

void WizardFrame::SetWizMessage() {
  if (flow_.header) header_ = flow_.header(page_);
  Changed();
}

void WizardFrame::OnChange(std::function<void()> listener) {
  listeners_.push_back(std::move(listener));
}

void WizardFrame::Changed() {
  for (const auto& listener : listeners_) listener();
}

}  // namespace authoring::wizards
