/*
 * Keeps the question rows together with a current row and an end row, both counted from 1, and
 * edits them for the wizard. The vector never becomes empty: with no questions it holds one
 * placeholder row, known by its question text. Removing a row or moving a block ends in FillNos,
 * which renumbers and notifies the listener, while appending a row or setting a cell only
 * notifies.
 */
#include "authoring/games/question_list.h"

#include <algorithm>
#include <stdexcept>

namespace authoring::games {

namespace {

QuestionRow PlaceholderRow() {
  QuestionRow row;
  row[kQuestionField] = std::string(kPlaceholderText);
  return row;
}

}  // namespace

QuestionList::QuestionList() { rows_.push_back(PlaceholderRow()); }

const QuestionRow& QuestionList::Row(int row) const {
  if (row < 1 || row > RowCount())
    throw std::out_of_range("no question row " + std::to_string(row));
  return rows_[static_cast<std::size_t>(row - 1)];
}

std::string QuestionList::Cell(int row, int column) const {
  if (row < 1 || row > RowCount() || column < 0 || column >= kRowFields) return {};
  return rows_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column)];
}

bool QuestionList::IsEmpty() const {
  return RowCount() == 1 && rows_.front()[kQuestionField] == kPlaceholderText;
}

std::vector<QuestionRow> QuestionList::Questions() const {
  if (IsEmpty()) return {};
  return rows_;
}

void QuestionList::Select(int current, int end) {
  current_ = std::clamp(current, 1, std::max(1, RowCount()));
  end_ = std::clamp(end, 1, std::max(1, RowCount()));
  Changed();
}

void QuestionList::AppendRow(const QuestionRow& row) {
  rows_.push_back(row);
  Changed();
}

void QuestionList::SetCell(int row, int column, std::string text) {
  if (row < 1 || row > RowCount() || column < 0 || column >= kRowFields) return;
  rows_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column)] = std::move(text);
  Changed();
}

bool QuestionList::DropPlaceholderRow() {
  if (RowCount() < 2 || rows_.front()[kQuestionField] != kPlaceholderText) return false;
  rows_.erase(rows_.begin());
  // The selection is only clamped, not shifted: with three rows, current row 3 becomes 2, but 1
  // stays 1 and now names the first question.
  current_ = std::min(current_, RowCount());
  end_ = std::min(end_, RowCount());
  Changed();
  return true;
}

void QuestionList::FillNos() {
  if (RowCount() == 1) {
    rows_.front()[kNumberField] = IsEmpty() ? "" : "1";
  } else {
    for (int i = 1; i <= RowCount(); ++i)
      rows_[static_cast<std::size_t>(i - 1)][kNumberField] = std::to_string(i);
  }
  Changed();
}

void QuestionList::Remove() {
  if (RowCount() == 1 && current_ == 1) {
    if (!IsEmpty()) {
      // The last question is turned back into the placeholder instead of being erased, which keeps
      // the list non-empty.
      QuestionRow& row = rows_.front();
      for (int c = kNumberField; c <= kLastSlot; ++c) row[static_cast<std::size_t>(c)].clear();
      row[kQuestionField] = std::string(kPlaceholderText);
    }
  } else {
    // Only the current row goes, not the whole block. Removing row 3 of 3 makes row 2 current.
    rows_.erase(rows_.begin() + (current_ - 1));
    current_ = std::min(current_, RowCount());
  }
  end_ = current_;
  FillNos();
}

// Moves count rows starting at from so that they start at to (both before the
// move), then selects count rows from selectTop with the current row on top.
void QuestionList::Move(int from, int to, int count, int selectTop) {
  std::vector<QuestionRow> block(rows_.begin() + (from - 1), rows_.begin() + (from - 1 + count));
  rows_.erase(rows_.begin() + (from - 1), rows_.begin() + (from - 1 + count));
  // The target counts in the list left after the erase: moving rows 2 and 3 of A B C D E down
  // passes 3 here and gives A D B C E.
  rows_.insert(rows_.begin() + (to - 1), block.begin(), block.end());
  current_ = selectTop;
  end_ = selectTop + count - 1;
  FillNos();
}

void QuestionList::Up() {
  const int t = BlockTop(), b = BlockBottom();
  // A block already at the top stays put, yet the listener is still told.
  if (t <= 1) return Changed();
  Move(t, t - 1, b - t + 1, t - 1);
}

void QuestionList::Down() {
  const int t = BlockTop(), b = BlockBottom();
  if (b >= RowCount()) return Changed();
  Move(t, t + 1, b - t + 1, t + 1);
}

void QuestionList::Top() {
  const int t = BlockTop(), b = BlockBottom();
  if (t <= 1) return Changed();
  Move(t, 1, b - t + 1, 1);
}

void QuestionList::Bottom() {
  const int t = BlockTop(), b = BlockBottom();
  const int k = b - t + 1;
  if (b >= RowCount()) return Changed();
  // With five rows and a block of two the target is 5 - 2 + 1 = 4, so the block ends on row 5.
  Move(t, RowCount() - k + 1, k, RowCount() - k + 1);
}

}  // namespace authoring::games
