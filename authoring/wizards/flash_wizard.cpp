/*
 * Holds the wizard's values and decides what page 3 shows, what keeps the author on a page and
 * what an edited movie brings in. The constructor lays out page 3, prefills from the selection in
 * edit mode, applies the presenter-panel rule and only then opens the first page. Choices are
 * written to choice_, and layout_ is replaced as a whole where page 3 depends on them. Next checks
 * the current page; a refusal shows a message, stores the field to focus and stays. On page 4 it
 * hands choice_ and edited_ to InsertFlashMovie.
 */
#include "authoring/wizards/flash_wizard.h"

#include <cmath>
#include <cstdlib>
#include <system_error>

#include "FlvReader/flv_reader.h"
#include "authoring/core/file_helpers.h"
#include "authoring/core/system_helpers.h"
#include "authoring/wizards/flash_insertion.h"
#include "engine/support/classes/swf_header.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/ppt/tags.h"
#include "platform/ui/translation.h"

namespace authoring::wizards {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kInvalidFile = "Please provide a valid filename";
constexpr std::string_view kSwfOnly = "Please provide a valid Flash movie file (*.swf)";
constexpr std::string_view kSwfOrFlv =
    "Please provide a valid Flash movie file (*.swf) or Flash video file (*.flv)";
// These two are for a file whose extension fits but whose content does not; a wrong extension gets
// one of the two messages above.
constexpr std::string_view kUnreadableSwf =
    "The Flash movie could not be read. Please provide a valid Flash movie file (*.swf)";
constexpr std::string_view kUnreadableFlv =
    "The Flash video could not be read. Please provide a valid Flash video file (*.flv)";

// The last n bytes in lower case, or the whole text when it is shorter, since substr would throw
// on a start past the end. "Intro.SWF" gives ".swf" for n = 4 and "swf" for n = 3.
std::string LastLower(std::string_view text, std::size_t n) {
  return plx::ToLowerAscii(text.size() < n ? text : text.substr(text.size() - n));
}

// The movie's own size in pixels from its frame's edge in twips, whole.
std::string TwipsToPixels(std::int32_t twips) {
  // Twenty twips make a pixel, so 12800 becomes 640. Widening to double before taking the absolute
  // value keeps the lowest 32-bit number in range.
  return plx::NumberToText(std::abs(static_cast<double>(twips)) / 20);
}

}  // namespace

// The struct's defaults are already the slide area's layout for play setting 0, so each case
// changes only what differs from it. The result depends on the two arguments alone, and going back
// and forth between displays leaves nothing behind from the earlier one. The play setting counts
// for the slide area only.
FlashPageLayout LayoutOfFlashPage(FlashDisplay display, int playSetting) {
  FlashPageLayout l;
  l.bufferCaption = std::string(kBufferCaption);
  l.manualCaption = std::string(kUserAdvanceCaption);
  switch (display) {
    case FlashDisplay::kSlideArea:
      if (playSetting == 1) {
        l.bufferLabel = l.bufferBox = l.advanceOptions = false;
        l.delayLabel = l.timingBox = l.playerSeek = l.manual = true;
      }
      break;
    case FlashDisplay::kPresenterPanel:
      l.movieFrame = l.playSetting = l.bufferLabel = l.bufferBox = l.advanceOptions = false;
      l.manual = true;
      // The same check box turns its meaning round here: ticked, the slide moves on by itself.
      // Prefill has to read the pause tag the other way for this display.
      l.manualCaption = std::string(kAutoAdvanceCaption);
      break;
    case FlashDisplay::kNewWindow:
      l.windowFrame = true;
      l.movieFrame = l.playSetting = l.bufferBox = l.advanceOptions = false;
      // The buffer line's words stay while its own box is hidden; the timing box takes the gap,
      // and the line reads as the delay before the window appears.
      l.bufferLabel = l.timingBox = l.manual = true;
      l.bufferCaption = std::string(kShowAfterCaption);
      break;
  }
  return l;
}

std::string WholeNumberText(std::string_view typed) {
  return plx::NumberToText(std::floor(plx::Val(typed)));
}

FlashWizardModel::FlashWizardModel(WizardServices services)
    : services_(std::move(services)), frame_([this] {
        WizardFlow flow;
        // The callback captures this, and Header reads choice_ and edited_, which are constructed
        // after frame_. It must not run before they exist, and the model has to stay at its
        // address as long as the frame can call it.
        flow.header = [this](int page) { return Header(page); };
        return flow;
      }()) {
  // The play-setting list's entry 0 lays out page 3 for the slide area.
  ChooseDisplay(FlashDisplay::kSlideArea);
  // Prefill goes before PanelRule, which looks at the display and the edited shape it found. Edit
  // mode then skips the welcome page and opens on page 1.
  if (services_.editMode) Prefill();
  PanelRule();
  frame_.Open(services_.editMode ? 1 : 0);
}

HeaderTexts FlashWizardModel::Header(int page) const {
  HeaderTexts t;
  t.title = std::string(kFlashWizardTitle);
  switch (page) {
    case 0:
      t.instructions = "Welcome to the Flash Movie Wizard.";
      t.steps = "START";
      break;
    case 1:
      t.instructions = "Choose where to display the Flash movie.";
      t.steps = StepText(1, 3);
      break;
    case 2:
      t.instructions = "Browse to the Flash movie you want to insert into your presentation.";
      t.steps = StepText(2, 3);
      break;
    case 3:
      t.instructions = choice_.display == FlashDisplay::kSlideArea
                           ? "Select size, timing and navigation properties for the Flash movie."
                       : choice_.display == FlashDisplay::kNewWindow
                           ? "Select properties for the new browser window and the Flash movie."
                           : "Select navigation property for the Flash movie.";
      t.steps = StepText(3, 3);
      break;
    default:
      // This follows edited_, not editMode: in edit mode with no marked movie selected, edited_ is
      // null and Finish inserts a new movie.
      t.instructions = edited_ ? "Click Finish to update the Flash movie."
                               : "Click Finish to insert the Flash movie.";
      t.steps = "FINISH";
      break;
  }
  return t;
}

// The display is stored before ChoosePlaySetting is called, because that method lays out page 3
// only when it finds the slide area chosen. The slide area takes this way round since its layout
// also depends on the stored play setting.
void FlashWizardModel::ChooseDisplay(FlashDisplay display) {
  choice_.display = display;
  if (display == FlashDisplay::kSlideArea) {
    ChoosePlaySetting(choice_.playSetting);
    return;
  }
  // Each choice of the panel ticks the box again, which here means moving on automatically.
  // Prefill reads the slide's pause tag later, so the slide's own setting wins over this default.
  if (display == FlashDisplay::kPresenterPanel) choice_.manual = true;
  layout_ = LayoutOfFlashPage(display, choice_.playSetting);
}

void FlashWizardModel::ChoosePlaySetting(int index) {
  if (index != 0 && index != 1) return;
  choice_.playSetting = index;
  // Under the other displays the setting is only remembered; it takes effect on the layout when
  // the slide area is chosen again.
  if (choice_.display == FlashDisplay::kSlideArea)
    layout_ = LayoutOfFlashPage(FlashDisplay::kSlideArea, index);
}

void FlashWizardModel::SetBuffer(std::string_view typed) {
  choice_.buffer = WholeNumberText(typed);
}
void FlashWizardModel::SetTiming(std::string_view typed) {
  choice_.timing = WholeNumberText(typed);
}

void FlashWizardModel::ChooseWindowSize(int option) {
  // Keeping the value within 1 to 5 matters to the dialog, which uses windowSize - 1 as an index
  // into its five buttons.
  if (option >= kFullScreen && option <= kCustomWindow) choice_.windowSize = option;
}

void FlashWizardModel::Browse() {
  OpenDialogRequest r;
  r.title = "Open";
  // Video files are offered for the presenter panel only, the same rule CheckMovie applies to a
  // path typed by hand.
  r.filter = choice_.display == FlashDisplay::kPresenterPanel
                 ? "Shockwave Flash Movies/Flash Video Files|*.swf;*.flv"
                 : "Shockwave Flash Movies|*.swf";
  const auto chosen = ShowOpenDialog(r, services_.Prompter(), services_.Settings());
  choice_.movie = chosen.empty() ? std::string() : chosen.front().string();
}

// Rebuilds the choice from the selected movie's tags, then from the slide's pause tag. The display
// comes first because it decides which tags are read after it. Without an application object the
// constructor's defaults stand.
void FlashWizardModel::Prefill() {
  if (!services_.app) return;
  edited_ = MarkedSelection(*services_.app, plx::names::tag::kOverrideSwf);
  if (edited_) {
    ppt::Shape& shape = *edited_;
    const std::string where = GetTag(shape, plx::names::tag::kTsyPlayer);
    // Any other value leaves the slide area, which the constructor chose before the prefill.
    if (where == "YES") ChooseDisplay(FlashDisplay::kSlideArea);
    if (where == "NO") ChooseDisplay(FlashDisplay::kNewWindow);
    if (where == "PANEL") ChooseDisplay(FlashDisplay::kPresenterPanel);
    choice_.movie = GetTag(shape, plx::names::tag::kSwfMoviePath);
    choice_.title = GetTag(shape, plx::names::tag::kTessalyTitle);
    SetTiming(GetTag(shape, plx::names::tag::kTessalyLayerTiming));
    // Only "0" clears the box; any other value, an empty one included, leaves it ticked.
    choice_.playerSeek = GetTag(shape, plx::names::tag::kTessalyPlayerSeek) != "0";
    if (choice_.display != FlashDisplay::kNewWindow) {
      // A shape that cannot give its size does not stop the prefill: the value not yet assigned
      // keeps its default and the failure is traced.
      try {
        choice_.height = plx::NumberToText(shape.Height());
        choice_.width = plx::NumberToText(shape.Width());
      } catch (const std::exception& e) {
        plx::Trace("FlashWiz: the movie's size: " + std::string(e.what()));
      }
      // This branch also serves the presenter panel, where the play setting is stored without
      // touching the layout.
      if (GetTag(shape, "CONTAINER") == "movieloader") {
        ChoosePlaySetting(0);
        SetBuffer(plx::NumberToText(plx::Val(GetTag(shape, plx::names::tag::kLoaderBuffer))));
      } else {
        ChoosePlaySetting(1);
      }
    } else {
      const std::string size(plx::Trim(GetTag(shape, "WINDOW_SIZE")));
      // Just one digit from 1 to 5 is accepted, so the subtraction gives a valid option: "3"
      // becomes 3, the 800 x 600 window. Anything else keeps full screen, and the width and height
      // tags are read for the custom size alone.
      if (size.size() == 1 && size[0] >= '1' && size[0] <= '5') {
        choice_.windowSize = size[0] - '0';
        if (choice_.windowSize == kCustomWindow) {
          choice_.windowWidth = GetTag(shape, plx::names::tag::kWindowSizeWidth);
          choice_.windowHeight = GetTag(shape, plx::names::tag::kWindowSizeHeight);
        }
      }
    }
  } else {
    // Nothing to edit: the defaults, and the play setting an absent CONTAINER gives.
    ChoosePlaySetting(1);
  }
  // One tag feeds boxes of opposite meaning. With "1" the slide waits for the viewer, so the
  // panel's automatic box is cleared, while elsewhere the by-user box is ticked. Both manual and
  // userAdvance are set there, because page 3 shows one or the other depending on the play
  // setting.
  if (auto slide = ActiveSlide(*services_.app)) {
    const bool paused = plx::Trim(GetTag(*slide, plx::names::tag::kSlidePause)) == "1";
    if (choice_.display == FlashDisplay::kPresenterPanel) {
      choice_.manual = !paused;
    } else {
      choice_.manual = paused;
      choice_.userAdvance = paused;
    }
  }
}

// Another shape on the slide tagged "PANEL" takes the presenter panel, so the option is switched
// off. An edited panel movie keeps its option, as the rule ends at once for that display. It runs
// once, in the constructor; with no slide, or when listing the shapes fails before a match, the
// option stays enabled.
void FlashWizardModel::PanelRule() {
  if (choice_.display == FlashDisplay::kPresenterPanel || !services_.app) return;
  auto slide = ActiveSlide(*services_.app);
  if (!slide) return;
  try {
    for (const ppt::ShapePtr& shape : slide->Shapes().list()) {
      if (shape == edited_) continue;
      if (GetTag(*shape, plx::names::tag::kTsyPlayer) == "PANEL") {
        panelEnabled_ = false;
        return;
      }
    }
  } catch (const std::exception& e) {
    plx::Trace("FlashWiz: the slide's shapes: " + std::string(e.what()));
  }
}

// The field's name is stored after the message box closes; the dialog fetches it through Focus
// once Next returns. Next clears it first, so an old refusal cannot move the focus later.
void FlashWizardModel::Refuse(std::string_view text, std::string_view caption,
                              const plx::ui::TextRule& field) {
  plx::MessageBoxRequest r;
  r.text = std::string(text);
  r.caption = std::string(caption);
  r.icon = plx::MessageIcon::Exclamation;
  services_.Prompter().MessageBox(r);
  focus_ = std::string(field.name);
}

// An empty path or one with control characters is turned down before the disk is asked.
// symlink_status does not follow links, so a symbolic link is refused even when it leads to a
// movie, and the error code keeps a missing path from throwing.
bool FlashWizardModel::CheckMovie() {
  const std::string path(plx::Trim(choice_.movie));
  std::error_code ec;
  const bool file = !path.empty() && !plx::HasControlCharacters(path) &&
                    fs::is_regular_file(fs::symlink_status(path, ec));
  const std::string name = file ? GetFileNameFromPath(path) : std::string();
  if (!file || name.empty()) {
    Refuse(kInvalidFile, kFlashWizardTitle, kMovieField);
    return false;
  }
  // Four characters bring the dot into the comparison: "introswf" ends in "oswf" and is refused.
  const std::string extension = LastLower(name, 4);
  if (choice_.display == FlashDisplay::kPresenterPanel) {
    if (extension != ".swf" && extension != ".flv") {
      Refuse(kSwfOrFlv, kFlashWizardTitle, kMovieField);
      return false;
    }
  } else if (extension != ".swf") {
    Refuse(kSwfOnly, kFlashWizardTitle, kMovieField);
    return false;
  }
  return true;
}

// Relies on CheckMovie having passed, so the three letters without the dot are enough to tell the
// kinds apart. The trimmed path is stored here, and it is the one Finish hands on.
bool FlashWizardModel::MeasureMovie() {
  choice_.movie = std::string(plx::Trim(choice_.movie));
  const std::string kind = LastLower(choice_.movie, 3);
  // A file that is no movie at all is refused; a movie whose size cannot be
  // known (a header that cannot be decoded, a video codec without a size we
  // read) goes on at 0 x 0, for the author to give its size on page 3.
  if (kind == "swf") {
    if (!tsy::HasSwfSignatureFile(choice_.movie)) {
      Refuse(kUnreadableSwf, kFlashWizardTitle, kMovieField);
      return false;
    }
    tsy::cSWFHeader header;
    const bool read = header.LoadSWF(choice_.movie);
    // A header that cannot be read gives "0", not an empty text, so HasMovieSize turns true. A new
    // movie then stands at 0 x 0 and CheckSizes holds page 3 until a size is typed where one is
    // needed.
    movieWidth_ = read ? TwipsToPixels(header.FrameRight()) : "0";
    movieHeight_ = read ? TwipsToPixels(header.FrameBottom()) : "0";
    // An edited movie keeps its size on the slide (UseMovieSize gives the movie's own).
    if (!edited_) UseMovieSize();
    // Outside edit mode the window is preset to the movie's size as a custom one, and this happens
    // again each time page 2 is left with an ".swf" movie. In edit mode the window values read
    // from the tags stay.
    if (!services_.editMode) {
      choice_.windowWidth = choice_.width;
      choice_.windowHeight = choice_.height;
      choice_.windowSize = kCustomWindow;
    }
  } else if (kind == "flv") {
    if (!vidsift::IsFlvFile(choice_.movie)) {
      Refuse(kUnreadableFlv, kFlashWizardTitle, kMovieField);
      return false;
    }
    vidsift::Vidsift reader;
    std::int32_t width = 0, height = 0;
    // A failed reading or a size that is not positive becomes 0 x 0 as a pair. It goes to the
    // window's size; width and height, which CheckSizes tests for the panel, are left as they
    // were.
    if (reader.GetDimensions(choice_.movie, width, height) != plx::S_OK || width <= 0 ||
        height <= 0)
      width = height = 0;
    choice_.windowWidth = plx::IntToText(width);
    choice_.windowHeight = plx::IntToText(height);
  }
  return true;
}

void FlashWizardModel::UseMovieSize() {
  if (!HasMovieSize()) return;
  choice_.width = movieWidth_;
  choice_.height = movieHeight_;
}

// The text is only marked for translation here and the dialog passes it to tr. The context named
// in the macro has to match the dialog's class for the translation to be found.
std::string FlashWizardModel::Caption() const {
  return edited_
             ? PLX_TRANSLATE_NOOP("authoring::wizards::FlashWizardDialog", "Edit Flash Movie")
             : PLX_TRANSLATE_NOOP("authoring::wizards::FlashWizardDialog", "Insert Flash Movie");
}

std::string FlashWizardModel::ReadyText() const {
  const std::string verb = edited_ ? "update" : "insert";
  return "This wizard has collected all the information required to " + verb +
         " the Flash movie.\r\n\r\nClick on Finish to " + verb + " the Flash movie.";
}

// layout_.windowFrame picks the pair to check: the window's size for a new window, the movie's for
// the other two displays, including the panel, whose size boxes are hidden. A blank or non-numeric
// box counts as 0 and is refused, and the form !(w > 0) would also catch a NaN.
bool FlashWizardModel::CheckSizes() {
  const std::string_view title = plx::kDefaultCaption;
  if (!layout_.windowFrame) {
    const double w = plx::Val(choice_.width), h = plx::Val(choice_.height);
    if (!(w > 0)) {
      Refuse("Please enter a movie width greater than 0 pixels.", title, kMovieWidthField);
      return false;
    }
    if (!(h > 0)) {
      Refuse("Please enter a movie height greater than 0 pixels.", title, kMovieHeightField);
      return false;
    }
    // Going over this limit is a question, not a refusal: 720 x 540 passes silently, 721 x 400
    // asks. Answering no keeps the page without sending the focus to a box.
    if (w > 720 || h > 540) {
      plx::MessageBoxRequest r;
      r.text = "It appears the dimensions of your Flash movie is " + choice_.width + "x" +
               choice_.height +
               ". The maximum movie size in the Tessaly Player is 720x540. Part of your movie "
               "may not be displayed.  It is recommend that you display your Flash movie in a "
               "new window.\r\n\r\nDo you wish to proceed?";
      r.buttons = plx::MessageButtons::YesNo;
      r.icon = plx::MessageIcon::Question;
      if (services_.Prompter().MessageBox(r).button != plx::MessageResult::Yes) {
        focus_.clear();
        return false;
      }
    }
    return true;
  }
  // The window boxes are checked for the custom option alone; with a preset size, whatever they
  // hold passes. Their limits are inclusive, so 1600 x 1200 is accepted.
  if (choice_.windowSize != kCustomWindow) return true;
  const double w = plx::Val(choice_.windowWidth), h = plx::Val(choice_.windowHeight);
  if (!(w > 0)) {
    Refuse("Please enter a window width greater than 0 pixels.", title, kWindowWidthField);
    return false;
  }
  if (w > 1600) {
    Refuse("Movies with width greater than 1600 pixels cannot be displayed.", title,
           kWindowWidthField);
    return false;
  }
  if (!(h > 0)) {
    Refuse("Please enter a window height greater than 0 pixels.", title, kWindowHeightField);
    return false;
  }
  if (h > 1200) {
    Refuse("Movies with height greater than 1200 pixels cannot be displayed.", title,
           kWindowHeightField);
    return false;
  }
  return true;
}

NextStep FlashWizardModel::Next() {
  focus_.clear();
  switch (frame_.CurrentPage()) {
    case 2:
      // The order counts: MeasureMovie opens the file and expects the path and extension to be
      // checked already.
      if (!CheckMovie() || !MeasureMovie()) return NextStep::kStayed;
      break;
    case 3:
      if (!CheckSizes()) return NextStep::kStayed;
      break;
    case 4: {
      FlashInsertion insertion{.choice = choice_, .edited = edited_};
      // A failed insertion also finishes the wizard, since the author has been told and nothing
      // changed. Only a missing current slide keeps page 4 open, so that Finish can be pressed
      // again.
      return InsertFlashMovie(services_, insertion) == InsertOutcome::kNoSlide
                 ? NextStep::kStayed
                 : NextStep::kFinished;
    }
    default:
      break;
  }
  frame_.Advance();
  return NextStep::kMoved;
}

}  // namespace authoring::wizards
