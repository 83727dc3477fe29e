/*
 * Holds the state behind the quiz command's start page and carries out what the user picked there.
 * The constructor scans the deck once for slides tagged with a package, so the stored slide
 * indexes describe the deck as it was at that moment. Choose and Select only change state; Accept
 * then reads it and either calls back into the wizard or starts the quiz product through the
 * process runner. Exceptions from the presentation program are traced and end as an empty or
 * partial list, or as false from Accept.
 */
#include "authoring/wizards/quiz_entry.h"

#include "authoring/core/file_helpers.h"
#include "authoring/core/system_helpers.h"
#include "engine/support/browser.h"
#include "platform/base/names.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/ppt/tags.h"
#include "platform/registry/registry.h"

namespace authoring::wizards {

std::vector<QuizSlideEntry> ListQuizSlides(ppt::Presentation& deck) {
  std::vector<QuizSlideEntry> out;
  try {
    // Slides count from 1. The try surrounds the whole loop, so a slide that throws ends the scan
    // but the entries found before it are kept.
    for (int i = 1; i <= deck.Slides().Count(); ++i) {
      ppt::SlidePtr slide = deck.Slides().Item(i);
      const std::string url = GetTag(*slide, plx::names::tag::kExzUrl);
      if (url.empty()) continue;
      out.push_back({GetFileNameFromPath(url), slide->SlideIndex()});
    }
  } catch (const std::exception& e) {
    plx::Trace("EXInteract: the quiz slides cannot be listed: " + std::string(e.what()));
  }
  return out;
}

QuizStartModel::QuizStartModel(WizardServices services) : services_(std::move(services)) {
  try {
    if (services_.app) entries_ = ListQuizSlides(*services_.app->ActivePresentation());
  } catch (const std::exception& e) {
    plx::Trace("EXInteract: no presentation: " + std::string(e.what()));
  }
  if (!entries_.empty()) selected_ = 0;
  // The list starts enabled; only the option buttons' clicks change it.
}

HeaderTexts QuizStartModel::Header() const {
  return SinglePageHeader("Insert Examora Quiz Wizard", std::string(kQuizStartInstructions));
}

void QuizStartModel::Choose(QuizStartChoice choice) {
  // Without quiz slides the edit choice is ignored, so choice_ cannot become kEdit while there is
  // nothing to edit.
  if (choice == QuizStartChoice::kEdit && !EditOffered()) return;
  choice_ = choice;
  if (choice == QuizStartChoice::kEdit) listEnabled_ = true;
  if (choice == QuizStartChoice::kInsert) listEnabled_ = false;
}

void QuizStartModel::Select(int entry) {
  // An index out of range keeps the earlier selection. As entries_ is filled only in the
  // constructor, selected_ is either -1 or a valid index, which Accept relies on.
  if (entry >= 0 && entry < static_cast<int>(entries_.size())) selected_ = entry;
}

bool QuizStartModel::Accept(const std::function<bool(bool)>& showWizard,
                            plx::ProcessRunner& runner) {
  switch (choice_) {
    case QuizStartChoice::kInsert:
      return showWizard(false);
    case QuizStartChoice::kEdit: {
      if (selected_ < 0 || !services_.app) return false;
      try {
        services_.app->ActiveWindow()->View().GotoSlide(
            entries_[static_cast<std::size_t>(selected_)].slideIndex);
      } catch (const std::exception& e) {
        plx::Trace("EXInteract: the quiz slide cannot be shown: " + std::string(e.what()));
        return false;
      }
      return showWizard(true);
    }
    case QuizStartChoice::kCreate:
      // True is returned even when the product does not start or the user declines the offer.
      CreateQuiz(services_, runner);
      return true;
  }
  return false;
}

std::vector<std::string> QuizProductCommand(std::string_view openCommand) {
  std::vector<std::string> argv = plx::SplitCommandLine(openCommand);
  // A command of a quoted program path followed by "%1" keeps just the path; an argument such as
  // /open:%1 is dropped whole.
  std::erase_if(argv, [](const std::string& arg) { return arg.find("%1") != std::string::npos; });
  if (!argv.empty() && plx::Trim(argv.front()).empty()) argv.clear();
  return argv;
}

void CreateQuiz(const WizardServices& services, plx::ProcessRunner& runner) {
  const std::string command = GetRegistryString(plx::kHKeyClassesRoot, kQuizOpenCommandKey, "");
  // A registered command settles the matter: if it fails to start, that is traced and the question
  // below is not asked.
  if (const auto argv = QuizProductCommand(command); !argv.empty()) {
    plx::ProcessRequest request;
    request.argv = argv;
    const plx::ProcessResult started = runner.Start(request);
    if (started.status != plx::ProcessStatus::Started)
      plx::Trace("EXInteract: the quiz product did not start: " + started.error);
    return;
  }
  plx::MessageBoxRequest ask;
  ask.text = std::string(kQuizProductMissing);
  ask.buttons = plx::MessageButtons::YesNo;
  ask.icon = plx::MessageIcon::Question;
  if (services.Prompter().MessageBox(ask).button != plx::MessageResult::Yes) return;
  const std::string page(plx::Trim(services.Settings().GetSetting(
      plx::names::kApp, plx::names::section::kOptions, kQuizInfoUrlSetting, kQuizInfoUrlDefault)));
  if (!plx::StartsWithNoCase(page, "http://") && !plx::StartsWithNoCase(page, "https://")) {
    plx::Trace("EXInteract: the quiz product's page is no web address: " + page);
    return;
  }
  if (!tsy::OpenInBrowser(0, page, runner)) plx::Trace("EXInteract: no browser for " + page);
}

}  // namespace authoring::wizards
