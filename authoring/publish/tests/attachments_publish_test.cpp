// End to end: a link, a file and a repository document attached through the
// Attachments model, stored in the deck, published, and listed by the
// published player in Ruffle.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <pugixml.hpp>

#include "authoring/publish/attachments_model.h"
#include "engine/publish/tests/publish_world.h"
#include "platform/ppt/tags.h"
#include "platform/repository/repository.h"
#include "platform/secrets/secrets.h"
#include "tests/e2e/harness.h"

namespace authoring {
namespace {

namespace fs = std::filesystem;
using tsy::publish_tests::PublishWorld;

struct Doc {
  std::string title, type, data;
  bool operator==(const Doc&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Doc& d) {
  return out << "{" << d.title << ", " << d.type << ", " << d.data << "}";
}

std::vector<Doc> References(const fs::path& xml) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_file(xml.c_str()));
  std::vector<Doc> out;
  for (pugi::xpath_node n : doc.select_nodes("//References/Doc"))
    out.push_back({n.node().child_value("Title"), n.node().child_value("Type"),
                   n.node().child_value("Data")});
  return out;
}

TEST(AttachmentsPublish, TheThreeKindsReachPresentationXmlAndTheDownloads) {
  PublishWorld w;
  w.Deck(1);
  plx::MemorySecretStore secrets;
  plx::repository::MemoryRepository repo;
  repo.data().user = "ann";
  repo.data().password = "pw";
  auto installed = repo.Install();
  w.Set("EnableServerPLX7", "1");
  w.Set("Username", "ann");
  secrets.Store("Tessaly Plexivo", "Password", "pw");

  const fs::path original = w.root.path() / "elsewhere" / "Guide.PDF";
  fs::create_directories(original.parent_path());
  std::ofstream(original) << "%PDF guide";

  AttachmentsServices services;
  services.settings = &w.settings;
  services.secrets = &secrets;
  services.prompter = &w.prompter;
  services.browseRepository = [](const RepositoryLogin&) {
    return std::optional<RepositoryChoice>(RepositoryChoice{"DOC-7", "Price list"});
  };
  {
    AttachmentsModel m(*w.deck, services);
    m.SetTitle(0, "Course site");
    m.OpenPath(0);
    ASSERT_TRUE(m.CommitPath(0, "https://example.org/course?a=1&b=\"2\""));
    m.SetKind(1, "File");
    m.OpenPath(1);
    ASSERT_TRUE(m.CommitPath(1, original.string()));
    m.SetKind(2, "Repository");
    m.OpenPath(2);
    ASSERT_EQ(m.Browse(2), "repository://DOC-7");
    m.Save();
  }
  const fs::path copy = w.root.path() / "deck" / "Guide.PDF";
  ASSERT_TRUE(fs::is_regular_file(copy));
  // The deck travels without the original: its project-folder copy serves,
  // and a second OK keeps the entry.
  fs::remove(original);
  AttachmentsModel(*w.deck, services).Save();
  EXPECT_EQ(GetTag(*w.deck, "TESSALY_REFERENCE_COUNT"), "3");

  const auto& outcome = w.Publish();
  ASSERT_TRUE(outcome.completed) << outcome.failure;
  const fs::path data = w.Output() / "data";
  EXPECT_EQ(References(data / "presentation.xml"),
            (std::vector<Doc>{{"Course site", "link", "https://example.org/course?a=1&b=\"2\""},
                              {"Guide.PDF", "file", "guide.pdf"},
                              {"Price list", "link", "repository://DOC-7"}}));
  EXPECT_EQ(plx::ReadFileBytes(data / "downloads" / "guide.pdf").value_or(""), "%PDF guide");

  // The player's attachments button lists the three; a click on each row opens it.
  std::string why;
  if (!e2e::Available(&why)) GTEST_SKIP() << why;
  e2e::Movie player;
  player.swfPath = (w.Output() / "player" / "player.swf").string();
  player.siteRoot = w.Output().string();
  player.startOn = "tsyFirstSlide";
  player.runSeconds = 3;
  // The button stands left of the notes button; the list's rows are 20 pixels
  // apart, the slide under the default template's strip of tools.
  player.clicks = {{0.5, 288, 416}, {1.0, 300, 194}, {1.5, 300, 214}, {2.0, 300, 234}};
  const std::vector<e2e::Result> results = e2e::Run({player});
  ASSERT_EQ(results.size(), 1u);
  const e2e::Result& r = results[0];
  ASSERT_TRUE(r.loaded) << r.error;
  using ::testing::Contains;
  EXPECT_THAT(r.traces, Contains("player: references 3")) << ::testing::PrintToString(r.traces);
  EXPECT_THAT(r.traces, Contains("player: open https://example.org/course?a=1&b=\"2\""));
  EXPECT_THAT(r.traces, Contains("player: open data/downloads/guide.pdf"));
}

}  // namespace
}  // namespace authoring
