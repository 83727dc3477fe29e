/*
 * Checks trace lines by binding a Unix datagram socket at the path the tracer looks up and reading
 * what arrives. The fixture sets that path and resets the tracer, so each test begins with a fresh
 * lookup. The lookup happens once, so a Receiver has to exist before the first Trace call of a
 * test that expects output. Other tests install a tap, which sees the program name and the fields
 * without a socket.
 */
#include "platform/base/trace.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/base/paths.h"

namespace plx {
namespace {

// A datagram socket standing in for the viewer.
class Receiver {
 public:
  explicit Receiver(const fs::path& path) : path_(path) {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // One byte less than the field is copied into a zeroed struct, so the path stays
    // NUL-terminated.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ADD_FAILURE() << "bind";
  }
  // Closing the descriptor leaves the socket file on disk, and a later bind to the same path would
  // fail.
  ~Receiver() {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  // The next datagram, or nullopt when none arrives within a moment.
  std::optional<std::string> Next(int wait_ms = 500) {
    // Splits milliseconds into seconds and microseconds: 500 gives 0 and 500000.
    timeval tv{wait_ms / 1000, (wait_ms % 1000) * 1000};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    // recv takes one datagram per call and drops what does not fit, so the buffer is much larger
    // than the lines read here.
    std::array<char, 65536> buf{};
    const ssize_t n = ::recv(fd_, buf.data(), buf.size(), 0);
    // A timeout is reported as -1; an empty datagram would give 0 and so an empty string, not
    // nullopt.
    if (n < 0) return std::nullopt;
    return std::string(buf.data(), static_cast<std::size_t>(n));
  }

 private:
  fs::path path_;
  int fd_ = -1;
};

class PlxBaseTrace : public ::testing::Test {
 protected:
  void SetUp() override {
    socket_ = dir_.path() / "trace.sock";
    ::setenv("PLX_TRACE_SOCKET", socket_.c_str(), 1);
    ResetTraceForTesting();
    SetTraceTap({});
    SetTraceProgramName("PLX7");
  }
  // Taps capture locals of the test body by reference, and those are gone by now, so the tap is
  // removed first.
  void TearDown() override {
    SetTraceTap({});
    ResetTraceForTesting();
    ::unsetenv("PLX_TRACE_SOCKET");
  }
  TempDir dir_{"trace"};
  fs::path socket_;
};

TEST_F(PlxBaseTrace, OneTextIsPrefixedAndEndsWithTab) {
  Receiver viewer(socket_);
  Trace(std::string("Adding Location - ") + "/srv/library/");
  EXPECT_EQ(viewer.Next(), "PLX7: Adding Location - /srv/library/\t");
  EXPECT_TRUE(IsTraceEnabled());
}

TEST_F(PlxBaseTrace, ValuesBecomeFields) {
  Receiver viewer(socket_);
  Trace(1, "x", std::nullopt);
  // An empty optional prints nothing but keeps its tab, so later fields stay in their columns.
  EXPECT_EQ(viewer.Next(), "PLX7: 1\tx\t\t");
  Trace();
  EXPECT_EQ(viewer.Next(), "PLX7: ");
  Trace(true, false, 2.5, 0.1f, -3L, 1e20, std::optional<int>(), std::optional<int>(4));
  // Booleans are written as words, and 0.1f is printed as 0.1, without the extra digits it would
  // show as a double.
  EXPECT_EQ(viewer.Next(), "PLX7: True\tFalse\t2.5\t0.1\t-3\t1E+20\t\t4\t");
  Trace(fs::path("/a/b.swf"), std::u16string(u"\u00e9"), nullptr, static_cast<const char*>(nullptr));
  EXPECT_EQ(viewer.Next(), "PLX7: /a/b.swf\t\xE9\t\t\t");
}

TEST_F(PlxBaseTrace, TraceAsUsesItsOwnName) {
  Receiver viewer(socket_);
  TraceAs("tsyspconv", "CreateSWF: Entry");
  EXPECT_EQ(viewer.Next(), "tsyspconv: CreateSWF: Entry\t");
  Trace("back");
  // The name given to TraceAs holds for that one line.
  EXPECT_EQ(viewer.Next(), "PLX7: back\t");
}

TEST_F(PlxBaseTrace, ArraysAreSkippedWithTheirTab) {
  Receiver viewer(socket_);
  Trace("a", std::vector<int>{1, 2}, "b", std::array<std::string, 1>{"c"});
  // A container leaves neither text nor tab, so a and b become neighbours.
  EXPECT_EQ(viewer.Next(), "PLX7: a\tb\t");
}

TEST_F(PlxBaseTrace, NonAnsiCharactersAreReplaced) {
  Receiver viewer(socket_);
  Trace("\xE2\x82\xAC \xC3\xA9 \xE2\x98\x83 \xF0\x9F\x98\x80");  // € é ☃ 😀
  EXPECT_EQ(viewer.Next(), "PLX7: \x80 \xE9 ? ?\t");
}

TEST_F(PlxBaseTrace, NoViewerMeansNothingAndALaterViewerIsNotSeen) {
  Trace("before");  // the one lookup finds nothing
  EXPECT_FALSE(IsTraceEnabled());
  Receiver viewer(socket_);
  Trace("after");
  // Nothing is expected here, so the wait is shorter than the default.
  EXPECT_EQ(viewer.Next(200), std::nullopt);
}

TEST_F(PlxBaseTrace, ViewerThatLeavesCostsNothing) {
  {
    Receiver viewer(socket_);
    Trace("one");
    EXPECT_EQ(viewer.Next(), "PLX7: one\t");
  }
  Trace("into the void");  // stale socket: ignored
  // Getting this far without an exception is the result being tested.
  SUCCEED();
}

TEST_F(PlxBaseTrace, HungViewerCostsAtMostFiveSeconds) {
  Receiver viewer(socket_);  // never reads
  const std::string big(60000, 'x');
  using Clock = std::chrono::steady_clock;
  Clock::duration longest{};
  // Sends until the unread queue is full and one call blocks. The loop ends after the first call
  // that takes a second or more, with 5000 rounds as the upper limit.
  for (int i = 0; i < 5000 && longest < std::chrono::seconds(1); ++i) {
    const auto start = Clock::now();
    Trace(big);
    longest = std::max(longest, Clock::now() - start);
  }
  // The lower bound shows that the call really waited instead of giving up at once; the upper one
  // leaves room for a slow machine.
  EXPECT_GE(longest, std::chrono::milliseconds(4500));
  EXPECT_LT(longest, std::chrono::milliseconds(8000));
}

TEST_F(PlxBaseTrace, NoSocketPathAtAll) {
  ::unsetenv("PLX_TRACE_SOCKET");
  ::setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
  ResetTraceForTesting();
  // With PLX_TRACE_SOCKET unset, the tracer looks for this file name in XDG_RUNTIME_DIR.
  Receiver viewer(dir_.path() / "tessaly-trace.sock");
  Trace("via runtime dir");
  EXPECT_EQ(viewer.Next(), "PLX7: via runtime dir\t");
}

TEST_F(PlxBaseTrace, TapSeesLinesWithoutViewer) {
  std::vector<std::string> seen;
  SetTraceTap([&](std::string_view program, std::string_view fields) {
    seen.push_back(std::string(program) + "|" + std::string(fields));
  });
  SetTraceProgramName("tsyspconv");
  Trace("ExportToText: Entry");
  Trace("caf\xC3\xA9", 3);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "tsyspconv|ExportToText: Entry\t");
  EXPECT_EQ(seen[1], "tsyspconv|caf\xC3\xA9\t3\t");  // the tap gets UTF-8
  // An exception that left Trace would fail the test.
  SetTraceTap([](std::string_view, std::string_view) { throw 1; });
  Trace("a throwing tap is swallowed");
}

TEST_F(PlxBaseTrace, ASwallowedExceptionLeavesALineNamingWhereAndWhat) {
  std::vector<std::string> seen;
  SetTraceTap([&](std::string_view, std::string_view fields) { seen.emplace_back(fields); });
  try {
    throw std::runtime_error("cannot close tm1.tmp");
  } catch (...) {
    // Only the place is passed, so the call has to be made inside the handler, where the current
    // exception can still be found.
    TraceCaught("~BlockStore");
  }
  try {
    throw 7;
  } catch (...) {
    // An int carries no message, so a fixed text stands in its place.
    TraceCaught("~Other");
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"~BlockStore\tcannot close tm1.tmp\t",
                                            "~Other\tunknown exception\t"}));
}

TEST_F(PlxBaseTrace, DefaultProgramNameIsTheExecutable) {
  ResetTraceForTesting();
  // The name depends on the test binary, so only its presence is checked.
  EXPECT_FALSE(TraceProgramName().empty());
}

}  // namespace
}  // namespace plx
