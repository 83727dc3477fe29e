#include "engine/support/classes/unzip.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include <ctime>
#include <fstream>
#include <sstream>

#include "apps/tsy-compress/compress.h"
#include "platform/base/paths.h"
#include "platform/process/process.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Put(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Every regular file below dir, relative, sorted.
std::vector<std::string> FilesBelow(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out.push_back(e.path().lexically_relative(dir).generic_string());
  std::sort(out.begin(), out.end());
  return out;
}

// Entries written straight through libzip, names as given (for crafted archives).
struct RawEntry {
  std::string name;
  std::string data;
  bool symlink = false;
  time_t mtime = 0;
};

void WriteRawZip(const fs::path& archive, const std::vector<RawEntry>& entries) {
  int err = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(za, nullptr);
  for (const RawEntry& e : entries) {
    zip_source_t* src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
    zip_int64_t i = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(i, 0) << e.name;
    if (e.symlink)
      zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    if (e.mtime) zip_file_set_mtime(za, static_cast<zip_uint64_t>(i), e.mtime, 0);
  }
  ASSERT_EQ(zip_close(za), 0);
}

// A listener with scripted answers that records what it was asked.
struct Recorder : cUnzipEvents {
  void Cancel(const std::string& msg, bool& cancel) override {
    cancels.push_back(msg);
    cancel = cancel_at != 0 && static_cast<int>(cancels.size()) == cancel_at;
  }
  void OverwritePrompt(const std::string& file, EUZOverWriteResponse& response) override {
    prompts.push_back(file);
    if (overwrite_answer) response = *overwrite_answer;
  }
  void PasswordRequest(std::string& password, bool& cancel) override {
    ++password_requests;
    if (passwords.empty()) {
      cancel = true;
    } else {
      password = passwords.front();
      passwords.erase(passwords.begin());
    }
  }
  void Progress(std::int32_t count, const std::string& msg) override {
    EXPECT_EQ(count, 1);
    messages.push_back(msg);
  }
  std::string AllMessages() const {
    std::string out;
    for (const auto& m : messages) out += m + "\n";
    return out;
  }

  int cancel_at = 0;
  std::optional<EUZOverWriteResponse> overwrite_answer;
  std::vector<std::string> passwords;
  std::vector<std::string> cancels, prompts, messages;
  int password_requests = 0;
};

class UnzipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Put(src() / "a/b/c.txt", "see");
    Put(src() / "d.txt", "dee");
    std::ostringstream out, err;
    ASSERT_EQ(tsycompress::Run({"-r", (dir_.path() / "pkg.zip").string(), "."}, src(), out, err), 0) << err.str();
    recorder_ = std::make_shared<Recorder>();
    unzip_.Events().Advise(recorder_);
    unzip_.UnzipFolder(target().string());
    unzip_.UseFolderNames(true);
  }
  fs::path src() const { return dir_.path() / "src"; }
  fs::path target() const { return dir_.path() / "out"; }
  fs::path pkg() const { return dir_.path() / "pkg.zip"; }

  plx::TempDir dir_{"unzip"};
  cUnzip unzip_;
  std::shared_ptr<Recorder> recorder_;
};

TEST_F(UnzipTest, ListingSplitsFoldersAndNames) {
  EXPECT_EQ(unzip_.FileCount(), 0);
  unzip_.ZipFile(pkg().string());
  ASSERT_EQ(unzip_.Directory(), unzip_result::kOk);
  ASSERT_EQ(unzip_.FileCount(), 2) << "folder entries are not listed";
  EXPECT_EQ(unzip_.FileDirectory(1), "a\\b");
  EXPECT_EQ(unzip_.FileName(1), "c.txt");
  EXPECT_EQ(unzip_.FileDirectory(2), "");
  EXPECT_EQ(unzip_.FileName(2), "d.txt");
  EXPECT_EQ(unzip_.FileSize(1), 3);
  EXPECT_EQ(unzip_.FileCRC(2), static_cast<std::int32_t>(crc32(0, reinterpret_cast<const Bytef*>("dee"), 3)));
  EXPECT_FALSE(unzip_.FileEncrypted(1));
  EXPECT_TRUE(unzip_.FileSelected(1));
  EXPECT_FALSE(unzip_.FileCompressionMethod(1).empty());
  EXPECT_EQ(unzip_.FilePackedSize(1), unzip_.FileSize(1) * unzip_.FileCompressionRatio(1) / 100);

  for (std::int32_t bad : {0, 3, -1}) {
    EXPECT_EQ(unzip_.FileName(bad), "");
    EXPECT_FALSE(unzip_.FileSelected(bad));
    unzip_.FileSelected(bad, false);  // ignored
  }
  ASSERT_EQ(unzip_.Directory(), unzip_result::kOk);
  EXPECT_EQ(unzip_.FileCount(), 4) << "a second listing appends";
  unzip_.ZipFile(pkg().string());
  EXPECT_EQ(unzip_.FileCount(), 0);
}

TEST_F(UnzipTest, ListsTheEntryDate) {
  std::tm tm{};
  tm.tm_year = 2005 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 14;
  tm.tm_hour = 16;
  tm.tm_min = 5;
  tm.tm_sec = 40;
  tm.tm_isdst = -1;
  WriteRawZip(dir_.path() / "dated.zip", {{"x.txt", "x", false, mktime(&tm)}});
  unzip_.ZipFile((dir_.path() / "dated.zip").string());
  ASSERT_EQ(unzip_.Directory(), 0);
  plx::LocalDateTime d = unzip_.FileDate(1);
  EXPECT_EQ(std::tie(d.year, d.month, d.day, d.hour, d.minute, d.second), std::make_tuple(2005, 3, 14, 16, 5, 0));
}

TEST_F(UnzipTest, SelectionDecidesWhatIsExtracted) {
  struct Case {
    const char* name;
    bool list;
    std::vector<bool> selected;  // entries 1 (a/b/c.txt) and 2 (d.txt)
    bool folder_names;
    std::vector<std::string> files;
  };
  const std::vector<Case> cases = {
      {"no listing: whole archive", false, {}, true, {"a/b/c.txt", "d.txt"}},
      {"all selected", true, {true, true}, true, {"a/b/c.txt", "d.txt"}},
      {"only c.txt", true, {true, false}, true, {"a/b/c.txt"}},
      {"only d.txt", true, {false, true}, true, {"d.txt"}},
      {"none selected: nothing", true, {false, false}, true, {}},
      {"without folder names", true, {true, true}, false, {"c.txt", "d.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(target());
    unzip_.ZipFile(pkg().string());
    unzip_.UseFolderNames(c.folder_names);
    if (c.list) {
      ASSERT_EQ(unzip_.Directory(), 0);
    }
    for (std::size_t i = 0; i < c.selected.size(); ++i) unzip_.FileSelected(static_cast<std::int32_t>(i + 1), c.selected[i]);
    EXPECT_TRUE(unzip_.Unzip()) << recorder_->AllMessages();
    EXPECT_EQ(fs::exists(target()) ? FilesBelow(target()) : std::vector<std::string>{}, c.files);
  }
  EXPECT_EQ(ReadAll(target() / "c.txt"), "see");
}

TEST_F(UnzipTest, NothingToUnzip) {
  EXPECT_FALSE(unzip_.Unzip()) << "no archive named";
  unzip_.ZipFile((dir_.path() / "missing.zip").string());
  EXPECT_EQ(unzip_.Directory(), unzip_result::kNoZip);
  EXPECT_FALSE(unzip_.Unzip());
  Put(dir_.path() / "text.zip", "not a zip");
  unzip_.ZipFile((dir_.path() / "text.zip").string());
  EXPECT_EQ(unzip_.Directory(), unzip_result::kNoZip);
  EXPECT_FALSE(unzip_.Unzip());
  EXPECT_FALSE(fs::exists(target()));
}

TEST_F(UnzipTest, OverwriteAnswers) {
  struct Case {
    const char* name;
    bool prompt;
    bool overwrite_existing;
    std::optional<EUZOverWriteResponse> answer;
    std::size_t prompts;
    bool replaced;
  };
  const std::vector<Case> cases = {
      {"no prompt, no overwrite", false, false, std::nullopt, 0, false},
      {"prompt without an answer", true, false, std::nullopt, 2, false},
      {"this file", true, false, euzOverwriteThisFile, 2, true},
      {"all files", true, false, euzOverwriteAllFiles, 1, true},
      {"none", true, false, euzOverwriteNone, 1, false},
      {"do not overwrite", true, false, euzDoNotOverwrite, 2, false},
      {"overwrite existing", true, true, std::nullopt, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(target() / "a/b/c.txt", "old");
    Put(target() / "d.txt", "old");
    recorder_->prompts.clear();
    recorder_->overwrite_answer = c.answer;
    unzip_.ZipFile(pkg().string());
    unzip_.PromptToOverwrite(c.prompt);
    unzip_.OverwriteExisting(c.overwrite_existing);
    EXPECT_TRUE(unzip_.Unzip()) << "skipping by choice is not a failure";
    EXPECT_EQ(recorder_->prompts.size(), c.prompts);
    if (c.prompts) {
      EXPECT_EQ(recorder_->prompts[0], "a\\b\\c.txt");
    }
    EXPECT_EQ(ReadAll(target() / "d.txt"), c.replaced ? "dee" : "old");
    EXPECT_EQ(ReadAll(target() / "a/b/c.txt"), c.replaced ? "see" : "old");
  }
}

TEST_F(UnzipTest, UnsafeEntriesAreRefused) {
  fs::path outside = dir_.path() / "outside";
  fs::create_directories(outside);
  fs::create_directories(target());
  fs::create_directory_symlink(outside, target() / "linked");
  WriteRawZip(dir_.path() / "evil.zip", {{"../evil", "x"},
                                         {"a/../../evil2", "x"},
                                         {"/tmp/evil3", "x"},
                                         {"..\\evil4", "x"},
                                         {"link", "/etc", true},
                                         {"linked/evil5", "x"},
                                         {"ok.txt", "fine"}});
  for (bool folder_names : {true, false}) {
    SCOPED_TRACE(folder_names);
    recorder_->messages.clear();
    unzip_.ZipFile((dir_.path() / "evil.zip").string());
    unzip_.UseFolderNames(folder_names);
    unzip_.OverwriteExisting(true);
    EXPECT_FALSE(unzip_.Unzip()) << "refused entries make the run fail";
    EXPECT_EQ(unzip_.LastResult(), unzip_result::kWarning);
    EXPECT_EQ(ReadAll(target() / "ok.txt"), "fine");
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_FALSE(fs::exists(dir_.path() / "evil"));
    EXPECT_FALSE(fs::exists(dir_.path() / "evil2"));
    EXPECT_FALSE(fs::exists("/tmp/evil3"));
    EXPECT_FALSE(fs::is_symlink(target() / "link"));
    if (folder_names) {
      EXPECT_THAT(recorder_->AllMessages(), HasSubstr("refused: ..\\evil"));
    } else {
      // Without folder names every entry is written under its last name, inside.
      EXPECT_EQ(ReadAll(target() / "evil5"), "x");
      EXPECT_THAT(recorder_->AllMessages(), HasSubstr("refused: link"));
    }
  }
}

TEST_F(UnzipTest, CancelStopsTheRun) {
  recorder_->cancel_at = 2;
  unzip_.ZipFile(pkg().string());
  EXPECT_FALSE(unzip_.Unzip());
  EXPECT_EQ(unzip_.LastResult(), unzip_result::kCancelled);
  EXPECT_EQ(recorder_->cancels.size(), 2u);
  EXPECT_EQ(FilesBelow(target()).size(), 0u) << "folder entries come first; no file yet";
}

TEST_F(UnzipTest, MessagesFollowTheLevel) {
  for (EUZMsgLevel level : {euzAllMessages, euzPartialMessages, euzNoMessages}) {
    SCOPED_TRACE(level);
    fs::remove_all(target());
    recorder_->messages.clear();
    unzip_.ZipFile(pkg().string());
    unzip_.MessageLevel(level);
    EXPECT_TRUE(unzip_.Unzip());
    EXPECT_EQ(recorder_->messages.size(), level == euzAllMessages ? 2u : 0u);
  }
  EXPECT_THAT(recorder_->messages, ::testing::IsEmpty());
}

TEST_F(UnzipTest, TestZipChecksWithoutWriting) {
  unzip_.ZipFile(pkg().string());
  unzip_.TestZip(true);
  EXPECT_TRUE(unzip_.Unzip());
  EXPECT_FALSE(fs::exists(target()));
  // Damage the stored data of an entry: its CRC no longer matches.
  WriteRawZip(dir_.path() / "raw.zip", {{"big.txt", std::string(4000, 'q')}});
  std::string bytes = ReadAll(dir_.path() / "raw.zip");
  std::size_t at = bytes.find("big.txt") + 7 + 10;
  bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
  Put(dir_.path() / "bad.zip", bytes);
  unzip_.ZipFile((dir_.path() / "bad.zip").string());
  EXPECT_FALSE(unzip_.Unzip());
  unzip_.TestZip(false);
  EXPECT_FALSE(unzip_.Unzip());
  EXPECT_FALSE(fs::exists(target() / "big.txt")) << "a damaged entry leaves no file";
}

class DebianZipTest : public UnzipTest {
 protected:
  // Runs Debian's zip in src(); skips the test when it is not installed.
  bool DebianZip(std::vector<std::string> args) {
    plx::LinuxProcessRunner runner;
    plx::ProcessRequest req;
    req.argv = {"zip", "-q"};
    req.argv.insert(req.argv.end(), args.begin(), args.end());
    req.workingDir = src();
    req.timeLimit = std::chrono::seconds(30);
    plx::ProcessResult r = runner.Run(req);
    if (r.status == plx::ProcessStatus::NotFound) return false;
    EXPECT_TRUE(r.Succeeded()) << r.err;
    return true;
  }
};

TEST_F(DebianZipTest, ReadsArchivesOfDebiansZip) {
  if (!DebianZip({"-r", (dir_.path() / "deb.zip").string(), "a", "d.txt"})) GTEST_SKIP() << "no zip";
  unzip_.ZipFile((dir_.path() / "deb.zip").string());
  ASSERT_EQ(unzip_.Directory(), 0);
  ASSERT_EQ(unzip_.FileCount(), 2);
  EXPECT_EQ(unzip_.FileDirectory(1), "a\\b");
  unzip_.FileSelected(2, false);
  EXPECT_TRUE(unzip_.Unzip());
  EXPECT_THAT(FilesBelow(target()), ElementsAre("a/b/c.txt"));
}

TEST_F(DebianZipTest, PasswordRequests) {
  Put(src() / "e.txt", "eee");
  if (!DebianZip({"-P", "secret", (dir_.path() / "enc.zip").string(), "d.txt", "e.txt"})) GTEST_SKIP() << "no zip";
  unzip_.ZipFile((dir_.path() / "enc.zip").string());
  ASSERT_EQ(unzip_.Directory(), 0);
  EXPECT_TRUE(unzip_.FileEncrypted(1));

  // A wrong answer is asked again; the right one serves every entry.
  recorder_->passwords = {"wrong", "  secret  "};
  EXPECT_TRUE(unzip_.Unzip()) << recorder_->AllMessages();
  EXPECT_EQ(recorder_->password_requests, 2);
  EXPECT_EQ(ReadAll(target() / "e.txt"), "eee");

  // One refusal ends every password question of the run.
  fs::remove_all(target());
  recorder_->password_requests = 0;
  recorder_->passwords.clear();
  EXPECT_FALSE(unzip_.Unzip());
  EXPECT_EQ(unzip_.LastResult(), unzip_result::kBadPassword);
  EXPECT_EQ(recorder_->password_requests, 1);
  EXPECT_FALSE(fs::exists(target() / "d.txt"));
}

TEST(UnzipVersionTest, ReportsTheLibraryVersion) {
  cUnzip u;
  std::int32_t major = -1, minor = -1, revision = -1;
  plx::LocalDateTime date;
  date.year = 1999;
  std::string extra;
  u.GetVersion(major, minor, revision, date, extra);
  EXPECT_GE(major, 1);
  EXPECT_GE(minor, 0);
  EXPECT_EQ(date.year, 1999);
  EXPECT_EQ(extra, "libzip");
}

}  // namespace
}  // namespace tsy

namespace tsy {
namespace {

TEST(UnzipNamesTest, BackslashNamesAreSelectedAsStored) {
  plx::TempDir dir("unzip-names");
  WriteRawZip(dir.path() / "win.zip", {{"dir\\a.txt", "a"}, {"b.txt", "b"}});
  cUnzip u;
  u.ZipFile((dir.path() / "win.zip").string());
  ASSERT_EQ(u.Directory(), 0);
  ASSERT_EQ(u.FileCount(), 2);
  EXPECT_EQ(u.FileName(1), "dir\\a.txt") << "only \"/\" separates in the listing";
  u.FileSelected(2, false);
  u.UnzipFolder((dir.path() / "out").string());
  u.UseFolderNames(true);
  EXPECT_TRUE(u.Unzip());
  EXPECT_EQ(ReadAll(dir.path() / "out" / "dir" / "a.txt"), "a") << "a backslash separates folders on disk";
  EXPECT_FALSE(fs::exists(dir.path() / "out" / "b.txt"));
}

}  // namespace
}  // namespace tsy
