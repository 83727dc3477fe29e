// The recorder's dialog driven as the author drives it (QTest, offscreen):
// from the source TESSALY_RECORD_SOURCE names, through a stalled window, to
// the file the editor inserts, judged by its samples. Screenshots of each
// state in <build>/test-screens.
#include "audio/editor/recorder/qt/record_dialog.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "audio/editor/recorder/tests/recorder_fixture.h"
#include "audio/editor/recorder/tests/scripted_source.h"
#include "platform/base/paths.h"
#include "platform/process/fake_process.h"
#include "platform/ui/qt/testing/qt_test_kit.h"
#include "platform/ui/scripted_prompter.h"

namespace recorder::testing {
namespace {

using namespace std::chrono_literals;
// A limit for the waits that run the event loop; they end as soon as their condition holds, so
// only a failing test takes this long.
constexpr int kDeadlineMs = 20000;

// The setup holds plain pointers to the prompter and the runner. As members of the fixture they
// outlive the dialogs, which are locals of the test bodies.
class RecordDialogTest : public ::testing::Test {
 protected:
  RecorderSetup Setup(RecordFormat format, const Tone& tone) {
    const fs::path file = tone.Write(dir_.path() / "tone.wav");
    // The test source as the editor finds it: through the variable.
    ::setenv(kSourceVariable, ("file:" + file.string()).c_str(), 1);
    // The variable is read during this call, so it can be unset right after; left in place it
    // would reach the tests that follow in the same process.
    auto source = MakeCaptureSourceFromEnvironment();
    ::unsetenv(kSourceVariable);
    EXPECT_TRUE(source) << source.Reason();
    RecorderSetup setup;
    setup.format = format;
    // A failed EXPECT does not leave the function. Without a source the pointer stays null, and
    // FormInitilize then refuses to show the dialog.
    if (source) setup.source = std::move(*source);
    setup.newRecordFileName = [this] {
      // The counter gives each call a new name, tm1.wav, tm2.wav and so on, also across two
      // dialogs of one test, because a recording file is not created over an existing one.
      return (dir_.path() / ("tm" + std::to_string(++names_) + ".wav")).string();
    };
    setup.prompter = &prompter_;
    setup.runner = &runner_;
    return setup;
  }

  // Controls are found by object name, so their visible texts can be checked separately.
  template <class W>
  static W* Find(QWidget& d, const char* name) {
    W* w = d.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  static QString Text(QWidget& d, const char* name) {
    if (auto* l = d.findChild<QLabel*>(name)) return l->text();
    if (auto* b = d.findChild<QPushButton*>(name)) return b->text();
    ADD_FAILURE() << "no control " << name;
    return {};
  }
  static void Click(QWidget& d, const char* name) {
    QPushButton* b = Find<QPushButton>(d, name);
    // Qt ignores a click on a disabled button without a word, so the state is checked first. The
    // ASSERT leaves only this helper; the test itself goes on.
    ASSERT_TRUE(b->isEnabled()) << name << " is disabled";
    QTest::mouseClick(b, Qt::LeftButton);
  }

  plx::TempDir dir_{"recorder-dialog"};
  int names_ = 0;
  plx::ScriptedPrompter prompter_;
  plx::FakeProcessRunner runner_;
};

TEST_F(RecordDialogTest, RecordsTheSourceThroughAStalledWindowIntoTheFileTheEditorInserts) {
  // The tone has to outlast the whole recording, including the stall of 2.3 s, since the file is
  // compared with it sample by sample.
  const Tone tone{{2, 44100, 16}, 5.0};
  RecordDialog d(Setup(tone.format, tone));
  ASSERT_TRUE(d.FormInitilize());
  d.show();
  EXPECT_EQ(d.windowTitle(), " Record Sound");
  EXPECT_EQ(Text(d, "formatLabel"), "(Stereo,44100 Hz, 16 Bits)");
  EXPECT_EQ(Text(d, "statusLabel"), "Ready To Record");
  EXPECT_EQ(Text(d, "formatCaption"), "Recording Format:");
  EXPECT_EQ(Text(d, "durationCaption"), "Recorded Duration:");
  // Qt reads a single & in a button text as a shortcut mark, so the doubled one is what shows as
  // "&".
  EXPECT_EQ(Text(d, "sourceButton"), "Recording Source && Volume");
  EXPECT_EQ(Text(d, "startButton"), "Start");
  EXPECT_FALSE(Find<QPushButton>(d, "doneButton")->isEnabled());
  EXPECT_TRUE(Find<LevelBox>(d, "rightLevel")->Active()) << "two channels: the right box is white";
  plx::qttest::SaveScreenshot(d, "recorder_ready");

  Click(d, "startButton");
  EXPECT_EQ(Text(d, "startButton"), "Stop");
  EXPECT_EQ(Text(d, "statusLabel"), "Recording");
  // The wait runs the event loop, which the view's posted Tick calls need in order to be handled.
  QTRY_VERIFY_WITH_TIMEOUT(Text(d, "durationLabel") != "0.0", kDeadlineMs);
  // The tone peaks at about 16384, half of full scale, so a level above 15000 can only come from
  // near its peak.
  QTRY_VERIFY_WITH_TIMEOUT(Find<LevelBox>(d, "leftLevel")->Level() > 15000, kDeadlineMs);
  plx::qttest::SaveScreenshot(d, "recorder_recording");

  // The window's thread stalls for 2.3 s of sound.
  const std::int64_t stalledAt = d.Model().Capture()->CapturedFrames();
  // This blocks the window's own thread: no events run and so no Tick, while the capture thread
  // goes on filling the ring. The 101430 frames fit into the default ring of 5 s.
  ASSERT_TRUE(d.Model().Capture()->WaitUntilCaptured(stalledAt + 44100 * 23 / 10, 20s));
  // Events run again here, and Tick catches up with what waited in the ring.
  QTRY_VERIFY_WITH_TIMEOUT(d.Model().FramesRecorded() >= stalledAt + 44100 * 23 / 10, kDeadlineMs);
  // No events run between the two readings, so the label and the count belong to the same Tick.
  EXPECT_EQ(Text(d, "durationLabel").toStdString(), SecondsText(d.Model().FramesRecorded(), 44100));

  Click(d, "startButton");
  EXPECT_EQ(Text(d, "statusLabel"), "Recording Done");
  EXPECT_EQ(Text(d, "startButton"), "Start/Stop");
  // A dialog makes one recording: after the stop, Start stays disabled and only Done or Cancel is
  // left.
  EXPECT_FALSE(Find<QPushButton>(d, "startButton")->isEnabled());
  EXPECT_FALSE(Find<QLabel>(d, "lostLabel")->isVisible()) << "nothing was lost";
  plx::qttest::SaveScreenshot(d, "recorder_done");
  Click(d, "doneButton");
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Accepted);
  ASSERT_TRUE(d.OkClicked());

  const Recorded r = ReadRecorded(d.RecordFileName());
  ASSERT_TRUE(r.check.ok) << r.check.error;
  EXPECT_EQ(r.check.layout.frames, d.Model().FramesRecorded());
  const std::vector<std::int16_t> want = tone.Samples();
  // std::equal below reads as many samples from want as the file holds; a longer file would take
  // it past the end.
  ASSERT_LE(r.samples.size(), want.size());
  EXPECT_TRUE(std::equal(r.samples.begin(), r.samples.end(), want.begin()))
      << "every frame, in order";
  EXPECT_TRUE(prompter_.Questions().empty());
}

TEST_F(RecordDialogTest, ALongerStallIsSilenceAndTheDialogSaysHowMuchWasLost) {
  const Tone tone{{1, 22050, 16}, 4.0};
  RecorderSetup setup = Setup(tone.format, tone);
  // The ring holds 11025 frames and the stall lasts 33075, so about 22050 frames, one second, are
  // lost.
  setup.ringSeconds = 0.5;
  RecordDialog d(std::move(setup));
  ASSERT_TRUE(d.FormInitilize());
  d.show();
  EXPECT_FALSE(Find<LevelBox>(d, "rightLevel")->Active()) << "one channel: the right box is grey";
  Click(d, "startButton");
  QTRY_VERIFY_WITH_TIMEOUT(Text(d, "durationLabel") != "0.0", kDeadlineMs);
  const std::int64_t stalledAt = d.Model().Capture()->CapturedFrames();
  ASSERT_TRUE(d.Model().Capture()->WaitUntilCaptured(stalledAt + 22050 * 3 / 2, 20s));
  QTRY_VERIFY_WITH_TIMEOUT(Find<QLabel>(d, "lostLabel")->isVisible(), kDeadlineMs);
  const std::int64_t lost = d.Model().LostFrames();
  // A tenth less than the expected second is allowed, as the exact loss depends on how the periods
  // fall.
  EXPECT_GE(lost, 22050 * 9 / 10);
  EXPECT_EQ(
      Text(d, "lostLabel").toStdString(),
      "Lost while the editor was busy: " + SecondsText(lost, 22050) + " s (silence in its place)");
  Click(d, "startButton");
  plx::qttest::SaveScreenshot(d, "recorder_lost");
  Click(d, "doneButton");
  ASSERT_TRUE(d.OkClicked());
  const Recorded r = ReadRecorded(d.RecordFileName());
  const std::vector<std::int16_t> want = tone.Samples();
  // One stall fills the ring once, so the loss must be a single stretch and not many small ones.
  ASSERT_EQ(d.Model().Lost().size(), 1u);
  const LostStretch gap = d.Model().Lost()[0];
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(r.samples.size()); ++i) {
    const bool inGap = i >= gap.position && i < gap.position + gap.frames;
    // In mono a frame is one sample, so i serves as the index of both. The sound after the gap
    // must again match the tone at the same index, which shows that the silence has exactly the
    // lost length. ASSERT stops at the first wrong frame instead of reporting thousands.
    ASSERT_EQ(r.samples[static_cast<std::size_t>(i)], inGap ? 0 : want[static_cast<std::size_t>(i)])
        << "frame " << i;
  }
}

TEST_F(RecordDialogTest, TheEditorShowsItModallyAndReadsTheResult) {
  const Tone tone{{1, 11025, 8}, 2.0};
  RecordDialog d(Setup(tone.format, tone));
  // The clicks are set up before exec, which does not return until the dialog closes; the last of
  // them, on Done, closes it.
  plx::qttest::AnswerNextModal([](QWidget* w) {
    QPushButton* start = w->findChild<QPushButton*>("startButton");
    QTest::mouseClick(start, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w->findChild<QLabel*>("durationLabel")->text() != "0.0", kDeadlineMs);
    // The same button now stops the recording.
    QTest::mouseClick(start, Qt::LeftButton);
    QTest::mouseClick(w->findChild<QPushButton*>("doneButton"), Qt::LeftButton);
  });
  ASSERT_TRUE(d.FormInitilize());
  d.exec();
  ASSERT_TRUE(d.OkClicked());
  const Recorded r = ReadRecorded(d.RecordFileName());
  ASSERT_TRUE(r.check.ok);
  EXPECT_EQ(r.check.layout.bits, 8);
  const std::vector<std::int16_t> want = tone.Samples();
  EXPECT_TRUE(std::equal(r.samples.begin(), r.samples.end(), want.begin()));
}

TEST_F(RecordDialogTest, CancelAndTheCloseBoxLeaveNoFile) {
  const Tone tone{{1, 22050, 16}, 2.0};
  {
    RecordDialog d(Setup(tone.format, tone));
    ASSERT_TRUE(d.FormInitilize());
    d.show();
    Click(d, "startButton");
    QTRY_VERIFY_WITH_TIMEOUT(Text(d, "durationLabel") != "0.0", kDeadlineMs);
    // Here the recording is stopped before Cancel, so Cancel has to delete a recording that has
    // ended; the second block closes the dialog in the middle of one.
    Click(d, "startButton");
    const std::string file = d.RecordFileName();
    EXPECT_TRUE(fs::exists(file));
    Click(d, "cancelButton");
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(d.OkClicked());
    EXPECT_FALSE(fs::exists(file));
  }
  {
    RecordDialog d(Setup(tone.format, tone));
    ASSERT_TRUE(d.FormInitilize());
    d.show();
    Click(d, "startButton");
    QTRY_VERIFY_WITH_TIMEOUT(Text(d, "durationLabel") != "0.0", kDeadlineMs);
    const std::string file = d.RecordFileName();
    d.close();  // the close box while recording
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(d.OkClicked());
    // Closing must end the capture as well, not just hide the window.
    EXPECT_FALSE(d.Model().Recording());
    EXPECT_FALSE(fs::exists(file));
  }
}

TEST_F(RecordDialogTest, WithoutADeviceTheDialogIsNotShown) {
  // The source stays null, as on a system without a recording device. No file name function is
  // set, since the dialog does not get as far as recording.
  RecorderSetup setup;
  setup.format = {2, 44100, 16};
  setup.prompter = &prompter_;
  RecordDialog d(std::move(setup));
  EXPECT_FALSE(d.FormInitilize());
  EXPECT_FALSE(d.isVisible());
  ASSERT_EQ(prompter_.Questions().size(), 1u);
  EXPECT_EQ(prompter_.Questions()[0].text,
            "(Open audio device for recording - failed)\nAudio Device not found");
  EXPECT_EQ(prompter_.Questions()[0].caption, "Timeline Audio Editor");
}

TEST_F(RecordDialogTest, AFormatTheDeviceDoesNotTakeIsShownInRedAndStillRecords) {
  auto source = std::make_unique<ScriptedSource>();
  // Set before the source is moved into the setup, because FormInitilize already asks it about the
  // format.
  source->takes = false;
  RecorderSetup setup;
  setup.format = {1, 16000, 16};
  setup.source = std::move(source);
  setup.newRecordFileName = [this] { return (dir_.path() / "tm1.wav").string(); };
  setup.prompter = &prompter_;
  RecordDialog d(std::move(setup));
  ASSERT_TRUE(d.FormInitilize());
  d.show();
  QLabel* support = Find<QLabel>(d, "formatSupportLabel");
  EXPECT_TRUE(support->isVisible());
  EXPECT_EQ(support->text(), "Format not supported");
  EXPECT_EQ(support->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_EQ(Text(d, "formatLabel"), "(Mono,16000 Hz, 16 Bits)");
  plx::qttest::SaveScreenshot(d, "recorder_format_not_supported");
  // Click fails on a disabled button, so this also shows that the red text is a warning and does
  // not block the recording.
  Click(d, "startButton");
  QTRY_VERIFY_WITH_TIMEOUT(Text(d, "durationLabel") != "0.0", kDeadlineMs);
  Click(d, "startButton");
  Click(d, "doneButton");
  EXPECT_TRUE(d.OkClicked());
}

TEST_F(RecordDialogTest, TheSourceButtonStartsTheVolumeControlOrSaysItIsMissing) {
  const Tone tone{{1, 22050, 16}, 1.0};
  RecorderSetup setup = Setup(tone.format, tone);
  // An absolute path to a folder that does not exist: it is kept as a search folder but holds no
  // program, so the result is the same on a machine that has pavucontrol installed.
  setup.pathValue = (dir_.path() / "nothing").string();
  RecordDialog d(std::move(setup));
  ASSERT_TRUE(d.FormInitilize());
  d.show();
  Click(d, "sourceButton");
  // The search fails before the runner is asked, so it must have seen no call.
  EXPECT_TRUE(runner_.Calls().empty());
  ASSERT_EQ(prompter_.Questions().size(), 1u);
  EXPECT_TRUE(prompter_.Questions()[0].text.starts_with("The file pavucontrol is not found in "));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass is gone again";
}

}  // namespace
}  // namespace recorder::testing
