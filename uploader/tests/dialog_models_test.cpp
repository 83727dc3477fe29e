/*
 * Drives the logic behind the dialogs without opening a window: method calls stand for clicks, and
 * messages land in a scripted prompter. The account list gets a callback in place of the nested
 * edit dialog, and it keeps a sorted view apart from the order in which the accounts are held. The
 * folder browser talks to the fake hosting server, whose folders and failures a test can change
 * between two expansions.
 */
#include "uploader/dialog_models.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ui/scripted_prompter.h"
#include "uploader/tests/test_world.h"

namespace uploader::testing {
namespace {

using ::testing::ElementsAre;

// Caption and text are joined in the order asked, so one match checks wording, count and order
// together.
std::vector<std::string> Said(const plx::ScriptedPrompter& p) {
  std::vector<std::string> out;
  for (const auto& q : p.Questions()) out.push_back(q.caption + ": " + q.text);
  return out;
}

TEST(EditAccountModel, AddressesGetHttpsAndUnsafeOnesAreRefused) {
  struct Case {
    std::string typed;
    std::string kept;  // "" when refused
    std::string said;
  };
  // An empty kept address means that Ok must refuse. An accepted one keeps its capitals as typed,
  // so "HTTPS" stays as it is.
  const std::vector<Case> cases = {
      {"", "", "Uploader: Server URL is required"},
      {"   ", "", "Uploader: Server URL is required"},
      {"portal.example", "https://portal.example", ""},
      // Never downgraded, whatever the capitals.
      {"https://portal.example", "https://portal.example", ""},
      {"HTTPS://portal.example", "HTTPS://portal.example", ""},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080", ""},
      {"http://portal.example", "",
       "Uploader: This server address cannot be used: plain http:// is used only on this "
       "computer; use an https:// address."},
      {"ftp://portal.example", "",
       "Uploader: This server address cannot be used: only https:// addresses can be used: "
       "ftp://portal.example."},
  };
  for (const Case& c : cases) {
    plx::ScriptedPrompter prompter;
    EditAccountModel m({c.typed, "ann", "pw"}, prompter);
    const bool ok = m.Ok();
    EXPECT_EQ(ok, !c.kept.empty()) << c.typed;
    if (ok) {
      EXPECT_EQ(m.account, (SavedAccount{c.kept, "ann", "pw"})) << c.typed;
      EXPECT_EQ(m.Server(), c.kept);
      // An accepted address asks nothing, while a refused one leaves exactly one message.
      EXPECT_TRUE(prompter.Questions().empty());
    } else {
      EXPECT_THAT(Said(prompter), ElementsAre(c.said)) << c.typed;
    }
  }
}

TEST(EditAccountsModel, EditKeepsTheListPositionOfReverseSortedEntries) {
  // The list shows "a" before "z", the accounts are held "z" then "a".
  EditAccountsModel m({{"https://z.example", "zed", ""}, {"https://a.example", "ann", ""}},
                      [](const SavedAccount& a) {
                        // The account arrives const, so a changed copy is returned, as if the user
                        // had altered the address and pressed OK.
                        SavedAccount b = a;
                        b.server = "https://b.example";
                        return std::optional<SavedAccount>(b);
                      });
  m.Open();
  EXPECT_THAT(m.entries, ElementsAre("https://a.example", "https://z.example"));
  EXPECT_EQ(m.selected, 0);
  // Row 1 shows "z", which is held at index 0. An edit that took the row for an index would change
  // "a" instead.
  m.Select(1);
  m.Edit();
  EXPECT_THAT(m.entries, ElementsAre("https://a.example", "https://b.example"));
  EXPECT_EQ(m.selected, 1);
  EXPECT_EQ(m.accounts[0].server, "https://b.example");
}

// Add uses the same callback as Edit, so the counter covers both.
TEST(EditAccountsModel, AddDeleteAndNothingWithoutASelection) {
  int edits = 0;
  EditAccountsModel m({{"https://b.example", "bob", ""}}, [&](const SavedAccount&) {
    ++edits;
    return std::optional<SavedAccount>(SavedAccount{"https://b.example", "abe", "pw"});
  });
  m.Open();
  m.Add();
  // Two accounts of one server now show their users.
  EXPECT_THAT(m.entries, ElementsAre("https://b.example : abe", "https://b.example : bob"));
  // The new account is held second but sorts first, and the selection follows it to its row.
  EXPECT_EQ(m.selected, 0);
  // Row 1 is now "bob", held at index 0, so the deletion has to go through the sorted order too.
  m.Select(1);
  m.Delete();
  EXPECT_EQ(m.accounts, (AccountList{{"https://b.example", "abe", "pw"}}));
  EXPECT_EQ(m.selected, -1);
  m.Edit();
  m.Delete();
  // The count is still the one from Add: with nothing selected, Edit did not reach the callback.
  EXPECT_EQ(edits, 1);
  EXPECT_EQ(m.accounts.size(), 1u);
}

// The tree is Repository with Courses and Archive below it, and Safety inside Courses.
struct BrowserWorld : ServerWorld {
  BrowserWorld() {
    server.Configure([](HostingState& s) {
      s.folders = {{"f-root", "Repository", ""},
                   {"f-a", "Courses", "f-root"},
                   {"f-b", "Archive", "f-root"},
                   {"f-a1", "Safety", "f-a"}};
    });
  }
  plx::ScriptedPrompter prompter;
  HostingClient client = Client();
  FolderBrowserModel Browser(const std::string& password = "s3cret") {
    return FolderBrowserModel(client, Url(), "alice", password, prompter);
  }
};

// Children are indexes into the one flat list that items() returns.
std::vector<std::string> ChildNames(const FolderBrowserModel& m, int item) {
  std::vector<std::string> out;
  for (int c : m.items()[item].children) out.push_back(m.items()[c].text);
  return out;
}

TEST(FolderBrowserModel, TheRootOpensWithItsChildrenLoadedAtEveryExpansion) {
  BrowserWorld w;
  FolderBrowserModel m = w.Browser();
  ASSERT_TRUE(m.Open());
  const int root = m.root();
  EXPECT_EQ(m.items()[root].text, "Repository");
  EXPECT_TRUE(m.items()[root].expanded);
  EXPECT_EQ(m.items()[root].image, 1);
  EXPECT_THAT(ChildNames(m, root), ElementsAre("Courses", "Archive"));
  const int courses = m.items()[root].children[0];
  // Each child shows a placeholder until it is expanded.
  EXPECT_THAT(ChildNames(m, courses), ElementsAre("..."));
  // The placeholder is an item but not a folder, so selecting it leaves no folder id.
  m.Select(m.items()[courses].children[0]);
  EXPECT_EQ(m.selectedFolderId, "");
  m.Expanded(courses);
  EXPECT_THAT(ChildNames(m, courses), ElementsAre("Safety"));
  m.Collapsed(courses);
  EXPECT_EQ(m.items()[courses].image, 0);
  w.server.Configure([](HostingState& s) { s.folders.push_back({"f-a2", "Fire", "f-a"}); });
  // The second expansion asks the server again; a list remembered from the first would lack
  // "Fire".
  m.Expanded(courses);
  EXPECT_THAT(ChildNames(m, courses), ElementsAre("Safety", "Fire"));
  // One call loaded the root's children on opening, and Courses was expanded twice.
  EXPECT_EQ(m.childCalls, 3);
  // A folder without child folders has no children after its expansion.
  const int archive = m.items()[root].children[1];
  m.Expanded(archive);
  EXPECT_TRUE(m.items()[archive].children.empty());
  EXPECT_FALSE(m.Ok());
  EXPECT_THAT(Said(w.prompter), ElementsAre("Uploader: You must select a folder."));
  m.Select(courses);
  EXPECT_TRUE(m.Ok());
  EXPECT_EQ(m.selectedFolderId, "f-a");
}

// In the second title, 1f4 is 500 in hexadecimal, the HTTP status named in the text.
TEST(FolderBrowserModel, AFailedRootCallNamesItsCodeInTheTitle) {
  BrowserWorld w;
  FolderBrowserModel wrong = w.Browser("wrong");
  EXPECT_FALSE(wrong.Open());
  EXPECT_THAT(Said(w.prompter),
              ElementsAre("Upload Content (80004005): Invalid login information. Check your "
                          "login credentials or contact your administrator."));
  w.server.Configure(
      [](HostingState& s) { s.misbehave["GetRootFolderInfo"] = Misbehaviour::ServerError; });
  // A prompter of its own keeps the first failure's message out of the second check.
  plx::ScriptedPrompter p2;
  FolderBrowserModel broken(w.client, w.Url(), "alice", "s3cret", p2);
  EXPECT_FALSE(broken.Open());
  EXPECT_THAT(Said(p2), ElementsAre("Upload Content (801901f4): The server answered with HTTP "
                                    "status 500."));
}

TEST(FolderBrowserModel, AFailedChildCallLeavesTheFolderWithoutChildren) {
  BrowserWorld w;
  FolderBrowserModel m = w.Browser();
  ASSERT_TRUE(m.Open());
  // Set after Open, because opening also loads the root's children through this operation.
  w.server.Configure(
      [](HostingState& s) { s.misbehave["GetChildFolders"] = Misbehaviour::Malformed; });
  const int courses = m.items()[m.root()].children[0];
  m.Expanded(courses);
  // The placeholder must go even when the call fails, or it would pass for a child.
  EXPECT_TRUE(m.items()[courses].children.empty());
  EXPECT_THAT(
      Said(w.prompter),
      ElementsAre("Uploader: Error contacting web service\n\nThe server's answer is not XML."));
}

// The leading slash and the root's name may be left out, and "safety" finds "Safety".
TEST(FolderBrowserModel, AFolderByItsPath) {
  BrowserWorld w;
  for (const auto& [path, id] :
       std::vector<std::pair<std::string, std::string>>{{"/Repository/Courses/Safety", "f-a1"},
                                                        {"Courses/safety", "f-a1"},
                                                        {"/Repository", "f-root"},
                                                        {"/Archive", "f-b"}}) {
    // A fresh model for each path means that no lookup leans on folders loaded by an earlier one.
    FolderBrowserModel m = w.Browser();
    ASSERT_TRUE(m.Open());
    std::string why;
    EXPECT_EQ(FolderByPath(m, path, &why), id) << path << " " << why;
  }
  FolderBrowserModel m = w.Browser();
  ASSERT_TRUE(m.Open());
  std::string why;
  EXPECT_FALSE(FolderByPath(m, "/Repository/Nothing", &why));
  // The reason names the missing part and the folder in which it was sought.
  EXPECT_EQ(why, "no folder \"Nothing\" in \"Repository\"");
}

}  // namespace
}  // namespace uploader::testing
