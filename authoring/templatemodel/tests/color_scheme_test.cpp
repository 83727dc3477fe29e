// The scheme record, the preview text, naming a text, and the library's files.
#include "authoring/templatemodel/color_scheme.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "authoring/templatemodel/color_scheme_library.h"
#include "authoring/templatemodel/color_schemes.h"
#include "engine/templates/presets.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"

namespace authoring {
namespace {

namespace fs = std::filesystem;

// ASSERT_TRUE can only be used in a function returning void, and on failure it leaves this helper
// alone: the calling test is marked failed but runs on. The parent folder is created on each call,
// so a test that begins with this helper needn't make the library folder itself.
void WriteBytes(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  ASSERT_TRUE(plx::WriteFileAtomic(file, bytes).Ok());
}

// The whole text is compared, so element order, CRLF line ends and indentation are all fixed. The
// elements from enabled to gradColor3b carry a tab; those from buttonRolloverColor to htmlBgColor
// carry none. A field added to the record's text must be added here at the same place.
TEST(ColorScheme, PreviewTextOfCharcoalIsTheFormatLineForLine) {
  const ColorSchemeValues v = ReadColorScheme(tsy::cPresets().GetCharcoalScheme());
  const std::string expected =
      "<colorscheme>\r\n"
      "\t<enabled>true</enabled>\r\n"
      "\t<schemename>charcoal</schemename>\r\n"
      "\t<backgroundColorMaster>0x202020</backgroundColorMaster>\r\n"
      "\t<backgroundColor1>0x272727</backgroundColor1>\r\n"
      "\t<backgroundColor1accent>0x323435</backgroundColor1accent>\r\n"
      "\t<textColor1>0xcfdce8</textColor1>\r\n"
      "\t<slideEnableShadow>false</slideEnableShadow>\r\n"
      "\t<seekbarBarColor>0x4e7aa1</seekbarBarColor>\r\n"
      "\t<seekbarTextColor>0xeaeaea</seekbarTextColor>\r\n"
      "\t<seekbarBackgroundColor>0x385774</seekbarBackgroundColor>\r\n"
      "\t<waitforuserHighlightColor>0xbdc2c9</waitforuserHighlightColor>\r\n"
      "\t<buttonTextColor>0xaac1d6</buttonTextColor>\r\n"
      "\t<buttonFaceColor>0x484647</buttonFaceColor>\r\n"
      "\t<outlineEnableShade>false</outlineEnableShade>\r\n"
      "\t<sidebarEnableShade>true</sidebarEnableShade>\r\n"
      "\t<outlineHighlightColor>0x191c1f</outlineHighlightColor>\r\n"
      "\t<outlineRolloverColor>0x414851</outlineRolloverColor>\r\n"
      "\t<scrollbarColor1>0x383838</scrollbarColor1>\r\n"
      "\t<scrollbarBackgroundColor>0x181818</scrollbarBackgroundColor>\r\n"
      "\t<scrollbarArrowColor>0xa4a4a4</scrollbarArrowColor>\r\n"
      "\t<tabLineColor>0x696969</tabLineColor>\r\n"
      "\t<tabTextColor>0xaac1d6</tabTextColor>\r\n"
      "\t<tabRolloverColor>0x414851</tabRolloverColor>\r\n"
      "\t<tabActiveColor1>0x2a2a2a</tabActiveColor1>\r\n"
      "\t<tabActiveColor2>0x5a5a5a</tabActiveColor2>\r\n"
      "\t<gradColor1a>0x272727</gradColor1a>\r\n"
      "\t<gradColor1b>0x1b1b1b</gradColor1b>\r\n"
      "\t<gradColor2a>0x272727</gradColor2a>\r\n"
      "\t<gradColor2b>0x1b1b1b</gradColor2b>\r\n"
      "\t<gradColor3a>0x272727</gradColor3a>\r\n"
      "\t<gradColor3b>0x454545</gradColor3b>\r\n"
      "<buttonRolloverColor>0x414851</buttonRolloverColor>\r\n"
      "<outlineTouchColor>0x696969</outlineTouchColor>\r\n"
      "<outlineSeperatorColor>0x696969</outlineSeperatorColor>\r\n"
      "<outlineIconColor>0xcfdce8</outlineIconColor>\r\n"
      "<ttBgColor>0x67737f</ttBgColor>\r\n"
      "<ttTextColor>0xeaeaea</ttTextColor>\r\n"
      "<ttBorderColor>0x323435</ttBorderColor>\r\n"
      "<htmlBgColor>0x6c6c6c</htmlBgColor>\r\n"
      "</colorscheme>\r\n";
  EXPECT_EQ(ColorSchemePreviewText(v), expected);
  // Read back, the preview text is the same scheme.
  EXPECT_TRUE(ColorSchemesMatch(expected, tsy::cPresets().GetCharcoalScheme()));
}

// Each row reads one field from one text. Several rows have no colorscheme root, so an element is
// found without it. Values are neither validated nor trimmed: #FF0000 and the blanks around Blue
// come back unchanged, while a missing or unclosed element gives an empty string.
TEST(ColorScheme, ValuesAreReadAsTheyStand) {
  const struct {
    const char* text;
    const char* field;
    const char* value;
  } rows[] = {
      // missing element, doubled element (the later wins), odd values kept verbatim
      {"<colorscheme>\r\n<textColor1>0x111111</textColor1>\r\n</colorscheme>", "htmlBgColor", ""},
      {"<colorscheme>\r\n<htmlBgColor>0x111111</htmlBgColor>\r\n<htmlBgColor>0x222222</htmlBgColor>"
       "\r\n</colorscheme>",
       "htmlBgColor", "0x222222"},
      {"<htmlBgColor>#FF0000</htmlBgColor>\r\n", "htmlBgColor", "#FF0000"},
      {"<htmlBgColor>0xGG0000</htmlBgColor>\r\n", "htmlBgColor", "0xGG0000"},
      {"<htmlBgColor>0xFFFFFF</htmlBgColor>\r\n", "htmlBgColor", "0xFFFFFF"},
      {"<schemename> Blue  </schemename>\r\n", "schemename", " Blue  "},
      // markup would reach the player's template: it reads empty
      {"<htmlBgColor>0x1<b>x</b></htmlBgColor>\r\n", "htmlBgColor", ""},
      {"<schemename>R&amp;D</schemename>\r\n", "schemename", ""},
      // no closing tag at all
      {"<colorscheme>\r\n<htmlBgColor>0x123456", "htmlBgColor", ""},
  };
  for (const auto& r : rows) EXPECT_EQ(ReadColorScheme(r.text).Get(r.field), r.value) << r.text;
  // An empty text is a scheme of empty values, written as such.
  const std::string empty = ColorSchemePreviewText(ReadColorScheme(""));
  // The enabled element comes out as true although the empty text held none, while schemename
  // stays empty.
  EXPECT_NE(empty.find("\t<enabled>true</enabled>\r\n\t<schemename></schemename>\r\n"),
            std::string::npos);
  EXPECT_NE(empty.find("<htmlBgColor></htmlBgColor>\r\n</colorscheme>\r\n"), std::string::npos);
}

// Only the first complete schemename element is replaced; a second one stays, as the row with b
// shows. Without one, a line break, a tab and the element go straight after the colorscheme
// opening tag, whose attributes are kept; any line break that follows is the text's own. Without
// that tag either, the name goes in front of the whole text with a CRLF after it.
TEST(ColorScheme, InsertSchemeNameReplacesOrAddsTheName) {
  const struct {
    const char* name;
    const char* text;
    const char* expected;
  } rows[] = {
      {"Mine", "<colorscheme>\r\n<schemename>old</schemename>\r\n</colorscheme>",
       "<colorscheme>\r\n<schemename>Mine</schemename>\r\n</colorscheme>"},
      {"Mine", "<a><schemename></schemename><schemename>b</schemename>",
       "<a><schemename>Mine</schemename><schemename>b</schemename>"},
      {"Mine", "<colorscheme>\r\n<htmlBgColor>0x1</htmlBgColor>\r\n</colorscheme>",
       "<colorscheme>\r\n\t<schemename>Mine</schemename>\r\n<htmlBgColor>0x1</htmlBgColor>\r\n"
       "</colorscheme>"},
      {"Mine", "<colorscheme subversion=\"J (generated)\"></colorscheme>",
       "<colorscheme subversion=\"J (generated)\">\r\n\t<schemename>Mine</schemename>"
       "</colorscheme>"},
      {"Mine", "", "<schemename>Mine</schemename>\r\n"},
      // a closing tag before the opening one is no element
      {"N", "</schemename><schemename>x",
       "<schemename>N</schemename>\r\n</schemename><schemename>x"},
  };
  for (const auto& r : rows) EXPECT_EQ(InsertSchemeName(r.name, r.text), r.expected) << r.text;
  // A name outside ASCII must survive the insert and the read unchanged.
  EXPECT_EQ(ReadColorScheme(InsertSchemeName("Ünïcode ✓", tsy::cPresets().GetDefaultScheme()))
                .Get("schemename"),
            "Ünïcode ✓");
}

// A colour is 0x followed by six lower-case hex digits: 0x0a0b0 has five and fails. What is
// accepted depends on the field, so a well-formed colour is refused for a flag such as
// slideEnableShadow. The fields schemename and enabled are refused here even with plausible
// values.
TEST(ColorScheme, PanelValuesAreLowerCaseColoursOrFlags) {
  EXPECT_TRUE(IsValidColorSchemeValue("htmlBgColor", "0x0a0b0c"));
  EXPECT_FALSE(IsValidColorSchemeValue("htmlBgColor", "0x0A0B0C"));
  EXPECT_FALSE(IsValidColorSchemeValue("htmlBgColor", "#0a0b0c"));
  EXPECT_FALSE(IsValidColorSchemeValue("htmlBgColor", "0x0a0b0"));
  EXPECT_TRUE(IsValidColorSchemeValue("slideEnableShadow", "false"));
  EXPECT_FALSE(IsValidColorSchemeValue("slideEnableShadow", "0xffffff"));
  EXPECT_FALSE(IsValidColorSchemeValue("schemename", "0xffffff"));
  EXPECT_FALSE(IsValidColorSchemeValue("enabled", "true"));
}

// GoogleTest builds a new fixture object for each test, so no files are shared between tests.
// Folder() only composes the path and creates nothing on disk.
class SchemeLibrary : public ::testing::Test {
 protected:
  plx::TempDir root_{"schemelib"};
  fs::path Folder() const { return root_.path() / "color schemes"; }
};

TEST_F(SchemeLibrary, ListsRegularSmallXmlFilesInAnyCase) {
  WriteBytes(Folder() / "Default.XML", tsy::cPresets().GetDefaultScheme());
  WriteBytes(Folder() / "corporate.xml", tsy::cPresets().GetCharcoalScheme());
  WriteBytes(Folder() / "notes.txt", "x");
  // One byte over the limit, the smallest size that must be left out.
  WriteBytes(Folder() / "huge.xml", std::string(kMaxSchemeBytes + 1, ' '));
  fs::create_directories(Folder() / "old.xml");
  // A plain open of a FIFO for reading blocks until a writer appears, so a library that opened it
  // that way would hang this test.
  ASSERT_EQ(mkfifo((Folder() / "pipe.xml").c_str(), 0600), 0);
  const ColorSchemeLibrary library(Folder());
  const ColorSchemeLibrary::Listing listing = library.List();
  // Default.XML is reported through the flag and is absent from the names, though Read still
  // returns its text.
  EXPECT_TRUE(listing.hasDefault);
  EXPECT_EQ(listing.names, std::vector<std::string>{"corporate"});
  // A FIFO, a folder and a huge file read as missing, without waiting.
  EXPECT_EQ(library.Read("pipe"), "");
  EXPECT_EQ(library.Read("old"), "");
  EXPECT_EQ(library.Read("huge"), "");
  EXPECT_FALSE(library.Find("pipe"));
  EXPECT_TRUE(ColorSchemesMatch(library.Read("default"), tsy::cPresets().GetDefaultScheme()));
  EXPECT_TRUE(ColorSchemesMatch(library.Read("CORPORATE"), tsy::cPresets().GetCharcoalScheme()));
  // Joined to the folder, this path would lead back to the existing corporate.xml, so the empty
  // result shows that the name is refused and not that a file is missing.
  EXPECT_EQ(library.Read("../color schemes/corporate"), "");
}

TEST_F(SchemeLibrary, ReadsEveryEncodingTrimmedAndOddBytesWithoutHarm) {
  const std::string text =
      "  <colorscheme>\r\n<htmlBgColor>0x123456</htmlBgColor>\r\n</colorscheme> ";
  WriteBytes(Folder() / "utf16.xml", plx::EncodeTextBytes(text, plx::TextEncoding::Utf16LE));
  WriteBytes(Folder() / "ansi.xml", plx::EncodeTextBytes(text, plx::TextEncoding::Ansi));
  WriteBytes(Folder() / "lead.xml", "\r\n" + text);
  std::string odd = plx::EncodeTextBytes(text, plx::TextEncoding::Utf16LE);
  // Dropping the last byte leaves half a UTF-16 unit at the end. What Read returns for it is left
  // unchecked; the call only has to come back.
  odd.pop_back();
  WriteBytes(Folder() / "odd.xml", odd);
  // The explicit length is needed because the first byte is NUL: built from the pointer alone, the
  // string would be empty.
  WriteBytes(Folder() / "binary.xml", std::string("\x00\xff\xfe\x01\x02", 5));
  WriteBytes(Folder() / "empty.xml", "");
  const ColorSchemeLibrary library(Folder());
  const std::string trimmed(plx::Trim(text));
  EXPECT_EQ(library.Read("utf16"), trimmed);
  EXPECT_EQ(library.Read("ansi"), trimmed);
  EXPECT_EQ(library.Read("lead"), std::string(plx::Trim("\r\n" + text)));
  EXPECT_EQ(library.Read("empty"), "");
  (void)library.Read("odd");
  (void)ReadColorScheme(library.Read("binary"));
  // All six files are listed, the empty and the binary one included, so listing doesn't depend on
  // whether the content is a usable scheme.
  EXPECT_EQ(library.List().names.size(), 6u);
}

TEST_F(SchemeLibrary, WritesUtf16OverTheFileOfAnyCaseAndRefusesUnsafeNames) {
  WriteBytes(Folder() / "mine.xml", "old");
  const ColorSchemeLibrary library(Folder());
  ASSERT_TRUE(library.Write("MINE", "<schemename>MINE ✓</schemename>").Ok());
  // The write has to find mine.xml by ignoring case; a second file differing only in case would
  // make the name ambiguous. This check relies on a case-sensitive file system.
  EXPECT_FALSE(fs::exists(Folder() / "MINE.xml"));
  const auto bytes = plx::ReadFileBytes(Folder() / "mine.xml");
  ASSERT_TRUE(bytes);
  // FF FE is the byte order mark of little-endian UTF-16.
  EXPECT_EQ(bytes->substr(0, 2), "\xff\xfe");
  EXPECT_EQ(library.Read("mine"), "<schemename>MINE ✓</schemename>");
  EXPECT_FALSE(library.Write("../x", "y").Ok());
  // A folder where the file should be: the write fails and says so.
  fs::create_directories(Folder() / "blocked.xml");
  const plx::Status blocked = library.Write("blocked", "y");
  EXPECT_FALSE(blocked.Ok());
  EXPECT_FALSE(blocked.Reason().empty());

  // RefusedName returns the message for a bad name and an empty string for a good one. The empty
  // name, separators, a control character and a leading blank are refused, and so is an ampersand;
  // inner blanks and letters outside ASCII pass.
  for (const char* bad : {"", "a/b", "a\\b", "x?", "..", "R&D", "a:b", "tab\there", " lead"})
    EXPECT_EQ(ColorSchemeLibrary::RefusedName(bad),
              "The filename specified contains invalid characters")
        << bad;
  for (const char* good : {"Corporate", "Blue 2", "Ünïcode ✓", "Default Blue"})
    EXPECT_EQ(ColorSchemeLibrary::RefusedName(good), "") << good;
}

TEST_F(SchemeLibrary, TwoThousandFilesAreAllListed) {
  // An ofstream doesn't create missing folders and would fail silently, so the folder must exist
  // before the loop.
  fs::create_directories(Folder());
  // Each stream is a temporary that is flushed and closed at the end of its statement, so at most
  // one of these files is open at a time and all are complete before the listing.
  for (int i = 0; i < 2000; ++i)
    std::ofstream(Folder() / ("s" + std::to_string(i) + ".xml")) << "<schemename>x</schemename>";
  EXPECT_EQ(ColorSchemeLibrary(Folder()).List().names.size(), 2000u);
}

}  // namespace
}  // namespace authoring
