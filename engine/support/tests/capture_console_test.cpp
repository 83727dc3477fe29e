/*
 * Tests the console class that runs a command and hands back its captured output. Most tests use a
 * fake runner with queued results and a scripted prompter, so that the exact argument lists, the
 * returned text and the messages shown can be checked without starting a program. One test also
 * listens on a local socket to read what is traced. The last fixture uses the real runner with
 * shell commands, for long output, the time limit and a program that does not exist.
 */
#include "engine/support/classes/capture_console.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <optional>

#include "platform/base/paths.h"
#include "platform/base/scope.h"
#include "platform/base/trace.h"
#include "platform/process/fake_process.h"
#include "platform/ui/scripted_prompter.h"

namespace tsy {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// A datagram socket standing in for the trace viewer.
class TraceViewer {
 public:
  explicit TraceViewer(const std::filesystem::path& path) : path_(path) {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // One byte less than the field is copied into a zeroed struct, so the path keeps its closing
    // zero even when it is cut short.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    // A constructor returns no value, so the fatal ASSERT macros cannot be used here; the failure
    // is recorded and the test goes on.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ADD_FAILURE() << "bind";
  }
  ~TraceViewer() {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  // The next line, or nullopt when none arrives within a moment.
  std::optional<std::string> Next() {
    // Half a second, so a line that never comes fails the test instead of hanging it.
    timeval tv{0, 500 * 1000};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::array<char, 65536> buf{};
    // Each receive takes one whole datagram, so one call gives one sent message without looking
    // for line ends.
    ssize_t n = ::recv(fd_, buf.data(), buf.size(), 0);
    if (n < 0) return std::nullopt;
    return std::string(buf.data(), static_cast<std::size_t>(n));
  }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

TEST(CaptureConsoleTest, StreamsFollowTheSwitches) {
  plx::FakeProcessRunner runner;
  plx::ScriptedPrompter prompter;
  cCaptureConsole console(&runner, &prompter);
  // The defaults are checked before any switch is touched: error output is captured, standard
  // output is not.
  EXPECT_FALSE(console.StdOut());
  EXPECT_TRUE(console.StdErr());
  struct Case {
    bool out, err;
    const char* expected;
  } cases[] = {{false, true, "E"}, {true, true, "OE"}, {true, false, "O"}, {false, false, ""}};
  // The fake run always yields "O" on standard output and "E" on error output, so the returned
  // text shows which streams were kept. With both on it is "OE", standard output first.
  for (const Case& c : cases) {
    console.StdOut(c.out);
    console.StdErr(c.err);
    runner.QueueResult(plx::ExitedWith(0, "O", "E"));
    EXPECT_EQ(console.ExecuteCommand("tool"), c.expected) << c.out << c.err;
  }
  EXPECT_TRUE(prompter.Questions().empty());
}

// Double quotes group words, \" gives a quote character and any other backslash stays. "$(rm", ";"
// and the like arrive as plain arguments, since no shell reads the line.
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
  // The limit that applies when the caller sets none.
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
  // The empty command never reached the runner, yet it showed a message of its own: one call, two
  // questions.
  EXPECT_EQ(runner.Calls().size(), 1u);
  ASSERT_EQ(prompter.Questions().size(), 2u);
  EXPECT_EQ(prompter.Questions()[0].text, "File or command not found");
  EXPECT_EQ(prompter.Questions()[0].caption, "Tessaly Plexivo");
  EXPECT_EQ(prompter.Questions()[0].message.icon, plx::MessageIcon::Critical);
}

TEST(CaptureConsoleTest, TracesTheProgramNeverItsArguments) {
  plx::TempDir dir("capture-trace");
  std::filesystem::path socket = dir.path() / "trace.sock";
  ::setenv("PLX_TRACE_SOCKET", socket.c_str(), 1);
  plx::ResetTraceForTesting();
  // Locals go in reverse order: the viewer closes its socket first, then the variable is unset and
  // the trace reset, and the folder holding the socket goes last. Later tests then no longer trace
  // to this socket.
  auto restore = plx::ScopeExit([] {
    ::unsetenv("PLX_TRACE_SOCKET");
    plx::ResetTraceForTesting();
  });
  TraceViewer viewer(socket);

  plx::FakeProcessRunner runner;
  plx::ScriptedPrompter prompter;
  cCaptureConsole console(&runner, &prompter);
  runner.QueueResult(plx::NotFoundResult("/opt/tools/upload"));
  console.ExecuteCommand("/opt/tools/upload --password=hunter2 site.zip");
  plx::ProcessResult timed;
  timed.status = plx::ProcessStatus::TimedOut;
  runner.QueueResult(timed);
  // The overload taking ready-split arguments is held to the same rule as the single command line
  // above.
  console.ExecuteCommand(std::vector<std::string>{"/opt/tools/sync", "--token", "s3cret"});

  // The datagrams wait in the socket until read, so both commands can run first. The two
  // initializers run left to right, so missing gets the line of the first command.
  std::optional<std::string> missing = viewer.Next(), late = viewer.Next();
  ASSERT_TRUE(missing && late);
  EXPECT_THAT(*missing, AllOf(HasSubstr("/opt/tools/upload"), Not(HasSubstr("hunter2")), Not(HasSubstr("site.zip"))));
  EXPECT_THAT(*late, AllOf(HasSubstr("time limit reached"), HasSubstr("/opt/tools/sync"), Not(HasSubstr("s3cret"))));
  EXPECT_EQ(console.CommandLine(), "/opt/tools/sync --token s3cret") << "kept for the caller, not traced";
}

// The real runner with real programs.
class CaptureConsoleRealTest : public ::testing::Test {
 protected:
  // The console is built from pointers to the runner and the prompter, so both are declared before
  // it and outlive it.
  plx::LinuxProcessRunner runner_;
  plx::ScriptedPrompter prompter_;
  cCaptureConsole console_{&runner_, &prompter_};
};

TEST_F(CaptureConsoleRealTest, CollectsLongOutputInOrderAndStartsAfresh) {
  // The script writes to error output, the stream captured by default. Its 400 lines come to 3090
  // bytes (10 of 6, 90 of 7 and 300 of 8), so the text has to be gathered well past 256 bytes, in
  // order and without loss at the end.
  std::string script = "i=0; while [ $i -lt 400 ]; do echo line$i 1>&2; i=$((i+1)); done";
  std::string text = console_.ExecuteCommand(std::vector<std::string>{"sh", "-c", script});
  EXPECT_GT(text.size(), 256u);
  EXPECT_TRUE(text.starts_with("line0\nline1\n"));
  EXPECT_TRUE(text.ends_with("line398\nline399\n"));
  // An empty result also shows that nothing of the long text before is carried into the next
  // command.
  EXPECT_EQ(console_.ExecuteCommand("sh -c \"echo only-out\""), "") << "output stream not captured by default";
  console_.StdOut(true);
  EXPECT_EQ(console_.ExecuteCommand("sh -c \"echo only-out\""), "only-out\n");
  EXPECT_EQ(console_.LastExitCode(), 0);
}

TEST_F(CaptureConsoleRealTest, TimeLimitAndMissingProgram) {
  console_.TimeLimit(std::chrono::milliseconds(300));
  auto start = std::chrono::steady_clock::now();
  // The command would sleep for 600 seconds, so ending within 120 can only come from the 300 ms
  // limit.
  console_.ExecuteCommand("sh -c \"echo before 1>&2; sleep 600\"");
  // Killed at its limit, long before its own end (room for a busy machine).
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120));
  EXPECT_EQ(console_.LastStatus(), plx::ProcessStatus::TimedOut);
  EXPECT_EQ(console_.ExecuteCommand("/nonexistent/tsy_audio --decode a b"), "");
  EXPECT_EQ(console_.LastStatus(), plx::ProcessStatus::NotFound);
  // Only the missing program shows a message; running into the time limit changes the status and
  // asks nothing.
  ASSERT_EQ(prompter_.Questions().size(), 1u);
  EXPECT_EQ(prompter_.Questions()[0].text, "File or command not found");
}

}  // namespace
}  // namespace tsy
