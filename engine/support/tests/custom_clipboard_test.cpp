/*
 * Tests the clipboard wrapper against the in-memory clipboard of an application object, then the
 * helper that reads a copied symbol's rich text through it. The model records which window holds
 * the clipboard, and the tests both read that mark and set it to play another holder. Members that
 * touch data need the clipboard opened first and otherwise raise an error, while counting and
 * listing formats work without it. Byte-level expectations are written out with their zeros, since
 * the layout of each format is part of what is checked.
 */
#include "engine/support/classes/custom_clipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/support/classes/symbol_font_info.h"
#include "engine/support/publish_state.h"
#include "platform/com/error_info.h"
#include "platform/ppt/builder.h"

namespace tsy {
namespace {

// Two different window handles, so that one can hold the clipboard while the other is turned away.
constexpr std::int32_t kWindow = 0x1234;
constexpr std::int32_t kOtherWindow = 0x999;

// Takes a view because its length can be given outright; building from a bare literal would stop
// at the first zero byte.
std::string Bytes(std::string_view text) { return std::string(text); }

class CustomClipboardTest : public ::testing::Test {
 protected:
  // An error left by an earlier test would otherwise be taken for one raised here.
  void SetUp() override { plx::ClearErrorInfo(); }
  ppt::Clipboard& model() { return app_->Clipboard(); }
  void ExpectRaised(plx::HRESULT number, const std::string& description) {
    const plx::ErrorInfo e = plx::TakeErrorInfo();
    EXPECT_EQ(e.number, number);
    EXPECT_EQ(e.source, "TsyPPTConvXP.cCustomClipboard");
    EXPECT_EQ(e.description, description);
  }

  // Declared before clip_, whose initializer uses it.
  std::shared_ptr<ppt::Application> app_ = ppt::Application::Create();
  cCustomClipboard clip_{app_};
};

TEST_F(CustomClipboardTest, AddFormatGivesOneIdPerName) {
  const std::int32_t rtf = clip_.AddFormat("Rich Text Format");
  // Registered formats start at 0xC000 on Windows, above the numbers of the predefined ones.
  EXPECT_GE(rtf, 0xC000);
  EXPECT_EQ(clip_.AddFormat("Rich Text Format"), rtf);
  // Names are matched without regard to case, so another spelling gives the same id and no second
  // format.
  EXPECT_EQ(clip_.AddFormat("RICH TEXT FORMAT"), rtf);
  EXPECT_NE(clip_.AddFormat("Tessaly Private"), rtf);
  EXPECT_EQ(clip_.AddFormat(""), 0);
  EXPECT_EQ(cCustomClipboard(nullptr).AddFormat("Rich Text Format"), 0) << "no clipboard";
}

TEST_F(CustomClipboardTest, FormatNames) {
  const std::int32_t mine = clip_.AddFormat("Tessaly Private");
  const std::pair<std::int32_t, std::string> cases[] = {
      {1, "Text"},
      {2, "Bitmap Picture"},
      {4, "Microsoft Symbolic Link (SYLK) data."},
      {5, "Software Arts' Data Interchange information."},
      {6, ""},
      {7, "Text (OEM)"},
      {13, "Text (Unicode)"},
      {14, "Enhanced Meta-File Picture"},
      {15, "File List"},
      {16, ""},
      {17, ""},
      {18, ""},
      {0, ""},
      {-1, ""},
      {mine, "Tessaly Private"},
      {mine + 1, ""},
  };
  // An id without a description gives an empty name and no failure. That covers zero, a negative
  // number, some predefined ids and the number after the one just registered.
  for (const auto& [id, name] : cases) EXPECT_EQ(clip_.FormatName(id), name) << id;
}

TEST_F(CustomClipboardTest, FileListBlockLayout) {
  // The block is 25 bytes: a 20-byte header whose first field, 0x14, is the offset of the names,
  // then "a" and "b" each closed by a zero, and one more zero ending the list. The last header
  // field is 0 for one-byte characters.
  const std::string expected =
      Bytes(std::string_view("\x14\0\0\0"
                             "\0\0\0\0"
                             "\0\0\0\0"
                             "\0\0\0\0"
                             "\0\0\0\0"
                             "a\0b\0\0",
                             25));
  EXPECT_EQ(FileListBlock({"a", "b"}), expected);
  ASSERT_TRUE(clip_.ClipboardOpen(kWindow));
  ASSERT_TRUE(clip_.SetFileList({"a", "b"}));
  std::string bytes;
  ASSERT_TRUE(clip_.GetBinaryData(kClipboardFileList, bytes));
  EXPECT_EQ(bytes, expected);
  std::vector<std::string> paths;
  // Starts at -1 so that a count left unwritten would show.
  std::int32_t count = -1;
  ASSERT_TRUE(clip_.GetFileList(paths, count));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(paths, (std::vector<std::string>{"a", "b"}));
}

TEST_F(CustomClipboardTest, FileListBlocksFromElsewhereAreReadWithinTheirBounds) {
  const std::string header =
      Bytes(std::string_view("\x14\0\0\0"
                             "\0\0\0\0"
                             "\0\0\0\0"
                             "\0\0\0\0",
                             16));
  // These 16 bytes lack the last header field; adding 0 marks one-byte names and adding 1 marks
  // two-byte names.
  const std::string narrow = header + Bytes(std::string_view("\0\0\0\0", 4));
  const std::string wide = header + Bytes(std::string_view("\1\0\0\0", 4));
  const std::string longName(300, 'x');
  // Blocks put there by other programs may be cut short or carry wrong offsets. In the two-byte
  // case the 12 bytes are the units a, b, 0, c, 0, 0, which gives "ab" and "c". A name of 300
  // characters is cut to 259. An offset of 255 lies past the 21-byte block and an offset of 2 lies
  // inside the header, so both give no names.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"", {}},
      {header, {}},               // shorter than its header
      {narrow, {}},               // no names
      {narrow + "one", {"one"}},  // no closing zeros
      {narrow + Bytes(std::string_view("caf\xE9\0\0", 6)), {"caf\u00e9"}},
      {wide + Bytes(std::string_view("a\0b\0\0\0c\0\0\0\0\0", 12)), {"ab", "c"}},
      {narrow + longName + '\0', {std::string(259, 'x')}},
      {Bytes(std::string_view("\xFF\0\0\0", 4)) + narrow.substr(4) + "x",
       {}},  // names beyond the end
      {Bytes(std::string_view("\x02\0\0\0", 4)) + narrow.substr(4) + "x",
       {}},  // names inside the header
  };
  // The failure message gives only the block's size, as the blocks hold zero bytes.
  for (const auto& [block, paths] : cases)
    EXPECT_EQ(ParseFileListBlock(block), paths) << block.size();
}

TEST_F(CustomClipboardTest, MembersNeedTheClipboardOpen) {
  // Filled beforehand to show that a failed read empties the caller's buffer and leaves no old
  // data in it.
  std::string bytes = "old";
  EXPECT_FALSE(clip_.GetBinaryData(kClipboardText, bytes));
  EXPECT_EQ(bytes, "");
  ExpectRaised(kErrClipboardNotOpen, "Attempt to access the clipboard when clipboard not Open.");
  EXPECT_FALSE(clip_.SetBinaryData(kClipboardText, "x"));
  ExpectRaised(kErrClipboardNotOpen, "Attempt to access the clipboard when clipboard not Open.");
  EXPECT_EQ(clip_.GetClipboardMemoryHandle(kClipboardText), 0);
  ExpectRaised(kErrClipboardNotOpen, "Attempt to access the clipboard when clipboard not Open.");
  std::vector<std::string> paths;
  std::int32_t count = 0;
  EXPECT_FALSE(clip_.GetFileList(paths, count));
  ExpectRaised(kErrClipboardNotOpen, "Attempt to access the clipboard when clipboard not Open.");
  EXPECT_FALSE(clip_.SetFileList({"a"}));
  ExpectRaised(kErrClipboardNotOpen, "Attempt to access the clipboard when clipboard not Open.");
  // Put straight into the model, past the wrapper, so that its survival proves the refused clear
  // removed nothing.
  model().raw.emplace_back(kClipboardText, "keep");
  clip_.ClearClipboard();
  ExpectRaised(kErrClipboardNotOpen, "Attempt to access the clipboard when clipboard not Open.");
  EXPECT_FALSE(model().empty());
}

TEST_F(CustomClipboardTest, OneWindowHoldsTheClipboardAtATime) {
  cCustomClipboard other(app_);
  ASSERT_TRUE(other.ClipboardOpen(kOtherWindow));
  EXPECT_FALSE(clip_.ClipboardOpen(kWindow));
  ExpectRaised(kErrClipboardCannotOpen, "Unable to Open Clipboard.");
  // Listing has to open the clipboard for a moment, so it finds nothing while another window holds
  // it.
  EXPECT_EQ(clip_.GetCurrentFormats(kWindow), 0);
  // Closing through an object that did not open the clipboard must leave the real holder in place.
  clip_.ClipboardClose();  // not ours to close
  EXPECT_EQ(model().open_by, kOtherWindow);
  other.ClipboardClose();
  EXPECT_TRUE(clip_.ClipboardOpen(kWindow));
  {
    // This object fails to open, so its destruction must not release the hold that clip_ has.
    cCustomClipboard scoped(app_);
    EXPECT_FALSE(scoped.ClipboardOpen(kOtherWindow));
    plx::ClearErrorInfo();
  }
  EXPECT_EQ(model().open_by, kWindow);
  {
    cCustomClipboard scoped(app_);
    // clip_ lets go first, so that scoped really becomes the holder and its destruction has
    // something to close.
    clip_.ClipboardClose();
    ASSERT_TRUE(scoped.ClipboardOpen(kOtherWindow));
  }
  EXPECT_FALSE(model().open_by) << "closed when the object goes";
  EXPECT_FALSE(cCustomClipboard(nullptr).ClipboardOpen(kWindow));
  ExpectRaised(kErrClipboardCannotOpen, "Unable to Open Clipboard.");
}

TEST_F(CustomClipboardTest, WhatThePresentationProgramCopiedIsListed) {
  ppt::PresentationBuilder b(*app_);
  b.Slide().TextBox(0, 0, 100, 20, "caf\u00e9");
  // The copy offers three formats in a fixed order: rich text, Unicode text, plain text. Positions
  // are counted from 1, so 0 and 4 lie outside and give an empty name or id 0.
  b.shape().TextFrame()->TextRange().Copy();
  // Counting needs neither an open clipboard nor an earlier listing.
  EXPECT_EQ(clip_.FormatCount(), 3);
  ASSERT_EQ(clip_.GetCurrentFormats(kWindow), 3);
  EXPECT_FALSE(model().open_by) << "enumerating closes again";
  const std::int32_t rtf = clip_.AddFormat(kRichTextFormatName);
  EXPECT_EQ(clip_.GetCurrentFormatID(1), rtf);
  EXPECT_EQ(clip_.GetCurrentFormatName(1), "Rich Text Format");
  EXPECT_EQ(clip_.GetCurrentFormatID(2), kClipboardUnicodeText);
  EXPECT_EQ(clip_.GetCurrentFormatName(3), "Text");
  EXPECT_EQ(clip_.GetCurrentFormatID(4), 0);
  EXPECT_EQ(clip_.GetCurrentFormatName(0), "");
  EXPECT_TRUE(clip_.HasCurrentFormat(kClipboardText));
  EXPECT_FALSE(clip_.HasCurrentFormat(kClipboardFileList));
  EXPECT_EQ(clip_.FormatIDForName(kWindow, "Text (Unicode)"), kClipboardUnicodeText);
  EXPECT_EQ(clip_.FormatIDForName(kWindow, "text"), 0) << "names match exactly";
  EXPECT_TRUE(clip_.IsDataAvailableForFormatName(kWindow, "Rich Text Format"));
  EXPECT_FALSE(clip_.IsDataAvailableForFormatName(kWindow, "File List"));

  ASSERT_TRUE(clip_.ClipboardOpen(kWindow));
  std::string bytes;
  ASSERT_TRUE(clip_.GetBinaryData(kClipboardText, bytes));
  // Plain text takes one byte per character, 5 with the closing zero; Unicode text takes two, 10
  // in all.
  EXPECT_EQ(bytes, Bytes(std::string_view("caf\xE9\0", 5)));
  ASSERT_TRUE(clip_.GetBinaryData(kClipboardUnicodeText, bytes));
  EXPECT_EQ(bytes, Bytes(std::string_view("c\0a\0f\0\xE9\0\0\0", 10)));
  std::string text;
  ASSERT_TRUE(clip_.GetTextData(kClipboardText, text));
  // For the predefined text formats the result is UTF-8 without the closing zero. Formats read as
  // raw bytes keep it, as the rich text below shows.
  EXPECT_EQ(text, "caf\u00e9");
  EXPECT_EQ(model().open_by, kWindow) << "held again after the text service";
  ASSERT_TRUE(clip_.GetTextData(rtf, text));
  EXPECT_EQ(text.substr(0, 6), "{\\rtf1");
  EXPECT_EQ(text.back(), '\0') << "the closing zero comes along";
  // A copied picture is a handle, not bytes.
  model().Clear();
  // One pixel set directly in the model: the format counts as available, yet reading it as bytes
  // fails.
  model().picture = ppt::Image{1, 1, {0, 0, 0, 255}};
  EXPECT_TRUE(clip_.IsDataAvailableForFormat(kClipboardEnhancedMetafile));
  EXPECT_FALSE(clip_.GetBinaryData(kClipboardEnhancedMetafile, bytes));
}

TEST_F(CustomClipboardTest, BytesAndTextPutThere) {
  const std::int32_t mine = clip_.AddFormat("Tessaly Private");
  ASSERT_TRUE(clip_.ClipboardOpen(kWindow));
  clip_.ClearClipboard();
  // Empty data is refused, for text and for bytes.
  EXPECT_FALSE(clip_.SetTextData(mine, ""));
  EXPECT_FALSE(clip_.SetBinaryData(mine, ""));
  ASSERT_TRUE(clip_.SetTextData(mine, "caf\u00e9"));
  std::string bytes;
  ASSERT_TRUE(clip_.GetBinaryData(mine, bytes));
  EXPECT_EQ(bytes, Bytes(std::string_view("caf\xE9\0", 5)));
  std::string text;
  ASSERT_TRUE(clip_.GetTextData(mine, text));
  // The text is stored as 5 bytes, with the accented letter as the single byte E9. Reading it back
  // gives UTF-8, where that letter takes two, so 6 with the closing zero.
  EXPECT_EQ(text, Bytes(std::string_view("caf\xC3\xA9\0", 6)));
  // Plain text put there is what the text service reads.
  ASSERT_TRUE(clip_.SetTextData(kClipboardText, "plain"));
  ASSERT_TRUE(clip_.GetTextData(kClipboardUnicodeText, text));
  EXPECT_EQ(text, "plain");
  // A handle carries the bytes as they were to another format.
  const std::int32_t handle = clip_.GetClipboardMemoryHandle(mine);
  ASSERT_NE(handle, 0);
  // Asking again gives the same handle, so callers may compare and reuse it.
  EXPECT_EQ(clip_.GetClipboardMemoryHandle(mine), handle);
  const std::int32_t copy = clip_.AddFormat("Tessaly Copy");
  ASSERT_TRUE(clip_.SetClipboardMemoryHandle(copy, handle));
  ASSERT_TRUE(clip_.GetBinaryData(copy, bytes));
  EXPECT_EQ(bytes, Bytes(std::string_view("caf\xE9\0", 5)));
  // A number that was not handed out as a handle is refused.
  EXPECT_FALSE(clip_.SetClipboardMemoryHandle(copy, handle + 7));
  // Three formats: the private one, the plain text and the copy made through the handle.
  EXPECT_EQ(clip_.GetCurrentFormats(kWindow), 3);
  EXPECT_EQ(clip_.GetCurrentFormatID(1), mine) << "in the order put there";
  clip_.ClearClipboard();
  EXPECT_EQ(clip_.FormatCount(), 0);
  // Three calls above returned false, yet no error is left behind: these refusals are told by the
  // result alone.
  EXPECT_EQ(plx::TakeErrorInfo().number, plx::S_OK);
}

// ---- cGetSymbolFontInfo ---------------------------------------------------------------------

class SymbolFontInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The helper is built without an application and finds it through the shared engine state.
    // That state outlives the test, so the old value is kept here and put back in TearDown.
    saved_ = Engine().application;
    Engine().application = app_;
    plx::ClearErrorInfo();
  }
  void TearDown() override { Engine().application = saved_; }

  std::shared_ptr<ppt::Application> app_ = ppt::Application::Create();
  std::shared_ptr<ppt::Application> saved_;
};

TEST_F(SymbolFontInfoTest, CreatedByProgIdAndClassId) {
  EXPECT_TRUE(plx::CreateObject<cGetSymbolFontInfo>("TsyPPTConvXP.cGetSymbolFontInfo"));
  EXPECT_TRUE(plx::CreateObject<cGetSymbolFontInfo>("{AA690C08-5EDB-4495-96C3-7394B439DBB6}"));
}

TEST_F(SymbolFontInfoTest, HandsBackTheRichTextOfACopiedSymbol) {
  ppt::PresentationBuilder b(*app_);
  // The character 00B7 is 183 in decimal, the number the rich text must name together with the
  // font.
  b.Slide().TextBox(0, 0, 100, 20, "\u00b7").Font("Wingdings", 18);
  b.shape().TextFrame()->TextRange().Characters(1, 1).Copy();
  cGetSymbolFontInfo info;
  const std::string rtf = info.GetSymbolFont(kWindow);
  EXPECT_NE(rtf.find("fldinst SYMBOL 183 \\\\f \"Wingdings\""), std::string::npos) << rtf;
  // Reading must give the clipboard back, or the second call and other programs would be shut out.
  EXPECT_FALSE(app_->Clipboard().open_by);
  EXPECT_EQ(info.GetSymbolFont(kWindow), rtf) << "a second call";
}

TEST_F(SymbolFontInfoTest, PlainTextOnlyGivesNothing) {
  {
    cCustomClipboard clip(app_);
    ASSERT_TRUE(clip.ClipboardOpen(kOtherWindow));
    clip.ClearClipboard();
    // This text is put there in an inner scope so that the holder is destroyed, and the clipboard
    // closed, before the helper tries to open it.
    ASSERT_TRUE(clip.SetTextData(kClipboardText, "just text"));
  }
  EXPECT_EQ(cGetSymbolFontInfo().GetSymbolFont(kWindow), "");
  EXPECT_FALSE(app_->Clipboard().open_by) << "left closed";
}

TEST_F(SymbolFontInfoTest, AClipboardHeldElsewhereGivesNothingAndNoError) {
  ppt::PresentationBuilder b(*app_);
  b.Slide().TextBox(0, 0, 100, 20, "x");
  b.shape().TextFrame()->TextRange().Copy();
  // Another window's hold is set directly in the model, over valid rich text, so only the hold can
  // explain the empty result.
  app_->Clipboard().open_by = kOtherWindow;
  EXPECT_EQ(cGetSymbolFontInfo().GetSymbolFont(kWindow), "");
  EXPECT_EQ(app_->Clipboard().open_by, kOtherWindow);
  // The helper swallows the failed opening: its caller sees an empty string and no error.
  EXPECT_EQ(plx::TakeErrorInfo().number, plx::S_OK);
  // Dropping the engine's application covers the case of no clipboard at all; TearDown puts the
  // saved one back.
  Engine().application.reset();
  EXPECT_EQ(cGetSymbolFontInfo().GetSymbolFont(kWindow), "") << "no presentation program";
}

}  // namespace
}  // namespace tsy
