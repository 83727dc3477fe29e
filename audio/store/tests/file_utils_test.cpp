/*
 * Checks the helpers around the store's files: the memory budget, the private work folder, the
 * choice of a temporary root, file tests, free space and temporary names. Apart from the budget
 * table, they run against real folders that are removed when their owner goes out of scope.
 */
#include "audio/store/file_utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "audio/store/tests/store_fixture.h"

namespace audio::testing {
namespace {

TEST(MemoryBudget, FollowsThePhysicalMemoryInSixtyFourBits) {
  struct Case {
    std::uint64_t physical;
    std::int64_t budget;
  };
  // The share falls in steps as memory grows: 66% below 33,000,000 bytes, then 50%, 33% and 25%,
  // held between 10,000,000 and 67,108,864. One byte more can therefore lower the budget:
  // 32,999,999 gives 21,779,999 but 33,000,000 gives 16,500,000.
  const Case cases[] = {
      {32'999'999, 21'779'999},
      {33'000'000, 16'500'000},
      {100'000'000, 33'000'000},
      {157'000'000, 39'250'000},
      {536'870'912, 67'108'864},
      {12'000'000, 10'000'000},
      {0, 10'000'000},
      // Sizes a 32-bit signed count cannot hold get the cap, not the minimum.
      {4'294'967'296ull, 67'108'864},
      {17'179'869'184ull, 67'108'864},
      {2'147'483'648ull, 67'108'864},
      {24'000'000'000ull, 67'108'864},
  };
  for (const Case& c : cases) EXPECT_EQ(MemoryBudgetFor(c.physical), c.budget) << c.physical;
  const MemoryFigures here = InitMemoryFigures();
  EXPECT_GT(here.totalPhysical, 0u);
  EXPECT_EQ(here.memorySizeToUse, MemoryBudgetFor(here.totalPhysical));
}

TEST(WorkFolder, IsPrivateAndGoesWithItsFiles) {
  plx::TempDir root("wf");
  fs::path made;
  {
    plx::Result<WorkFolder> folder = WorkFolder::Make(root.path());
    ASSERT_TRUE(folder) << folder.Reason();
    made = folder->Path();
    EXPECT_EQ(made.parent_path(), root.path());
    EXPECT_EQ(made.filename().string().rfind("fm", 0), 0u);
    struct stat st {};
    ASSERT_EQ(stat(made.c_str(), &st), 0);
    // Only the owner may enter, whatever the process's umask would allow.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    WriteAll(made / "tm1.tmp", "x");
    plx::Result<WorkFolder> second = WorkFolder::Make(root.path());
    EXPECT_NE(second->Path(), made);
  }
  // The folder went with its owner at the end of the scope, although it still held a file.
  EXPECT_FALSE(fs::exists(made));
  EXPECT_FALSE(WorkFolder::Make(root.path() / "missing"));
}

TEST(TempRoot, AConfiguredFolderThatExistsElseTheTemporaryFolder) {
  plx::TempDir root("tr");
  EXPECT_EQ(TempRootFolder(root.path()), root.path());
  EXPECT_TRUE(fs::is_directory(TempRootFolder(root.path() / "missing")));
  EXPECT_TRUE(fs::is_directory(TempRootFolder()));
}

TEST(FileTests, ExistsAndDelete) {
  plx::TempDir root("ft");
  const fs::path file = root.path() / "a.wav";
  WriteAll(file, "x");
  EXPECT_TRUE(FileExists(file.string()));
  EXPECT_FALSE(FileExists("   "));
  EXPECT_FALSE(FileExists(root.path().string()));
  // Having nothing to delete counts as success.
  EXPECT_TRUE(DeleteFileIfExists(""));
  EXPECT_TRUE(DeleteFileIfExists((root.path() / "none").string()));
  EXPECT_TRUE(DeleteFileIfExists(file.string()));
  EXPECT_FALSE(fs::exists(file));
}

TEST(FileTests, FreeSpaceMustExceedWhatIsNeeded) {
  plx::TempDir root("fs");
  const std::uint64_t free = GetFreeDiskSpace(root.path());
  ASSERT_GT(free, 0u);
  EXPECT_TRUE(CheckFreeDiskSpace(0, root.path()));
  // Other processes may change the free space between the two calls, so the request is far above
  // the figure just read.
  const plx::Status low = CheckFreeDiskSpace(free * 4, root.path());
  EXPECT_FALSE(low);
  EXPECT_EQ(low.Reason(), "Free disk space for this is low.");
  EXPECT_EQ(GetFreeDiskSpace(root.path() / "missing"), 0u);
}

TEST_F(StoreTest, TemporaryNamesCountUpAndSkipFilesThatExist) {
  EXPECT_EQ(fs::path(store().NewTempFileName("")), work() / "tm1.tmp");
  WriteAll(work() / "tm2.wav", "x");
  // One counter serves all extensions: 1 was handed out though never created, and 2 is taken on
  // disk, so the next name is 3.
  EXPECT_EQ(fs::path(store().NewTempFileName("wav")), work() / "tm3.wav");
  EXPECT_EQ(fs::path(store().NewTempFileName("tmp")), work() / "tm4.tmp");
}

}  // namespace
}  // namespace audio::testing
