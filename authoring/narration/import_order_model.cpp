/*
 * Reorders the chosen files' lines before a spread and keeps their slide numbers in step. Top,
 * Bottom, Up and Down split the list into selected and unselected lines with the Selected helper,
 * join the parts in a new order and swap that in. They need a current line, but what moves is the
 * selected lines, wherever they stand. These actions, like Invert and Remove, end in RenumberList,
 * which also runs when nothing moved.
 */
#include "authoring/narration/import_order_model.h"

#include <algorithm>

#include "platform/base/numbers.h"

namespace authoring::narration {

std::vector<std::string> ImportOrderModel::Texts() const {
  std::vector<std::string> texts;
  for (const Line& l : lines_) texts.push_back(l.text);
  return texts;
}

// An index outside the list means no current line, after which the four move buttons only
// renumber.
void ImportOrderModel::SetCurrent(int index) {
  current_ = index >= 0 && index < static_cast<int>(lines_.size()) ? index : -1;
}

void ImportOrderModel::SetSelected(int index, bool selected) {
  if (index >= 0 && index < static_cast<int>(lines_.size()))
    lines_[static_cast<std::size_t>(index)].selected = selected;
}

// Copies the matching lines of the half-open range from..to in list order, so selected lines keep
// their order among themselves when gathered.
std::vector<ImportOrderModel::Line> ImportOrderModel::Selected(bool selected, std::size_t from,
                                                               std::size_t to) const {
  std::vector<Line> picked;
  for (std::size_t i = from; i < lines_.size() && i < to; ++i)
    if (lines_[i].selected == selected) picked.push_back(lines_[i]);
  return picked;
}

void ImportOrderModel::Top() {
  if (current_ >= 0) {
    std::vector<Line> order = Selected(true);
    for (Line& l : Selected(false)) order.push_back(std::move(l));
    lines_ = std::move(order);
    SetCurrent(0);
  }
  RenumberList();
}

void ImportOrderModel::Bottom() {
  if (current_ >= 0) {
    std::vector<Line> order = Selected(false);
    for (Line& l : Selected(true)) order.push_back(std::move(l));
    lines_ = std::move(order);
    SetCurrent(static_cast<int>(lines_.size()) - 1);
  }
  RenumberList();
}

void ImportOrderModel::Up() {
  const auto first =
      std::find_if(lines_.begin(), lines_.end(), [](const Line& l) { return l.selected; });
  if (current_ >= 0 && first != lines_.end()) {
    const std::size_t c = static_cast<std::size_t>(first - lines_.begin());
    // The block starts one place above the first selected line (at the top
    // when that is the first line).
    const std::size_t start = c == 0 ? 0 : c - 1;
    std::vector<Line> order(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(start));
    for (Line& l : Selected(true)) order.push_back(std::move(l));
    for (Line& l : Selected(false, start)) order.push_back(std::move(l));
    lines_ = std::move(order);
    current_ = c == 0 ? -1 : static_cast<int>(c - 1);
  }
  RenumberList();
}

void ImportOrderModel::Down() {
  const auto last =
      std::find_if(lines_.rbegin(), lines_.rend(), [](const Line& l) { return l.selected; });
  if (current_ >= 0 && last != lines_.rend()) {
    const std::size_t n = static_cast<std::size_t>(lines_.rend() - last) - 1;
    // The block ends one place below the last selected line (at the bottom
    // when that is the last line).
    const std::size_t end = std::min(n + 2, lines_.size());
    std::vector<Line> order = Selected(false, 0, end);
    for (Line& l : Selected(true, 0, end)) order.push_back(std::move(l));
    order.insert(order.end(), lines_.begin() + static_cast<std::ptrdiff_t>(end), lines_.end());
    lines_ = std::move(order);
    current_ = static_cast<int>(end) - 1;
  }
  RenumberList();
}

void ImportOrderModel::Invert() {
  std::vector<Line> order(lines_.rbegin(), lines_.rend());
  lines_ = std::move(order);
  // The current line keeps its text and gets the mirrored place: in four lines, 0 becomes 3.
  if (current_ >= 0) current_ = static_cast<int>(lines_.size()) - 1 - current_;
  RenumberList();
}

// Drops the selected lines, whether or not the current one is among them, and leaves no line
// current.
void ImportOrderModel::Remove() {
  std::vector<Line> order = Selected(false);
  lines_ = std::move(order);
  current_ = -1;
  RenumberList();
}

// With start number 5, the third line "Slide 3 : a.mp3" becomes "Slide 7 : a.mp3". A line without
// a colon has no payload and shrinks to its number.
void ImportOrderModel::RenumberList() {
  const long long first = plx::CInt(plx::Val(startNumber_));
  std::vector<Line> renumbered = lines_;
  for (std::size_t k = 0; k < renumbered.size(); ++k) {
    const std::string& text = renumbered[k].text;
    const std::size_t colon = text.find(':');
    renumbered[k].text = "Slide " + std::to_string(first + static_cast<long long>(k)) + " " +
                         (colon == std::string::npos ? std::string() : text.substr(colon));
  }
  lines_ = std::move(renumbered);
}

std::string ImportOrderModel::FileNameOf(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return {};
  std::string_view rest = line.substr(colon + 1);
  // Just one blank goes, so a file name that itself begins with a blank keeps it.
  if (rest.starts_with(' ')) rest.remove_prefix(1);
  return std::string(rest);
}

}  // namespace authoring::narration
