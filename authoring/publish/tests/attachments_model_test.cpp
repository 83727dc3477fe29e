#include "authoring/publish/attachments_model.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "authoring/core/testing/author_world.h"
#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/ppt/tags.h"
#include "platform/repository/repository.h"
#include "platform/ui/scripted_prompter.h"

namespace authoring {
namespace {

namespace fs = std::filesystem;
using plx::PromptAnswer;

// The deck is built but not saved, so it has no project folder yet. A test that looks at copied
// files or reloads the deck must call SaveDeck first; one test leaves it out on purpose.
struct AttachmentsTest : ::testing::Test, ::authoring::testing::DeckWorld {
  AttachmentsTest() : DeckWorld("attach") {
    ppt::PresentationBuilder b(*app);
    b.Slide();
    UseDeck(b.Build());
  }
  void SaveDeck() { deck->SaveAs(dir.path() / "deck.pptx"); }
  // The project folder lies beside the deck and bears its name without the extension: deck.pptx
  // gives deck.
  fs::path Project() const { return dir.path() / "deck"; }
  // Each call points to the same settings, secrets and prompter, so a second model sees what the
  // first one stored.
  AttachmentsServices Services() {
    AttachmentsServices s;
    s.settings = &settings;
    s.secrets = &secrets;
    s.prompter = &prompter;
    return s;
  }
  std::unique_ptr<AttachmentsModel> Open() {
    return std::make_unique<AttachmentsModel>(*deck, Services());
  }
  fs::path File(const std::string& relative, const std::string& bytes = "data") {
    const fs::path p = dir.path() / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << bytes;
    return p;
  }
  std::string Tag(std::string_view name) const { return GetTag(*deck, name); }
  void Set(std::string_view name, std::string_view value) { SetTag(*deck, name, value); }
  // The tags as a fresh load of the saved file has them.
  std::shared_ptr<ppt::Presentation> Reloaded() {
    // Saves to the path that SaveDeck gave, then reads the file with an application of its own.
    // The file handler must be installed before the open. The application is kept in a member, so
    // it lives on while the test reads the returned deck.
    deck->Save();
    auto other = ppt::Application::Create();
    pptx::InstallFileHandler(*other);
    reloadedApp = other;
    return other->PresentationsOpen(dir.path() / "deck.pptx");
  }

  std::shared_ptr<ppt::Application> reloadedApp;
  plx::MemorySecretStore secrets;
};

// A deck without tags shows fifty blank link rows. Saving them unchanged writes a count of 1 with
// one empty entry, not a count of 0, and asks nothing.
TEST_F(AttachmentsTest, NoTagsOpensFiftyBlankLinksAndOkWritesOneEmptyEntry) {
  SaveDeck();
  auto m = Open();
  ASSERT_EQ(m->Rows().size(), 50u);
  for (const AttachmentRow& r : m->Rows()) {
    EXPECT_EQ(r.kind, "Link");
    EXPECT_TRUE(r.title.empty() && r.path.empty());
  }
  EXPECT_EQ(m->KindNames(), (std::vector<std::string>{"Link", "File"}));
  m->Save();
  auto back = Reloaded();
  EXPECT_EQ(GetTag(*back, "TESSALY_REFERENCE_COUNT"), "1");
  EXPECT_EQ(GetTag(*back, "TESSALY_REFERENCE_TYPE_1"), "0");
  // The value alone cannot tell an empty tag from one that is not there, so the found flag is
  // checked as well.
  bool found = false;
  EXPECT_EQ(GetTag(*back, "TESSALY_REFERENCE_1", &found), "");
  EXPECT_TRUE(found);
  EXPECT_TRUE(prompter.Questions().empty());
}

TEST_F(AttachmentsTest, StoredCountAndTypeAreReadByTheirRules) {
  struct Case {
    const char* count;
    int entries;
  };
  // A count that is empty, zero or no number falls back to 5. A fraction is rounded, so 2.6 gives
  // 3; a negative count gives 0, not the fallback; and large ones stop at the 50 rows of the list.
  for (const Case& c : std::vector<Case>{{"", 5},
                                         {"0", 5},
                                         {"abc", 5},
                                         {"3", 3},
                                         {"2.6", 3},
                                         {"-3", 0},
                                         {"60", 50},
                                         {"1e9", 50}}) {
    Set("TESSALY_REFERENCE_COUNT", c.count);
    EXPECT_EQ(StoredAttachmentCount(*deck), c.entries) << c.count;
  }
  Set("TESSALY_REFERENCE_COUNT", "60");
  // Sixty entries are stored but fifty are read, so the last row holds p50 and p51 to p60 do not
  // show.
  for (int i = 1; i <= 60; ++i)
    Set("TESSALY_REFERENCE_" + std::to_string(i), "p" + std::to_string(i));
  // Type 1 is a file and 2 a repository document. A number outside the known types, such as 7, and
  // text that is no number both read as a link.
  Set("TESSALY_REFERENCE_TYPE_1", "7");
  Set("TESSALY_REFERENCE_TYPE_2", "1");
  Set("TESSALY_REFERENCE_TYPE_3", "2");
  Set("TESSALY_REFERENCE_TYPE_4", "abc");
  auto m = Open();
  EXPECT_EQ(m->Rows()[0].kind, "Link");
  EXPECT_EQ(m->Rows()[1].kind, "File");
  EXPECT_EQ(m->Rows()[2].kind, "Repository");  // kept though the repository is off
  EXPECT_EQ(m->Rows()[3].kind, "Link");
  EXPECT_EQ(m->Rows()[49].path, "p50");
}

// Two entries give a bar that runs to 3, one more than the entries, with a step shown for each
// value from 0 to 3. Together with the message that makes five events.
TEST_F(AttachmentsTest, OpeningShowsItsProgressRowByRowAndLetsGoOfTheWindow) {
  Set("TESSALY_REFERENCE_COUNT", "2");
  plx::RecordingProgress progress;
  AttachmentsServices s = Services();
  s.progress = &progress;
  AttachmentsModel m(*deck, s);
  EXPECT_EQ(progress.Events(),
            (std::vector<std::string>{"lblMsg: Reading attachment information",
                                      "ProgressBar=0/3", "ProgressBar=1/3", "ProgressBar=2/3",
                                      "ProgressBar=3/3"}));
  EXPECT_GE(progress.DoEventsCalls(), 1);
  // Later work (a browse, OK) never reaches the window, which is gone by then.
  m.SetTitle(0, "x");
  m.Save();
  EXPECT_EQ(progress.Events().size(), 5u);
}

// The repository kind comes last, so the places of Link and File do not move when it is switched
// on.
TEST_F(AttachmentsTest, RepositoryIsOfferedOnlyWhenEnabled) {
  settings.SaveSetting("Tessaly Plexivo", "Options", "EnableServerPLX7", "1");
  EXPECT_EQ(Open()->KindNames(), (std::vector<std::string>{"Link", "File", "Repository"}));
}

// Starts from seven entries that have titles alone and empties most of them. Rows left with
// neither a title nor a real address are not written, so the count falls from 7 to 2.
TEST_F(AttachmentsTest, ShrunkListKeepsHigherTagsAndTitlesFallBackToThePath) {
  SaveDeck();
  Set("TESSALY_REFERENCE_COUNT", "7");
  for (int i = 1; i <= 7; ++i)
    Set("TESSALY_REFERENCE_TITLE_" + std::to_string(i), "t" + std::to_string(i));
  auto m = Open();
  m->SetTitle(0, "");
  m->CommitPath(0, "https://example.org/a?b=\"c\"&d=<e>");
  m->SetTitle(1, "Only a title");
  m->SetTitle(2, "");
  m->OpenPath(2);  // "http://" and no title: dropped
  for (int i = 3; i < 7; ++i) m->SetTitle(i, "");
  m->Save();
  auto back = Reloaded();
  EXPECT_EQ(GetTag(*back, "TESSALY_REFERENCE_COUNT"), "2");
  // The title was cleared, so the address is written in its place, with quotes and brackets as
  // they are.
  EXPECT_EQ(GetTag(*back, "TESSALY_REFERENCE_TITLE_1"), "https://example.org/a?b=\"c\"&d=<e>");
  EXPECT_EQ(GetTag(*back, "TESSALY_REFERENCE_1"), "https://example.org/a?b=\"c\"&d=<e>");
  EXPECT_EQ(GetTag(*back, "TESSALY_REFERENCE_TITLE_2"), "Only a title");
  EXPECT_EQ(GetTag(*back, "TESSALY_REFERENCE_2"), "");
  EXPECT_EQ(GetTag(*back, "TESSALY_REFERENCE_TITLE_7"), "t7");  // left as it was
}

TEST_F(AttachmentsTest, PathEditorNormalisesByKind) {
  auto m = Open();
  EXPECT_EQ(m->OpenPath(0), "http://");
  EXPECT_FALSE(m->CanBrowse(0));
  m->SetKind(0, "File");
  EXPECT_EQ(m->OpenPath(0), "");
  EXPECT_TRUE(m->CanBrowse(0));
  m->SetKind(0, "Repository");
  EXPECT_EQ(m->OpenPath(0), "repository://");
  m->SetKind(0, "Link");
  EXPECT_EQ(m->OpenPath(0), "repository://");
  m->SetKind(0, "Spreadsheet");  // not in the list: ignored
  EXPECT_EQ(m->Rows()[0].kind, "Link");
  m->SetKind(1, "File");
  m->CommitPath(1, "http://");
  EXPECT_EQ(m->OpenPath(1), "");
  m->CommitPath(2, " ");
  EXPECT_EQ(m->OpenPath(2), " ");  // blanks are not empty for a link
}

TEST_F(AttachmentsTest, ScriptAndLocalLinksAreRefusedAndNeverStored) {
  SaveDeck();
  auto m = Open();
  // The list tries the ways one scheme can be written: mixed case, blanks in front and a tab in
  // the middle. A refused text gives false and leaves the row's path as it was, empty here.
  for (const char* bad : {"javascript:alert(1)", "  JavaScript:void(0)", "java\tscript:x",
                          "vbscript:msgbox", "data:text/html,<b>", "file:///etc/passwd"}) {
    EXPECT_FALSE(m->CommitPath(0, bad)) << bad;
    EXPECT_EQ(m->Rows()[0].path, "") << bad;
  }
  // One message for each of the six refused addresses.
  EXPECT_EQ(prompter.Questions().size(), 6u);
  EXPECT_TRUE(m->CommitPath(0, "mailto:ann@example.org"));
  // A colon alone does not make a scheme: here it comes after a slash, so the text is taken as an
  // ordinary address.
  EXPECT_TRUE(m->CommitPath(1, "www.example.org/x:y"));
  // A refused address that came in as a file row is not written as a link.
  m->SetKind(2, "File");
  // A file row takes the same text, since it is a path there. Once the row is a link again, the
  // save has to keep the address out.
  EXPECT_TRUE(m->CommitPath(2, "javascript:alert(2)"));
  m->SetTitle(2, "x");
  m->SetKind(2, "Link");
  m->Save();
  EXPECT_EQ(Tag("TESSALY_REFERENCE_3"), "");
  // The entry is still written because it has a title; just its address is left empty.
  EXPECT_EQ(Tag("TESSALY_REFERENCE_TITLE_3"), "x");
}

TEST_F(AttachmentsTest, FilesAreCopiedIntoTheProjectFolderUpperRowWinning) {
  SaveDeck();
  const fs::path a = File("one/report.pdf", "upper");
  const fs::path b = File("two/report.pdf", "lower");
  const fs::path c = File("one/notes.txt", "notes");
  auto m = Open();
  for (int i = 0; i < 3; ++i) m->SetKind(i, "File");
  m->CommitPath(0, a.string());
  m->CommitPath(1, b.string());
  m->CommitPath(2, c.string());
  m->Save();
  // Both reports would land on the same name. The upper row's file is the one kept, and the lower
  // row still stores its own original path in its tag.
  EXPECT_EQ(plx::ReadFileBytes(Project() / "report.pdf").value_or(""), "upper");
  EXPECT_EQ(plx::ReadFileBytes(Project() / "notes.txt").value_or(""), "notes");
  auto back = Reloaded();
  EXPECT_EQ(GetTag(*back, "TESSALY_REFERENCE_COUNT"), "3");
  EXPECT_EQ(GetTag(*back, "TESSALY_REFERENCE_2"), b.string());
  EXPECT_EQ(GetTag(*back, "TESSALY_REFERENCE_TYPE_2"), "1");
  EXPECT_EQ(GetTag(*back, "TESSALY_REFERENCE_TITLE_3"), "notes.txt");
  EXPECT_TRUE(prompter.Questions().empty());
  // No temporary file is left beside the copies.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(Project())) entries += e.is_regular_file();
  // Three rows give two files, because the two reports share a name.
  EXPECT_EQ(entries, 2);
}

// What counts is whether the file can be found in either place, at its own path or as a copy in
// the project folder. The row with neither is dropped even though it has a title.
TEST_F(AttachmentsTest, FileGoneButCopiedStaysAndFileGoneWithoutCopyIsDropped) {
  SaveDeck();
  const fs::path kept = File("elsewhere/kept.pdf");
  auto m = Open();
  m->SetKind(0, "File");
  m->CommitPath(0, kept.string());
  m->SetKind(1, "File");
  m->SetTitle(1, "Lost");
  m->CommitPath(1, (dir.path() / "nowhere/lost.pdf").string());
  m->Save();
  fs::remove(kept);  // the deck moves to another machine: the original is gone

  auto again = Open();
  EXPECT_EQ(again->Rows()[0].path, kept.string());
  again->Save();
  EXPECT_EQ(Tag("TESSALY_REFERENCE_COUNT"), "1");
  EXPECT_EQ(Tag("TESSALY_REFERENCE_1"), kept.string());
  // A save without the original must not take away the copy that is left.
  EXPECT_TRUE(fs::exists(Project() / "kept.pdf"));
  // A Windows path: its file name is looked for in the project folder.
  Set("TESSALY_REFERENCE_COUNT", "2");
  Set("TESSALY_REFERENCE_TYPE_2", "1");
  // The backslash is no separator for fs::path on a system with mkfifo, so the name kept.pdf must
  // be cut from the Windows path by the model itself. The empty title set below shows the result,
  // as the name fills it.
  Set("TESSALY_REFERENCE_2", "C:\\Docs\\kept.pdf");
  Set("TESSALY_REFERENCE_TITLE_2", "");
  Open()->Save();
  EXPECT_EQ(Tag("TESSALY_REFERENCE_COUNT"), "2");
  EXPECT_EQ(Tag("TESSALY_REFERENCE_TITLE_2"), "kept.pdf");
}

TEST_F(AttachmentsTest, OnlyRegularFilesAreCopiedUnderASafeName) {
  SaveDeck();
  const fs::path folder = dir.path() / "a folder";
  fs::create_directories(folder);
  const fs::path fifo = dir.path() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path target = File("secret.txt", "secret");
  const fs::path link = dir.path() / "link.txt";
  // The link points to an ordinary file, and yet it must not be copied: the link itself is judged,
  // not its target.
  fs::create_symlink(target, link);
  auto m = Open();
  int row = 0;
  for (const fs::path& p : {folder, fifo, link}) {
    m->SetKind(row, "File");
    m->CommitPath(row++, p.string());
  }
  m->Save();                                       // returns: the FIFO is never opened for reading
  EXPECT_EQ(Tag("TESSALY_REFERENCE_COUNT"), "3");  // kept as the author wrote them
  EXPECT_FALSE(fs::exists(Project() / "a folder"));
  EXPECT_FALSE(fs::exists(Project() / "pipe"));
  EXPECT_FALSE(fs::exists(Project() / "link.txt"));
  // Three refused rows are told in one message, not in three.
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_NE(prompter.Questions()[0].text.find("not a regular file"), std::string::npos);
}

// A deck from someone else names the author's private and system files: OK
// copies none of them into the project folder (whence a project publish would
// pack them), by the publish's own guard, and says why.
TEST_F(AttachmentsTest, OkCopiesNoFileThePublishGuardRefuses) {
  SaveDeck();
  // The file's own name is not hidden, but a folder on its path is, and that is enough for a
  // refusal.
  const fs::path key = File("home/.ssh/id_rsa", "PRIVATE KEY");
  const fs::path fine = File("docs/guide.pdf", "guide");
  const std::vector<std::string> paths = {key.string(), "/etc/passwd", "/proc/self/pagemap",
                                          fine.string()};
  Set("TESSALY_REFERENCE_COUNT", std::to_string(paths.size()));
  // Tags count from 1 and the vector from 0, so the path at index 0 goes into TESSALY_REFERENCE_1.
  for (std::size_t i = 0; i < paths.size(); ++i) {
    Set("TESSALY_REFERENCE_TYPE_" + std::to_string(i + 1), "1");
    Set("TESSALY_REFERENCE_" + std::to_string(i + 1), paths[i]);
  }
  Open()->Save();
  // The refused neighbours do not stop the one good file from being copied.
  EXPECT_EQ(plx::ReadFileBytes(Project() / "guide.pdf").value_or(""), "guide");
  for (const char* name : {"id_rsa", "passwd", "pagemap"})
    EXPECT_FALSE(fs::exists(Project() / name)) << name;
  // One message holds every refused path together with its reason, so the checks below search the
  // same text.
  ASSERT_EQ(prompter.Questions().size(), 1u);
  const std::string told = prompter.Questions()[0].text;
  EXPECT_NE(told.find(key.string() + " (a hidden file or folder"), std::string::npos) << told;
  EXPECT_NE(told.find("/etc/passwd (a system file"), std::string::npos) << told;
  EXPECT_NE(told.find("/proc/self/pagemap (a system file"), std::string::npos) << told;
  EXPECT_EQ(Tag("TESSALY_REFERENCE_COUNT"), "4") << "the entries stay as the deck names them";
}

// Without a saved deck there is no project folder to copy into. The row is still written to the
// tags, and the author is told once why no copy was made.
TEST_F(AttachmentsTest, UnsavedDeckCopiesNothingAndSaysSo) {
  const fs::path f = File("x/a.pdf");
  auto m = Open();
  m->SetKind(0, "File");
  m->CommitPath(0, f.string());
  m->Save();
  EXPECT_EQ(Tag("TESSALY_REFERENCE_1"), f.string());
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_NE(prompter.Questions()[0].text.find("not been saved"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.path() / "x" / "a"));
}

TEST_F(AttachmentsTest, DeleteAppendsBlankRowsAndKeepsFifty) {
  auto m = Open();
  for (int i = 0; i < 5; ++i) m->SetTitle(i, "t" + std::to_string(i));
  // The ends may come in either order: 3 and 1 remove rows 1 to 3, so t4 moves up to index 1, and
  // three blank rows at the end bring the list back to fifty.
  m->Delete(3, 1);
  ASSERT_EQ(m->Rows().size(), 50u);
  EXPECT_EQ(m->Rows()[0].title, "t0");
  EXPECT_EQ(m->Rows()[1].title, "t4");
  m->Delete(-1, -1);  // the header row: nothing
  // An end beyond the last row is cut off at the list's end.
  m->Delete(49, 80);
  EXPECT_EQ(m->Rows().size(), 50u);
}

TEST_F(AttachmentsTest, FileBrowseUsesTheOpenDialogAndRemembersItsFolder) {
  const fs::path f = File("picked/b.doc");
  prompter.Queue(PromptAnswer::Path(f));
  auto m = Open();
  m->SetKind(0, "File");
  // The chosen path is both returned and put into the row, with no separate commit.
  EXPECT_EQ(m->Browse(0), f.string());
  EXPECT_EQ(m->Rows()[0].path, f.string());
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].file.title, "Attachments");
  EXPECT_EQ(prompter.Questions()[0].file.filters.at(0).description, "Attachments (*.*)");
  prompter.Queue(PromptAnswer::Cancel());
  // Cancel returns nothing and leaves the earlier choice in the row.
  EXPECT_EQ(m->Browse(0), std::nullopt);
  EXPECT_EQ(m->Rows()[0].path, f.string());
}

// With nothing stored the default size comes back. A size below the minimum, even a negative one,
// is raised to the minimum by the time a new model reads it, and a width that is no number ends
// there too.
TEST_F(AttachmentsTest, StoredSizeIsBoundedAndKept) {
  auto m = Open();
  EXPECT_EQ(m->StoredSize(), std::make_pair(9825, 6255));
  m->StoreSize(12000, 7000);
  EXPECT_EQ(Open()->StoredSize(), std::make_pair(12000, 7000));
  m->StoreSize(10, -5);
  EXPECT_EQ(Open()->StoredSize(), std::make_pair(kAttachmentsMinWidth, kAttachmentsMinHeight));
  settings.SaveSetting("Tessaly Plexivo", "Options", "AttachmentFormWidth", "abc");
  EXPECT_EQ(Open()->StoredSize().first, kAttachmentsMinWidth);
}

// ---- Repository rows -------------------------------------------------------------------

struct RepositoryRowTest : AttachmentsTest {
  // The repository knows one account. Its refusal text holds angle brackets and an ampersand, so a
  // test can see that they reach the author unchanged.
  RepositoryRowTest() {
    repo.data().user = "ann";
    repo.data().password = "secret";
    repo.data().refusal = "Account <ann> is locked & suspended";
  }
  plx::repository::MemoryRepository repo;
  // Declared after the repository it refers to, so it is destroyed first and the override never
  // outlives the object behind it.
  std::unique_ptr<plx::ScopedClassOverride> installed = repo.Install();
  int browsed = 0;
  // Puts a function in place of the browser window. It counts its calls, checks the user it is
  // given and returns the fixed choice, where an empty one stands for an author who closed the
  // browser without choosing.
  AttachmentsServices WithBrowser(std::optional<RepositoryChoice> choice) {
    AttachmentsServices s = Services();
    s.browseRepository = [this, choice](const RepositoryLogin& login) {
      ++browsed;
      EXPECT_EQ(login.user, "ann");
      return choice;
    };
    return s;
  }
};

TEST_F(RepositoryRowTest, ChosenDocumentBecomesTheLinkAndTitle) {
  settings.SaveSetting("Tessaly Plexivo", "Options", "Username", "ann");
  secrets.Store("Tessaly Plexivo", "Password", "secret");
  AttachmentsModel m(*deck, WithBrowser(RepositoryChoice{"D-9", "Plan & Budget"}));
  m.SetKind(0, "Repository");
  // The chosen id D-9 is put behind the repository prefix, and the document's title fills the
  // row's empty title.
  EXPECT_EQ(m.Browse(0), "repository://D-9");
  EXPECT_EQ(m.Rows()[0].title, "Plan & Budget");
  EXPECT_EQ(browsed, 1);
  EXPECT_TRUE(prompter.Questions().empty());  // stored login accepted: nothing asked
}

TEST_F(RepositoryRowTest, RefusedLoginStopsWithTheServersMessage) {
  settings.SaveSetting("Tessaly Plexivo", "Options", "Username", "ann");
  secrets.Store("Tessaly Plexivo", "Password", "old");
  prompter.Queue(PromptAnswer::Default());  // the refusal message
  prompter.Queue(PromptAnswer::Cancel());   // no new user name
  AttachmentsModel m(*deck, WithBrowser(RepositoryChoice{"D-9", "x"}));
  m.SetKind(0, "Repository");
  // Opening the path first puts the bare prefix into the row, which makes it visible below that
  // the failed browse changed nothing.
  m.OpenPath(0);
  EXPECT_EQ(m.Browse(0), std::nullopt);
  // The login is tried before the browser is opened, so a refusal means no call at all.
  EXPECT_EQ(browsed, 0);
  EXPECT_EQ(m.Rows()[0].path, "repository://");
  ASSERT_GE(prompter.Questions().size(), 1u);
  EXPECT_NE(prompter.Questions()[0].text.find("Unable to authenticate user login."),
            std::string::npos);
  EXPECT_NE(prompter.Questions()[0].text.find("Account <ann> is locked & suspended"),
            std::string::npos);
}

TEST_F(RepositoryRowTest, MissingLoginIsAskedForAndKeptInTheSecretStore) {
  // The answers follow the order of the questions: user and password, the refusal message, then
  // user and password again. That makes the five questions counted at the end.
  prompter.Queue(PromptAnswer::Text("ann"));
  prompter.Queue(PromptAnswer::Text("wrong"));
  prompter.Queue(PromptAnswer::Default());  // refused: the message
  prompter.Queue(PromptAnswer::Text("ann"));
  prompter.Queue(PromptAnswer::Text("secret"));
  AttachmentsModel m(*deck, WithBrowser(std::nullopt));
  m.SetKind(0, "Repository");
  EXPECT_EQ(m.Browse(0), std::nullopt);  // browsed, nothing chosen
  EXPECT_EQ(browsed, 1);
  EXPECT_EQ(settings.GetSetting("Tessaly Plexivo", "Options", "Username", ""), "ann");
  // The store holds the password that was accepted, not the wrong one typed first.
  EXPECT_EQ(secrets.Lookup("Tessaly Plexivo", "Password"), "secret");
  // The fallback none comes back, which proves that the password was not written to the settings
  // beside the user name.
  EXPECT_EQ(settings.GetSetting("Tessaly Plexivo", "Options", "Password", "none"), "none");
  ASSERT_EQ(prompter.Questions().size(), 5u);
  EXPECT_EQ(prompter.Questions()[1].kind, plx::PromptQuestion::Kind::Input);
}

}  // namespace
}  // namespace authoring
