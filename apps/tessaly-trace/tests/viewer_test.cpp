/*
 * Tests the formatting of trace messages and the life of the viewer's socket on real Unix datagram
 * sockets. The formatting test needs no socket; the others each work in a temporary folder of
 * their own. Together they cover sending through plx::Trace, ending a wait from a second thread,
 * and what the constructor does with a path that is already taken. Inner blocks matter here: they
 * end a ViewerSocket early so that the next step sees the effect of its destructor.
 */
#include "apps/tessaly-trace/viewer.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "platform/base/paths.h"
#include "platform/base/trace.h"

namespace tessaly_trace {
namespace {

TEST(TessalyTraceViewer, FormatsOneLinePerMessage) {
  EXPECT_EQ(FormatMessage("PLX7: a\tb\t", false), "PLX7: a\\tb\\t");
  EXPECT_EQ(FormatMessage("x\r\ny\\z\x01", false), "x\\r\\ny\\\\z\\x01");
  // Byte 80 is the euro sign in Windows-1252 but a control character in Latin-1, so this line
  // tells the two encodings apart.
  EXPECT_EQ(FormatMessage("caf\xE9 \x80", false), "caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(FormatMessage("a\tb", true), "a\tb");
}

TEST(TessalyTraceViewer, ReceivesWhatTraceSendsAndRemovesItsSocket) {
  plx::TempDir dir("viewer");
  const std::string path = (dir.path() / "t.sock").string();
  ::setenv("PLX_TRACE_SOCKET", path.c_str(), 1);
  EXPECT_EQ(DefaultSocketPath(), path);
  std::atomic<bool> stop{false};
  {
    ViewerSocket socket(path);
    ASSERT_TRUE(socket.ok()) << socket.error();
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);  // only the user can send

    // A second viewer on the same path is refused.
    ViewerSocket second(path);
    // The refused socket never gets a descriptor, so its destructor leaves the first viewer's file
    // in place.
    EXPECT_FALSE(second.ok());

    plx::ResetTraceForTesting();
    plx::SetTraceProgramName("TessalyAudio");
    plx::Trace("Play", 3);
    const auto got = socket.Receive(stop);
    ASSERT_TRUE(got);
    // Each argument of Trace arrives followed by a TAB, the last one included.
    EXPECT_EQ(FormatMessage(*got, false), "TessalyAudio: Play\\t3\\t");
  }
  struct stat st {};
  EXPECT_NE(::lstat(path.c_str(), &st), 0);  // removed on exit
  ::unsetenv("PLX_TRACE_SOCKET");
  plx::ResetTraceForTesting();
}

// Whether the thread's state letter in /proc is "S" (asleep in a wait).
bool Asleep(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  // The line reads "12 (name) S ...". The name may itself contain ")" or spaces, so the last ")"
  // is searched, and the state letter is two characters after it.
  return std::getline(stat, line) && line.rfind(')') != std::string::npos &&
         line.substr(line.rfind(')') + 2, 1) == "S";
}

TEST(TessalyTraceViewer, StopEndsTheWait) {
  plx::TempDir dir("viewer");
  ViewerSocket socket((dir.path() / "t.sock").string());
  ASSERT_TRUE(socket.ok());
  std::atomic<bool> stop{false};
  // Stops once the receiving thread waits for a message (a minute at most).
  std::thread stopper([&stop, receiver = ::gettid()] {
    // receiver was captured while the lambda was created, so it is the test's thread, not this
    // one. After 60000 rounds stop is set anyway, so the test can't hang here.
    for (int i = 0; i < 60000 && !Asleep(receiver); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stop = true;
  });
  EXPECT_EQ(socket.Receive(stop), std::nullopt);
  // Joined before stop goes out of scope, since the thread holds a reference to it.
  stopper.join();
}

TEST(TessalyTraceViewer, StaleSocketReplacedOtherFilesLeftAlone) {
  plx::TempDir dir("viewer");
  const std::string path = (dir.path() / "t.sock").string();
  {
    // A socket file left behind by a viewer that was killed.
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    // Closing a bound Unix socket doesn't remove its file, which is what makes the path stale.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
  }
  {
    ViewerSocket replaced(path);
    EXPECT_TRUE(replaced.ok()) << replaced.error();
  }
  const std::string file = (dir.path() / "plain").string();
  ASSERT_TRUE(plx::WriteFileAtomic(file, "x"));
  ViewerSocket refused(file);
  EXPECT_FALSE(refused.ok());
  EXPECT_TRUE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace tessaly_trace
