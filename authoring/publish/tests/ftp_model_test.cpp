// The FTP settings dialog's model, and its password's road: dialog -> secret
// store -> engine -> login on a loopback FTP server, in no setting and in no
// trace line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "authoring/publish/tests/dialog_world.h"
#include "engine/publish/tests/loopback_ftp.h"
#include "platform/base/names.h"
#include "platform/base/textfile.h"

namespace authoring::publish::testing {
namespace {

using ::testing::HasSubstr;

// The world starts with empty settings, so the port shown comes from the model's own default and
// not from a stored value.
TEST(FtpDialog, FirstUseShowsPort21) {
  DialogWorld w;
  FtpDialogModel m(w.settings, w.secrets, w.prompter);
  m.Open();
  EXPECT_EQ(m.host, "");
  EXPECT_EQ(m.port, "21");
  EXPECT_EQ(m.password, "");
}

// With no secret service the password goes to the secret store's 0600 file:
// the author is told which file, once, when a password is stored there; a
// store that says where nothing is kept (the secret service) tells nothing.
TEST(FtpDialog, APasswordKeptInAFileSaysWhereOnce) {
  DialogWorld w;
  const fs::path file = w.root.path() / "data" / "tessaly-plexivo" / "secrets";
  plx::FileSecretStore secrets(file);
  // Each call builds a new model over the same settings, secret store and prompter, as reopening
  // the dialog would. Whatever keeps the notice from repeating must therefore outlast a single
  // model.
  const auto ok = [&](const std::string& password) {
    FtpDialogModel m(w.settings, secrets, w.prompter);
    m.Open();
    m.SetHost("ftp.example.org");
    m.SetUser("ann");
    m.SetPassword(password);
    return m.Ok();
  };
  // An empty password is accepted, since Ok returns true, but it must not trigger the notice.
  ASSERT_TRUE(ok(""));
  EXPECT_TRUE(w.prompter.Questions().empty()) << "no password, nothing kept";
  ASSERT_TRUE(ok("s3cret"));
  ASSERT_EQ(w.prompter.Questions().size(), 1u);
  EXPECT_EQ(w.prompter.Questions()[0].text,
            "No secret service is running, so the FTP password is kept in the file " +
                file.string() + ", which only you can read and write.");
  EXPECT_THAT(w.prompter.Questions()[0].text, ::testing::Not(HasSubstr("s3cret")));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries, leaving the permissions: read and
  // write for the owner, nothing for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(secrets.Lookup(plx::names::secret::kService, plx::names::secret::kFtpPassword),
            "s3cret");
  // Changing the password stores a second value in the same file; the count stays at the one
  // question asked for "s3cret".
  ASSERT_TRUE(ok("other"));
  EXPECT_EQ(w.prompter.Questions().size(), 1u) << "told once";
  // The store in memory (as the secret service) keeps no file to name.
  DialogWorld other;
  FtpDialogModel m(other.settings, other.secrets, other.prompter);
  m.Open();
  m.SetHost("ftp.example.org");
  m.SetUser("ann");
  m.SetPassword("pw");
  ASSERT_TRUE(m.Ok());
  EXPECT_TRUE(other.prompter.Questions().empty());
}

TEST(FtpDialog, BadInputIsRefusedAndNothingStored) {
  struct Case {
    const char* host;
    const char* user;
    const char* port;
    const char* message;
    const char* focus;  // the field the view puts the focus on
  };
  // The first row leaves both host and user blank yet expects the host message, which fixes the
  // order of the checks: host before user. The port rows cover text, a number above the range, one
  // below it, and an empty field.
  const std::vector<Case> cases = {
      {"  ", "", "21", "Please specify FTP host.", "host"},
      {"host", "  ", "21", "Please specify username.", "user"},
      {"ftp://host", "ann", "21", "without \"ftp://\"", "host"},
      {"host/dir", "ann", "21", "without \"ftp://\"", "host"},
      {"ann@host", "ann", "21", "without \"ftp://\"", "host"},
      {"host", "ann", "abc", "from 1 to 65535", "port"},
      {"host", "ann", "70000", "from 1 to 65535", "port"},
      {"host", "ann", "0", "from 1 to 65535", "port"},
      {"host", "ann", "", "from 1 to 65535", "port"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host + std::string("|") + c.port);
    // A new world for each row keeps the question count at exactly one and stops an earlier row's
    // settings or secrets from affecting the checks.
    DialogWorld w;
    FtpDialogModel m(w.settings, w.secrets, w.prompter);
    m.Open();
    m.SetHost(c.host);
    m.SetUser(c.user);
    m.SetPort(c.port);
    // A password is entered in every row, so the last lookup shows that a refused dialog withholds
    // it from the store.
    m.SetPassword("pw");
    EXPECT_FALSE(m.Ok());
    ASSERT_EQ(w.prompter.Questions().size(), 1u);
    EXPECT_THAT(w.prompter.Questions()[0].text, HasSubstr(c.message));
    EXPECT_EQ(m.focusField, c.focus);
    EXPECT_FALSE(w.HasSetting("FTPHost"));
    EXPECT_FALSE(w.secrets.Lookup(plx::names::secret::kService, plx::names::secret::kFtpPassword));
  }
}

TEST(FtpDialog, OkStoresSettingsAndThePasswordInTheSecretStore) {
  DialogWorld w;
  FtpDialogModel m(w.settings, w.secrets, w.prompter);
  m.Open();
  m.SetHost(" host.example ");
  m.SetUser("ann");
  m.SetPort("2121");
  m.SetInitialDir("site");
  m.SetPassword("s3cret");
  ASSERT_TRUE(m.Ok());
  // The host is kept as typed, spaces included, although a host of spaces alone is refused.
  EXPECT_EQ(w.Setting("FTPHost"), " host.example ");
  EXPECT_EQ(w.Setting("FTPPort"), "2121");
  EXPECT_EQ(w.Setting("FTPInitialDir"), "site");
  EXPECT_FALSE(w.HasSetting("FTPPWD"));
  EXPECT_EQ(w.secrets.Lookup(plx::names::secret::kService, plx::names::secret::kFtpPassword),
            "s3cret");
  // A second model over the same stores has only what Ok saved, so its password must have come
  // from the secret store.
  FtpDialogModel again(w.settings, w.secrets, w.prompter);
  again.Open();
  EXPECT_EQ(again.password, "s3cret");
}

TEST(FtpDialog, PasswordReachesTheServerThroughTheSecretStoreOnly) {
  tsy::publish_tests::LoopbackFtp server;
  if (server.port == 0) GTEST_SKIP() << "no loopback FTP server (python3-pyftpdlib)";
  fs::create_directories(server.Site());
  DialogWorld w;
  w.Deck(1);
  // Set before publishing so that the trace log, switched on by the next line, lands in the
  // temporary folder where it is read back below.
  setenv("XDG_STATE_HOME", (w.root.path() / "state").c_str(), 1);
  w.Set("Trace", "1");
  // EditFtp runs this between the model's Open and Ok, so the values assigned here are the ones Ok
  // checks and stores.
  w.satellites.ftpAct = [&](FtpDialogModel& f) {
    f.host = "127.0.0.1";
    f.user = "ann";
    f.port = std::to_string(server.port);
    f.initialDir = "site";
    f.password = "secret";
  };
  auto m = w.Open();
  m->SetFolderMode(false);
  m->Publish();  // asks for the FTP settings first
  ASSERT_EQ(w.satellites.ftpOpened, 1);
  // The real engine this time.
  PublishServices s = w.Services();
  // Services() points at the same settings and secrets as the first model, so the login details
  // saved there carry over; only the recording engine is taken out.
  s.engine = nullptr;
  PublishDialogModel real(s);
  real.Restore();
  real.SetFolderMode(false);
  real.Publish();
  ASSERT_TRUE(real.lastOutcome.has_value());
  EXPECT_TRUE(real.lastOutcome->completed) << real.lastOutcome->failure;
  // The upload goes into a folder named after the deck, deck.pptx giving "deck", below the site
  // folder.
  EXPECT_TRUE(fs::is_regular_file(server.Site() / "deck" / "player.html"));
  // Every stored value is searched, not just one key, so the password would be found under
  // whatever name it was saved.
  for (const auto& entry : w.settings.GetAllSettings("Tessaly Plexivo", "Options"))
    EXPECT_THAT(entry.value, ::testing::Not(HasSubstr("secret"))) << entry.key;
  const std::string log =
      plx::ReadTextFile(w.root.path() / "state" / "tessaly-plexivo" / "Trace.log").value_or("");
  EXPECT_THAT(log, ::testing::Not(HasSubstr("secret")));
  // The environment belongs to the whole process, and DialogWorld's destructor does not reset this
  // variable.
  unsetenv("XDG_STATE_HOME");
}

}  // namespace
}  // namespace authoring::publish::testing
