/*
 * Tests the prompting code that needs no window: decoding of style numbers, button captions, file
 * filters, and the two prompters that answer without a user. HeadlessPrompter reads its answers
 * from a script string or the environment, ScriptedPrompter from a queue of PromptAnswer objects.
 * Both use their answers up in order, so the calls in a test must follow the order of its script.
 * When answers run out or do not fit, the defaults apply.
 */
#include "platform/ui/prompter.h"

#include <gtest/gtest.h>

#include "platform/ui/scripted_prompter.h"

namespace plx {
namespace {

using R = MessageResult;

// Leaving out checkBox gives an empty checkBoxText, which stands for a box without a check box.
MessageBoxRequest Question(MessageButtons buttons, std::string checkBox = {}) {
  MessageBoxRequest r;
  r.text = "The folder exists. Overwrite?";
  r.buttons = buttons;
  r.icon = MessageIcon::Question;
  r.checkBoxText = std::move(checkBox);
  return r;
}

TEST(MessageBoxRequest, FromStyleTable) {
  struct Case {
    int style;
    MessageButtons buttons;
    MessageIcon icon;
    R enter;
  };
  // A style is a sum of button set, icon and default button. 3 + 48 + 512 gives Yes/No/Cancel, the
  // exclamation icon and the third button, so Enter means Cancel; 4 + 32 + 256 makes the second of
  // Yes/No the default, so Enter means No.
  const Case cases[] = {
      {0, MessageButtons::OK, MessageIcon::None, R::OK},
      {4 + 32, MessageButtons::YesNo, MessageIcon::Question, R::Yes},
      {4 + 32 + 256, MessageButtons::YesNo, MessageIcon::Question, R::No},
      {3 + 48 + 512, MessageButtons::YesNoCancel, MessageIcon::Exclamation, R::Cancel},
      {2 + 16 + 256, MessageButtons::AbortRetryIgnore, MessageIcon::Critical, R::Retry},
      {5 + 64, MessageButtons::RetryCancel, MessageIcon::Information, R::Retry},
      {1 + 512, MessageButtons::OKCancel, MessageIcon::None, R::OK},  // third of two: the first
      {9, MessageButtons::OK, MessageIcon::None, R::OK},               // unknown set
  };
  for (const Case& c : cases) {
    MessageBoxRequest r = MessageBoxRequest::FromStyle("text", c.style);
    EXPECT_EQ(r.buttons, c.buttons) << c.style;
    EXPECT_EQ(r.icon, c.icon) << c.style;
    EXPECT_EQ(DefaultResult(r), c.enter) << c.style;
    EXPECT_EQ(r.caption, "Tessaly Plexivo");
  }
}

TEST(MessageBoxRequest, CustomCaptionsReplaceButtonsByPosition) {
  MessageBoxRequest r = Question(MessageButtons::YesNoCancel);
  // Index 1 is the second button; the empty texts around it keep the standard captions.
  r.buttonTexts[1] = "Keep both";
  EXPECT_EQ(ButtonCaptions(r), (std::vector<std::string>{"&Yes", "Keep both", "Cancel"}));
  r = Question(MessageButtons::RetryCancel);
  r.buttonTexts = {"Try again", "", "ignored: no third button"};
  EXPECT_EQ(ButtonCaptions(r), (std::vector<std::string>{"Try again", "Cancel"}));
}

TEST(ParseFileFilters, ReadsDescriptionPatternPairs) {
  // The text splits at "|" into pairs, so the semicolon inside the first description stays. The
  // space before "*.mp3" is trimmed, and the last piece is dropped because it has no pattern.
  auto filters = ParseFileFilters("Audio Files (*.wav;*.mp3)|*.wav; *.mp3|All Files (*.*)|*.*|dangling");
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].description, "Audio Files (*.wav;*.mp3)");
  EXPECT_EQ(filters[0].patterns, (std::vector<std::string>{"*.wav", "*.mp3"}));
  EXPECT_EQ(filters[1].patterns, (std::vector<std::string>{"*.*"}));
  EXPECT_TRUE(ParseFileFilters("").empty());
}

TEST(HeadlessPrompter, AnswersByPolicyWithoutAScript) {
  HeadlessPrompter prompter{std::string()};
  MessageBoxRequest r = Question(MessageButtons::YesNo, "Always overwrite.");
  // Counted from zero, so 1 makes No the default, and the policy answers with it.
  r.defaultButton = 1;
  MessageBoxAnswer a = prompter.MessageBox(r);
  EXPECT_EQ(a.button, R::No);
  EXPECT_FALSE(a.checked);
  EXPECT_EQ(prompter.InputBox({"Name?", "Tessaly Plexivo", "Untitled"}), "Untitled");
  EXPECT_TRUE(prompter.OpenFile({}).empty());
  EXPECT_EQ(prompter.SaveFile({}), std::nullopt);
  EXPECT_EQ(prompter.ChooseFolder({}), std::nullopt);
}

TEST(HeadlessPrompter, FollowsItsScriptAndPrintsEachQuestion) {
  // Eight answers for the eight calls below, separated by semicolons. "3" picks the third button,
  // here Cancel, and "|" separates the paths of one answer.
  HeadlessPrompter prompter{"no+checked; 3;yes;text:My title;cancel;path:/a.wav|/b.wav;path:/out;nonsense"};
  testing::internal::CaptureStderr();
  MessageBoxAnswer a = prompter.MessageBox(Question(MessageButtons::YesNo, "Always overwrite."));
  MessageBoxAnswer b = prompter.MessageBox(Question(MessageButtons::YesNoCancel));
  MessageBoxAnswer c = prompter.MessageBox(Question(MessageButtons::OKCancel));  // "yes" does not fit
  auto title = prompter.InputBox({"Title?", "Publish", ""});
  auto cancelled = prompter.InputBox({"Other?", "Publish", "x"});
  FileDialogRequest open;
  // Needed for both files of the sixth answer to be expected back.
  open.multiSelect = true;
  auto files = prompter.OpenFile(open);
  auto folder = prompter.ChooseFolder({"Output folder", {}});
  auto fallback = prompter.SaveFile({});  // "nonsense": policy
  std::string printed = testing::internal::GetCapturedStderr();

  EXPECT_EQ(a.button, R::No);
  EXPECT_TRUE(a.checked);
  EXPECT_EQ(b.button, R::Cancel);
  // The unfitting "yes" is used up and the default button, OK, is returned; "My title" therefore
  // still reaches the input box it was meant for.
  EXPECT_EQ(c.button, R::OK);
  EXPECT_EQ(title, "My title");
  EXPECT_EQ(cancelled, std::nullopt);
  EXPECT_EQ(files, (std::vector<std::filesystem::path>{"/a.wav", "/b.wav"}));
  EXPECT_EQ(folder, std::filesystem::path("/out"));
  EXPECT_EQ(fallback, std::nullopt);
  EXPECT_NE(printed.find("[prompt] message \"Tessaly Plexivo\": The folder exists. Overwrite? "
                         "[&Yes|&No] {Always overwrite.} -> no +checked"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("does not fit this message box"), std::string::npos);
  EXPECT_NE(printed.find("input \"Publish\": Title? -> \"My title\""), std::string::npos);
}

TEST(HeadlessPrompter, NeverPrintsAPassword) {
  HeadlessPrompter prompter{"text:hunter2"};
  InputBoxRequest request{"FTP password:", "Publish", "stored-secret"};
  request.password = true;
  testing::internal::CaptureStderr();
  EXPECT_EQ(prompter.InputBox(request), "hunter2");
  // The script's one answer is gone by now, so this call returns the default text. That puts both
  // secrets through the prompter before the output is searched for them.
  EXPECT_EQ(prompter.InputBox(request), "stored-secret");
  std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(printed.find("hunter2"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("stored-secret"), std::string::npos) << printed;
  EXPECT_NE(printed.find("FTP password: -> (password)"), std::string::npos) << printed;
}

TEST(HeadlessPrompter, ReadsItsScriptFromTheEnvironment) {
  setenv("PLX_PROMPT_ANSWERS", "retry", 1);
  HeadlessPrompter prompter;
  // The variable is removed before the first question, so the answer below shows that the
  // constructor has already read it; it also keeps the script from later tests.
  unsetenv("PLX_PROMPT_ANSWERS");
  testing::internal::CaptureStderr();
  EXPECT_EQ(prompter.MsgBox("Locked", 5), R::Retry);
  EXPECT_EQ(prompter.MsgBox("Locked", 5), R::Retry);  // script used up: default button
  // Ends the capture begun above; the printed text itself is not checked here.
  testing::internal::GetCapturedStderr();
}

TEST(ScriptedPrompter, AnswersFromItsQueueAndRecordsQuestions) {
  ScriptedPrompter prompter;
  // Makes the scripted prompter the one DefaultPrompter() returns. Declared after prompter, it is
  // destroyed first, so the default does not outlast the object it refers to.
  ScopedDefaultPrompter scope(prompter);
  prompter.Queue(PromptAnswer::Button(R::No, true));
  prompter.Queue(PromptAnswer::Text("Quarterly results"));
  prompter.Queue(PromptAnswer::Path("/tmp/out"));

  MessageBoxRequest q = Question(MessageButtons::YesNo, "Always launch presentation.");
  q.buttonTexts = {"Launch", "Not now", ""};
  MessageBoxAnswer a = DefaultPrompter().MessageBox(q);
  EXPECT_EQ(a.button, R::No);
  EXPECT_TRUE(a.checked);
  EXPECT_EQ(DefaultPrompter().InputBox({"Title?", "Publish", ""}), "Quarterly results");
  EXPECT_EQ(DefaultPrompter().ChooseFolder({"Output", {}}), std::filesystem::path("/tmp/out"));

  ASSERT_EQ(prompter.Questions().size(), 3u);
  // The record holds the captions as shown: custom texts applied, and no entry for the empty third
  // text, as Yes/No has two buttons.
  EXPECT_EQ(prompter.Questions()[0].buttons, (std::vector<std::string>{"Launch", "Not now"}));
  EXPECT_EQ(prompter.Questions()[0].checkBoxText, "Always launch presentation.");
  EXPECT_EQ(prompter.Questions()[1].kind, PromptQuestion::Kind::Input);
  EXPECT_EQ(prompter.Unanswered(), 0);
  EXPECT_TRUE(prompter.Mismatches().empty());
}

// The first answer fails on its button and the second on its kind, which makes two mismatches,
// both answered with the default OK. The third is accepted with its tick dropped and adds none.
// The fourth question finds the queue empty, so it counts as the one unanswered and gets Yes, the
// default.
TEST(ScriptedPrompter, ReportsMismatchesAndUnansweredQuestions) {
  ScriptedPrompter prompter;
  prompter.Queue(PromptAnswer::Button(R::Yes));       // no Yes on an OK/Cancel box
  prompter.Queue(PromptAnswer::Text("not a button"));  // wrong kind
  prompter.Queue(PromptAnswer::Button(R::OK, true));   // ticked, but no check box
  EXPECT_EQ(prompter.MessageBox(Question(MessageButtons::OKCancel)).button, R::OK);
  EXPECT_EQ(prompter.MessageBox(Question(MessageButtons::OKCancel)).button, R::OK);
  EXPECT_FALSE(prompter.MessageBox(Question(MessageButtons::OKCancel)).checked);
  EXPECT_EQ(prompter.MessageBox(Question(MessageButtons::YesNo)).button, R::Yes);  // queue empty
  EXPECT_EQ(prompter.Mismatches().size(), 2u);
  EXPECT_EQ(prompter.Unanswered(), 1);
}

}  // namespace
}  // namespace plx
