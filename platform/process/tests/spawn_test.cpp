/*
 * Runs real /bin/sh and /bin/sleep children through WatchedChild: started, waited for, then ended
 * and reaped through End, which hands back the raw wait status. The cases cover a child that exits
 * by itself, one that obeys SIGTERM, one that ignores it, and a program that does not exist.
 */
#include "platform/process/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace plx {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(WatchedChild, AChildThatEndsByItselfIsReapedWithItsStatus) {
  Result<WatchedChild> child = WatchedChild::Start("/bin/sh", {"sh", "-c", "exit 3"}, nullptr);
  ASSERT_TRUE(child) << child.Reason();
  EXPECT_GT(child->Pid(), 0);
  EXPECT_GE(child->PidFd(), 0);
  // The shell may still be running here, so the negative limit has to wait for its end.
  EXPECT_TRUE(child->WaitEnd(milliseconds(-1)));
  const std::optional<WatchedChild::Ended> ended = child->End(0, milliseconds(-1));
  ASSERT_TRUE(ended);
  EXPECT_TRUE(WIFEXITED(ended->status));
  EXPECT_EQ(WEXITSTATUS(ended->status), 3);
  // Reaping frees the pid for reuse, so the object must forget it.
  EXPECT_EQ(child->Pid(), 0);
  EXPECT_EQ(child->PidFd(), -1);
  EXPECT_FALSE(child->End(0, milliseconds(0))) << "reaped once";
}

TEST(WatchedChild, ARunningChildIsAskedFirstAndKilledWhenItStays) {
  Result<WatchedChild> polite = WatchedChild::Start("/bin/sleep", {"sleep", "600"}, nullptr);
  ASSERT_TRUE(polite);
  EXPECT_FALSE(polite->WaitEnd(milliseconds(0)));
  std::optional<WatchedChild::Ended> ended = polite->End(SIGTERM, seconds(60));
  ASSERT_TRUE(ended);
  EXPECT_TRUE(WIFSIGNALED(ended->status));
  EXPECT_EQ(WTERMSIG(ended->status), SIGTERM);

  // A child that ignores the request (it says so once its trap is set) is
  // killed once the grace is over.
  int out[2];
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  // An ignored signal stays ignored across exec, so the sleep that replaces the shell ignores
  // SIGTERM too.
  Result<WatchedChild> stubborn = WatchedChild::Start(
      "/bin/sh", {"sh", "-c", "trap '' TERM; echo ready; exec sleep 600"}, &actions);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ASSERT_TRUE(stubborn);
  char word[6] = {};
  // Blocks until the trap is set; a SIGTERM sent sooner would end the shell and hide the SIGKILL
  // step. With the parent's write end closed, a shell that dies early gives end of file instead of
  // a hang.
  ASSERT_EQ(::read(out[0], word, 5), 5);
  ::close(out[0]);
  EXPECT_STREQ(word, "ready");
  ended = stubborn->End(SIGTERM, milliseconds(0));
  ASSERT_TRUE(ended);
  ASSERT_TRUE(WIFSIGNALED(ended->status));
  EXPECT_EQ(WTERMSIG(ended->status), SIGKILL);
}

TEST(WatchedChild, AProgramThatCannotStartSaysWhy) {
  Result<WatchedChild> child = WatchedChild::Start("/nonexistent/program", {"program"}, nullptr);
  ASSERT_FALSE(child);
  EXPECT_NE(child.Reason().find("/nonexistent/program"), std::string::npos) << child.Reason();
}

}  // namespace
}  // namespace plx
