// The recorder dialog's model on the test source and on scripted devices:
// what it records (judged by the samples of the file it leaves, loaded the
// way the editor inserts it), what it shows, and what it says.
#include "audio/editor/recorder/recorder_model.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "audio/editor/recorder/file_capture.h"
#include "audio/editor/recorder/source_program.h"
#include "audio/editor/recorder/tests/recorder_fixture.h"
#include "audio/editor/recorder/tests/scripted_source.h"
#include "audio/store/block_store.h"
#include "audio/store/file_utils.h"
#include "audio/store/wave_document.h"
#include "audio/store/wave_files.h"
#include "platform/base/paths.h"
#include "platform/process/fake_process.h"
#include "platform/ui/scripted_prompter.h"

namespace recorder::testing {
namespace {

using namespace std::chrono_literals;

// The models under test hold pointers to prompter_ and runner_ and a name callback that captures
// the fixture, so a model must not outlive the test body. The tests keep their models in locals,
// which go before the fixture does.
class RecorderModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The asserts here are fatal: when the folder can't be made, gtest skips the test body, so no
    // test runs with a null store_.
    plx::Result<audio::WorkFolder> work = audio::WorkFolder::Make(dir_.path());
    ASSERT_TRUE(work) << work.Reason();
    work_ = std::move(*work);
    audio::StoreOptions options;
    options.workFolder = work_.Path();
    store_ = std::make_unique<audio::BlockStore>(options);
  }

  // The model takes over the source, which may be null to stand for a machine with no device. The
  // prompter and the runner stay the fixture's. Fields not set here, such as ringSeconds,
  // maxFileBytes and pathValue, keep their defaults until a test changes them.
  RecorderSetup Setup(RecordFormat format, std::unique_ptr<CaptureSource> source) {
    RecorderSetup setup;
    setup.format = format;
    setup.source = std::move(source);
    // The name is asked from the same store that later loads the file, which puts the recording in
    // the work folder.
    setup.newRecordFileName = [this] { return store_->NewTempFileName("wav"); };
    setup.prompter = &prompter_;
    setup.runner = &runner_;
    return setup;
  }

  // The tone file goes into dir_ itself and not into the work folder, because the cancel test
  // checks that the work folder ends up empty. Each call writes the same tone.wav again. The
  // tone's own format and the recording format are separate arguments, so a test can make the
  // model convert.
  std::unique_ptr<RecorderModel> WithTone(const Tone& tone, RecordFormat format,
                                          double ringSeconds = 5.0) {
    RecorderSetup setup =
        Setup(format, std::make_unique<FileCapture>(tone.Write(dir_.path() / "tone.wav")));
    setup.ringSeconds = ringSeconds;
    return std::make_unique<RecorderModel>(std::move(setup));
  }

  // Records as the dialog does: each time frames arrived, Tick.
  static void RecordFor(RecorderModel& model, std::int64_t frames) {
    // Waiting for one frame more than the model has gives each Tick something to fetch. The loop
    // ends at the first Tick that reaches the target, which may overshoot it, so tests compare
    // with FramesRecorded() and not with the number they asked for.
    while (model.FramesRecorded() < frames) {
      // A fatal assert leaves just this helper, not the test that called it. After a 10 s timeout
      // the loop ends and the test goes on with the failure noted.
      ASSERT_TRUE(model.Capture()->WaitUntilCaptured(model.FramesRecorded() + 1, 10s));
      model.Tick();
    }
  }

  // The recording as the editor inserts it: loaded by the store's reader;
  // both channels (the right one empty for one channel).
  std::pair<std::vector<std::int16_t>, std::vector<std::int16_t>> Inserted(
      const std::string& file) {
    audio::FileMemoClass doc(*store_);
    doc.IsTempObject(true);
    audio::OpenSaveClass files(*store_);
    const plx::Status loaded = files.FileLoadWave(doc, file);
    // A fatal assert can't be used in a function that returns a value. A failed load is noted
    // here, and the size checks in the callers then stop the comparison.
    EXPECT_TRUE(loaded) << loaded.Reason();
    std::vector<std::int16_t> l, r, unused;
    // The third argument of QuickBuffGet picks the channel: 1 fills the left vector, 2 the right
    // one. A channel without samples is not read at all, so for a mono file r comes back empty.
    if (doc.WaveINosL() > 0) {
      EXPECT_TRUE(doc.QuickBuffGet(1, doc.WaveINosL(), 1, l, unused));
    }
    if (doc.WaveINosR() > 0) {
      EXPECT_TRUE(doc.QuickBuffGet(1, doc.WaveINosR(), 2, unused, r));
    }
    return {l, r};
  }

  // Collecting the texts also checks the caption of each question. It sees what went to prompter_;
  // a test that gives the model a prompter of its own must read that one.
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& q : prompter_.Questions()) {
      EXPECT_EQ(q.caption, "Timeline Audio Editor");
      texts.push_back(q.text);
    }
    return texts;
  }

  // The order of these members matters. They are destroyed from last to first, so the store goes
  // before the work folder it was built on, and the temporary directory that holds both goes last.
  plx::TempDir dir_{"recorder"};
  audio::WorkFolder work_;
  plx::ScriptedPrompter prompter_;
  plx::FakeProcessRunner runner_;
  std::unique_ptr<audio::BlockStore> store_;
};

TEST_F(RecorderModelTest, ShowsTheDocumentsFormatAndWaitsToRecord) {
  const Tone tone;
  auto model = WithTone(tone, RecordFormatOf(2, 44100, 16));
  ASSERT_TRUE(model->FormInitilize());
  const RecorderView& v = model->View();
  EXPECT_EQ(v.FormatLine, "(Stereo,44100 Hz, 16 Bits)");
  EXPECT_FALSE(v.SupportVisible) << "the test source takes every format";
  EXPECT_EQ(v.StatusLine, "Ready To Record");
  EXPECT_EQ(v.StartCaption, "Start");
  EXPECT_TRUE(v.StartEnabled);
  EXPECT_FALSE(v.DoneEnabled);
  EXPECT_TRUE(v.CancelEnabled);
  EXPECT_TRUE(v.SourceEnabled);
  EXPECT_TRUE(v.RightActive);
  EXPECT_EQ(v.DurationLine, "0.0");
  // No file name is taken until recording starts, so a dialog that was opened and left alone has
  // nothing to clean up.
  EXPECT_EQ(model->RecordFileName(), "");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(RecorderModelTest, RecordsTheTestSourceSampleForSampleIntoAFileTheEditorInserts) {
  const Tone tone{{2, 44100, 16}, 3.0};
  auto model = WithTone(tone, tone.format);
  ASSERT_TRUE(model->FormInitilize());
  model->StartClick();
  // v refers to the model's own view, so the checks below read the new state after each click
  // without fetching the view again.
  const RecorderView& v = model->View();
  EXPECT_EQ(v.StatusLine, "Recording");
  EXPECT_EQ(v.StartCaption, "Stop");
  EXPECT_FALSE(v.DoneEnabled || v.CancelEnabled || v.SourceEnabled);
  const std::string file = model->RecordFileName();
  EXPECT_EQ(fs::path(file).parent_path(), work_.Path()) << "recorded into the work folder";
  EXPECT_EQ(fs::path(file).extension(), ".wav");
  // Half a second, 22050 frames, is far below the 3 s of the tone. The comparison at the end
  // indexes the tone's samples by recorded frame and needs the recording to be the shorter one.
  RecordFor(*model, 44100 / 2);
  // The 16-bit tone has an amplitude of 16000, so a level above 15000 means that a real peak was
  // measured, while the full scale shown stays 32767.
  EXPECT_GT(v.LevelLeft, 15000) << "the tone's level shows";
  EXPECT_GT(v.LevelRight, 15000);
  EXPECT_EQ(v.LevelMax, 32767);
  EXPECT_EQ(v.DurationLine, SecondsText(model->FramesRecorded(), 44100));
  model->StartClick();  // stop
  EXPECT_EQ(v.StatusLine, "Recording Done");
  EXPECT_EQ(v.StartCaption, "Start/Stop");
  EXPECT_FALSE(v.StartEnabled) << "one recording per dialog";
  EXPECT_TRUE(v.DoneEnabled && v.CancelEnabled && v.SourceEnabled);
  EXPECT_EQ(v.LevelLeft, 0);
  model->DoneClick();
  EXPECT_TRUE(model->OkClicked());
  EXPECT_TRUE(v.Hidden);

  const std::int64_t frames = model->FramesRecorded();
  const std::vector<std::int16_t> want = tone.Samples();
  const auto [left, right] = Inserted(file);
  // The sizes are fatal checks because the loop below indexes both channels up to frames.
  ASSERT_EQ(static_cast<std::int64_t>(left.size()), frames);
  ASSERT_EQ(static_cast<std::int64_t>(right.size()), frames);
  for (std::int64_t i = 0; i < frames; ++i) {
    // The tone's samples are interleaved: frame 100 has its left sample at index 200 and its right
    // one at 201. The two channels carry 440 Hz and 660 Hz, so swapped channels would fail here
    // too.
    ASSERT_EQ(left[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(2 * i)])
        << "left frame " << i;
    ASSERT_EQ(right[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(2 * i + 1)])
        << "right frame " << i;
  }
  EXPECT_EQ(model->LostFrames(), 0);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(RecorderModelTest, AStalledDialogLosesNothingForMoreThanTwoSeconds) {
  const Tone tone{{2, 44100, 16}, 4.0};
  auto model = WithTone(tone, tone.format);
  ASSERT_TRUE(model->FormInitilize());
  model->StartClick();
  // The dialog's thread stalls: no Tick until 2.3 s of sound have come.
  ASSERT_TRUE(model->Capture()->WaitUntilCaptured(44100 * 23 / 10, 20s));
  // This one Tick has to fetch the whole backlog. 44100 * 23 / 10 is 101430 frames, and the 5 s
  // ring that WithTone asks for by default has room for 220500, so nothing may be lost.
  model->Tick();
  EXPECT_GE(model->FramesRecorded(), 44100 * 23 / 10);
  EXPECT_EQ(model->View().DurationLine, SecondsText(model->FramesRecorded(), 44100));
  model->StartClick();
  model->DoneClick();
  ASSERT_TRUE(model->OkClicked());
  const Recorded r = ReadRecorded(model->RecordFileName());
  ASSERT_TRUE(r.check.ok) << r.check.error;
  EXPECT_EQ(r.check.layout.frames, model->FramesRecorded());
  const std::vector<std::int16_t> want = tone.Samples();
  // std::equal with three iterators doesn't know where want ends, so the recording must be proved
  // no longer than the tone first.
  ASSERT_LE(r.samples.size(), want.size());
  EXPECT_TRUE(std::equal(r.samples.begin(), r.samples.end(), want.begin()))
      << "every frame, in order";
  EXPECT_EQ(model->LostFrames(), 0);
  EXPECT_EQ(model->View().LostLine, "");
}

TEST_F(RecorderModelTest, ALongerStallBecomesSilenceOfTheLostLengthAndIsTold) {
  const Tone tone{{1, 22050, 16}, 4.0, 440.0};
  // A ring of 0.5 s is 11025 frames at this rate, small enough for the stall below to overrun it.
  auto model = WithTone(tone, tone.format, 0.5);
  ASSERT_TRUE(model->FormInitilize());
  model->StartClick();
  RecordFor(*model, 22050 / 5);
  // Stalled for 1.2 s with a ring of 0.5 s.
  const std::int64_t before = model->FramesRecorded();
  // The captured count has to run on past what the ring can hold: this waits for 26460 more frames
  // with room for 11025, and would time out if the count stopped at a full ring.
  ASSERT_TRUE(model->Capture()->WaitUntilCaptured(before + 22050 * 12 / 10, 20s));
  model->Tick();
  // Another 0.2 s after the stall puts real sound behind the gap, which shows whether the silence
  // has the right length.
  RecordFor(*model, model->FramesRecorded() + 22050 / 5);
  model->StartClick();
  model->DoneClick();
  ASSERT_TRUE(model->OkClicked());

  ASSERT_EQ(model->Lost().size(), 1u);
  const LostStretch gap = model->Lost()[0];
  // A stall of 1.2 s less the ring's 0.5 s leaves about 0.7 s lost, or 15435 frames. The check
  // asks for 0.6 s, 13230 frames, to leave room for timing.
  EXPECT_GE(gap.frames, 22050 * 6 / 10);
  EXPECT_EQ(model->LostFrames(), gap.frames);
  EXPECT_EQ(model->View().LostLine,
            "Lost while the editor was busy: " + SecondsText(gap.frames, 22050) +
                " s (silence in its place)");
  const std::vector<std::int16_t> got = Inserted(model->RecordFileName()).first;
  const std::vector<std::int16_t> want = tone.Samples();
  ASSERT_EQ(static_cast<std::int64_t>(got.size()), model->FramesRecorded());
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(got.size()); ++i) {
    // The lost stretch is half open. With position 10000 and 15000 frames, frames 10000 to 24999
    // must be zero and frame 25000 must again equal the tone's frame 25000. Silence of any other
    // length would shift all later sound.
    const bool lost = i >= gap.position && i < gap.position + gap.frames;
    ASSERT_EQ(got[static_cast<std::size_t>(i)], lost ? 0 : want[static_cast<std::size_t>(i)])
        << "frame " << i << (lost ? " (lost)" : " (kept in its place)");
  }
}

TEST_F(RecorderModelTest, RecordsInTheDocumentsFormatWhateverTheSourcesFormat) {
  const Tone tone{{2, 44100, 16}, 2.0, 440.0, 660.0};
  // The source is 44100 Hz stereo in both rounds. The first format changes rate, channels and
  // sample size, the second just the rate.
  for (RecordFormat f : {RecordFormat{1, 11025, 8}, RecordFormat{2, 22050, 16}}) {
    SCOPED_TRACE(FormatText(f));
    auto model = WithTone(tone, f);
    ASSERT_TRUE(model->FormInitilize());
    model->StartClick();
    RecordFor(*model, f.rate / 2);
    model->StartClick();
    model->DoneClick();
    const Recorded r = ReadRecorded(model->RecordFileName());
    ASSERT_TRUE(r.check.ok) << r.check.error;
    EXPECT_EQ(r.check.layout.channels, f.channels);
    EXPECT_EQ(r.check.layout.rate, f.rate);
    EXPECT_EQ(r.check.layout.bits, f.bits);
    EXPECT_EQ(model->View().LevelMax, f.MaxSample());
    if (f.channels == 2) {
      // After a change of rate the samples can't be compared one by one, so the pitch is. A file
      // with the wrong rate would read far off 440 Hz, and swapped channels would read 660 Hz on
      // the left.
      EXPECT_NEAR(ToneFrequency(Channel(r.samples, 2, 0), f.rate), 440.0, 2.0);
      EXPECT_NEAR(ToneFrequency(Channel(r.samples, 2, 1), f.rate), 660.0, 2.0);
    } else {
      // For one channel just the level is checked: 0.3 * 127 is about 38 in centred 8-bit samples,
      // enough to tell the tone from silence.
      EXPECT_GT(Peak(Channel(r.samples, 1, 0)), 0.3 * 127);
      EXPECT_FALSE(model->View().RightActive);
    }
  }
}

TEST_F(RecorderModelTest, StopRightAfterStartGivesAShortCompleteFile) {
  auto model = WithTone(Tone{}, RecordFormat{2, 44100, 16});
  ASSERT_TRUE(model->FormInitilize());
  model->StartClick();
  model->StartClick();
  model->DoneClick();
  ASSERT_TRUE(model->OkClicked());
  const Recorded r = ReadRecorded(model->RecordFileName());
  // How many frames came between the two clicks depends on timing, so the size is worked out from
  // the model's count: a 44-byte header plus 4 bytes per frame, two channels of two bytes.
  EXPECT_EQ(r.bytes.size(), 44u + static_cast<std::size_t>(model->FramesRecorded()) * 4);
  // The header declares exactly what was written.
  const std::uint32_t dataSize =
      static_cast<unsigned char>(r.bytes[40]) | static_cast<unsigned char>(r.bytes[41]) << 8 |
      static_cast<unsigned char>(r.bytes[42]) << 16 |
      static_cast<std::uint32_t>(static_cast<unsigned char>(r.bytes[43])) << 24;
  // The data size is stored low byte first at offsets 40 to 43. For 441 frames it is 1764, stored
  // as E4 06 00 00. It must match the bytes really in the file, however short the recording was.
  EXPECT_EQ(dataSize, r.bytes.size() - 44);
  // After Stop, Start stays off.
  model->StartClick();
  EXPECT_FALSE(model->View().StartEnabled);
}

TEST_F(RecorderModelTest, CancelLeavesNoFileBehind) {
  auto model = WithTone(Tone{}, RecordFormat{1, 22050, 16});
  ASSERT_TRUE(model->FormInitilize());
  model->StartClick();
  RecordFor(*model, 2205);
  model->StartClick();
  const std::string file = model->RecordFileName();
  // Without this check the test would pass even if no file had ever been written.
  ASSERT_TRUE(fs::exists(file));
  model->CancelClick();
  EXPECT_FALSE(model->OkClicked());
  EXPECT_TRUE(model->View().Hidden);
  EXPECT_FALSE(fs::exists(file));

  // Before any recording there is nothing to delete.
  auto unused = WithTone(Tone{}, RecordFormat{1, 22050, 16});
  ASSERT_TRUE(unused->FormInitilize());
  unused->CancelClick();
  EXPECT_FALSE(unused->OkClicked());
  EXPECT_EQ(unused->RecordFileName(), "");
  // This covers both models: the first one's file was deleted, and the second never made one.
  EXPECT_TRUE(fs::is_empty(work_.Path()));
}

TEST_F(RecorderModelTest, ClosingTheWindowWhileRecordingStopsAndDropsTheRecording) {
  auto model = WithTone(Tone{}, RecordFormat{1, 22050, 16});
  ASSERT_TRUE(model->FormInitilize());
  model->StartClick();
  RecordFor(*model, 2205);
  // The name is copied while the recording runs, so the check after the close doesn't depend on
  // what the model still reports.
  const std::string file = model->RecordFileName();
  model->CloseRequested();
  EXPECT_FALSE(model->Recording());
  EXPECT_FALSE(model->OkClicked());
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(RecorderModelTest, DeviceFaultsAreToldAndTheDialogIsNotShown) {
  struct Case {
    DeviceFault fault;
    std::string text;
  };
  // Each fault gets the same detail text, but it is expected in the message for Other alone; the
  // remaining faults have a fixed sentence.
  const Case cases[] = {
      {DeviceFault::NoDevice, "Audio Device not found"},
      {DeviceFault::OutOfRange, "Specified device identifier is out of range."},
      {DeviceFault::Busy, "Device already in use."},
      {DeviceFault::NoDriver, "No device driver is present."},
      {DeviceFault::NoMemory, "Unable to allocate or lock memory."},
      {DeviceFault::BadFormat, "Attempted to open with an unsupported waveform-audio format."},
      {DeviceFault::Other, "Unable to open audio device.\nthe card said no"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new prompter for each case keeps the count of questions at one. It also leaves prompter_
    // empty for the check of the null source at the end.
    plx::ScriptedPrompter prompter;
    auto source = std::make_unique<ScriptedSource>();
    source->openFault = DeviceStatus::Fail(c.fault, "the card said no");
    RecorderSetup setup = Setup({2, 44100, 16}, std::move(source));
    setup.prompter = &prompter;
    RecorderModel model(std::move(setup));
    EXPECT_FALSE(model.FormInitilize());
    EXPECT_TRUE(model.View().Hidden);
    ASSERT_EQ(prompter.Questions().size(), 1u);
    EXPECT_EQ(prompter.Questions()[0].text,
              "(Open audio device for recording - failed)\n" + c.text);
  }
  // No device at all.
  RecorderModel none(Setup({2, 44100, 16}, nullptr));
  EXPECT_FALSE(none.FormInitilize());
  EXPECT_EQ(Messages(), std::vector<std::string>{
                            "(Open audio device for recording - failed)\nAudio Device not found"});
}

TEST_F(RecorderModelTest, TheTestSourcesMissingFileIsAMissingDevice) {
  RecorderModel model(
      Setup({1, 22050, 16}, std::make_unique<FileCapture>(dir_.path() / "none.wav")));
  EXPECT_FALSE(model.FormInitilize());
  // A file that can't be found gives the text of OutOfRange, not the one of NoDevice that a null
  // source gives.
  EXPECT_EQ(Messages(), std::vector<std::string>{"(Open audio device for recording - failed)\n"
                                                 "Specified device identifier is out of range."});
}

TEST_F(RecorderModelTest, TheFormatSupportLabelSaysWhatTheDeviceAnswers) {
  struct Case {
    std::optional<bool> takes;
    bool visible, warning;
    std::string text;
  };
  // The answer has three values: yes hides the label, no shows it as a warning, and an unknown
  // answer shows it as a plain question. The text is set even while the label is hidden.
  const Case cases[] = {{true, false, false, "Support for this format?"},
                        {false, true, true, "Format not supported"},
                        {std::nullopt, true, false, "Support for this format?"}};
  for (const Case& c : cases) {
    auto source = std::make_unique<ScriptedSource>();
    source->takes = c.takes;
    RecorderModel model(Setup({1, 16000, 16}, std::move(source)));
    ASSERT_TRUE(model.FormInitilize()) << "recording is still allowed";
    EXPECT_EQ(model.View().SupportVisible, c.visible);
    EXPECT_EQ(model.View().SupportWarning, c.warning);
    EXPECT_EQ(model.View().SupportLine, c.text);
    EXPECT_FALSE(model.View().RightActive) << "one channel: the right box is grey";
  }
}

TEST_F(RecorderModelTest, AStartTheDeviceRefusesIsToldAndCanBeStopped) {
  auto source = std::make_unique<ScriptedSource>();
  source->startFault = DeviceStatus::Fail(DeviceFault::Busy, "");
  RecorderModel model(Setup({1, 22050, 16}, std::move(source)));
  ASSERT_TRUE(model.FormInitilize());
  model.StartClick();
  EXPECT_EQ(Messages(), std::vector<std::string>{
                            "(Prepare recording buffer - Failed)\nDevice already in use."});
  EXPECT_EQ(model.View().StartCaption, "Stop") << "the dialog stays in its started state";
  EXPECT_NE(model.View().StatusLine, "Recording");
  // The failed start still turned the button to Stop, so this click takes the stop path, and the
  // cancel after it must leave no file.
  model.StartClick();
  model.CancelClick();
  EXPECT_FALSE(fs::exists(model.RecordFileName()));
}

TEST_F(RecorderModelTest, ADeviceLostWhileRecordingStopsTheRecordingAndKeepsWhatCame) {
  auto source = std::make_unique<ScriptedSource>();
  source->failAfterPeriods = 5;
  RecorderModel model(Setup({2, 22050, 16}, std::move(source)));
  ASSERT_TRUE(model.FormInitilize());
  model.StartClick();
  // Ticks as the dialog does, until the recording stops by itself.
  while (model.Recording()) {
    // The result is ignored on purpose: after the fault no more frames come and the wait may
    // simply run out. The short limit lets Tick run anyway, since the model learns of the fault
    // there.
    model.Capture()->WaitUntilCaptured(model.FramesRecorded() + 1, 200ms);
    model.Tick();
  }
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"(Recording - failed)\nSpecified device handle is invalid."});
  EXPECT_EQ(model.View().StatusLine, "Recording Done");
  EXPECT_TRUE(model.View().DoneEnabled);
  model.DoneClick();
  ASSERT_TRUE(model.OkClicked());
  const Recorded r = ReadRecorded(model.RecordFileName());
  ASSERT_TRUE(r.check.ok);
  EXPECT_EQ(r.check.layout.frames, 5 * 22050 / 50) << "the five periods before the fault";
  // The scripted source counts samples, not frames, from 0 to 99 and round again. In stereo, frame
  // 60 starts at sample 120 and so holds 20 and 21.
  for (std::size_t i = 0; i < r.samples.size(); ++i)
    ASSERT_EQ(r.samples[i], static_cast<std::int16_t>(i % 100));
}

TEST_F(RecorderModelTest, FramesTheDeviceDroppedAreSilenceInTheirPlace) {
  auto source = std::make_unique<ScriptedSource>();
  source->dropAtPeriod = 3;
  source->dropFrames = 1000;
  RecorderModel model(Setup({1, 22050, 16}, std::move(source)));
  ASSERT_TRUE(model.FormInitilize());
  model.StartClick();
  const std::int64_t period = 22050 / 50;
  // Dropped frames count as recorded, because silence is written for them. The target is 6 * 441 +
  // 1000 = 3646 frames, which leaves real sound after the gap.
  while (model.FramesRecorded() < 6 * period + 1000) {
    ASSERT_TRUE(model.Capture()->WaitUntilCaptured(model.FramesRecorded() + 1, 10s));
    model.Tick();
  }
  model.StartClick();
  model.DoneClick();
  ASSERT_EQ(model.Lost().size(), 1u);
  EXPECT_EQ(model.Lost()[0].position, 3 * period);
  EXPECT_EQ(model.Lost()[0].frames, 1000);
  EXPECT_NE(model.View().LostLine, "");
  const Recorded r = ReadRecorded(model.RecordFileName());
  ASSERT_EQ(static_cast<std::int64_t>(r.samples.size()), model.FramesRecorded());
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(r.samples.size()); ++i) {
    const bool dropped = i >= 3 * period && i < 3 * period + 1000;
    // The source's ramp doesn't advance over the dropped frames. The gap covers frames 1323 to
    // 2322, so frame 2323 continues with ramp value 1323, which is sample 23.
    const std::int64_t ramp = i < 3 * period ? i : i - 1000;
    ASSERT_EQ(r.samples[static_cast<std::size_t>(i)],
              dropped ? 0 : static_cast<std::int16_t>(ramp % 100))
        << "frame " << i;
  }
}

TEST_F(RecorderModelTest, AFullRecordingFileStopsTheRecordingAndKeepsWhatFits) {
  const Tone tone{{1, 22050, 16}, 2.0};
  RecorderSetup setup =
      Setup(tone.format, std::make_unique<FileCapture>(tone.Write(dir_.path() / "tone.wav")));
  // This is 6615 frames of two bytes, 13230 bytes. The limit counts the sound alone: the test
  // expects all 6615 frames to fit, with the header on top.
  setup.maxFileBytes = 22050 * 3 / 10 * 2;  // 0.3 s
  RecorderModel model(std::move(setup));
  ASSERT_TRUE(model.FormInitilize());
  model.StartClick();
  while (model.Recording()) {
    ASSERT_TRUE(model.Capture()->WaitUntilCaptured(model.FramesRecorded() + 1, 10s));
    model.Tick();
  }
  EXPECT_EQ(
      Messages(),
      std::vector<std::string>{
          "The recording file is full: a recording holds at most 0.3 seconds in this format."});
  EXPECT_EQ(model.View().StatusLine, "Recording Done");
  // The count is exact although a Tick may bring more frames than there is room for, so the last
  // batch must be cut at the limit and not dropped whole.
  EXPECT_EQ(model.FramesRecorded(), 22050 * 3 / 10);
  model.DoneClick();
  ASSERT_TRUE(model.OkClicked());
  const Recorded r = ReadRecorded(model.RecordFileName());
  ASSERT_TRUE(r.check.ok) << r.check.error;
  EXPECT_EQ(r.check.layout.frames, 22050 * 3 / 10);
  const std::vector<std::int16_t> want = tone.Samples();
  EXPECT_TRUE(std::equal(r.samples.begin(), r.samples.end(), want.begin()));
}

TEST_F(RecorderModelTest, TheSourceButtonStartsTheVolumeControlOnItsInputPage) {
  const fs::path bin = dir_.path() / "bin";
  fs::create_directories(bin);
  const fs::path program = bin / "pavucontrol";
  std::ofstream(program) << "#!/bin/sh\n";
  fs::permissions(program, fs::perms::owner_all);
  RecorderSetup setup = Setup({1, 22050, 16}, std::make_unique<ScriptedSource>());
  // The program is in the last of three entries. The search has to get past a relative entry and a
  // folder that was never created.
  setup.pathValue = "relative/bin:" + (dir_.path() / "empty").string() + ":" + bin.string();
  RecorderModel model(std::move(setup));
  ASSERT_TRUE(model.FormInitilize());
  model.SourceClick();
  ASSERT_EQ(runner_.Calls().size(), 1u);
  EXPECT_TRUE(runner_.Calls()[0].started) << "it runs on by itself";
  EXPECT_EQ(runner_.Calls()[0].request.argv,
            (std::vector<std::string>{program.string(), "--tab=4"}));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(RecorderModelTest, WithoutTheVolumeControlTheSourceButtonSaysWhereItLooked) {
  const fs::path bin = dir_.path() / "bin";
  fs::create_directories(bin);
  // Not executable: not the program.
  std::ofstream(bin / "pavucontrol") << "text";
  // The file has the right name but no execute permission, so finding it by name alone is not
  // enough.
  fs::permissions(bin / "pavucontrol", fs::perms::owner_read);
  RecorderSetup setup = Setup({1, 22050, 16}, std::make_unique<ScriptedSource>());
  setup.pathValue = "/nonexistent/a:" + bin.string();
  RecorderModel model(std::move(setup));
  ASSERT_TRUE(model.FormInitilize());
  model.SourceClick();
  EXPECT_TRUE(runner_.Calls().empty());
  EXPECT_EQ(Messages(),
            std::vector<std::string>{
                "The file pavucontrol is not found in /nonexistent/a and " + bin.string() +
                "\nthat is needed to set recording sound source\n"
                "Please set recording source using the sound settings of your desktop."});
}

TEST_F(RecorderModelTest, ClosingTheFormClosesTheDeviceAndLeavesTheFile) {
  auto source = std::make_unique<ScriptedSource>();
  // The model owns the source, so this pointer is good just as long as the model lives. That is
  // why the closed count is read inside the inner block.
  ScriptedSource* device = source.get();
  std::string file;
  {
    RecorderModel model(Setup({1, 22050, 16}, std::move(source)));
    ASSERT_TRUE(model.FormInitilize());
    model.StartClick();
    model.StartClick();
    model.DoneClick();
    file = model.RecordFileName();
    EXPECT_EQ(device->opened, 1);
    model.QueryUnload();
    EXPECT_EQ(device->closed, 1);
  }
  // Neither QueryUnload nor the model's destructor may delete a recording that was accepted with
  // Done.
  EXPECT_TRUE(fs::exists(file)) << "the editor inserts it after the dialog is gone";
}

}  // namespace
}  // namespace recorder::testing
