// The order dialog's list: moves, reversal, removal and numbering.
#include <gtest/gtest.h>

#include "authoring/narration/import_order_model.h"

namespace authoring::narration {
namespace {

// Lines "Slide n : Lk.wav" from start, the given ones (from 1) selected.
ImportOrderModel Model(int count, std::vector<int> selected, int start = 1) {
  // The tests count lines from 1 and the model from 0, hence the "- 1" in both calls below. The
  // first number in selected also becomes the current line; an empty list leaves the model without
  // one.
  ImportOrderModel m;
  m.SetStartNumber(std::to_string(start));
  for (int k = 1; k <= count; ++k)
    m.AddLine("Slide " + std::to_string(start + k - 1) + " : L" + std::to_string(k) + ".wav");
  for (int s : selected) m.SetSelected(s - 1, true);
  if (!selected.empty()) m.SetCurrent(selected.front() - 1);
  return m;
}

// Writes the list in short form, such as "L2,L4,L1*", with a star for a selected line. It keeps
// two characters of each name, so it tells up to nine lines apart.
std::string Order(const ImportOrderModel& m) {
  std::string out;
  for (const auto& l : m.Lines()) {
    out += (out.empty() ? "" : ",") + ImportOrderModel::FileNameOf(l.text).substr(0, 2);
    if (l.selected) out += "*";
  }
  return out;
}

// A scattered selection is gathered into one block as it moves. Down with L1 and L3 of five gives
// L2, L4, L1, L3, L5: the block keeps its inner order and stays selected.
TEST(ImportOrder, MovesKeepTheSelectionAndRenumber) {
  struct Case {
    const char* what;
    int count;
    std::vector<int> selected;
    void (ImportOrderModel::*action)();
    const char* order;
    // Counted from 0. Up and Top leave the current line on the first of the block, Down and Bottom
    // on the last. It is -1, meaning none, after Remove and when Up starts at the top.
    int current;
  };
  const Case cases[] = {
      {"down", 5, {1, 3}, &ImportOrderModel::Down, "L2,L4,L1*,L3*,L5", 3},
      {"up", 5, {3, 5}, &ImportOrderModel::Up, "L1,L3*,L5*,L2,L4", 1},
      {"up from the top", 3, {1, 3}, &ImportOrderModel::Up, "L1*,L3*,L2", -1},
      {"down to the bottom", 3, {1, 3}, &ImportOrderModel::Down, "L2,L1*,L3*", 2},
      {"top", 4, {2, 4}, &ImportOrderModel::Top, "L2*,L4*,L1,L3", 0},
      {"bottom", 4, {1, 3}, &ImportOrderModel::Bottom, "L2,L4,L1*,L3*", 3},
      {"invert", 3, {2}, &ImportOrderModel::Invert, "L3,L2*,L1", 1},
      {"remove", 4, {2, 3}, &ImportOrderModel::Remove, "L1,L4", -1},
  };
  for (const Case& c : cases) {
    ImportOrderModel m = Model(c.count, c.selected, 3);
    (m.*c.action)();
    EXPECT_EQ(Order(m), c.order) << c.what;
    EXPECT_EQ(m.Current(), c.current) << c.what;
    // The number belongs to the position and not to the file: with start 3, position k reads
    // "Slide 3+k" whatever was moved there.
    for (std::size_t k = 0; k < m.Lines().size(); ++k)
      EXPECT_TRUE(m.Lines()[k].text.starts_with("Slide " + std::to_string(3 + k) + " : "))
          << c.what << ": " << m.Lines()[k].text;
  }
}

TEST(ImportOrder, InvertNumbersFromTheStart) {
  ImportOrderModel m;
  m.SetStartNumber("3");
  for (const char* n : {"Slide 3 : a.wav", "Slide 4 : b.wav", "Slide 5 : c.wav"}) m.AddLine(n);
  // Invert needs neither a selection nor a current line.
  m.Invert();
  EXPECT_EQ(m.Texts(),
            (std::vector<std::string>{"Slide 3 : c.wav", "Slide 4 : b.wav", "Slide 5 : a.wav"}));
}

TEST(ImportOrder, WithoutACurrentLineMovesOnlyRenumber) {
  for (auto action : {&ImportOrderModel::Top, &ImportOrderModel::Up, &ImportOrderModel::Down,
                      &ImportOrderModel::Bottom}) {
    ImportOrderModel m = Model(3, {}, 1);
    // Selected but not current, and that is not enough for a move. The new start number still
    // takes effect, so the same order now begins at slide 7.
    m.SetSelected(2, true);
    m.SetStartNumber("7");
    (m.*action)();
    EXPECT_EQ(Order(m), "L1,L2,L3*");
    EXPECT_EQ(m.Lines().front().text, "Slide 7 : L1.wav");
  }
}

TEST(ImportOrder, EverythingRemovedLeavesNothing) {
  ImportOrderModel m = Model(3, {1, 2, 3});
  m.Remove();
  EXPECT_TRUE(m.Texts().empty());
}

TEST(ImportOrder, ThePayloadTravelsWholeWithItsColons) {
  ImportOrderModel m;
  m.SetStartNumber("1");
  // The name itself holds a colon and a space. A split at the last ": " would carry only "b.wav"
  // and lose the front of the name.
  m.AddLine("Slide 1 : a: b.wav");
  m.AddLine("Slide 2 : c.wav");
  m.SetSelected(1, true);
  m.SetCurrent(1);
  m.Top();
  EXPECT_EQ(m.Texts(), (std::vector<std::string>{"Slide 1 : c.wav", "Slide 2 : a: b.wav"}));
  EXPECT_EQ(ImportOrderModel::FileNameOf(m.Texts()[1]), "a: b.wav");
}

}  // namespace
}  // namespace authoring::narration
