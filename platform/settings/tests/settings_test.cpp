/*
 * Checks the settings stores through their public calls. One parameterised suite runs the same
 * cases on a file store, a memory store and a snapshot over a file store, so the three have to
 * agree on defaults, names, order and deletion. The tests after it cover what is particular to one
 * store, such as file layout and modes, refused names, hand-edited text, several writers on one
 * folder and the snapshot's single read. Tests that write files do so in a TempDir of their own,
 * so no settings pass from one to another.
 */
#include "platform/settings/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <thread>

#include "platform/base/paths.h"
#include "platform/base/names.h"
#include "platform/base/tests/finishes_within.h"

namespace plx {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kApp = names::kApp;
constexpr std::string_view kOptions = names::section::kOptions;

// The mask drops the file type and leaves the permission bits: a regular file's 0100600 comes back
// as 0600.
mode_t ModeOf(const std::filesystem::path& p) {
  struct stat st;
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 0777;
}

// Every behaviour of the store holds for the file store and its double alike.
class SettingsStoreTest : public ::testing::TestWithParam<std::string> {
 protected:
  // The "config" folder is not created here, so the first save has to create it as well.
  void SetUp() override {
    if (GetParam() == "file") {
      store_ = std::make_unique<FileSettingsStore>(dir_.path() / "config");
    } else if (GetParam() == "snapshot") {
      under_ = std::make_unique<FileSettingsStore>(dir_.path() / "config");
      store_ = std::make_unique<SettingsSnapshot>(*under_);
    } else {
      store_ = std::make_unique<MemorySettingsStore>();
    }
  }
  SettingsStore& store() { return *store_; }

  // Members are destroyed in reverse order: the snapshot goes before the store it refers to, and
  // the folder goes last.
  TempDir dir_{"settings"};
  std::unique_ptr<SettingsStore> under_;  // the store under a snapshot
  std::unique_ptr<SettingsStore> store_;
};

TEST_P(SettingsStoreTest, MissingKeyReadsAsDefault) {
  EXPECT_EQ(store().GetSetting(kApp, kOptions, "FrameRate", "15"), "15");
  EXPECT_EQ(store().GetSetting(kApp, kOptions, "FrameRate"), "");
  EXPECT_FALSE(store().FindSetting(kApp, kOptions, "FrameRate"));
  // From here on the key exists with an empty value, which must win over the default "15" and come
  // back as a value, not as nullopt.
  ASSERT_TRUE(store().SaveSetting(kApp, kOptions, "FrameRate", ""));
  EXPECT_EQ(store().GetSetting(kApp, kOptions, "FrameRate", "15"), "");
  EXPECT_EQ(store().FindSetting(kApp, kOptions, "FrameRate"), "");
}

TEST_P(SettingsStoreTest, AnyValueRoundTrips) {
  // Each of these could be damaged by a line-based format: control bytes, line ends, outer blanks,
  // comment and section marks, text that looks like an escape, invalid UTF-8 and nothing at all.
  // The one starting with a NUL needs its length given, or the string would end before its first
  // byte.
  const std::vector<std::string> values = {
      "plain",
      std::string("\x00\x01\x1F\x7F\xFF scrambled", 16),  // legacy scrambled passwords
      "back\\slash \\n not an escape \\x41",
      "line one\r\nline two\ttab",
      "  blanks at both ends  ",
      "[not a section]",
      "; not a comment",
      "key=value=more",
      "Ünïcödé ☃ 𝄞",
      "\xC3\x28 invalid \xE2\x82 utf-8 \xF0\x9F",
      "",
  };
  // All values are saved before any is read, so one that upset the file's layout would show in its
  // neighbours too.
  for (size_t i = 0; i < values.size(); ++i) {
    std::string key = "Value" + std::to_string(i);
    ASSERT_TRUE(store().SaveSetting(kApp, kOptions, key, values[i]));
  }
  for (size_t i = 0; i < values.size(); ++i) {
    // The default "?" makes a lost key visible even for the value that is itself empty.
    EXPECT_EQ(store().GetSetting(kApp, kOptions, "Value" + std::to_string(i), "?"), values[i]) << i;
  }
}

TEST_P(SettingsStoreTest, AwkwardNamesRoundTrip) {
  // The names contain the marks the format uses itself: an equals sign, brackets, comment signs, a
  // backslash and outer blanks.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"Playlists", "My = list"}, {"Playlists", "[Intro]"}, {"Playlists", "#1; ok"},
      {"a]b", " key "},           {"QVN\\LT", "Server0"},   {"Dynamic", "TAEState"},
  };
  // The value is built from both names, so an entry stored under the wrong section or key would
  // not compare equal.
  for (const auto& [section, key] : names) ASSERT_TRUE(store().SaveSetting(kApp, section, key, section + key));
  for (const auto& [section, key] : names) {
    EXPECT_EQ(store().GetSetting(kApp, section, key), section + key) << section << "/" << key;
  }
}

TEST_P(SettingsStoreTest, NamesAreCaseInsensitiveAndKeepTheirFirstSpelling) {
  ASSERT_TRUE(store().SaveSetting(kApp, "Options", "LastUsedTemplate", "Tradeshow Loop"));
  // Application, section and key are all spelled differently from the first save, yet the entry
  // must be found and changed, not added beside it. The listing then shows one key with the first
  // spelling and the second value.
  ASSERT_TRUE(store().SaveSetting("TESSALY PLEXIVO", "OPTIONS", "lastusedtemplate", "Corporate"));
  EXPECT_EQ(store().GetSetting("tessaly plexivo", "options", "LASTUSEDTEMPLATE"), "Corporate");
  EXPECT_EQ(store().GetAllSettings(kApp, "Options"),
            (std::vector<SettingEntry>{{"LastUsedTemplate", "Corporate"}}));
  EXPECT_EQ(store().GetSections(kApp), (std::vector<std::string>{"Options"}));
}

TEST_P(SettingsStoreTest, GetAllSettingsListsKeysInOrderOfFirstWrite) {
  for (std::string name : {"Intro", "Outro", "Loop"}) store().SaveSetting(kApp, "Playlists", name, "1");
  // Saving a key again changes its value in place: Intro stays first and does not move behind
  // Loop.
  store().SaveSetting(kApp, "Playlists", "Intro", "0");
  EXPECT_EQ(store().GetAllSettings(kApp, "Playlists"),
            (std::vector<SettingEntry>{{"Intro", "0"}, {"Outro", "1"}, {"Loop", "1"}}));
  EXPECT_TRUE(store().GetAllSettings(kApp, "NoSuchSection").empty());
}

TEST_P(SettingsStoreTest, DeleteKeyAndSection) {
  store().SaveSetting(kApp, "Playlists", "Intro", "1");
  store().SaveSetting(kApp, "Playlists", "Outro", "1");
  store().SaveSetting(kApp, kOptions, "Trace", "1");

  // Deletion has to fold case as well, hence the spellings that differ from the saves.
  EXPECT_TRUE(store().DeleteSetting(kApp, "playlists", "INTRO"));
  EXPECT_FALSE(store().DeleteSetting(kApp, "Playlists", "Intro"));  // already gone
  EXPECT_EQ(store().GetAllSettings(kApp, "Playlists"), (std::vector<SettingEntry>{{"Outro", "1"}}));

  EXPECT_TRUE(store().DeleteSetting(kApp, "Playlists"));
  // The second delete finds nothing, so it returns false although no write has failed.
  EXPECT_FALSE(store().DeleteSetting(kApp, "Playlists"));
  EXPECT_TRUE(store().GetAllSettings(kApp, "Playlists").empty());
  EXPECT_EQ(store().GetSetting(kApp, kOptions, "Trace"), "1");  // other sections untouched
}

TEST_P(SettingsStoreTest, ApplicationsAreSeparate) {
  store().SaveSetting(kApp, "QVN", "Server0", "plexivo");
  // Section and key are the same as above, so only the application name keeps the two values
  // apart.
  store().SaveSetting("Uploader", "QVN", "Server0", "uploader");
  EXPECT_EQ(store().GetSetting(kApp, "QVN", "Server0"), "plexivo");
  EXPECT_EQ(store().GetSetting("Uploader", "QVN", "Server0"), "uploader");
}

TEST_P(SettingsStoreTest, EmptyApplicationOrSectionIsRefused) {
  EXPECT_FALSE(store().SaveSetting("", kOptions, "k", "v"));
  EXPECT_FALSE(store().SaveSetting(kApp, "", "k", "v"));
  EXPECT_EQ(store().GetSetting(kApp, "", "k", "dflt"), "dflt");
  EXPECT_FALSE(store().DeleteSetting(kApp, ""));
  EXPECT_FALSE(store().CreateSection(kApp, ""));
  // The refused calls must not leave a section behind, not even an empty one.
  EXPECT_TRUE(store().GetSections(kApp).empty());
}

TEST_P(SettingsStoreTest, EmptyKeyIsTheSectionsUnnamedValue) {
  EXPECT_EQ(store().GetSetting(kApp, "Software\\Classes\\.plx", "", "none"), "none");
  ASSERT_TRUE(store().SaveSetting(kApp, "Software\\Classes\\.plx", "", "PlexivoProject"));
  ASSERT_TRUE(store().SaveSetting(kApp, "Software\\Classes\\.plx", "Content Type", "x"));
  EXPECT_EQ(store().GetSetting(kApp, "Software\\Classes\\.plx", ""), "PlexivoProject");
  // The unnamed value comes first because it was saved first; an empty key gets no special place
  // in the order.
  EXPECT_EQ(store().GetAllSettings(kApp, "Software\\Classes\\.plx").front(), (SettingEntry{"", "PlexivoProject"}));
}

TEST_P(SettingsStoreTest, SectionsExistUntilDeleted) {
  EXPECT_FALSE(store().SectionExists(kApp, "QVN"));
  EXPECT_TRUE(store().CreateSection(kApp, "QVN"));
  EXPECT_TRUE(store().SectionExists(kApp, "qvn"));
  EXPECT_TRUE(store().GetAllSettings(kApp, "QVN").empty());
  // A save creates its section implicitly. Deleting the only key then leaves LT empty, unlike
  // deleting the section further down.
  store().SaveSetting(kApp, "LT", "Server0", "x");
  store().DeleteSetting(kApp, "LT", "Server0");
  EXPECT_TRUE(store().SectionExists(kApp, "LT"));  // emptied, not gone
  // The order is that of creation, whether by CreateSection or by a first save.
  EXPECT_EQ(store().GetSections(kApp), (std::vector<std::string>{"QVN", "LT"}));
  EXPECT_TRUE(store().DeleteSetting(kApp, "LT"));
  EXPECT_FALSE(store().SectionExists(kApp, "LT"));
}

// Runs each TEST_P above once per name. The lambda makes the name part of the test's name, so a
// new one may hold only letters, digits and underscores; SetUp gives a name it does not test for
// the memory store.
INSTANTIATE_TEST_SUITE_P(Stores, SettingsStoreTest, ::testing::Values("file", "memory", "snapshot"),
                         [](const auto& info) { return info.param; });

TEST(FileSettingsStore, KeepsOneReadableFilePerApplication) {
  TempDir dir("settings");
  FileSettingsStore store(dir.path() / "tessaly-plexivo");
  ASSERT_TRUE(store.SaveSetting(kApp, kOptions, "Trace", "1"));
  // The length 3 keeps the NUL inside the value; the file must show it as the text \x00, so that
  // the line stays readable.
  ASSERT_TRUE(store.SaveSetting(kApp, kOptions, "FTPPWD", std::string("a\0b", 3)));

  auto file = dir.path() / "tessaly-plexivo" / "tessaly plexivo.ini";
  EXPECT_EQ(store.FileFor("Tessaly Plexivo"), file);
  auto text = ReadFileBytes(file);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("[Options]\nTrace=1\nFTPPWD=a\\x00b\n"), std::string::npos) << *text;
  // The file is for its owner alone, and the folder the store created for it likewise.
  EXPECT_EQ(ModeOf(file), 0600u);
  EXPECT_EQ(ModeOf(file.parent_path()), 0700u);
  // Only the settings file is left in the folder: no temporaries, no lock files.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);
}

TEST(FileSettingsStore, UnsafeApplicationNamesNeverReachAPath) {
  TempDir dir("settings");
  FileSettingsStore store(dir.path() / "cfg");
  // Path separators, the two dot names and a control character: for each, FileFor gives an empty
  // path, which makes saves fail and reads return the default.
  for (std::string app : {"../escape", "a/b", ".", "..", "tab\tname"}) {
    EXPECT_TRUE(store.FileFor(app).empty()) << app;
    EXPECT_FALSE(store.SaveSetting(app, kOptions, "k", "v")) << app;
    EXPECT_EQ(store.GetSetting(app, kOptions, "k", "d"), "d");
  }
  // From the folder "cfg", "../escape" would lead to this path, one level up.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "escape.ini"));
}

TEST(FileSettingsStore, SeesChangesMadeByAnotherWriter) {
  TempDir dir("settings");
  // Two stores on one folder act like two programs: each has its own cache and learns of the
  // other's writes from the file alone.
  FileSettingsStore first(dir.path()), second(dir.path());
  first.SaveSetting(kApp, kOptions, "Trace", "0");
  // This read also fills the second store's cache, so the next one has to notice that its copy is
  // out of date.
  EXPECT_EQ(second.GetSetting(kApp, kOptions, "Trace"), "0");
  // "1" is as long as "0", so the file's size does not give the change away.
  first.SaveSetting(kApp, kOptions, "Trace", "1");
  EXPECT_EQ(second.GetSetting(kApp, kOptions, "Trace"), "1");
  second.DeleteSetting(kApp, kOptions, "Trace");
  EXPECT_EQ(first.GetSetting(kApp, kOptions, "Trace", "gone"), "gone");
}

// A run reads the settings file once: what another program saves during the
// run is not seen by it, what the run saves itself is in the file and read
// back, the other program's change with it.
TEST(SettingsSnapshot, ReadsTheStoreOnceAndWritesThrough) {
  TempDir dir("settings");
  // other plays the second program. It shares only the folder with file, the store that the run
  // reads through.
  FileSettingsStore file(dir.path()), other(dir.path());
  other.SaveSetting(kApp, kOptions, "Trace", "0");
  SettingsSnapshot run(file);
  EXPECT_EQ(run.GetSetting(kApp, kOptions, "Trace"), "0");
  other.SaveSetting(kApp, kOptions, "Trace", "1");
  // Still the value of the first read, although the file already says 1.
  EXPECT_EQ(run.GetSetting(kApp, kOptions, "Trace"), "0");
  EXPECT_EQ(run.GetSetting("OtherApp", kOptions, "Trace", "none"), "none");

  // Saving makes the run drop its kept document. The reads after it therefore find the new key and
  // also Trace as 1, which the other program had saved earlier.
  ASSERT_TRUE(run.SaveSetting(kApp, kOptions, "LastPublished", "/out/player.html"));
  EXPECT_EQ(other.GetSetting(kApp, kOptions, "LastPublished"), "/out/player.html");
  EXPECT_EQ(run.GetSetting(kApp, kOptions, "LastPublished"), "/out/player.html");
  EXPECT_EQ(run.GetSetting(kApp, kOptions, "Trace"), "1");
  ASSERT_TRUE(run.DeleteSetting(kApp, kOptions, "LastPublished"));
  // Asking the store below shows that the delete went through to it and was not just noted in the
  // run.
  EXPECT_FALSE(file.FindSetting(kApp, kOptions, "LastPublished"));
  EXPECT_FALSE(run.FindSetting(kApp, kOptions, "LastPublished"));
}

TEST(FileSettingsStore, ReadsHandEditedFiles) {
  TempDir dir("settings");
  ASSERT_TRUE(WriteFileAtomic(dir.path() / "tessaly plexivo.ini",
                              "# edited by hand\r\nstray=before any section\r\n[Options]\r\n"
                              "Trace=1\r\nno equals sign\r\n[broken\r\nTrace=2\r\n\r\n"
                              "[options]\r\nFrameRate=24\r\nodd=\\q\\x4\\\r\n"));
  FileSettingsStore store(dir.path());
  // "[broken" lacks its closing bracket and opens no section, so the Trace=2 after it still
  // belongs to Options and replaces the 1.
  EXPECT_EQ(store.GetSetting(kApp, kOptions, "Trace"), "2");  // last one wins
  // "[options]" differs only in case, so its keys join those of "[Options]".
  EXPECT_EQ(store.GetSetting(kApp, kOptions, "FrameRate"), "24");
  // Escapes that are unknown or cut short stay as typed: \q, \x4 with a single hex digit, and a
  // backslash at the end of the line.
  EXPECT_EQ(store.GetSetting(kApp, kOptions, "odd"), "\\q\\x4\\");
  EXPECT_EQ(store.GetSetting(kApp, kOptions, "stray", "none"), "none");
}

TEST(FileSettingsStore, FifoOrDeviceInPlaceOfTheFileFailsAtOnce) {
  TempDir dir("settings");
  FileSettingsStore store(dir.path());
  const std::filesystem::path file = store.FileFor(kApp);
  // Opening a FIFO for reading normally waits for a writer, and /dev/zero never comes to an end,
  // so a plain open and read would hang on either.
  for (const char* kind : {"fifo", "/dev/zero"}) {
    std::filesystem::remove(file);
    if (std::string_view(kind) == "fifo") {
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    } else {
      // A link stands in for the device, since creating a device node takes privileges a test does
      // not usually have.
      std::filesystem::create_symlink(kind, file);
    }
    // The time limit turns a hang into a failed check: read is empty when the call does not finish
    // within five seconds.
    auto read = testutil::FinishesWithin(5s, [&store] { return store.GetSetting(kApp, kOptions, "Trace", "d"); });
    ASSERT_TRUE(read) << kind << ": reading hangs";
    EXPECT_EQ(*read, "d") << kind;
    auto saved = testutil::FinishesWithin(5s, [&store] { return store.SaveSetting(kApp, kOptions, "Trace", "1"); });
    ASSERT_TRUE(saved) << kind << ": saving hangs";
    EXPECT_FALSE(*saved) << kind << ": what is there cannot be read, so it is not replaced";
    // Follows the link, so it would be true if the save had put an ordinary file in place of
    // either kind.
    EXPECT_FALSE(std::filesystem::is_regular_file(file)) << kind;
  }
}

TEST(FileSettingsStore, ConcurrentWritersLoseNothing) {
  TempDir dir("settings");
  constexpr int kWriters = 4, kKeys = 25;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    // w is captured by value because the loop goes on changing it while the threads run; dir is
    // captured by reference and outlives them, as they are joined below.
    writers.emplace_back([&, w] {
      FileSettingsStore own(dir.path());  // its own lock descriptor, as another process has
      for (int k = 0; k < kKeys; ++k) {
        // All writers rewrite the same file, each in its own section. If one stored a copy read
        // before another's save, that save would be lost and a section would end with fewer than
        // 25 keys.
        own.SaveSetting(kApp, "Writer" + std::to_string(w), "Key" + std::to_string(k), std::to_string(k));
      }
    });
  }
  for (auto& t : writers) t.join();
  FileSettingsStore reader(dir.path());
  for (int w = 0; w < kWriters; ++w) {
    EXPECT_EQ(reader.GetAllSettings(kApp, "Writer" + std::to_string(w)).size(), size_t{kKeys}) << w;
  }
}

TEST(FileSettingsStore, DefaultFolderFollowsXdgConfigHome) {
  const char* oldConfig = getenv("XDG_CONFIG_HOME");
  const char* oldHome = getenv("HOME");
  // Copied before the first setenv, which may invalidate what getenv returned. Later the pointers
  // only tell whether a variable was set at all.
  std::string savedConfig = oldConfig ? oldConfig : "", savedHome = oldHome ? oldHome : "";
  setenv("XDG_CONFIG_HOME", "/plx/config", 1);
  EXPECT_EQ(FileSettingsStore::DefaultFolder(), "/plx/config/tessaly-plexivo");
  // A relative path must be passed over in favour of HOME.
  setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  setenv("HOME", "/plx/home", 1);
  EXPECT_EQ(FileSettingsStore::DefaultFolder(), "/plx/home/.config/tessaly-plexivo");
  // A variable that was not set before is removed again, since an empty one would not be the same
  // state.
  if (oldConfig) setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
  if (oldHome) setenv("HOME", savedHome.c_str(), 1); else unsetenv("HOME");
}

TEST(DefaultSettings, CanBeReplacedForAScope) {
  MemorySettingsStore memory;
  // Asking for the default may build the file store, but that only records a folder and writes
  // nothing.
  SettingsStore* before = &DefaultSettings();
  {
    ScopedDefaultSettings scope(memory);
    DefaultSettings().SaveSetting(kApp, kOptions, "Trace", "1");
  }
  EXPECT_EQ(&DefaultSettings(), before);
  // Shows that the save inside the scope reached the memory store and not the settings of whoever
  // runs the test.
  EXPECT_EQ(memory.GetSetting(kApp, kOptions, "Trace"), "1");
}

}  // namespace
}  // namespace plx
