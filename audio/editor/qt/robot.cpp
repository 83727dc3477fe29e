/*
 * Drives the editor window from a script, sending mouse and key events through QTest and checking
 * what they did. The constructor parses the whole script into steps made of phases, and a timer
 * then has Tick run one phase at a time. A phase returns true when it is done, false to be tried
 * again at the next tick, and throws through Fail to end the run. Steps are split into phases
 * where the window must get back to its event loop, for instance to open a menu or a dialog.
 * Phases of a step hand a count or length on in mark_, so their order matters.
 */
#include "audio/editor/qt/robot.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "audio/editor/core/clipboard.h"
#include "audio/editor/core/session.h"
#include "audio/editor/qt/editor_window.h"
#include "audio/editor/recorder/qt/record_dialog.h"
#include "platform/base/numbers.h"

namespace audio::editor {
namespace {

constexpr int kTickMs = 50;
// Counted afresh for each phase, so a step of several phases may take longer in total.
constexpr int kPhaseLimitTicks = 1200;  // a minute

// Thrown while parsing, it marks the script line as bad; thrown in a phase, it fails the step in
// Tick.
[[noreturn]] void Fail(const std::string& why) { throw std::runtime_error(why); }

void Click(QWidget* w) {
  // Lets callers pass the result of findChild straight in: a missing control fails the step.
  if (!w) Fail("no such control");
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

}  // namespace

EditorRobot::EditorRobot(WaveEditorWindow& window, const std::string& scriptFile) : window_(&window) {
  std::ifstream in(scriptFile);
  if (!in) {
    std::fprintf(stderr, "editor-robot: the script %s cannot be read\n", scriptFile.c_str());
    ok_ = false;
    return;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines count too, so the number reported matches the line in the script.
    ++number;
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty() || w[0][0] == '#') continue;
    try {
      Parse(w, number);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "editor-robot: line %d not understood: %s\n", number, e.what());
      // Parsing goes on after a bad line, so one run reports every bad line; Start then refuses to
      // run the script.
      ok_ = false;
    }
  }
  timer_.setInterval(kTickMs);
  connect(&timer_, &QTimer::timeout, this, &EditorRobot::Tick);
}

// Null both when no dialog is up and when another one is; phases take it as "not yet" or as a
// failure, depending on what came before.
QWidget* EditorRobot::Modal(const char* name) const {
  QWidget* m = QApplication::activeModalWidget();
  return m && m->objectName() == name ? m : nullptr;
}

// Builds one step from the words of a line. Arguments are read here, so a missing one is reported
// before anything runs, while slides, positions and the sample rate are looked up inside the
// phases, because earlier steps may change them. The phases refer to the window and its view
// model, which must outlive them.
void EditorRobot::Parse(const std::vector<std::string>& w, int line) {
  auto number = [&](std::size_t i) {
    if (i >= w.size()) Fail("a number is missing");
    return plx::Val(w[i]);
  };
  WaveEditorWindow& win = *window_;
  WaveViewModel& v = win.View();
  Step step;
  for (const std::string& word : w) step.text += (step.text.empty() ? "" : " ") + word;
  auto rate = [&v] { return static_cast<double>(v.Document().WavFmtFreq()); };
  // Shows positions a .. b (and a little around them) before the mouse acts.
  auto look = [&win, &v](std::int64_t a, std::int64_t b, std::int64_t margin) {
    // With a = 48000, b = 60000 and a margin of 12000, the view starts at 36000 and is 12000 +
    // 24000 = 36000 samples long.
    v.ShowRange(static_cast<std::int32_t>(std::max<std::int64_t>(1, std::min(a, b) - margin)),
                static_cast<std::int32_t>(std::llabs(b - a) + 2 * margin));
    win.Refresh_Wave_View();
  };
  auto wholeView = [&win] { QTest::keyClick(win.Wave(1), Qt::Key_5, Qt::ShiftModifier); };

  const std::string& verb = w[0];
  if (verb == "drag-boundary") {
    const auto slide = static_cast<std::int32_t>(number(1));
    const double seconds = number(2);
    step.phases.push_back([=, &win, &v] {
      // Boundary 1 is the start of the first slide, which the strip does not let the mouse drag.
      if (slide < 2 || slide > v.SlideEntryCount()) Fail("no such boundary");
      const std::int32_t from = v.StartPos(slide);
      const auto to = static_cast<std::int32_t>(from + std::lround(seconds * rate()));
      look(from, to, static_cast<std::int64_t>(rate() / 4));
      QWidget* strip = win.StripView();
      // Row 15 lies within the rows 2 .. 27 in which the strip looks for boundaries.
      const QPoint a(v.PixelOf(from), 15), b(v.PixelOf(to), 15);
      QTest::mouseMove(strip, a);
      QTest::mousePress(strip, Qt::LeftButton, {}, a);
      QTest::mouseMove(strip, (a + b) / 2);
      QTest::mouseMove(strip, b);
      QTest::mouseRelease(strip, Qt::LeftButton, {}, b);
      const double moved = (v.StartPos(slide) - from) / rate();
      // Allows for the rounding of positions to pixels. A drag stopped early by the strip's limits
      // fails here.
      if (std::fabs(moved - seconds) > 0.01)
        Fail("the boundary moved by " + std::to_string(moved) + " s");
      wholeView();
      return true;
    });
  } else if (verb == "select-slide") {
    const auto slide = static_cast<std::int32_t>(number(1));
    step.phases.push_back([=, &win, &v] {
      QComboBox* combo = win.SlideList();
      if (slide < 1 || slide > combo->count()) Fail("no such slide");
      combo->setFocus();
      // One key press per turn: from index 0 to slide 4 takes three Down keys. The guard ends the
      // loop if the keys do not move the list.
      for (int guard = 0; guard < 1000 && combo->currentIndex() != slide - 1; ++guard)
        QTest::keyClick(combo, combo->currentIndex() < slide - 1 ? Qt::Key_Down : Qt::Key_Up);
      // Looks at the view model, not the list, to prove that the choice reached the editor.
      if (v.CurrentSlide != slide) Fail("slide " + std::to_string(v.CurrentSlide) + " is current");
      return true;
    });
  } else if (verb == "add-marker") {
    if (w.size() < 3 || (w[1] != "click" && w[1] != "auto")) Fail("add-marker click|auto SECONDS");
    const int kind = w[1] == "click" ? 1 : 2;
    const double seconds = number(2);
    step.phases.push_back([=, this, &win, &v] {
      const std::int32_t at = v.StartPos(v.CurrentSlide) + static_cast<std::int32_t>(std::lround(seconds * rate()));
      // The number of markers before the click, for the next phase to compare with.
      mark_ = win.Strip().MarkerCount();
      look(at, at, static_cast<std::int64_t>(rate() / 2));
      // Row 5 is above the marker rows 9 .. 29, so the click cannot land on an existing marker and
      // bring up the Delete menu instead.
      QTest::mouseClick(win.StripView(), Qt::RightButton, {}, QPoint(v.PixelOf(at), 5));
      return true;
    });
    step.phases.push_back([=, this, &win, &v] {
      QMenu* menu = win.AddMarkerMenu();
      // The menu may take some ticks to appear.
      if (!menu->isVisible()) return false;
      QAction* add = win.Action(kind == 1 ? "addClickAction" : "addAutoAction");
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(add).center());
      if (win.Strip().MarkerCount() != mark_ + 1) Fail("no marker was added");
      const std::int32_t want = v.StartPos(v.CurrentSlide) + static_cast<std::int32_t>(std::lround(seconds * rate()));
      bool found = false;
      for (std::int32_t m = 1; m <= win.Strip().MarkerCount(); ++m) {
        const audio::MarkerRec& r = win.Strip().Marker(m);
        // Searches the whole table, so the new marker's place in it does not matter. The tolerance
        // is a hundredth of a second, 480 samples at 48000 Hz.
        found = found || (r.Kind == kind && std::abs(r.Position - want) <= rate() / 100);
      }
      if (!found) Fail("the marker is not where it was put");
      wholeView();
      return true;
    });
  } else if (verb == "cursor-at-slide-start") {
    const auto slide = static_cast<std::int32_t>(number(1));
    step.phases.push_back([=, &win, &v] {
      // The last entry closes the list and starts no slide, hence >= here.
      if (slide < 1 || slide >= v.SlideEntryCount()) Fail("no such slide");
      const std::int32_t s = v.StartPos(slide);
      // Shows just 100 samples, so that a pixel is fine enough to hit the exact position the check
      // below asks for.
      look(s, s, 50);
      QWidget* view = win.Wave(1);
      QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(v.PixelOf(s), view->height() / 2));
      if (v.CursorPos != s) Fail("the cursor is at " + std::to_string(v.CursorPos));
      wholeView();
      return true;
    });
  } else if (verb == "select") {
    // A drag on the wave view from one time to the other (seconds from the
    // start of the narration).
    const double from = number(1), to = number(2);
    auto at = [=, &v](double seconds) {
      // Positions start at 1, so time 0 is position 1 and 2 s at 48000 Hz is 96001.
      return static_cast<std::int32_t>(std::lround(seconds * rate())) + 1;
    };
    step.phases.push_back([=, &win, &v] {
      look(at(from), at(to), static_cast<std::int64_t>(rate() / 4));
      QWidget* view = win.Wave(1);
      const QPoint a(v.PixelOf(at(from)), view->height() / 2);
      QTest::mouseMove(view, a);
      // The button stays down until the next phase, which finishes the drag.
      QTest::mousePress(view, Qt::LeftButton, {}, a);
      return true;
    });
    step.phases.push_back([=, &win, &v] {
      if (v.ClickSettling()) return false;  // a press settles before a move counts
      QWidget* view = win.Wave(1);
      const QPoint b(v.PixelOf(at(to)), view->height() / 2);
      QTest::mouseMove(view, b);
      QTest::mouseRelease(view, Qt::LeftButton, {}, b);
      const double got = (v.SelEndPos() - v.SelStartPos()) / rate();
      // Compares lengths without sign, so the script may drag backwards.
      if (std::fabs(got - std::fabs(to - from)) > 0.05)
        Fail("the selection is " + std::to_string(got) + " s");
      return true;
    });
  } else if (verb == "cursor-at") {
    const double seconds = number(1);
    step.phases.push_back([=, &win, &v] {
      const auto p = static_cast<std::int32_t>(std::lround(seconds * rate())) + 1;
      look(p, p, 50);
      QWidget* view = win.Wave(1);
      QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(v.PixelOf(p), view->height() / 2));
      if (std::abs(v.CursorPos - p) > rate() / 100)
        Fail("the cursor is at " + std::to_string(v.CursorPos));
      wholeView();
      return true;
    });
  } else if (verb == "copy" || verb == "cut" || verb == "paste") {
    // Edit, Copy / Cut / Paste.
    const QString action = QString::fromStdString(verb) + "Action";
    // Shared, because both phases and the queued call must see the same flag; a captured bool
    // would be a separate copy in each.
    auto done = std::make_shared<bool>(false);
    step.phases.push_back([this, action, done, &win, &v] {
      mark_ = v.N();
      *done = false;
      // Queued instead of called, so the phase returns at once. If the command opens a message
      // box, trigger() does not return until it is closed, and Tick can find the box in the
      // meantime.
      QTimer::singleShot(0, &win, [action, done, &win] {
        win.Action(action)->trigger();
        *done = true;
      });
      return true;
    });
    step.phases.push_back([this, verb, done, &win, &v] {
      if (!*done) return false;
      const bool grew = v.N() > mark_, shrank = v.N() < mark_;
      if (verb == "paste" && !grew) Fail("nothing was pasted");
      if (verb == "cut" && !shrank) Fail("nothing was cut");
      const std::optional<std::string> clip = win.Session().Clipboard().Text();
      // Copy and cut must leave a text with the editor's own tag on the clipboard; paste is not
      // held to that.
      if (verb != "paste" && !(clip && clip->starts_with(kClipTag)))
        Fail("the clipboard holds no clip");
      return true;
    });
  } else if (verb == "touch" || verb == "wait-for-file") {
    // Files a test steps two editors by.
    if (w.size() < 2) Fail(verb + " PATH");
    const std::string path = w[1];
    if (verb == "touch")
      step.phases.push_back([path] {
        // The temporary stream makes the file and closes it at once; an existing file is emptied.
        if (!std::ofstream(path)) Fail("cannot make " + path);
        return true;
      });
    else
      step.phases.push_back([path] { return static_cast<bool>(std::ifstream(path)); });
  } else if (verb == "record") {
    const double seconds = number(1);
    const std::string where = w.size() > 2 ? w[2] : "cursor";
    // The number also completes the object name of the radio button clicked later, so slide-end
    // picks insertPositionOption2.
    const int option = where == "cursor" ? 0 : where == "slide-start" ? 1 : where == "slide-end" ? 2 : -1;
    if (option < 0) Fail("record SECONDS [cursor|slide-start|slide-end]");
    step.phases.push_back([this, &win, &v] {
      mark_ = v.N();
      QTimer::singleShot(0, &win, [&win] { win.Action("insertRecordingAction")->trigger(); });
      return true;
    });
    step.phases.push_back([this] {
      QWidget* d = Modal("recordDialog");
      if (!d) return false;
      Click(d->findChild<QAbstractButton*>("startButton"));
      return true;
    });
    step.phases.push_back([this, seconds, &v] {
      auto* d = qobject_cast<recorder::RecordDialog*>(Modal("recordDialog"));
      // The dialog was open in the phase before, so its absence is now a failure and not a reason
      // to wait.
      if (!d) Fail("the recorder closed");
      // At least 1, which keeps the division below defined when no sample rate is set.
      const double rate = std::max(1, v.Session().State().CurFmtFreq);
      if (d->Model().FramesRecorded() / rate < seconds) return false;
      // The same button is clicked a second time once enough frames are in; the next phase then
      // waits for the done button to be enabled.
      Click(d->findChild<QAbstractButton*>("startButton"));
      return true;
    });
    step.phases.push_back([this] {
      QWidget* d = Modal("recordDialog");
      if (!d) Fail("the recorder closed");
      QAbstractButton* done = d->findChild<QAbstractButton*>("doneButton");
      if (!done || !done->isEnabled()) return false;
      Click(done);
      return true;
    });
    step.phases.push_back([this, option] {
      QWidget* d = Modal("insertPositionDialog");
      if (!d) return false;
      QRadioButton* r = d->findChild<QRadioButton*>(QString("insertPositionOption%1").arg(option));
      if (!r || !r->isEnabled()) Fail("the insert position is not offered");
      Click(r);
      Click(d->findChild<QAbstractButton*>("okButton"));
      return true;
    });
    step.phases.push_back([this, seconds, &v] {
      // Waits until the dialogs are gone, as the length is compared after the insertion.
      if (QApplication::activeModalWidget()) return false;
      const double grew = (v.N() - mark_) / static_cast<double>(v.Document().WavFmtFreq());
      // Just a lower limit, with 0.05 s to spare: the recording runs on until a tick notices that
      // it is long enough.
      if (grew < seconds - 0.05) Fail("the document grew by " + std::to_string(grew) + " s");
      return true;
    });
  } else if (verb == "save") {
    auto done = std::make_shared<bool>(false);
    step.phases.push_back([done, &win] {
      *done = false;
      // Queued for the same reason as the edit commands: a dialog opened by saving must not hold
      // up the phase.
      QTimer::singleShot(0, &win, [done, &win] {
        win.Action("saveAction")->trigger();
        *done = true;
      });
      return true;
    });
    step.phases.push_back([done, &win] {
      if (!*done) return false;
      if (win.Session().WaveChanged()) Fail("the document still has unsaved changes");
      return true;
    });
  } else if (verb == "close") {
    step.phases.push_back([&win] {
      // Queued so that Tick can report the step before the window, which may own this robot,
      // closes.
      QTimer::singleShot(0, &win, [&win] { win.close(); });
      return true;
    });
  } else if (verb == "expect-slides") {
    const auto n = static_cast<int>(number(1));
    step.phases.push_back([n, &win] {
      if (win.SlideList()->count() != n) Fail(std::to_string(win.SlideList()->count()) + " slides");
      return true;
    });
  } else {
    Fail("unknown step " + verb);
  }
  (void)line;
  steps_.push_back(std::move(step));
}

// Reads steps_[step_], so it has to be called before Tick moves on to the next step. The number
// printed counts steps, not script lines.
void EditorRobot::Report(const std::string& outcome) {
  std::fprintf(stderr, "editor-robot: %zu %s: %s\n", step_ + 1, steps_[step_].text.c_str(), outcome.c_str());
  std::fflush(stderr);
}

void EditorRobot::Start() {
  // An empty script finishes at once as a success, one with a bad line as a failure.
  if (!ok_ || steps_.empty()) {
    finished_ = true;
    failed_ = !ok_;
    return;
  }
  timer_.start();
}

void EditorRobot::Tick() {
  if (finished_) return;
  Step& step = steps_[step_];
  // A message box no phase waits for fails the step: its text says why.
  if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
    Report("FAILED message \"" + box->text().toStdString() + "\"");
    // Closes the box so that the command waiting behind it can return.
    box->reject();
    failed_ = finished_ = true;
    timer_.stop();
    return;
  }
  try {
    if (!step.phases[phase_]()) {
      // Thrown inside the try block, so a timeout is reported like any other failure.
      if (++waited_ > kPhaseLimitTicks) Fail("timed out");
      return;
    }
  } catch (const std::exception& e) {
    Report(std::string("FAILED ") + e.what());
    failed_ = finished_ = true;
    timer_.stop();
    return;
  }
  // A finished phase resets the wait. The next phase runs at the next tick, which gives the window
  // time to handle what this one set off.
  waited_ = 0;
  if (++phase_ < step.phases.size()) return;
  Report("ok");
  phase_ = 0;
  if (++step_ == steps_.size()) {
    finished_ = true;
    timer_.stop();
    std::fprintf(stderr, "editor-robot: done\n");
    std::fflush(stderr);
  }
}

void StartRobotFromEnvironment(WaveEditorWindow& window) {
  const char* script = std::getenv("PLX_EDITOR_ROBOT");
  // Without the variable, or with an empty one, the editor runs as usual and no robot is made.
  if (!script || !*script) return;
  auto* robot = new EditorRobot(window, script);
  // The window now owns the robot and deletes it along with itself, so nothing here keeps the
  // pointer.
  robot->setParent(&window);
  robot->Start();
}

}  // namespace audio::editor
