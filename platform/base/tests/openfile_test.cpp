/*
 * Checks that OpenRegularFile hands out a descriptor only for a regular file, and otherwise
 * returns at once with an errno value and a readable reason, even for a FIFO that nobody writes
 * to. The fixture gives each test its own temporary folder. A separate test follows the ownership
 * of a descriptor through UniqueFd: moved, closed with its holder, or released to the caller.
 */
#include "platform/base/openfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/base/paths.h"
#include "platform/base/tests/finishes_within.h"

namespace plx {
namespace {

using namespace std::chrono_literals;
using plx::testutil::FinishesWithin;

class OpenRegularFileTest : public ::testing::Test {
 protected:
  fs::path At(const char* name) const { return dir_.path() / name; }
  TempDir dir_{"openfile"};
};

TEST_F(OpenRegularFileTest, RegularFileOpensForBlockingReads) {
  std::ofstream(At("a.txt"), std::ios::binary) << "hello";
  OpenedFile f = OpenRegularFile(At("a.txt"));
  ASSERT_TRUE(f) << f.reason;
  EXPECT_EQ(f.error, 0);
  EXPECT_EQ(f.st.st_size, 5);
  const int status = ::fcntl(f.fd.get(), F_GETFL);
  // The caller gets a descriptor in blocking mode, whatever the open itself used.
  EXPECT_EQ(status & O_NONBLOCK, 0);
  EXPECT_NE(::fcntl(f.fd.get(), F_GETFD) & FD_CLOEXEC, 0);
  char buf[8] = {};
  EXPECT_EQ(::read(f.fd.get(), buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "hello");

  // A link to a regular file is followed unless the caller says otherwise.
  fs::create_symlink(At("a.txt"), At("link"));
  EXPECT_TRUE(OpenRegularFile(At("link")));
  OpenedFile nofollow = OpenRegularFile(At("link"), O_RDONLY | O_NOFOLLOW);
  EXPECT_FALSE(nofollow);
  EXPECT_EQ(nofollow.error, ELOOP);
}

TEST_F(OpenRegularFileTest, AnythingButARegularFileIsRefusedAtOnce) {
  ASSERT_EQ(::mkfifo(At("fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", At("zero-link"));
  fs::create_directory(At("folder"));
  struct Case {
    fs::path path;
    int error;
    const char* reason;
  } cases[] = {
      {At("fifo"), EINVAL, "not a regular file (a FIFO)"},
      {"/dev/zero", EINVAL, "not a regular file (a character device)"},
      {At("zero-link"), EINVAL, "not a regular file (a character device)"},
      {At("folder"), EISDIR, "not a regular file (a folder)"},
      {At("missing"), ENOENT, "No such file or directory"},
  };
  // The path is captured by copy, since a call that hangs goes on in its thread after this loop
  // has ended.
  for (const Case& c : cases) {
    // A FIFO without a writer blocks a plain open for good.
    std::optional<OpenedFile> f = FinishesWithin(5s, [path = c.path] { return OpenRegularFile(path); });
    ASSERT_TRUE(f) << c.path << " hangs";
    EXPECT_FALSE(*f) << c.path;
    EXPECT_EQ(f->error, c.error) << c.path;
    EXPECT_EQ(f->reason, c.reason) << c.path;
  }
}

TEST(UniqueFdTest, ClosesWhatItHolds) {
  int raw = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(raw, 0);
  {
    UniqueFd a(raw);
    UniqueFd b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(b.get(), raw);
  }
  // fcntl fails on a number that is no longer open, which shows that b closed it after taking it
  // over from a.
  EXPECT_EQ(::fcntl(raw, F_GETFD), -1) << "closed when the holder went away";
  UniqueFd c(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  // After release the caller owns the descriptor and has to close it.
  int kept = c.release();
  EXPECT_FALSE(c);
  EXPECT_NE(::fcntl(kept, F_GETFD), -1);
  ::close(kept);
}

}  // namespace
}  // namespace plx
