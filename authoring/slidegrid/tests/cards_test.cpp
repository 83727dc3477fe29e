// The library lists the dialogs offer (authoring/core/presenter_cards.h),
// tested here with the grid that reads them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "authoring/core/presenter_cards.h"
#include "authoring/slidegrid/tests/grid_world.h"

namespace slidegrid {
namespace {

namespace fs = std::filesystem;
using testing::WriteCard;

// Keeps the cards' order, so one comparison checks both which cards came back and how they are
// sorted.
std::vector<std::string> Guids(const std::vector<authoring::PresenterCard>& cards) {
  std::vector<std::string> out;
  for (const auto& c : cards) out.push_back(c.GUID);
  return out;
}

// Two entries survive, G1 and G2. An empty GUID, a path step, a colon, a twin differing in case
// only, binary junk, a FIFO, an oversized file and a loose file are left out. Ann appearing twice
// shows that names need not be unique.
TEST(PresenterCards, OnlyCardsAPublishCanFindAreOffered) {
  plx::TempDir dir;
  const fs::path lib = dir.path();
  WriteCard(lib, "a-good", "Ann", "G1");
  WriteCard(lib, "b-noguid", "Nobody", "");
  WriteCard(lib, "c-climb", "Climber", "../x");
  WriteCard(lib, "d-colon", "Colon", "a:b");
  WriteCard(lib, "e-twin", "Twin", "g1");  // the engine finds G1's card for it
  WriteCard(lib, "f-samename", "Ann", "G2");
  fs::create_directories(lib / "g-notxml");
  std::ofstream(lib / "g-notxml" / "PresenterInfo.xml") << "\x01\x02 binary junk";
  fs::create_directories(lib / "h-fifo");
  // Opening a FIFO to read blocks until a writer comes, so a reader that did not check the file
  // type would hang here.
  ASSERT_EQ(::mkfifo((lib / "h-fifo" / "PresenterInfo.xml").c_str(), 0600), 0);
  WriteCard(lib, "i-huge", "Huge", "G9");
  // The file still begins as a well-formed card with its own GUID, so its size is what rules it
  // out.
  fs::resize_file(lib / "i-huge" / "PresenterInfo.xml", 60u << 20);  // sparse 60 MB
  std::ofstream(lib / "loose.xml") << "<Name>File</Name><GUID>G7</GUID>";
  const auto cards = authoring::ReadPresenterCards(lib);
  EXPECT_EQ(Guids(cards), (std::vector<std::string>{"G1", "G2"}));
  EXPECT_EQ(cards[1].Name, "Ann");
  EXPECT_TRUE(authoring::ReadPresenterCards(lib / "missing").empty());
}

// How long reading takes is the benchmark's (BM_ReadPresenterCards2000).
TEST(PresenterCards, TwoThousandCardsAreAllReadInFolderNameOrder) {
  plx::TempDir dir;
  for (int i = 0; i < 2000; ++i)
    WriteCard(dir.path(), "card" + std::to_string(i), "P" + std::to_string(i),
              "G" + std::to_string(i));
  const auto cards = authoring::ReadPresenterCards(dir.path());
  EXPECT_EQ(cards.size(), 2000u);
  // Sorted as text the folders run card0, card1, card10, so index 2 holds P10 and not P2.
  EXPECT_EQ(cards[1].Name, "P1");
  EXPECT_EQ(cards[2].Name, "P10") << "by folder name";
}

TEST(PlaylistNames, FoldersAPublishCanFindInAnyCaseOrder) {
  plx::TempDir dir;
  // Blanks at either end, a colon and a tab each rule a folder out.
  for (const char* name : {"beat", "Ambient", " edge", "edge ", "a:b", "tab\there", "Zed"})
    fs::create_directories(dir.path() / name);
  // The byte 0xFF cannot occur in valid UTF-8.
  fs::create_directories(dir.path() / std::string("bad\xff"));
  std::ofstream(dir.path() / "file.mp3") << "x";
  const auto names = authoring::ReadPlaylistNames(dir.path());
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, (std::vector<std::string>{"Ambient", "beat", "Zed"}));
  // A missing folder still gives a result, an empty list.
  EXPECT_TRUE(authoring::ReadPlaylistNames(dir.path() / "missing")->empty());
  EXPECT_TRUE(authoring::IsUsablePlaylistName("Music 1"));
  EXPECT_FALSE(authoring::IsUsablePlaylistName(".."));
}

}  // namespace
}  // namespace slidegrid
