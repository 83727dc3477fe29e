/*
 * Runs the browser model and the login check against an in-memory repository installed in place of
 * the service client, with a prompter that records the message boxes. The fixture fills one root
 * folder with three folders and four documents chosen to show sorting and filtering. Several tests
 * then change the repository's documents or make its calls fail, and look at the node tree, the
 * recorded questions or the count of server calls.
 */
#include "authoring/repository/repository_browser.h"

#include <gtest/gtest.h>

#include "platform/repository/repository.h"
#include "platform/ui/scripted_prompter.h"

namespace authoring {
namespace {

using plx::repository::Document;
using plx::repository::Folder;

struct BrowserTest : ::testing::Test {
  BrowserTest() {
    auto& d = repo.data();
    d.user = "ann";
    d.password = "pw";
    d.root = {"R", "Company & Co"};
    d.folders["R"] = {{"F2", "Banana"}, {"F1", "apple"}, {"F3", "<b>R&D</b>"}};
    // D3 and D4 are there to be left out: one type differs from "text/html" only in case, the
    // other is not in the table. D2 shows only in all-types mode.
    d.documents["R"] = {{"D1", "zeta page", "text/html"},
                        {"D2", "Alpha report", "application/pdf"},
                        {"D3", "upper", "TEXT/HTML"},
                        {"D4", "movie", "video/x-unknown"}};
  }
  std::vector<std::string> Texts(const RepositoryBrowserModel& m, const std::vector<int>& ids) {
    std::vector<std::string> out;
    for (int id : ids) out.push_back(m.Node(id)->text);
    return out;
  }
  plx::repository::MemoryRepository repo;
  // Declared after repo, so it is destroyed first, while the repository behind the override still
  // exists.
  std::unique_ptr<plx::ScopedClassOverride> installed = repo.Install();
  plx::ScriptedPrompter prompter;
};

TEST_F(BrowserTest, FoldersThenDocumentsSortedWithoutCase) {
  RepositoryBrowserModel m({"ann", "pw"}, false, prompter);
  m.Activate();
  ASSERT_EQ(m.TopLevel().size(), 1u);
  const int root = m.TopLevel()[0];
  EXPECT_EQ(m.Node(root)->text, "Company & Co");
  EXPECT_EQ(m.Node(root)->picture, kFolderPicture);
  ASSERT_EQ(m.Node(root)->children.size(), 1u);
  EXPECT_TRUE(m.Node(m.Node(root)->children[0])->loader);

  EXPECT_TRUE(m.Expand(root));
  // The server's order is Banana, apple, <b>R&D</b>; '<' sorts before the letters and case is
  // ignored. The markup in the name must come through unchanged.
  EXPECT_EQ(Texts(m, m.Node(root)->children),
            (std::vector<std::string>{"<b>R&D</b>", "apple", "Banana", "zeta page"}));
  EXPECT_EQ(m.Node(m.Node(root)->children[3])->picture, 3);
  // Fetched once: collapsing and expanding again asks nothing.
  const size_t calls = repo.data().calls.size();
  EXPECT_FALSE(m.Expand(root));
  EXPECT_EQ(repo.data().calls.size(), calls);
  EXPECT_TRUE(prompter.Questions().empty());
}

TEST_F(BrowserTest, AllTypesModeListsTheTableTypesExactly) {
  RepositoryBrowserModel m({"ann", "pw"}, true, prompter);
  m.Activate();
  const int root = m.TopLevel()[0];
  m.Expand(root);
  const auto texts = Texts(m, m.Node(root)->children);
  EXPECT_EQ(texts, (std::vector<std::string>{"<b>R&D</b>", "apple", "Banana", "Alpha report",
                                             "zeta page"}));
  // Index 3 is the first document, after the three folders; 14 is the table's picture for PDF.
  EXPECT_EQ(m.Node(m.Node(root)->children[3])->picture, 14);
  EXPECT_EQ(DocumentPicture("image/bmp", true), 11);
  EXPECT_EQ(DocumentPicture("image/bmp", false), 0);
  EXPECT_EQ(DocumentPicture("Image/BMP", true), 0);
}

TEST_F(BrowserTest, EmptyFolderHasNoChildrenAndCannotBeExpandedAgain) {
  RepositoryBrowserModel m({"ann", "pw"}, false, prompter);
  m.Activate();
  const int root = m.TopLevel()[0];
  m.Expand(root);
  // Sorted, apple is at index 1. The fixture gives its key F1 no entries, so the expansion
  // succeeds and adds nothing.
  const int apple = m.Node(root)->children[1];
  EXPECT_TRUE(m.Expand(apple));
  EXPECT_TRUE(m.Node(apple)->children.empty());
  EXPECT_FALSE(m.Expand(apple));
}

TEST_F(BrowserTest, BothFailingCallsShowTheirMessagesAsText) {
  RepositoryBrowserModel m({"ann", "pw"}, false, prompter);
  m.Activate();
  // Set after Activate, so that the root itself still loads and only the two calls made by Expand
  // fail.
  repo.data().failures["GetChildFolders"] = "Folders: <error> & more";
  repo.data().failures["GetChildDocuments"] = "Documents failed";
  const int root = m.TopLevel()[0];
  m.Expand(root);
  EXPECT_TRUE(m.Node(root)->children.empty());  // the placeholder is removed all the same
  // Two messages show that a failed folder call does not keep the documents from being asked for.
  ASSERT_EQ(prompter.Questions().size(), 2u);
  EXPECT_EQ(prompter.Questions()[0].text, "Folders: <error> & more");
  EXPECT_EQ(prompter.Questions()[1].text, "Documents failed");
}

TEST_F(BrowserTest, RootFailureLeavesAnEmptyTree) {
  repo.data().failures["GetRootFolder"] = "The server could not be reached.";
  RepositoryBrowserModel m({"ann", "pw"}, false, prompter);
  m.Activate();
  EXPECT_TRUE(m.TopLevel().empty());
  ASSERT_EQ(prompter.Questions().size(), 1u);
}

TEST_F(BrowserTest, HugeFolderIsListedInPartAndStaysUsable) {
  std::vector<Document> many;
  for (int i = 0; i < 10000; ++i)
    many.push_back({"d" + std::to_string(i), "doc " + std::to_string(i), "text/html"});
  repo.data().documents["R"] = many;
  RepositoryBrowserModel m({"ann", "pw"}, false, prompter);
  m.Activate();
  const int root = m.TopLevel()[0];
  m.Expand(root);
  const auto& children = m.Node(root)->children;
  // Three folders, 2000 documents and one note node; 10000 less 2000 leaves the 8000 named in it.
  ASSERT_EQ(children.size(), 3 + kMostListed + 1);
  EXPECT_EQ(m.Node(children.back())->text, "... and 8000 more documents not shown");
  EXPECT_TRUE(m.Node(children.back())->key.empty());
}

TEST_F(BrowserTest, OkNeedsADocument) {
  RepositoryBrowserModel m({"ann", "pw"}, false, prompter);
  m.Activate();
  const int root = m.TopLevel()[0];
  EXPECT_EQ(m.Choose(std::nullopt), std::nullopt);
  EXPECT_EQ(m.Choose(m.Node(root)->children[0]), std::nullopt);  // the placeholder
  m.Expand(root);
  EXPECT_EQ(m.Choose(root), std::nullopt);  // a folder
  const auto choice = m.Choose(m.Node(root)->children[3]);
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->key, "D1");
  EXPECT_EQ(choice->title, "zeta page");
  // One message for each of the three refused choices; the accepted one adds none.
  ASSERT_EQ(prompter.Questions().size(), 3u);
  EXPECT_EQ(prompter.Questions()[0].text, "Please select an document to link to.");
  EXPECT_EQ(prompter.Questions()[2].text, "Please select a document to link to.");
}

TEST_F(BrowserTest, AuthenticationIsFalseOnEveryFailure) {
  EXPECT_TRUE(AuthenticateRepositoryUser("ann", "pw"));
  EXPECT_FALSE(AuthenticateRepositoryUser("ann", "nope"));
  EXPECT_EQ(CheckRepositoryUser("ann", "nope").message, repo.data().refusal);
  repo.data().failures["AuthenticateUser"] = "down";
  EXPECT_FALSE(AuthenticateRepositoryUser("ann", "pw"));
  // The repository's override goes first; the new one hands out a null object, so no client can be
  // had and the check must refuse.
  installed.reset();
  plx::ScopedClassOverride none(plx::repository::kProgId, "",
                                [] { return std::shared_ptr<plx::ComObject>(); });
  EXPECT_FALSE(AuthenticateRepositoryUser("ann", "pw"));
}

}  // namespace
}  // namespace authoring
