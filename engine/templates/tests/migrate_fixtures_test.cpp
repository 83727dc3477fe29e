// Every older-layout fixture migrated in place, as the publish does it.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <pugixml.hpp>

#include "engine/templates/button_states.h"
#include "engine/templates/migration_model.h"
#include "engine/templates/migrator.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"

namespace tsy::templates {
namespace {

// Without the environment variable the path is relative to the working directory, so the tests
// must then be run from the source root.
std::filesystem::path Fixtures() {
  const char* root = std::getenv("PLX_SOURCE_DIR");
  return std::filesystem::path(root ? root : ".") / "engine/templates/tests/fixtures";
}

// Uses EXPECT because GoogleTest's fatal assertions can't be used in a function that returns a
// value. After a failed read the caller goes on with an empty string.
std::string Source(const std::string& name) {
  auto bytes = plx::ReadFileBytes(Fixtures() / name);
  EXPECT_TRUE(bytes) << name;
  return bytes ? *bytes : std::string();
}

// Expects sources stored with bare line feeds; one that already had CR LF would come out with CR
// CR LF.
std::string Crlf(const std::string& text) { return plx::ReplaceAll(text, "\n", "\r\n"); }

// What the publish's reader must answer after migration. The last field, defaultTab, is instead
// looked up in the written text.
struct Expected {
  bool logo, info, outline, hideNumbers, outlineTab, slidesTab, searchTab, m1, m2, m3, sendLink,
      bookmark, attachments;
  const char* color;
  const char* defaultTab;
};

struct Fixture {
  std::string name;
  std::string text;  // UTF-8, CR LF
  plx::TextEncoding encoding;
  // True when the free texts hold markup of their own; the migrated file is then not put through
  // the XML parser.
  bool markup;
  Expected expected;
};

// The answers for the full fixture. The other cases start from these and change only the fields in
// which they differ.
constexpr Expected kFull = {.logo = true,
                            .info = true,
                            .outline = true,
                            .hideNumbers = true,
                            .outlineTab = true,
                            .slidesTab = true,
                            .searchTab = false,
                            .m1 = true,
                            .m2 = false,
                            .m3 = true,
                            .sendLink = true,
                            .bookmark = false,
                            .attachments = true,
                            .color = "cfc6b4",
                            .defaultTab = "slides"};

std::vector<Fixture> Fixtures16() {
  // Takes the struct by value, so each case alters its own copy and kFull stays as it is.
  auto with = [](Expected e, auto change) {
    change(e);
    return e;
  };
  const std::string full = Crlf(Source("old_full.xml"));
  std::string large = full;
  // Adds 40,000 characters to one text, which takes the template past 32,767, the largest signed
  // 16-bit number. If the source couldn't be read, find gives npos and insert throws.
  large.insert(large.find("</searchresults>"), std::string(40000, 'w'));
  return {
      {"old_full", full, plx::TextEncoding::Utf16LE, false, kFull},
      {"old_full on one line", plx::ReplaceAll(full, "\r\n", ""), plx::TextEncoding::Utf16LE, false,
       kFull},
      {"old_full over 32,767 characters", large, plx::TextEncoding::Utf16LE, false, kFull},
      {"old_empty_taboutline", Crlf(Source("old_empty_taboutline.xml")), plx::TextEncoding::Utf16LE,
       false,
       with(kFull,
            [](Expected& e) {
              // Read as the current layout: the panel's own enabled must stand
              // right before expandmode, which the older layout lacks.
              e.outline = false;
              e.slidesTab = false;
              e.defaultTab = "outline";
            })},
      {"old_no_tab_flags", Crlf(Source("old_no_tab_flags.xml")), plx::TextEncoding::Utf16LE, false,
       with(kFull,
            [](Expected& e) {
              e.hideNumbers = false;
              e.searchTab = true;
              e.defaultTab = "outline";
            })},
      {"old_defaulttab3_tab3_false", Crlf(Source("old_defaulttab3_tab3_false.xml")),
       plx::TextEncoding::Utf16LE, false,
       with(kFull, [](Expected& e) { e.defaultTab = "outline"; })},
      {"old_two_colorschemes", Crlf(Source("old_two_colorschemes.xml")), plx::TextEncoding::Utf16LE,
       false, with(kFull, [](Expected& e) { e.color = "123456"; })},
      {"old_ansi", Crlf(Source("old_ansi.xml")), plx::TextEncoding::Ansi, false, kFull},
      {"old_non_ascii", Crlf(Source("old_non_ascii.xml")), plx::TextEncoding::Utf16LE, false,
       kFull},
      {"old_markup", Crlf(Source("old_markup.xml")), plx::TextEncoding::Utf16LE, true, kFull},
  };
}

// Reads the migrated text with a fresh object, so no flag can be left over from another fixture.
// Shortcuts, browser size and new window are compared with fixed values because they're the same
// for the whole list.
void ExpectFlags(const std::string& text, const Expected& e) {
  TemplateButtonStates s;
  s.LoadPlayerTemplateXML(text);
  EXPECT_EQ(s.IsLogoEnabled(), e.logo);
  EXPECT_EQ(s.IsInfoPanelEnabled(), e.info);
  EXPECT_EQ(s.IsOutlinePanelEnabled(), e.outline);
  EXPECT_EQ(s.HideSlideNumbers, e.hideNumbers);
  EXPECT_EQ(s.EnableOutlineTab, e.outlineTab);
  EXPECT_EQ(s.EnableThumbnailsTab, e.slidesTab);
  EXPECT_EQ(s.EnableSearchTab, e.searchTab);
  EXPECT_EQ(s.IsDisplayMode1Enabled(), e.m1);
  EXPECT_EQ(s.IsDisplayMode2Enabled(), e.m2);
  EXPECT_EQ(s.IsDisplayMode3Enabled(), e.m3);
  EXPECT_EQ(s.IsSendLinkPanelEnabled(), e.sendLink);
  EXPECT_EQ(s.IsBookmarkPanelEnabled(), e.bookmark);
  EXPECT_EQ(s.IsAttachmentsPanelEnabled(), e.attachments);
  EXPECT_TRUE(s.EnableShortcuts);
  EXPECT_EQ(s.SizeBrowser(), 0);
  EXPECT_FALSE(s.LaunchNewWindow());
  EXPECT_EQ(s.GetTemplateBGColor(), e.color);
  // Looks in the text itself, so the element must be written exactly so, with no spaces around the
  // id.
  EXPECT_NE(text.find(std::string("<defaulttab>") + e.defaultTab + "</defaulttab>"),
            std::string::npos);
}

// Shared by the plain test and the German one. It returns void so that ASSERT can be used; a
// failed ASSERT leaves this function and skips the remaining fixtures.
void MigrateEveryFixture() {
  plx::TempDir dir;
  plx::MemorySettingsStore settings;
  for (const Fixture& f : Fixtures16()) {
    SCOPED_TRACE(f.name);
    // The same name serves each fixture, and the write below replaces what the previous round
    // left.
    const std::filesystem::path path = dir.path() / "playerproperties.xml";
    ASSERT_TRUE(plx::WriteTextFile(path, f.text, f.encoding));
    // Makes sure the older layout's element is there beforehand; otherwise its absence after
    // migration would prove nothing.
    ASSERT_NE(plx::GetTextFileContents(path).find("<taboutline>"), std::string::npos);

    // Source and target are the same path, so the old text has to be read in full before it's
    // replaced.
    ASSERT_TRUE(MigrateTemplate(path, path, settings));
    // Keeps the raw bytes, not the decoded text, for the comparison after the second migration.
    const std::string once = *plx::ReadFileBytes(path);
    // FF FE is the byte order mark of little-endian UTF-16. It's required for the ANSI fixture
    // too, so migration changes that file's encoding.
    ASSERT_TRUE(once.starts_with("\xFF\xFE"));
    const std::string text = plx::DecodeTextBytes(once);
    EXPECT_EQ(text.find("<taboutline>"), std::string::npos);
    // The text ends right at the closing tag, with no line break after it.
    EXPECT_TRUE(text.ends_with("</modules>\r\n</playerproperties>"));
    ExpectFlags(text, f.expected);

    if (!f.markup) {
      pugi::xml_document doc;
      const pugi::xml_parse_result parsed = doc.load_file(path.c_str());
      EXPECT_TRUE(parsed) << parsed.description();
      EXPECT_STREQ(doc.document_element().attribute("version").value(), "1.06");
    }

    // The free texts come through unchanged, markup and all.
    MigrationModel before, after;
    // Read from the UTF-8 text in memory and not from the file, so the comparison also covers the
    // trip through the file's encoding, ANSI included.
    before.ParseTemplateText(f.text);
    after.ParseTemplateText(text);
    EXPECT_EQ(after.texts.gBioTextLabel, before.texts.gBioTextLabel);
    EXPECT_EQ(after.texts.gOutlineTabTitle, before.texts.gOutlineTabTitle);
    EXPECT_EQ(after.texts.gSearchFor, before.texts.gSearchFor);
    EXPECT_EQ(after.texts.gSearchResults, before.texts.gSearchResults);
    EXPECT_EQ(after.texts.gReferenceTitle, before.texts.gReferenceTitle);
    EXPECT_EQ(after.texts.gForwardThankYou, before.texts.gForwardThankYou);
    EXPECT_EQ(after.gColorSchemeText, before.gColorSchemeText);

    // A second migration changes no byte.
    ASSERT_TRUE(MigrateTemplate(path, path, settings));
    // The second run reads the first run's output, which is in the current layout, and must write
    // it back byte for byte.
    EXPECT_EQ(*plx::ReadFileBytes(path), once);
  }
}

TEST(MigrateFixtures, EachOlderFixtureMigratesInPlace) { MigrateEveryFixture(); }

TEST(MigrateFixtures, SameUnderAGermanLocale) {
  // A null locale only asks for the current one. The answer is copied at once because a later
  // setlocale call may overwrite the buffer it points to.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  // Systems spell this locale in two ways. A failed setlocale changes nothing, so the skip has
  // nothing to restore.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8")) {
    GTEST_SKIP() << "no de_DE locale";
  }
  // A failed ASSERT inside returns only from the helper, so the locale is still put back on the
  // next line.
  MigrateEveryFixture();
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(MigrateFixtures, StoredUtf16FilesMatchTheirSources) {
  for (const std::string name : {"old_full", "old_non_ascii"}) {
    const std::string stored = Source(name + ".utf16.xml");
    // The stored UTF-16 file must equal its UTF-8 source with CR LF line ends, encoded anew.
    // Whoever edits one of the two has to update the other.
    EXPECT_EQ(stored, plx::EncodeTextBytes(Crlf(Source(name + ".xml")), plx::TextEncoding::Utf16LE))
        << name;
  }
  const std::string text = plx::GetTextFileContents(Fixtures() / "old_non_ascii.utf16.xml");
  // In UTF-16 this character takes the two units D834 DD1E, so finding its four UTF-8 bytes shows
  // that the pair was joined on decoding.
  EXPECT_NE(text.find("\xF0\x9D\x84\x9E"), std::string::npos);  // U+1D11E, a surrogate pair
}

TEST(MigrateFixtures, DelayIsWrittenAndReadWithAFullStopUnderAGermanLocale) {
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8")) {
    GTEST_SKIP() << "no de_DE locale";
  }
  MigrationModel m;
  m.ParseTemplateText("<tooltips><enabled>true</enabled><delay>1500</delay></tooltips>");
  // German number formatting would give "1,5" here. The model must hold "1.5" and still write 1500
  // back.
  EXPECT_EQ(m.Text(TextBox::TooltipDelay), "1.5");
  plx::MemorySettingsStore settings;
  EXPECT_NE(m.TemplateText(settings).find("<delay>1500</delay>"), std::string::npos);
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(MigrateFixtures, BadInputStillGivesACompleteTemplate) {
  plx::TempDir dir;
  plx::MemorySettingsStore settings;
  const std::filesystem::path out = dir.path() / "out.xml";
  struct Case {
    const char* name;
    std::string bytes;  // written as they stand; empty name: no file
    // Decides whether in.xml is written at all; when false, the migration gets a path with no file
    // behind it.
    bool exists;
  };
  // Exactly 16 MB of spaces, with the older layout's element following, so the file is over the
  // limit by the length of that element.
  std::string oversized(16u << 20, ' ');
  oversized += "<taboutline>x</taboutline>";
  const Case cases[] = {
      {"missing", "", false},
      {"not a template", "hello world", true},
      {"binary", std::string("\x00\xFF\x10\x80\x00\x01", 6), true},
      {"odd-length UTF-16", "\xFF\xFE<\x00t\x00a", true},
      {"numbers beyond 16 bits",
       "<browsersettings><size>99999999</size></browsersettings><displaymodes>"
       "<defaultmode>70000</defaultmode></displaymodes>",
       true},
      {"over 16 MB", oversized, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path in = dir.path() / "in.xml";
    // Clears the file of the previous case, so "missing" holds wherever it stands in the table.
    // Removing a file that isn't there is no error.
    std::filesystem::remove(in);
    if (c.exists) {
      ASSERT_TRUE(plx::WriteFileAtomic(in, c.bytes));
    }
    // Even a missing or unreadable source counts as success here, and a whole template is written
    // to a separate target.
    ASSERT_TRUE(MigrateTemplate(in, out, settings));
    const std::string text = plx::GetTextFileContents(out);
    EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\" encoding=\"UTF-16\"?>"));
    EXPECT_TRUE(text.ends_with("</playerproperties>"));
    pugi::xml_document doc;
    // The text is UTF-8 by now although its declaration says UTF-16; load_string goes by the
    // string's own encoding and not by the declaration.
    EXPECT_TRUE(doc.load_string(text.c_str()));
  }
}

TEST(MigrateFixtures, AFailedWriteKeepsTheOldFileAndAnswersFalse) {
  plx::TempDir dir;
  const std::filesystem::path old = dir.path() / "old.xml";
  ASSERT_TRUE(plx::WriteTextFile(old, Crlf(Source("old_full.xml")), plx::TextEncoding::Utf16LE));
  const std::string before = *plx::ReadFileBytes(old);
  auto migrator = plx::CreateObject<cMigrator>("TsyPPTConvXP.cMigrator");
  ASSERT_NE(migrator, nullptr);
  // S_FALSE is a success code in COM, so a caller has to compare with it directly; a mere test for
  // failure would miss it.
  EXPECT_EQ(migrator->MigrateTemplate(old, dir.path() / "no-folder" / "new.xml"), plx::S_FALSE);
  // The target was a different path, so this shows that a failed migration doesn't touch its
  // source either.
  EXPECT_EQ(*plx::ReadFileBytes(old), before);
  // A folder in the target's place: the rename fails, the folder stays.
  std::filesystem::create_directory(dir.path() / "taken");
  EXPECT_EQ(migrator->MigrateTemplate(old, dir.path() / "taken"), plx::S_FALSE);
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "taken"));
}

TEST(MigrateFixtures, ModelsShareNothing) {
  // Both models exist before the first one parses, so state shared between them would show up in
  // the second.
  MigrationModel a, b;
  a.ParseTemplateText(Crlf(Source("old_full.xml")));
  EXPECT_EQ(b.texts.gBioTextLabel, "");
  EXPECT_EQ(b.gColorSchemeText, "");
  EXPECT_EQ(b.Value(Check::Panel0), 0);
}

}  // namespace
}  // namespace tsy::templates
