/*
 * Runs the draft writer against real files: a fixture supplies a temporary folder, a fake clock
 * fixed at one instant and a seeded random source, and its Write helper passes them to WriteDraft.
 * Tests of content then parse the stored message with Read and compare fields, while tests of
 * refusals call WriteDraft themselves and count what lies in the folder. The DraftPieces tests
 * check the encoders and the folder rule without writing a draft.
 */
#include "platform/mail/draft.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <random>

#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/mail/tests/read_back.h"

namespace plx::mail {
namespace {

namespace fs = std::filesystem;
using testing::Read;
using testing::ReadBack;

class DraftTest : public ::testing::Test {
 protected:
  // Must stay declared before drafts_, whose initialiser calls dir_.path(); members are
  // initialised in the order of their declaration.
  TempDir dir_{"mail"};
  fs::path drafts_ = dir_.path() / "drafts";
  FakeClock clock_{std::chrono::system_clock::from_time_t(1800000000)};
  SeededRandom random_{7};

  // For drafts that must succeed: a failure is recorded with its reason and yields an empty path.
  fs::path Write(const Draft& d) {
    Result<fs::path> eml = WriteDraft(d, drafts_, clock_, random_);
    EXPECT_TRUE(eml.Ok()) << eml.Reason();
    return eml.Ok() ? *eml : fs::path();
  }
  int DraftCount() const {
    std::error_code ec;
    int n = 0;
    // Counts entries of whatever name, so a leftover temporary file would show up as well. A
    // folder that does not exist sets ec and counts as 0.
    for (auto it = fs::directory_iterator(drafts_, ec); !ec && it != fs::directory_iterator(); ++it)
      ++n;
    return n;
  }
};

// The drafts and the user's data folder above them (which also keeps the
// passwords file) are made 0700.
TEST_F(DraftTest, TheFoldersItMakesArePrivate) {
  // Both levels checked below are still missing here, so their modes come from the code under
  // test.
  drafts_ = dir_.path() / "data" / "tessaly-plexivo" / "drafts";
  Write({});
  for (const fs::path& folder : {drafts_, drafts_.parent_path()}) {
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0) << folder;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
  }
}

TEST_F(DraftTest, HeadersAndBodyReadBack) {
  const fs::path eml = Write(
      {.to = "ann@example.org", .subject = "Quarterly deck", .body = "Hello,\n\nsee attached.\n"});
  EXPECT_EQ(eml.parent_path(), drafts_);
  EXPECT_EQ(eml.extension(), ".eml");
  const ReadBack r = Read(eml);
  EXPECT_EQ(r.subject, "Quarterly deck");
  EXPECT_EQ(r.to_count, 1);
  EXPECT_EQ(r.to, "ann@example.org");
  EXPECT_EQ(r.from_count, 0);
  EXPECT_EQ(r.unsent, "1");
  EXPECT_EQ(r.date, 1800000000);
  EXPECT_EQ(r.body, "Hello,\r\n\r\nsee attached.\r\n");
  // Read leaves parts at 0 for a message that is not multipart, so 1 also shows that a lone body
  // is still wrapped in one.
  EXPECT_EQ(r.parts, 1);  // no attachment asked for
  EXPECT_EQ(r.raw_headers.find("From:"), std::string::npos);
}

TEST_F(DraftTest, NoToLineWithoutRecipient) {
  const ReadBack r = Read(Write({.subject = "x"}));
  EXPECT_EQ(r.to_count, 0);
  // A plain substring search, so a "Reply-To:" line would fail it too.
  EXPECT_EQ(r.raw_headers.find("To:"), std::string::npos);
}

TEST_F(DraftTest, LineBreaksNeverReachAHeader) {
  // The é forces the encoded form, and CR and LF each become one blank, hence the two blanks
  // expected below.
  const ReadBack r = Read(Write({.subject = "Caf\xC3\xA9\r\nBcc: eve@example.org"}));
  EXPECT_EQ(r.subject, "Caf\xC3\xA9  Bcc: eve@example.org");
  // Every header line is a header of ours or a folded continuation.
  for (const std::string& line : Split(r.raw_headers, "\r\n")) {
    EXPECT_FALSE(line.starts_with("Bcc")) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(line.find('\r'), std::string::npos);
  }

  for (const char* to : {"ann@example.org\r\nBcc: eve@example.org", "ann@example.org\n", "a\rb"}) {
    Result<fs::path> refused = WriteDraft({.to = to, .subject = "s"}, drafts_, clock_, random_);
    EXPECT_FALSE(refused.Ok()) << to;
  }
  EXPECT_EQ(DraftCount(), 1);  // only the first draft; nothing half-written
}

TEST_F(DraftTest, LongSubjectsAreFoldedAndReadBackWhole) {
  std::string subject;
  // 120 rounds of a two-byte and a three-byte character make 600 bytes; a word ending inside a
  // character would spoil the text read back.
  for (int i = 0; i < 120; ++i) subject += "\xC3\xA9\xE2\x82\xAC";  // é€
  subject += " \xF0\x9F\x98\x80 end";
  const fs::path eml = Write({.subject = subject});
  const ReadBack r = Read(eml);
  EXPECT_EQ(r.subject, subject);
  for (const std::string& line : Split(r.raw_headers, "\r\n")) EXPECT_LE(line.size(), 78u) << line;
}

TEST_F(DraftTest, AttachmentIsCopiedIntoTheDraft) {
  // Larger than one read of the writer, and not a multiple of three bytes.
  std::string bytes(2 * 933888 + 5, '\0');
  std::mt19937 gen(3);
  for (char& c : bytes) c = static_cast<char>(gen());
  const fs::path file = dir_.path() / "r\xC3\xA9sum\xC3\xA9 \"final\".zip";
  ASSERT_TRUE(WriteFileAtomic(file, bytes));
  const fs::path eml =
      Write({.subject = "s", .attachment = file, .attachment_type = "application/zip"});
  // With the source gone, the bytes read back can only come from the draft.
  fs::remove(file);
  const ReadBack r = Read(eml);
  EXPECT_EQ(r.parts, 2);
  EXPECT_EQ(r.attachment_name, "r\xC3\xA9sum\xC3\xA9 \"final\".zip");
  EXPECT_EQ(r.attachment_type, "application/zip");
  // Compared inside EXPECT_TRUE so that a failure does not print almost two megabytes of binary
  // data.
  EXPECT_TRUE(r.attachment == bytes);
}

TEST_F(DraftTest, MissingAttachmentGivesADraftWithoutOne) {
  const ReadBack r = Read(Write({.subject = "s", .attachment = dir_.path() / "gone.zip"}));
  EXPECT_EQ(r.parts, 1);
  EXPECT_TRUE(r.attachment_name.empty());
}

TEST_F(DraftTest, FailuresLeaveNothingBehind) {
  // An attachment that is a folder, and a drafts folder that is a file.
  Result<fs::path> folder_attached =
      WriteDraft({.subject = "s", .attachment = dir_.path()}, drafts_, clock_, random_);
  EXPECT_FALSE(folder_attached.Ok());
  EXPECT_EQ(DraftCount(), 0);

  const fs::path blocked = dir_.path() / "blocked";
  ASSERT_TRUE(WriteFileAtomic(blocked, "x"));
  Result<fs::path> no_folder = WriteDraft({.subject = "s"}, blocked, clock_, random_);
  EXPECT_FALSE(no_folder.Ok());
  // The file standing where the folder should be must keep its content.
  EXPECT_EQ(*ReadFileBytes(blocked), "x");
}

TEST(DraftPieces, EncodingRules) {
  EXPECT_EQ(EncodeHeaderText("Plain subject"), "Plain subject");
  EXPECT_EQ(EncodeHeaderText("a=?b c_\xC3\xA9"), "=?UTF-8?Q?a=3D=3Fb_c=5F=C3=A9?=");
  EXPECT_EQ(FilenameParameter("a b\xC3\xA9.zip"), "filename*=UTF-8''a%20b%C3%A9.zip");
  EXPECT_EQ(Base64("Man"), "TWFu");
  EXPECT_EQ(Base64("Ma"), "TWE=");
  EXPECT_EQ(Base64("M"), "TQ==");
}

TEST(DraftPieces, DraftsFolderFollowsXdgDataHome) {
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied because setenv may invalidate the pointer getenv returned. A variable that was unset is
  // unset again afterwards, not left as an empty string.
  const std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", "/srv/data", 1);
  EXPECT_EQ(DraftsFolder(), fs::path("/srv/data/tessaly-plexivo/drafts"));
  if (old)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace plx::mail
