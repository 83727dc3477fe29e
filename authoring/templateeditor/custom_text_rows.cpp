/*
 * Builds the list of a template's custom texts and decides what each key does in the cell editor.
 * Static tables pair a label with a small function that finds one string in the template's texts;
 * Fill copies the fixed table, then the tables of the tools on show, into rows_. Text and SetText
 * go through that function into the model passed in, so rows_ is an index and holds no text. Fill
 * has to run before a row is read, and again once Stale answers true, because row numbers shift
 * with the tool boxes. CustomTextFont and DecideGridKey keep no state.
 */
#include "authoring/templateeditor/custom_text_rows.h"

#include <algorithm>
#include <array>

#include "platform/base/names.h"

namespace authoring {

namespace {

using tsy::templates::Check;
using tsy::templates::MigrationTexts;
using Row = CustomTextRows::Row;

// A lambda without captures converts to the plain function pointer Row::text needs. The argument
// may be a path such as flow.locked.title, which a pointer to member could not express.
#define PLX_TEXT(member) [](MigrationTexts& x) -> std::string& { return x.member; }

// The order here is the order on the page. The array's size is fixed by kFixedRows, so the two
// change together: with too few entries the last rows would have a null text function, and Text
// would call it.
const std::array<Row, CustomTextRows::kFixedRows> kFixed = {{
    {"Bio Button", ToolGroup::None, PLX_TEXT(gBioTextLabel)},
    {"Email Button", ToolGroup::None, PLX_TEXT(gEmailTextLabel)},
    {"Email Text Message", ToolGroup::None, PLX_TEXT(gEmailTextMessage)},
    {"Outline Tab", ToolGroup::None, PLX_TEXT(gOutlineTabTitle)},
    {"Thumbnails Tab", ToolGroup::None, PLX_TEXT(gThumbnailsTabTitle)},
    {"Search Tab", ToolGroup::None, PLX_TEXT(gSearchTabTitle)},
    {"Notes Tab", ToolGroup::None, PLX_TEXT(gNotesTabTitle)},
    {"Search: Search For", ToolGroup::None, PLX_TEXT(gSearchFor)},
    {"Search: Search In", ToolGroup::None, PLX_TEXT(gSearchIn)},
    {"Search: Slide Text", ToolGroup::None, PLX_TEXT(gSearchSlideText)},
    {"Search: Slide Notes", ToolGroup::None, PLX_TEXT(gSearchSlideNotes)},
    {"Slide Notes Button", ToolGroup::None, PLX_TEXT(gNotesLabelText)},
    {"Seek Bar: Slide", ToolGroup::None, PLX_TEXT(gBarSlideSlide)},
    {"Seek Bar: of", ToolGroup::None, PLX_TEXT(gBarSlideOf)},
    {"Seek Bar: Complete", ToolGroup::None, PLX_TEXT(gBarComplete)},
    {"Seek Bar: Playing", ToolGroup::None, PLX_TEXT(gBarPlaying)},
    {"Seek Bar: Pause", ToolGroup::None, PLX_TEXT(gBarPaused)},
    {"Seek Bar: Seeking", ToolGroup::None, PLX_TEXT(gBarSeeking)},
    {"Seek Bar: Click to Advance", ToolGroup::None, PLX_TEXT(gBarClickToAdvance)},
    {"Resume Title", ToolGroup::None, PLX_TEXT(gResumeTitle)},
    {"Resume Message", ToolGroup::None, PLX_TEXT(gResumeBody)},
    {"Flow: Backonly Title", ToolGroup::None, PLX_TEXT(flow.backOnly.title)},
    {"Flow: Backonly Message", ToolGroup::None, PLX_TEXT(flow.backOnly.body)},
    {"Flow: Locked Title", ToolGroup::None, PLX_TEXT(flow.locked.title)},
    {"Flow: Locked Message", ToolGroup::None, PLX_TEXT(flow.locked.body)},
    // The quiz messages carry the quiz product's EX names on the page; the
    // template keeps them as QMTry, QMPass and QMTrap.
    {"Flow: EXTry Title", ToolGroup::None, PLX_TEXT(flow.quizTry.title)},
    {"Flow: EXTry Message", ToolGroup::None, PLX_TEXT(flow.quizTry.body)},
    {"Flow: EXPass Title", ToolGroup::None, PLX_TEXT(flow.quizPass.title)},
    {"Flow: EXPass Message", ToolGroup::None, PLX_TEXT(flow.quizPass.body)},
    {"Flow: EXTrap Title", ToolGroup::None, PLX_TEXT(flow.quizTrap.title)},
    {"Flow: EXTrap Message", ToolGroup::None, PLX_TEXT(flow.quizTrap.body)},
}};

const std::array<Row, 8> kSendLink = {{
    {"Send Link: Button", ToolGroup::SendLink, PLX_TEXT(gForwardLabelText)},
    {"Send Link: Window Caption", ToolGroup::SendLink, PLX_TEXT(gForwardMsgTitle)},
    {"Send Link: Instructions", ToolGroup::SendLink, PLX_TEXT(gForwardIntroText)},
    {"Send Link: Send Presentation Text", ToolGroup::SendLink, PLX_TEXT(gForwardPresentation)},
    {"Send Link: Send Slide Text", ToolGroup::SendLink, PLX_TEXT(gForwardSlide)},
    {"Send Link: Cancel Button", ToolGroup::SendLink, PLX_TEXT(gForwardBtnCancel)},
    {"Send Link: Submit Button", ToolGroup::SendLink, PLX_TEXT(gForwardBtnSubmit)},
    {"Send Link: Thank You Text", ToolGroup::SendLink, PLX_TEXT(gForwardThankYou)},
}};

const std::array<Row, 8> kBookmark = {{
    {"Bookmark: Button", ToolGroup::Bookmark, PLX_TEXT(gBookmarkLabelText)},
    {"Bookmark: Window Caption", ToolGroup::Bookmark, PLX_TEXT(gBookmarkMsgTitle)},
    {"Bookmark: Instructions", ToolGroup::Bookmark, PLX_TEXT(gBookmarkIntroText)},
    {"Bookmark: Bookmark Presentation Text", ToolGroup::Bookmark, PLX_TEXT(gBookmarkRadio1Text)},
    {"Bookmark: Bookmark Slide Text", ToolGroup::Bookmark, PLX_TEXT(gBookmarkRadio2Text)},
    {"Bookmark: Cancel Button", ToolGroup::Bookmark, PLX_TEXT(gBookmarkBtnCancel)},
    {"Bookmark: Submit Button", ToolGroup::Bookmark, PLX_TEXT(gBookmarkBtnSubmit)},
    {"Bookmark: Thank You Text", ToolGroup::Bookmark, PLX_TEXT(gBookmarkThankYou)},
}};

const std::array<Row, 4> kAttachments = {{
    {"Attachments: Button", ToolGroup::Attachments, PLX_TEXT(gReferenceLabelText)},
    {"Attachments: Window Caption", ToolGroup::Attachments, PLX_TEXT(gReferenceMsgTitle)},
    {"Attachments: Instructions", ToolGroup::Attachments, PLX_TEXT(gReferenceIntroText)},
    {"Attachments: OK Button", ToolGroup::Attachments, PLX_TEXT(gReferenceBtnSubmit)},
}};

const std::array<Row, 6> kExit = {{
    {"Exit: Button", ToolGroup::Exit, PLX_TEXT(gExitLabelText)},
    {"Exit: Window Caption", ToolGroup::Exit, PLX_TEXT(gExitMsgTitle)},
    {"Exit: Instructions", ToolGroup::Exit, PLX_TEXT(gExitIntroText)},
    {"Exit: Description", ToolGroup::Exit, PLX_TEXT(gExitBodyText)},
    {"Exit: OK Button", ToolGroup::Exit, PLX_TEXT(gExitBtnSubmit)},
    {"Exit: Cancel Button", ToolGroup::Exit, PLX_TEXT(gExitBtnCancel)},
}};

#undef PLX_TEXT

// The tool groups in the page's order, each with the box that shows it.
struct Group {
  // The rows are shown while this box's value is not 0.
  Check box;
  // Half-open range into one of the tables above: end points one past the last row.
  const Row* begin;
  const Row* end;
};
// This order, not the number in the box's name, decides where a tool's rows go. With just Bookmark
// and Exit shown, Bookmark takes rows 31 to 38 and Exit 39 to 44.
const std::array<Group, 4> kGroups = {{
    {Check::Toolbars2, kSendLink.data(), kSendLink.data() + kSendLink.size()},
    {Check::Toolbars1, kBookmark.data(), kBookmark.data() + kBookmark.size()},
    {Check::Toolbars0, kAttachments.data(), kAttachments.data() + kAttachments.size()},
    {Check::Toolbars3, kExit.data(), kExit.data() + kExit.size()},
}};

// Used by both Fill and Stale, so the two cannot disagree about which rows a model should have.
// The result has 31 rows with no tool shown and 57 with all four.
std::vector<Row> RowsFor(const tsy::templates::TemplateModel& model) {
  std::vector<Row> rows(kFixed.begin(), kFixed.end());
  // A box that is not cleared (ticked or greyed) shows its tool's rows.
  for (const Group& g : kGroups) {
    if (model.Value(g.box) != 0) rows.insert(rows.end(), g.begin, g.end);
  }
  return rows;
}

}  // namespace

void CustomTextRows::Fill(const tsy::templates::TemplateModel& model) { rows_ = RowsFor(model); }

// The model is not const because the row functions hand out a writable reference. The string
// returned lives in the model, and row must be from 0 to Count() - 1, as At does not check it.
const std::string& CustomTextRows::Text(tsy::templates::TemplateModel& model, int row) const {
  return At(row).text(model.texts);
}

void CustomTextRows::SetText(tsy::templates::TemplateModel& model, int row,
                             std::string text) const {
  // Assigns straight into the model's string. The rows themselves stay as they are, which is why
  // the method can be const.
  At(row).text(model.texts) = std::move(text);
}

int CustomTextRows::FirstRow(ToolGroup group) const {
  // A tool's rows are inserted as one block, so the first match is the start of the block.
  // ToolGroup::None finds row 0 after a fill.
  const auto at =
      std::find_if(rows_.begin(), rows_.end(), [group](const Row& r) { return r.group == group; });
  return at == rows_.end() ? -1 : static_cast<int>(at - rows_.begin());
}

bool CustomTextRows::Stale(const tsy::templates::TemplateModel& model) const {
  const std::vector<Row> now = RowsFor(model);
  // Sizes are compared first, which also keeps std::equal inside rows_. Equal sizes are not
  // enough: swapping Send Link for Bookmark leaves 31 + 8 = 39 rows both times. The text function
  // tells rows apart, since each table entry has its own.
  return now.size() != rows_.size() ||
         !std::equal(now.begin(), now.end(), rows_.begin(),
                     [](const Row& a, const Row& b) { return a.text == b.text; });
}

std::string CustomTextFont(const plx::SettingsStore& settings) {
  // Looks up one value in the options section; the fallback goes along for a key that is not set.
  auto option = [&settings](std::string_view key, std::string_view fallback) {
    return settings.GetSetting(plx::names::kApp, plx::names::section::kOptions, key, fallback);
  };
  return option(plx::names::key::kDeviceFontType, "0") == "0"
             ? option("WesternFont", "Tahoma")
             : option("NonWesternFont", "Arial Unicode MS");
}

GridKeyStep DecideGridKey(GridKey key, const GridKeyContext& at) {
  GridKeyStep step;
  step.handled = true;
  // Stays the current row unless reopen replaces it, so it has a meaning just when step.reopen is
  // set.
  step.reopenRow = at.row;
  // Moving to another row always keeps what was typed.
  auto reopen = [&step](int row) {
    step.writeBack = step.reopen = true;
    step.reopenRow = row;
  };
  // Ends the edit; write says whether the typed text is kept.
  auto toGrid = [&step](bool write) {
    step.writeBack = write;
    step.focusGrid = true;
  };
  switch (key) {
    case GridKey::Tab:
      // Tab does not wrap: with lastRow 30, Tab on row 29 reopens on 30, and Tab on 30 writes the
      // text and leaves the editor.
      at.row < at.lastRow ? reopen(at.row + 1) : toGrid(true);
      break;
    case GridKey::ShiftTab:
      at.row > 0 ? reopen(at.row - 1) : toGrid(true);
      break;
    case GridKey::Enter:
      toGrid(true);
      break;
    case GridKey::Left:
      // Left inside the text must stay unhandled so that the caret can move; at the start it
      // leaves the cell. Right mirrors this at the end.
      if (at.caretAtStart)
        toGrid(true);
      else
        step.handled = false;
      break;
    case GridKey::Right:
      if (at.caretAtEnd)
        toGrid(true);
      else
        step.handled = false;
      break;
    case GridKey::Up:
      // Unlike Tab, Up and Down stop at the edge: Up on row 0 writes the text back and reopens row
      // 0, so the edit goes on.
      reopen(std::max(at.row - 1, 0));
      break;
    case GridKey::Down:
      reopen(std::min(at.row + 1, at.lastRow));
      break;
    case GridKey::Escape:
      toGrid(false);
      break;
    case GridKey::Other:
      step.handled = false;
      break;
  }
  return step;
}

}  // namespace authoring
