// The prompter: every question the system asks its user goes through it
// (message boxes, the message box with custom button captions and a
// "remember" check box, the input box, file and folder choosers). Code takes a
// Prompter& or uses DefaultPrompter(). No toolkit types appear here.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/names.h"

namespace plx {

// The standard button sets, numbered as the message box style's low bits.
enum class MessageButtons { OK = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum class MessageIcon { None = 0, Critical = 0x10, Question = 0x20, Exclamation = 0x30, Information = 0x40 };
// The button pressed, numbered as the message box result.
enum class MessageResult { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

inline constexpr std::string_view kDefaultCaption = plx::names::kMessageTitle;

struct MessageBoxRequest {
  std::string text;
  std::string caption{kDefaultCaption};
  MessageButtons buttons = MessageButtons::OK;
  MessageIcon icon = MessageIcon::None;
  int defaultButton = 0;  // 0-based position among the set's buttons
  // Captions in place of the standard ones, by position; "" keeps a button's
  // own caption. A caption for a position the set lacks is ignored.
  std::array<std::string, 3> buttonTexts;
  // Text of the check box under the message; "" shows none.
  std::string checkBoxText;

  // From a message box style value: buttons (bits 0-3), icon (bits 4-6),
  // default button (0x100 second, 0x200 third).
  static MessageBoxRequest FromStyle(std::string text, int style, std::string caption = std::string(kDefaultCaption));
};

struct MessageBoxAnswer {
  MessageResult button = MessageResult::Cancel;
  bool checked = false;  // the check box was ticked when the box closed
};

// The buttons of a set, in order, and a button's standard caption.
std::vector<MessageResult> ButtonsOf(MessageButtons buttons);
std::string_view StandardCaption(MessageResult button);
// What pressing Enter answers: the default button (the first when out of range).
MessageResult DefaultResult(const MessageBoxRequest& request);
// The caption shown for each button of the request, custom texts applied.
std::vector<std::string> ButtonCaptions(const MessageBoxRequest& request);

struct InputBoxRequest {
  std::string prompt;
  std::string caption{kDefaultCaption};
  std::string defaultText;
  // The text is a password: shown masked, and never printed or recorded.
  bool password = false;
};

struct FileFilter {
  std::string description;            // "Audio files (*.wav;*.mp3)"
  std::vector<std::string> patterns;  // {"*.wav", "*.mp3"}
};

// Reads the "description|patterns|description|patterns" filter text of the
// common file dialogs ("Audio Files (*.wav)|*.wav;*.mp3|All Files (*.*)|*.*").
std::vector<FileFilter> ParseFileFilters(std::string_view filter);

struct FileDialogRequest {
  std::string title;
  std::filesystem::path initialFolder;
  std::string initialName;
  std::vector<FileFilter> filters;
  int filterIndex = 0;  // 0-based filter selected at first
  bool multiSelect = false;       // open only
  bool confirmOverwrite = true;   // save only
};

struct FolderDialogRequest {
  std::string title;
  std::filesystem::path initialFolder;
};

class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual MessageBoxAnswer MessageBox(const MessageBoxRequest& request) = 0;
  // nullopt when cancelled.
  virtual std::optional<std::string> InputBox(const InputBoxRequest& request) = 0;
  // The chosen files; empty when cancelled.
  virtual std::vector<std::filesystem::path> OpenFile(const FileDialogRequest& request) = 0;
  virtual std::optional<std::filesystem::path> SaveFile(const FileDialogRequest& request) = 0;
  virtual std::optional<std::filesystem::path> ChooseFolder(const FolderDialogRequest& request) = 0;

  // Convenience: a message box from a style value, answering the button.
  MessageResult MsgBox(std::string text, int style = 0, std::string caption = std::string(kDefaultCaption));
};

// Answers without a screen, by a stated policy, and prints every question and
// its answer to standard error ("[prompt] ..." lines).
//
// Policy: a message box answers its default button with the check box clear;
// an input box answers its default text; choosers are cancelled.
// Scripted answers: PLX_PROMPT_ANSWERS holds answers separated by ";", used in
// order, one per question, before the policy applies:
//   message box: "ok" "cancel" "abort" "retry" "ignore" "yes" "no", or a
//                position "1" "2" "3"; a trailing "+checked" ticks the check box
//   input box:   "text:" followed by the text, or "cancel"
//   choosers:    "path:" followed by a path ("|" between several), or "cancel"
//   any:         "default" (the policy's answer)
// An answer that does not fit the question is reported and the policy applies.
class HeadlessPrompter final : public Prompter {
 public:
  // answers: as PLX_PROMPT_ANSWERS; nullopt reads the variable.
  explicit HeadlessPrompter(std::optional<std::string> answers = std::nullopt);

  MessageBoxAnswer MessageBox(const MessageBoxRequest& request) override;
  std::optional<std::string> InputBox(const InputBoxRequest& request) override;
  std::vector<std::filesystem::path> OpenFile(const FileDialogRequest& request) override;
  std::optional<std::filesystem::path> SaveFile(const FileDialogRequest& request) override;
  std::optional<std::filesystem::path> ChooseFolder(const FolderDialogRequest& request) override;

 private:
  std::optional<std::string> NextAnswer();
  std::vector<std::string> answers_;
  size_t next_ = 0;
};

// The prompter code uses unless it was handed one: a HeadlessPrompter until
// SetDefaultPrompter installs another (the dialogs program installs its Qt
// prompter). Returns the previous override (nullptr: none).
Prompter& DefaultPrompter();
Prompter* SetDefaultPrompter(Prompter* prompter);

class ScopedDefaultPrompter {
 public:
  explicit ScopedDefaultPrompter(Prompter& prompter) : previous_(SetDefaultPrompter(&prompter)) {}
  ~ScopedDefaultPrompter() { SetDefaultPrompter(previous_); }
  ScopedDefaultPrompter(const ScopedDefaultPrompter&) = delete;
  ScopedDefaultPrompter& operator=(const ScopedDefaultPrompter&) = delete;

 private:
  Prompter* previous_;
};

}  // namespace plx
