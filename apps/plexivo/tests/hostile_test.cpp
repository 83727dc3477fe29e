// plexivo on decks from elsewhere, as a user runs it: tags naming the
// publisher's private and system files, a read-only deck and a deck that is
// a symbolic link.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/paths.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/process/process.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Gives each test its own temporary root holding a copy of the sample deck, so tagging it,
// changing its permissions or publishing it never touches the source tree.
struct Plexivo {
  Plexivo() {
    fs::create_directories(root.path() / "talks");
    fs::copy_file(fs::path(PLX_SOURCE_DIR) / "samples" / "sample.pptx", deck);
  }
  // Runs the real program with the root as working folder, so the relative "site" lands in
  // root/site, where the tests look for the output.
  plx::ProcessResult Publish(const fs::path& file) {
    plx::ProcessRequest r;
    r.argv = {PLEXIVO_BIN, "publish", file.string(), "--out", "site", "--title", "Demo"};
    r.workingDir = root.path();
    // HOME is the temporary root, so the .ssh folder the first test makes lies in the program's
    // own home.
    r.env = {{"XDG_CONFIG_HOME", (root.path() / "config").string()},
             {"HOME", root.path().string()},
             {"PLX_DATA_DIR", ""}};
    r.timeLimit = std::chrono::minutes(5);
    return plx::LinuxProcessRunner().Run(r);
  }
  // Adds tags to the deck's presentation and saves it.
  void Tag(const std::vector<std::pair<std::string, std::string>>& tags) {
    auto app = ppt::Application::Create();
    pptx::InstallFileHandler(*app);
    auto p = app->PresentationsOpen(deck);
    for (const auto& [name, value] : tags) p->Tags().Add(name, value);
    // The publish is a separate process that reads the deck from disk, so the tags must be saved
    // first.
    p->Save();
  }
  // Must stay declared before deck: members are initialised in this order, and deck's path is
  // built from root.
  plx::TempDir root;
  fs::path deck = root.path() / "talks" / "sample.pptx";
};

TEST(PlexivoHostile, TagsNamingThePublishersFilesCopyNoneOfThem) {
  Plexivo p;
  // If the first write fails for want of the folder, create_directories makes it, returning true
  // only when it did, and the write is tried again.
  ASSERT_TRUE(plx::WriteFileAtomic(p.root.path() / ".ssh" / "id_rsa", "PRIVATE KEY") ||
              (fs::create_directories(p.root.path() / ".ssh") &&
               plx::WriteFileAtomic(p.root.path() / ".ssh" / "id_rsa", "PRIVATE KEY")));
  p.Tag({{"TESSALY_REFERENCE_COUNT", "3"},
         {"TESSALY_REFERENCE_1", (p.root.path() / ".ssh" / "id_rsa").string()},
         {"TESSALY_REFERENCE_TYPE_1", "1"},
         {"TESSALY_REFERENCE_2", "/etc/passwd"},
         {"TESSALY_REFERENCE_TYPE_2", "1"},
         {"TESSALY_REFERENCE_3", "/proc/self/pagemap"},
         {"TESSALY_REFERENCE_TYPE_3", "1"}});
  const auto r = p.Publish(p.deck);
  // Stops the test on failure, since the iterator below throws when the site folder does not
  // exist.
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const auto& e : fs::recursive_directory_iterator(p.root.path() / "site"))
    for (const char* name : {"id_rsa", "passwd", "pagemap"})
      EXPECT_NE(e.path().filename(), name) << e.path();
  // The file's own name has no leading dot; it is the folder .ssh that is hidden.
  EXPECT_THAT(r.err, HasSubstr("TESSALY_REFERENCE_1: not copied: a hidden file or folder"));
  EXPECT_THAT(r.err, HasSubstr("TESSALY_REFERENCE_2: not copied: a system file"));
  EXPECT_THAT(r.err, HasSubstr("TESSALY_REFERENCE_3: not copied: a system file"));
}

TEST(PlexivoHostile, AReadOnlyDeckIsPublishedAndLeftAsItIs) {
  Plexivo p;
  // Replaces all the mode bits, leaving 0444: nobody has write permission.
  fs::permissions(p.deck, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string before = *plx::ReadFileBytes(p.deck);
  const auto r = p.Publish(p.deck);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("sample.pptx: the deck is read-only"));
  EXPECT_EQ(*plx::ReadFileBytes(p.deck), before);
}

TEST(PlexivoHostile, ADeckThatIsALinkIsSavedThroughIt) {
  Plexivo p;
  const fs::path link = p.root.path() / "link.pptx";
  fs::create_symlink(p.deck, link);
  const std::string before = *plx::ReadFileBytes(p.deck);
  const auto r = p.Publish(link);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_THAT(r.err, Not(HasSubstr("was not saved")));
  // is_symlink looks at the link itself, so a save that put a regular file in its place fails
  // here.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_NE(*plx::ReadFileBytes(p.deck), before);  // the publish's tags went into the real deck
}

}  // namespace
