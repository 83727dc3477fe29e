/*
 * Tests the file and memory stores and the choice between backends. The file tests work in a
 * temporary folder and check round trips, file and folder modes, refused names and that secrets
 * stay out of the trace. The selection tests steer MakeSecretStore and SessionBusConfigured
 * through environment variables, which ScopedEnv puts back at the end of each scope, so the
 * developer's own session does not decide the result. No test here talks to a real Secret Service.
 */
#include "platform/secrets/secrets.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/base/paths.h"
#include "platform/base/trace.h"

namespace plx {
namespace {

mode_t ModeOf(const std::filesystem::path& p) {
  struct stat st;
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 0777;
}

// Sets (or with nullptr unsets) an environment variable for the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied before the change, since setenv or unsetenv may invalidate the pointer getenv
    // returned.
    if (const char* old = getenv(name)) old_ = old;
    if (value) setenv(name, value, 1); else unsetenv(name);
  }
  ~ScopedEnv() {
    // An empty optional means the variable was unset, which differs from being set to an empty
    // string.
    if (old_) setenv(name_, old_->c_str(), 1); else unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

class FileSecretStoreTest : public ::testing::Test {
 protected:
  // The order of these members matters: file_ is built from dir_, and store_ from file_. The
  // folders below dir_ do not exist yet, so the store has to make them.
  TempDir dir_{"secrets"};
  std::filesystem::path file_ = dir_.path() / "data" / "tessaly-plexivo" / "secrets";
  FileSecretStore store_{file_};
};

TEST_F(FileSecretStoreTest, StoresLooksUpAndErases) {
  // The length is given because the text holds a zero byte as its 14th; without it the string
  // would end after 13 bytes. The rest covers UTF-8, the characters with a meaning in the ini
  // format and control characters.
  const std::string awkward("p\xC3\xA4ss = [x]\n\\\0\x01", 15);
  ASSERT_TRUE(store_.Store("Tessaly Plexivo", "FTPPWD", "first"));
  ASSERT_TRUE(store_.Store("Tessaly Plexivo", "FTPPWD", awkward));  // replaces
  ASSERT_TRUE(store_.Store("Uploader/QVN", "http://portal.example|alice", "other"));
  EXPECT_EQ(store_.Lookup("Tessaly Plexivo", "FTPPWD"), awkward);
  EXPECT_EQ(store_.Lookup("Uploader/QVN", "http://portal.example|alice"), "other");
  EXPECT_EQ(store_.Lookup("Tessaly Plexivo", "Password"), std::nullopt);

  EXPECT_TRUE(store_.Erase("Tessaly Plexivo", "FTPPWD"));
  EXPECT_EQ(store_.Lookup("Tessaly Plexivo", "FTPPWD"), std::nullopt);
  // The first erase removed the section along with its only key, so this one changes nothing and
  // still answers true.
  EXPECT_TRUE(store_.Erase("Tessaly Plexivo", "FTPPWD"));  // nothing left to erase
  EXPECT_EQ(store_.Lookup("Uploader/QVN", "http://portal.example|alice"), "other");
  // A fresh instance reads what the first one wrote.
  EXPECT_EQ(FileSecretStore(file_).Lookup("Uploader/QVN", "http://portal.example|alice"), "other");
}

TEST_F(FileSecretStoreTest, FileIsPrivateAndSaysWhatItIs) {
  ASSERT_TRUE(store_.Store("Tessaly Plexivo", "Password", "s3cret"));
  EXPECT_EQ(ModeOf(file_), 0600u);
  EXPECT_EQ(ModeOf(file_.parent_path()), 0700u);
  auto text = ReadFileBytes(file_);
  ASSERT_TRUE(text);
  // Searching backwards from position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(text->rfind("; Tessaly Plexivo stored passwords.\n", 0), 0u) << *text;

  // A file someone made readable to others is private again after the next write.
  ::chmod(file_.c_str(), 0644);
  // The secret differs from the first one, so Set reports a change and the file is rewritten with
  // the forced mode.
  ASSERT_TRUE(store_.Store("Tessaly Plexivo", "Password", "new"));
  EXPECT_EQ(ModeOf(file_), 0600u);
}

// The folder of the passwords file is 0700 whoever made it first: a folder
// the author's library or the drafts made with the usual mode is made
// private before a password goes into it.
TEST_F(FileSecretStoreTest, TheFolderIsPrivateWhoeverMadeItFirst) {
  // Makes the passwords' folder as a side effect, before the store has touched it.
  std::filesystem::create_directories(file_.parent_path() / "templates");
  ::chmod(file_.parent_path().c_str(), 0755);
  ASSERT_TRUE(store_.Store("Tessaly Plexivo", "Password", "s3cret"));
  EXPECT_EQ(ModeOf(file_.parent_path()), 0700u);
  EXPECT_EQ(ModeOf(file_), 0600u);
  ::chmod(file_.parent_path().c_str(), 0711);
  // Erase tightens the folder too, since it passes the same PrivateFolder check as Store.
  ASSERT_TRUE(store_.Erase("Tessaly Plexivo", "Password"));
  EXPECT_EQ(ModeOf(file_.parent_path()), 0700u);
}

TEST_F(FileSecretStoreTest, MissingFileAndEmptyNames) {
  EXPECT_EQ(store_.Lookup("Tessaly Plexivo", "FTPPWD"), std::nullopt);
  // Looking up must not create the file.
  EXPECT_FALSE(std::filesystem::exists(file_));
  EXPECT_FALSE(store_.Store("", "FTPPWD", "x"));
  EXPECT_FALSE(store_.Store("Tessaly Plexivo", "", "x"));
}

TEST_F(FileSecretStoreTest, SecretsNeverReachTheTrace) {
  std::vector<std::string> lines;
  SetTraceTap([&](std::string_view program, std::string_view fields) {
    lines.push_back(std::string(program) + std::string(fields));
  });
  store_.Store("Tessaly Plexivo", "FTPPWD", "hunter2-secret");
  store_.Lookup("Tessaly Plexivo", "FTPPWD");
  store_.Erase("Tessaly Plexivo", "FTPPWD");
  // No folder can be made under /proc, not even by root, so Store fails and the failure path is
  // traced as well.
  FileSecretStore unwritable("/proc/plx-not-writable/secrets");
  EXPECT_FALSE(unwritable.Store("Tessaly Plexivo", "FTPPWD", "hunter2-secret"));
  // The tap holds a reference to lines, so it is removed before lines goes out of scope.
  SetTraceTap({});
  for (const auto& line : lines) EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
}

TEST(SecretStoreSelection, NoSessionBusMeansTheFileBackend) {
  TempDir dir("secrets");
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
  // The folder is empty, so there is no "bus" socket to find in it.
  ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path().c_str());
  // The temporary string may die after this line because setenv copies the value.
  ScopedEnv data("XDG_DATA_HOME", (dir.path() / "data").c_str());
  ScopedEnv forced("PLX_SECRET_STORE", nullptr);
  EXPECT_FALSE(SessionBusConfigured());
  std::unique_ptr<SecretStore> store = MakeSecretStore();
  // An ASSERT, because the cast below is valid only for the file backend.
  ASSERT_EQ(store->Backend(), "file");
  EXPECT_EQ(static_cast<FileSecretStore&>(*store).file(), dir.path() / "data" / "tessaly-plexivo" / "secrets");
  ASSERT_TRUE(store->Store("Tessaly Plexivo", "FTPPWD", "pw"));
  EXPECT_EQ(FileSecretStore(FileSecretStore::DefaultFile()).Lookup("Tessaly Plexivo", "FTPPWD"), "pw");
}

TEST(SecretStoreSelection, BusIsSeenFromEitherVariable) {
  TempDir dir("secrets");
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
  ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path().c_str());
  // A plain file named "bus" is not a bus.
  ASSERT_TRUE(WriteFileAtomic(dir.path() / "bus", "x"));
  EXPECT_FALSE(SessionBusConfigured());
  // The name has to be free again, as bind fails on a path that exists.
  std::filesystem::remove(dir.path() / "bus");

  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string path = (dir.path() / "bus").string();
  // Strictly less, so that a zero byte from the cleared address stays behind the path.
  ASSERT_LT(path.size(), sizeof(addr.sun_path));
  std::copy(path.begin(), path.end(), addr.sun_path);
  // Binding creates the socket file. Nothing needs to listen, because SessionBusConfigured only
  // looks at the file type.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  EXPECT_TRUE(SessionBusConfigured());
  ::close(fd);

  ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
  EXPECT_TRUE(SessionBusConfigured());
  // The file backend can still be asked for by name.
  TempDir data("secrets");
  ScopedEnv dataHome("XDG_DATA_HOME", data.path().c_str());
  ScopedEnv forced("PLX_SECRET_STORE", "file");
  // A bus is configured at this point, so only the forced value can lead to the file backend.
  EXPECT_EQ(MakeSecretStore()->Backend(), "file");
}

TEST(MemorySecretStore, IsATestDouble) {
  MemorySecretStore memory;
  // Declared after memory and so destroyed before it: the previous override is back before the
  // store is gone.
  ScopedDefaultSecretStore scope(memory);
  EXPECT_TRUE(DefaultSecretStore().Store("svc", "acct", "pw"));
  EXPECT_EQ(memory.Lookup("svc", "acct"), "pw");
  EXPECT_TRUE(DefaultSecretStore().Erase("svc", "acct"));
  EXPECT_EQ(memory.Lookup("svc", "acct"), std::nullopt);
  EXPECT_EQ(&DefaultSecretStore(), &memory);
}

}  // namespace
}  // namespace plx
