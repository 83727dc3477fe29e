// FileMemoClass: the narration editor's audio document, one or two channels
// of samples with its format and its undo store.
//
// A channel is a set of blocks of the block store, each placed by its
// FirstPos; the list order is free (a split keeps the first part in the old
// block's place and appends the second; inserted blocks are appended). Edits
// never copy samples: an insert or a delete splits at most one block at each
// edit point, re-lists blocks and shifts their positions. Material comes in
// and goes out through channel carriers (BlockCarrBuffClass) holding copies
// of blocks, which share files with their source.
//
// Channel selector WorkChn: 0 both channels, 1 the left (or only) channel,
// 2 the right one. Positions are 1-based; ranges include both ends.
//
// Every edit of the editor's main document names its user command (UndoName)
// and says whether it is the command's last edit (IsLastOperation), so that
// one Undo takes the whole command back. A scratch document (IsTempObject)
// records nothing and leaves the editor's marks and menu alone.
//
// Edits check their arguments and change nothing when they are out of range.
// Reads that need a file the store cannot read fail with the file's name;
// WaveL then throws StoreError.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "audio/store/channel_list.h"
#include "audio/store/editor_state.h"
#include "platform/base/result.h"

namespace audio {

// Undo item kinds.
enum UndoKind : std::int32_t {
  kUndoNothing = 0,
  kUndoInsert = 1,
  kUndoDelete = 2,
  kUndoPadding = 3,
  kUndoFormat = 4,
  kUndoMarkersAdded = 401,
  kUndoMarkersRemoved = 402,
  kUndoSlides = 403,
};

struct UndoItem {
  std::string ItemName;  // the command's name on an item that closes it
  std::int32_t ItemKind = kUndoNothing;
  bool ClosesCommand = false;
  // Delete items: the blocks removed from each channel, FirstPos relative to
  // the deleted range (1 = its first position); the item owns them.
  BlockList RemovedBlkSetL;
  BlockList RemovedBlkSetR;
  // Format items: the previous bits, channels and rate.
  std::int32_t EditPos = 0;
  std::int32_t EditChn = 0;
  std::int32_t EditLen = 0;
  std::int32_t SavedSelStart = 0;
  std::int32_t SavedSelEnd = 0;
  std::int32_t SavedViewStart = 0;
  std::int32_t SavedViewLength = 0;
  std::int32_t MarksSaved = 0;
  std::vector<MarkerRec> SavedMarkers;
  std::vector<std::int32_t> SavedSlideStarts;
};

// What the undo clearing dialog answers: 0 Close, 1 "Clear first one",
// 2 "Clear up to selected item" (with the selected list entry), 3 "Clear all".
struct UndoClearAnswer {
  int ButtonClicked = 0;
  int SelectedEntry = 0;  // 0-based entry of the list shown
};
// Shows the list (each entry: an item's name and its item number) and
// answers the button pressed.
using UndoClearDialog =
    std::function<UndoClearAnswer(const std::vector<std::pair<std::string, std::int32_t>>& list)>;

class FileMemoClass {
 public:
  // editor: the editor's state the main document keeps in step; nullptr for
  // a document that moves no marks and has no menu (scratch documents).
  explicit FileMemoClass(BlockStore& store, EditorState* editor = nullptr);
  // StorageReset.
  ~FileMemoClass();
  FileMemoClass(const FileMemoClass&) = delete;
  FileMemoClass& operator=(const FileMemoClass&) = delete;

  BlockStore& Store() const { return *store_; }

  // ---- Public variables -------------------------------------------------------
  std::int32_t WavFmtChannel() const { return fmt_channel_; }
  void WavFmtChannel(std::int32_t value) { fmt_channel_ = value; }
  std::int32_t WavFmtFreq() const { return fmt_freq_; }
  void WavFmtFreq(std::int32_t value) { fmt_freq_ = value; }
  std::int32_t WavFmtBits() const { return fmt_bits_; }
  void WavFmtBits(std::int32_t value) { fmt_bits_ = value; }
  // Length in samples: the longer channel.
  std::int32_t WavWaveINos() const { return wave_i_nos_; }
  void WavWaveINos(std::int32_t value) { wave_i_nos_ = value; }
  bool SwitchUndoOff() const { return switch_undo_off_; }
  void SwitchUndoOff(bool value) { switch_undo_off_ = value; }
  bool IsTempObject() const { return is_temp_object_; }
  void IsTempObject(bool value) { is_temp_object_ = value; }
  std::int32_t OrgRoFileInUse() const { return org_ro_file_in_use_; }
  void OrgRoFileInUse(std::int32_t value) { org_ro_file_in_use_ = value; }

  // ---- Undo store (undo_store.cpp) ------------------------------------------------
  // Undoes the newest command as a whole and restores the selection and view
  // of before it. Fails with the reason when there is nothing to undo
  // ("Undo Failed") or a step could not be undone (the undo store is then
  // emptied).
  plx::Status Undo();
  // Fails with "No undo data is left to clear." when there is none.
  plx::Status UndoClearFiles_UserAssisted(const UndoClearDialog& dialog);
  void UndoInfoUpdateMenu();
  // Records markers of the marker table: DoWhat 1 they now exist, 2 they are
  // about to vanish. Marker numbers index EditorState::MarkerTable (0-based).
  bool MarkerOneChanged(std::int32_t DoWhat, std::int32_t MarkerNo, const std::string& UndoName,
                        bool IsLastOperation = false);
  bool MarkerManyChanged(std::int32_t DoWhat, const std::vector<std::int32_t>& MarkerNo,
                         const std::string& UndoName, bool IsLastOperation = false);
  // Records every slide entry's StartPos before the editor changes them.
  bool SlidesBeingChanged(const std::string& UndoName, bool IsLastOperation = false);
  void UndoInfoReset();
  // Releases items 1 .. UpToNo (an item that closes a command).
  void UndoInfoReleaseUpto(std::int32_t UpToNo);
  // Items 1 .. UndoCount(); the newest last. Items up to UndoBase() are released.
  const std::vector<UndoItem>& UndoItems() const { return undo_items_; }
  std::int32_t UndoCount() const { return static_cast<std::int32_t>(undo_items_.size()); }
  std::int32_t UndoBase() const { return undo_base_; }
  // "Undo [" + the newest item's name + "]", or "Undo [Nothing]".
  std::string UndoCaption() const;

  // ---- Reading ------------------------------------------------------------------------
  // The samples of FromPos .. ToPos, element i for position FromPos + i,
  // loading the blocks into memory. An array for a channel not read is empty.
  plx::Status WaveCollectBuff(std::int32_t FromPos, std::int32_t ToPos, std::int32_t WorkChn,
                              std::vector<std::int16_t>& WavBuffL,
                              std::vector<std::int16_t>& WavBuffR);
  // BuffSz samples from FromPos without loading any block; zeros where no
  // block lies.
  plx::Status QuickBuffGet(std::int32_t FromPos, std::int32_t BuffSz, std::int32_t WorkChn,
                           std::vector<std::int16_t>& QBuffL, std::vector<std::int16_t>& QBuffR);
  // The carriers become copies of the range (blocks sharing the document's
  // files), FirstPos relative to FromPos. The right carrier is filled only
  // for a stereo document.
  void WaveCollectData(std::int32_t FromPos, std::int32_t ToPos, std::int32_t WorkChn,
                       BlockCarrBuffClass& FileObL, BlockCarrBuffClass& FileObR);
  // As WaveCollectData, with every block put on a file (or left silence), so
  // that the carriers can be exported for the playback server.
  plx::Status WaveCollectData_ForPlay(std::int32_t FromPos, std::int32_t ToPos,
                                      std::int32_t WorkChn, BlockCarrBuffClass& FileObL,
                                      BlockCarrBuffClass& FileObR);
  // One sample without loading; 0 where no block lies. Throws StoreError
  // when its file cannot be read.
  std::int16_t WaveL(std::int32_t WPosition);

  // ---- Edits ----------------------------------------------------------------------------
  // Sets the format fields given as non-zero and records a format step; no
  // sample is converted.
  bool WaveDataChangeFmt(std::int32_t NewChn, std::int32_t NewBits, std::int32_t NewFreq,
                         const std::string& UndoName);
  // Overwrites samples from PosStart with the carriers' material (longer
  // material lengthens the channel); marks do not move.
  plx::Status WaveDataReplace(std::int32_t PosStart, std::int32_t WorkChn,
                              BlockCarrBuffClass& FileObL, BlockCarrBuffClass& FileObR,
                              const std::string& UndoName, bool IsLastOperation = false);
  // Inserts copies of the carriers' blocks before PosStart.
  plx::Status WaveDataInsert(std::int32_t PosStart, std::int32_t WorkChn,
                             BlockCarrBuffClass& FileObL, BlockCarrBuffClass& FileObR,
                             const std::string& UndoName, bool IsLastOperation = false);
  // The same, taking the carriers' blocks themselves (the carriers are left
  // empty): nothing is copied, and the stereo pairs of a loaded file survive.
  plx::Status WaveDataInsert(std::int32_t PosStart, std::int32_t WorkChn,
                             BlockCarrBuffClass&& FileObL, BlockCarrBuffClass&& FileObR,
                             const std::string& UndoName, bool IsLastOperation = false);
  // Removes DeleteLen samples from PosStart on.
  plx::Status WaveDataDelete(std::int32_t PosStart, std::int32_t WorkChn, std::int32_t DeleteLen,
                             const std::string& UndoName, bool IsLastOperation = false);
  // Empties the document and its undo store; the format stays.
  void StorageReset();

  // ---- What the document holds ------------------------------------------------------------
  const BlockList& LeftBlocks() const { return blk_set_l_; }
  const BlockList& RightBlocks() const { return blk_set_r_; }
  std::int32_t WaveINosL() const { return wave_i_nos_l_; }
  std::int32_t WaveINosR() const { return wave_i_nos_r_; }
  EditorState* Editor() const { return editor_; }

 private:
  struct Channel {
    BlockList* list;
    std::int32_t* length;
  };
  Channel ChannelOf(int which);
  void SplitChannelAt(Channel ch, std::int32_t P);
  plx::Status Insert(std::int32_t PosStart, std::int32_t WorkChn, BlockCarrBuffClass& FileObL,
                     BlockCarrBuffClass& FileObR, const std::string& UndoName, bool IsLastOperation,
                     bool take);
  void PadChannels(const std::string& UndoName);
  bool MarksFollow(std::int32_t WorkChn) const;
  UndoItem& AppendItem(std::int32_t kind, const std::string& UndoName, bool IsLastOperation);
  void ReleaseItemBlocks(UndoItem& item);
  void MoveMarksForInsert(std::int32_t P, std::int32_t n);
  void MoveMarksForDelete(std::int32_t P, std::int32_t len, std::vector<MarkerRec>& removed);
  void RestoreAfterInsert(const UndoItem& item);
  void RestoreAfterDelete(const UndoItem& item);
  void UndoItemAt(std::int32_t index);
  void SetWaveChanged();
  std::int16_t ReadSample(const BlockList& list, std::int32_t position);
  void CollectInto(const BlockList& list, std::int32_t FromPos, std::int32_t ToPos, bool forPlay,
                   BlockCarrBuffClass& target, float base, float share);

  BlockStore* store_;
  EditorState* editor_;
  std::int32_t fmt_channel_ = 0;
  std::int32_t fmt_freq_ = 0;
  std::int32_t fmt_bits_ = 0;
  std::int32_t wave_i_nos_ = 0;
  bool switch_undo_off_ = false;
  bool is_temp_object_ = false;
  std::int32_t org_ro_file_in_use_ = 0;

  BlockList blk_set_l_;
  BlockList blk_set_r_;
  std::int32_t wave_i_nos_l_ = 0;
  std::int32_t wave_i_nos_r_ = 0;
  std::int32_t max_block_sz_;
  bool in_replace_ = false;

  std::vector<UndoItem> undo_items_;
  std::int32_t undo_base_ = 0;
};

}  // namespace audio
