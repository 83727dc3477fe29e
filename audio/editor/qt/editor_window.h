// The narration editor's window "Timeline Audio Editor" (editorWindow) on
// Qt 6 Widgets: menus and toolbars, the slide list, the time ruler, the
// marker strip, one wave view per channel, the scroll bar and the bar of time
// labels, with the timers of the cursor blink, the marker blink, the click
// settling and the play position poll.
//
// The window binds the plain models: WaveViewModel (view, zoom, scroll,
// cursor, selection), MarkerStripModel (slide boundaries and markers) and
// PlaybackControl (play commands through the playback server). The edit,
// volume and insert commands of the menus are the editor core's
// (audio/editor/core), called on the session and followed by a redraw; the
// program adds what needs more than the window (save with its messages, the
// recorder, the closing question) as EditorCommands.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <memory>

#include "audio/editor/qt/marker_strip.h"
#include "audio/editor/qt/playback.h"
#include "audio/editor/qt/view_model.h"
#include "audio/editor/qt/wave_summary.h"
#include "audio/store/progress.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QScrollBar;
class QToolBar;
class QToolButton;

namespace plx {
class Prompter;
}

namespace audio::editor {

class EditorSession;
struct InsertResult;
class WaveEditorWindow;

// A progress display the session can be given before the window exists; it
// shows on the window's panel once the window hands it over.
class ForwardingProgress final : public audio::ProgressShower {
 public:
  void SetTarget(audio::ProgressShower* target) { target_ = target; }
  void SetVisible(bool visible) override;
  bool IsVisible() const override;
  void SetBarColor(std::uint32_t colour) override;
  std::uint32_t BarColor() const override;
  void SetCurrentProgress(float value) override;
  float CurrentProgress() const override;

 private:
  audio::ProgressShower* target_ = nullptr;
  audio::SilentProgress kept_;
};

// The clean image of one wave view (waveform, grid, selection band and
// marker lines), drawn from the summaries: the full redraw.
QImage RenderWaveImage(WaveViewModel& view, WaveSummary& summary, int channel, QSize size);

// One wave view (waveView1, waveView2): the clean image with the cursor mark, the play
// position mark, the mouse line and, while a selection is dragged, the
// dragged columns inverted.
class WaveView : public QWidget {
  Q_OBJECT
 public:
  WaveView(WaveEditorWindow& window, int channel);
  void SetImage(QImage image);
  const QImage& Image() const { return clean_; }
  void SetBand(int left, int right);  // right < left: none
  void SetCursorMark(int x, bool dark);
  void SetPlayMark(int x);
  void SetMouseLine(int x);
  int CursorMarkX() const { return cursorX_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void keyReleaseEvent(QKeyEvent*) override;

 private:
  WaveEditorWindow* window_;
  int channel_;
  QImage clean_;
  int bandLeft_ = 0, bandRight_ = -1;
  int cursorX_ = -20, playX_ = -20, mouseX_ = -20;
  bool cursorDark_ = true;
};

// The time ruler (ruler).
class RulerView : public QWidget {
  Q_OBJECT
 public:
  explicit RulerView(WaveEditorWindow& window);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  WaveEditorWindow* window_;
};

// The marker strip (markerStrip).
class MarkerStripView : public QWidget {
  Q_OBJECT
 public:
  explicit MarkerStripView(WaveEditorWindow& window);
  void SetPicture(StripPicture picture);
  const StripPicture& Picture() const { return picture_; }
  void SetHighlightDark(bool dark);
  void SetPicked(int x, int width);  // x < 0: hidden

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  WaveEditorWindow* window_;
  StripPicture picture_;
  bool highlightYellow_ = true;
  int pickedX_ = -1, pickedWidth_ = 0;
};

// The progress display (progressPanel) that long operations drive; it
// repaints itself at once, even while the operation keeps the thread busy.
class ProgressPanel : public QWidget, public audio::ProgressShower {
  Q_OBJECT
 public:
  explicit ProgressPanel(QWidget* parent);
  void SetVisible(bool visible) override;
  bool IsVisible() const override { return isVisible(); }
  void SetBarColor(std::uint32_t colour) override { colour_ = colour; }
  std::uint32_t BarColor() const override { return colour_; }
  void SetCurrentProgress(float value) override;
  float CurrentProgress() const override { return value_; }
  // Puts the panel where it shows (the window's wave area), before it shows.
  std::function<void()> place;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::uint32_t colour_ = 0;
  float value_ = 0;
};

// The commands the program adds. An empty one leaves its menu item doing
// nothing. Each answers whether the document or the tables changed (the
// window then redraws).
struct EditorCommands {
  std::function<bool()> save, insertRecording;
  // The window is closing: false keeps it open (the author cancelled).
  std::function<bool()> queryUnload;
};

class WaveEditorWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit WaveEditorWindow(EditorSession& session, QWidget* parent = nullptr);
  ~WaveEditorWindow() override;

  EditorSession& Session() { return *session_; }
  WaveViewModel& View() { return view_; }
  MarkerStripModel& Strip() { return strip_; }
  PlaybackControl& Playback() { return playback_; }
  WaveSummary& Summary() { return summary_; }
  ProgressPanel& Progress() { return *progress_; }
  plx::Prompter& Prompter() { return *prompter_; }
  void SetCommands(EditorCommands commands) { commands_ = std::move(commands); }
  EditorCommands& Commands() { return commands_; }

  // ---- The window's public methods -------------------------------------------
  void Refresh_Wave_View();
  void RefreshDrawScale();
  void RefreshDrawMarkers();
  void RefreshScrollScale();
  void UpdateSlideList();
  void PlayCursorPositioning();
  void SetLoopONOFF();
  // The buttons and timers after a play command.
  void ApplyPlayButtons();

  // ---- Controls (tests and the test hook find them here) ---------------------------
  WaveView* Wave(int i) const { return wave_[static_cast<std::size_t>(i - 1)]; }
  MarkerStripView* StripView() const { return strip_view_; }
  QComboBox* SlideList() const { return slideList_; }
  QScrollBar* ScrollBar() const { return scroll_; }
  // A control by its name: an action ("saveAction", "playButton"), a label
  // ("totalDurationLabel", "selectFromLabel"), ...
  QAction* Action(const QString& name) const;
  QLabel* Label(const QString& name) const;
  QTimer& BlinkMarkerTimer() { return blinkMarkerTimer_; }

  // ---- Handlers the views call -------------------------------------------------------
  void WaveMouseDown(double x);
  void WaveMouseMove(double x);
  void WaveMouseUp(double x);
  void WaveKeySpace();
  void WaveKeyUp(bool shiftOnly, int digit);
  void StripMouseDown(double x, double y, Qt::MouseButton button, bool shift, QPoint global);
  void StripMouseMove(double x, double y, bool shift);
  void StripMouseUp(double x);
  void ZoomCommand(int mode);
  void ChooseSlide(int index);  // the slide list's Click, 0-based
  // Runs a command and redraws when it changed something.
  void RunCommand(const std::function<bool()>& command);
  // Inserts an audio file (a recording) at the position the author chooses;
  // true when it went in.
  bool InsertFile(const std::string& FileName);
  // After an insertion: the server may read the file's folder, the view
  // grows over it; true when something went in.
  bool Inserted(const InsertResult& r);

  // The strip's menu for adding a marker (the test hook clicks in it).
  QMenu* AddMarkerMenu() const { return addMarkerMenu_; }

 protected:
  void closeEvent(QCloseEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void PlaceProgressPanel();
  void BuildMenus();
  void BindCoreCommands();
  void BuildToolbars(QWidget* top);
  void BuildBottomBar(QWidget* bottom);
  QAction* MakeAction(const QString& name, const QString& text, const QKeySequence& key = {});
  void UpdateLabels(bool dragging);
  void PositionCursorMark();
  void ShowMessage(const std::string& text, const std::string& title, int icon);

  EditorSession* session_;
  audio::FileMemoClass* doc_;
  plx::Prompter* prompter_;
  WaveViewModel view_;
  MarkerStripModel strip_;
  PlaybackControl playback_;
  WaveSummary summary_;
  EditorCommands commands_;
  // The core's commands by action name.
  std::map<QString, std::function<bool()>> core_;

  std::array<WaveView*, 2> wave_{};
  RulerView* ruler_ = nullptr;
  MarkerStripView* strip_view_ = nullptr;
  QComboBox* slideList_ = nullptr;
  QScrollBar* scroll_ = nullptr;
  ProgressPanel* progress_ = nullptr;
  QMenu* markerMenu_ = nullptr;
  QMenu* addMarkerMenu_ = nullptr;
  QTimer blinkCursorTimer_, blinkMarkerTimer_, mouseMoveWaitTimer_, playPosTimer_;
  bool cursorBlink_ = false, markerBlink_ = false;
  bool scrollBeingSet_ = false;
  bool slideListFilling_ = false;
  bool refreshing_ = false;
  bool closingDone_ = false;
};

}  // namespace audio::editor
