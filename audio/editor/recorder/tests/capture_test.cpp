// The capture road below the dialog: the test source's sound as it comes
// out, the capture ring under a stalled taker, the recording file's bytes,
// and the choice of source.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "audio/editor/recorder/capturer.h"
#include "audio/editor/recorder/file_capture.h"
#include "audio/editor/recorder/record_file.h"
#include "audio/editor/recorder/tests/recorder_fixture.h"
#include "platform/base/clock.h"
#include "platform/base/paths.h"

namespace recorder::testing {
namespace {

using namespace std::chrono_literals;

// GoogleTest makes a new fixture object for each test, so each test has a folder of its own and
// file names can be used again without meeting another test's files.
class CaptureTest : public ::testing::Test {
 protected:
  plx::TempDir dir_{"recorder"};
  fs::path Path(const std::string& name) const { return dir_.path() / name; }
};

// Reads whole periods from a source until it has given frames frames.
std::vector<std::int16_t> ReadFrames(CaptureSource& source, std::int64_t frames, int channels) {
  std::vector<std::int16_t> all, period;
  // The vector counts samples while the caller asks for frames, hence the factor: 100 stereo
  // frames are 200 samples.
  while (static_cast<std::int64_t>(all.size()) < frames * channels) {
    const ReadResult r = source.Read(period);
    EXPECT_TRUE(r.status.Ok()) << r.status.detail;
    // EXPECT_TRUE only records the failure; without the break a source that keeps failing would be
    // read forever.
    if (!r.status.Ok()) break;
    all.insert(all.end(), period.begin(), period.end());
  }
  // Cuts what the last whole period brought too much. After a failed read it pads with zeros
  // instead, so callers can compare the full length without running past the end.
  all.resize(static_cast<std::size_t>(frames * channels));
  return all;
}

TEST_F(CaptureTest, TheTestSourceGivesItsFileSampleForSampleInItsOwnFormat) {
  for (RecordFormat f :
       {RecordFormat{2, 44100, 16}, RecordFormat{1, 11025, 8}, RecordFormat{1, 22050, 16}}) {
    SCOPED_TRACE(FormatText(f));
    Tone tone{f, 1.0};
    FileCapture source(tone.Write(Path("tone.wav")), Pacing::AsRead);
    ASSERT_TRUE(source.Open(f).Ok());
    // The division drops the fraction: 882 frames at 44100 Hz, 441 at 22050 Hz, but 220 at 11025
    // Hz, where 20 ms would be 220.5.
    EXPECT_EQ(source.PeriodFrames(), f.rate / 50) << "periods of 20 ms";
    ASSERT_TRUE(source.Start().Ok());
    const std::vector<std::int16_t> want = tone.Samples();
    const std::int64_t frames = static_cast<std::int64_t>(want.size()) / f.channels;
    // The file and a second of silence after it.
    const std::vector<std::int16_t> got = ReadFrames(source, frames + f.rate, f.channels);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin()));
    EXPECT_TRUE(std::all_of(got.begin() + static_cast<std::ptrdiff_t>(want.size()), got.end(),
                            [](std::int16_t v) { return v == 0; }))
        << "after its end the file gives silence";
  }
}

TEST_F(CaptureTest, TheTestSourceConvertsItsFileToTheRecordingsFormat) {
  struct Case {
    RecordFormat file, record;
  };
  const Case cases[] = {
      {{2, 44100, 16}, {1, 11025, 8}},   // mixed, slower, narrower
      {{1, 22050, 8}, {2, 44100, 16}},   // doubled, faster, wider
      {{2, 22050, 16}, {2, 48000, 16}},  // a rate of no simple ratio
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FormatText(c.file) + " -> " + FormatText(c.record));
    Tone tone{c.file, 1.0, 440.0, 660.0};
    FileCapture source(tone.Write(Path("tone.wav")), Pacing::AsRead);
    ASSERT_TRUE(source.Open(c.record).Ok());
    ASSERT_TRUE(source.Start().Ok());
    // Nine tenths of a second stay inside the tone of one second, so the silence after the file's
    // end does not disturb the measured frequency and level.
    const std::vector<std::int16_t> got =
        ReadFrames(source, c.record.rate * 9 / 10, c.record.channels);
    const std::vector<double> left = Channel(got, c.record.channels, 0);
    // Samples are signed at both widths, so the highest 8-bit value is 127, not 255.
    const double full = c.record.bits == 8 ? 127 : 32767;
    if (c.record.channels == 1 && c.file.channels == 2) {
      // The mix of 440 and 660 Hz repeats at 220 Hz; it is loud, not silent.
      EXPECT_GT(Peak(left), 0.3 * full);
    } else {
      EXPECT_NEAR(ToneFrequency(left, c.record.rate), 440.0, 2.0);
      // The tone is expected at half of full scale: about 16384 for 16 bits, give or take 1638.
      EXPECT_NEAR(Peak(left), 0.5 * full, 0.05 * full) << "the tone keeps its level";
    }
    if (c.record.channels == 2) {
      // A mono file is doubled into both channels, so the right one then carries the left one's
      // 440 Hz; only a stereo file brings its own 660 Hz.
      const double want = c.file.channels == 2 ? 660.0 : 440.0;
      EXPECT_NEAR(ToneFrequency(Channel(got, 2, 1), c.record.rate), want, 2.0);
    }
  }
}

TEST_F(CaptureTest, TheTestSourceRefusesWhatIsNoWaveFile) {
  const RecordFormat f{1, 22050, 16};
  FileCapture missing(Path("none.wav"));
  // A missing file has a fault of its own, apart from the one for a file that exists but holds no
  // wave data.
  EXPECT_EQ(missing.Open(f).fault, DeviceFault::OutOfRange);
  std::ofstream(Path("text.wav")) << "not a wave file at all, only words";
  FileCapture text(Path("text.wav"));
  const DeviceStatus s = text.Open(f);
  EXPECT_EQ(s.fault, DeviceFault::Other);
  EXPECT_NE(s.detail.find("text.wav"), std::string::npos) << s.detail;
  FileCapture folder(dir_.path());
  EXPECT_FALSE(folder.Open(f).Ok());
}

// The frames of one read on a thread of its own, begun before the clock moves
// on by `advance`; an interrupt then ends it when its period is not there.
std::int64_t ReadAfter(CaptureSource& source, plx::FakeClock& clock,
                       std::chrono::milliseconds advance, bool interrupt) {
  std::vector<std::int16_t> period;
  ReadResult r;
  // The read may wait for the clock, which this thread has to move, so it needs its own thread. It
  // writes r and period by reference; r is looked at only after the join.
  std::thread t([&] { r = source.Read(period); });
  clock.Advance(advance);
  // The fake clock stands still after the advance, so a read whose period is not complete would
  // wait on and the join would hang.
  if (interrupt) source.Interrupt();
  t.join();
  return r.frames;
}

TEST_F(CaptureTest, TheTestSourceKeepsTheClockOfADevice) {
  const RecordFormat f{1, 22050, 16};
  plx::FakeClock clock;
  FileCapture source(Tone{f, 1.0}.Write(Path("tone.wav")), Pacing::RealTime, clock);
  ASSERT_TRUE(source.Open(f).Ok());
  ASSERT_TRUE(source.Start().Ok());
  const std::int64_t period = source.PeriodFrames();
  ASSERT_EQ(period, f.rate / 50);
  // The interrupted read must not use up anything: the next one gets the whole period after just 1
  // ms more, at 19 + 1 = 20 ms.
  EXPECT_EQ(ReadAfter(source, clock, 19ms, true), 0) << "a period is not there before its 20 ms";
  EXPECT_EQ(ReadAfter(source, clock, 1ms, false), period) << "and is there once they passed";
  // Half a second of sound is there once half a second has passed, not before.
  clock.Advance(480ms);
  // The clock now stands at 500 ms, which is 25 periods. One has been read, so the loop takes the
  // other 24 without moving the clock, and the read after it finds nothing until it is
  // interrupted.
  for (int i = 1; i < 25; ++i) EXPECT_EQ(ReadAfter(source, clock, 0ms, false), period) << i;
  EXPECT_EQ(ReadAfter(source, clock, 0ms, true), 0);
}

TEST_F(CaptureTest, InterruptEndsAWaitingRead) {
  const RecordFormat f{1, 22050, 16};
  FileCapture source(Tone{f, 1.0}.Write(Path("tone.wav")), Pacing::RealTime);
  ASSERT_TRUE(source.Open(f).Ok());
  ASSERT_TRUE(source.Start().Ok());
  std::vector<std::int16_t> period;
  std::atomic<bool> reading{false};
  std::thread t([&] {
    reading = true;
    ReadResult r;
    // Periods may arrive before the interrupt does, so the thread reads on until a read gives 0
    // frames. An interrupt that falls between two reads must therefore end the next one, or the
    // join would not return.
    do r = source.Read(period);
    while (r.frames > 0);
  });
  while (!reading) std::this_thread::yield();
  source.Interrupt();
  t.join();  // returns: the read gave 0 frames
  // The ended read has to empty the vector as well, not leave the samples of the period before in
  // it.
  EXPECT_TRUE(period.empty());
}

// The ring under a taker that does not come: up to its size nothing is lost.
TEST_F(CaptureTest, TheRingKeepsEveryFrameInOrderWhileTheTakerStalls) {
  const RecordFormat f{2, 44100, 16};
  // The tone is longer than the stall of 2.2 s, which leaves room for periods that still arrive
  // before Stop; the comparison at the end reads as many samples from it as were captured.
  const Tone tone{f, 4.0};
  FileCapture source(tone.Write(Path("tone.wav")), Pacing::RealTime);
  ASSERT_TRUE(source.Open(f).Ok());
  Capturer capturer(source, f);
  ASSERT_GE(capturer.RingFrames(), 2 * f.rate) << "the ring absorbs at least 2 s";
  ASSERT_TRUE(capturer.Start().Ok());
  // The taker stalls for 2.2 s of sound, then takes everything.
  const std::int64_t stall = f.rate * 22 / 10;
  ASSERT_TRUE(capturer.WaitUntilCaptured(stall, 20s));
  // Capture is stopped before the take, so one Take gets all that was captured.
  capturer.Stop();
  const Taken taken = capturer.Take();
  std::vector<std::int16_t> got;
  for (const CapturePiece& p : taken.pieces) {
    EXPECT_EQ(p.silence, 0) << "nothing was lost";
    got.insert(got.end(), p.samples.begin(), p.samples.end());
  }
  // The stall is counted in frames and got in samples: 97020 stereo frames are 194040 samples.
  ASSERT_GE(static_cast<std::int64_t>(got.size()), stall * 2);
  const std::vector<std::int16_t> want = tone.Samples();
  EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin())) << "every frame, in order";
}

TEST_F(CaptureTest, WhatTheFullRingCannotTakeBecomesSilenceOfItsLength) {
  const RecordFormat f{1, 22050, 16};
  const Tone tone{f, 4.0, 440.0};
  FileCapture source(tone.Write(Path("tone.wav")), Pacing::RealTime);
  ASSERT_TRUE(source.Open(f).Ok());
  // A ring of about 0.3 s against a wait for one second of sound: roughly 0.7 s cannot be kept.
  Capturer capturer(source, f, 0.3);
  ASSERT_TRUE(capturer.Start().Ok());
  ASSERT_TRUE(capturer.WaitUntilCaptured(f.rate, 20s));
  capturer.Stop();
  // CapturedFrames counts the lost frames too, which makes it the length of the timeline that
  // sound and silence together must fill.
  const std::int64_t timeline = capturer.CapturedFrames();
  const Taken taken = capturer.Take();
  const std::vector<std::int16_t> want = tone.Samples();
  std::int64_t at = 0, lost = 0;
  for (const CapturePiece& p : taken.pieces) {
    if (p.silence > 0) {
      lost += p.silence;
      // Silence moves the position on as sound does, so that the next piece is compared with the
      // tone at the time it was captured.
      at += p.silence;
      continue;
    }
    // Sound keeps its place on the timeline.
    EXPECT_TRUE(std::equal(p.samples.begin(), p.samples.end(), want.begin() + at)) << "at " << at;
    // The format is mono, so the number of samples is the number of frames.
    at += static_cast<std::int64_t>(p.samples.size());
  }
  EXPECT_EQ(at, timeline) << "sound and silence fill the whole timeline";
  EXPECT_EQ(timeline - lost, capturer.RingFrames()) << "the ring kept what it holds";
  // Taken again: nothing is left.
  EXPECT_TRUE(capturer.Take().pieces.empty());
}

TEST_F(CaptureTest, TheRecordingFileHoldsTheSamplesAsAWaveWriterWritesThem) {
  for (RecordFormat f : {RecordFormat{2, 44100, 16}, RecordFormat{1, 11025, 8}}) {
    SCOPED_TRACE(FormatText(f));
    // The bit depth keeps the two names apart, rec16.wav and rec8.wav; Create would refuse a name
    // that is already there.
    const fs::path path = Path("rec" + std::to_string(f.bits) + ".wav");
    plx::Result<RecordFile> file = RecordFile::Create(path, f);
    ASSERT_TRUE(file) << file.Reason();
    const std::vector<std::int16_t> sound = Tone{f, 0.1}.Samples();
    ASSERT_TRUE(file->Append(sound));
    // The length is in frames, not samples: in stereo these 10 frames are 20 zero samples.
    ASSERT_TRUE(file->AppendSilence(10));
    const std::int64_t frames = static_cast<std::int64_t>(sound.size()) / f.channels + 10;
    EXPECT_EQ(file->Frames(), frames);
    ASSERT_TRUE(file->Finish());
    const Recorded r = ReadRecorded(path);
    ASSERT_TRUE(r.check.ok) << r.check.error;
    EXPECT_EQ(r.check.layout.frames, frames);
    EXPECT_EQ(r.check.layout.channels, f.channels);
    EXPECT_EQ(r.check.layout.rate, f.rate);
    EXPECT_EQ(r.check.layout.bits, f.bits);
    // A plain PCM header takes 44 bytes; each frame after it takes 4 bytes in 16-bit stereo and 1
    // byte in 8-bit mono.
    EXPECT_EQ(r.bytes.size(), 44u + static_cast<std::size_t>(frames * f.BlockAlign()));
    EXPECT_TRUE(std::equal(sound.begin(), sound.end(), r.samples.begin()));
    EXPECT_TRUE(std::all_of(r.samples.begin() + static_cast<std::ptrdiff_t>(sound.size()),
                            r.samples.end(), [](std::int16_t v) { return v == 0; }));
    if (f.bits == 8) {
      // WAV stores 8-bit samples unsigned around 128, while the samples in memory are signed
      // around 0. The raw byte is checked because the decoded samples alone would not show what
      // was stored.
      EXPECT_EQ(static_cast<unsigned char>(r.bytes.back()), 128u) << "8-bit silence is 128";
    }
  }
}

TEST_F(CaptureTest, TheRecordingFileIsMadeNewAndNeverOverAnotherFile) {
  const fs::path path = Path("taken.wav");
  std::ofstream(path) << "the author's";
  EXPECT_FALSE(RecordFile::Create(path, RecordFormat{1, 22050, 16}));
  EXPECT_EQ(ReadBytes(path), "the author's");
  // The link points to a file that does not exist. A create that followed it would make
  // elsewhere.wav, so the refusal and the absent target are both checked.
  fs::create_symlink(Path("elsewhere.wav"), Path("link.wav"));
  EXPECT_FALSE(RecordFile::Create(Path("link.wav"), RecordFormat{1, 22050, 16}));
  EXPECT_FALSE(fs::exists(Path("elsewhere.wav")));
}

TEST_F(CaptureTest, DiscardLeavesNoFile) {
  plx::Result<RecordFile> file = RecordFile::Create(Path("gone.wav"), RecordFormat{1, 22050, 16});
  ASSERT_TRUE(file);
  // Samples are appended first, so that Discard has to remove a file already written to, not just
  // an empty one.
  ASSERT_TRUE(file->Append(std::vector<std::int16_t>(100, 5)));
  file->Discard();
  EXPECT_FALSE(fs::exists(Path("gone.wav")));
}

TEST(SourceChoice, TheVariableNamesTheSource) {
  struct Case {
    std::string choice;
    std::string name;  // "" refused
  };
  // The prefixes are matched by case, so "FILE:" is refused, and so is a prefix with nothing after
  // it. Without a device name the source is ALSA's "default".
  const Case cases[] = {
      {"", "alsa:default"},
      {"alsa", "alsa:default"},
      {"alsa:hw:1,0", "alsa:hw:1,0"},
      {"file:/tmp/tone.wav", "file:/tmp/tone.wav"},
      {"file:", ""},
      {"alsa:", ""},
      {"pulse", ""},
      {"FILE:/x.wav", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    auto source = MakeCaptureSource(c.choice);
    if (c.name.empty()) {
      EXPECT_FALSE(source);
    } else {
      ASSERT_TRUE(source) << source.Reason();
      // The source is never opened here, so the test needs neither a sound card nor the named
      // file.
      EXPECT_EQ((*source)->Name(), c.name);
    }
  }
}

TEST(RecordFormatText, TheFormatAndDurationTexts) {
  EXPECT_EQ(FormatText(RecordFormat{2, 44100, 16}), "(Stereo,44100 Hz, 16 Bits)");
  EXPECT_EQ(FormatText(RecordFormatOf(1, 11025, 8)), "(Mono,11025 Hz, 8 Bits)");
  // A channel count of 0 is taken as mono.
  EXPECT_EQ(RecordFormatOf(0, 22050, 16).channels, 1);
  EXPECT_EQ(SecondsText(0, 44100), "0.0");
  EXPECT_EQ(SecondsText(66150, 44100), "1.5");
  // Long durations stay in seconds and do not turn into minutes.
  EXPECT_EQ(SecondsText(44100 * 125, 44100), "125.0");
  EXPECT_FALSE((RecordFormat{3, 44100, 16}).Usable());
  EXPECT_FALSE((RecordFormat{1, 44100, 24}).Usable());
  EXPECT_FALSE((RecordFormat{1, 0, 16}).Usable());
}

}  // namespace
}  // namespace recorder::testing
