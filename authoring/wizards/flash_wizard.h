// FlashWiz, the Flash movie wizard ("Insert Flash Movie"), as a model: its
// five pages on the shared frame, the controls' values, the cascades the
// display and play-setting choices run on page 3, the checks on leaving pages
// 2 and 3, the movie measured on leaving page 2, and the edit-mode prefill
// from the selected movie's tags. Finish hands over to InsertFlashMovie
// (flash_insertion.h). The Qt view (qt/flash_wizard_dialog.h) binds it.
#pragma once

#include <string>

#include "authoring/wizards/slide_objects.h"
#include "authoring/wizards/wizard_frame.h"

namespace authoring::wizards {

// The display options of page 1: optAP, optPP, optNW.
enum class FlashDisplay { kSlideArea, kPresenterPanel, kNewWindow };

// The window size options: "Full screen", "640 x 480", "800 x 600",
// "1024 x 768", "Custom:" (the numbers stored in WINDOW_SIZE).
inline constexpr int kFullScreen = 1;
inline constexpr int kCustomWindow = 5;

// The wizard's controls' values, as the insertion reads them at Finish.
struct FlashMovieChoice {
  FlashDisplay display = FlashDisplay::kSlideArea;
  std::string movie;                 // txtMovie
  std::string title;                 // txtTitle (carried through edit mode)
  std::string width = "640";         // txtWidth: the movie's size
  std::string height = "480";        // txtHeight
  int windowSize = kFullScreen;      // 1 to 5
  std::string windowWidth = "320";   // txtHRes: the window's size
  std::string windowHeight = "240";  // txtVRes
  int playSetting = 0;               // 0 in sync ("movieloader"), 1 after the slide began
  std::string buffer = "5";          // txtBuffer
  std::string timing = "0";          // txtTiming
  bool userAdvance = false;          // optPlaybackMode(1) rather than (0)
  bool playerSeek = true;            // chkPlayerSeek
  bool manual = true;                // chkManual
};

// What page 3 shows for a display and play setting.
struct FlashPageLayout {
  bool windowFrame = false;    // FrameWindowSize
  bool movieFrame = true;      // FrameMovieSize
  bool playSetting = true;     // lblSync and cmbFlashPlaySettings
  bool bufferLabel = true;     // Label(8)
  bool bufferBox = true;       // txtBuffer
  bool advanceOptions = true;  // optPlaybackMode(0) and (1)
  bool delayLabel = false;     // lblDelay
  bool timingBox = false;      // txtTiming
  bool playerSeek = false;     // chkPlayerSeek
  bool manual = false;         // chkManual
  std::string bufferCaption;   // Label(8)'s caption
  std::string manualCaption;   // chkManual's caption
  bool operator==(const FlashPageLayout&) const = default;
};

inline constexpr std::string_view kBufferCaption =
    "Buffer                 seconds of the movie before playing";
inline constexpr std::string_view kShowAfterCaption =
    "Show Flash movie                 seconds into the slide";
inline constexpr std::string_view kDelayCaption =
    "Start Flash movie                seconds into the slide";
inline constexpr std::string_view kUserAdvanceCaption =
    "Set this slide's navigation to advance by user";
inline constexpr std::string_view kAutoAdvanceCaption =
    "Move to next slide automatically when movie finishes";
inline constexpr std::string_view kFlashWizardTitle = "Flash Movie Wizard";

FlashPageLayout LayoutOfFlashPage(FlashDisplay display, int playSetting);

// A number box's rewrite: the integer part, rounded down, of its leading
// number ("2.5" -> "2", "-1.5" -> "-2", "" or "abc" -> "0").
std::string WholeNumberText(std::string_view typed);

// What a page's Next did.
enum class NextStep { kMoved, kStayed, kFinished };

class FlashWizModel {
 public:
  // The set-up: lists, the edit-mode prefill from the selected movie, the
  // presenter-panel rule, the first page.
  explicit FlashWizModel(WizardServices services);

  WizardFrame& Frame() { return frame_; }
  const WizardFrame& Frame() const { return frame_; }
  const FlashMovieChoice& Choice() const { return choice_; }
  // The plain values the view writes as the author types (path, sizes, check boxes).
  FlashMovieChoice& Fields() { return choice_; }
  const FlashPageLayout& Layout() const { return layout_; }
  bool PanelEnabled() const { return panelEnabled_; }
  // The movie being edited (nullptr: a new movie is inserted).
  const ppt::ShapePtr& Edited() const { return edited_; }
  // The window caption: "Edit Flash Movie" while a movie is edited, else
  // "Insert Flash Movie"; and the ready page's text to match.
  std::string Caption() const;
  std::string ReadyText() const;

  // The movie's own size, known once page 2 measured an ".swf" movie. A
  // new movie takes it at once; an edited one keeps the size it has on the
  // slide (the author may have made it so) until the author asks for the
  // movie's own size.
  bool HasMovieSize() const { return !movieWidth_.empty(); }
  void UseMovieSize();

  // The display options' Click: page 3 laid out; the presenter panel checks chkManual.
  void ChooseDisplay(FlashDisplay display);
  // The play-setting list's Click (0 or 1; another index changes nothing).
  void ChoosePlaySetting(int index);
  // Change of txtBuffer and txtTiming: the box rewritten as a whole number.
  void SetBuffer(std::string_view typed);
  void SetTiming(std::string_view typed);
  void ChooseWindowSize(int option);
  // Browse: the open dialog; cancelling empties the path box.
  void Browse();

  // Next (or Finish on page 4): the page's checks, then the next page.
  NextStep Next();
  void Back() { frame_.Back(); }

  // After a refusal: the box that takes the focus ("txtMovie" with its text
  // selected, "txtHRes", "txtVRes", "txtWidth", "txtHeight"); "" for none.
  const std::string& Focus() const { return focus_; }

 private:
  HeaderTexts Header(int page) const;
  void Prefill();
  void PanelRule();
  bool CheckMovie();
  bool MeasureMovie();
  bool CheckSizes();
  void Refuse(std::string_view text, std::string_view caption, std::string focus);

  WizardServices services_;
  WizardFrame frame_;
  FlashMovieChoice choice_;
  FlashPageLayout layout_;
  bool panelEnabled_ = true;
  ppt::ShapePtr edited_;
  std::string focus_;
  std::string movieWidth_, movieHeight_;  // the movie's own size ("" until measured)
};

}  // namespace authoring::wizards
