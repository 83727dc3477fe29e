// Test double for the prompter: answers from a queue and records every
// question, so a test can say "the user presses No and ticks the box" and
// then check what was asked.
#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/prompter.h"

namespace plx {

struct PromptAnswer {
  enum class Kind { Default, Button, Text, Paths, Cancel };
  Kind kind = Kind::Default;
  MessageResult button = MessageResult::OK;
  bool checked = false;
  std::string text;
  std::vector<std::filesystem::path> paths;

  static PromptAnswer Button(MessageResult button, bool checked = false);
  static PromptAnswer Text(std::string text);
  static PromptAnswer Path(std::filesystem::path path);
  static PromptAnswer Paths(std::vector<std::filesystem::path> paths);
  static PromptAnswer Cancel();
  static PromptAnswer Default();  // what the headless policy answers
};

struct PromptQuestion {
  enum class Kind { Message, Input, OpenFile, SaveFile, Folder };
  Kind kind = Kind::Message;
  std::string caption;  // caption or title
  std::string text;     // message text or input prompt
  std::vector<std::string> buttons;  // captions shown, custom texts applied
  std::string checkBoxText;
  std::string defaultText;
  MessageBoxRequest message;
  FileDialogRequest file;
  FolderDialogRequest folder;
};

class ScriptedPrompter final : public Prompter {
 public:
  void Queue(PromptAnswer answer);
  // With the queue empty a question gets the headless policy's answer and
  // counts as unanswered; an answer of the wrong kind counts as a mismatch
  // and the policy answers.
  MessageBoxAnswer MessageBox(const MessageBoxRequest& request) override;
  std::optional<std::string> InputBox(const InputBoxRequest& request) override;
  std::vector<std::filesystem::path> OpenFile(const FileDialogRequest& request) override;
  std::optional<std::filesystem::path> SaveFile(const FileDialogRequest& request) override;
  std::optional<std::filesystem::path> ChooseFolder(const FolderDialogRequest& request) override;

  const std::vector<PromptQuestion>& Questions() const { return questions_; }
  int Unanswered() const { return unanswered_; }
  const std::vector<std::string>& Mismatches() const { return mismatches_; }
  size_t Pending() const { return queue_.size(); }

 private:
  std::optional<PromptAnswer> Next(const std::vector<PromptAnswer::Kind>& fits, const std::string& what);
  // Records a file or folder question and returns the first path answered, or nothing.
  std::optional<std::filesystem::path> AskOnePath(PromptQuestion q, const std::string& what);

  std::deque<PromptAnswer> queue_;
  std::vector<PromptQuestion> questions_;
  int unanswered_ = 0;
  std::vector<std::string> mismatches_;
};

}  // namespace plx
