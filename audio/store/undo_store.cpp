// The undo store of FileMemoClass.
#include <algorithm>
#include <exception>

#include "audio/store/progress.h"
#include "audio/store/wave_document.h"
#include "platform/base/trace.h"

namespace audio {
namespace {

// Sets SwitchUndoOff for the life of the scope and clears it on every path.
class UndoOff {
 public:
  explicit UndoOff(FileMemoClass& doc) : doc_(doc) { doc_.SwitchUndoOff(true); }
  ~UndoOff() { doc_.SwitchUndoOff(false); }
  // A copy would clear the switch when it died, while the first object's scope was still running.
  UndoOff(const UndoOff&) = delete;
  UndoOff& operator=(const UndoOff&) = delete;

 private:
  FileMemoClass& doc_;
};

// Turns a failed status into an exception, so a failure deep in UndoItemAt ends the loop in Undo
// and reaches its catch block.
void Check(const plx::Status& status) {
  if (!status) throw std::runtime_error(status.Reason());
}

}  // namespace

// The returned reference points into undo_items_ and is good until the next append. Only the item
// that closes a command carries the name. Selection and view are saved with every item, and Undo
// takes those of the command's first one.
UndoItem& FileMemoClass::AppendItem(std::int32_t kind, const std::string& UndoName,
                                    bool IsLastOperation) {
  UndoItem item;
  item.ItemKind = kind;
  item.ClosesCommand = IsLastOperation;
  item.ItemName = IsLastOperation ? UndoName : std::string();
  if (editor_) {
    item.SavedSelStart = editor_->SelStartPos;
    item.SavedSelEnd = editor_->SelEndPos;
    item.SavedViewStart = editor_->ViewStartPos;
    item.SavedViewLength = editor_->ViewLength;
  }
  undo_items_.push_back(std::move(item));
  return undo_items_.back();
}

void FileMemoClass::ReleaseItemBlocks(UndoItem& item) {
  for (BlockList* list : {&item.RemovedBlkSetL, &item.RemovedBlkSetR}) {
    // The list is emptied before its blocks are freed, so releasing the same item again frees
    // nothing twice.
    BlockList blocks = std::move(*list);
    list->clear();
    for (std::int32_t block : blocks) store_->FreeBlock(block);
  }
}

std::string FileMemoClass::UndoCaption() const {
  if (UndoCount() > undo_base_) return "Undo [" + undo_items_.back().ItemName + "]";
  return "Undo [Nothing]";
}

void FileMemoClass::UndoInfoUpdateMenu() {
  if (is_temp_object_ || !editor_ || !editor_->undoMenu) return;
  editor_->undoMenu(UndoCaption(), UndoCount() > undo_base_);
}

bool FileMemoClass::MarkerOneChanged(std::int32_t DoWhat, std::int32_t MarkerNo,
                                     const std::string& UndoName, bool IsLastOperation) {
  return MarkerManyChanged(DoWhat, std::vector<std::int32_t>{MarkerNo}, UndoName, IsLastOperation);
}

// Copies the markers themselves, since indexes change as the table does. Call it while the given
// zero-based indexes are valid: after adding markers, but before removing them. Indexes outside
// the table are skipped.
bool FileMemoClass::MarkerManyChanged(std::int32_t DoWhat,
                                      const std::vector<std::int32_t>& MarkerNo,
                                      const std::string& UndoName, bool IsLastOperation) {
  if (!editor_ || is_temp_object_) return true;
  const std::int32_t kind = DoWhat == 1   ? kUndoMarkersAdded
                            : DoWhat == 2 ? kUndoMarkersRemoved
                                          : kUndoNothing;
  UndoItem& item = AppendItem(kind, UndoName, IsLastOperation);
  for (std::int32_t m : MarkerNo)
    if (m >= 0 && m < static_cast<std::int32_t>(editor_->MarkerTable.size()))
      item.SavedMarkers.push_back(editor_->MarkerTable[m]);
  if (IsLastOperation) UndoInfoUpdateMenu();
  SetWaveChanged();
  return true;
}

// Has to be called before the slides move, because it stores their present start positions.
bool FileMemoClass::SlidesBeingChanged(const std::string& UndoName, bool IsLastOperation) {
  if (!editor_ || is_temp_object_) return true;
  UndoItem& item = AppendItem(kUndoSlides, UndoName, IsLastOperation);
  for (const SlideRec& s : editor_->SlideTable) item.SavedSlideStarts.push_back(s.StartPos);
  if (IsLastOperation) UndoInfoUpdateMenu();
  SetWaveChanged();
  return true;
}

// Slides get their saved starts back, while markers are computed. With EditPos 100 and EditLen 50,
// L is 149: a marker at 150 returns to 100, one at 120 lay in the inserted stretch and is dropped,
// and one at 100 stays.
void FileMemoClass::RestoreAfterInsert(const UndoItem& item) {
  if (!editor_) return;
  for (std::size_t i = 0; i < editor_->SlideTable.size() && i < item.SavedSlideStarts.size(); ++i)
    editor_->SlideTable[i].StartPos = item.SavedSlideStarts[i];
  // Widened first, as the sum of two 32-bit values could overflow.
  const std::int64_t L = static_cast<std::int64_t>(item.EditPos) + item.EditLen - 1;
  std::vector<MarkerRec> kept;
  for (const MarkerRec& m : editor_->MarkerTable) {
    if (m.Position > L) {
      MarkerRec moved = m;
      moved.Position -= item.EditLen;
      kept.push_back(moved);
    } else if (m.Position <= item.EditPos) {
      // A marker at the insert position was there before the insert (an
      // insert leaves it in place): it stays.
      kept.push_back(m);
    }
  }
  editor_->MarkerTable = std::move(kept);
}

void FileMemoClass::RestoreAfterDelete(const UndoItem& item) {
  if (!editor_) return;
  for (std::size_t i = 0; i < editor_->SlideTable.size() && i < item.SavedSlideStarts.size(); ++i)
    editor_->SlideTable[i].StartPos = item.SavedSlideStarts[i];
  // With EditPos 100 and EditLen 50, a marker at 100 moves to 150 and one at 99 stays. The saved
  // markers are added after this loop because they already hold their old positions and must not
  // be shifted.
  for (MarkerRec& m : editor_->MarkerTable)
    if (m.Position >= item.EditPos) m.Position += item.EditLen;
  for (const MarkerRec& m : item.SavedMarkers) editor_->MarkerTable.push_back(m);
}

// Reverts one item, numbered from 1, by applying the opposite edit, and throws if that edit fails.
// The item is a reference into undo_items_, so nothing may be appended to that vector while this
// runs.
void FileMemoClass::UndoItemAt(std::int32_t index) {
  UndoItem& item = undo_items_[static_cast<std::size_t>(index - 1)];
  switch (item.ItemKind) {
    case kUndoInsert:
    case kUndoPadding: {
      {
        UndoOff off(*this);
        Check(WaveDataDelete(item.EditPos, item.EditChn, item.EditLen, std::string(), false));
      }
      if (item.ItemKind == kUndoInsert && item.MarksSaved == 1) RestoreAfterInsert(item);
      break;
    }
    case kUndoDelete: {
      BlockCarrBuffClass left(*store_), right(*store_);
      left.BuffBlocksPutFresh(std::move(item.RemovedBlkSetL));
      // The blocks now belong to the document. The lists must be empty, or the later
      // ReleaseItemBlocks would free blocks still in use.
      item.RemovedBlkSetL.clear();
      right.BuffBlocksPutFresh(std::move(item.RemovedBlkSetR));
      item.RemovedBlkSetR.clear();
      {
        UndoOff off(*this);
        // The document takes the item's blocks themselves: nothing is copied.
        Check(WaveDataInsert(item.EditPos, item.EditChn, std::move(left), std::move(right),
                             std::string(), false));
      }
      if (item.MarksSaved == 1) RestoreAfterDelete(item);
      break;
    }
    case kUndoFormat:
      // A format item reuses the edit fields: EditPos holds the bits, EditChn the channels and
      // EditLen the rate.
      fmt_bits_ = item.EditPos;
      fmt_channel_ = item.EditChn;
      fmt_freq_ = item.EditLen;
      if (editor_) {
        editor_->CurFmtChannel = fmt_channel_;
        editor_->CurFmtFreq = fmt_freq_;
        editor_->CurFmtBits = fmt_bits_;
        if (editor_->formatRestored) editor_->formatRestored();
      }
      break;
    case kUndoMarkersAdded:
      if (editor_) {
        auto& table = editor_->MarkerTable;
        for (const MarkerRec& saved : item.SavedMarkers) {
          auto at = std::find_if(table.begin(), table.end(), [&](const MarkerRec& m) {
            return m.Kind == saved.Kind && m.Position == saved.Position &&
                   m.SlideNo == saved.SlideNo;
          });
          if (at == table.end()) continue;
          *at = table.back();
          table.pop_back();
        }
      }
      break;
    case kUndoMarkersRemoved:
      if (editor_)
        for (const MarkerRec& saved : item.SavedMarkers) editor_->MarkerTable.push_back(saved);
      break;
    case kUndoSlides:
      if (editor_)
        for (std::size_t i = 0; i < editor_->SlideTable.size() && i < item.SavedSlideStarts.size();
             ++i)
          editor_->SlideTable[i].StartPos = item.SavedSlideStarts[i];
      break;
    default:
      break;
  }
}

// Reverts the newest command as a whole, which may span several items. Items are numbered from 1,
// and those up to undo_base_ have been given up and are out of reach. The wave is marked as
// changed even when the undo fails.
plx::Status FileMemoClass::Undo() {
  ProgressShower& progress = store_->Progress();
  const std::int32_t T = UndoCount();
  plx::Status undone;
  if (undo_base_ >= T) {
    undone = plx::Failure{"Undo Failed"};
    UndoInfoReset();
    if (editor_) editor_->SelStartPos = editor_->SelEndPos = 0;
  } else {
    progress.SetVisible(true);
    progress.SetBarColor(kUndoColour);
    progress.SetCurrentProgress(0);
    std::int32_t F = T;
    // Finds the command's first item: trailing padding is passed over, then items are taken in
    // until the one before closes an earlier command. With items 1 (closing), 2 (open), 3
    // (closing) and 4 (padding), F goes 4, 3, 2, and items 4 to 2 are reverted.
    while (F > undo_base_ && undo_items_[static_cast<std::size_t>(F - 1)].ItemKind == kUndoPadding)
      --F;
    while (F - 1 > undo_base_ && !undo_items_[static_cast<std::size_t>(F - 2)].ClosesCommand) --F;
    // Reached when nothing but padding is left, as the first loop then runs down to the base.
    if (F <= undo_base_) F = undo_base_ + 1;
    const float share = 1.0f / static_cast<float>(T - F + 1);
    try {
      // Newest first, because each item's positions describe the document as it was right after
      // that edit.
      for (std::int32_t i = T; i >= F; --i) {
        UndoItemAt(i);
        progress.SetCurrentProgress(share * static_cast<float>(T - i + 1));
      }
      const UndoItem& first = undo_items_[static_cast<std::size_t>(F - 1)];
      if (editor_) {
        editor_->SelStartPos = first.SavedSelStart;
        editor_->SelEndPos = first.SavedSelEnd;
        editor_->ViewStartPos = first.SavedViewStart;
        editor_->ViewLength = first.SavedViewLength;
      }
      // Blocks are released once every item has been reverted. Those of a reverted delete went to
      // the document, so their lists are already empty.
      for (std::int32_t i = T; i >= F; --i)
        ReleaseItemBlocks(undo_items_[static_cast<std::size_t>(i - 1)]);
      undo_items_.resize(static_cast<std::size_t>(F - 1));
    } catch (const std::exception& e) {
      plx::Trace("Undo: ", e.what());
      undone = plx::Failure{e.what()};
      // The command may be half reverted, so the remaining items no longer fit the document and
      // the whole history is dropped.
      UndoInfoReset();
      switch_undo_off_ = false;
    }
  }
  UndoInfoUpdateMenu();
  progress.SetVisible(false);
  SetWaveChanged();
  return undone;
}

// Starts above the base, since the items below it were released earlier. The files are purged
// after the blocks are freed, when their uses are gone.
void FileMemoClass::UndoInfoReset() {
  for (std::int32_t i = undo_base_ + 1; i <= UndoCount(); ++i)
    ReleaseItemBlocks(undo_items_[static_cast<std::size_t>(i - 1)]);
  undo_items_.clear();
  undo_base_ = 0;
  store_->PurgeIdleFiles();
  UndoInfoUpdateMenu();
}

// Gives up the oldest items up to a number. They stay in the vector without blocks, so later items
// keep their numbers. A number outside the live range is ignored.
void FileMemoClass::UndoInfoReleaseUpto(std::int32_t UpToNo) {
  if (UpToNo <= undo_base_ || UpToNo > UndoCount()) return;
  for (std::int32_t i = undo_base_ + 1; i <= UpToNo; ++i)
    ReleaseItemBlocks(undo_items_[static_cast<std::size_t>(i - 1)]);
  undo_base_ = UpToNo;
  // Padding belongs to the command before it, so it goes too; left behind, it could be undone
  // without its command. The zero-based index undo_base_ is the first live item.
  while (undo_base_ < UndoCount() &&
         undo_items_[static_cast<std::size_t>(undo_base_)].ItemKind == kUndoPadding) {
    ReleaseItemBlocks(undo_items_[static_cast<std::size_t>(undo_base_)]);
    ++undo_base_;
  }
  if (undo_base_ == UndoCount()) {
    undo_items_.clear();
    undo_base_ = 0;
  }
  store_->PurgeIdleFiles();
  UndoInfoUpdateMenu();
}

// Asks again after each clearing until no undo data is left or the user picks something else,
// which counts as success.
plx::Status FileMemoClass::UndoClearFiles_UserAssisted(const UndoClearDialog& dialog) {
  do {
    std::vector<std::pair<std::string, std::int32_t>> list;
    for (std::int32_t i = undo_base_ + 1; i <= UndoCount(); ++i) {
      const UndoItem& item = undo_items_[static_cast<std::size_t>(i - 1)];
      // Lists one entry per command, paired with the number of its closing item, so releasing up
      // to that number takes the whole command.
      if (item.ClosesCommand && item.ItemKind != kUndoPadding) list.emplace_back(item.ItemName, i);
    }
    if (list.empty()) return plx::Failure{"No undo data is left to clear."};
    const UndoClearAnswer answer = dialog ? dialog(list) : UndoClearAnswer{};
    switch (answer.ButtonClicked) {
      case 1:
        UndoInfoReleaseUpto(list.front().second);
        break;
      // Clears the chosen command and everything older. A selection outside the list ends the
      // dialog with nothing more cleared.
      case 2:
        if (answer.SelectedEntry < 0 || answer.SelectedEntry >= static_cast<int>(list.size()))
          return {};
        UndoInfoReleaseUpto(list[static_cast<std::size_t>(answer.SelectedEntry)].second);
        break;
      case 3:
        UndoInfoReset();
        break;
      default:
        return {};
    }
  } while (undo_base_ < UndoCount());
  return {};
}

}  // namespace audio
