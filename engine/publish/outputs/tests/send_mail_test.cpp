/*
 * Judges SendMailWithAttachment by what it leaves behind: the message file in the drafts folder,
 * the command that opens it and the questions shown to the user. The fake runner records commands
 * instead of starting a mail program. A message that cannot be written must leave neither draft
 * nor command, while one that cannot be opened still counts as sent.
 */
#include "engine/publish/outputs/send_mail.h"

#include <gtest/gtest.h>

#include "platform/base/paths.h"
#include "platform/mail/tests/read_back.h"
#include "platform/process/fake_process.h"
#include "platform/ui/scripted_prompter.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;

class SendMailTest : public ::testing::Test {
 protected:
  // The error code makes a missing drafts folder, or a file in its place, give an empty list
  // instead of an exception.
  std::vector<fs::path> Drafts() const {
    std::vector<fs::path> out;
    std::error_code ec;
    for (auto it = fs::directory_iterator(drafts_, ec); !ec && it != fs::directory_iterator(); ++it)
      out.push_back(it->path());
    return out;
  }

  plx::TempDir dir_{"sendmail"};
  fs::path drafts_ = dir_.path() / "drafts";
  plx::ScriptedPrompter prompter_;
  plx::FakeProcessRunner runner_;
  OutputServices services_{.prompter = &prompter_, .runner = &runner_, .drafts_folder = drafts_};
};

TEST_F(SendMailTest, DraftHoldsItsOwnCopyAndIsOpened) {
  const fs::path zip = dir_.path() / "My Course.zip";
  // The length is given because the text holds a NUL, where a plain C string would end. 17 counts
  // the 16 characters written and the literal's own terminator.
  ASSERT_TRUE(plx::WriteFileAtomic(zip, std::string("PK\3\4 zip bytes\0\1", 17)));
  ASSERT_TRUE(SendMailWithAttachment("", "My Course", "Hello, \n\nAttached.", zip, services_));
  fs::remove(zip);  // the caller deletes the archive once the draft is written

  const std::vector<fs::path> drafts = Drafts();
  ASSERT_EQ(drafts.size(), 1u);
  const auto r = plx::mail::testing::Read(drafts[0]);
  EXPECT_EQ(r.subject, "My Course");
  EXPECT_EQ(r.to_count, 0);
  // Each LF of the body passed in reads back as CR LF.
  EXPECT_EQ(r.body, "Hello, \r\n\r\nAttached.");
  EXPECT_EQ(r.attachment_name, "My Course.zip");
  EXPECT_EQ(r.attachment_type, "application/zip");
  EXPECT_EQ(r.attachment, std::string("PK\3\4 zip bytes\0\1", 17));

  ASSERT_EQ(runner_.Calls().size(), 1u);
  EXPECT_TRUE(runner_.Calls()[0].started);
  EXPECT_EQ(runner_.CommandLines()[0], (std::vector<std::string>{"xdg-open", drafts[0].string()}));
  EXPECT_TRUE(prompter_.Questions().empty());
}

TEST_F(SendMailTest, FailuresAreShownAndAnswered) {
  struct Case {
    const char* what;
    // In a mail header a CR LF ends the line, so what follows it here would be read as a Bcc
    // header of its own.
    std::string recipient;
    bool block_drafts_folder;
    std::string message_start;
  } cases[] = {
      {"line break in the recipient", "ann@example.org\r\nBcc: eve@example.org", false,
       "Error sending email:5: "},
      {"drafts folder is a file", "", true, "Error sending email:75: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plx::ScriptedPrompter prompter;
    OutputServices services = services_;
    services.prompter = &prompter;
    if (c.block_drafts_folder) {
      // The file stays in place of the folder for the rest of the test, so this row has to come
      // last.
      ASSERT_TRUE(plx::WriteFileAtomic(drafts_, "file"));
    }
    EXPECT_FALSE(SendMailWithAttachment(c.recipient, "s", "b", {}, services));
    ASSERT_EQ(prompter.Questions().size(), 1u);
    EXPECT_TRUE(prompter.Questions()[0].text.starts_with(c.message_start))
        << prompter.Questions()[0].text;
    EXPECT_EQ(prompter.Questions()[0].message.icon, plx::MessageIcon::Exclamation);
    EXPECT_TRUE(Drafts().empty());
    EXPECT_TRUE(runner_.Calls().empty());
  }
}

TEST_F(SendMailTest, DraftThatCannotBeOpenedIsStillWritten) {
  // Makes the opening command fail as if xdg-open were not installed.
  runner_.QueueResult(plx::NotFoundResult("xdg-open"));
  EXPECT_TRUE(
      SendMailWithAttachment("ann@example.org", "s", "b", dir_.path() / "none.zip", services_));
  ASSERT_EQ(Drafts().size(), 1u);
  ASSERT_EQ(prompter_.Questions().size(), 1u);
  // The message names the draft's path, so the user can open it by hand.
  EXPECT_NE(prompter_.Questions()[0].text.find(Drafts()[0].string()), std::string::npos);
  const auto r = plx::mail::testing::Read(Drafts()[0]);
  EXPECT_EQ(r.to, "ann@example.org");
  EXPECT_EQ(r.parts, 1);  // the missing file is left out, the message still written
}

}  // namespace
}  // namespace tsy
