// FlashWiz, the Flash movie wizard ("Insert Flash Movie"), as a model: its
// five pages on the shared frame, the controls' values, the cascades the
// display and play-setting choices run on page 3, the checks on leaving pages
// 2 and 3, the movie measured on leaving page 2, and the edit-mode prefill
// from the selected movie's tags. Finish hands over to InsertFlashMovie
// (flash_insertion.h). The Qt view (qt/flash_wizard_dialog.h) binds it.
#pragma once

#include <string>
#include <utility>

#include "authoring/wizards/slide_objects.h"
#include "authoring/wizards/wizard_frame.h"
#include "platform/ui/form_fields.h"
#include "platform/ui/translation.h"

namespace authoring::wizards {

// The display options of page 1: inSlideOption, presenterPanelOption, newWindowOption.
enum class FlashDisplay { kSlideArea, kPresenterPanel, kNewWindow };

// The window size options: "Full screen", "640 x 480", "800 x 600",
// "1024 x 768", "Custom:" (the numbers stored in WINDOW_SIZE).
inline constexpr int kFullScreen = 1;
inline constexpr int kCustomWindow = 5;

// The wizard's controls' values, as the insertion reads them at Finish.
struct FlashMovieChoice {
  FlashDisplay display = FlashDisplay::kSlideArea;
  std::string movie;                 // movieEdit
  std::string title;                 // titleEdit (carried through edit mode)
  std::string width = "640";         // movieWidthEdit: the movie's size
  std::string height = "480";        // movieHeightEdit
  int windowSize = kFullScreen;      // 1 to 5
  std::string windowWidth = "320";   // windowWidthEdit: the window's size
  std::string windowHeight = "240";  // windowHeightEdit
  int playSetting = 0;               // 0 in sync ("movieloader"), 1 after the slide began
  std::string buffer = "5";          // bufferEdit
  std::string timing = "0";          // timingEdit
  bool userAdvance = false;          // optPlaybackMode(1) rather than (0)
  bool playerSeek = true;            // playerSeekBox
  bool manual = true;                // manualAdvanceBox
};

// What page 3 shows for a display and play setting.
struct FlashPageLayout {
  bool windowFrame = false;    // windowSizeFrame
  bool movieFrame = true;      // movieSizeFrame
  bool playSetting = true;     // syncLabel and playSettingList
  bool bufferLabel = true;     // Label(8)
  bool bufferBox = true;       // bufferEdit
  bool advanceOptions = true;  // optPlaybackMode(0) and (1)
  bool delayLabel = false;     // delayLine
  bool timingBox = false;      // timingEdit
  bool playerSeek = false;     // playerSeekBox
  bool manual = false;         // manualAdvanceBox
  std::string bufferCaption;   // Label(8)'s caption
  std::string manualCaption;   // manualAdvanceBox's caption
  bool operator==(const FlashPageLayout&) const = default;
};

inline constexpr std::string_view kBufferCaption =
    "Buffer                 seconds of the movie before playing";
inline constexpr std::string_view kShowAfterCaption =
    "Show Flash movie                 seconds into the slide";
inline constexpr std::string_view kDelayCaption =
    "Start Flash movie                seconds into the slide";
inline constexpr std::string_view kUserAdvanceCaption = PLX_TRANSLATE_NOOP(
    "authoring::wizards::FlashWizardDialog", "Set this slide's navigation to advance by user");
inline constexpr std::string_view kAutoAdvanceCaption =
    PLX_TRANSLATE_NOOP("authoring::wizards::FlashWizardDialog",
                       "Move to next slide automatically when movie finishes");
inline constexpr std::string_view kFlashWizardTitle = "Flash Movie Wizard";

FlashPageLayout LayoutOfFlashPage(FlashDisplay display, int playSetting);

// A number box's rewrite: the integer part, rounded down, of its leading
// number ("2.5" -> "2", "-1.5" -> "-2", "" or "abc" -> "0").
std::string WholeNumberText(std::string_view typed);

// What a page's Next did.
enum class NextStep { kMoved, kStayed, kFinished };

class FlashWizardModel {
 public:
  // The set-up: lists, the edit-mode prefill from the selected movie, the
  // presenter-panel rule, the first page.
  explicit FlashWizardModel(WizardServices services);

  WizardFrame& Frame() { return frame_; }
  const WizardFrame& Frame() const { return frame_; }
  const FlashMovieChoice& Choice() const { return choice_; }
  // The text boxes: their names (where a refusal sends the focus) and
  // captions; the number boxes take at most kNumberBoxTypedChars typed.
  static constexpr plx::ui::TextRule kMovieField{PLX_FIELD("movieEdit", "Select the Flash movie:")};
  static constexpr plx::ui::TextRule kMovieWidthField{PLX_FIELD("movieWidthEdit", "Width:")};
  static constexpr plx::ui::TextRule kMovieHeightField{PLX_FIELD("movieHeightEdit", "Height:")};
  static constexpr plx::ui::TextRule kWindowWidthField{"windowWidthEdit", ""};
  static constexpr plx::ui::TextRule kWindowHeightField{"windowHeightEdit", ""};
  static constexpr plx::ui::TextRule kBufferField{"bufferEdit", ""};
  static constexpr plx::ui::TextRule kTimingField{"timingEdit", ""};

  // The plain values as the author types them (path, sizes, check boxes).
  void SetMovie(std::string path) { choice_.movie = std::move(path); }
  void SetWidth(std::string text) { choice_.width = std::move(text); }
  void SetHeight(std::string text) { choice_.height = std::move(text); }
  void SetWindowWidth(std::string text) { choice_.windowWidth = std::move(text); }
  void SetWindowHeight(std::string text) { choice_.windowHeight = std::move(text); }
  void SetUserAdvance(bool on) { choice_.userAdvance = on; }
  void SetPlayerSeek(bool on) { choice_.playerSeek = on; }
  void SetManual(bool on) { choice_.manual = on; }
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

  // The display options' Click: page 3 laid out; the presenter panel checks manualAdvanceBox.
  void ChooseDisplay(FlashDisplay display);
  // The play-setting list's Click (0 or 1; another index changes nothing).
  void ChoosePlaySetting(int index);
  // Change of bufferEdit and timingEdit: the box rewritten as a whole number.
  void SetBuffer(std::string_view typed);
  void SetTiming(std::string_view typed);
  void ChooseWindowSize(int option);
  // Browse: the open dialog; cancelling empties the path box.
  void Browse();

  // Next (or Finish on page 4): the page's checks, then the next page.
  NextStep Next();
  void Back() { frame_.Back(); }

  // After a refusal: the name of the box that takes the focus (the movie's
  // with its text selected, or a size box); "" for none.
  const std::string& Focus() const { return focus_; }

 private:
  HeaderTexts Header(int page) const;
  void Prefill();
  void PanelRule();
  bool CheckMovie();
  bool MeasureMovie();
  bool CheckSizes();
  // Tells the author why, and sends the focus to the field.
  void Refuse(std::string_view text, std::string_view caption, const plx::ui::TextRule& field);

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
