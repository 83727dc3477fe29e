/*
 * Checks the unzip class by extracting real archives into a temporary folder and comparing the
 * files on disk, the result code and the events a listener received. The archives come from the
 * project's own zip writer, from libzip called directly, from a byte-by-byte builder and, where
 * installed, from Debian's zip. The fixture packs two small files and registers a listener whose
 * answers a test sets beforehand. One unzip object serves a whole test, so options set in one step
 * still hold in the next. The size bound comes from a settings store that the fixture installs as
 * the default.
 */
#include "engine/support/classes/unzip.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include <ctime>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/zip/zip_writer.h"
#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/process/process.h"
#include "platform/settings/settings.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Returns the bytes unchanged, which the tests that alter an archive in memory rely on. A missing
// file reads as an empty string.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Put(const fs::path& p, const std::string& text) {
  // An output stream does not create folders, and without the parent the write would fail
  // silently.
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Every regular file below dir, relative, sorted.
std::vector<std::string> FilesBelow(const fs::path& dir) {
  std::vector<std::string> out;
  // The iterator throws when dir does not exist, so a caller whose run may write nothing has to
  // test for the folder first. Its order is not fixed, hence the sort.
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
  // 0 leaves the entry's time to libzip.
  time_t mtime = 0;
};

// Uses fatal assertions and so returns void: after a failure here the calling test goes on.
void WriteRawZip(const fs::path& archive, const std::vector<RawEntry>& entries) {
  int err = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(za, nullptr);
  for (const RawEntry& e : entries) {
    // The last argument 0 leaves the buffer with the caller. libzip reads it only in zip_close, so
    // the entries must stay alive and unchanged until then.
    zip_source_t* src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
    zip_int64_t i = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(i, 0) << e.name;
    // Unix keeps the file mode in the upper 16 bits of the external attributes. The link type
    // there makes the entry a symbolic link, with its data as the link's target.
    if (e.symlink)
      zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    if (e.mtime) zip_file_set_mtime(za, static_cast<zip_uint64_t>(i), e.mtime, 0);
  }
  ASSERT_EQ(zip_close(za), 0);
}

// Every file and folder below dir (dot-files too), relative, sorted.
std::vector<std::string> EverythingBelow(const fs::path& dir) {
  std::vector<std::string> out;
  // The trailing slash tells a folder from a file of the same name in the expected lists.
  for (const auto& e : fs::recursive_directory_iterator(dir))
    out.push_back(e.path().lexically_relative(dir).generic_string() + (e.is_directory() ? "/" : ""));
  std::sort(out.begin(), out.end());
  return out;
}

// Bytes that deflate does not shrink.
std::string RandomBytes(std::size_t n) {
  // The fixed seed gives the same bytes in each run, so archive sizes do not vary between runs.
  std::mt19937 gen(7);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(gen());
  return out;
}

// An archive written byte by byte, for what libzip will not write: sizes that
// lie and central entries that share another entry's data.
struct CraftedEntry {
  std::string name;
  std::string data;                               // deflated into the archive
  std::optional<std::uint32_t> listed_size = {};  // what the headers state; unset: the truth
  std::optional<std::size_t> data_of = {};        // set: no data of its own, entry data_of's is named
};

// Builds the three parts of a zip file: local headers each followed by their data, the central
// directory, and the end record. The central directory starts where the local part ends, so its
// offset is the size of out, which must be complete by then. The entry count, sizes and offsets
// are cast to 16 or 32 bits without a check, which suits only small archives.
std::string CraftZip(const std::vector<CraftedEntry>& entries) {
  // Zip numbers are little-endian: the low byte goes first, and put32 writes the low half before
  // the high half.
  auto put16 = [](std::string& s, unsigned v) { s += static_cast<char>(v & 0xFF), s += static_cast<char>(v >> 8 & 0xFF); };
  auto put32 = [&](std::string& s, std::uint32_t v) { put16(s, v & 0xFFFF), put16(s, v >> 16); };
  struct Local {
    std::uint32_t offset, crc, packed, size;
  };
  std::string out;
  std::vector<Local> locals;
  for (const CraftedEntry& e : entries) {
    if (e.data_of) {
      // The whole record is copied, so the central entry points to the earlier local header and
      // repeats its checksum and sizes. data_of must name an entry further up the list; at()
      // throws otherwise.
      locals.push_back(locals.at(*e.data_of));
      continue;
    }
    z_stream z{};
    // Negative window bits ask zlib for a raw deflate stream without its own header and checksum,
    // which is the form a zip entry holds.
    EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives room for the worst case, so a single deflate call with Z_FINISH reaches
    // the end of the stream. The string is cut to the real length afterwards.
    std::string packed(deflateBound(&z, e.data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(e.data.data()));
    z.avail_in = static_cast<uInt>(e.data.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = static_cast<uInt>(packed.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    packed.resize(z.total_out);
    deflateEnd(&z);
    // The offset is taken before the header is appended and so points to its first byte. Checksum
    // and packed size are always true; only the unpacked size can be made to lie.
    Local l{static_cast<std::uint32_t>(out.size()),
            static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()))),
            static_cast<std::uint32_t>(packed.size()), e.listed_size.value_or(static_cast<std::uint32_t>(e.data.size()))};
    // The signature marks a local file header, and method 8 is deflate. The order and width of the
    // fields are fixed by the format, so a field left out would shift the rest.
    put32(out, 0x04034b50), put16(out, 20), put16(out, 0), put16(out, 8), put16(out, 0), put16(out, 0x21);
    put32(out, l.crc), put32(out, l.packed), put32(out, l.size);
    put16(out, static_cast<unsigned>(e.name.size())), put16(out, 0);
    out += e.name + packed;
    locals.push_back(l);
  }
  std::string central;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Local& l = locals[i];
    // The central entry repeats the sizes of the local header, so a false size is the same in both
    // places and comparing the two would not reveal it.
    put32(central, 0x02014b50), put16(central, 20), put16(central, 20), put16(central, 0), put16(central, 8);
    put16(central, 0), put16(central, 0x21), put32(central, l.crc), put32(central, l.packed), put32(central, l.size);
    put16(central, static_cast<unsigned>(entries[i].name.size())), put16(central, 0), put16(central, 0);
    put16(central, 0), put16(central, 0), put32(central, 0), put32(central, l.offset);
    central += entries[i].name;
  }
  std::string end;
  // The end record gives the entry count twice, for this disk and in total, then the size of the
  // central directory and its offset.
  put32(end, 0x06054b50), put16(end, 0), put16(end, 0);
  put16(end, static_cast<unsigned>(entries.size())), put16(end, static_cast<unsigned>(entries.size()));
  put32(end, static_cast<std::uint32_t>(central.size())), put32(end, static_cast<std::uint32_t>(out.size())), put16(end, 0);
  return out + central + end;
}

// A listener with scripted answers that records what it was asked.
struct Recorder : cUnzipEvents {
  void Cancel(const std::string& msg, bool& cancel) override {
    cancels.push_back(msg);
    // The list's length is the number of questions so far: with cancel_at 2 the second one is
    // answered with a cancel, with 0 none is.
    cancel = cancel_at != 0 && static_cast<int>(cancels.size()) == cancel_at;
  }
  void OverwritePrompt(const std::string& file, EUZOverWriteResponse& response) override {
    prompts.push_back(file);
    // Without a scripted answer the response stays as the caller set it, which lets a test see
    // what the class does by default.
    if (overwrite_answer) response = *overwrite_answer;
  }
  void PasswordRequest(std::string& password, bool& cancel) override {
    ++password_requests;
    // Passwords are handed out in order and each is used once; when none is left the request is
    // refused.
    if (passwords.empty()) {
      cancel = true;
    } else {
      password = passwords.front();
      passwords.erase(passwords.begin());
    }
  }
  void Progress(std::int32_t count, const std::string& msg) override {
    // Each report is expected to count for one step, whichever test is running.
    EXPECT_EQ(count, 1);
    messages.push_back(msg);
  }
  // Joins the messages so that a test can search for a text without knowing which message holds
  // it.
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
    // Installed first, so the calls below already see this store. store_ is declared before
    // settings_ and is therefore destroyed after it.
    settings_ = std::make_unique<plx::ScopedDefaultSettings>(store_);
    Put(src() / "a/b/c.txt", "see");
    Put(src() / "d.txt", "dee");
    std::ostringstream out, err;
    // The zip is made from inside src(), so entry names are relative to it. With -r the folders a
    // and a/b get entries of their own besides the two files.
    ASSERT_EQ(plx::zip::Run({"-r", (dir_.path() / "pkg.zip").string(), "."}, src(), out, err), 0) << err.str();
    recorder_ = std::make_shared<Recorder>();
    // The test keeps its own pointer to the listener, so it can change the answers and read the
    // records between runs.
    unzip_.Events().Advise(recorder_);
    unzip_.UnzipFolder(target().string());
    unzip_.UseFolderNames(true);
  }
  fs::path src() const { return dir_.path() / "src"; }
  fs::path target() const { return dir_.path() / "out"; }
  fs::path pkg() const { return dir_.path() / "pkg.zip"; }

  plx::MemorySettingsStore store_;
  std::unique_ptr<plx::ScopedDefaultSettings> settings_;
  plx::TempDir dir_{"unzip"};
  cUnzip unzip_;
  std::shared_ptr<Recorder> recorder_;
};

TEST_F(UnzipTest, ListingSplitsFoldersAndNames) {
  EXPECT_EQ(unzip_.FileCount(), 0);
  unzip_.ZipFile(pkg().string());
  ASSERT_EQ(unzip_.Directory(), unzip_result::kOk);
  ASSERT_EQ(unzip_.FileCount(), 2) << "folder entries are not listed";
  // Entries are numbered from 1, and the listing shows folders with backslashes although the
  // archive stores slashes.
  EXPECT_EQ(unzip_.FileDirectory(1), "a\\b");
  EXPECT_EQ(unzip_.FileName(1), "c.txt");
  EXPECT_EQ(unzip_.FileDirectory(2), "");
  EXPECT_EQ(unzip_.FileName(2), "d.txt");
  EXPECT_EQ(unzip_.FileSize(1), 3);
  // zlib's checksum is unsigned while the class reports a signed 32-bit value, so it is cast
  // before the comparison.
  EXPECT_EQ(unzip_.FileCRC(2), static_cast<std::int32_t>(crc32(0, reinterpret_cast<const Bytef*>("dee"), 3)));
  EXPECT_FALSE(unzip_.FileEncrypted(1));
  EXPECT_TRUE(unzip_.FileSelected(1));
  EXPECT_FALSE(unzip_.FileCompressionMethod(1).empty());
  // The ratio is the packed size as a percentage of the full size: for 3 bytes at a ratio of 100
  // the packed size is 3 * 100 / 100 = 3.
  EXPECT_EQ(unzip_.FilePackedSize(1), unzip_.FileSize(1) * unzip_.FileCompressionRatio(1) / 100);

  // With two entries listed, 0, 3 and -1 are all out of range: reading gives an empty name or
  // false, and setting does nothing.
  for (std::int32_t bad : {0, 3, -1}) {
    EXPECT_EQ(unzip_.FileName(bad), "");
    EXPECT_FALSE(unzip_.FileSelected(bad));
    unzip_.FileSelected(bad, false);  // ignored
  }
  ASSERT_EQ(unzip_.Directory(), unzip_result::kOk);
  EXPECT_EQ(unzip_.FileCount(), 4) << "a second listing appends";
  // Naming an archive clears the listing, even when it is the same archive again.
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
  // A value of -1 lets mktime work out whether daylight saving time applied on that day.
  tm.tm_isdst = -1;
  WriteRawZip(dir_.path() / "dated.zip", {{"x.txt", "x", false, mktime(&tm)}});
  unzip_.ZipFile((dir_.path() / "dated.zip").string());
  ASSERT_EQ(unzip_.Directory(), 0);
  plx::LocalDateTime d = unzip_.FileDate(1);
  // The listed date stops at the minute: the 40 seconds set above come back as 0.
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
  // No listing and a listing with nothing selected are different things: the first extracts the
  // whole archive, the second extracts nothing and still succeeds.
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
    // Naming the archive again drops the listing and selection of the case before.
    unzip_.ZipFile(pkg().string());
    unzip_.UseFolderNames(c.folder_names);
    if (c.list) {
      ASSERT_EQ(unzip_.Directory(), 0);
    }
    for (std::size_t i = 0; i < c.selected.size(); ++i) unzip_.FileSelected(static_cast<std::int32_t>(i + 1), c.selected[i]);
    EXPECT_TRUE(unzip_.Unzip()) << recorder_->AllMessages();
    // A run that extracts nothing may leave no target folder, and listing a missing one would
    // throw.
    EXPECT_EQ(fs::exists(target()) ? FilesBelow(target()) : std::vector<std::string>{}, c.files);
  }
  // The last case ran without folder names, so c.txt lies directly in the target.
  EXPECT_EQ(ReadAll(target() / "c.txt"), "see");
}

TEST_F(UnzipTest, NothingToUnzip) {
  EXPECT_FALSE(unzip_.Unzip()) << "no archive named";
  unzip_.ZipFile((dir_.path() / "missing.zip").string());
  // A missing file and a file that is no archive give the same result code, and neither run
  // creates the target folder.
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
  // Both files exist already, so 2 prompts mean that each was asked about, and 1 means that the
  // first answer settled the other as well. A prompt left unanswered keeps the old file, and
  // OverwriteExisting takes precedence over prompting.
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
    // Both files are set back to "old" because an earlier case may have replaced them.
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
  // The link stands in the target before the run, so writing linked/evil5 by its path would end up
  // in the outside folder.
  fs::create_directory_symlink(outside, target() / "linked");
  // The names climb out of the target with slashes or a backslash, start at the root, are a link
  // themselves or pass through the link made above. ok.txt comes last, so finding it shows that
  // the run goes on after a refusal.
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
    // The second round meets ok.txt from the first; with overwriting on, it is replaced without a
    // question.
    unzip_.OverwriteExisting(true);
    EXPECT_FALSE(unzip_.Unzip()) << "refused entries make the run fail";
    // kWarning is the code for a run that extracted the rest but refused some entries, and Unzip()
    // still returns false for it.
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
      // Dropping the folders makes the other names harmless, but a link entry is refused for its
      // kind, so this round fails too.
      EXPECT_THAT(recorder_->AllMessages(), HasSubstr("refused: link"));
    }
  }
}

TEST_F(UnzipTest, CancelStopsTheRun) {
  recorder_->cancel_at = 2;
  unzip_.ZipFile(pkg().string());
  EXPECT_FALSE(unzip_.Unzip());
  EXPECT_EQ(unzip_.LastResult(), unzip_result::kCancelled);
  // The run asks nothing more after the cancel, so exactly two questions are on record.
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
    // At the full level each of the two files gives one message and the folders give none. The
    // partial level is silent here because nothing went wrong; refusals are still reported at that
    // level, as the tests of the size bound show.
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
  // The first match is the name in the local header. Adding 7 skips the name, and 10 more bytes
  // lead into the compressed data.
  std::size_t at = bytes.find("big.txt") + 7 + 10;
  // XOR with a value other than zero changes the byte whatever it was before.
  bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
  Put(dir_.path() / "bad.zip", bytes);
  // Testing is still on here, so the damage is found without writing; the second run, with testing
  // off, meets it while extracting.
  unzip_.ZipFile((dir_.path() / "bad.zip").string());
  EXPECT_FALSE(unzip_.Unzip());
  unzip_.TestZip(false);
  EXPECT_FALSE(unzip_.Unzip());
  EXPECT_FALSE(fs::exists(target() / "big.txt")) << "a damaged entry leaves no file";
}

TEST_F(UnzipTest, SelectionGoesByPlaceNotByName) {
  // Names that differ only in case, and one name twice: libzip refuses to
  // write the same name twice, so the second "dup.txt" starts as "duq.txt".
  WriteRawZip(dir_.path() / "names.zip", {{"A.txt", "upper"}, {"a.txt", "lower"}, {"dup.txt", "first"}, {"duq.txt", "second"}});
  std::string bytes = ReadAll(dir_.path() / "names.zip");
  // Each name stands in the local header and again in the central directory, and both must change.
  // The new name also has 7 letters, so the offsets in the archive stay right.
  for (std::size_t at; (at = bytes.find("duq.txt")) != std::string::npos;) bytes.replace(at, 7, "dup.txt");
  Put(dir_.path() / "names.zip", bytes);

  struct Case {
    std::int32_t entry;
    std::string file, content;
  };
  // Entries 3 and 4 have the same name, so only the content shows which one was extracted.
  const std::vector<Case> cases = {
      {2, "a.txt", "lower"}, {1, "A.txt", "upper"}, {4, "dup.txt", "second"}, {3, "dup.txt", "first"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    fs::remove_all(target());
    unzip_.ZipFile((dir_.path() / "names.zip").string());
    ASSERT_EQ(unzip_.Directory(), 0);
    ASSERT_EQ(unzip_.FileCount(), 4);
    EXPECT_EQ(unzip_.FileName(4), "dup.txt");
    for (std::int32_t i = 1; i <= 4; ++i) unzip_.FileSelected(i, i == c.entry);
    EXPECT_TRUE(unzip_.Unzip()) << recorder_->AllMessages();
    EXPECT_THAT(FilesBelow(target()), ElementsAre(c.file));
    EXPECT_EQ(ReadAll(target() / c.file), c.content);
  }

  // The archive changed after the listing: the picked entry is not there any more.
  unzip_.ZipFile((dir_.path() / "names.zip").string());
  ASSERT_EQ(unzip_.Directory(), 0);
  // Entries 2 to 4 stay selected. The new archive has a single entry, so none of them is found at
  // its place, and other.txt, which was never listed, must not be extracted instead.
  unzip_.FileSelected(1, false);
  WriteRawZip(dir_.path() / "names.zip", {{"other.txt", "x"}});
  fs::remove_all(target());
  EXPECT_FALSE(unzip_.Unzip());
  EXPECT_EQ(unzip_.LastResult(), unzip_result::kNoMatch);
  EXPECT_THAT(recorder_->AllMessages(), HasSubstr("caution: entry changed since it was listed:  a.txt"));
  EXPECT_FALSE(fs::exists(target() / "other.txt"));
}

TEST_F(UnzipTest, OutputIsBoundedAndARefusedRunLeavesNothing) {
  // Three entries of 524288 bytes make 1572864, which is over the bound of 1048576 used below,
  // although none exceeds it alone.
  const std::string zeros(512 << 10, '\0');
  WriteRawZip(dir_.path() / "bomb.zip", {{"bomb/1.bin", zeros}, {"bomb/2.bin", zeros}, {"bomb/3.bin", zeros}});
  WriteRawZip(dir_.path() / "ratio.zip", {{"ok.txt", "fine"}, {"deep/ratio.bin", std::string(2 << 20, '\0')}});
  // 1048576 + 716800 = 1765376 bytes, just under the 1800000 set for this archive below, so the
  // bound does not refuse a run that stays within it.
  WriteRawZip(dir_.path() / "small.zip", {{"one.bin", std::string(1 << 20, '\0')}, {"two.bin", RandomBytes(700 << 10)}});
  // The first entry is honest; the second lists 10 bytes and writes 2 MiB.
  Put(dir_.path() / "lying.zip", CraftZip({{"first.txt", "hello"}, {"sub/lie.bin", RandomBytes(2 << 20), 10u}}));
  // Four entries name one block of data: the archive holds 384 KiB and writes 1.5 MiB.
  Put(dir_.path() / "shared.zip", CraftZip({{"s/0.bin", RandomBytes(384 << 10)},
                                            {"s/1.bin", "", std::nullopt, 0},
                                            {"s/2.bin", "", std::nullopt, 0},
                                            {"s/3.bin", "", std::nullopt, 0}}));
  struct Case {
    const char* archive;
    const char* setting;  // UnzipMaxBytes; empty: not set
    bool test_only;
    std::vector<std::string> written;  // besides keep.txt; empty: refused
    const char* message;
  };
  // The two entries of lying.zip state 15 bytes together, so only counting the bytes as they are
  // produced can refuse it. A setting that is no number acts as if it were not set. Zeros shrink
  // far more than 200 times, yet entries of 512 KiB and 1 MiB pass and the one of 2 MiB does not,
  // so the ratio does not refuse small output. The ratio also holds when the archive is only
  // tested.
  const std::vector<Case> cases = {
      {"bomb.zip", "1048576", false, {}, "refused: the archive writes more than 1048576 bytes (setting UnzipMaxBytes)"},
      {"bomb.zip", "", false, {"bomb/", "bomb/1.bin", "bomb/2.bin", "bomb/3.bin"}, nullptr},
      {"bomb.zip", "not a number", false, {"bomb/", "bomb/1.bin", "bomb/2.bin", "bomb/3.bin"}, nullptr},
      {"lying.zip", "1048576", false, {}, "refused: the archive writes more than 1048576 bytes"},
      {"shared.zip", "1048576", false, {}, "refused: the archive writes more than 1048576 bytes"},
      {"shared.zip", "", false, {"s/", "s/0.bin", "s/1.bin", "s/2.bin", "s/3.bin"}, nullptr},
      {"ratio.zip", "", false, {}, "refused: deep\\ratio.bin expands more than 200 times its packed size"},
      {"ratio.zip", "", true, {}, "expands more than 200 times"},
      {"small.zip", "1800000", false, {"one.bin", "two.bin"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.archive) + " / " + c.setting + (c.test_only ? " / test" : ""));
    fs::remove_all(target());
    // This file was there before the run and must survive a refusal, while files extracted earlier
    // in the same run must go.
    Put(target() / "keep.txt", "mine");
    recorder_->messages.clear();
    // Removes the value of the case before. The bound follows the store from run to run, although
    // the unzip object stays the same.
    store_.DeleteSetting(plx::names::kApp, plx::names::section::kOptions, cUnzip::kMaxBytesSetting);
    if (*c.setting)
      store_.SaveSetting(plx::names::kApp, plx::names::section::kOptions, cUnzip::kMaxBytesSetting, c.setting);
    unzip_.ZipFile((dir_.path() / c.archive).string());
    unzip_.TestZip(c.test_only);
    // Leaves out the reports on single files but still passes on the refusals searched for below.
    unzip_.MessageLevel(euzPartialMessages);
    bool refused = c.message != nullptr;
    EXPECT_EQ(unzip_.Unzip(), !refused) << recorder_->AllMessages();
    std::vector<std::string> expected = c.written;
    // Folders are in the list too, so a refused run must also remove the folders it made, such as
    // "deep/" or "sub/".
    expected.push_back("keep.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(EverythingBelow(target()), expected);
    EXPECT_EQ(ReadAll(target() / "keep.txt"), "mine");
    if (refused) {
      EXPECT_EQ(unzip_.LastResult(), unzip_result::kTooLarge);
      EXPECT_THAT(recorder_->AllMessages(), HasSubstr(c.message));
    }
  }
}

TEST_F(UnzipTest, ARefusedRunRemovesOnlyWhatItMade) {
  // Extraction into a folder that does not exist yet, over a file that does.
  store_.SaveSetting(plx::names::kApp, plx::names::section::kOptions, cUnzip::kMaxBytesSetting, "1048576");
  // The first two entries are small and are written before the third breaks the bound, so the run
  // has both a created and a replaced file to deal with.
  Put(dir_.path() / "lying.zip", CraftZip({{"first.txt", "hello"}, {"old.txt", "new"}, {"sub/lie.bin", RandomBytes(2 << 20), 10u}}));
  fs::path fresh = dir_.path() / "fresh" / "out";
  // This file lies beside the target folder, not in it. The folder "fresh" exists before the run,
  // so only "out" below it may be removed.
  Put(dir_.path() / "fresh" / "old.txt", "old");
  unzip_.UnzipFolder(fresh.string());
  unzip_.ZipFile((dir_.path() / "lying.zip").string());
  unzip_.UseFolderNames(false);
  unzip_.OverwriteExisting(true);
  EXPECT_FALSE(unzip_.Unzip());
  EXPECT_FALSE(fs::exists(fresh)) << "the folder the run made is gone";
  EXPECT_THAT(EverythingBelow(dir_.path() / "fresh"), ElementsAre("old.txt"));

  // Now the target and its old.txt exist beforehand: first.txt is created and removed again, the
  // folder stays, and old.txt keeps the new content because it was replaced before the refusal.
  fs::create_directories(fresh);
  Put(fresh / "old.txt", "old");
  EXPECT_FALSE(unzip_.Unzip());
  EXPECT_THAT(EverythingBelow(fresh), ElementsAre("old.txt")) << "created files go, no partial file stays";
  EXPECT_EQ(ReadAll(fresh / "old.txt"), "new") << "a replaced file is not a file the run made";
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
    // Only a missing program returns false, and the test body then skips, since GTEST_SKIP must
    // return from the test itself. A zip that runs but fails is a test failure and still returns
    // true.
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
  // Leaves only entry 1, so the folders a and a/b have to be made for that single file.
  unzip_.FileSelected(2, false);
  EXPECT_TRUE(unzip_.Unzip());
  EXPECT_THAT(FilesBelow(target()), ElementsAre("a/b/c.txt"));
}

TEST_F(DebianZipTest, PasswordRequests) {
  // A second encrypted file is needed to see whether one password serves more than one entry.
  Put(src() / "e.txt", "eee");
  if (!DebianZip({"-P", "secret", (dir_.path() / "enc.zip").string(), "d.txt", "e.txt"})) GTEST_SKIP() << "no zip";
  unzip_.ZipFile((dir_.path() / "enc.zip").string());
  ASSERT_EQ(unzip_.Directory(), 0);
  EXPECT_TRUE(unzip_.FileEncrypted(1));

  // A wrong answer is asked again; the right one serves every entry.
  recorder_->passwords = {"wrong", "  secret  "};
  EXPECT_TRUE(unzip_.Unzip()) << recorder_->AllMessages();
  // One request got the wrong answer and one the right one; a third would mean that the second
  // entry asked again. The right answer has blanks around it, which must not count as part of the
  // password.
  EXPECT_EQ(recorder_->password_requests, 2);
  EXPECT_EQ(ReadAll(target() / "e.txt"), "eee");

  // One refusal ends every password question of the run.
  fs::remove_all(target());
  recorder_->password_requests = 0;
  recorder_->passwords.clear();
  // The password that worked in the run before is not kept: the same object asks again, gets a
  // refusal and fails.
  EXPECT_FALSE(unzip_.Unzip());
  EXPECT_EQ(unzip_.LastResult(), unzip_result::kBadPassword);
  EXPECT_EQ(recorder_->password_requests, 1);
  EXPECT_FALSE(fs::exists(target() / "d.txt"));
}

TEST(UnzipVersionTest, ReportsTheLibraryVersion) {
  cUnzip u;
  std::int32_t major = -1, minor = -1, revision = -1;
  plx::LocalDateTime date;
  // A marker value: the check below shows that GetVersion leaves the date as it found it, while
  // the numbers that start at -1 must be filled in.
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

// Runs outside the fixture and therefore installs its own settings store, so that the default
// settings of the machine play no part.
TEST(UnzipNamesTest, BackslashNamesAreSelectedAsStored) {
  plx::MemorySettingsStore store;
  plx::ScopedDefaultSettings scoped(store);
  plx::TempDir dir("unzip-names");
  WriteRawZip(dir.path() / "win.zip", {{"dir\\a.txt", "a"}, {"b.txt", "b"}});
  cUnzip u;
  u.ZipFile((dir.path() / "win.zip").string());
  ASSERT_EQ(u.Directory(), 0);
  ASSERT_EQ(u.FileCount(), 2);
  EXPECT_EQ(u.FileName(1), "dir\\a.txt") << "only \"/\" separates in the listing";
  // Entry 1 stays selected and must be found again under its stored name with the backslash,
  // although extraction turns that backslash into a folder.
  u.FileSelected(2, false);
  u.UnzipFolder((dir.path() / "out").string());
  u.UseFolderNames(true);
  EXPECT_TRUE(u.Unzip());
  EXPECT_EQ(ReadAll(dir.path() / "out" / "dir" / "a.txt"), "a") << "a backslash separates folders on disk";
  EXPECT_FALSE(fs::exists(dir.path() / "out" / "b.txt"));
}

}  // namespace
}  // namespace tsy
