/*
 * Runs one visit to the learning games: it collects the game slides of the active presentation,
 * shows their titles on the start page and opens the wizard, empty or loaded from the chosen
 * slide's tags. Titles and slides are built in the same order, so the index chosen on the page
 * picks the slide. Exceptions up to the end of the start page become a message box, and the page's
 * choice is read only once it was confirmed.
 */
#include "authoring/games/show_interaction.h"

#include <utility>

#include "authoring/core/active_document.h"
#include "platform/base/names.h"
#include "platform/base/trace.h"
#include "platform/ppt/tags.h"

namespace authoring::games {

GameStartPage::GameStartPage(std::vector<std::string> titles) : titles_(std::move(titles)) {
  if (!titles_.empty()) selected_ = 0;
}

wizards::HeaderTexts GameStartPage::Header() {
  return wizards::SinglePageHeader(
      "Learning Game", "Choose to add a new learning game slide or edit an existing one.");
}

// Without titles a request for edit falls back to add.
void GameStartPage::SetEdit(bool edit) { edit_ = edit && EditEnabled(); }

// An index outside the list keeps the earlier selection: with two titles, Select(5) changes
// nothing.
void GameStartPage::Select(int index) {
  if (index >= 0 && index < static_cast<int>(titles_.size())) selected_ = index;
}

namespace {

void Tell(Host& host, std::string text, plx::MessageIcon icon) {
  plx::MessageBoxRequest box;
  box.text = std::move(text);
  box.icon = icon;
  host.Prompter().MessageBox(box);
}

}  // namespace

bool ShowInteraction(Host& host, GameDialogs& dialogs) {
  std::vector<ppt::SlidePtr> games;
  GameStartPage* page = nullptr;
  // Declared outside the try block because page points to this object after the block has ended.
  std::unique_ptr<GameStartPage> owned;
  try {
    if (!host.gPPTApp) throw std::runtime_error("the presentation program is not there");
    if (!CheckDocumentUsable(*host.gPPTApp, true, host.Prompter())) return true;
    games = GameSlides(*host.gPPTApp->ActivePresentation());
    std::vector<std::string> titles;
    titles.reserve(games.size());
    for (const ppt::SlidePtr& slide : games)
      titles.push_back(GetTag(*slide, plx::names::tag::kInteractionTitle));
    owned = std::make_unique<GameStartPage>(std::move(titles));
    page = owned.get();
    dialogs.ShowStartPage(*page);
  } catch (const std::exception& e) {
    plx::Trace("ShowInteraction: " + std::string(e.what()));
    Tell(host, "Error# 0 Description: " + std::string(e.what()), plx::MessageIcon::Information);
    return true;
  }
  if (!page->Confirmed()) return true;

  GameWizard::Services services;
  services.app = host.gPPTApp;
  services.settings = &host.Settings();
  services.prompter = &host.Prompter();
  services.editors = dialogs.Editors();
  GameWizard wizard(std::move(services));
  if (!page->Edit()) {
    plx::Trace("Insert interaction");
    dialogs.ShowWizard(wizard);
    return true;
  }
  plx::Trace("Edit interaction");
  const int chosen = page->Selected();
  if (chosen < 0 || chosen >= static_cast<int>(games.size())) {
    Tell(host, "The learning game slide could not be found.", plx::MessageIcon::Exclamation);
    return true;
  }
  ppt::Slide& slide = *games[static_cast<std::size_t>(chosen)];
  // Stays 0 when SlideID() raises, which the check below treats as a slide that is gone. When only
  // GotoSlide raises, the id is already set and the wizard still opens.
  std::int32_t slideId = 0;
  try {
    slideId = slide.SlideID();
    host.gPPTApp->ActiveWindow()->View().GotoSlide(slide.SlideIndex());
  } catch (const std::exception& e) {
    plx::Trace("ShowInteraction: the game slide was not shown: " + std::string(e.what()));
  }
  // Asked again here because the slide may have changed while the start page was open.
  if (slideId == 0 || !IsGameSlide(slide)) {
    Tell(host, "The learning game slide could not be found.", plx::MessageIcon::Exclamation);
    return true;
  }
  wizard.Load(ReadGameTags(slide), slideId);
  plx::Trace("ShowInteraction: Unchecked");
  dialogs.ShowWizard(wizard);
  return true;
}

}  // namespace authoring::games
