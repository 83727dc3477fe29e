// EXWiz, the quiz package wizard ("Tessaly Examora Wizard"), as a model: pages
// 1 (package) to 5 (finish) on the shared frame, the lists, the finish
// actions' cascade (the URL box of a side is enabled only for "Goes to URL"),
// the checks of pages 1 to 3, the package read on leaving page 1 in insert
// mode, and the edit-mode prefill from the quiz slide's tags. Finish hands
// over to InsertQuizSlide (quiz_insertion.h). The Qt view binds it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "authoring/wizards/flash_wizard.h"
#include "authoring/wizards/quiz_insertion.h"
#include "authoring/wizards/slide_objects.h"
#include "authoring/wizards/wizard_frame.h"
#include "platform/ui/form_fields.h"

namespace authoring::wizards {

inline constexpr std::string_view kQuizWizardTitle = "Insert Examora Quiz Wizard";
inline constexpr std::string_view kQuizEditWizardTitle = "Edit Examora Quiz Wizard";
inline constexpr std::string_view kQuizWizardCaption = "Tessaly Examora Wizard";
inline constexpr std::string_view kNoPackageMessage =
    "Please specify the location of the Tessaly Examora package.";
inline constexpr std::string_view kNoUrlMessage = "Please specify the URL.";
// After the package's path: a package the publish could not show.
inline constexpr std::string_view kNoQuizMovieMessage =
    " is not a Tessaly Examora quiz package with its quiz movie (assessment.swf), so it "
    "cannot be published. Please choose a package published by Tessaly Examora.";

class QuizWizardModel {
 public:
  // The set-up: the lists (the slides of the moment), in edit mode the
  // prefill from the slide in view and the move on to page 2.
  explicit QuizWizardModel(WizardServices services);

  WizardFrame& Frame() { return frame_; }
  const WizardFrame& Frame() const { return frame_; }
  const QuizChoice& Choice() const { return choice_; }
  // The three text boxes: their names (where a refusal sends the focus) and
  // captions, and the text as the author types it.
  static constexpr plx::ui::TextRule kPackageField{
      PLX_FIELD("packageEdit", "Select the Examora quiz package: (*.EXZ) ")};
  static constexpr plx::ui::TextRule kPassUrlField{PLX_FIELD("passUrlEdit", "Specify URL:")};
  static constexpr plx::ui::TextRule kFailUrlField{PLX_FIELD("failUrlEdit", "Specify URL:")};
  void SetPackage(std::string path) { choice_.package = std::move(path); }
  void SetPassUrl(std::string url) { choice_.passUrl = std::move(url); }
  void SetFailUrl(std::string url) { choice_.failUrl = std::move(url); }
  bool EditMode() const { return services_.editMode; }

  // The finish actions' entries (both lists), trapList's and advanceModeList's.
  const std::vector<std::string>& ActionEntries() const { return actions_; }
  static const std::vector<std::string>& TrapEntries();
  static const std::vector<std::string>& AdvanceEntries();

  // Click on passActionList / failActionList: an index outside the list changes nothing.
  void ChoosePassAction(int index);
  void ChooseFailAction(int index);
  void ChooseTrap(int index);
  void ChooseAdvanceMode(int index);
  bool PassUrlEnabled() const { return passUrlEnabled_; }
  bool FailUrlEnabled() const { return failUrlEnabled_; }

  // Browse: the open dialog for a package; a choice fills the path box.
  void Browse();
  // Next (Finish on page 5).
  NextStep Next();
  void Back() { frame_.Back(); }
  // The box that takes the focus after a refusal (the package's, with its
  // text selected, or a URL box: the field's name); "" for none.
  const std::string& Focus() const { return focus_; }

  // The quiz's title read from the package (empty in edit mode).
  const std::string& QuizTitle() const { return title_; }
  // The slide edited (nullptr in insert mode) and, after Finish, the quiz slide.
  const ppt::SlidePtr& QuizSlide() const { return slide_; }

 private:
  HeaderTexts Header(int page) const;
  void Prefill();
  void ReadPackage();
  bool CheckUrl(int action, const std::string& url, const plx::ui::TextRule& field);
  // Tells the author why, and sends the focus to the field.
  void Refuse(std::string_view text, const plx::ui::TextRule& field);

  WizardServices services_;
  WizardFrame frame_;
  QuizChoice choice_;
  std::vector<std::string> actions_;
  bool passUrlEnabled_ = false;
  bool failUrlEnabled_ = false;
  std::string title_;
  ppt::SlidePtr slide_;
  std::string focus_;
};

}  // namespace authoring::wizards
