#include "engine/support/classes/capture_console.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/process/fake_process.h"
#include "platform/ui/scripted_prompter.h"

namespace tsy {
namespace {

using ::testing::ElementsAre;

TEST(CaptureConsoleTest, StreamsFollowTheSwitches) {
  plx::FakeProcessRunner runner;
  plx::ScriptedPrompter prompter;
  cCaptureConsole console(&runner, &prompter);
  EXPECT_FALSE(console.StdOut());
  EXPECT_TRUE(console.StdErr());
  struct Case {
    bool out, err;
    const char* expected;
  } cases[] = {{false, true, "E"}, {true, true, "OE"}, {true, false, "O"}, {false, false, ""}};
  for (const Case& c : cases) {
    console.StdOut(c.out);
    console.StdErr(c.err);
    runner.QueueResult(plx::ExitedWith(0, "O", "E"));
    EXPECT_EQ(console.ExecuteCommand("tool"), c.expected) << c.out << c.err;
  }
  EXPECT_TRUE(prompter.Questions().empty());
}

TEST(CaptureConsoleTest, CommandLinesAreSplitNotShelled) {
  plx::FakeProcessRunner runner;
  plx::ScriptedPrompter prompter;
  cCaptureConsole console(&runner, &prompter);
  console.ExecuteCommand(R"("/opt/tessaly/tsy audio" --decode "/in/My Song.mp3" "/out/a.wav")");
  console.ExecuteCommand(R"(tool "a \"quoted\" word" back\slash $(rm -rf ~) ; echo x)");
  EXPECT_THAT(runner.CommandLines(),
              ElementsAre(ElementsAre("/opt/tessaly/tsy audio", "--decode", "/in/My Song.mp3", "/out/a.wav"),
                          ElementsAre("tool", "a \"quoted\" word", "back\\slash", "$(rm", "-rf", "~)", ";", "echo",
                                      "x")));
  EXPECT_EQ(runner.Calls()[0].request.timeLimit, std::chrono::minutes(10));
  EXPECT_TRUE(runner.Calls()[0].request.workingDir.empty()) << "the caller's folder";
}

TEST(CaptureConsoleTest, MissingProgramShowsAMessageAndGivesNothing) {
  plx::FakeProcessRunner runner;
  plx::ScriptedPrompter prompter;
  cCaptureConsole console(&runner, &prompter);
  runner.QueueResult(plx::NotFoundResult("nosuchprogram"));
  EXPECT_EQ(console.ExecuteCommand("nosuchprogram --x"), "");
  EXPECT_EQ(console.ExecuteCommand(""), "") << "an empty command is not run";
  EXPECT_EQ(runner.Calls().size(), 1u);
  ASSERT_EQ(prompter.Questions().size(), 2u);
  EXPECT_EQ(prompter.Questions()[0].text, "File or command not found");
  EXPECT_EQ(prompter.Questions()[0].caption, "Tessaly Plexivo");
  EXPECT_EQ(prompter.Questions()[0].message.icon, plx::MessageIcon::Critical);
}

// The real runner with real programs.
class CaptureConsoleRealTest : public ::testing::Test {
 protected:
  plx::LinuxProcessRunner runner_;
  plx::ScriptedPrompter prompter_;
  cCaptureConsole console_{&runner_, &prompter_};
};

TEST_F(CaptureConsoleRealTest, CollectsLongOutputInOrderAndStartsAfresh) {
  std::string script = "i=0; while [ $i -lt 400 ]; do echo line$i 1>&2; i=$((i+1)); done";
  std::string text = console_.ExecuteCommand(std::vector<std::string>{"sh", "-c", script});
  EXPECT_GT(text.size(), 256u);
  EXPECT_TRUE(text.starts_with("line0\nline1\n"));
  EXPECT_TRUE(text.ends_with("line398\nline399\n"));
  EXPECT_EQ(console_.ExecuteCommand("sh -c \"echo only-out\""), "") << "output stream not captured by default";
  console_.StdOut(true);
  EXPECT_EQ(console_.ExecuteCommand("sh -c \"echo only-out\""), "only-out\n");
  EXPECT_EQ(console_.LastExitCode(), 0);
}

TEST_F(CaptureConsoleRealTest, TimeLimitAndMissingProgram) {
  console_.TimeLimit(std::chrono::milliseconds(300));
  auto start = std::chrono::steady_clock::now();
  console_.ExecuteCommand("sh -c \"echo before 1>&2; sleep 30\"");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(console_.LastStatus(), plx::ProcessStatus::TimedOut);
  EXPECT_EQ(console_.ExecuteCommand("/nonexistent/tsy_audio --decode a b"), "");
  EXPECT_EQ(console_.LastStatus(), plx::ProcessStatus::NotFound);
  ASSERT_EQ(prompter_.Questions().size(), 1u);
  EXPECT_EQ(prompter_.Questions()[0].text, "File or command not found");
}

}  // namespace
}  // namespace tsy
