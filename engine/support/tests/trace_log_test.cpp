/*
 * Checks where the trace log lives, how lines are appended and encoded, and how a setting sends
 * trace output into it. The tests run in a temporary folder that the environment variables point
 * to, with a clock fixed at one moment, so paths and time stamps can be compared exactly. Clock,
 * variables and the tracing flag are process-wide, so the fixture resets them after each test.
 */
#include "engine/support/trace_log.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "platform/base/clock.h"
#include "platform/base/paths.h"
#include "platform/base/trace.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing log shows up as a mismatch.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class TraceLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(data());
    setenv("PLX_DATA_DIR", data().c_str(), 1);
    setenv("XDG_STATE_HOME", (dir_.path() / "state").c_str(), 1);
    plx::LocalDateTime t;
    t.year = 2026, t.month = 3, t.day = 14, t.hour = 9, t.minute = 5, t.second = 7;
    clock_.SetLocal(t);
    plx::SetDefaultClock(&clock_);
  }
  void TearDown() override {
    // The flag stays up once it is set, so without this reset the next test would start with
    // tracing on.
    ResetTraceToFileForTesting();
    // The default clock points to a member of this fixture and must be dropped before the fixture
    // is destroyed.
    plx::SetDefaultClock(nullptr);
    unsetenv("PLX_DATA_DIR");
    unsetenv("XDG_STATE_HOME");
  }
  fs::path data() const { return dir_.path() / "addin"; }
  fs::path log() const { return dir_.path() / "state" / "tessaly-plexivo" / "Trace.log"; }

  plx::TempDir dir_{"tracelog"};
  plx::FakeClock clock_;
};

TEST_F(TraceLogTest, AppendsLinesAndStartsNewLogs) {
  EXPECT_EQ(TraceLogPath(), log());
  EXPECT_TRUE(WriteTraceLog("GetMasterObject: Entry.", false));
  EXPECT_EQ(ReadAll(log()), "GetMasterObject: Entry.\r\n") << "the first line creates the file";
  EXPECT_TRUE(WriteTraceLog("", false));
  // The accented letter goes in as two UTF-8 bytes and stands in the log as the single byte E9.
  EXPECT_TRUE(WriteTraceLog("Caf\u00e9: Exit", false));
  EXPECT_EQ(ReadAll(log()), "GetMasterObject: Entry.\r\n\r\nCaf\xE9: Exit\r\n");
  // Without the second argument a new log is started: the earlier lines are gone and a header with
  // the clock's time comes first.
  EXPECT_TRUE(WriteTraceLog("NonPHMasterShapes: Exit"));
  EXPECT_EQ(ReadAll(log()), "Beginning trace session: 2026-03-14 09:05:07\r\nNonPHMasterShapes: Exit\r\n");
}

TEST_F(TraceLogTest, GoesToTheStateFolderNeverTheDataFolder) {
  // A writable data folder (a build tree's, shared by every user) is not used.
  EXPECT_TRUE(WriteTraceLog("x", false));
  EXPECT_EQ(ReadAll(log()), "x\r\n");
  EXPECT_FALSE(fs::exists(data() / "Trace.log"));
  // Without XDG_STATE_HOME: ~/.local/state/tessaly-plexivo.
  unsetenv("XDG_STATE_HOME");
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", dir_.path().c_str(), 1);
  EXPECT_EQ(TraceLogPath(), dir_.path() / ".local" / "state" / "tessaly-plexivo" / "Trace.log");
  setenv("HOME", home.c_str(), 1);
}

TEST_F(TraceLogTest, TheSettingSwitchesTraceLinesIntoTheLog) {
  plx::MemorySettingsStore settings;
  EXPECT_FALSE(StartTraceToFile(settings));
  plx::Trace("not logged");
  EXPECT_FALSE(fs::exists(log())) << "tracing off: the log is not even created";

  settings.SaveSetting("Tessaly Plexivo", "Options", "Trace", "1");
  EXPECT_TRUE(StartTraceToFile(settings));
  EXPECT_TRUE(gTraceToFile);
  // The program name becomes the line's prefix, and each traced item is followed by a tab, the
  // last one too.
  plx::SetTraceProgramName("tsyspconv");
  plx::Trace("Adding Location - ", "/pub");
  EXPECT_EQ(ReadAll(log()), "tsyspconv: Adding Location - \t/pub\t\r\n");

  settings.SaveSetting("Tessaly Plexivo", "Options", "Trace", "0");
  EXPECT_TRUE(StartTraceToFile(settings)) << "once on, the flag stays up";
}

}  // namespace
}  // namespace tsy
