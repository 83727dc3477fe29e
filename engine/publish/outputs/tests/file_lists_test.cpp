#include "engine/publish/outputs/file_lists.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/base/text.h"

namespace tsy {
namespace {

std::string Line(std::string_view path) { return "<file href=\"" + std::string(path) + "\"/>"; }

const std::vector<std::string> kScorm12 = {"adlcp_rootv1p2.xsd",
                                           "imscp_rootv1p1p2.xsd",
                                           "imsmanifest.xml",
                                           "imsmd_rootv1p2p1.xsd",
                                           "ims_xml.xsd",
                                           "index_lms.html",
                                           "lms/AICCComm.html",
                                           "lms/AICCFunctions.js",
                                           "lms/API.js",
                                           "lms/APIConstants.js",
                                           "lms/blank.html",
                                           "lms/browsersniff.js",
                                           "lms/Configuration.js",
                                           "lms/goodbye.html",
                                           "lms/lms.js",
                                           "lms/LMSAPI.js",
                                           "lms/NONEFunctions.js",
                                           "lms/SCORM2004Functions.js",
                                           "lms/SCORMFunctions.js",
                                           "lms/UtilityFunctions.js"};

TEST(FileLists, Scorm12ListEndsEveryLineWithCrLf) {
  std::string expected;
  for (const auto& path : kScorm12) expected += Line(path) + "\r\n";
  EXPECT_EQ(GetSCORM12FileList(), expected);
}

TEST(FileLists, Scorm2004ListHoldsFiftyFiveLinesWithoutATrailingLineEnd) {
  const std::string list = GetSCORM2004FileList();
  const std::vector<std::string> lines = plx::Split(list, "\r\n");
  ASSERT_EQ(lines.size(), 55u);
  EXPECT_EQ(lines.front(), Line("adlcp_rootv1p2.xsd"));
  EXPECT_EQ(lines.back(), Line("vocab/strict.xsd"));
  EXPECT_EQ(list.find('\n'), list.find("\r\n") + 1);  // no bare LF
  const std::set<std::string> all(lines.begin(), lines.end());
  EXPECT_EQ(all.size(), 55u);
  for (const auto& path : kScorm12) EXPECT_TRUE(all.count(Line(path))) << path;
  // Letter case as the template's files carry it.
  for (const char* path : {"XMLSchema.dtd", "xml.xsd", "lomCustom.xsd", "common/anyElement.xsd",
                           "extend/custom.xsd", "unique/loose.xsd", "datatypes.dtd"})
    EXPECT_TRUE(all.count(Line(path))) << path;
}

TEST(FileLists, LaunchList) {
  EXPECT_EQ(GetLaunchFileList(false), Line("player.html"));
  EXPECT_EQ(GetLaunchFileList(true), Line("launcher.html") + "\r\n" + Line("player.html"));
}

TEST(FileLists, AssembledListsJoinTheirPiecesWithOneLineEnd) {
  const std::string collected =
      "\r\n" + Line("data/presentation.xml") + "\r\n" + Line("player/a.swf");
  struct Case {
    bool launcher;
    LmsPublishType type;
    std::string collected;
    std::string expected;
  } cases[] = {
      {false, LmsPublishType::SCORM, collected,
       Line("player.html") + "\r\n" + collected + "\r\n" + GetSCORM12FileList()},
      {true, LmsPublishType::SCORM2004, collected,
       GetLaunchFileList(true) + "\r\n" + collected + "\r\n" + GetSCORM2004FileList()},
      {false, LmsPublishType::QVN, collected,
       Line("player.html") + "\r\n" + collected + "\r\n" + GetSCORM12FileList()},
      {false, LmsPublishType::AICC, collected, Line("player.html") + "\r\n" + collected},
      // No files collected: the page lines, two line ends, the fixed list.
      {false, LmsPublishType::SCORM2004, "",
       Line("player.html") + "\r\n\r\n" + GetSCORM2004FileList()},
  };
  for (const Case& c : cases) {
    const std::string list = AssembleLmsFileList(c.launcher, c.type, c.collected);
    EXPECT_EQ(list, c.expected) << static_cast<int>(c.type);
  }
  // One empty line between the page lines and the first folder line; the
  // SCORM 1.2 list ends with a line end, the SCORM 2004 one does not.
  EXPECT_NE(AssembleLmsFileList(false, LmsPublishType::SCORM, collected)
                .find(Line("player.html") + "\r\n\r\n" + Line("data/presentation.xml")),
            std::string::npos);
  EXPECT_TRUE(AssembleLmsFileList(false, LmsPublishType::SCORM, collected).ends_with("/>\r\n"));
  EXPECT_TRUE(AssembleLmsFileList(false, LmsPublishType::SCORM2004, collected).ends_with("/>"));
}

TEST(RandomId, LengthsAndAlphabet) {
  plx::SeededRandom random(11);
  EXPECT_EQ(GetRandomID(0, random), "");
  EXPECT_EQ(GetRandomID(-3, random), "");
  const std::string id = GetRandomID(15, random);
  EXPECT_EQ(id.size(), 15u);
  EXPECT_NE(GetRandomID(15, random), id);  // the source moves on, it is not reseeded

  std::set<char> seen;
  for (char c : GetRandomID(5000, random)) seen.insert(c);
  EXPECT_EQ(seen.size(), 62u);
  for (char c : seen) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << c;
}

// A source that answers the largest value below 1 still gives '9', never
// a character past the alphabet.
class TopRandom final : public plx::RandomSource {
 public:
  std::uint32_t NextU32() override { return 0xFFFFFFFFu; }
};

TEST(RandomId, EndsOfTheRange) {
  TopRandom top;
  EXPECT_EQ(GetRandomID(3, top), "999");
}

}  // namespace
}  // namespace tsy
