// The wizard's question list: the rows of the grid on its third page, one
// QuestionRow per question in question order, or the one placeholder row
// while there is none; the current row and the block (the rows from the
// current row to the selection's end row, either way round) the buttons act
// on; Remove and the four moves; FillNos (numbers and banded colours).
// Add and Edit open the editors and belong to the wizard (GameWizard).
//
// Rows are numbered from 1, as the grid's rows below its header.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/games/question_row.h"

namespace authoring::games {

// Backgrounds of columns 1 to 11: odd rows white, even rows the wizard's grey.
inline constexpr std::uint32_t kOddRowColour = 0xFFFFFF;
inline constexpr std::uint32_t kEvenRowColour = 0xE9E9E9;  // RGB(233, 233, 233)

class QuestionList {
 public:
  QuestionList();

  int RowCount() const { return static_cast<int>(rows_.size()); }
  const QuestionRow& Row(int row) const;  // raises out of range
  std::string Cell(int row, int column) const;
  // The list holds only its placeholder row.
  bool IsEmpty() const;
  // The questions in order (none for the placeholder row).
  std::vector<QuestionRow> Questions() const;

  int CurrentRow() const { return current_; }
  int EndRow() const { return end_; }
  // Moves the current row and the selection's end row (each kept in range).
  void Select(int current, int end);
  void Select(int row) { Select(row, row); }
  int BlockTop() const { return std::min(current_, end_); }
  int BlockBottom() const { return std::max(current_, end_); }

  // What the editors and the edit loading do to the grid.
  void AppendRow(const QuestionRow& row);
  void SetCell(int row, int column, std::string text);
  // Drops the placeholder row when questions follow it (after Add, after loading).
  bool DropPlaceholderRow();

  // The handlers of the list's buttons.
  void FillNos();
  void Remove();
  void Up();
  void Down();
  void Top();
  void Bottom();

  // Background of a cell after FillNos (column 0 has none of its own).
  static std::uint32_t Background(int row) { return row % 2 == 1 ? kOddRowColour : kEvenRowColour; }

  // Told after every change of rows or selection (the view redraws once).
  std::function<void()> changed;

 private:
  void Changed() const {
    if (changed) changed();
  }
  void Move(int from, int to, int count, int selectTop);
  std::vector<QuestionRow> rows_;
  int current_ = 1;
  int end_ = 1;
};

}  // namespace authoring::games
