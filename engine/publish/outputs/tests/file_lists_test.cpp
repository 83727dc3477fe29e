/*
 * Pins the exact text of the file lists: the SCORM 1.2 and 2004 lists, the launch pages, and the
 * list assembled from these for one LMS publish type, then the random identifiers. Expected text
 * is built here from Line and kScorm12, so a change in a list has to be made on both sides. The
 * assembled cases strip the head they expect and give the remainder to the same checks the fixed
 * lists get. Whether a list ends with CR LF differs between them, and that decides how they join.
 */
#include "engine/publish/outputs/file_lists.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/base/text.h"

namespace tsy {
namespace {

// The path goes in as it is, without XML escaping, so it suits plain names like those used here.
std::string Line(std::string_view path) { return "<file href=\"" + std::string(path) + "\"/>"; }

// Order and letter case matter: Scorm12Text joins the names as they stand and the result is
// compared whole. For the SCORM 2004 list their presence alone is checked.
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

// The SCORM 1.2 list as the test knows it, every line ended by CR LF.
std::string Scorm12Text() {
  std::string text;
  for (const auto& path : kScorm12) text += Line(path) + "\r\n";
  return text;
}

// Whether text is the SCORM 2004 list: 55 distinct lines from the first
// schema to vocab/strict.xsd, the SCORM 1.2 files among them, no line end
// after the last.
void ExpectScorm2004List(const std::string& text) {
  const std::vector<std::string> lines = plx::Split(text, "\r\n");
  // ASSERT leaves this helper, not the calling test, and does so before front() and back() could
  // meet an empty vector.
  ASSERT_EQ(lines.size(), 55u);
  EXPECT_EQ(lines.front(), Line("adlcp_rootv1p2.xsd"));
  EXPECT_EQ(lines.back(), Line("vocab/strict.xsd"));
  // The set drops repeats, so 55 lines that still make 55 elements hold no path twice.
  const std::set<std::string> all(lines.begin(), lines.end());
  EXPECT_EQ(all.size(), 55u);
  for (const auto& path : kScorm12) EXPECT_TRUE(all.count(Line(path))) << path;
}

TEST(FileLists, Scorm12ListEndsEveryLineWithCrLf) {
  EXPECT_EQ(GetSCORM12FileList(), Scorm12Text());
}

TEST(FileLists, Scorm2004ListHoldsFiftyFiveLinesWithoutATrailingLineEnd) {
  const std::string list = GetSCORM2004FileList();
  ExpectScorm2004List(list);
  // Compares the first LF with the LF of the first CR LF pair. Without any line end, npos would be
  // compared with npos + 1, which wraps to 0, and the check fails too.
  EXPECT_EQ(list.find('\n'), list.find("\r\n") + 1);  // no bare LF
  const std::vector<std::string> lines = plx::Split(list, "\r\n");
  const std::set<std::string> all(lines.begin(), lines.end());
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
  // Begins with its own CR LF. With the joining one after the pages, an empty line stands before
  // the first collected file.
  const std::string collected =
      "\r\n" + Line("data/presentation.xml") + "\r\n" + Line("player/a.swf");
  const std::string page = Line("player.html");
  const std::string pages = Line("launcher.html") + "\r\n" + Line("player.html");
  // Selects the check for what follows the head: nothing may be left, the text must equal
  // Scorm12Text, or it must pass ExpectScorm2004List.
  enum class Fixed { kNone, kScorm12, kScorm2004 };
  struct Case {
    bool launcher;
    LmsPublishType type;
    std::string collected;
    std::string head;  // what comes before the fixed list
    Fixed fixed;
  } cases[] = {
      {false, LmsPublishType::SCORM, collected, page + "\r\n" + collected + "\r\n", Fixed::kScorm12},
      {true, LmsPublishType::SCORM2004, collected, pages + "\r\n" + collected + "\r\n",
       Fixed::kScorm2004},
      {false, LmsPublishType::QVN, collected, page + "\r\n" + collected + "\r\n", Fixed::kScorm12},
      {false, LmsPublishType::AICC, collected, page + "\r\n" + collected, Fixed::kNone},
      // No files collected: the page lines, two line ends, the fixed list.
      {false, LmsPublishType::SCORM2004, "", page + "\r\n\r\n", Fixed::kScorm2004},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    const std::string list = AssembleLmsFileList(c.launcher, c.type, c.collected);
    // Must stop the test on a mismatch: substr below throws when the head is longer than the list.
    ASSERT_TRUE(list.starts_with(c.head)) << list.substr(0, 200);
    const std::string fixed = list.substr(c.head.size());
    switch (c.fixed) {
      case Fixed::kNone: EXPECT_EQ(fixed, ""); break;
      case Fixed::kScorm12: EXPECT_EQ(fixed, Scorm12Text()); break;
      case Fixed::kScorm2004: ExpectScorm2004List(fixed); break;
    }
  }
}

TEST(RandomId, LengthsAndAlphabet) {
  // The fixed seed makes each run draw the same characters.
  plx::SeededRandom random(11);
  EXPECT_EQ(GetRandomID(0, random), "");
  EXPECT_EQ(GetRandomID(-3, random), "");
  const std::string id = GetRandomID(15, random);
  EXPECT_EQ(id.size(), 15u);
  EXPECT_NE(GetRandomID(15, random), id);  // the source moves on, it is not reseeded

  std::set<char> seen;
  // 5000 draws over 62 characters (26 + 26 letters, 10 digits) give each about 80 chances to turn
  // up, so a missing one points to the alphabet or the scaling, not to luck.
  for (char c : GetRandomID(5000, random)) seen.insert(c);
  EXPECT_EQ(seen.size(), 62u);
  for (char c : seen) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << c;
}

// A source that answers the largest value below 1 still gives '9', never
// a character past the alphabet.
class TopRandom final : public plx::RandomSource {
 public:
  // As a fraction of 2^32 this is just under 1. Times 62 it is just under 62, which cuts to index
  // 61, the last; rounding up would give 62, one past the end.
  std::uint32_t NextU32() override { return 0xFFFFFFFFu; }
};

TEST(RandomId, EndsOfTheRange) {
  TopRandom top;
  EXPECT_EQ(GetRandomID(3, top), "999");
}

}  // namespace
}  // namespace tsy
