// The ALSA road, for real, on ALSA's null device (silence, paced by the
// clock as a device of the same periods): opened in the document's format,
// started, read on the capture thread, stopped and closed, its sound in the
// file.
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include "audio/editor/recorder/alsa_capture.h"
#include "audio/editor/recorder/capturer.h"
#include "audio/editor/recorder/recorder_model.h"
#include "audio/editor/recorder/tests/recorder_fixture.h"
#include "platform/base/clock.h"
#include "platform/base/paths.h"
#include "platform/ui/scripted_prompter.h"

namespace recorder::testing {
namespace {

using namespace std::chrono_literals;

std::string NullDeviceMissing() {
  snd_pcm_t* pcm = nullptr;
  const int err = snd_pcm_open(&pcm, "null", SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
  if (err < 0) return std::string("ALSA's null device cannot be opened: ") + snd_strerror(err);
  snd_pcm_close(pcm);
  return {};
}

TEST(AlsaCapture, RecordsFromTheNullDeviceAtTheClocksPace) {
  if (const std::string why = NullDeviceMissing(); !why.empty()) GTEST_SKIP() << why;
  for (RecordFormat f : {RecordFormat{2, 44100, 16}, RecordFormat{1, 11025, 8}}) {
    SCOPED_TRACE(FormatText(f));
    plx::FakeClock clock;
    AlsaCapture source("null", clock);
    ASSERT_TRUE(source.Open(f).Ok());
    const std::int64_t period = source.PeriodFrames();
    EXPECT_GT(period, 0);
    EXPECT_LE(period, f.rate / 10);
    EXPECT_TRUE(source.TakesFormat(f).has_value()) << "the open device is asked about the format";
    Capturer capturer(source, f);
    ASSERT_TRUE(capturer.Start().Ok());
    // Paced by the clock, not at once: the periods a tenth of a second
    // holds come once it has passed, and no more while the clock stands.
    clock.Advance(100ms);
    ASSERT_TRUE(capturer.WaitUntilCaptured(f.rate / 10 / period * period, 60s));
    EXPECT_LE(capturer.CapturedFrames(), f.rate / 10);
    clock.Advance(200ms);
    ASSERT_TRUE(capturer.WaitUntilCaptured(f.rate / 4, 60s));
    capturer.Stop();
    std::int64_t frames = 0;
    for (const CapturePiece& p : capturer.Take().pieces) {
      EXPECT_EQ(p.silence, 0);
      frames += static_cast<std::int64_t>(p.samples.size()) / f.channels;
      // The null device's steady fill (zero bytes: the lowest 8-bit value).
      const std::int16_t fill = f.bits == 8 ? -128 : 0;
      EXPECT_TRUE(std::all_of(p.samples.begin(), p.samples.end(),
                              [&](std::int16_t v) { return v == fill; }));
    }
    EXPECT_EQ(frames, capturer.CapturedFrames());
    source.Close();
  }
}

TEST(AlsaCapture, AnUnknownDeviceIsTold) {
  plx::ScriptedPrompter prompter;
  RecorderSetup setup;
  setup.format = {1, 22050, 16};
  setup.source = std::make_unique<AlsaCapture>("no_such_device_here");
  setup.prompter = &prompter;
  RecorderModel model(std::move(setup));
  EXPECT_FALSE(model.FormInitilize());
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_TRUE(
      prompter.Questions()[0].text.starts_with("(Open audio device for recording - failed)\n"))
      << prompter.Questions()[0].text;
}

TEST(AlsaCapture, TheModelRecordsTheNullDevicesSilenceIntoTheFile) {
  if (const std::string why = NullDeviceMissing(); !why.empty()) GTEST_SKIP() << why;
  plx::TempDir dir("recorder-alsa");
  plx::ScriptedPrompter prompter;
  RecorderSetup setup;
  setup.format = {2, 22050, 16};
  setup.source = std::make_unique<AlsaCapture>("null");
  setup.prompter = &prompter;
  setup.newRecordFileName = [&] { return (dir.path() / "tm1.wav").string(); };
  RecorderModel model(std::move(setup));
  ASSERT_TRUE(model.FormInitilize());
  model.StartClick();
  EXPECT_EQ(model.View().StatusLine, "Recording");
  while (model.FramesRecorded() < 22050 / 5) {
    ASSERT_TRUE(model.Capture()->WaitUntilCaptured(model.FramesRecorded() + 1, 10s));
    model.Tick();
  }
  model.StartClick();
  model.DoneClick();
  ASSERT_TRUE(model.OkClicked());
  const Recorded r = ReadRecorded(model.RecordFileName());
  ASSERT_TRUE(r.check.ok) << r.check.error;
  EXPECT_EQ(r.check.layout.frames, model.FramesRecorded());
  EXPECT_TRUE(prompter.Questions().empty());
}

}  // namespace
}  // namespace recorder::testing
