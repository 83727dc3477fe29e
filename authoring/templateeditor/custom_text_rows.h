// The rows of the editor's custom-text page: one row per custom text of the
// open template, the 31 texts every template has, then the texts of each
// toolbar tool whose box is not cleared (send link, bookmark, attachments,
// exit). The rows are a live view of the template's texts: a row reads and
// writes its text in the template model, so nothing is copied back later.
// Also the key table of the page's cell editor and the value cells' font.
// No Qt.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/templates/migration_model.h"
#include "platform/settings/settings.h"

namespace authoring {

// The toolbar tools whose texts have rows of their own.
enum class ToolGroup { None, SendLink, Bookmark, Attachments, Exit };

class CustomTextRows {
 public:
  using TextRef = std::string& (*)(tsy::templates::MigrationTexts&);
  struct Row {
    std::string_view label;
    ToolGroup group = ToolGroup::None;
    TextRef text = nullptr;
  };
  static constexpr int kFixedRows = 31;

  // FillCustomTextGrid: the rows for the template's tool boxes as they are now.
  void Fill(const tsy::templates::TemplateModel& model);
  int Count() const { return static_cast<int>(rows_.size()); }
  // Rows count from 0 here (the page numbers them from 1).
  const Row& At(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  std::string_view Label(int row) const { return At(row).label; }
  const std::string& Text(tsy::templates::TemplateModel& model, int row) const;
  void SetText(tsy::templates::TemplateModel& model, int row, std::string text) const;
  // The first row of a tool's texts, or -1 when the tool has no rows.
  int FirstRow(ToolGroup group) const;
  // The rows a fill would give now differ from these (a tool box changed, or
  // another template was opened with other tools).
  bool Stale(const tsy::templates::TemplateModel& model) const;

 private:
  std::vector<Row> rows_;
};

// The value cells' font: "WesternFont" (default "Tahoma") while
// "DeviceFontType" is "0", otherwise "NonWesternFont" (default "Arial Unicode MS").
std::string CustomTextFont(const plx::SettingsStore& settings);

// The keys the cell editor handles itself, and what each does.
enum class GridKey { Tab, ShiftTab, Enter, Left, Right, Up, Down, Escape, Other };

struct GridKeyContext {
  int row = 0;                // the row being edited (from 0)
  int lastRow = 0;            // the grid's last row (from 0)
  bool caretAtStart = false;  // the selection starts at 0
  bool caretAtEnd = false;    // the selection ends at the end of the text
};

struct GridKeyStep {
  bool handled = false;    // false: the editor handles the key as typing
  bool writeBack = false;  // the editor's text goes into the cell
  bool reopen = false;     // the editor opens again on reopenRow
  int reopenRow = 0;
  bool focusGrid = false;  // the edit ends with the focus on the grid
};

// The key table of the cell editor. Escape abandons the edit: the cell keeps
// its text.
GridKeyStep DecideGridKey(GridKey key, const GridKeyContext& at);

}  // namespace authoring
