/*
 * Turns message box styles, button sets and file filter texts into plain values, and answers
 * prompts without a screen. The headless prompter splits its script once; each question then takes
 * the next entry through NextAnswer, falls back to a fixed policy if there is none or it does not
 * fit, and reports the outcome to standard error. The three choosers share ChooserAnswer for
 * reading their entries. A process-wide pointer decides which prompter DefaultPrompter hands out.
 */
#include "platform/ui/prompter.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/base/text.h"

namespace plx {
namespace {

// Read in both directions: NameOf prints these names, and HeadlessPrompter::MessageBox compares
// them with a lower-cased answer, so they must stay lower case.
constexpr std::pair<MessageResult, std::string_view> kResultNames[] = {
    {MessageResult::OK, "ok"},       {MessageResult::Cancel, "cancel"}, {MessageResult::Abort, "abort"},
    {MessageResult::Retry, "retry"}, {MessageResult::Ignore, "ignore"}, {MessageResult::Yes, "yes"},
    {MessageResult::No, "no"},
};

std::string_view NameOf(MessageResult r) {
  for (const auto& [result, name] : kResultNames) {
    if (result == r) return name;
  }
  return "?";
}

void Report(const std::string& line) { std::fprintf(stderr, "[prompt] %s\n", line.c_str()); }

std::string JoinPaths(const std::vector<std::filesystem::path>& paths) {
  std::string out;
  for (const auto& p : paths) out += (out.empty() ? "" : "|") + p.string();
  return out;
}

// Not owned: an installed prompter must stay alive until another one, or null, takes its place.
std::atomic<Prompter*> gDefaultPrompter{nullptr};

}  // namespace

MessageBoxRequest MessageBoxRequest::FromStyle(std::string text, int style, std::string caption) {
  MessageBoxRequest r;
  r.text = std::move(text);
  r.caption = std::move(caption);
  // The style packs three fields. 0x124 gives buttons 4 (YesNo), icon 0x20 (Question) and default
  // position 1, the No button. Button numbers above 5 become OK.
  int buttons = style & 0xF;
  r.buttons = buttons <= 5 ? static_cast<MessageButtons>(buttons) : MessageButtons::OK;
  int icon = style & 0x70;
  // The mask leaves multiples of 0x10 up to 0x70; those above 0x40 have no enumerator and become
  // None.
  r.icon = icon <= 0x40 ? static_cast<MessageIcon>(icon) : MessageIcon::None;
  r.defaultButton = (style >> 8) & 0x3;
  return r;
}

std::vector<MessageResult> ButtonsOf(MessageButtons buttons) {
  using R = MessageResult;
  switch (buttons) {
    case MessageButtons::OK: return {R::OK};
    case MessageButtons::OKCancel: return {R::OK, R::Cancel};
    case MessageButtons::AbortRetryIgnore: return {R::Abort, R::Retry, R::Ignore};
    case MessageButtons::YesNoCancel: return {R::Yes, R::No, R::Cancel};
    case MessageButtons::YesNo: return {R::Yes, R::No};
    case MessageButtons::RetryCancel: return {R::Retry, R::Cancel};
  }
  // Reached only by a value outside the enumerators. One button is still returned, because
  // DefaultResult calls front() on the set.
  return {R::OK};
}

std::string_view StandardCaption(MessageResult button) {
  switch (button) {
    case MessageResult::OK: return "OK";
    case MessageResult::Cancel: return "Cancel";
    case MessageResult::Abort: return "&Abort";
    case MessageResult::Retry: return "&Retry";
    case MessageResult::Ignore: return "&Ignore";
    case MessageResult::Yes: return "&Yes";
    case MessageResult::No: return "&No";
  }
  return "";
}

MessageResult DefaultResult(const MessageBoxRequest& request) {
  std::vector<MessageResult> set = ButtonsOf(request.buttons);
  // A negative position becomes 0, and one past the end also yields the first button: position 2
  // in a YesNo box answers Yes.
  size_t index = request.defaultButton >= 0 ? static_cast<size_t>(request.defaultButton) : 0;
  return index < set.size() ? set[index] : set.front();
}

std::vector<std::string> ButtonCaptions(const MessageBoxRequest& request) {
  std::vector<std::string> captions;
  std::vector<MessageResult> set = ButtonsOf(request.buttons);
  for (size_t i = 0; i < set.size(); ++i) {
    // Sets hold at most three buttons, which keeps the index inside the three-element buttonTexts.
    const std::string& custom = request.buttonTexts[i];
    captions.emplace_back(custom.empty() ? std::string(StandardCaption(set[i])) : custom);
  }
  return captions;
}

std::vector<FileFilter> ParseFileFilters(std::string_view filter) {
  std::vector<FileFilter> filters;
  if (filter.empty()) return filters;
  std::vector<std::string> parts = Split(filter, "|");
  // Parts are taken in pairs, so a last description without patterns is dropped: "A|*.wav;*.mp3|B"
  // yields one filter, A, with two patterns.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    FileFilter f;
    f.description = parts[i];
    for (const std::string& pattern : Split(parts[i + 1], ";")) {
      std::string_view p = TrimWhitespace(pattern);
      if (!p.empty()) f.patterns.emplace_back(p);
    }
    filters.push_back(std::move(f));
  }
  return filters;
}

MessageResult Prompter::MsgBox(std::string text, int style, std::string caption) {
  return MessageBox(MessageBoxRequest::FromStyle(std::move(text), style, std::move(caption))).button;
}

// ---- HeadlessPrompter -------------------------------------------------------------

HeadlessPrompter::HeadlessPrompter(std::optional<std::string> answers) {
  // The variable is read only when no argument was given. An empty string passed in means an empty
  // script and keeps the variable out of play.
  if (!answers) {
    const char* env = std::getenv("PLX_PROMPT_ANSWERS");
    if (env) answers = env;
  }
  if (answers && !answers->empty()) answers_ = Split(*answers, ";");
}

std::optional<std::string> HeadlessPrompter::NextAnswer() {
  if (next_ >= answers_.size()) return std::nullopt;
  // The entry is used up before it is looked at, so "default" takes its turn too. Callers see the
  // same nullopt for it as for an exhausted script.
  std::string answer(TrimWhitespace(answers_[next_++]));
  if (answer == "default") return std::nullopt;
  return answer;
}

MessageBoxAnswer HeadlessPrompter::MessageBox(const MessageBoxRequest& request) {
  MessageBoxAnswer answer{DefaultResult(request), false};
  std::vector<MessageResult> set = ButtonsOf(request.buttons);
  if (std::optional<std::string> scripted = NextAnswer()) {
    std::string word = ToLowerAscii(*scripted);
    bool checked = EndsWith(word, "+checked");
    // Drops the 8 characters of "+checked", so "Yes+Checked" is matched as "yes".
    if (checked) word.resize(word.size() - 8);
    std::optional<MessageResult> chosen;
    // A digit is a position in this box's own set: "2" on YesNoCancel picks No, while "3" on YesNo
    // does not fit.
    if (word.size() == 1 && word[0] >= '1' && word[0] <= '3' && size_t(word[0] - '1') < set.size()) {
      chosen = set[word[0] - '1'];
    }
    for (const auto& [result, name] : kResultNames) {
      // The name must also belong to a button of this box, so "cancel" does not fit YesNo.
      if (name == word && std::find(set.begin(), set.end(), result) != set.end()) chosen = result;
    }
    if (chosen) {
      answer = {*chosen, checked && !request.checkBoxText.empty()};
    } else {
      Report("answer \"" + *scripted + "\" does not fit this message box; answering by policy");
    }
  }
  std::string line = "message \"" + request.caption + "\": " + request.text + " [";
  std::vector<std::string> captions = ButtonCaptions(request);
  for (size_t i = 0; i < captions.size(); ++i) line += (i ? "|" : "") + captions[i];
  line += "]";
  if (!request.checkBoxText.empty()) line += " {" + request.checkBoxText + "}";
  line += " -> " + std::string(NameOf(answer.button));
  if (answer.checked) line += " +checked";
  Report(line);
  return answer;
}

std::optional<std::string> HeadlessPrompter::InputBox(const InputBoxRequest& request) {
  std::optional<std::string> answer = request.defaultText;
  if (std::optional<std::string> scripted = NextAnswer()) {
    // Unlike message box answers, the prefix is matched by case and the text keeps its case.
    // "text:" alone answers an empty text, which is not a cancel.
    if (StartsWith(*scripted, "text:")) {
      answer = scripted->substr(5);
    } else if (*scripted == "cancel") {
      answer.reset();
    } else {
      Report("answer \"" + *scripted + "\" does not fit this input box; answering by policy");
    }
  }
  std::string shown = !answer ? "cancel" : request.password ? "(password)" : "\"" + *answer + "\"";
  Report("input \"" + request.caption + "\": " + request.prompt + " -> " + shown);
  return answer;
}

namespace {

// Returns nullopt alike for no entry, "cancel" and an entry that does not fit. "path:" with
// nothing after it gives an empty list, which the callers also treat as cancelled.
std::optional<std::vector<std::filesystem::path>> ChooserAnswer(std::optional<std::string> scripted) {
  if (!scripted || *scripted == "cancel") return std::nullopt;
  if (!StartsWith(*scripted, "path:")) {
    Report("answer \"" + *scripted + "\" does not fit this chooser; answering by policy");
    return std::nullopt;
  }
  std::vector<std::filesystem::path> paths;
  for (const std::string& p : Split(std::string_view(*scripted).substr(5), "|")) {
    if (!p.empty()) paths.emplace_back(p);
  }
  return paths;
}

}  // namespace

std::vector<std::filesystem::path> HeadlessPrompter::OpenFile(const FileDialogRequest& request) {
  std::vector<std::filesystem::path> paths = ChooserAnswer(NextAnswer()).value_or(std::vector<std::filesystem::path>{});
  // A script may name several paths; a single-selection request keeps the first.
  if (!request.multiSelect && paths.size() > 1) paths.resize(1);
  Report("open file \"" + request.title + "\" in " + request.initialFolder.string() + " -> " +
         (paths.empty() ? std::string("cancel") : JoinPaths(paths)));
  return paths;
}

std::optional<std::filesystem::path> HeadlessPrompter::SaveFile(const FileDialogRequest& request) {
  auto paths = ChooserAnswer(NextAnswer());
  std::optional<std::filesystem::path> answer;
  if (paths && !paths->empty()) answer = paths->front();
  Report("save file \"" + request.title + "\" as " + request.initialName + " -> " +
         (answer ? answer->string() : std::string("cancel")));
  return answer;
}

std::optional<std::filesystem::path> HeadlessPrompter::ChooseFolder(const FolderDialogRequest& request) {
  auto paths = ChooserAnswer(NextAnswer());
  std::optional<std::filesystem::path> answer;
  if (paths && !paths->empty()) answer = paths->front();
  Report("choose folder \"" + request.title + "\" -> " + (answer ? answer->string() : std::string("cancel")));
  return answer;
}

// ---- Default instance -------------------------------------------------------------

Prompter& DefaultPrompter() {
  if (Prompter* p = gDefaultPrompter.load()) return *p;
  // Built on the first call that finds no override, which is when the environment is read. All
  // later users share it and its position in the script.
  static HeadlessPrompter headless;
  return headless;
}

// Swaps and returns the old pointer in one atomic step. ScopedDefaultPrompter puts that pointer
// back, so nested scopes must end in reverse order.
Prompter* SetDefaultPrompter(Prompter* prompter) { return gDefaultPrompter.exchange(prompter); }

}  // namespace plx
