// The quiz command ("Insert Tessaly Examora Quiz", the public class
// cExamoraWiz): the start page EXInteract as a model (insert a package,
// create a quiz in the quiz product, edit an inserted quiz), the list of the
// deck's quiz slides, and what each choice does once the page closes.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/wizards/slide_objects.h"
#include "authoring/wizards/wizard_frame.h"
#include "platform/process/process.h"

namespace authoring::wizards {

inline constexpr std::string_view kQuizStartCaption = "Insert Tessaly Examora Quiz";
inline constexpr std::string_view kQuizStartInstructions =
    "Choose to add a new Tessaly Examora Quiz or edit an existing one.";
inline constexpr std::string_view kQuizProductMissing =
    "Tessaly Examora was not found on this machine. Would you like to go online and learn about "
    "Tessaly Examora?";
// The registry key of the quiz product's open command (under HKEY_CLASSES_ROOT).
inline constexpr std::string_view kQuizOpenCommandKey = "exmFile\\shell\\open\\command";
// The setting (section "Options") naming the quiz product's information page.
inline constexpr std::string_view kQuizInfoUrlSetting = "ExamoraInfoURL";
inline constexpr std::string_view kQuizInfoUrlDefault = "https://www.tessaly.com/examora/";
// The start page's outer height without the edit choice, in twips.
inline constexpr int kShortStartPageTwips = 3585;

// A quiz slide of the deck: its entry (the package's file name) and its place.
struct QuizSlideEntry {
  std::string name;
  int slideIndex = 0;
  bool operator==(const QuizSlideEntry&) const = default;
};

// The slides whose EXZ_URL is not empty, in order.
std::vector<QuizSlideEntry> ListQuizSlides(ppt::Presentation& deck);

enum class QuizStartChoice { kInsert, kCreate, kEdit };

class QuizStartModel {
 public:
  explicit QuizStartModel(WizardServices services);

  HeaderTexts Header() const;
  const std::vector<QuizSlideEntry>& Entries() const { return entries_; }
  // Without quiz slides the edit choice and the list are hidden and the
  // page is shortened.
  bool EditOffered() const { return !entries_.empty(); }
  QuizStartChoice Choice() const { return choice_; }
  // Click on an option: the list is enabled with the edit choice, disabled
  // with the insert choice, left as it is with create.
  void Choose(QuizStartChoice choice);
  bool ListEnabled() const { return listEnabled_; }
  int Selected() const { return selected_; }  // -1: none
  void Select(int entry);

  // OK: what the choice does, in the order the command does it: the edit
  // shows the chosen slide and opens the wizard in edit mode; insert opens
  // it in insert mode; create starts the quiz product. showWizard opens
  // the wizard (its argument: edit mode) and answers whether it could.
  bool Accept(const std::function<bool(bool editMode)>& showWizard,
              plx::ProcessRunner& runner = plx::DefaultProcessRunner());

 private:
  WizardServices services_;
  std::vector<QuizSlideEntry> entries_;
  QuizStartChoice choice_ = QuizStartChoice::kInsert;
  bool listEnabled_ = true;
  int selected_ = -1;
};

// The quiz product's command from its registered open command: the command
// line split into an argument vector (never a shell) without the argument
// that names the document ("%1" in any quoting); empty when nothing is
// registered or nothing is left.
std::vector<std::string> QuizProductCommand(std::string_view openCommand);

// "create": starts the quiz product, detached, by the runner; when it is not
// registered, offers its information page (the setting ExamoraInfoURL, an
// http or https address only) in the browser.
void CreateQuiz(const WizardServices& services, plx::ProcessRunner& runner);

}  // namespace authoring::wizards
