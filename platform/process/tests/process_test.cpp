#include "platform/process/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/base/paths.h"
#include "platform/process/fake_process.h"

namespace plx {
namespace {

using namespace std::chrono_literals;

ProcessResult Sh(const std::string& script, ProcessRequest request = {}) {
  request.argv = {"/bin/sh", "-c", script};
  return LinuxProcessRunner().Run(request);
}

// Whether `done` comes true within a minute (however busy the machine),
// asked every 10 ms.
bool WithinAMinute(const std::function<bool()>& done) {
  for (int i = 0; i < 6000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// The process with this pid as /proc shows it: "" when there is none, else
// its state letter ("Z" for a zombie nobody has collected yet).
std::string ProcState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) return "";
  return line.substr(line.rfind(')') + 2, 1);
}

pid_t ReadPid(const std::filesystem::path& file) {
  std::ifstream in(file);
  pid_t pid = 0;
  in >> pid;
  return pid;
}

// Waits up to a minute for the process to be gone, zombie included.
bool GoneSoon(pid_t pid) {
  return WithinAMinute([pid] { return ProcState(pid).empty(); });
}

TEST(ProcessRunner, ReportsExitCode) {
  ProcessResult r = Sh("exit 3");
  EXPECT_EQ(r.status, ProcessStatus::Exited);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_FALSE(r.Succeeded());
  EXPECT_TRUE(Sh("true").Succeeded());
}

TEST(ProcessRunner, ArgumentsReachTheProgramUntouched) {
  ProcessRequest request;
  request.argv = {"printf", "%s|", "a b", "$HOME", "'\"`;*"};
  ProcessResult r = LinuxProcessRunner().Run(request);
  ASSERT_TRUE(r.Succeeded()) << r.error;
  EXPECT_EQ(r.out, "a b|$HOME|'\"`;*|");
}

TEST(ProcessRunner, TimeLimitKillsTheWholeProcessGroup) {
  auto dir = std::filesystem::temp_directory_path() / ("plx_proc_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  ProcessRequest request;
  request.timeLimit = 300ms;
  request.workingDir = dir;
  auto start = std::chrono::steady_clock::now();
  // The child leaves a grandchild that would outlive it; both must die.
  ProcessResult r = Sh("sleep 300 & echo $! > grandchild; echo started; wait", request);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.status, ProcessStatus::TimedOut);
  EXPECT_EQ(r.signal, SIGKILL);
  EXPECT_EQ(r.out, "started\n");
  EXPECT_LT(took, 60s) << "killed at the limit, not after the child's 300 s";
  const pid_t grandchild = ReadPid(dir / "grandchild");
  ASSERT_GT(grandchild, 0);
  // Killed; at most a zombie until its new parent collects it.
  const bool gone = WithinAMinute([grandchild] {
    const std::string state = ProcState(grandchild);
    return state.empty() || state == "Z";
  });
  EXPECT_TRUE(gone);
  std::filesystem::remove_all(dir);
}

class ProcessTreeTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Whatever a failing run left running must not outlive the test.
    for (pid_t pid : spawned_) {
      if (pid > 0 && ProcState(pid) != "" && ProcState(pid) != "Z") ::kill(pid, SIGKILL);
    }
  }
  pid_t Spawned(const char* file) {
    pid_t pid = ReadPid(dir_.path() / file);
    spawned_.push_back(pid);
    return pid;
  }
  ProcessRequest InDir(std::chrono::milliseconds limit = 0ms) {
    ProcessRequest request;
    request.workingDir = dir_.path();
    request.timeLimit = limit;
    return request;
  }

  TempDir dir_{"proctree"};
  std::vector<pid_t> spawned_;
};

TEST_F(ProcessTreeTest, TimeLimitKillsDescendantsInSessionsOfTheirOwn) {
  // The grandchild leaves the program's process group and session, so killing
  // the group alone does not reach it. The great-grandchild is orphaned at
  // once (its parent subshell ends), so it is no longer below the program
  // when the time limit passes: the runner has adopted it.
  auto start = std::chrono::steady_clock::now();
  ProcessResult r = Sh(
      "setsid sh -c '"
      "  echo $$ > grandchild.tmp; mv grandchild.tmp grandchild;"
      "  (sleep 1000 & echo $! > orphan.tmp; mv orphan.tmp orphan);"
      "  exec sleep 1000' & "
      "while [ ! -e grandchild ] || [ ! -e orphan ]; do sleep 0.01; done; echo ready; sleep 1000",
      InDir(1500ms));
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.status, ProcessStatus::TimedOut);
  EXPECT_EQ(r.out, "ready\n");
  EXPECT_LT(took, 60s) << "nothing left behind holds the output open (its sleeps last 1000 s)";
  const pid_t grandchild = Spawned("grandchild");
  const pid_t orphan = Spawned("orphan");
  ASSERT_GT(grandchild, 0);
  ASSERT_GT(orphan, 0);
  // Killed and collected before Run came back: not even a zombie is left.
  EXPECT_EQ(ProcState(grandchild), "");
  EXPECT_EQ(ProcState(orphan), "");
}

TEST_F(ProcessTreeTest, LeftoversAreCollectedWhenTheyEnd) {
  // The program ends at once; what it left ends a little later and becomes
  // our child then (the runner is a subreaper): it must not stay a zombie.
  ProcessResult r = Sh("sleep 0.3 & echo $! > leftover", InDir());
  ASSERT_TRUE(r.Succeeded()) << r.error;
  const pid_t leftover = Spawned("leftover");
  ASSERT_GT(leftover, 0);
  EXPECT_TRUE(GoneSoon(leftover)) << "state " << ProcState(leftover);

  // The same for what a started program leaves in its session.
  ProcessRequest request = InDir();
  request.argv = {"/bin/sh", "-c", "sleep 0.3 & echo $! > started.tmp; mv started.tmp started"};
  ASSERT_EQ(LinuxProcessRunner().Start(request).status, ProcessStatus::Started);
  WithinAMinute([this] { return std::filesystem::exists(dir_.path() / "started"); });
  const pid_t started = Spawned("started");
  ASSERT_GT(started, 0);
  EXPECT_TRUE(GoneSoon(started)) << "state " << ProcState(started);
}

TEST_F(ProcessTreeTest, OtherChildrenKeepTheirExitStatus) {
  // Children of this process that the runner did not start, one already
  // ended (a zombie while the runner works) and one that ends meanwhile (once
  // the program below writes to its pipe), in a session of its own as a
  // leftover might be.
  const std::filesystem::path go = dir_.path() / "go";
  ASSERT_EQ(::mkfifo(go.c_str(), 0600), 0);
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(7);
  const pid_t later = ::fork();
  if (later == 0) {
    ::setsid();
    const int fd = ::open(go.c_str(), O_RDONLY);
    char c = 0;
    ::_exit(fd >= 0 && ::read(fd, &c, 1) == 1 ? 9 : 1);
  }
  ASSERT_GT(ended, 0);
  ASSERT_GT(later, 0);
  ASSERT_TRUE(WithinAMinute([ended] { return ProcState(ended) == "Z"; }));

  ProcessResult r =
      Sh("echo x > go; setsid sleep 1000 & echo $! > a; sleep 0.1 & echo $! > b; sleep 1000",
         InDir(500ms));
  EXPECT_EQ(r.status, ProcessStatus::TimedOut);
  r = Sh("sleep 0.2 & echo $! > c; setsid sleep 0.2 & echo $! > d; exit 0", InDir());
  EXPECT_TRUE(r.Succeeded());
  // The leftovers have ended (a zombie while nobody collects it),
  for (const char* leftover : {"a", "b", "c", "d"}) {
    const pid_t pid = Spawned(leftover);
    if (pid <= 0) continue;  // not started before the first program's time ran out
    EXPECT_TRUE(WithinAMinute([pid] {
      const std::string state = ProcState(pid);
      return state.empty() || state == "Z";
    })) << leftover;
  }
  // and the runner's background reaper has collected its own: by now a reaper
  // that took children not its own would have taken ours too.
  EXPECT_TRUE(GoneSoon(Spawned("c")));

  int status = 0;
  ASSERT_EQ(::waitpid(ended, &status, 0), ended) << "exit status taken from its parent";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
  ASSERT_EQ(::waitpid(later, &status, 0), later) << "exit status taken from its parent";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
}

TEST(ProcessRunner, CapturesLargeOutputOnBothStreams) {
  // 4 MB on each stream, interleaved: a runner that reads one stream to its
  // end before the other deadlocks here.
  ProcessResult r = Sh(
      "i=0; while [ $i -lt 64 ]; do head -c 65536 /dev/zero | tr '\\0' o; "
      "head -c 65536 /dev/zero | tr '\\0' e >&2; i=$((i+1)); done; exit 0");
  ASSERT_TRUE(r.Succeeded()) << r.error;
  EXPECT_EQ(r.out.size(), 64u * 65536);
  EXPECT_EQ(r.err.size(), 64u * 65536);
  EXPECT_EQ(r.out.find_first_not_of('o'), std::string::npos);
  EXPECT_EQ(r.err.find_first_not_of('e'), std::string::npos);
}

TEST(ProcessRunner, OutputHeldOpenByALeftoverProgramDoesNotHangTheCaller) {
  // The program ends at once; what it left behind keeps its output pipe open
  // for 60 seconds. The run ends about 2 seconds after the program did (the
  // bound leaves a busy machine room and still tells the two apart).
  auto start = std::chrono::steady_clock::now();
  ProcessResult r = Sh("sleep 60 & echo done");
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(r.Succeeded());
  EXPECT_EQ(r.out, "done\n");
  EXPECT_LT(took, 30s);

  // A time limit that passes while only the leftover holds the output does
  // not turn a finished program into a timed-out one.
  ProcessRequest request;
  request.timeLimit = 500ms;
  r = Sh("sleep 4 & echo done", request);
  EXPECT_EQ(r.status, ProcessStatus::Exited);
  EXPECT_EQ(r.out, "done\n");
}

TEST(ProcessRunner, MergedStreamsKeepTheirOrder) {
  ProcessRequest request;
  request.mergeErrorIntoOutput = true;
  ProcessResult r = Sh("echo one; echo two >&2; echo three", request);
  EXPECT_EQ(r.out, "one\ntwo\nthree\n");
  EXPECT_EQ(r.err, "");
}

TEST(SplitCommandLine, Table) {
  using Args = std::vector<std::string>;
  const std::vector<std::pair<std::string, Args>> cases = {
      {"", {}},
      {"   \t ", {}},
      {"lame -b 64 in.wav out.mp3", {"lame", "-b", "64", "in.wav", "out.mp3"}},
      {"\"C:\\Program Files\\tsy_audio.exe\" --decode \"a b.mp3\" c.wav",
       {"C:\\Program Files\\tsy_audio.exe", "--decode", "a b.mp3", "c.wav"}},
      {"\"/opt/up loader\" \"/out/My Package.zip\" portal", {"/opt/up loader", "/out/My Package.zip", "portal"}},
      {"p a\\\\\"b c\" d", {"p", "a\\b c", "d"}},     // 2n backslashes: n, quote groups
      {"p a\\\\\\\"b", {"p", "a\\\"b"}},            // 2n+1: n and a literal quote
      {"p a\\b\\\\c", {"p", "a\\b\\\\c"}},          // backslashes without a quote stay
      {"p \"say \"\"hi\"\"\"", {"p", "say \"hi\""}},  // "" inside quotes
      {"p \"\" x", {"p", "", "x"}},                  // empty quoted argument
      {"p\tq  r ", {"p", "q", "r"}},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(SplitCommandLine(line), expected) << line;
}

TEST(ProcessRunner, MissingProgramIsReportedAsNotFound) {
  for (std::string program : {"plx-no-such-program", "/nonexistent/dir/prog", "./plx-missing"}) {
    ProcessRequest request;
    request.argv = {program};
    ProcessResult r = LinuxProcessRunner().Run(request);
    EXPECT_EQ(r.status, ProcessStatus::NotFound) << program;
    EXPECT_NE(r.error.find(program), std::string::npos) << r.error;
    EXPECT_EQ(LinuxProcessRunner().Start(request).status, ProcessStatus::NotFound) << program;
  }
}

TEST(ProcessRunner, WorkingFolderIsHonoured) {
  auto dir = std::filesystem::canonical(std::filesystem::temp_directory_path());
  ProcessRequest request;
  request.workingDir = dir;
  ProcessResult r = Sh("pwd -P", request);
  ASSERT_TRUE(r.Succeeded());
  EXPECT_EQ(r.out, dir.string() + "\n");

  request.workingDir = dir / "plx-no-such-folder";
  r = Sh("pwd", request);
  EXPECT_EQ(r.status, ProcessStatus::StartFailed);
  EXPECT_NE(r.error.find("working folder"), std::string::npos);
}

TEST(ProcessRunner, StandardInputIsPassedAndClosed) {
  ProcessRequest request;
  request.argv = {"cat"};
  request.stdinText = std::string("line one\nline two\0 after nul", 28);
  ProcessResult r = LinuxProcessRunner().Run(request);
  ASSERT_TRUE(r.Succeeded());
  EXPECT_EQ(r.out, *request.stdinText);

  // Large input to a program that echoes it, and no input at all.
  request.stdinText = std::string(3 << 20, 'x');
  r = LinuxProcessRunner().Run(request);
  EXPECT_EQ(r.out.size(), request.stdinText->size());
  request.stdinText.reset();
  r = LinuxProcessRunner().Run(request);
  EXPECT_TRUE(r.Succeeded());
  EXPECT_EQ(r.out, "");
}

TEST(ProcessRunner, ProgramThatIgnoresItsInputDoesNotKillTheCaller) {
  ProcessRequest request;
  request.argv = {"true"};
  request.stdinText = std::string(8 << 20, 'x');
  ProcessResult r = LinuxProcessRunner().Run(request);
  EXPECT_TRUE(r.Succeeded());
}

TEST(ProcessRunner, EnvironmentAdditions) {
  ProcessRequest request;
  request.env = {{"PLX_TEST_VALUE", "a b;c"}, {"HOME", "/plx-home"}};
  ProcessResult r = Sh("printf '%s|%s' \"$PLX_TEST_VALUE\" \"$HOME\"", request);
  EXPECT_EQ(r.out, "a b;c|/plx-home");
  request.env = {{"BAD=NAME", "x"}};
  EXPECT_EQ(Sh("true", request).status, ProcessStatus::StartFailed);
}

TEST(ProcessRunner, SignalIsReported) {
  ProcessResult r = Sh("kill -TERM $$");
  EXPECT_EQ(r.status, ProcessStatus::Signaled);
  EXPECT_EQ(r.signal, SIGTERM);
}

TEST(ProcessRunner, EmptyOrBrokenRequestsFailCleanly) {
  EXPECT_EQ(LinuxProcessRunner().Run({}).status, ProcessStatus::StartFailed);
  ProcessRequest request;
  request.argv = {"echo", std::string("a\0b", 3)};
  EXPECT_EQ(LinuxProcessRunner().Run(request).status, ProcessStatus::StartFailed);
}

TEST(ProcessRunner, StartLeavesTheProgramRunning) {
  auto marker = std::filesystem::temp_directory_path() / ("plx_start_" + std::to_string(getpid()));
  std::filesystem::remove(marker);
  ProcessRequest request;
  request.argv = {"/bin/sh", "-c", "touch \"$1\"", "sh", marker.string()};
  ProcessResult r = LinuxProcessRunner().Start(request);
  ASSERT_EQ(r.status, ProcessStatus::Started) << r.error;
  EXPECT_GT(r.pid, 0);
  WithinAMinute([&marker] { return std::filesystem::exists(marker); });
  EXPECT_TRUE(std::filesystem::exists(marker));
  std::filesystem::remove(marker);
}

TEST(FakeProcessRunner, RecordsCallsAndAnswersFromTheScript) {
  FakeProcessRunner fake;
  fake.QueueResult(ExitedWith(3, "", "bad input"));
  fake.SetHandler([](const ProcessRequest& r) { return ExitedWith(0, r.argv.back()); });
  ScopedDefaultProcessRunner scope(fake);

  ProcessRequest request;
  request.argv = {"lame", "in.wav", "out.mp3"};
  ProcessResult first = DefaultProcessRunner().Run(request);
  EXPECT_EQ(first.exitCode, 3);
  EXPECT_EQ(first.err, "bad input");
  EXPECT_EQ(DefaultProcessRunner().Run(request).out, "out.mp3");
  request.argv = {"xdg-open", "page.html"};
  DefaultProcessRunner().Start(request);

  auto calls = fake.Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_FALSE(calls[0].started);
  EXPECT_TRUE(calls[2].started);
  EXPECT_EQ(fake.CommandLines()[2], (std::vector<std::string>{"xdg-open", "page.html"}));
}

TEST(FakeProcessRunner, ScopeRestoresTheRealRunner) {
  ProcessRunner* real = &DefaultProcessRunner();
  {
    FakeProcessRunner fake;
    ScopedDefaultProcessRunner scope(fake);
    EXPECT_EQ(&DefaultProcessRunner(), &fake);
  }
  EXPECT_EQ(&DefaultProcessRunner(), real);
}

}  // namespace
}  // namespace plx
