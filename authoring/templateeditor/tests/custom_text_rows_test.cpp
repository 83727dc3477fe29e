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

void Tools(TemplateModel& m, int attachments, int bookmark, int sendLink, int exit) {
  m.SetCheck(Check::Toolbars0, attachments);
  m.SetCheck(Check::Toolbars1, bookmark);
  m.SetCheck(Check::Toolbars2, sendLink);
  m.SetCheck(Check::Toolbars3, exit);
}

TEST(CustomTextRows, ToolBoxesDecideTheGroupsAndTheirRows) {
  struct Case {
    const char* name;
    int attachments, bookmark, sendLink, exit;
    int count, sendLinkRow, bookmarkRow, attachmentsRow, exitRow;  // rows from 1, -1: none
  };
  const Case cases[] = {
      {"none", 0, 0, 0, 0, 31, -1, -1, -1, -1},
      {"all", 1, 1, 1, 1, 57, 32, 40, 48, 52},
      {"exit only", 0, 0, 0, 1, 37, -1, -1, -1, 32},
      {"greyed boxes count as ticked", 2, 0, 2, 0, 43, 32, -1, 40, -1},
      {"bookmark and exit", 0, 1, 0, 1, 45, -1, 32, -1, 40},
  };
  for (const Case& c : cases) {
    TemplateModel m(TemplateRules::Editor());
    Tools(m, c.attachments, c.bookmark, c.sendLink, c.exit);
    CustomTextRows rows;
    rows.Fill(m);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rows.Count(), c.count);
    auto row = [&rows](ToolGroup g) { return rows.FirstRow(g) < 0 ? -1 : rows.FirstRow(g) + 1; };
    EXPECT_EQ(row(ToolGroup::SendLink), c.sendLinkRow);
    EXPECT_EQ(row(ToolGroup::Bookmark), c.bookmarkRow);
    EXPECT_EQ(row(ToolGroup::Attachments), c.attachmentsRow);
    EXPECT_EQ(row(ToolGroup::Exit), c.exitRow);
  }
}

TEST(CustomTextRows, LabelsAndTextsAreTheTemplatesInPageOrder) {
  TemplateModel m(TemplateRules::Editor());
  Tools(m, 0, 0, 0, 1);
  m.texts.gBioTextLabel = "Bio";
  m.texts.flow.quizTry.title = "Quiz Control";
  m.texts.gExitBtnCancel = "Cancel";
  CustomTextRows rows;
  rows.Fill(m);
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
  rows.SetText(m, 25, "Try it");
  EXPECT_EQ(m.texts.flow.quizTry.title, "Try it");
  EXPECT_EQ(rows.Text(m, 36), "Cancel");
  // A long text with tabs, line breaks and emoji is kept whole.
  const std::string big = std::string(40000, 'x') + "\t\r\n\xF0\x9F\x98\x80";
  rows.SetText(m, 2, big);
  EXPECT_EQ(m.texts.gEmailTextMessage, big);
}

TEST(CustomTextRows, ClearingAToolKeepsItsTextsAndTheRowsGoStale) {
  TemplateModel m(TemplateRules::Editor());
  Tools(m, 1, 0, 0, 0);
  CustomTextRows rows;
  rows.Fill(m);
  rows.SetText(m, 31, "Files");
  EXPECT_FALSE(rows.Stale(m));
  m.SetCheck(Check::Toolbars0, 0);
  EXPECT_TRUE(rows.Stale(m));
  rows.Fill(m);
  EXPECT_EQ(rows.Count(), 31);
  EXPECT_EQ(m.texts.gReferenceLabelText, "Files");
  m.SetCheck(Check::Toolbars0, 1);
  rows.Fill(m);
  EXPECT_EQ(rows.Text(m, 31), "Files");
}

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
    plx::MemorySettingsStore s;
    auto put = [&s](const char* key, const char* value) {
      if (value) s.SaveSetting(plx::names::kApp, plx::names::section::kOptions, key, value);
    };
    put("DeviceFontType", c.type);
    put("WesternFont", c.western);
    put("NonWesternFont", c.nonWestern);
    EXPECT_EQ(CustomTextFont(s), c.font) << (c.type ? c.type : "(none)");
  }
}

TEST(CustomTextRows, KeyTableOfTheCellEditor) {
  struct Case {
    const char* name;
    GridKey key;
    int row, lastRow;
    bool atStart, atEnd;
    bool handled, writeBack, reopen;
    int reopenRow;
    bool focusGrid;
  };
  const Case cases[] = {
      {"tab moves to the next text", GridKey::Tab, 3, 30, false, false, true, true, true, 4, false},
      {"tab in the last row ends", GridKey::Tab, 30, 30, false, false, true, true, false, 30, true},
      {"shift+tab moves back", GridKey::ShiftTab, 3, 30, false, false, true, true, true, 2, false},
      {"shift+tab in row 1 ends", GridKey::ShiftTab, 0, 30, false, false, true, true, false, 0,
       true},
      {"enter ends", GridKey::Enter, 5, 30, false, false, true, true, false, 5, true},
      {"left inside the text types", GridKey::Left, 5, 30, false, false, false, false, false, 5,
       false},
      {"left at the start ends", GridKey::Left, 5, 30, true, false, true, true, false, 5, true},
      {"right inside the text types", GridKey::Right, 5, 30, false, false, false, false, false, 5,
       false},
      {"right at the end ends", GridKey::Right, 5, 30, false, true, true, true, false, 5, true},
      {"up moves up", GridKey::Up, 5, 30, false, false, true, true, true, 4, false},
      {"up in row 1 stays", GridKey::Up, 0, 30, false, false, true, true, true, 0, false},
      {"down moves down", GridKey::Down, 5, 30, false, false, true, true, true, 6, false},
      {"down in the last row stays", GridKey::Down, 30, 30, false, false, true, true, true, 30,
       false},
      {"escape abandons the edit", GridKey::Escape, 5, 30, false, false, true, false, false, 5,
       true},
      {"other keys type", GridKey::Other, 5, 30, true, true, false, false, false, 5, false},
  };
  for (const Case& c : cases) {
    const GridKeyStep step = DecideGridKey(c.key, {c.row, c.lastRow, c.atStart, c.atEnd});
    SCOPED_TRACE(c.name);
    EXPECT_EQ(step.handled, c.handled);
    EXPECT_EQ(step.writeBack, c.writeBack);
    EXPECT_EQ(step.reopen, c.reopen);
    if (c.reopen) {
      EXPECT_EQ(step.reopenRow, c.reopenRow);
    }
    EXPECT_EQ(step.focusGrid, c.focusGrid);
  }
}

}  // namespace
}  // namespace authoring
