// The copy routine for files and folders a deck's tags name: what it takes,
// what it refuses, the bound per tag and the warnings it leaves.
#include "engine/support/tag_files.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/base/names.h"
#include "platform/base/openfile.h"
#include "platform/base/paths.h"
#include "platform/settings/settings.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The file tree of one test: a home with a hidden folder and a deck folder in it, and an output
// folder outside that home. HOME points into the tree, so rules about the home folder are tried on
// this one. Members are initialized in the order they are declared, and that order matters: home
// is built from root, and deck from home.
struct World {
  World() {
    // The state keeps only a pointer to the settings, so a bound saved in the store later in a
    // test takes effect on the next copy.
    state.settings = &settings;
    fs::create_directories(deck);
    fs::create_directories(home / ".ssh");
    Put(home / ".ssh" / "id_rsa", "secret");
    Put(deck / "notes.pdf", "notes");
    setenv("HOME", home.c_str(), 1);
  }
  ~World() {
    if (oldHome) setenv("HOME", oldHome->c_str(), 1);
  }
  // ASSERT_TRUE returns from the function it stands in and so needs a void one. A failed write
  // ends Put, not the calling test.
  static void Put(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(plx::WriteFileAtomic(file, text));
  }
  // The slide number and tag name come back in the warnings. The deck folder is the base: files
  // below it are copied without a warning.
  TagSource Who() const { return {2, "TESSALY_REFERENCE_1", deck}; }

  // This initializer runs before the constructor's body replaces HOME, so it holds the value the
  // destructor puts back.
  std::optional<std::string> oldHome =
      getenv("HOME") ? std::optional<std::string>(getenv("HOME")) : std::nullopt;
  plx::TempDir root{"tagfiles"};
  fs::path home = root.path() / "users" / "author";
  fs::path deck = home / "talks";
  fs::path out = root.path() / "out";
  plx::MemorySettingsStore settings;
  PublishState state;
};

TEST(TagFiles, FilesTheTagsMayNameAreCopiedAndThoseFromElsewhereWarned) {
  World w;
  // The file lies outside the deck's folder but is neither hidden nor a system file, so it is
  // copied and only leaves a warning.
  const fs::path elsewhere = w.root.path() / "shared" / "hand-out.pdf";
  World::Put(elsewhere, "hand-out");
  ASSERT_TRUE(CopyTaggedFile(w.state, w.Who(), w.deck / "notes.pdf", w.out / "a.pdf"));
  EXPECT_TRUE(w.state.warnings.empty());
  ASSERT_TRUE(CopyTaggedFile(w.state, w.Who(), elsewhere, w.out / "b.pdf"));
  EXPECT_EQ(*plx::ReadFileBytes(w.out / "b.pdf"), "hand-out");
  // The mask keeps the nine permission bits: the owner may write the copy, everyone may read it.
  EXPECT_EQ(fs::status(w.out / "b.pdf").permissions() & fs::perms::all, fs::perms(0644));
  ASSERT_EQ(w.state.warnings.size(), 1u);
  EXPECT_EQ(w.state.warnings[0].slide, 2);
  EXPECT_EQ(w.state.warnings[0].object, "TESSALY_REFERENCE_1");
  EXPECT_THAT(w.state.warnings[0].text,
              HasSubstr("copied from outside the deck's folder: " + elsewhere.string()));
}

TEST(TagFiles, FilesOfTheMachineAreRefusedWithAWarning) {
  World w;
  fs::create_symlink(w.deck / "notes.pdf", w.deck / "link.pdf");
  // Nobody writes to this pipe, so a plain blocking open for reading would wait forever. The
  // routine has to refuse it without such a wait.
  ASSERT_EQ(::mkfifo((w.deck / "pipe.pdf").c_str(), 0600), 0);
  World::Put(w.deck / ".hidden" / "key.pdf", "k");
  struct Case {
    fs::path from;
    const char* why;
  };
  // The reason depends on place as well as on kind. link.pdf points to notes.pdf, which could be
  // copied under its own name, so it is the link itself that is refused.
  const Case cases[] = {
      {w.home / ".ssh" / "id_rsa", "a hidden file or folder"},
      {"/etc/passwd", "a system file"},
      {"/proc/self/pagemap", "a system file"},
      {"/dev/zero", "not a regular file"},
      {w.deck / "link.pdf", "not a regular file"},
      {w.deck / "pipe.pdf", "not a regular file"},
      {w.deck / ".hidden" / "key.pdf", "a hidden file or folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from.string());
    const plx::Status copied = CopyTaggedFile(w.state, w.Who(), c.from, w.out / "x");
    EXPECT_FALSE(copied);
    EXPECT_THAT(copied.Reason(), HasSubstr(c.why));
    EXPECT_FALSE(fs::exists(w.out / "x"));
    // back() on an empty vector is undefined, so the test has to stop here if no warning came.
    ASSERT_FALSE(w.state.warnings.empty());
    EXPECT_THAT(w.state.warnings.back().text, HasSubstr("not copied: " + std::string(c.why)));
  }
  EXPECT_EQ(w.state.warnings.size(), std::size(cases));
}

TEST(TagFiles, OneTagCopiesAtMostTheBoundStreamed) {
  World w;
  // A sparse file far larger than the bound reads no further than the bound.
  const fs::path sparse = w.deck / "big.bin";
  World::Put(sparse, "");
  // Resizing sets the length without writing data, so the 3 GiB need hardly any room where the
  // file system keeps holes.
  fs::resize_file(sparse, std::uintmax_t{3} << 30);
  const plx::Status big = CopyTaggedFile(w.state, w.Who(), sparse, w.out / "big.bin");
  EXPECT_FALSE(big);
  EXPECT_THAT(big.Reason(), HasSubstr("TagCopyMaxBytes"));
  EXPECT_FALSE(fs::exists(w.out / "big.bin"));
  EXPECT_FALSE(fs::exists(w.out) && !fs::is_empty(w.out));  // no partial file left

  // The bound is a setting and holds for a folder as a whole.
  w.settings.SaveSetting(plx::names::kApp, plx::names::section::kOptions, kTagCopyMaxBytesSetting,
                         "10");
  // Each file has 6 bytes and fits the bound of 10 alone, but both need 12. The order in which a
  // folder is read is not fixed, so the check below accepts either file, or neither, but not both.
  World::Put(w.deck / "site" / "a.htm", "123456");
  World::Put(w.deck / "site" / "b.htm", "123456");
  EXPECT_FALSE(CopyTaggedFolder(w.state, w.Who(), w.deck / "site", w.out / "site"));
  EXPECT_LE(fs::exists(w.out / "site" / "a.htm") + fs::exists(w.out / "site" / "b.htm"), 1);
  EXPECT_THAT(w.state.warnings.back().text, HasSubstr("folder copied in part"));
}

// A file's holes stay holes in its copy: a sparse track of nearly 2 GiB in a
// playlist library (within the bound) takes its data's room on disk, not
// 2 GiB, and reads back byte for byte.
TEST(TagFiles, AFileKeepsItsHolesInItsCopy) {
  World w;
  const fs::path library = w.root.path() / "library" / "Calm";
  const fs::path track = library / "long.mp3";
  // One MiB below the bound leaves room for playlist.xml, since the bound counts the folder as a
  // whole.
  const std::uint64_t length = kTagCopyMaxBytesDefault - (1 << 20);
  World::Put(track, "ID3 head");
  {
    plx::UniqueFd fd(::open(track.c_str(), O_WRONLY));
    ASSERT_TRUE(fd);
    const std::string tail = "the last frames";
    // Writing far past the end leaves a hole between head and tail. The ftruncate below adds
    // nearly 1 MiB of hole after the tail, so a copy that stops at the last data would come out
    // too short.
    ASSERT_EQ(::pwrite(fd.get(), tail.data(), tail.size(), length - (1 << 20)),
              static_cast<ssize_t>(tail.size()));
    ASSERT_EQ(::ftruncate(fd.get(), static_cast<off_t>(length)), 0);
  }
  World::Put(library / "playlist.xml", "<filename>long.mp3</filename>");
  // The base is the library's parent, so the playlist folder counts as inside it and no warning is
  // expected.
  const TagSource who{0, "playlist Calm", library.parent_path()};
  ASSERT_TRUE(CopyTaggedFolder(w.state, who, library, w.out / "Calm"));
  const fs::path copy = w.out / "Calm" / "long.mp3";
  struct stat st {};
  ASSERT_EQ(::stat(copy.c_str(), &st), 0);
  EXPECT_EQ(static_cast<std::uint64_t>(st.st_size), length);
  // st_blocks counts units of 512 bytes. The limit of 16 MiB allows for the block size of the file
  // system, while a dense copy would need nearly 2 GiB.
  EXPECT_LT(static_cast<std::uint64_t>(st.st_blocks) * 512, std::uint64_t{16} << 20)
      << "the copy was written densely";
  plx::UniqueFd in(::open(copy.c_str(), O_RDONLY));
  // The hole buffer starts as ones, so the zeros compared below can only come from the read.
  char head[8] = {}, tail[15] = {}, hole[4] = {1, 1, 1, 1};
  ASSERT_EQ(::pread(in.get(), head, sizeof head, 0), 8);
  ASSERT_EQ(::pread(in.get(), tail, sizeof tail, length - (1 << 20)), 15);
  ASSERT_EQ(::pread(in.get(), hole, sizeof hole, length / 2), 4);
  EXPECT_EQ(std::string(head, 8), "ID3 head");
  EXPECT_EQ(std::string(tail, 15), "the last frames");
  EXPECT_EQ(std::string(hole, 4), std::string(4, '\0'));
  EXPECT_TRUE(w.state.warnings.empty());
}

TEST(TagFiles, FoldersOfTheMachineAreNeverCopiedWhole) {
  World w;
  // Three of these are the test's own home and the folders above it; copying any of them would
  // take in the whole home, hidden folder included.
  const fs::path cases[] = {"/",          w.home, w.home.parent_path(), w.root.path(), "/usr",
                            "/usr/share", "/etc", "/proc/self",         "/tmp"};
  for (const fs::path& folder : cases) {
    SCOPED_TRACE(folder.string());
    EXPECT_FALSE(CopyTaggedFolder(w.state, w.Who(), folder, w.out / "web"));
    EXPECT_FALSE(fs::exists(w.out / "web"));
  }
  EXPECT_EQ(w.state.warnings.size(), std::size(cases));
}

TEST(TagFiles, AWebFolderIsCopiedWithoutItsLinksAndHiddenEntries) {
  World w;
  const fs::path site = w.deck / "site";
  World::Put(site / "index.htm", "<p>hi</p>");
  World::Put(site / "img" / "a.png", "png");
  World::Put(site / ".git" / "config", "secret");
  World::Put(site / ".env", "secret");
  fs::create_symlink(w.home / ".ssh" / "id_rsa", site / "key");
  ASSERT_TRUE(CopyTaggedFolder(w.state, w.Who(), site, w.out / "web"));
  EXPECT_TRUE(fs::is_regular_file(w.out / "web" / "index.htm"));
  EXPECT_TRUE(fs::is_regular_file(w.out / "web" / "img" / "a.png"));
  EXPECT_FALSE(fs::exists(w.out / "web" / ".git"));
  EXPECT_FALSE(fs::exists(w.out / "web" / ".env"));
  EXPECT_FALSE(fs::exists(w.out / "web" / "key"));
  // Links and hidden entries met inside a folder are passed over silently and the copy still
  // succeeds, whereas a tag that names such a file directly is refused with a warning.
  EXPECT_TRUE(w.state.warnings.empty());
}

}  // namespace
}  // namespace tsy
