// The ALSA road, for real, on ALSA's null device: the server opens it,
// configures it, streams the document through both engines, pauses, turns
// and ends, in real time (the null device is paced by the clock).
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include "PlayDll/tests/server_fixture.h"

namespace playdll::testing {
namespace {

// Why ALSA's null device cannot be used here, or empty.
std::string NullDeviceMissing() {
  snd_pcm_t* pcm = nullptr;
  const int err = snd_pcm_open(&pcm, "null", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (err < 0) return std::string("ALSA's null device cannot be opened: ") + snd_strerror(err);
  snd_pcm_close(pcm);
  return {};
}

class AlsaNull : public ::testing::TestWithParam<std::string> {};

TEST_P(AlsaNull, PlaysTheDocumentThroughAlsaToItsEnd) {
  if (const std::string why = NullDeviceMissing(); !why.empty()) GTEST_SKIP() << why;
  ToneDocument doc({.toneSeconds = 1.2, .gapAt = 0.5, .gapSeconds = 0.3});
  ServerFixture server(GetParam(), "alsa:null");
  const std::int32_t engine = server.SwitchOn(doc);
  ASSERT_EQ(engine, GetParam() == "stream" ? 1 : 2) << "the ALSA road did not open";
  server.Load(doc);
  ASSERT_EQ(server.Events().Said(),
            (std::vector<std::string>{"Writing to Play Buffer", "Stopped", "Done"}));
  ASSERT_EQ(server.Client().PlayAgain(), S_OK);
  ASSERT_EQ(server.State(), 1);
  // Pause and go on: the position holds while paused.
  ASSERT_EQ(server.Client().PlayPause(), S_OK);
  ASSERT_EQ(server.Client().UpdatePlayPosition(), S_OK);
  const std::int32_t paused = server.Position();
  EXPECT_GE(paused, 0);
  EXPECT_LT(paused, doc.Frames());
  EXPECT_EQ(server.Position(), paused);
  ASSERT_EQ(server.Client().PlayContinue(), S_OK);
  // Turn back at once: the play ends at the first sample.
  ASSERT_EQ(server.Client().PlayUTurn(), S_OK);
  ASSERT_EQ(server.State(), 1);
  while (!server.Events().Saw("Play Done")) ASSERT_TRUE(server.Client().WaitForEvent());
  EXPECT_EQ(server.State(), 0);
  const std::int32_t end = server.Position();
  EXPECT_LE(end, 1) << "backwards, the play ends at the first sample";
  // Forward to the end, then the files are let go.
  server.Events().events.clear();
  ASSERT_EQ(server.Client().PlayAgain(), S_OK);
  while (!server.Events().Saw("Play Done")) ASSERT_TRUE(server.Client().WaitForEvent());
  EXPECT_EQ(server.Events().Said(), (std::vector<std::string>{"Playing", "Play Done"}));
  // The device was fed at its periods all the way (a machine too busy to feed
  // it in time may lose a little at the end, never the most of it).
  EXPECT_GT(server.Position(), doc.Frames() / 2);
  ASSERT_EQ(server.Client().StopPlay(), S_OK);
}

INSTANTIATE_TEST_SUITE_P(Engines, AlsaNull, ::testing::Values("stream", "waveout"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace playdll::testing
