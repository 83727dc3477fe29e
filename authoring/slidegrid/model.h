// The Slide Properties Manager's grid (frmSlideGrid) without a screen: one
// row per slide built from the slide and shape tags, the eight per-slide
// lists Save writes back as tags, the six views (slide order, or grouped by
// type, view mode, presenter, playlist, advance), the context menu's commands
// by item index, the cell editors' opening and commits, folding of groups and
// the window's layout in twips. The Qt dialog (slidegrid/qt) only binds it.
//
// Rows are counted from 0 here: the grid's caption row is not a row of the
// model, so model row r is grid row r + 1. Widths and heights are twips.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "authoring/core/dialog_services.h"
#include "platform/ppt/ppt.h"
#include "platform/settings/settings.h"
#include "platform/ui/progress.h"
#include "platform/ui/prompter.h"

namespace slidegrid {

inline constexpr int kColumns = 22;
inline constexpr int kHeaderHeight = 450;  // the caption row
inline constexpr int kRowHeight = 325;
inline constexpr int kTwipsPerPixel = 15;
inline constexpr char kSlideMark[] = "\xC2\xB7";  // "·" in column 0 of a slide row

// The grid's columns by number.
enum Column : int {
  kMarkCol = 0,
  kNumberCol = 1,
  kTypeCol = 2,
  kSlideTitleCol = 3,
  kNavTitleCol = 4,
  kLevelCol = 5,
  kViewModeCol = 6,
  kPresenterCol = 7,
  kPlaylistCol = 8,
  kAdvanceCol = 9,
  kObjectCodeCol = 10,
  kHideCol = 11,
  kGuidCol = 12,
  kWebObjectFlagCol = 14,
  kFlashFlagCol = 15,
  kQuizFlagCol = 16,
  kGameFlagCol = 17,
  kAdvanceCodeCol = 18,
};

// Pictures of column 2 (object types) and column 0 (group glyphs).
enum class Picture { kNone, kSlide, kFlash, kWebObject, kGame, kQuiz, kMinus, kPlus };

// The six views, by their index in "Group By".
enum View : int {
  kBySlideNumber = 0,
  kByType = 1,
  kByViewMode = 2,
  kByPresenter = 3,
  kByPlaylist = 4,
  kByAdvance = 5,
};
inline constexpr int kViewCount = 6;

struct Row {
  enum class Kind { kSlide, kGroup, kBlank };
  Kind kind = Kind::kBlank;
  int slide = -1;  // index into the per-slide lists (slide number - 1); -1 for others
  std::array<std::string, kColumns> cells;
  Picture typePicture = Picture::kNone;  // column 2
  Picture glyph = Picture::kNone;        // column 0 of a group row
  int height = kRowHeight;               // 0: folded away
  unsigned back = 0xFFFFFF;              // back colour of columns 2-21 (FillNos)
  bool IsSlide() const { return kind == Kind::kSlide; }
};

// What Save writes for one slide (the per-slide lists).
struct SlideProperties {
  std::string navTitle;       // NavTitles
  int advance = 0;            // AdvanceModes: 1 by user
  std::string navLevel;       // NavLevels
  std::string presenterName;  // PresenterNames
  std::string hideFlag;       // HideFlags
  std::string playlistName;   // PlaylistNames
  std::string viewMode;       // ViewModes
  std::string presenterGuid;  // PresenterGUIDs
  bool operator==(const SlideProperties&) const = default;
};

// What the grid works with: the dialogs' services (settings, prompter, and
// the library folders its presenter cards and playlists are read from) and
// what only the grid has.
struct SlideGridServices : authoring::DialogServices {
  ppt::Presentation* presentation = nullptr;  // the deck whose slides are the rows
  plx::ProgressSink* progress = nullptr;      // frmProgress while the rows are read; may be null
};

// The editors of the cells.
enum class EditorKind { kNone, kTitle, kLevel, kViewMode, kPresenter, kPlaylist, kAdvance };

// An open editor: the slide it edits (kept whatever rows move meanwhile), its
// items and the item or text it opens with (-1: none selected).
struct Editor {
  EditorKind kind = EditorKind::kNone;
  int slide = -1;
  int column = -1;
  std::vector<std::string> items;
  int selected = -1;
  std::string text;  // the title editor's text
};

// The context menu as it opens.
struct Menu {
  int checkedView = 0;
  std::vector<std::string> presenters;  // items 1..n (captions), index k = list entry k
  std::vector<std::string> playlists;
  bool hideEnabled = false;
  bool hideChecked = false;
};

enum class Command { kViewMode, kPresenter, kPlaylist, kAdvance };

// What Save could not write: one line per tag ("slide 3: TESSALY_NAV_LEVEL").
struct SaveOutcome {
  std::vector<std::string> notWritten;
  bool Ok() const { return notWritten.empty(); }
};

// What closing asks of the window.
enum class CloseAnswer { kClose, kStayOpen };

class SlideGridModel {
 public:
  // Creation: the lists, the rows and the labels, then the stored view.
  explicit SlideGridModel(SlideGridServices services);

  // The one change notice: called after every act that changes what the
  // grid shows (rows, cells, widths); the view then reads the whole state
  // again.
  std::function<void()> changed;

  // ---- rows and columns
  int RowCount() const { return static_cast<int>(rows_.size()); }
  const Row& RowAt(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
  int SlideCount() const { return static_cast<int>(lists_.size()); }
  const SlideProperties& Slide(int slide) const {
    return lists_.at(static_cast<std::size_t>(slide));
  }
  // The model row showing that slide; -1 when none.
  int RowOfSlide(int slide) const;
  static std::string HeaderText(int column);
  static bool HeaderBold(int column);
  static bool HeaderCentred(int column);
  static bool CellCentred(int column);
  int ColumnWidth(int column) const { return widths_.at(static_cast<std::size_t>(column)); }
  bool Merged() const { return merged_; }  // group rows span columns 2 to 21
  // Widths of columns 3, 4, 7 and 8 for the window's and grid's widths (SizeColumns).
  // A change of width is told through `changed`.
  void ResizeColumns(int windowWidth, int gridWidth);
  std::string PresentationTitle() const { return title_; }
  std::string TotalSlides() const { return std::to_string(SlideCount()) + " Slides"; }
  int IndentLevelSpace() const { return indent_; }

  // ---- lists (index 0 the empty entry)
  const std::vector<std::string>& PresenterNames() const { return presenterNames_; }
  const std::vector<std::string>& PresenterGuids() const { return presenterGuids_; }
  const std::vector<std::string>& PlaylistNames() const { return playlistNames_; }
  static const std::vector<std::string>& ViewNames();  // cmbView
  int GetGUIDIndex(const std::string& guid) const;
  std::string GetPresenterName(const std::string& guid) const;
  static std::string GetObjectType(const std::string& code);

  // ---- views
  int CurrentView() const { return view_; }
  // Rebuilds the grid in that view (the selector's change); a view outside
  // 0..5 changes nothing. Choosing the view in force again reverses its order.
  void SelectView(int view);
  void SortGrid(int row, int column);
  // The current cell after the last rebuild of the rows (model row, column).
  std::pair<int, int> CurrentCell() const { return current_; }

  // ---- folding: a click on a group row's glyph
  void ToggleGroup(int row);

  // ---- editors
  bool IgnoreEditorClick() const { return ignoreEditorClick_; }
  // Raised while the view sets an editor's selection itself.
  class SuppressCommits {
   public:
    explicit SuppressCommits(SlideGridModel& m) : m_(m) { m_.ignoreEditorClick_ = true; }
    ~SuppressCommits() { m_.ignoreEditorClick_ = false; }
    SuppressCommits(const SuppressCommits&) = delete;
    SuppressCommits& operator=(const SuppressCommits&) = delete;

   private:
    SlideGridModel& m_;
  };
  // The editor a left click on the cell opens; nullopt for none (a group or
  // blank row, a multi-cell selection, another column, a hidden slide's level
  // or title: that tells the author why).
  std::optional<Editor> OpenEditor(int row, int column, bool singleCell);
  // Commits a list editor's item to the editor's slide; false when nothing
  // was committed (suppressed, no item). Regroups when the view groups by it.
  bool CommitItem(const Editor& editor, int index);
  // Commits the title editor's text to its slide.
  bool CommitTitle(const Editor& editor, const std::string& text);

  // ---- context menu
  // Prepares the menu for the selected rows first..last (any order).
  Menu PrepareMenu(int first, int last) const;
  // A command over the selected rows: item index k of its list (0 clears).
  void RunCommand(Command command, int index, int first, int last);
  // "Hide In Navigation Panel" on one row.
  void ToggleHide(int row);

  // ---- Save, Cancel and closing
  bool IsDirty() const { return dirty_; }
  // Writes every slide's tags and the presentation's. A write that fails is
  // named and the grid stays dirty (the dialog stays open).
  SaveOutcome Save();
  // Save with its message: true when all was written (the dialog may hide).
  bool SaveAndTell();
  void Cancel() { dirty_ = false; }
  // The close question on unload: Yes saves (a failed save keeps the dialog
  // open), No discards, Cancel keeps the dialog open.
  CloseAnswer CloseQuestion();

 private:
  friend class SuppressCommits;
  void Tell(const std::string& text, plx::MessageIcon icon = plx::MessageIcon::Exclamation) const;
  void LoadPresenterCards();
  void LoadPlayLists();
  void ReadSlide(ppt::Slide* slide, int index);
  std::string IndentedTitle(int slide) const;
  void WriteLevel(int slide, int level);
  int ShownLevelBefore(int slide) const;
  void ApplyToRows(int first, int last, const std::function<void(int slide)>& apply);
  void Changed() const {
    if (changed) changed();
  }
  // The rows arranged in that view (0..5), nothing told.
  void Arrange(int view);
  bool ApplyItem(const Editor& editor, int index);
  void Regroup(int view);
  void RestorePlainRows();
  void FillNos();
  Picture TypePicture(const std::string& code) const;
  Row& RowFor(int slide);

  SlideGridServices services_;
  std::vector<Row> rows_;
  std::vector<SlideProperties> lists_;
  std::vector<std::string> presenterNames_{""}, presenterGuids_{""}, playlistNames_{""};
  std::array<int, kColumns> widths_{};
  bool merged_ = false;
  int view_ = -1;
  int sortColumn_ = 0;
  bool sortAscending_ = false;
  std::pair<int, int> current_{0, kSlideTitleCol};
  int indent_ = 4;
  std::string title_;
  bool dirty_ = false;
  bool ignoreEditorClick_ = false;
};

// ---- the window (frmSlideGrid's layout), in twips

struct WindowPlace {
  int width = 14925;  // outer size
  int height = 8715;
  bool maximised = false;
};

// The smallest window: the three bars, the caption row and three rows high.
inline constexpr int kMinWindowWidth = 6000;
inline constexpr int kMinWindowHeight = 600 + 390 + 690 + kHeaderHeight + 3 * kRowHeight + 500;

// The stored size and state; values that are no whole number within the
// screen's reach give the defaults, a size is kept within the screen (twips)
// and above the smallest window. A state other than "2" is normal.
WindowPlace ReadWindowPlace(plx::SettingsStore& settings, int screenWidth, int screenHeight);
// At close: the normal size (when not maximised), the state and the view.
void StoreWindowPlace(plx::SettingsStore& settings, const WindowPlace& normal, bool maximised,
                      int view);
// The stored view, 0 for anything but "0".."5".
int StoredView(plx::SettingsStore& settings);

// The labels of the info bar (AlignQuizHeaders), by their left edges.
struct InfoBarLayout {
  int durationLeft = 0;
  int slidesLeft = 0;
  std::array<int, 4> lines{};  // Line1..Line4 x
  int titleWidth = 0;
};
// nullopt at 5000 twips or less: the labels keep their places.
std::optional<InfoBarLayout> AlignQuizHeaders(int windowWidth, int durationWidth, int slidesWidth);
// Widths of columns 3, 4, 7 and 8 for the grid's width (SizeColumns); nullopt
// at a window of 10000 twips or less: the widths stay.
std::optional<std::array<int, 4>> SizeColumns(int windowWidth, int gridWidth);

}  // namespace slidegrid
