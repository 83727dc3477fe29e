/*
 * Checks how LibraryFolders chooses between the installed masters and a per-user copy, using real
 * files in a temporary folder. The fixture plants the masters and hands out LibraryFolders objects
 * whose services read the fixture's members, so a test steers them through a setting or the
 * writable flag and then looks at returned paths, stored settings and files on disk.
 * EnsureWritableLibrary has to run before the getters answer from a per-user library that is not
 * set up yet. The last test tries the IsFolderWritable probe alone.
 */
#include "authoring/core/library_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "platform/base/names.h"
#include "platform/base/paths.h"

namespace authoring {
namespace {

namespace fs = std::filesystem;
namespace key = plx::names::key;

// The parent folders are made first because an ofstream does not create them. The temporary stream
// closes at the end of its statement, so the text is on disk when the function returns.
void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

// A file that cannot be opened reads as an empty string, so comparing with a non-empty text also
// proves that the file exists.
std::string Read(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Fixture {
  // Must stay the first member: addIn and user are built from its path, and members are
  // initialised in declaration order.
  plx::TempDir dir;
  fs::path addIn = dir.path() / "addin";
  fs::path user = dir.path() / "user" / "tessaly-plexivo";
  plx::MemorySettingsStore settings;
  bool writable = true;

  Fixture() {
    // The masters, spelled as an installation may spell them.
    Write(addIn / "templates" / "Default.xml", "master default");
    Write(addIn / "Color Schemes" / "Blue.xml", "blue");
    Write(addIn / "objects" / "Presenters" / "card" / "PresenterInfo.xml", "card");
    Write(addIn / "objects" / "logos" / "logo.png", "png");
  }
  // The lambdas capture the fixture's address, so the fixture must outlive the returned object. In
  // exchange, a later change to writable, addIn or user is seen at the next call.
  LibraryFolders Folders() {
    LibraryServices s;
    s.settings = &settings;
    s.addInFolder = [this] { return addIn; };
    s.userRoot = [this] { return user; };
    s.writable = [this](const fs::path&) { return writable; };
    return LibraryFolders(s);
  }
  std::string Setting(std::string_view k) {
    return settings.GetSetting(plx::names::kApp, plx::names::section::kOptions, k, "");
  }
  void Set(std::string_view k, const std::string& v) {
    settings.SaveSetting(plx::names::kApp, plx::names::section::kOptions, k, v);
  }
};

TEST(LibraryFolders, FirstUseSeedsThePerUserLibraryAndRemembersItAfterward) {
  Fixture f;
  LibraryFolders lib = f.Folders();
  lib.EnsureWritableLibrary();
  EXPECT_EQ(f.Setting(key::kAlternateLibrary), f.user.string());
  EXPECT_EQ(lib.GetTemplateLibrary(), f.user / "templates");
  EXPECT_EQ(Read(f.user / "templates" / "Default.xml"), "master default");
  EXPECT_EQ(f.Setting(key::kAlternateLibraryTemplate), "1");
  EXPECT_EQ(lib.GetColorSchemeLibrary(), f.user / "Color Schemes");
  EXPECT_EQ(f.Setting(key::kAlternateLibraryCS), "1");
  EXPECT_EQ(lib.GetPresenterLibrary(), f.user / "Objects" / "Presenters");
  EXPECT_EQ(Read(f.user / "Objects" / "Presenters" / "card" / "PresenterInfo.xml"), "card");
  EXPECT_EQ(lib.GetLogoLibrary(), f.user / "Objects" / "logos") << "found in any case";

  // The author's own changes survive later calls.
  Write(f.user / "templates" / "Default.xml", "mine");
  // The edited file now differs from its master, so a second seeding that copied over existing
  // files would turn "mine" back into "master default".
  lib.EnsureWritableLibrary();
  lib.GetTemplateLibrary();
  EXPECT_EQ(Read(f.user / "templates" / "Default.xml"), "mine");
}

// The author's data folder also keeps the passwords file: made by the
// library first, it is 0700 all the same.
TEST(LibraryFolders, TheDataFolderTheLibraryMakesIsPrivate) {
  Fixture f;
  f.Folders().EnsureWritableLibrary();
  struct stat st {};
  ASSERT_EQ(::stat(f.user.c_str(), &st), 0);
  // The mask drops the file type bits of st_mode and leaves the permissions: 0700 is full access
  // for the owner and none for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(LibraryFolders, AMissingSubFolderIsMadeAndFilledEvenWhenTheObjectLibraryExists) {
  Fixture f;
  // Objects exists but is empty, so a check that stopped at the parent folder would leave
  // Presenters unmade.
  fs::create_directories(f.user / "Objects");
  f.Set(key::kAlternateLibrary, f.user.string());
  LibraryFolders lib = f.Folders();
  EXPECT_EQ(lib.GetPresenterLibrary(), f.user / "Objects" / "Presenters");
  EXPECT_TRUE(fs::exists(f.user / "Objects" / "Presenters" / "card" / "PresenterInfo.xml"));
  EXPECT_EQ(lib.GetPlaylistLibrary(), f.user / "Objects" / "Playlists");
  EXPECT_TRUE(fs::is_directory(f.user / "Objects" / "Playlists")) << "made even without masters";
}

TEST(LibraryFolders, UnusableSettingsAndUnwritableFoldersFallBackToTheAddInFolder) {
  struct Case {
    const char* what;
    std::string setting;
    bool writable;
    // True when the library must end up in the per-user folder and the setting must be rewritten
    // to point there.
    bool moved;
  };
  // Lends its temporary folder for a setting that names a plain file. Each case builds its own
  // fixture, so this one stays in scope for the whole loop.
  Fixture probe;
  const std::string file = (probe.dir.path() / "a-file").string();
  Write(file, "x");
  const Case cases[] = {
      {"empty, writable", "", true, true},
      {"relative", "relative/lib", true, true},
      {"a file", file, true, true},
      {"missing folder", "/nonexistent/lib", true, true},
      {"empty, not writable", "", false, false},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.writable = c.writable;
    if (!c.setting.empty()) f.Set(key::kAlternateLibrary, c.setting);
    LibraryFolders lib = f.Folders();
    // Before the library is made, the getters read the masters in place and make nothing.
    if (c.setting.empty()) {
      EXPECT_EQ(lib.GetTemplateLibrary(), f.addIn / "templates") << c.what;
      EXPECT_EQ(lib.GetPresenterLibrary(), f.addIn / "objects" / "Presenters") << c.what;
      EXPECT_FALSE(fs::exists(f.user)) << c.what;
    }
    lib.EnsureWritableLibrary();
    // When nothing moved, the setting must read as before, which for the unwritable case is still
    // empty.
    EXPECT_EQ(f.Setting(key::kAlternateLibrary), c.moved ? f.user.string() : c.setting) << c.what;
    EXPECT_EQ(lib.GetTemplateLibrary(), (c.moved ? f.user : f.addIn) / "templates") << c.what;
    EXPECT_EQ(Read(f.addIn / "templates" / "Default.xml"), "master default") << c.what;
  }
}

TEST(LibraryFolders, TheWriteProbeLeavesTheFolderAsItWas) {
  plx::TempDir dir;
  Write(dir.path() / "plx7.ini", "the author's");
  EXPECT_TRUE(IsFolderWritable(dir.path()));
  EXPECT_EQ(Read(dir.path() / "plx7.ini"), "the author's");
  // One entry left means the probe removed whatever it created and kept the file that was there.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  EXPECT_FALSE(IsFolderWritable(dir.path() / "missing"));
}

}  // namespace
}  // namespace authoring
