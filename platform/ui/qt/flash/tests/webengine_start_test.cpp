// How WebEngine is started, without starting it: the sandbox decision and the
// helper copy in the user's cache folder (an installed helper stood in for by
// a file of the test's).
#include "platform/ui/qt/flash/webengine_start.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/base/paths.h"

namespace plx {
namespace {

namespace fs = std::filesystem;

// Collects bare file names into a set, so a comparison with an expected set does not depend on the
// order in which the folder is listed, and an extra file fails it as surely as a missing one.
std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Goes through all four combinations of root or not and setting given or not; only euid 0 with no
// setting expects true. 1000 stands for any user that is not root, since the code compares with 0
// alone.
TEST(WebEngineStart, TheSandboxGoesOffOnlyForRootWithoutACallersSetting) {
  struct Case {
    uid_t euid;
    bool given;
    bool off;
  };
  for (const Case& c : {Case{0, false, true}, Case{0, true, false}, Case{1000, false, false},
                        Case{1000, true, false}}) {
    WebEngineFacts f;
    f.euid = c.euid;
    f.sandboxSettingGiven = c.given;
    EXPECT_EQ(SandboxMustBeOff(f), c.off) << c.euid << " " << c.given;
  }
}

// The environment belongs to the whole process, so the test puts the variable back at its end. The
// checks are EXPECT and not ASSERT: a failing one still lets the restoring lines run.
TEST(WebEngineStart, TheCacheFolderFollowsXdgCacheHomeElseHome) {
  const char* oldCache = std::getenv("XDG_CACHE_HOME");
  // Copied into a string because the setenv calls below may invalidate the pointer getenv
  // returned.
  const std::string keep = oldCache ? oldCache : "";
  setenv("XDG_CACHE_HOME", "/somewhere/cache", 1);
  EXPECT_EQ(WebEngineCacheFolder(), fs::path("/somewhere/cache/tessaly-plexivo/webengine"));
  setenv("XDG_CACHE_HOME", "relative", 1);  // not absolute: ignored
  EXPECT_EQ(WebEngineCacheFolder(),
            fs::path(std::getenv("HOME")) / ".cache" / "tessaly-plexivo" / "webengine");
  // A variable that was not set is removed again rather than left empty, as unset and empty are
  // different states.
  if (oldCache) {
    setenv("XDG_CACHE_HOME", keep.c_str(), 1);
  } else {
    unsetenv("XDG_CACHE_HOME");
  }
}

// Builds a small installation and a home below one temporary folder. The cache folder is only
// named here, not created, so tests can tell from its existence whether PrepareHelperCopy got as
// far as making it.
class HelperCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(installed_);
    fs::create_directories(locales_);
    std::ofstream(installed_ / "QtWebEngineProcess") << "helper program, first build";
    std::ofstream(locales_ / "en-US.pak") << "pak";
    // The real user, because the folders made here belong to that user and the guard check
    // compares their owner with this value.
    facts_.euid = ::geteuid();
    facts_.installedHelper = installed_ / "QtWebEngineProcess";
    facts_.installedLocales = locales_;
    facts_.cacheFolder = dir_.path() / "home" / ".cache" / "tessaly-plexivo" / "webengine";
  }
  plx::TempDir dir_{"webengine-start"};
  // Members are initialised in the order they are declared, so dir_ must stay above the paths
  // derived from it.
  fs::path installed_ = dir_.path() / "usr" / "libexec";
  fs::path locales_ = dir_.path() / "usr" / "share" / "qtwebengine_locales";
  WebEngineFacts facts_;
};

TEST_F(HelperCopy, AWritableInstalledFolderRunsACopyInTheUsersCacheWithTheLocalesLinked) {
  std::string why;
  const fs::path copy = PrepareHelperCopy(facts_, why);
  ASSERT_EQ(copy, facts_.cacheFolder / "QtWebEngineProcess") << why;
  EXPECT_EQ(ReadFileBytes(copy), ReadFileBytes(facts_.installedHelper));
  // The masks below drop the file type bits from st_mode and leave only the permissions.
  struct stat st {};
  ASSERT_EQ(::stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  ASSERT_EQ(::stat(facts_.cacheFolder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(fs::is_symlink(facts_.cacheFolder / "locales"));
  EXPECT_EQ(fs::read_symlink(facts_.cacheFolder / "locales"), locales_);
  // exists() follows the link, so this fails for a link that points nowhere, which the two checks
  // above would let pass.
  EXPECT_TRUE(fs::exists(facts_.cacheFolder / "locales" / "en-US.pak"));
  // Nothing is written beside the installed helper.
  EXPECT_EQ(Entries(installed_), std::set<std::string>{"QtWebEngineProcess"});
}

TEST_F(HelperCopy, TheCopyIsKeptWhileTheHelperIsTheSameAndRenewedWhenItChanges) {
  std::string why;
  const fs::path copy = PrepareHelperCopy(facts_, why);
  ASSERT_FALSE(copy.empty()) << why;
  struct stat first {};
  ASSERT_EQ(::stat(copy.c_str(), &first), 0);
  // The second call finds the copy's bytes equal to the installed helper's and skips the write.
  ASSERT_EQ(PrepareHelperCopy(facts_, why), copy);
  struct stat again {};
  ASSERT_EQ(::stat(copy.c_str(), &again), 0);
  EXPECT_EQ(first.st_ino, again.st_ino);  // not written again

  // Same path, new contents: the renewal rests on comparing bytes.
  std::ofstream(facts_.installedHelper) << "helper program, upgraded";
  ASSERT_EQ(PrepareHelperCopy(facts_, why), copy);
  EXPECT_EQ(ReadFileBytes(copy), std::optional<std::string>("helper program, upgraded"));
}

TEST_F(HelperCopy, ACacheFolderOthersMayChangeIsRefusedAndTheInstalledHelperRuns) {
  const fs::path open = dir_.path() / "open";
  // The mode is set by chmod afterwards because the umask would take bits away from a newly
  // created folder.
  fs::create_directories(open);
  ASSERT_EQ(::chmod(open.c_str(), 0777), 0);  // writable by all, not sticky
  // The unguarded folder is two levels above the cache folder, so looking at the cache folder's
  // own mode would not be enough; the climb through the parents has to reach it.
  facts_.cacheFolder = open / "tessaly-plexivo" / "webengine";
  std::string why;
  EXPECT_TRUE(PrepareHelperCopy(facts_, why).empty());
  EXPECT_NE(why.find("others than its user may change it"), std::string::npos) << why;
  EXPECT_FALSE(fs::exists(facts_.cacheFolder / "QtWebEngineProcess"));
}

// The installed folder is writable here, so without helperGiven a copy would be made. An empty
// reason matters too: StartWebEngineOnce would otherwise note a problem where there is none.
TEST_F(HelperCopy, AHelperTheCallerNamedIsKept) {
  facts_.helperGiven = true;
  std::string why;
  EXPECT_TRUE(PrepareHelperCopy(facts_, why).empty());
  EXPECT_TRUE(why.empty());
  EXPECT_FALSE(fs::exists(facts_.cacheFolder));
}

TEST_F(HelperCopy, AnInstalledFolderThisUserCannotWriteNeedsNoCopy) {
  // For root access() grants writing whatever the mode bits say, so the 0555 below would have no
  // effect.
  if (::geteuid() == 0) GTEST_SKIP() << "root may write every folder";
  ASSERT_EQ(::chmod(installed_.c_str(), 0555), 0);
  std::string why;
  EXPECT_TRUE(PrepareHelperCopy(facts_, why).empty());
  EXPECT_TRUE(why.empty());
  EXPECT_FALSE(fs::exists(facts_.cacheFolder));
  ::chmod(installed_.c_str(), 0755);
}

}  // namespace
}  // namespace plx
