// What the learning-game tests share: a scripted editor shower (each visit
// runs the next scripted action on the editor), a wizard over a prompter
// that answers from a queue, and question rows in a few words.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "authoring/games/game_wizard.h"
#include "platform/ui/scripted_prompter.h"

namespace authoring::games::testing {

class ScriptedEditors final : public EditorShower {
 public:
  using Act = std::function<void(QuestionEditor&)>;
  void Queue(Act act) { acts_.push_back(std::move(act)); }
  void ShowEditor(QuestionEditor& editor) override {
    shown.push_back({editor.Caption().data(), editor.Number(), editor.Time(), editor.AddMode()});
    if (acts_.empty()) return editor.Cancel();
    Act act = std::move(acts_.front());
    acts_.pop_front();
    act(editor);
  }
  struct Visit {
    std::string caption, number, time;
    bool addMode = true;
  };
  std::vector<Visit> shown;

 private:
  std::deque<Act> acts_;
};

// An editor action: the question and answers typed, then Done.
inline ScriptedEditors::Act Store(std::string question, std::vector<std::string> answers,
                                  int correct = 0, std::string time = {}) {
  return [=](QuestionEditor& e) {
    e.SetQuestion(question);
    for (std::size_t k = 0; k < answers.size(); ++k)
      e.SetAnswer(static_cast<int>(k) + 1, answers[k]);
    if (auto* c = dynamic_cast<ChoicesEditor*>(&e); c && correct) c->SetCorrect(correct);
    if (!time.empty()) e.SetTime(time);
    e.Done();
  };
}

struct WizardWorld {
  plx::ScriptedPrompter prompter;
  ScriptedEditors editors;
  std::shared_ptr<ppt::Application> app;
  std::unique_ptr<GameWizard> wizard;

  explicit WizardWorld(std::shared_ptr<ppt::Application> a = nullptr) : app(std::move(a)) {
    GameWizard::Services services;
    services.app = app;
    services.prompter = &prompter;
    services.editors = &editors;
    wizard = std::make_unique<GameWizard>(std::move(services));
  }
  GameWizard& w() { return *wizard; }
  // Adds questions of the wizard's type through the editor, one visit each.
  void Add(const std::vector<std::string>& questions) {
    for (const std::string& q : questions) {
      const bool choices = wizard->Type() == GameType::kChoices;
      editors.Queue(Store(q, {q + " a", q + " b"}, choices ? 1 : 0));
      wizard->AddQuestion();
    }
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const plx::PromptQuestion& q : prompter.Questions()) texts.push_back(q.text);
    return texts;
  }
};

inline std::vector<std::string> QuestionsOf(const QuestionList& list) {
  std::vector<std::string> out;
  for (int r = 1; r <= list.RowCount(); ++r) out.push_back(list.Cell(r, kQuestionField));
  return out;
}

}  // namespace authoring::games::testing
