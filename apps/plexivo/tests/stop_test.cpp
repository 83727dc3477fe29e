// How plexivo stops on a signal, in a forked copy of the test: a run that
// does not stop by itself within the grace, or a second signal, ends the
// program (the run's temporary folder removed, exit 130); a run that ends by
// itself ends the watch.
#include "apps/plexivo/stop.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/base/paths.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void PutBack() { std::fputs("settings put back\n", stderr); }

// The forked copy that ends itself removes the run's temporary folder, which
// it shares with this process: it is made again for the tests that follow.
class SignalStopDeathTest : public ::testing::Test {
 protected:
  void TearDown() override { fs::create_directories(plx::RunTempDir()); }
  std::mutex placing;
};

TEST_F(SignalStopDeathTest, ARunThatDoesNotStopWithinTheGraceIsEnded) {
  // The forked copy shares the run's temporary folder: its staging goes.
  const fs::path staging = plx::RunTempDir() / "px0staging";
  fs::create_directories(staging / "data");
  EXPECT_EXIT(
      {
        plexivo::SignalStop stop(50ms, placing, PutBack);
        ::raise(SIGTERM);
        for (;;) ::pause();  // a long step that never checks
      },
      ::testing::ExitedWithCode(130), "settings put back\nplexivo: stopped\n");
  EXPECT_FALSE(fs::exists(staging));
}

TEST_F(SignalStopDeathTest, ASecondSignalEndsTheRunAtOnce) {
  EXPECT_EXIT(
      {
        plexivo::SignalStop stop(24h, placing, PutBack);
        ::raise(SIGINT);
        ::raise(SIGINT);
        for (;;) ::pause();
      },
      ::testing::ExitedWithCode(130), "plexivo: stopped");
}

TEST_F(SignalStopDeathTest, ARunThatStopsByItselfEndsTheWatch) {
  EXPECT_EXIT(
      {
        {
          plexivo::SignalStop stop(24h, placing, PutBack);
          ::raise(SIGTERM);
          if (!plexivo::SignalStop::Requested()) std::_Exit(1);
        }  // the run has stopped at its check
        std::_Exit(7);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
