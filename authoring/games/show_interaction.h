// The door to the learning games ("PLX7.cInteractions".ShowInteraction): the
// start page, on which the author adds a new game slide or picks one of the
// game slides to edit, then the wizard, empty or filled from the chosen
// slide's tags with that slide in view. The screens are behind GameDialogs
// (the Qt dialogs, or a test's script).
#pragma once

#include <string>
#include <vector>

#include "authoring/core/host.h"
#include "authoring/games/game_wizard.h"
#include "authoring/wizards/wizard_frame.h"

namespace authoring::games {

// The start page ("Interact"): "Add a new learning game slide" (selected at
// first) or "Edit an existing learning game slide" (disabled without game
// slides) with the list of the game slides' titles, in slide order. The list
// is usable only while "Edit" is selected.
class GameStartPage {
 public:
  explicit GameStartPage(std::vector<std::string> titles);
  static wizards::HeaderTexts Header();

  const std::vector<std::string>& Titles() const { return titles_; }
  bool EditEnabled() const { return !titles_.empty(); }
  bool Edit() const { return edit_; }
  void SetEdit(bool edit);  // optEdit (true) or optNew (false) clicked
  bool ListEnabled() const { return edit_; }
  int Selected() const { return selected_; }  // -1: none
  void Select(int index);
  void Ok() { confirmed_ = true; }
  void Cancel() { confirmed_ = false; }
  bool Confirmed() const { return confirmed_; }  // chkChoice

 private:
  std::vector<std::string> titles_;
  bool edit_ = false;
  int selected_ = -1;
  bool confirmed_ = false;
};

// The screens of one visit.
class GameDialogs {
 public:
  virtual ~GameDialogs() = default;
  // Shows the start page modally; it returns when OK, Cancel or the close box ended it.
  virtual void ShowStartPage(GameStartPage& page) = 0;
  // Shows the wizard modally until it is closed.
  virtual void ShowWizard(GameWizard& wizard) = 0;
  // What opens the question editors while the wizard shows.
  virtual EditorShower* Editors() = 0;
};

// One visit: the document checked, the start page, then the wizard. Every
// message goes through the host's prompter; nothing raises. False only when
// the start page could not be shown (its reason told).
bool ShowInteraction(Host& host, GameDialogs& dialogs);

}  // namespace authoring::games
