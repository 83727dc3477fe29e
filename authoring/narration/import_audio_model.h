// The narration import dialog's model (frmImportAudio, "Import Audio"): one
// row per slide with its title and its entry (nothing, "Narration recorded",
// "Imported previously: " and a path, or a file chosen here); a file chosen
// for the current row (double-click, Browse...), several files spread over
// consecutive slides after the order dialog confirmed them, Remove, and Done,
// which imports every chosen file as the slide's track pair.
//
// Done copies, converts and measures each file (ImportTrack) and only then
// writes the slide's tags; a slide that fails keeps its tags and tracks as
// they were and the run goes on. At the end one message names the slides
// that failed and why, and the dialog stays open holding only their choices;
// without failures it closes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "authoring/narration/track_import.h"
#include "authoring/narration/tracks.h"
#include "platform/ppt/ppt.h"
#include "platform/ui/progress.h"
#include "platform/ui/prompter.h"

namespace authoring::narration {

// What the spread hands the order dialog and gets back.
struct OrderRequest {
  std::string caption;      // "Confirm narration import order"
  std::string startNumber;  // the first line's slide number
  std::vector<std::string> lines;
};

// Shows the order dialog; the final lines after OK, nullopt after Cancel.
class OrderConfirmer {
 public:
  virtual ~OrderConfirmer() = default;
  virtual std::optional<std::vector<std::string>> Confirm(const OrderRequest& request) = 0;
};

struct SlideRow {
  std::string title;  // the navigation title without vertical tabs
  std::string entry;
  int shownWidth = 400;  // the width in pixels a path is shortened to
};

// The shown text of a row (column 3) is a prefix and a path shortened to the
// row's width by the view: ("", "") nothing; ("Narration recorded", "");
// ("Imported previously: ", path); ("", chosen path).
struct ShownEntry {
  std::string prefix;
  std::string path;
};
ShownEntry ShownOf(const SlideRow& row);

// The file dialog's filter and title.
inline constexpr std::string_view kImportFilter =
    "Supported audio formats (*.mp3,*.wav)|*.mp3;*.wav|MP3 file (*.mp3)|*.mp3|"
    "Wave file (*.wav)|*.wav";
inline constexpr std::string_view kImportTitle = "Import narration";

class ImportAudioModel {
 public:
  explicit ImportAudioModel(NarrationServices services);

  // Opening: the document checked, the slides listed (their tracks carried
  // to their own ids first). False when the dialog is not to be shown (the
  // author was told why).
  bool Open();

  int RowCount() const { return static_cast<int>(rows_.size()); }
  // Rows count from 1, as the grid's slide rows do.
  const SlideRow& Row(int row) const { return rows_.at(static_cast<std::size_t>(row - 1)); }
  int CurrentRow() const { return current_; }
  void SetCurrentRow(int row);
  // The selected rows (Remove acts on them), the two end rows in any order.
  void SetSelection(int first, int last);
  std::pair<int, int> Selection() const { return {selFirst_, selLast_}; }

  // A double-click on the current row: one file for it.
  void ChooseForCurrentRow();
  // Browse...: one file for the current row, or several spread over the rows
  // from the current one after the order dialog confirmed them.
  void Browse(OrderConfirmer& order);
  // Remove: the narration of the selected rows, after a question.
  void Remove();
  // Done: true when the dialog is to close.
  bool Done(plx::ProgressSink& progress);

  // The slides Done could not import, with why (empty after a clean Done).
  struct Failed {
    int slide = 0;
    std::string reason;
  };
  const std::vector<Failed>& Failures() const { return failures_; }

 private:
  std::vector<std::filesystem::path> AskForFiles(bool several);
  bool AskYesNo(const std::string& text);
  void Tell(const std::string& text, plx::MessageIcon icon);
  void Spread(const std::vector<std::filesystem::path>& files, OrderConfirmer& order);
  std::optional<std::string> ImportSlide(ppt::Slide& slide, const std::string& file,
                                         EncoderPreset preset);

  NarrationServices s_;
  ppt::PresentationPtr presentation_;
  std::vector<SlideRow> rows_;
  int current_ = 1, selFirst_ = 1, selLast_ = 1;
  std::vector<Failed> failures_;
};

}  // namespace authoring::narration
