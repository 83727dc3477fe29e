// The presenter card file: its bytes, reading back, and the values that the
// format cannot hold.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zlib.h>
#include <fstream>

#include "authoring/library/library_common.h"
#include "authoring/library/tests/fixtures.h"
#include "engine/support/tests/movie_bytes.h"
#include "platform/base/textfile.h"
#include "platform/ppt/presenter_card.h"

namespace authoring::library::testing {
namespace {

// Builds little-endian UTF-16 behind its byte order mark: the low byte of each unit goes first, so
// 'A' (0x0041) becomes 41 00. It works on code units, so a character outside the basic plane takes
// four bytes.
std::string Utf16Bytes(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// Binary mode keeps the line ends and the byte order mark as they are on disk. A file that cannot
// be opened gives an empty string.
std::string FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PresenterCardFormat, BytesAsTheLibraryWritesThem) {
  plx::TempDir dir;
  const ppt::PresenterInfo card{"R&D <Chief>", "Head",     "a@b.c",       "one\r\ntwo",
                                "2",           "face.png", "0123456789AB"};
  ASSERT_TRUE(ppt::WritePresenterCard(dir.path() / "PresenterInfo.xml", card));
  // Values stand unescaped between their tags, so "R&D <Chief>" makes the file ill-formed as XML
  // although it has an XML header. The last tag has no line end after it, and the comparison is
  // exact to the byte.
  const std::u16string expected =
      u"<?xml version=\"1.0\" encoding=\"utf-16\" ?>\r\n"
      u"<PresenterInfo>\r\n"
      u"<Name>R&D <Chief></Name>\r\n"
      u"<Title>Head</Title>\r\n"
      u"<Email>a@b.c</Email>\r\n"
      u"<Bio>one\r\ntwo</Bio>\r\n"
      u"<AspectRatio>2</AspectRatio>\r\n"
      u"<Filename>face.png</Filename>\r\n"
      u"<GUID>0123456789AB</GUID>\r\n"
      u"</PresenterInfo>";
  EXPECT_EQ(FileBytes(dir.path() / "PresenterInfo.xml"), Utf16Bytes(expected));
}

TEST(PresenterCardFormat, RoundTripOfAwkwardValues) {
  plx::TempDir dir;
  // The awkward parts are text shaped like tags, a character that needs two UTF-16 units, a
  // biography of over 40000 characters with mixed line ends, and a card whose fields are all
  // empty.
  const ppt::PresenterInfo cards[] = {
      {"R&D <x>", "", "", "", "1", "", "AAAAAAAAAAAA"},
      {"Zoë 😀", "T", "e", std::string(40000, 'b') + "\r\n]]>\n<x/>", "2", "p.swf", "B"},
      {"", "", "", "", "", "", ""},
  };
  for (const ppt::PresenterInfo& card : cards) {
    const fs::path file = dir.path() / "card.xml";
    // The same file is written again for each card. The last card is far shorter than the one
    // before, so bytes left over from the longer one would show.
    ASSERT_TRUE(ppt::WritePresenterCard(file, card));
    EXPECT_EQ(ppt::ReadPresenterCard(file), card);
  }
}

TEST(PresenterCardFormat, ReadsAsTheEngineReads) {
  plx::TempDir dir;
  const fs::path f = dir.path() / "c.xml";
  // The case with a zero byte gives its length, 6 + 3 + 7 = 16, since a plain literal would end at
  // the zero. The lone byte EB is read as an ANSI letter and comes back as the UTF-8 pair C3 AB.
  struct Case {
    std::string bytes;
    std::optional<std::string> name;  // nullopt: no card
    std::string guid;
  } cases[] = {
      {"<Name>Ann</Name>\r\n<GUID>1</GUID>", "Ann", "1"},         // ANSI
      {"\xEF\xBB\xBF<Name>Zo\xC3\xAB</Name>", "Zo\xC3\xAB", ""},  // UTF-8 with BOM
      {"<Name>Zo\xEB</Name>", "Zo\xC3\xAB", ""},                  // ANSI letter
      {std::string("<Name>A\0B</Name>", 16), std::string("A\0B", 3), ""},
      {"<Title>only</Title>", "", ""},    // missing elements
      {"<GUID>../x</GUID>", "", "../x"},  // raw: the readers check
      {std::string(ppt::kMaxPresenterCardBytes + 1, ' '), std::nullopt, ""},
  };
  for (const Case& c : cases) {
    WriteFile(f, c.bytes);
    const std::optional<ppt::PresenterInfo> card = ppt::ReadPresenterCard(f);
    // Only the first 30 bytes go into the message, because the oversized case would otherwise
    // print its whole content.
    ASSERT_EQ(card.has_value(), c.name.has_value()) << c.bytes.substr(0, 30);
    if (!card) continue;
    EXPECT_EQ(card->Name, *c.name);
    EXPECT_EQ(card->GUID, c.guid);
  }
  EXPECT_FALSE(ppt::ReadPresenterCard(dir.path() / "missing.xml"));
  // Opening a pipe for reading normally blocks until a writer appears, and none ever does here, so
  // a reader that simply opened it would hang the test.
  ASSERT_EQ(mkfifo((dir.path() / "fifo.xml").c_str(), 0600), 0);
  EXPECT_FALSE(ppt::ReadPresenterCard(dir.path() / "fifo.xml"));  // refused, never waited on
  EXPECT_FALSE(ppt::ReadPresenterCard(dir.path()));
}

TEST(PresenterCardFormat, TagsOfTheFormatAreNamed) {
  EXPECT_EQ(ppt::ForbiddenCardText("a </Bio> b"), "</Bio>");
  EXPECT_EQ(ppt::ForbiddenCardText("<GUID>"), "<GUID>");
  EXPECT_EQ(ppt::ForbiddenCardText("</PresenterInfo>"), "</PresenterInfo>");
  // Matching is exact: "<bio>" in lower case and tags foreign to the format pass, and an empty
  // result means that nothing is forbidden.
  EXPECT_EQ(ppt::ForbiddenCardText("R&D <Chief> </b> <bio>"), "");
  // Why: such a value does not read back.
  const ppt::PresenterInfo card{"n", "", "", "x</Bio>y", "1", "", "G"};
  // Values are written raw, so the parser cannot tell the "</Bio>" inside the value from the one
  // that closes the element.
  EXPECT_NE(ppt::ParsePresenterCard(ppt::PresenterCardText(card)).Bio, card.Bio);
}

// Photos and logos: regular files that decode only, each refusal saying why;
// nothing blocks or allocates the picture's size first.
TEST(LibraryPictures, OnlyRegularFilesThatDecode) {
  plx::TempDir dir;
  const fs::path d = dir.path();
  WriteFile(d / "ok.png", FourColourPng(4, 4));
  // The extension is in capitals to show that its case does not matter.
  WriteFile(d / "ok.SWF", tsy::testing::FwsBytes());
  WriteFile(d / "fake.swf", "GIF89a");
  WriteFile(d / "text.png", "hello");
  ASSERT_EQ(mkfifo((d / "pipe.png").c_str(), 0600), 0);
  // A PNG that says it is 30000 x 30000 pixels.
  std::string ihdr =
      std::string("IHDR") + std::string("\x00\x00\x75\x30\x00\x00\x75\x30\x08\x06\x00\x00\x00", 13);
  // A PNG chunk's CRC covers its type and data but not its length, so it is taken over "IHDR" and
  // the 13 bytes after it. With a correct CRC the header is valid, and the refusal cannot be put
  // down to a damaged chunk.
  const uLong crc =
      crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), static_cast<uInt>(ihdr.size()));
  // Just the signature and the header chunk, with no pixel data. Its size fields hold 0x7530 =
  // 30000; at four bytes a pixel such a picture would need 3.6 billion bytes.
  std::string png = "\x89PNG\r\n\x1a\n" + std::string("\x00\x00\x00\x0d", 4) + ihdr;
  // PNG numbers are big-endian, so the highest byte goes first.
  for (int shift : {24, 16, 8, 0}) png.push_back(static_cast<char>((crc >> shift) & 0xFF));
  WriteFile(d / "huge.png", png);
  EXPECT_EQ(CheckLibraryPicture(d / "ok.png"), "");
  EXPECT_EQ(CheckLibraryPicture(d / "ok.SWF"), "");
  // The last entry, ".", names the folder itself, and "missing.png" was never written.
  for (const char* bad : {"fake.swf", "text.png", "pipe.png", "huge.png", "missing.png", "."})
    EXPECT_NE(CheckLibraryPicture(d / bad), "") << bad;
  EXPECT_NE(CheckLibraryPicture(d), "");
}

}  // namespace
}  // namespace authoring::library::testing
