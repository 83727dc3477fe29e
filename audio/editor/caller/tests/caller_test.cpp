#include "audio/editor/caller/caller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/base/paths.h"
#include "platform/base/textfile.h"

namespace audioeditor {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const fs::path kStandIn = CALLER_STANDIN_PROGRAM;

// A temporary folder where the stand-in records how it ran, and project
// files telling it what to do.
struct World {
  plx::TempDir dir;
  World() { setenv("CALLER_STANDIN_DIR", dir.path().c_str(), 1); }
  ~World() { unsetenv("CALLER_STANDIN_DIR"); }

  fs::path Project(const std::string& mode, const std::string& name = "narration.ini") {
    const fs::path file = dir.path() / name;
    EXPECT_TRUE(plx::WriteFileAtomic(file, mode + "\n"));
    return file;
  }
  std::string Read(const std::string& name) {
    return plx::ReadFileBytes(dir.path() / name).value_or("");
  }
  // Waits for the stand-in to write a file (it does so at once).
  bool Written(const std::string& name) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(dir.path() / name)) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::yield();
    }
    return true;
  }
  std::shared_ptr<CallerClass> Caller() {
    auto caller = std::make_shared<CallerClass>();
    caller->SetProgram(kStandIn);
    return caller;
  }
};

struct ClosedCounter : CallerEvents {
  std::function<void()> onClosed;
  int closed = 0;
  void IsClosed() override {
    ++closed;
    if (onClosed) onClosed();
  }
};

// Signal 0 sends nothing and just tests the process id. An ended child that has not been reaped
// still answers, so ESRCH shows that it was reaped as well.
bool ProcessGone(pid_t pid) { return ::kill(pid, 0) == -1 && errno == ESRCH; }

// A wait that acts while the editor runs, then waits as the default does.
struct ActingWait : EditorWait {
  std::function<void()> act;
  int calls = 0;
  // The action runs first, while the editor can still be open; the blocking wait then returns once
  // the editor has ended.
  void UntilReadable(int fd) override {
    ++calls;
    if (act) act();
    BlockingWait().UntilReadable(fd);
  }
};

TEST(CallerClass, RunsTheEditorWithTheProjectPathAsOneArgumentAndNoShell) {
  World w;
  // Blanks, quotes and shell syntax in the path reach the editor as they are.
  const fs::path project = w.Project("exit 0", "my deck \"$(touch hacked)\"; x.ini");
  auto caller = w.Caller();
  auto listener = std::make_shared<ClosedCounter>();
  caller->Events().Advise(listener);
  std::string cmd = "  " + project.string() + " ";
  EXPECT_EQ(caller->StartWithCommandLine(cmd), plx::S_OK) << caller->LastError();
  // Exactly two lines, the program and the project path, show that the path arrived as one
  // argument with its outer blanks trimmed.
  EXPECT_EQ(w.Read("argv"), kStandIn.string() + "\n" + project.string() + "\n");
  EXPECT_FALSE(fs::exists(w.dir.path() / "hacked"));
  EXPECT_FALSE(fs::exists(fs::current_path() / "hacked"));
  EXPECT_EQ(listener->closed, 1);
  EXPECT_EQ(caller->RunningPid(), 0);
}

TEST(CallerClass, ReturnsOnlyWhenTheEditorEndedAndRaisesIsClosedAfterIt) {
  World w;
  const fs::path project = w.Project("wait");
  auto caller = w.Caller();
  auto listener = std::make_shared<ClosedCounter>();
  pid_t editor = 0;
  bool goneAtIsClosed = false;
  // Checked inside the event, since after the call returns the process would be gone in either
  // order.
  listener->onClosed = [&] { goneAtIsClosed = editor != 0 && ProcessGone(editor); };
  caller->Events().Advise(listener);
  ActingWait wait;
  // While the caller waits the editor is still open and IsClosed not raised;
  // the author then closes it.
  wait.act = [&] {
    ASSERT_TRUE(w.Written("ready"));
    editor = caller->RunningPid();
    EXPECT_GT(editor, 0);
    EXPECT_EQ(w.Read("pid"), std::to_string(editor));
    EXPECT_EQ(listener->closed, 0);
    ::kill(editor, SIGUSR1);
  };
  caller->SetWait(&wait);
  std::string cmd = project.string();
  EXPECT_EQ(caller->StartWithCommandLine(cmd), plx::S_OK) << caller->LastError();
  EXPECT_GE(wait.calls, 1);
  EXPECT_EQ(listener->closed, 1);
  EXPECT_TRUE(goneAtIsClosed);  // reaped before the event
  EXPECT_FALSE(fs::exists(w.dir.path() / "terminated"));
}

TEST(CallerClass, AnEditorThatFailsOrDiesRaisesNoIsClosedAndSaysWhy) {
  struct Case {
    const char* mode;
    const char* why;
  };
  for (const Case& c :
       {Case{"exit 3", "ended with code 3"}, Case{"signal", "was ended by signal 9"}}) {
    World w;
    auto caller = w.Caller();
    auto listener = std::make_shared<ClosedCounter>();
    caller->Events().Advise(listener);
    std::string cmd = w.Project(c.mode).string();
    EXPECT_EQ(caller->StartWithCommandLine(cmd), kEditorUnavailable) << c.mode;
    EXPECT_THAT(caller->LastError(), HasSubstr(c.why));
    EXPECT_EQ(listener->closed, 0) << c.mode;
  }
}

TEST(CallerClass, AnEmptyPathStartsNothingAndClosesAtOnce) {
  World w;
  auto caller = w.Caller();
  auto listener = std::make_shared<ClosedCounter>();
  caller->Events().Advise(listener);
  std::string cmd = "   ";
  EXPECT_EQ(caller->StartWithCommandLine(cmd), plx::S_OK);
  EXPECT_EQ(listener->closed, 1);
  EXPECT_FALSE(fs::exists(w.dir.path() / "argv"));
}

TEST(CallerClass, ReleasingTheObjectEndsTheEditorItStarted) {
  struct Case {
    const char* mode;
    bool terminated;  // ended by SIGTERM (its clean-up ran), else by SIGKILL
  };
  for (const Case& c : {Case{"wait", true}, Case{"stubborn", false}}) {
    World w;
    auto caller = w.Caller();
    caller->SetEndGrace(std::chrono::milliseconds(200));
    ASSERT_EQ(caller->Start(w.Project(c.mode).string()), plx::S_OK) << caller->LastError();
    ASSERT_TRUE(w.Written("ready"));
    const pid_t editor = caller->RunningPid();
    ASSERT_GT(editor, 0);
    EXPECT_FALSE(ProcessGone(editor));
    // This drops the last reference, so the destructor has finished before the next line looks for
    // the process.
    caller.reset();
    EXPECT_TRUE(ProcessGone(editor)) << c.mode;  // ended and reaped
    EXPECT_EQ(fs::exists(w.dir.path() / "terminated"), c.terminated) << c.mode;
  }
}

TEST(CallerClass, ASecondRunWhileOneIsOpenIsRefused) {
  World w;
  auto caller = w.Caller();
  ActingWait wait;
  plx::HRESULT second = plx::S_OK;
  wait.act = [&] {
    ASSERT_TRUE(w.Written("ready"));
    std::string again = w.Project("exit 0", "other.ini").string();
    // Called from inside the first run's wait. The project other.ini says exit 0, so an accepted
    // second run would end by itself and return S_OK instead of kEditorBusy.
    second = caller->StartWithCommandLine(again);
    ::kill(caller->RunningPid(), SIGUSR1);
  };
  caller->SetWait(&wait);
  std::string cmd = w.Project("wait").string();
  EXPECT_EQ(caller->StartWithCommandLine(cmd), plx::S_OK);
  EXPECT_EQ(second, kEditorBusy);
}

TEST(CallerClass, AMissingEditorProgramIsNamedInTheFailure) {
  World w;
  auto caller = std::make_shared<CallerClass>();
  // No file exists at this path, and a program set explicitly is not searched for on the PATH.
  caller->SetProgram(w.dir.path() / "plexivo-audio-editor");
  auto listener = std::make_shared<ClosedCounter>();
  caller->Events().Advise(listener);
  std::string cmd = w.Project("exit 0").string();
  EXPECT_EQ(caller->StartWithCommandLine(cmd), kEditorUnavailable);
  EXPECT_THAT(caller->LastError(), HasSubstr((w.dir.path() / "plexivo-audio-editor").string()));
  EXPECT_EQ(listener->closed, 0);
}

TEST(CallerClass, TheProgramIsFoundBesideTheCallerElseOnThePath) {
  plx::TempDir dir;
  const fs::path beside = dir.path() / "bin", onPath = dir.path() / "path";
  fs::create_directories(beside);
  fs::create_directories(onPath);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The relative entry comes first, so the lookup must get past it to reach onPath.
  setenv("PATH", ("relative:" + onPath.string()).c_str(), 1);
  EXPECT_EQ(FindEditorProgram(beside), std::nullopt);
  // Only an executable file counts.
  ASSERT_TRUE(plx::WriteFileAtomic(onPath / "plexivo-audio-editor", "#!/bin/sh\n"));
  EXPECT_EQ(FindEditorProgram(beside), std::nullopt);
  ::chmod((onPath / "plexivo-audio-editor").c_str(), 0755);
  EXPECT_EQ(FindEditorProgram(beside), onPath / "plexivo-audio-editor");
  // The copy keeps the execute permission, so both places now hold a candidate and the folder must
  // win.
  fs::copy_file(onPath / "plexivo-audio-editor", beside / "plexivo-audio-editor");
  EXPECT_EQ(FindEditorProgram(beside), beside / "plexivo-audio-editor");
  // The environment is shared by the whole process, so later tests need the old value back.
  setenv("PATH", oldPath.c_str(), 1);
}

TEST(CallerClass, IsCreatedByItsProgId) {
  std::shared_ptr<CallerClass> caller;
  // Works through the registrar object in caller.cpp, which ties the ProgID to a factory.
  EXPECT_EQ(plx::CreateObject(kCallerProgId, caller), plx::S_OK);
  ASSERT_NE(caller, nullptr);
}

}  // namespace
}  // namespace audioeditor
