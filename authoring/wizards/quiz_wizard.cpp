/*
 * Runs the quiz wizard's pages over one stored choice. The constructor builds the action list,
 * sets defaults and, in edit mode, overlays the tags of the slide in view before stepping past
 * page 1. Next checks the page being left, then either stays with a message and a focus field or
 * moves the frame on; from the last page it hands the choice, title and edited slide to
 * InsertQuizSlide. Both finish actions are indices into one list, with four fixed entries first
 * and slide k at index k + 3, and the prefill and the URL check rely on that layout.
 */
#include "authoring/wizards/quiz_wizard.h"

#include <cmath>

#include "authoring/core/file_helpers.h"
#include "authoring/core/system_helpers.h"
#include "authoring/wizards/quiz_package.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/ppt/tags.h"

namespace authoring::wizards {

namespace {

// A stored index as a list's index: its leading number, whole; nullopt when
// it is outside [0, count) (the selection then stays as it is).
std::optional<int> StoredIndex(std::string_view text, std::size_t count) {
  // The finite test comes first because NaN would pass both comparisons. The half-unit margins
  // keep the rounded result inside the list: with count 2, 1.4 is accepted, while 1.5 is refused
  // before it could become 2.
  const double v = plx::Val(text);
  if (!std::isfinite(v) || v < -0.5 || v >= static_cast<double>(count) - 0.5) return std::nullopt;
  return plx::CInt(v);
}

}  // namespace

const std::vector<std::string>& QuizWizardModel::TrapEntries() {
  // Prefill reads the stored trap tag as a position in this list, so reordering the entries would
  // change what existing decks mean.
  static const std::vector<std::string> kEntries = {"Require the user to complete the quiz",
                                                    "User can leave quiz at any time"};
  return kEntries;
}

const std::vector<std::string>& QuizWizardModel::AdvanceEntries() {
  static const std::vector<std::string> kEntries = {"At any time", "After attempting the quiz",
                                                    "After passing the quiz"};
  return kEntries;
}

// The header callback captures this model's address, so the frame depends on the model staying
// where it was built. services_ is declared before frame_ and is therefore ready when Header reads
// the edit flag.
QuizWizardModel::QuizWizardModel(WizardServices services)
    : services_(std::move(services)), frame_([this] {
        WizardFlow flow;
        flow.lastPage = 5;
        flow.firstStepPage = 1;
        flow.nextCaption = "&Next >";
        flow.header = [this](int page) { return Header(page); };
        return flow;
      }()) {
  // These four must stay first and in this order: Prefill treats stored values up to 3 as fixed
  // entries and adds 3 to a slide's position to find its entry.
  actions_ = {"Closes window", "Goes to URL", "Goes to next slide", "Goes to previous slide"};
  try {
    if (services_.app) {
      ppt::Presentation& deck = *services_.app->ActivePresentation();
      for (int k = 1; k <= deck.Slides().Count(); ++k)
        actions_.push_back("Goes to " + std::to_string(k) + ". " +
                           GetSlideNavTitle(*deck.Slides().Item(k)));
    }
  } catch (const std::exception& e) {
    // A failure part way keeps the entries already added, and the wizard still opens.
    plx::Trace("EXWiz: the slides cannot be listed: " + std::string(e.what()));
  }
  ChoosePassAction(0);
  ChooseFailAction(0);
  frame_.Open(1);
  if (services_.editMode) {
    // Next runs its page 1 branch here, which in edit mode skips reading the package, so the URLs
    // and actions from the tags survive. Without a package path it refuses and stays on page 1.
    frame_.SetFirstStepPage(2);
    Prefill();
    Next();
  }
  frame_.PageChange();
}

// Edit mode does not count page 1, so its step is the page less one: page 3 reads step 3 of 4 when
// inserting and step 2 of 3 when editing.
HeaderTexts QuizWizardModel::Header(int page) const {
  HeaderTexts t;
  const bool edit = services_.editMode;
  t.title = std::string(edit ? kQuizEditWizardTitle : kQuizWizardTitle);
  switch (page) {
    case 1:
      t.instructions = "Specify the location of the Tessaly Examora quiz package.";
      t.steps = StepText(1, 4);
      break;
    case 2:
    case 3:
      t.instructions = "Specify finish button behavior options.";
      t.steps = edit ? StepText(page - 1, 3) : StepText(page, 4);
      break;
    case 4:
      t.instructions =
          "Force the user to either attempt or pass the quiz in order to continue with the "
          "presentation.";
      t.steps = edit ? StepText(3, 3) : StepText(4, 4);
      break;
    default:
      t.instructions = edit ? "Click Finish to update the Tessaly Examora quiz."
                            : "Click Finish to insert the Tessaly Examora quiz.";
      t.steps = "FINISH";
      break;
  }
  return t;
}

void QuizWizardModel::ChoosePassAction(int index) {
  if (index < 0 || index >= static_cast<int>(actions_.size())) return;
  choice_.passAction = index;
  // The test is on the entry's text. A slide titled "URL" cannot match, since its entry carries a
  // number, as in "Goes to 1. URL".
  passUrlEnabled_ = plx::ToLowerAscii(actions_[static_cast<std::size_t>(index)]) == "goes to url";
}

void QuizWizardModel::ChooseFailAction(int index) {
  if (index < 0 || index >= static_cast<int>(actions_.size())) return;
  choice_.failAction = index;
  failUrlEnabled_ = plx::ToLowerAscii(actions_[static_cast<std::size_t>(index)]) == "goes to url";
}

void QuizWizardModel::ChooseTrap(int index) {
  if (index >= 0 && index < static_cast<int>(TrapEntries().size())) choice_.trap = index;
}

void QuizWizardModel::ChooseAdvanceMode(int index) {
  if (index >= 0 && index < static_cast<int>(AdvanceEntries().size())) choice_.advanceMode = index;
}

// Applies the stored indices first and then corrects those that name a slide, because slides may
// have moved since the tags were written. Without an application or an active slide the defaults
// stand.
void QuizWizardModel::Prefill() {
  if (!services_.app) return;
  slide_ = ActiveSlide(*services_.app);
  if (!slide_) return;
  ppt::Slide& slide = *slide_;
  choice_.package = GetTag(slide, plx::names::tag::kExzUrl);
  if (auto i = StoredIndex(GetTag(slide, plx::names::tag::kExzTrap), TrapEntries().size()))
    ChooseTrap(*i);
  if (auto i = StoredIndex(GetTag(slide, "EXZ_PASS_ACTION"), actions_.size())) ChoosePassAction(*i);
  choice_.passUrl = GetTag(slide, "EXZ_PASS_ACTION_URL");
  if (auto i = StoredIndex(GetTag(slide, "EXZ_FAIL_ACTION"), actions_.size())) ChooseFailAction(*i);
  choice_.failUrl = GetTag(slide, "EXZ_FAIL_ACTION_URL");
  // A chosen slide is found again by its ID; a slide gone reads "Goes to previous slide".
  ppt::Presentation& deck = *services_.app->ActivePresentation();
  auto target = [&](std::string_view action, std::string_view idTag, auto choose) {
    // Up to 3 the action is a fixed entry, already chosen above.
    if (plx::Val(GetTag(slide, action)) <= 3) return;
    const double id = plx::Val(GetTag(slide, idTag));
    int index = 3;
    try {
      // The range check keeps the cast to a 32-bit integer defined. A slide now in position 5
      // gives index 8.
      if (std::isfinite(id) && id >= 1 && id <= 2147483647.0)
        index = deck.Slides().FindBySlideID(static_cast<std::int32_t>(id))->SlideIndex() + 3;
    } catch (const std::exception&) {
      index = 3;
    }
    choose(index);
  };
  target("EXZ_PASS_ACTION", "EXZ_PASS_ACTION_SLIDEID", [this](int i) { ChoosePassAction(i); });
  target("EXZ_FAIL_ACTION", "EXZ_FAIL_ACTION_SLIDEID", [this](int i) { ChooseFailAction(i); });
  if (auto i =
          StoredIndex(GetTag(slide, plx::names::tag::kExzAdvanceMode), AdvanceEntries().size()))
    ChooseAdvanceMode(*i);
}

void QuizWizardModel::Browse() {
  OpenDialogRequest r;
  r.title = "Insert Tessaly Examora Quiz";
  r.filter = "Tessaly Examora Package (*.exz)|*.exz";
  r.initialFolder =
      AddPathSeparator(GetSpecialFolderPath(kFolderPersonal)) + "My Tessaly Examora Quizzes";
  const auto chosen = ShowOpenDialog(r, services_.Prompter(), services_.Settings());
  // An empty result, as after a cancel, keeps the earlier path.
  if (!chosen.empty()) choice_.package = chosen.front().string();
}

// An unreadable package changes nothing. Otherwise each side follows the package, so going back to
// page 1 and on again replaces actions picked meanwhile.
void QuizWizardModel::ReadPackage() {
  const QuizPackageInfo info = ReadQuizPackage(choice_.package);
  if (!info.read) return;
  title_ = info.title;
  if (info.passUrl) {
    choice_.passUrl = *info.passUrl;
    ChoosePassAction(kQuizActionUrl);
  } else {
    ChoosePassAction(0);
  }
  if (info.failUrl) {
    choice_.failUrl = *info.failUrl;
    ChooseFailAction(kQuizActionUrl);
  } else {
    ChooseFailAction(0);
  }
}

void QuizWizardModel::Refuse(std::string_view text, const plx::ui::TextRule& field) {
  plx::MessageBoxRequest r;
  r.text = std::string(text);
  r.icon = plx::MessageIcon::Exclamation;
  services_.Prompter().MessageBox(r);
  focus_ = std::string(field.name);
}

bool QuizWizardModel::CheckUrl(int action, const std::string& url, const plx::ui::TextRule& field) {
  if (plx::ToLowerAscii(actions_[static_cast<std::size_t>(action)]) != "goes to url") return true;
  const std::string bare = plx::RemoveChar(url, " ");
  if (!bare.empty() && !plx::EqualsNoCase(bare, "http://")) return true;
  Refuse(kNoUrlMessage, field);
  return false;
}

NextStep QuizWizardModel::Next() {
  // Cleared first so that an earlier refusal's field does not linger after a successful step.
  focus_.clear();
  switch (frame_.CurrentPage()) {
    case 1:
      choice_.package = std::string(plx::Trim(choice_.package));
      if (choice_.package.empty()) {
        Refuse(kNoPackageMessage, kPackageField);
        return NextStep::kStayed;
      }
      if (!services_.editMode) {
        // A package without its movie would publish an empty slide.
        if (!HasQuizMovie(choice_.package)) {
          Refuse("The file " + choice_.package + std::string(kNoQuizMovieMessage), kPackageField);
          return NextStep::kStayed;
        }
        ReadPackage();
      }
      frame_.GoTo(2);
      return NextStep::kMoved;
    case 2:
      if (!CheckUrl(choice_.passAction, choice_.passUrl, kPassUrlField)) return NextStep::kStayed;
      frame_.GoTo(3);
      return NextStep::kMoved;
    case 3:
      if (!CheckUrl(choice_.failAction, choice_.failUrl, kFailUrlField)) return NextStep::kStayed;
      frame_.GoTo(4);
      return NextStep::kMoved;
    case 4:
      frame_.GoTo(5);
      return NextStep::kMoved;
    default: {
      // The slide is passed on in edit mode only, so an insertion never receives one as its
      // target.
      QuizSlideRequest request{choice_, title_, services_.editMode ? slide_ : nullptr};
      auto made = InsertQuizSlide(services_, request);
      if (made)
        slide_ = *made;
      else
        plx::Trace("EXWiz: " + made.Reason());
      return NextStep::kFinished;
    }
  }
}

}  // namespace authoring::wizards
