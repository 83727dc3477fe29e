// The template editor's model on a temporary library: listing, opening,
// every File command and answer, the save question, the previews.
#include "authoring/templatemodel/template_editor_model.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <set>

#include "authoring/core/testing/author_world.h"
#include "authoring/templatemodel/color_scheme.h"
#include "authoring/templatemodel/color_schemes.h"
#include "engine/publish/player_pages.h"
#include "engine/templates/default_template.h"
#include "engine/templates/presets.h"
#include "engine/templates/scan.h"
#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/tags.h"
#include "platform/process/fake_process.h"
#include "platform/settings/settings.h"
#include "platform/ui/scripted_prompter.h"

namespace authoring {
namespace {

namespace fs = std::filesystem;
using plx::MessageResult;
using plx::PromptAnswer;
using tsy::templates::Check;

// Stands in for the player and keeps what the model sends it, in order. Tests count the loads to
// see whether an action reloaded the player, and look at the last colours to see which scheme is
// on show.
class RecordingPreview : public TemplatePreview {
 public:
  void LoadPlayer(const fs::path& movie) override { loads.push_back(movie); }
  void SetColorXML(const std::string& xml) override { colors.push_back(xml); }
  void ReColorize() override { ++recolors; }
  std::vector<fs::path> loads;
  std::vector<std::string> colors;
  int recolors = 0;
};

// Template files in these tests are stored as UTF-16 little-endian, while the pages and the colour
// scheme files are written as they are.
std::string Utf16(const std::string& text) {
  return plx::EncodeTextBytes(text, plx::TextEncoding::Utf16LE);
}

// Makes the parent folders first, so it also brings back a library folder that a test removed. A
// failed ASSERT leaves this helper but not the calling test, which goes on with the failure
// recorded.
void WriteBytes(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  ASSERT_TRUE(plx::WriteFileAtomic(file, bytes).Ok()) << file;
}

// A file that cannot be read gives an empty text. A check that something is absent is therefore
// also met by a missing file, and does not show by itself that the file was written.
std::string ReadText(const fs::path& file) {
  auto text = tsy::templates::ReadTemplateText(file);
  return text ? *text : std::string();
}

// A template text with the logo panel on or off and a marker in the bio label.
std::string TemplateText(bool logo, const std::string& bio = "Bio") {
  // Starting from the default document keeps the text complete, so a test that cuts or replaces
  // one element changes nothing else.
  tsy::templates::TemplateDocument d = tsy::templates::DefaultTemplateDocument();
  d.logo.enabled = logo;
  d.logo.widthFirst = false;
  d.info.bioLabel = bio;
  return tsy::templates::ComposeTemplate(d);
}

// GET of an address "http://127.0.0.1:<port>/<path>": the status and the body.
std::pair<int, std::string> HttpGet(const std::string& address) {
  // Addresses outside the loopback prefix are turned away before a socket is opened. Status 0 with
  // an empty body stands for every failure here, from a wrong prefix to a reply cut short.
  const std::string prefix = "http://127.0.0.1:";
  if (!address.starts_with(prefix)) return {0, ""};
  const std::size_t slash = address.find('/', prefix.size());
  const int port = std::stoi(address.substr(prefix.size(), slash - prefix.size()));
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return {0, ""};
  // Limits each receive to five seconds. A server that stays silent then ends the read loop with
  // an error instead of hanging the test run.
  timeval limit{5, 0};
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(s);
    return {0, ""};
  }
  // The reply's length is not parsed, so the request asks the server to close the connection
  // afterwards. That close makes recv return 0 and ends the loop below.
  const std::string request = "GET " + address.substr(slash) +
                              " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                              "\r\nConnection: close\r\n\r\n";
  ::send(s, request.data(), request.size(), MSG_NOSIGNAL);
  std::string all;
  char buf[65536];
  for (ssize_t n; (n = ::recv(s, buf, sizeof buf, 0)) > 0;) all.append(buf, static_cast<size_t>(n));
  ::close(s);
  const std::size_t end = all.find("\r\n\r\n");
  // A status line such as "HTTP/1.1 200 OK" has its three digits at positions 9 to 11, hence the
  // minimum of 12 characters. The body begins after the four characters of the blank line.
  if (end == std::string::npos || all.size() < 12) return {0, ""};
  return {std::stoi(all.substr(9, 3)), all.substr(end + 4)};
}

// Puts a short label before most placeholders, so a test can search for "fill=false opt=true" and
// see which value went where. The player page and the launcher page share this text.
constexpr const char* kPage =
    "<title>__TITLE__</title>id=__PRESENTATIONID__ q=__FLASHQUALITY__ fill=__FILLSCREEN__ "
    "opt=__RESIZEOPTIMAL__ scale=__SCALESWF__ lms=__LMS_PRESENT__ wo=__WEBOBJECT__ "
    "bg=__BGCOLOR__ r=__RESIZEABLE__ c=__CHROMELESS__";

// Builds a small add-in folder for each test: four masters, the default template, both pages, an
// empty preview data folder and two colour schemes. The library folder therefore starts with five
// entries, four files and the preview folder, which the directory counts in the tests build on.
class EditorLibrary : public ::testing::Test, public ::authoring::testing::AuthorWorld {
 protected:
  EditorLibrary() : AuthorWorld("tmodel") {}
  void SetUp() override {
    addIn_ = dir.path() / "addin";
    library_ = addIn_ / "templates";
    for (const char* master : {"Corporate Communications", "E-Learning Course (Single-level)",
                               "E-Learning Course (Multi-level)", "Tradeshow Loop"})
      WriteBytes(library_ / (std::string(master) + ".xml"), Utf16(TemplateText(true)));
    // The bio label "New" marks the default template. The masters carry "Bio", so a template made
    // by New can be told from one copied from an existing template.
    WriteBytes(addIn_ / "Players 5.0" / "PlayerProperties.xml", Utf16(TemplateText(false, "New")));
    WriteBytes(addIn_ / "Players 5.0" / "Core" / "player.html", kPage);
    WriteBytes(addIn_ / "Players 5.0" / "Core" / "launcher.html", kPage);
    // Made here because a preview does not create the data folder: without it the model reports an
    // error and starts no browser.
    fs::create_directories(library_ / "preview" / "data");
    WriteBytes(addIn_ / "color schemes" / "default.xml", tsy::cPresets().GetDefaultScheme());
    WriteBytes(addIn_ / "color schemes" / "Charcoal.xml", tsy::cPresets().GetCharcoalScheme());
  }

  // Hands out pointers to the fixture's own members, so several models in one test share settings,
  // prompter and preview. The presentation is taken as it stands at the call, so a test has to
  // assign presentation_ before asking for the services.
  TemplateEditorServices Services() {
    TemplateEditorServices s;
    s.settings = &settings;
    s.prompter = &prompter;
    s.library.settings = &settings;
    s.library.addInFolder = [this] { return addIn_; };
    s.addInFolder = addIn_;
    s.runner = &runner_;
    s.preview = &preview_;
    s.presentation = presentation_;
    return s;
  }

  // Masters get a trailing star, which lets one comparison cover the names, their order and the
  // master flag.
  std::vector<std::string> Names(const TemplateEditorModel& m) {
    std::vector<std::string> names;
    for (const ProfileEntry& e : m.Profiles()) names.push_back(e.name + (e.master ? "*" : ""));
    return names;
  }

  std::string Setting(std::string_view key) {
    return settings.GetSetting(plx::names::kApp, plx::names::section::kOptions, key);
  }

  // Holds name prompts, questions and plain messages alike, from the start of the test. An index
  // into it therefore counts all of them.
  std::vector<std::string> Asked() {
    std::vector<std::string> texts;
    for (const plx::PromptQuestion& q : prompter.Questions()) texts.push_back(q.text);
    return texts;
  }

  fs::path addIn_, library_;
  plx::FakeProcessRunner runner_;
  RecordingPreview preview_;
  // Stays null unless a test builds a presentation, so most tests run without a tag to read or
  // write.
  std::shared_ptr<ppt::Presentation> presentation_;
};

// Masters come first in their fixed order, then the others sorted. The folder named like a
// template and the text file are left out, and the extension matches in either case.
TEST_F(EditorLibrary, ListsMastersFirstAndOthersOnceEach) {
  WriteBytes(library_ / "tradeshow loop.xml", Utf16(TemplateText(true)));  // a master in other case
  // Left out of the list like the master in other case, though sales.final is kept beside Sales. A
  // master's name followed by a dot counts as that master here.
  WriteBytes(library_ / "Tradeshow Loop.v2.xml", Utf16(TemplateText(true)));
  WriteBytes(library_ / "sales.final.xml", Utf16(TemplateText(true)));
  WriteBytes(library_ / "Sales.XML", Utf16(TemplateText(true)));
  fs::create_directories(library_ / "folder.xml");
  WriteBytes(library_ / "notes.txt", "x");
  TemplateEditorModel m(Services());
  m.LoadTemplates("");
  EXPECT_EQ(Names(m),
            (std::vector<std::string>{
                "Corporate Communications*", "E-Learning Course (Single-level)*",
                "E-Learning Course (Multi-level)*", "Tradeshow Loop*", "Sales", "sales.final"}));
  // An empty name fills the list and opens nothing, which shows as index -1.
  EXPECT_EQ(m.SelectedIndex(), -1);
  EXPECT_TRUE(m.ListEnabled());
  m.LoadTemplates("SALES");
  EXPECT_EQ(m.LastProfile(), "Sales");
  EXPECT_TRUE(m.FileMenu().save);
  // A name that matches nothing falls back to the first entry. That is a master, so saving and
  // deleting are both switched off, while all six entries are still offered to start a new
  // template from.
  m.LoadTemplates("no such");
  EXPECT_EQ(m.LastProfile(), "Corporate Communications");
  EXPECT_FALSE(m.FileMenu().save);
  EXPECT_FALSE(m.FileMenu().del);
  EXPECT_EQ(m.FileMenu().fromExisting.size(), 6u);
}

TEST_F(EditorLibrary, AnEmptyLibraryDisablesTheListAndAFilledOneEnablesItAgain) {
  // Takes away the folder itself, not just its files, so listing has to cope with a path that does
  // not exist.
  fs::remove_all(library_);
  TemplateEditorModel m(Services());
  m.Start();
  EXPECT_TRUE(m.Profiles().empty());
  EXPECT_FALSE(m.ListEnabled());
  EXPECT_EQ(m.LastProfile(), "");
  EXPECT_TRUE(m.Close(2));  // nothing open: no question
  EXPECT_TRUE(prompter.Questions().empty());
  WriteBytes(library_ / "Mine.xml", Utf16(TemplateText(true)));
  m.LoadTemplates("Mine");
  EXPECT_TRUE(m.ListEnabled());
  EXPECT_EQ(m.LastProfile(), "Mine");
}

// The presentation's tag wins, then the last used template, then the first entry. A tag naming a
// template that is gone falls through to the next choice just as an empty tag does.
TEST_F(EditorLibrary, StartOpensTheTaggedTemplateThenTheLastUsedThenTheFirst) {
  WriteBytes(library_ / "Tagged.xml", Utf16(TemplateText(true)));
  WriteBytes(library_ / "Last.xml", Utf16(TemplateText(true)));
  auto app = ppt::Application::Create();
  presentation_ = ppt::PresentationBuilder(*app).Slide().Build();
  // Stored in lower case on purpose: it still finds Last.xml, and the model then reports the name
  // as the file spells it.
  settings.SaveSetting(plx::names::kApp, "Options", "LastUsedTemplate", "last");
  struct Row {
    const char* tag;
    const char* expected;
  } rows[] = {{"Tagged", "Tagged"}, {"deleted", "Last"}, {"", "Last"}};
  for (const Row& r : rows) {
    // Set before Start, which is where the tag is read. A new model for each row keeps the
    // previous opening from deciding the result.
    SetTag(*presentation_, plx::names::tag::kTessalyTemplate, r.tag);
    TemplateEditorModel m(Services());
    m.Start();
    EXPECT_EQ(m.LastProfile(), r.expected) << r.tag;
    EXPECT_EQ(m.Caption(), std::string("Player Template Builder: ") + r.expected);
  }
  // Both remembered names now hold path separators. They match no listed template, so the first
  // entry opens and no path outside the library is followed.
  settings.SaveSetting(plx::names::kApp, "Options", "LastUsedTemplate", "../etc/passwd");
  SetTag(*presentation_, plx::names::tag::kTessalyTemplate, "a/b");
  TemplateEditorModel m(Services());
  m.Start();
  EXPECT_EQ(m.LastProfile(), "Corporate Communications");
}

TEST_F(EditorLibrary, OpeningSettlesTheMarkAndResetsWhatTheDocumentLacks) {
  std::string noLogo = TemplateText(true);
  const std::size_t from = noLogo.find("<logopanel>");
  // The closing tag is 12 characters long, so the cut takes the whole logo panel and leaves the
  // text around it joined.
  const std::size_t to = noLogo.find("</logopanel>") + 12;
  noLogo.erase(from, to - from);
  // Without its modules: every tool off and its texts empty.
  const std::size_t m0 = noLogo.find("<modules>");
  noLogo.erase(m0, noLogo.find("</modules>") + 10 - m0);
  WriteBytes(library_ / "No Logo.xml", Utf16(noLogo));
  // Opened before No Logo, with the bookmark tool on and a label set. If opening did not reset
  // what a file lacks, these values would still be there after the switch.
  tsy::templates::TemplateDocument withTools = tsy::templates::DefaultTemplateDocument();
  withTools.bookmark.enabled = true;
  withTools.bookmark.labelText = "BOOKMARK";
  WriteBytes(library_ / "A Tools.xml", Utf16(tsy::templates::ComposeTemplate(withTools)));
  fs::copy_file(fs::path(PLX_TEMPLATE_FIXTURES) / "old_full.xml", library_ / "Older.xml");

  TemplateEditorModel m(Services());
  m.LoadTemplates("A Tools");
  EXPECT_TRUE(m.Template().Ticked(Check::Toolbars1));
  EXPECT_EQ(m.Caption(), "Player Template Builder: A Tools");
  EXPECT_FALSE(m.Dirty());
  ASSERT_TRUE(m.SelectByName("No Logo"));
  EXPECT_FALSE(m.Template().Ticked(Check::Panel0));
  EXPECT_FALSE(m.Template().Ticked(Check::Toolbars1));
  EXPECT_EQ(m.Template().texts.gBookmarkLabelText, "");
  // This fixture opens already marked as changed, with the star in the caption, while A Tools
  // opened without it. It comes last because leaving a changed template raises the save question.
  ASSERT_TRUE(m.SelectByName("Older"));
  EXPECT_TRUE(m.Dirty());
  EXPECT_EQ(m.Caption(), "Player Template Builder: Older*");
  // Every opening rewrites the embedded preview's template and reloads the player.
  const std::string preview = ReadText(library_ / "preview" / "data" / "playerproperties.xml");
  // The id 999 marks the template written for the embedded and colour-edit previews; a browser
  // preview does not carry it.
  EXPECT_NE(preview.find("<id> 999 </id>"), std::string::npos);
  EXPECT_NE(preview.find("<colorscheme"), std::string::npos);
  EXPECT_EQ(preview_.loads.size(), 3u);
  EXPECT_TRUE(runner_.Calls().empty());
}

TEST_F(EditorLibrary, AnUnreadableTemplateIsReportedAndTheOpenOneStays) {
  WriteBytes(library_ / "Big.xml", "");
  // Makes the file 16777217 bytes, one more than 16 MiB, without writing that much data. The model
  // must refuse it and leave the file at its size.
  fs::resize_file(library_ / "Big.xml", (16u << 20) + 1);
  TemplateEditorModel m(Services());
  m.LoadTemplates("Tradeshow Loop");
  const int before = m.SelectedIndex();
  EXPECT_FALSE(m.SelectByName("Big"));
  // A failed opening has to put the list back as well, or the selected row and the open template
  // would disagree.
  EXPECT_EQ(m.SelectedIndex(), before);
  EXPECT_EQ(m.LastProfile(), "Tradeshow Loop");
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_NE(Asked()[0].find("could not be read"), std::string::npos);
  EXPECT_EQ(fs::file_size(library_ / "Big.xml"), (16u << 20) + 1);
}

// Walks the three answers in turn. Cancel keeps the open template and its changes, No drops the
// changes and moves on, and Yes saves before moving on.
TEST_F(EditorLibrary, CancelInTheSaveQuestionKeepsTheTemplateAndItsChanges) {
  WriteBytes(library_ / "Mine.xml", Utf16(TemplateText(true)));
  WriteBytes(library_ / "Other.xml", Utf16(TemplateText(true)));
  TemplateEditorModel m(Services());
  m.LoadTemplates("Mine");
  m.Template().SetCheck(Check::Loop, 1);
  EXPECT_EQ(m.Caption(), "Player Template Builder: Mine*");
  prompter.Queue(PromptAnswer::Button(MessageResult::Cancel));
  EXPECT_FALSE(m.SelectByName("Other"));
  EXPECT_EQ(m.LastProfile(), "Mine");
  // The list index must go back with the refused switch, not only the profile name.
  EXPECT_EQ(m.Profiles()[static_cast<std::size_t>(m.SelectedIndex())].name, "Mine");
  EXPECT_TRUE(m.Dirty());
  EXPECT_EQ(Asked().back(), "Do you wish to save the changes made to the template: Mine?");
  // No: the other template opens, the file untouched.
  const std::string before = ReadText(library_ / "Mine.xml");
  prompter.Queue(PromptAnswer::Button(MessageResult::No));
  EXPECT_TRUE(m.SelectByName("Other"));
  EXPECT_EQ(ReadText(library_ / "Mine.xml"), before);
  // Yes: saved, then opened.
  m.Template().SetCheck(Check::Loop, 1);
  prompter.Queue(PromptAnswer::Button(MessageResult::Yes));
  EXPECT_TRUE(m.SelectByName("Mine"));
  // The box was ticked while Other was open, so Yes writes Other.xml, although the switch was to
  // Mine.
  EXPECT_NE(ReadText(library_ / "Other.xml").find("<loop>true</loop>"), std::string::npos);
}

// A save that writes also clears the mark, stores the name as last used and tags the presentation.
// A save with nothing changed does none of this, as the empty setting shows.
TEST_F(EditorLibrary, SaveWritesTagsAndRemembersAndASecondSaveIsByteIdentical) {
  WriteBytes(library_ / "Mine.xml", Utf16(TemplateText(true)));
  auto app = ppt::Application::Create();
  presentation_ = ppt::PresentationBuilder(*app).Slide().Build();
  TemplateEditorModel m(Services());
  m.LoadTemplates("Mine");
  m.Save();  // nothing changed: nothing written
  EXPECT_EQ(Setting("LastUsedTemplate"), "");
  m.Template().SetCheck(Check::ShowTime, 1);
  m.Save();
  EXPECT_FALSE(m.Dirty());
  EXPECT_EQ(m.Caption(), "Player Template Builder: Mine");
  EXPECT_EQ(Setting("LastUsedTemplate"), "Mine");
  EXPECT_EQ(GetTag(*presentation_, plx::names::tag::kTessalyTemplate), "Mine");
  const auto first = plx::ReadFileBytes(library_ / "Mine.xml");
  ASSERT_TRUE(first);
  // The Default scheme shown is written as no block.
  EXPECT_EQ(ReadText(library_ / "Mine.xml").find("<colorscheme"), std::string::npos);
  TemplateEditorModel again(Services());
  again.LoadTemplates("Mine");
  EXPECT_TRUE(again.Template().Ticked(Check::ShowTime));
  // Save skips an unchanged template, so the mark is forced. Otherwise the comparison of bytes
  // would pass without a second write.
  again.MarkChanged();
  again.Save();
  EXPECT_EQ(plx::ReadFileBytes(library_ / "Mine.xml"), first);
}

// Composes a master's text, stores it as an ordinary template and opens that in a second model.
// Equal texts mean that reading loses nothing that composing wrote.
TEST_F(EditorLibrary, EachMasterReadsSavesAndReadsBackTheSame) {
  for (const char* master : {"Corporate Communications", "Tradeshow Loop"}) {
    TemplateEditorModel m(Services());
    m.LoadTemplates(master);
    const std::string text = m.Template().TemplateText(settings);
    WriteBytes(library_ / "Copy.xml", Utf16(text));
    TemplateEditorModel b(Services());
    b.LoadTemplates("Copy");
    EXPECT_EQ(b.Template().TemplateText(settings), text) << master;
  }
}

TEST_F(EditorLibrary, AFailedWriteKeepsTheMarkAndSaysWhy) {
  WriteBytes(library_ / "Mine.xml", Utf16(TemplateText(true)));
  TemplateEditorModel m(Services());
  m.LoadTemplates("Mine");
  m.Template().SetCheck(Check::Loop, 1);
  // A file where the library folder should be: no write can succeed.
  fs::rename(library_, dir.path() / "moved");
  // A plain file now stands at the library's path, so neither the template nor a new folder can be
  // made below it.
  WriteBytes(library_, "not a folder");
  m.Save();
  EXPECT_TRUE(m.Dirty());
  EXPECT_TRUE(m.Caption().ends_with('*'));
  // The last used name is stored after a successful write, so a failed save must leave the setting
  // empty.
  EXPECT_EQ(Setting("LastUsedTemplate"), "");
  ASSERT_FALSE(prompter.Questions().empty());
  EXPECT_NE(Asked().back().find("could not be saved"), std::string::npos);
  prompter.Queue(PromptAnswer::Button(MessageResult::Yes));
  // Even after the answer Yes, a failed save gives 2, the same as Cancel. A caller that goes on
  // only after a save or a No therefore keeps the changes.
  EXPECT_EQ(m.SaveChangesToLastProfile(false), 2);
}

// Saving changes to a master turns into asking for another name. Bad names, master names and a
// declined overwrite each lead back to the name prompt, and a blank name ends it as a cancel.
TEST_F(EditorLibrary, MasterDialogueAsksForAnotherNameAndOpensTheTemplateWritten) {
  WriteBytes(library_ / "Sales.xml", Utf16(TemplateText(true)));
  TemplateEditorModel m(Services());
  m.LoadTemplates("Tradeshow Loop");
  const std::string master = ReadText(library_ / "Tradeshow Loop.xml");
  m.Template().SetCheck(Check::ShowTime, 1);
  prompter.Queue(PromptAnswer::Button(MessageResult::Yes));  // save the changes?
  prompter.Queue(PromptAnswer::Text("a/b"));                 // invalid
  prompter.Queue(PromptAnswer::Button(MessageResult::OK));
  prompter.Queue(PromptAnswer::Text("TRADESHOW loop"));  // a master
  prompter.Queue(PromptAnswer::Button(MessageResult::OK));
  prompter.Queue(PromptAnswer::Text("sales"));              // exists
  prompter.Queue(PromptAnswer::Button(MessageResult::No));  // don't overwrite: ask again
  prompter.Queue(PromptAnswer::Text("   "));                // blank: cancel
  EXPECT_EQ(m.SaveChangesToLastProfile(false), 2);
  EXPECT_TRUE(m.Dirty());
  // Counting from 0, the questions run: save the changes, name prompt, invalid name message, name
  // prompt, master message, and so on. The two messages therefore stand at 2 and 4.
  EXPECT_EQ(Asked()[2], "The filename specified contains invalid characters");
  EXPECT_EQ(Asked()[4], "You cannot overwrite a master template. Please provide another name.");
  EXPECT_EQ(ReadText(library_ / "Tradeshow Loop.xml"), master);

  prompter.Queue(PromptAnswer::Button(MessageResult::Yes));
  // The blanks around the name are dropped and the match ignores case, so this means the existing
  // Sales.xml and leads to the overwrite question.
  prompter.Queue(PromptAnswer::Text(" sales "));
  prompter.Queue(PromptAnswer::Button(MessageResult::Yes));  // overwrite
  // 6 is the result when the changes were saved, against 2 when the caller must stop.
  EXPECT_EQ(m.SaveChangesToLastProfile(false), 6);
  // Where file names ignore case, sales.xml and Sales.xml are one file and equivalent says so.
  // Elsewhere sales.xml must not exist, because the overwrite has to keep the spelling of the
  // listed file.
  EXPECT_FALSE(fs::exists(library_ / "sales.xml") &&
               !fs::equivalent(library_ / "sales.xml", library_ / "Sales.xml"));
  EXPECT_EQ(m.LastProfile(), "Sales");
  EXPECT_TRUE(m.Template().Ticked(Check::ShowTime));
  EXPECT_FALSE(m.Dirty());
  EXPECT_EQ(ReadText(library_ / "Tradeshow Loop.xml"), master);
}

// The new name is written, listed and opened, and becomes the last used one. It stands at the end
// of the list because the other entries are masters.
TEST_F(EditorLibrary, SaveAsUnderANewNameListsAndOpensIt) {
  TemplateEditorModel m(Services());
  m.LoadTemplates("Corporate Communications");
  m.Template().SetCheck(Check::Loop, 1);
  prompter.Queue(PromptAnswer::Text("Fresh"));
  m.SaveAs();
  EXPECT_EQ(m.LastProfile(), "Fresh");
  EXPECT_FALSE(m.Dirty());
  EXPECT_TRUE(m.Template().Ticked(Check::Loop));
  EXPECT_EQ(Names(m).back(), "Fresh");
  EXPECT_EQ(Setting("LastUsedTemplate"), "Fresh");
  prompter.Queue(PromptAnswer::Cancel());
  m.SaveAs();  // cancelled: nothing
  EXPECT_EQ(m.LastProfile(), "Fresh");
}

// A refused name leaves the open template alone. Blank input counts as a cancel and says nothing,
// while the other rows end in a message.
TEST_F(EditorLibrary, NewRefusesBadNamesAndMakesGoodOnes) {
  WriteBytes(library_ / "Sales.xml", Utf16(TemplateText(true)));
  struct Row {
    std::string typed;
    const char* message;  // "" when nothing is said
  } rows[] = {
      {"", ""},
      {"   ", ""},
      {"..", "The filename specified contains invalid characters"},
      {"a/b", "The filename specified contains invalid characters"},
      {std::string("x\x01y"), "The filename specified contains invalid characters"},
      {std::string(300, 'n'), "The filename specified contains invalid characters"},
      {"e-learning course (multi-level)",
       "You cannot overwrite a master template. Please provide another name."},
      {"SALES", "A template with this name already exists!"},
  };
  TemplateEditorModel m(Services());
  m.LoadTemplates("Sales");
  for (const Row& r : rows) {
    // The number asked so far is the base for this row: the name prompt adds one, and a refusal
    // adds a second for its message.
    const std::size_t asked = prompter.Questions().size();
    prompter.Queue(PromptAnswer::Text(r.typed));
    m.New();
    EXPECT_EQ(m.LastProfile(), "Sales") << r.typed;
    const std::vector<std::string> texts = Asked();
    if (*r.message) {
      ASSERT_EQ(texts.size(), asked + 2) << r.typed;
      EXPECT_EQ(texts.back(), r.message) << r.typed;
    } else {
      EXPECT_EQ(texts.size(), asked + 1) << r.typed;
    }
  }
  // The five entries of the fixture plus Sales.xml make 6, so no refused name left a file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(library_), fs::directory_iterator()), 6);
  // The outer blanks go, while the inner blank and the dot stay part of the name.
  prompter.Queue(PromptAnswer::Text(" Brand new.v2 "));
  m.New();
  EXPECT_EQ(m.LastProfile(), "Brand new.v2");
  // "New" can only come from the default template, so the new file was not copied from Sales,
  // which was open.
  EXPECT_EQ(m.Template().texts.gBioTextLabel, "New");
  // From an existing template.
  const auto menu = m.FileMenu();
  const auto from = std::find(menu.fromExisting.begin(), menu.fromExisting.end(), "Sales");
  ASSERT_NE(from, menu.fromExisting.end());
  prompter.Queue(PromptAnswer::Text("Copy of sales"));
  // The menu passes a position in its own list, so the test looks up Sales there first. The label
  // "Bio" then shows that the copy came from Sales.
  m.NewFromExisting(static_cast<std::size_t>(from - menu.fromExisting.begin()));
  EXPECT_EQ(m.LastProfile(), "Copy of sales");
  EXPECT_EQ(m.Template().texts.gBioTextLabel, "Bio");
}

TEST_F(EditorLibrary, NewWithoutTheDefaultTemplateOrAWritableLibraryChangesNothing) {
  TemplateEditorModel m(Services());
  m.LoadTemplates("Tradeshow Loop");
  // Removed after the model has opened a template, so New finds it missing at the moment it is
  // needed.
  fs::remove(addIn_ / "Players 5.0" / "PlayerProperties.xml");
  prompter.Queue(PromptAnswer::Text("One"));
  m.New();
  EXPECT_EQ(Asked().back(), "Error: Could not locate default template.");
  EXPECT_EQ(m.LastProfile(), "Tradeshow Loop");
  // A copy that cannot be written is reported; the list stays.
  const auto menu = m.FileMenu();
  // A folder with something in it takes the place of the new file, so the copy cannot be written.
  // Folders are not listed, so the name itself is still accepted.
  fs::create_directories(library_ / "Two.xml" / "inside");
  prompter.Queue(PromptAnswer::Text("Two"));
  m.NewFromExisting(0);
  EXPECT_NE(Asked().back().find("could not be made"), std::string::npos);
  EXPECT_EQ(m.LastProfile(), "Tradeshow Loop");
}

// A master is refused outright. Another template goes only after Yes, and the first entry then
// opens in its place.
TEST_F(EditorLibrary, DeleteRefusesMastersAsksAndOpensTheFirstEntry) {
  WriteBytes(library_ / "Mine.xml", Utf16(TemplateText(true)));
  TemplateEditorModel m(Services());
  m.LoadTemplates("Corporate Communications");
  m.Delete();
  EXPECT_EQ(Asked().back(), "You cannot delete a master template.");
  m.SelectByName("Mine");
  prompter.Queue(PromptAnswer::Button(MessageResult::No));
  m.Delete();
  EXPECT_TRUE(fs::exists(library_ / "Mine.xml"));
  prompter.Queue(PromptAnswer::Button(MessageResult::Yes));
  m.Delete();
  // The question is still the last thing said, so a successful delete adds no message of its own.
  EXPECT_EQ(Asked().back(), "Do you wish to delete this template: Mine?");
  EXPECT_FALSE(fs::exists(library_ / "Mine.xml"));
  EXPECT_EQ(m.LastProfile(), "Corporate Communications");
  EXPECT_FALSE(m.Dirty());
}

TEST_F(EditorLibrary, ASaveRefusesTextsThePlayerCannotReadNamingTheRows) {
  WriteBytes(library_ / "Mine.xml", Utf16(TemplateText(true)));
  TemplateEditorModel m(Services());
  m.LoadTemplates("Mine");
  const std::string before = ReadText(library_ / "Mine.xml");
  // A bare "<" and a "]]>" are both markup to an XML reader, so they cannot stand in these texts
  // as typed.
  m.Template().texts.gBioTextLabel = "a < b";
  m.Template().texts.gResumeTitle = "x]]>y";
  // The texts are plain fields and writing them does not set the mark, unlike SetCheck. Without
  // this call Save would find nothing to do.
  m.MarkChanged();
  m.Save();
  EXPECT_TRUE(m.Dirty());
  const std::string said = Asked().back();
  // The message uses the names of the editor's rows, not the field names, and leaves out rows
  // whose texts are fine.
  EXPECT_NE(said.find("Bio Button"), std::string::npos);
  EXPECT_NE(said.find("Resume Title"), std::string::npos);
  EXPECT_EQ(said.find("Email Button"), std::string::npos);
  EXPECT_EQ(ReadText(library_ / "Mine.xml"), before);
}

TEST_F(EditorLibrary, TheSchemeShownIsTheSchemeSavedEvenWhenThePlayerNeverLoaded) {
  WriteBytes(library_ / "Mine.xml", Utf16(TemplateText(true)));
  TemplateEditorModel m(Services());
  m.LoadTemplates("Mine");
  // The list starts with Default, then the open template's own scheme as "Assigned:", then the
  // presets. A template without a scheme block has Default assigned, and the assigned entry is the
  // one selected.
  EXPECT_EQ(m.Presets().front(), "Default");
  EXPECT_EQ(m.Presets()[1], "Assigned: Default");
  EXPECT_EQ(m.PresetIndex(), 1);
  EXPECT_TRUE(ColorSchemesMatch(m.gColorSchemeXML(), m.DefaultSchemeXML()));
  m.SelectPreset(2);  // Charcoal
  // The player gets the scheme rebuilt from its values.
  const std::string charcoal =
      ColorSchemePreviewText(ReadColorScheme(tsy::cPresets().GetCharcoalScheme()));
  EXPECT_TRUE(m.Dirty());
  // The embedded player gets the new colours at once, before anything is saved.
  EXPECT_EQ(preview_.colors.back(), charcoal);
  m.Save();
  EXPECT_NE(ReadText(library_ / "Mine.xml").find("<schemename>charcoal"), std::string::npos);
  // The list is rebuilt with the saved scheme as the template's own, and shows it.
  EXPECT_EQ(m.Presets()[1], "Assigned: Charcoal");
  EXPECT_EQ(m.PresetIndex(), 1);
  EXPECT_EQ(preview_.colors.back(), charcoal);
  EXPECT_FALSE(m.Dirty());
  TemplateEditorModel again(Services());
  // A second model reads the file afresh, which shows that the scheme was stored in the template
  // and not just held in memory.
  again.LoadTemplates("Mine");
  EXPECT_NE(again.Presets()[1].find("Assigned: Charcoal"), std::string::npos);
  // A block without its closing tag is dropped: the Default scheme stands for it.
  tsy::templates::TemplateDocument cut = tsy::templates::DefaultTemplateDocument();
  // Places the broken block straight into the composed text. The model must then report no
  // assigned scheme, and the next save must not write the fragment back.
  cut.header.afterBuiltins = "<colorscheme version=\"1\"><x>";
  WriteBytes(library_ / "Cut.xml", Utf16(tsy::templates::ComposeTemplate(cut)));
  again.LoadTemplates("Cut");
  ASSERT_EQ(again.LastProfile(), "Cut");
  EXPECT_EQ(again.AssignedSchemeXML(), "");
  again.MarkChanged();
  again.Save();
  EXPECT_EQ(ReadText(library_ / "Cut.xml").find("<colorscheme"), std::string::npos);
}

TEST_F(EditorLibrary, PreviewFillsThePagesWithThePublishEscaping) {
  // The name holds a tag, an ampersand and quotes, and it becomes the page title, so each of them
  // has to be escaped.
  WriteBytes(library_ / "A <b> & \"c\".xml", Utf16(TemplateText(true)));
  TemplateEditorModel m(Services());
  m.LoadTemplates("A <b> & \"c\"");
  ASSERT_EQ(m.LastProfile(), "A <b> & \"c\"");
  settings.SaveSetting(plx::names::kApp, "Options", "PlayerImageQuality", "1");
  m.Template().SetCheck(Check::Launch, 1);
  m.Template().SetCheck(Check::Resize, 2);
  m.Preview(PreviewKind::Browser);
  const std::string player = *plx::ReadTextFile(library_ / "preview" / "player.html");
  const std::string launcher = *plx::ReadTextFile(library_ / "preview" / "launcher.html");
  EXPECT_EQ(player.find("<b>"), std::string::npos);
  // 65 is the code of "A", so even a plain letter is written as a numeric reference.
  EXPECT_NE(player.find("<title>&#65;"), std::string::npos);
  EXPECT_NE(player.find("q=high"), std::string::npos);
  EXPECT_NE(player.find("fill=false opt=true scale=false lms=false wo=false"), std::string::npos);
  // Either 6c6c6c or another quoted value is accepted here. The colours are checked by value in
  // PreviewPlaceholdersByValue.
  EXPECT_NE(player.find("bg=\"6c6c6c\"") == std::string::npos ? player.find("bg=\"") : 0u,
            std::string::npos);
  EXPECT_NE(launcher.find("r=false c=true"), std::string::npos);
  // Takes 15 characters of the id from the player page and looks for them in the launcher page,
  // since both must name the same presentation.
  const std::string id = player.substr(player.find("id=") + 3, 15);
  EXPECT_NE(launcher.find("id=" + id), std::string::npos);
  // The author's preview opens the launch page in the browser, by argument
  // vector, through the loopback server of the preview folder.
  ASSERT_EQ(runner_.Calls().size(), 1u);
  ASSERT_EQ(runner_.Calls()[0].request.argv.size(), 2u);
  EXPECT_EQ(runner_.Calls()[0].request.argv[0], "xdg-open");
  EXPECT_TRUE(runner_.Calls()[0].request.argv[1].ends_with("/launcher.html"));
  const std::string data = ReadText(library_ / "preview" / "data" / "playerproperties.xml");
  // The author's browser preview gets an id of its own, not the 999 of the embedded kind.
  EXPECT_EQ(data.find("<id> 999 </id>"), std::string::npos);
  // Embedded and colour-edit previews: no browser, the colour editor, no resume prompt.
  m.Template().SetCheck(Check::Resume, 1);
  // With Resume ticked, the preview's template must still turn the shared object off. The call
  // count after the loop stays at 1, so neither kind started a browser.
  for (PreviewKind kind : {PreviewKind::Embedded, PreviewKind::ColorEdit}) {
    m.Preview(kind);
    const std::string copy = ReadText(library_ / "preview" / "data" / "playerproperties.xml");
    EXPECT_NE(copy.find("<id> 999 </id>"), std::string::npos);
    EXPECT_NE(copy.find("<UseSharedObj>false"), std::string::npos);
  }
  EXPECT_EQ(runner_.Calls().size(), 1u);
}

TEST_F(EditorLibrary, TheAuthorsPreviewIsServedOnTheLoopbackNotOpenedAsAFile) {
  WriteBytes(library_ / "Mine.xml", Utf16(TemplateText(true)));
  TemplateEditorModel m(Services());
  m.LoadTemplates("Mine");
  // With Launch off, the address ends in player.html instead of the launcher page.
  m.Template().SetCheck(Check::Launch, 0);
  m.Preview(PreviewKind::Browser);
  ASSERT_EQ(runner_.Calls().size(), 1u);
  const std::vector<std::string> argv = runner_.Calls()[0].request.argv;
  ASSERT_EQ(argv.size(), 2u);
  EXPECT_EQ(argv[0], "xdg-open");
  EXPECT_TRUE(argv[1].starts_with("http://127.0.0.1:")) << argv[1];
  EXPECT_TRUE(argv[1].ends_with("/player.html")) << argv[1];
  // The browser gets the filled page and the preview's template from the server.
  const auto [status, page] = HttpGet(argv[1]);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(page, *plx::ReadTextFile(library_ / "preview" / "player.html"));
  EXPECT_EQ(page.find("__TITLE__"), std::string::npos) << page;  // the filled page
  // Cutting off the page name leaves the server's root with its port, from which the other
  // addresses are built.
  const std::string base = argv[1].substr(0, argv[1].size() - std::string("player.html").size());
  const auto [dataStatus, data] = HttpGet(base + "data/playerproperties.xml");
  EXPECT_EQ(dataStatus, 200);
  // Compared as raw bytes, so the server must send the UTF-16 template without converting it.
  EXPECT_EQ(data, plx::ReadFileBytes(library_ / "preview" / "data" / "playerproperties.xml"));
  // A second press uses the same server; the launch page when it is ticked.
  m.Template().SetCheck(Check::Launch, 1);
  m.Preview(PreviewKind::Browser);
  ASSERT_EQ(runner_.Calls().size(), 2u);
  // The same base includes the same port, which shows that the second press did not start a server
  // elsewhere.
  EXPECT_EQ(runner_.Calls()[1].request.argv[1], base + "launcher.html");
  EXPECT_EQ(HttpGet(base + "launcher.html").first, 200);
}

TEST_F(EditorLibrary, TheEmbeddedPreviewFollowsUnsavedOptionAndLabelChanges) {
  WriteBytes(library_ / "Mine.xml", Utf16(TemplateText(true, "Bio")));
  TemplateEditorModel m(Services());
  m.LoadTemplates("Mine");
  const fs::path data = library_ / "preview" / "data" / "playerproperties.xml";
  // Opening the template already loaded the player once, so the later counts start from 1.
  ASSERT_EQ(preview_.loads.size(), 1u);
  // Nothing changed: the player is not loaded again.
  EXPECT_FALSE(m.RefreshEmbeddedPreview());
  EXPECT_EQ(preview_.loads.size(), 1u);
  // A separate model reads the preview's file, so the check sees what the player would get and not
  // what the editor holds in memory.
  tsy::templates::TemplateModel shown(tsy::templates::TemplateRules::Editor());
  shown.ParseTemplateXML(data);
  ASSERT_TRUE(shown.Ticked(Check::Panel0));
  // An option and a label changed and not saved reach the preview's template
  // and the player is loaded again; the template file stays as saved.
  m.Template().SetCheck(Check::Panel0, 0);
  m.Template().texts.gBioTextLabel = "Unsaved bio";
  m.MarkChanged();
  EXPECT_TRUE(m.RefreshEmbeddedPreview());
  EXPECT_EQ(preview_.loads.size(), 2u);
  tsy::templates::TemplateModel again(tsy::templates::TemplateRules::Editor());
  again.ParseTemplateXML(data);
  EXPECT_FALSE(again.Ticked(Check::Panel0));
  EXPECT_EQ(again.texts.gBioTextLabel, "Unsaved bio");
  EXPECT_NE(ReadText(data).find("<id> 999 </id>"), std::string::npos);  // still the embedded kind
  EXPECT_NE(ReadText(library_ / "Mine.xml").find("Bio"), std::string::npos);
  EXPECT_TRUE(m.Dirty());
  // The template is still unsaved, yet nothing has changed since the last refresh. The comparison
  // is with what was last shown, not with the saved file.
  EXPECT_FALSE(m.RefreshEmbeddedPreview());
  EXPECT_TRUE(runner_.Calls().empty());  // no browser
}

TEST_F(EditorLibrary, PreviewPlaceholdersByValue) {
  // Size 1 gives opt=true, size 2 gives fill=true and size 0 gives neither. Scale 0 gives
  // scale=true and 1 gives false. A colour loses its 0x and keeps its digits in order, and a value
  // that is not hex leaves the quotes empty.
  struct Row {
    int size, scale;
    std::string scheme;  // htmlBgColor value, or "-" for none
    const char* expected;
  } rows[] = {
      {0, 0, "0x112233", "fill=false opt=false scale=true lms=false wo=false bg=\"112233\""},
      {2, 1, "-", "fill=true opt=false scale=false lms=false wo=false bg=\"\""},
      {1, 0, "<script>x</script>", "fill=false opt=true scale=true lms=false wo=false bg=\"\""},
      {1, 1, "0xGG0000", "fill=false opt=true scale=false lms=false wo=false bg=\"\""},
  };
  WriteBytes(library_ / "Mine.xml", Utf16(TemplateText(true)));
  for (const Row& r : rows) {
    std::string scheme = tsy::cPresets().GetCharcoalScheme();
    const std::size_t a = scheme.find("<htmlBgColor>");
    // The closing tag is 14 characters long, so the whole element is replaced. For "-" it is
    // removed, which tests a scheme without a page colour.
    const std::size_t b = scheme.find("</htmlBgColor>") + 14;
    scheme.replace(a, b - a, r.scheme == "-" ? "" : "<htmlBgColor>" + r.scheme + "</htmlBgColor>");
    TemplateEditorModel m(Services());
    m.LoadTemplates("Mine");
    m.SchemeEdited(scheme);
    tsy::templates::TemplateModel& t = m.Template();
    // The lists' indexes are set as a template read them.
    std::string text = t.TemplateText(settings);
    // Relies on the composed text holding size 1 and scale 1. If those defaults changed,
    // ReplaceAll would find nothing and the rows would all run with the same values.
    text = plx::ReplaceAll(text, "<size>1</size>", "<size>" + std::to_string(r.size) + "</size>");
    text =
        plx::ReplaceAll(text, "<scale>1</scale>", "<scale>" + std::to_string(r.scale) + "</scale>");
    t.ParseTemplateText(text);
    m.Preview(PreviewKind::ColorEdit);
    const std::string player = *plx::ReadTextFile(library_ / "preview" / "player.html");
    EXPECT_NE(player.find(r.expected), std::string::npos) << player;
    EXPECT_EQ(player.find("<script>"), std::string::npos);
  }
}

// Values that were never chosen stay as their placeholders instead of turning into false. The
// colour differs: it falls back to 6c6c6c unless the caller empties the fallback too.
TEST(PlayerPages, AListWithoutChoiceLeavesItsPlaceholders) {
  tsy::PlayerPageValues v;
  v.title = "x";
  const std::string page = tsy::FillPlayerPagePlaceholders(kPage, v);
  EXPECT_NE(page.find("fill=__FILLSCREEN__ opt=__RESIZEOPTIMAL__ scale=__SCALESWF__"),
            std::string::npos);
  EXPECT_NE(page.find("bg=\"6c6c6c\""), std::string::npos);
  v.fallbackColor = "";
  EXPECT_NE(tsy::FillPlayerPagePlaceholders(kPage, v).find("bg=\"\""), std::string::npos);
}

TEST_F(EditorLibrary, WithoutThePreviewDataFolderTheMessageNamesIt) {
  WriteBytes(library_ / "Mine.xml", Utf16(TemplateText(true)));
  // The rest of the preview folder stays, so the pages can still be written. The message has to
  // name the missing data folder with its trailing slash, and no browser may start.
  fs::remove_all(library_ / "preview" / "data");
  TemplateEditorModel m(Services());
  m.LoadTemplates("Mine");  // the opening's own press says so too
  m.Preview(PreviewKind::Browser);
  EXPECT_EQ(Asked().back(), "Error: Could not locate preview folder - " +
                                (library_ / "preview" / "data").string() + "/");
  EXPECT_TRUE(fs::exists(library_ / "preview" / "player.html"));
  EXPECT_TRUE(runner_.Calls().empty());
}

// The page number given to Close is stored only when the closing goes through. The template's name
// is remembered even when its changes were dropped with No.
TEST_F(EditorLibrary, CloseAsksAboutChangesAndRemembersInPublishMode) {
  WriteBytes(library_ / "Mine.xml", Utf16(TemplateText(true)));
  TemplateEditorModel m(Services());
  m.Start();
  // The name matches without regard to case and replaces the template that Start opened.
  m.OpenForPublish("mine");
  EXPECT_EQ(m.LastProfile(), "Mine");
  m.Template().SetCheck(Check::Loop, 1);
  prompter.Queue(PromptAnswer::Button(MessageResult::Cancel));
  EXPECT_FALSE(m.Close(3));
  EXPECT_EQ(Setting("LastTemplatePage"), "");
  prompter.Queue(PromptAnswer::Button(MessageResult::No));
  EXPECT_TRUE(m.Close(3));
  EXPECT_EQ(Setting("LastTemplatePage"), "3");
  EXPECT_EQ(Setting("LastUsedTemplate"), "Mine");
  // Reads back the page stored by the Close above, so the next opening can begin there.
  EXPECT_EQ(m.StartPage(), 3);
}

TEST_F(EditorLibrary, EditorRulesDifferFromTheMigrationsWhereTheyShould) {
  TemplateEditorModel m(Services());
  m.LoadTemplates("Corporate Communications");
  tsy::templates::TemplateModel& t = m.Template();
  t.SetCheck(Check::Panel1, 0);
  // Turned off first so that this is a real change from off to on, which is what ticks the three
  // boxes that belong to it.
  t.SetCheck(Check::Panel1, 1);
  EXPECT_TRUE(t.Ticked(Check::Panel2) && t.Ticked(Check::Panel3) && t.Ticked(Check::Panel4));
  // The logo panel writes its height first.
  const std::string text = t.TemplateText(settings);
  EXPECT_LT(text.find("<height>"), text.find("<width>"));
  // The font setting is read when the text is composed, so the same model gives a different text
  // without being opened again.
  settings.SaveSetting(plx::names::kApp, "Options", "DeviceFontType", "1");
  EXPECT_NE(t.TemplateText(settings).find("<usedevicefont>false</usedevicefont>"),
            std::string::npos);
  // Launching ticks no-controls once after an opening, not every time.
  t.SetCheck(Check::Launch, 0);
  t.SetCheck(Check::Launch, 1);
  // Unticked by hand after the first launch tick. The second tick of Launch must leave this choice
  // alone.
  t.SetCheck(Check::NoCtrls, 0);
  t.SetCheck(Check::Launch, 0);
  t.SetCheck(Check::Launch, 1);
  EXPECT_FALSE(t.Ticked(Check::NoCtrls));
}

}  // namespace
}  // namespace authoring

namespace authoring {
namespace {

// Every master the data folder ships and every older fixture: opened, saved
// by the editor, opened again: the same state, and a second save writes the
// same bytes.
TEST(ShippedTemplates, ReadSaveReadIsStableAndTheMastersDiffer) {
  namespace fs = std::filesystem;
  authoring::testing::AuthorWorld world("tmodel-ship");
  // Binds the world's members in the order they are declared, so adding or moving one there breaks
  // this line.
  auto& [root, settings, prompter] = world;
  const fs::path addIn = root.path() / "addin";
  fs::create_directories(addIn);
  fs::copy(fs::path(PLX_DATA_BUILD_DIR) / "templates", addIn / "templates",
           fs::copy_options::recursive);
  fs::copy(fs::path(PLX_DATA_BUILD_DIR) / "color schemes", addIn / "color schemes",
           fs::copy_options::recursive);
  // The prefix keeps a fixture's name from meeting that of a master or of another shipped
  // template.
  for (const auto& e : fs::directory_iterator(PLX_TEMPLATE_FIXTURES)) {
    if (e.path().extension() == ".xml")
      fs::copy_file(e.path(), addIn / "templates" / ("Fixture " + e.path().filename().string()));
  }
  plx::FakeProcessRunner runner;
  TemplateEditorServices s;
  s.settings = &settings;
  s.prompter = &prompter;
  s.library.settings = &settings;
  s.library.addInFolder = [&addIn] { return addIn; };
  s.addInFolder = addIn;
  s.runner = &runner;
  TemplateEditorModel m(s);
  m.LoadTemplates("");
  // Four masters and at least eleven fixtures. The check guards against a run that passes because
  // the folders were nearly empty.
  ASSERT_GE(m.Profiles().size(), 4u + 11u);
  std::set<std::string> masters;
  for (const ProfileEntry& e : m.Profiles()) {
    ASSERT_TRUE(m.SelectByName(e.name)) << e.name;
    const std::string first = m.Template().TemplateText(settings);
    // A set drops equal texts, so four entries at the end mean that no two masters read the same.
    if (e.master) masters.insert(first);
    if (!e.master) {
      m.MarkChanged();
      m.Save();
      // A save that went through clears the mark, so a mark still set means it was refused. One
      // fixture may end here, and its message must be the last one shown.
      if (m.Dirty()) {
        // Markup in its texts: refused, naming the rows, nothing written.
        EXPECT_EQ(e.name, "Fixture old_markup");
        EXPECT_TRUE(prompter.Questions().back().text.starts_with("The template cannot be saved"));
        prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::No));  // leaving it
        continue;
      }
      const auto bytes = plx::ReadFileBytes(addIn / "templates" / (e.name + ".xml"));
      TemplateEditorModel again(s);
      again.LoadTemplates(e.name);
      EXPECT_FALSE(again.Dirty()) << e.name;
      const std::string saved = ReadText(addIn / "templates" / (e.name + ".xml"));
      // What the second model composes must equal the file it has just read, so reading and
      // writing agree before the bytes are compared.
      EXPECT_EQ(again.Template().TemplateText(settings), saved) << e.name;
      again.MarkChanged();
      again.Save();
      EXPECT_EQ(plx::ReadFileBytes(addIn / "templates" / (e.name + ".xml")), bytes) << e.name;
    }
  }
  EXPECT_EQ(masters.size(), 4u);
  EXPECT_TRUE(prompter.Mismatches().empty());
}

}  // namespace
}  // namespace authoring

namespace authoring {
namespace {

// Files of every kind open without a crash, a hang or a write: defaults or
// a message.
TEST_F(EditorLibrary, BadTemplateFilesOpenAsDefaultsOrAreReported) {
  // Swaps the value of the size element and leaves the rest of a good template as it is, so a row
  // tests just that number.
  auto withSize = [](const std::string& size) {
    return plx::ReplaceAll(TemplateText(true), "<size>1</size>", "<size>" + size + "</size>");
  };
  struct Row {
    const char* name;
    // The binary rows give their length because they contain zero bytes, where a plain C string
    // would end.
    std::string bytes;
    bool opens;
    // A file without a size gives 0. The value 1.6 is rounded to 2, while 7 and -1 are outside the
    // list and give 1.
    int browserSize;  // -2: not checked
  } rows[] = {
      {"Empty", "", true, 0},
      {"Binary", std::string("\x00\xff\xfe\x01\x02<\x00", 7) + std::string(300, '\x9c'), true, 0},
      {"Odd", std::string("\xff\xfe<\x00p\x00l", 7), true, 0},
      {"Unknown words",
       Utf16(plx::ReplaceAll(TemplateText(true), "<expandmode>ExpandOn", "<expandmode>sideways")),
       true, -2},
      {"Size 1.6", Utf16(withSize("1.6")), true, 2},
      {"Size 7", Utf16(withSize("7")), true, 1},
      {"Size -1", Utf16(withSize("-1")), true, 1},
      {"Markup",
       Utf16(plx::ReplaceAll(TemplateText(true), "<biotextlabel>Bio", "<biotextlabel><b>Bio")),
       true, -2},
  };
  for (const Row& r : rows) WriteBytes(library_ / (std::string(r.name) + ".xml"), r.bytes);
  // Opening a pipe that has no writer would block, so it must be kept out of the list by its file
  // type, though its name fits.
  mkfifo((library_ / "Fifo.xml").c_str(), 0600);
  TemplateEditorModel m(Services());
  m.LoadTemplates("");
  for (const ProfileEntry& e : m.Profiles()) EXPECT_NE(e.name, "Fifo");
  for (const Row& r : rows) {
    const auto before = plx::ReadFileBytes(library_ / (std::string(r.name) + ".xml"));
    EXPECT_EQ(m.SelectByName(r.name), r.opens) << r.name;
    EXPECT_EQ(m.LastProfile(), r.name);
    // Values that had to be replaced by defaults do not count as changes. Otherwise just looking
    // at a damaged file would raise the save question.
    EXPECT_FALSE(m.Dirty()) << r.name;
    if (r.browserSize != -2) {
      EXPECT_EQ(m.Template().ComboIndex(tsy::templates::Combo::BrowserSize), r.browserSize)
          << r.name;
    }
    EXPECT_EQ(plx::ReadFileBytes(library_ / (std::string(r.name) + ".xml")), before) << r.name;
  }
  // A listed file that went away opens as an empty document.
  fs::remove(library_ / "Empty.xml");
  m.SelectByName("Tradeshow Loop");
  EXPECT_TRUE(m.SelectByName("Empty"));
  // These are the values of an empty document, the shortcuts on and looping off, not those of the
  // template that was open before.
  EXPECT_TRUE(m.Template().Ticked(Check::EnableShortcuts));
  EXPECT_FALSE(m.Template().Ticked(Check::Loop));
  EXPECT_EQ(m.Template().texts.flow.locked.title, "");
  EXPECT_TRUE(prompter.Questions().empty());
}

}  // namespace
}  // namespace authoring

namespace authoring {
namespace {

// Start opens Mine from the setting, and a name that is blank, malformed or not listed leaves it
// open. The master's name in capitals does find its entry.
TEST_F(EditorLibrary, TheHandOffMatchesListedNamesOnly) {
  WriteBytes(library_ / "Mine.xml", Utf16(TemplateText(true)));
  settings.SaveSetting(plx::names::kApp, "Options", "LastUsedTemplate", "mine");
  struct Row {
    std::string name;
    const char* opens;
  } rows[] = {{"", "Mine"},
              {"   ", "Mine"},
              {"..", "Mine"},
              {"a/b", "Mine"},
              {"x\x01y", "Mine"},
              {std::string(300, 'n'), "Mine"},
              {"TRADESHOW LOOP", "Tradeshow Loop"},
              {"Mine.xml", "Mine"}};
  for (const Row& r : rows) {
    TemplateEditorModel m(Services());
    m.Start();
    m.OpenForPublish(r.name);
    EXPECT_EQ(m.LastProfile(), r.opens) << r.name;
    // Publish mode is set in every row, whether or not the name was found.
    EXPECT_TRUE(m.PublishMode());
  }
  // Five entries from the fixture and Mine.xml make 6, so no name handed over was turned into a
  // file.
  EXPECT_EQ(std::distance(fs::directory_iterator(library_), fs::directory_iterator()), 6);
}

}  // namespace
}  // namespace authoring

namespace authoring {
namespace {

TEST_F(EditorLibrary, TheLastViewStaysAndTabsMoveKeepingTheirTicks) {
  tsy::templates::TemplateDocument slideOnly = tsy::templates::DefaultTemplateDocument();
  // Leaves the third view as the only one offered, which sets up the refusal below.
  slideOnly.modes = {3, false, false, true};
  WriteBytes(library_ / "Slide Only.xml", Utf16(tsy::templates::ComposeTemplate(slideOnly)));
  TemplateEditorModel m(Services());
  m.LoadTemplates("Slide Only");
  tsy::templates::TemplateModel& t = m.Template();
  using tsy::templates::List;
  ASSERT_EQ(t.ModeDefaultEntries(), std::vector<std::string>{"Slide only"});
  // Unticking the only offered view is refused with the message.
  t.SetListCurrent(List::Display, 2);
  t.SetListTick(List::Display, 2, false);
  EXPECT_TRUE(t.GetList(List::Display).entries[2].ticked);
  EXPECT_TRUE(t.Ticked(Check::Modes2));
  EXPECT_EQ(Asked().back(), "You need to select at least one display mode.");
  // Clearing the box by code is kept from taking the last view too.
  t.SetCheck(Check::Modes2, 0);
  EXPECT_TRUE(t.Ticked(Check::Modes2));

  m.LoadTemplates("Corporate Communications");
  tsy::templates::TemplateModel& c = m.Template();
  // This is a copy, not a reference, because the move below reorders the model's own entries.
  const auto before = c.GetList(List::Tabs).entries;
  ASSERT_GE(before.size(), 2u);
  c.SetListCurrent(List::Tabs, 0);
  EXPECT_FALSE(c.MoveTab(true));  // the first cannot move up
  EXPECT_TRUE(c.MoveTab(false));
  // Whole entries are compared, so the ticks must travel with their tabs. The current row follows
  // the moved tab from 0 to 1, and the move marks the template as changed.
  EXPECT_EQ(c.GetList(List::Tabs).entries[1], before[0]);
  EXPECT_EQ(c.GetList(List::Tabs).entries[0], before[1]);
  EXPECT_EQ(c.GetList(List::Tabs).current, 1);
  EXPECT_TRUE(m.Dirty());
}

}  // namespace
}  // namespace authoring
