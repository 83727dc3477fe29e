// The order dialog of a narration spread (frmImportAudioOrder): the lines
// "Slide " + number + " : " + file name, one per chosen file, which the author
// moves (Top, Up, Down, Bottom), reverses (Invert) or drops (Remove) before
// the files are given to consecutive slides. Everything from a line's first
// ":" on is its payload and travels with it; the numbers are written again
// after every change, the k-th line carrying start number + k - 1.
//
// Every move builds the new order whole and then puts it in place of the old
// one, so a list is never left half rebuilt.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace authoring::narration {

class ImportOrderModel {
 public:
  struct Line {
    std::string text;
    bool selected = false;
  };

  // The number of the first line's slide (its leading number counts).
  void SetStartNumber(std::string text) { startNumber_ = std::move(text); }
  void AddLine(std::string text) { lines_.push_back({std::move(text), false}); }

  const std::vector<Line>& Lines() const { return lines_; }
  std::vector<std::string> Texts() const;
  // The current line (-1: none).
  int Current() const { return current_; }
  void SetCurrent(int index);
  void SetSelected(int index, bool selected);

  // The buttons. Top, Up, Down and Bottom act only with a current line;
  // each action ends by renumbering.
  void Top();
  void Up();
  void Down();
  void Bottom();
  void Invert();
  void Remove();
  void RenumberList();

  // The file name a line carries: its text after the first ":" and the blank
  // after it.
  static std::string FileNameOf(std::string_view line);

 private:
  std::vector<Line> Selected(bool selected, std::size_t from = 0,
                             std::size_t to = static_cast<std::size_t>(-1)) const;
  std::string startNumber_;
  std::vector<Line> lines_;
  int current_ = -1;
};

}  // namespace authoring::narration
