/*
 * Answers prompts from a first-in, first-out queue and keeps a record of what was asked. Each
 * dialog method stores its PromptQuestion in questions_ before it looks for an answer, so a
 * question is on record even when nothing fits it. Next() takes the answer off the queue and
 * checks its kind; when it gives nothing, the dialog method supplies its own fallback: the default
 * button, the default text or no path.
 */
#include "platform/ui/scripted_prompter.h"

#include <algorithm>

namespace plx {

PromptAnswer PromptAnswer::Button(MessageResult button, bool checked) {
  PromptAnswer a;
  a.kind = Kind::Button;
  a.button = button;
  a.checked = checked;
  return a;
}

PromptAnswer PromptAnswer::Text(std::string text) {
  PromptAnswer a;
  a.kind = Kind::Text;
  a.text = std::move(text);
  return a;
}

// A single path is a list of one, so file and folder questions have just the Paths kind to accept.
PromptAnswer PromptAnswer::Path(std::filesystem::path path) { return Paths({std::move(path)}); }

PromptAnswer PromptAnswer::Paths(std::vector<std::filesystem::path> paths) {
  PromptAnswer a;
  a.kind = Kind::Paths;
  a.paths = std::move(paths);
  return a;
}

PromptAnswer PromptAnswer::Cancel() {
  PromptAnswer a;
  a.kind = Kind::Cancel;
  return a;
}

PromptAnswer PromptAnswer::Default() { return PromptAnswer(); }

void ScriptedPrompter::Queue(PromptAnswer answer) { queue_.push_back(std::move(answer)); }

// Returns nothing in three cases: the queue is empty (counted in unanswered_), the answer is
// Default (used up, not counted), or its kind is not in fits (used up and noted in mismatches_).
std::optional<PromptAnswer> ScriptedPrompter::Next(const std::vector<PromptAnswer::Kind>& fits,
                                                   const std::string& what) {
  if (queue_.empty()) {
    ++unanswered_;
    return std::nullopt;
  }
  PromptAnswer answer = std::move(queue_.front());
  // Popped before its kind is checked, so a misfit is used up and the next question gets the
  // answer queued after it.
  queue_.pop_front();
  if (answer.kind == PromptAnswer::Kind::Default) return std::nullopt;
  if (std::find(fits.begin(), fits.end(), answer.kind) == fits.end()) {
    mismatches_.push_back("answer of the wrong kind for " + what);
    return std::nullopt;
  }
  return answer;
}

MessageBoxAnswer ScriptedPrompter::MessageBox(const MessageBoxRequest& request) {
  PromptQuestion q;
  q.kind = PromptQuestion::Kind::Message;
  q.caption = request.caption;
  q.text = request.text;
  q.buttons = ButtonCaptions(request);
  q.checkBoxText = request.checkBoxText;
  q.message = request;
  questions_.push_back(q);

  MessageBoxAnswer result{DefaultResult(request), false};
  auto answer = Next({PromptAnswer::Kind::Button, PromptAnswer::Kind::Cancel}, "message \"" + request.text + "\"");
  if (!answer) return result;
  std::vector<MessageResult> set = ButtonsOf(request.buttons);
  // Cancel is treated as a press of the Cancel button, so on a box without one it becomes a
  // mismatch and the default button is returned.
  MessageResult pressed = answer->kind == PromptAnswer::Kind::Cancel ? MessageResult::Cancel : answer->button;
  if (std::find(set.begin(), set.end(), pressed) == set.end()) {
    mismatches_.push_back("message \"" + request.text + "\" has no such button");
    return result;
  }
  // A tick counts only if the request has a check box; without one it is dropped and not noted as
  // a mismatch.
  return {pressed, answer->checked && !request.checkBoxText.empty()};
}

std::optional<std::string> ScriptedPrompter::InputBox(const InputBoxRequest& request) {
  PromptQuestion q;
  q.kind = PromptQuestion::Kind::Input;
  q.caption = request.caption;
  q.text = request.prompt;
  // A password's default text is kept out of the recorded question, though it is still returned
  // below when no answer fits.
  if (!request.password) q.defaultText = request.defaultText;
  questions_.push_back(q);
  auto answer = Next({PromptAnswer::Kind::Text, PromptAnswer::Kind::Cancel}, "input \"" + request.prompt + "\"");
  if (!answer) return request.defaultText;
  // Cancel gives nullopt, which callers can tell apart from an empty text that was entered.
  if (answer->kind == PromptAnswer::Kind::Cancel) return std::nullopt;
  return answer->text;
}

std::vector<std::filesystem::path> ScriptedPrompter::OpenFile(const FileDialogRequest& request) {
  PromptQuestion q;
  q.kind = PromptQuestion::Kind::OpenFile;
  q.caption = request.title;
  q.file = request;
  questions_.push_back(q);
  auto answer = Next({PromptAnswer::Kind::Paths, PromptAnswer::Kind::Cancel}, "open file \"" + request.title + "\"");
  if (!answer || answer->kind == PromptAnswer::Kind::Cancel) return {};
  std::vector<std::filesystem::path> paths = answer->paths;
  // A single-selection dialog returns at most one file: queued {a, b} comes back as {a}.
  if (!request.multiSelect && paths.size() > 1) paths.resize(1);
  return paths;
}

std::optional<std::filesystem::path> ScriptedPrompter::SaveFile(const FileDialogRequest& request) {
  PromptQuestion q;
  q.kind = PromptQuestion::Kind::SaveFile;
  q.caption = request.title;
  q.file = request;
  return AskOnePath(std::move(q), "save file \"" + request.title + "\"");
}

std::optional<std::filesystem::path> ScriptedPrompter::ChooseFolder(const FolderDialogRequest& request) {
  PromptQuestion q;
  q.kind = PromptQuestion::Kind::Folder;
  q.caption = request.title;
  q.folder = request;
  return AskOnePath(std::move(q), "folder \"" + request.title + "\"");
}

std::optional<std::filesystem::path> ScriptedPrompter::AskOnePath(PromptQuestion q,
                                                                  const std::string& what) {
  questions_.push_back(std::move(q));
  auto answer = Next({PromptAnswer::Kind::Paths, PromptAnswer::Kind::Cancel}, what);
  // An empty path list is treated like Cancel; the check must come before front(), which is
  // undefined on an empty vector.
  if (!answer || answer->kind == PromptAnswer::Kind::Cancel || answer->paths.empty()) return std::nullopt;
  return answer->paths.front();
}

}  // namespace plx
