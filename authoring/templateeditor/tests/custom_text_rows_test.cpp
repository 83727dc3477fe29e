// The custom-text rows over the template model, the value font and the cell
// editor's key table; no screen.
#include "authoring/templateeditor/custom_text_rows.h"

#include <gtest/gtest.h>

#include "platform/base/names.h"

namespace authoring {
namespace {

using tsy::templates::Check;
using tsy::templates::TemplateModel;
using tsy::templates::TemplateRules;

// The arguments follow the numbers of the Toolbars checks, not the order of the rows, where send
// link comes first and attachments third. A box takes 0 for clear, 1 for ticked and 2 for greyed.
void Tools(TemplateModel& m, int attachments, int bookmark, int sendLink, int exit) {
  m.SetCheck(Check::Toolbars0, attachments);
  m.SetCheck(Check::Toolbars1, bookmark);
  m.SetCheck(Check::Toolbars2, sendLink);
  m.SetCheck(Check::Toolbars3, exit);
}

// 31 rows are always there. The ticked tools add theirs behind them in a fixed order: send link 8,
// bookmark 8, attachments 4, exit 6. A missing group takes no space, so the later ones move up.
TEST(CustomTextRows, ToolBoxesDecideTheGroupsAndTheirRows) {
  struct Case {
    const char* name;
    int attachments, bookmark, sendLink, exit;
    int count, sendLinkRow, bookmarkRow, attachmentsRow, exitRow;  // rows from 1, -1: none
  };
  // All four give 31 + 8 + 8 + 4 + 6 = 57 rows. With bookmark and exit alone, bookmark starts at
  // row 32 and exit at 32 + 8 = 40, for 45 rows in all.
  const Case cases[] = {
      {.name = "none",
       .attachments = 0,
       .bookmark = 0,
       .sendLink = 0,
       .exit = 0,
       .count = 31,
       .sendLinkRow = -1,
       .bookmarkRow = -1,
       .attachmentsRow = -1,
       .exitRow = -1},
      {.name = "all",
       .attachments = 1,
       .bookmark = 1,
       .sendLink = 1,
       .exit = 1,
       .count = 57,
       .sendLinkRow = 32,
       .bookmarkRow = 40,
       .attachmentsRow = 48,
       .exitRow = 52},
      {.name = "exit only",
       .attachments = 0,
       .bookmark = 0,
       .sendLink = 0,
       .exit = 1,
       .count = 37,
       .sendLinkRow = -1,
       .bookmarkRow = -1,
       .attachmentsRow = -1,
       .exitRow = 32},
      {.name = "greyed boxes count as ticked",
       .attachments = 2,
       .bookmark = 0,
       .sendLink = 2,
       .exit = 0,
       .count = 43,
       .sendLinkRow = 32,
       .bookmarkRow = -1,
       .attachmentsRow = 40,
       .exitRow = -1},
      {.name = "bookmark and exit",
       .attachments = 0,
       .bookmark = 1,
       .sendLink = 0,
       .exit = 1,
       .count = 45,
       .sendLinkRow = -1,
       .bookmarkRow = 32,
       .attachmentsRow = -1,
       .exitRow = 40},
  };
  for (const Case& c : cases) {
    TemplateModel m(TemplateRules::Editor());
    // The boxes must be set before Fill, which reads them to decide which groups exist.
    Tools(m, c.attachments, c.bookmark, c.sendLink, c.exit);
    CustomTextRows rows;
    rows.Fill(m);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rows.Count(), c.count);
    // FirstRow counts from 0 and is negative for an absent group, while the table counts from 1.
    // The first row after the fixed ones is 31 there and 32 here; an absent group becomes -1.
    auto row = [&rows](ToolGroup g) { return rows.FirstRow(g) < 0 ? -1 : rows.FirstRow(g) + 1; };
    EXPECT_EQ(row(ToolGroup::SendLink), c.sendLinkRow);
    EXPECT_EQ(row(ToolGroup::Bookmark), c.bookmarkRow);
    EXPECT_EQ(row(ToolGroup::Attachments), c.attachmentsRow);
    EXPECT_EQ(row(ToolGroup::Exit), c.exitRow);
  }
}

TEST(CustomTextRows, LabelsAndTextsAreTheTemplatesInPageOrder) {
  TemplateModel m(TemplateRules::Editor());
  // With exit alone ticked, its six rows follow the fixed ones directly, at 31 to 36.
  Tools(m, 0, 0, 0, 1);
  m.texts.gBioTextLabel = "Bio";
  m.texts.flow.quizTry.title = "Quiz Control";
  m.texts.gExitBtnCancel = "Cancel";
  CustomTextRows rows;
  rows.Fill(m);
  // Stops the test here if the count is wrong, because the indexes below reach up to 36.
  ASSERT_EQ(rows.Count(), 37);
  EXPECT_EQ(rows.Label(0), "Bio Button");
  EXPECT_EQ(rows.Label(11), "Slide Notes Button");
  EXPECT_EQ(rows.Label(25), "Flow: EXTry Title");
  EXPECT_EQ(rows.Label(30), "Flow: EXTrap Message");
  EXPECT_EQ(rows.Label(31), "Exit: Button");
  EXPECT_EQ(rows.Label(36), "Exit: Cancel Button");
  EXPECT_EQ(rows.Text(m, 0), "Bio");
  // The EXTry row edits the template's QMTry message.
  EXPECT_EQ(rows.Text(m, 25), "Quiz Control");
  // The rows keep no text of their own: an edit goes straight into the template field the row
  // stands for.
  rows.SetText(m, 25, "Try it");
  EXPECT_EQ(m.texts.flow.quizTry.title, "Try it");
  EXPECT_EQ(rows.Text(m, 36), "Cancel");
  // A long text with tabs, line breaks and emoji is kept whole.
  const std::string big = std::string(40000, 'x') + "\t\r\n\xF0\x9F\x98\x80";
  rows.SetText(m, 2, big);
  EXPECT_EQ(m.texts.gEmailTextMessage, big);
}

// The texts live in the template and the rows are only a view of it, so hiding a group loses
// nothing. The view has to be filled again after a box changes.
TEST(CustomTextRows, ClearingAToolKeepsItsTextsAndTheRowsGoStale) {
  TemplateModel m(TemplateRules::Editor());
  Tools(m, 1, 0, 0, 0);
  CustomTextRows rows;
  rows.Fill(m);
  // Only attachments is ticked, so index 31 is its first row, which stands for
  // gReferenceLabelText.
  rows.SetText(m, 31, "Files");
  // Editing a text does not make the rows stale; only a different set of groups does.
  EXPECT_FALSE(rows.Stale(m));
  // Between this change and the next Fill the rows still describe the old groups, so their indexes
  // must not be trusted.
  m.SetCheck(Check::Toolbars0, 0);
  EXPECT_TRUE(rows.Stale(m));
  rows.Fill(m);
  EXPECT_EQ(rows.Count(), 31);
  // Read from the template directly, since index 31 no longer exists among the 31 rows.
  EXPECT_EQ(m.texts.gReferenceLabelText, "Files");
  m.SetCheck(Check::Toolbars0, 1);
  rows.Fill(m);
  EXPECT_EQ(rows.Text(m, 31), "Files");
}

// The type is compared as text. Exactly 0 selects the Western font, while other stored values,
// even 00 or abc, select the non-Western one, with Arial Unicode MS when none is stored. Nothing
// stored at all gives Tahoma. A font name is passed on as it is, whether or not such a font
// exists.
TEST(CustomTextRows, ValueFontFollowsTheCharacterSetSetting) {
  struct Case {
    const char* type;  // nullptr: not stored
    const char* western;
    const char* nonWestern;
    const char* font;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, "Tahoma"},
      {"0", "Verdana", nullptr, "Verdana"},
      {"1", nullptr, nullptr, "Arial Unicode MS"},
      {"abc", "Verdana", "Noto Sans CJK", "Noto Sans CJK"},
      {"00", nullptr, nullptr, "Arial Unicode MS"},
      {"0", "No Such Font 123", nullptr, "No Such Font 123"},
  };
  for (const Case& c : cases) {
    // A new store for each case, so a key left out really is absent and not left over from the
    // case before.
    plx::MemorySettingsStore s;
    auto put = [&s](const char* key, const char* value) {
      // A null value saves nothing, which is not the same as saving an empty string.
      if (value) s.SaveSetting(plx::names::kApp, plx::names::section::kOptions, key, value);
    };
    put("DeviceFontType", c.type);
    put("WesternFont", c.western);
    put("NonWesternFont", c.nonWestern);
    EXPECT_EQ(CustomTextFont(s), c.font) << (c.type ? c.type : "(none)");
  }
}

// DecideGridKey only decides; it gets the key and the position and returns what the grid should
// do. A handled key either reopens the editor on a row or gives the focus back to the grid, never
// both. An unhandled key asks for nothing and is left to the text editor.
TEST(CustomTextRows, KeyTableOfTheCellEditor) {
  struct Case {
    const char* name;
    GridKey key;
    // Both count from 0, although the case names speak of row 1. A lastRow of 30 fits the 31 rows
    // of a template with no tools ticked.
    int row, lastRow;
    // These tell whether the caret is at an end of the text. Left ends the edit only at the start
    // and Right only at the end; otherwise they move within the text.
    bool atStart, atEnd;
    bool handled, writeBack, reopen;
    int reopenRow;
    bool focusGrid;
  };
  // At the edges Tab and the arrows part ways. Tab in row 30 writes back and ends the edit, while
  // Down in row 30 writes back and reopens row 30. Shift+Tab and Up differ in the same way at row
  // 0. Escape is the one handled key that does not write back.
  const Case cases[] = {
      {.name = "tab moves to the next text",
       .key = GridKey::Tab,
       .row = 3,
       .lastRow = 30,
       .atStart = false,
       .atEnd = false,
       .handled = true,
       .writeBack = true,
       .reopen = true,
       .reopenRow = 4,
       .focusGrid = false},
      {.name = "tab in the last row ends",
       .key = GridKey::Tab,
       .row = 30,
       .lastRow = 30,
       .atStart = false,
       .atEnd = false,
       .handled = true,
       .writeBack = true,
       .reopen = false,
       .reopenRow = 30,
       .focusGrid = true},
      {.name = "shift+tab moves back",
       .key = GridKey::ShiftTab,
       .row = 3,
       .lastRow = 30,
       .atStart = false,
       .atEnd = false,
       .handled = true,
       .writeBack = true,
       .reopen = true,
       .reopenRow = 2,
       .focusGrid = false},
      {.name = "shift+tab in row 1 ends",
       .key = GridKey::ShiftTab,
       .row = 0,
       .lastRow = 30,
       .atStart = false,
       .atEnd = false,
       .handled = true,
       .writeBack = true,
       .reopen = false,
       .reopenRow = 0,
       .focusGrid = true},
      {.name = "enter ends",
       .key = GridKey::Enter,
       .row = 5,
       .lastRow = 30,
       .atStart = false,
       .atEnd = false,
       .handled = true,
       .writeBack = true,
       .reopen = false,
       .reopenRow = 5,
       .focusGrid = true},
      {.name = "left inside the text types",
       .key = GridKey::Left,
       .row = 5,
       .lastRow = 30,
       .atStart = false,
       .atEnd = false,
       .handled = false,
       .writeBack = false,
       .reopen = false,
       .reopenRow = 5,
       .focusGrid = false},
      {.name = "left at the start ends",
       .key = GridKey::Left,
       .row = 5,
       .lastRow = 30,
       .atStart = true,
       .atEnd = false,
       .handled = true,
       .writeBack = true,
       .reopen = false,
       .reopenRow = 5,
       .focusGrid = true},
      {.name = "right inside the text types",
       .key = GridKey::Right,
       .row = 5,
       .lastRow = 30,
       .atStart = false,
       .atEnd = false,
       .handled = false,
       .writeBack = false,
       .reopen = false,
       .reopenRow = 5,
       .focusGrid = false},
      {.name = "right at the end ends",
       .key = GridKey::Right,
       .row = 5,
       .lastRow = 30,
       .atStart = false,
       .atEnd = true,
       .handled = true,
       .writeBack = true,
       .reopen = false,
       .reopenRow = 5,
       .focusGrid = true},
      {.name = "up moves up",
       .key = GridKey::Up,
       .row = 5,
       .lastRow = 30,
       .atStart = false,
       .atEnd = false,
       .handled = true,
       .writeBack = true,
       .reopen = true,
       .reopenRow = 4,
       .focusGrid = false},
      {.name = "up in row 1 stays",
       .key = GridKey::Up,
       .row = 0,
       .lastRow = 30,
       .atStart = false,
       .atEnd = false,
       .handled = true,
       .writeBack = true,
       .reopen = true,
       .reopenRow = 0,
       .focusGrid = false},
      {.name = "down moves down",
       .key = GridKey::Down,
       .row = 5,
       .lastRow = 30,
       .atStart = false,
       .atEnd = false,
       .handled = true,
       .writeBack = true,
       .reopen = true,
       .reopenRow = 6,
       .focusGrid = false},
      {.name = "down in the last row stays",
       .key = GridKey::Down,
       .row = 30,
       .lastRow = 30,
       .atStart = false,
       .atEnd = false,
       .handled = true,
       .writeBack = true,
       .reopen = true,
       .reopenRow = 30,
       .focusGrid = false},
      {.name = "escape abandons the edit",
       .key = GridKey::Escape,
       .row = 5,
       .lastRow = 30,
       .atStart = false,
       .atEnd = false,
       .handled = true,
       .writeBack = false,
       .reopen = false,
       .reopenRow = 5,
       .focusGrid = true},
      {.name = "other keys type",
       .key = GridKey::Other,
       .row = 5,
       .lastRow = 30,
       .atStart = true,
       .atEnd = true,
       .handled = false,
       .writeBack = false,
       .reopen = false,
       .reopenRow = 5,
       .focusGrid = false},
  };
  for (const Case& c : cases) {
    // The braces are filled by position: row, last row, at start, at end. Swapping two of the same
    // type would still compile.
    const GridKeyStep step = DecideGridKey(c.key, {c.row, c.lastRow, c.atStart, c.atEnd});
    SCOPED_TRACE(c.name);
    EXPECT_EQ(step.handled, c.handled);
    EXPECT_EQ(step.writeBack, c.writeBack);
    EXPECT_EQ(step.reopen, c.reopen);
    // The row means something only when the editor is to reopen, so the reopenRow given in the
    // other cases is not checked.
    if (c.reopen) {
      EXPECT_EQ(step.reopenRow, c.reopenRow);
    }
    EXPECT_EQ(step.focusGrid, c.focusGrid);
  }
}

}  // namespace
}  // namespace authoring
