// Playback control against the real playback server on its virtual sink,
// whose clock the test steps: what the server plays is what the sink file
// holds.
#include "audio/editor/qt/playback.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>

#include "PlayDll/client/play_client.h"
#include "PlayDll/tests/server_fixture.h"
#include "audio/editor/qt/tests/editor_fixture.h"
#include "audio/editor/qt/view_model.h"

namespace audio::editor {
namespace {

using testing::DocShape;
using testing::EditorDocument;

using playdll::testing::ReadRaw;

struct Played {
  EditorDocument d{DocShape{1, 8000, {1.0, 1.0, 0.5}}};
  WaveViewModel v{d.Session()};
  PlaybackControl play{v, d.Prompter()};
  std::filesystem::path sink = d.Root() / "sink.raw";
  std::unique_ptr<playdll::PlayDllClass> dll;

  Played() {
    v.Normalise(601, 200);
    playdll::PlayClientOptions o;
    o.program = PLAYD_BIN;
    o.sink = "virtual:" + sink.string();
    o.engines = "stream";
    auto made = playdll::PlayDllClass::Create(o);
    if (!made) throw std::runtime_error(made.Reason());
    dll = std::move(*made);
    bool ok = false;
    dll->SetConfig(0, ok);
    dll->AppTmpDir(d.WorkFolder().string());
    dll->AllowTrackFolder(d.Tracks().string());
    play.SetClient(dll.get());
    play.SoundDriverSwitch(true);
  }
};

TEST(Playback, PlaysTheSlideAndTheMarkFollowsUntilTheEnd) {
  Played p;
  ASSERT_EQ(p.play.SoundEngine(), 1);
  p.v.CurrentSlide = 2;
  p.play.PlaySlideClick();
  EXPECT_EQ(p.play.PlayRangeFrom, p.d.SlideStart(2));
  EXPECT_EQ(p.play.PlayRangeTo, p.d.SlideStart(3) - 1);
  EXPECT_TRUE(p.play.Buttons().pollTimer);
  p.play.Poll();
  EXPECT_FALSE(p.play.Buttons().playNew);
  EXPECT_TRUE(p.play.Buttons().stop);
  ASSERT_EQ(p.dll->AdvanceClock(500), plx::S_OK);
  const PlayMark half = p.play.Mark();
  EXPECT_NEAR(p.v.PositionAt(half.x), p.d.SlideStart(2) + 4000, 200);
  EXPECT_EQ(half.label, "01.50");
  // Pause holds, continue goes on, the end stops the poll.
  p.play.PauseClick();
  p.play.Poll();
  EXPECT_TRUE(p.play.Buttons().pauseShowsContinue);
  p.play.PauseClick();
  for (int i = 0; i < 40 && p.play.State() != 0; ++i) p.dll->AdvanceClock(100);
  p.play.Poll();
  EXPECT_FALSE(p.play.Buttons().pollTimer);
  EXPECT_TRUE(p.play.Buttons().playNew);
  EXPECT_EQ(p.play.Mark().x, -2);
  // What came out is slide 2's tone.
  const std::vector<std::int16_t> heard = ReadRaw(p.sink);
  const std::vector<std::int16_t> doc = p.d.Samples(1);
  // Both aligned on their first sample that is not 0.
  std::size_t h = 0, from = static_cast<std::size_t>(p.d.SlideStart(2) - 1);
  while (h < heard.size() && heard[h] == 0) ++h;
  while (doc[from] == 0) ++from;
  ASSERT_GE(heard.size(), h + 7000);
  std::size_t same = 0;
  for (std::size_t i = 0; i < 7000; ++i) same += heard[h + i] == doc[from + i];
  EXPECT_EQ(same, 7000u);
}

TEST(Playback, ARangeTooShortIsRefusedAndTheCursorAtTheEndPlaysNothing) {
  Played p;
  p.d.State().SelStartPos = 100;
  p.d.State().SelEndPos = 120;  // 2.6 ms at 8 kHz
  p.play.PlayNewClick();
  ASSERT_FALSE(p.d.Prompter().Questions().empty());
  EXPECT_EQ(p.d.Prompter().Questions().back().text, "The audio track is too small to play.");
  const std::size_t asked = p.d.Prompter().Questions().size();
  p.d.State().SelStartPos = p.d.State().SelEndPos = p.v.N();
  p.v.CursorPos = p.v.N();
  p.play.PlayNewClick();
  EXPECT_EQ(p.d.Prompter().Questions().size(), asked);
  EXPECT_EQ(p.play.State(), 0);
}

TEST(Playback, WithoutAServerEveryCommandSaysTheDriverIsOff) {
  EditorDocument d(DocShape{1, 8000, {1.0}});
  WaveViewModel v(d.Session());
  PlaybackControl play(v, d.Prompter());
  play.SoundDriverSwitch(true);
  ASSERT_EQ(d.Prompter().Questions().size(), 1u);
  EXPECT_EQ(play.SoundEngine(), 0);
  play.PlayNewClick();
  ASSERT_EQ(d.Prompter().Questions().size(), 2u);
  EXPECT_EQ(d.Prompter().Questions().back().text, "Sound driver is off");
  EXPECT_EQ(d.Prompter().Questions().back().caption, "Play failed");
  play.StopIfPlaying();
  play.ReleasePlayingFiles(false);
}

// A server the control starts itself, as the editor program does.
struct Started {
  EditorDocument d{DocShape{1, 8000, {1.0, 1.0}}};
  WaveViewModel v{d.Session()};
  PlaybackControl play{v, d.Prompter()};
  int servers = 0;

  Started(const std::string& sink, const std::string& engines) {
    v.Normalise(601, 200);
    play.startServer = [this, sink, engines]() -> std::unique_ptr<playdll::PlayDllClass> {
      playdll::PlayClientOptions o;
      o.program = PLAYD_BIN;
      o.sink = sink;
      o.engines = engines;
      auto made = playdll::PlayDllClass::Create(o);
      if (!made) return nullptr;
      ++servers;
      bool ok = false;
      (*made)->SetConfig(0, ok);
      (*made)->AppTmpDir(d.WorkFolder().string());
      return std::move(*made);
    };
    play.AllowTrackFolder(d.Tracks().string());
    play.StartServer();
  }
  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const auto& q : d.Prompter().Questions()) texts.push_back(q.text);
    return texts;
  }
};

// No sound device: the wave-out engine is taken untested, so the play is
// where it shows; the author is told once, with the device's reason, and the
// buttons are those of a stopped play.
TEST(Playback, APlayWithoutASoundDeviceSaysWhyOnce) {
  Started p("alsa:plx-no-such-device", "stream,waveout");
  ASSERT_EQ(p.play.SoundEngine(), 2);
  ASSERT_TRUE(p.Messages().empty()) << p.Messages().front();
  for (int press = 1; press <= 2; ++press) {
    p.play.PlayNewClick();
    ASSERT_EQ(p.Messages().size(), static_cast<std::size_t>(press));
    EXPECT_EQ(p.Messages().back().rfind("The sound device could not be used:\n", 0), 0u)
        << p.Messages().back();
    EXPECT_GT(p.Messages().back().size(),
              std::string("The sound device could not be used:\n").size());
    EXPECT_EQ(p.d.Prompter().Questions().back().caption, "Play failed");
    const PlayButtons& b = p.play.Buttons();
    EXPECT_TRUE(b.playNew && b.playSlid && b.record);
    EXPECT_FALSE(b.stop || b.pause || b.pollTimer);
  }
}

// A server that dies is reaped, the author told once; the next play starts a
// new one, which plays.
TEST(Playback, AKilledServerIsReapedToldOnceAndStartedAgainByThePlay) {
  Started p("virtual:", "stream");
  ASSERT_EQ(p.play.SoundEngine(), 1);
  p.play.PlayNewClick();
  ASSERT_NE(p.play.State(), 0);
  playdll::PlayDllClass* first = p.play.Client();
  const pid_t pid = first->ServerPid();
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  // Its channel says so: wait for it, as the window's notifier does.
  pollfd fd{first->EventFd(), POLLIN, 0};
  ASSERT_EQ(::poll(&fd, 1, 60'000), 1);
  p.play.Poll();
  EXPECT_EQ(p.play.Client(), nullptr);
  ASSERT_EQ(p.Messages().size(), 1u);
  EXPECT_EQ(p.Messages().back().rfind("The playback server has ended", 0), 0u)
      << p.Messages().back();
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, WNOHANG), -1) << "already reaped";
  EXPECT_EQ(errno, ECHILD);
  const PlayButtons& b = p.play.Buttons();
  EXPECT_TRUE(b.playNew && !b.stop && !b.pollTimer);
  p.play.Poll();
  EXPECT_EQ(p.Messages().size(), 1u) << "told once";
  // The next play starts a new server, which plays the document.
  p.play.PlayNewClick();
  ASSERT_NE(p.play.Client(), nullptr);
  EXPECT_NE(p.play.Client()->ServerPid(), pid);
  EXPECT_EQ(p.servers, 2);
  EXPECT_NE(p.play.State(), 0);
  EXPECT_EQ(p.Messages().size(), 1u);
}

}  // namespace
}  // namespace audio::editor
