// The engines and their devices in-process, on a stepped clock and the
// virtual sink: what is heard, when, and the positions reported.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "PlayDll/fill.h"
#include "PlayDll/stream_buffer.h"
#include "PlayDll/stream_engine.h"
#include "PlayDll/tests/state_fixture.h"
#include "PlayDll/virtual_sink.h"
#include "PlayDll/wave_out_engine.h"
#include "platform/base/paths.h"

namespace playdll::testing {
namespace {

namespace fs = std::filesystem;

// Joins each byte pair low byte first: 34 12 in hex becomes 1234. The casts to unsigned char keep
// a byte above 7F from sign-extending over its neighbour. A file that cannot be opened gives no
// samples, and an odd last byte is dropped.
std::vector<std::int16_t> ReadSamples(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> out(bytes.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  return out;
}

// Sample p of the test waves: different everywhere, never 0.
std::int16_t Value(int channel, std::int32_t p) {
  // The remainder runs from 0 to 19,999, so channel 1 takes values from 1 to 20,000 and any other
  // channel their negatives; both fit 16 bits. Sample 1 is 2, sample 20,000 is 1, and the run
  // repeats from there. As 0 does not occur, silence can be told from sound.
  return static_cast<std::int16_t>((channel == 1 ? 1 : -1) * (p % 20'000 + 1));
}

// A sink of the virtual kind that is lost for a while, as a device that goes
// away and comes back: while it is down, a write fails (and closes it) and
// it cannot be opened.
class FlakySink final : public PcmSink {
 public:
  FlakySink(EventLoop& loop, SinkRoad road, fs::path file)
      : loop_(loop), inner_(loop, road, std::move(file)) {
    // Users register on this sink, not on inner_, so the periods of inner_ are passed on here;
    // without this their handler would never run.
    inner_.OnPeriod([this] { PeriodElapsed(); });
  }
  // The outage covers downFromMs up to but not including downUntilMs; with both at -1 the sink is
  // never down.
  std::int64_t downFromMs = -1, downUntilMs = -1;
  bool Down() const {
    const std::int64_t now = loop_.NowMs();
    return now >= downFromMs && now < downUntilMs;
  }
  plx::Status Open(int rate, int channels) override {
    if (Down()) return plx::Failure{"no device"};
    return inner_.Open(rate, channels);
  }
  void Close() override { inner_.Close(); }
  bool IsOpen() const override { return inner_.IsOpen(); }
  int Rate() const override { return inner_.Rate(); }
  int Channels() const override { return inner_.Channels(); }
  // Reports 1 while down, so that a feeder tries to write and meets the failure instead of waiting
  // for room.
  std::int64_t Writable() override { return Down() ? 1 : inner_.Writable(); }
  plx::Result<std::int64_t> Write(std::span<const std::int16_t> s) override {
    if (Down()) {
      inner_.Close();
      return plx::Failure{"the device went away"};
    }
    return inner_.Write(s);
  }
  std::int64_t Played() override { return inner_.Played(); }
  void Drop() override { inner_.Drop(); }
  std::int64_t PeriodFrames() const override { return inner_.PeriodFrames(); }
  std::string Name() const override { return "flaky"; }
  void AddPollFds(std::vector<pollfd>& fds) override { inner_.AddPollFds(fds); }
  std::optional<Micros> NextWakeup() override { return inner_.NextWakeup(); }
  void Service(std::span<const pollfd> fds) override { inner_.Service(fds); }

 private:
  EventLoop& loop_;
  VirtualSink inner_;
};

// Gives an engine what it needs from its host: it makes the sinks, lends the state and the loop,
// and records each status with its time. The clock moves only when a test advances it, so times
// can be checked to the millisecond.
class Harness : public SinkFactory {
 public:
  Harness() { choice_.kind = SinkChoice::Kind::Virtual; }

  std::unique_ptr<PcmSink> Make(SinkRoad road) override {
    if (flaky_) {
      auto sink = std::make_unique<FlakySink>(loop, road, heard);
      lastFlaky = sink.get();
      return sink;
    }
    return std::make_unique<VirtualSink>(loop, road, heard);
  }
  const SinkChoice& Choice() const override { return choice_; }
  void UseFlakySinks() { flaky_ = true; }

  EngineHost Host() {
    // The host borrows the state, the loop and this object, so the harness must outlive the
    // engine; the rigs declare h first, so that it is destroyed last.
    return EngineHost{state.State(), loop, *this,
                      [this](const std::string& msg, const std::string& ttl) {
                        EXPECT_EQ(msg, "S2") << ttl;
                        statuses.push_back(ttl);
                        statusTimes.push_back(clock.Now() / 1000);
                      }};
  }
  void Advance(std::int64_t ms) { loop.AdvanceTo(clock.Now() + ms * 1000); }
  std::int64_t NowMs() const { return clock.Now() / 1000; }
  std::vector<std::int16_t> Heard() const { return ReadSamples(heard); }
  bool Said(const std::string& status) const {
    return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
  }
  // Gives the first time a status was said, or -1 if it was not; the time of a repeat is not found
  // this way.
  std::int64_t WhenSaid(const std::string& status) const {
    for (std::size_t i = 0; i < statuses.size(); ++i)
      if (statuses[i] == status) return statusTimes[i];
    return -1;
  }

  SteppedClock clock;
  EventLoop loop{clock};
  plx::TempDir dir{"playdll"};
  fs::path heard = dir.path() / "heard.raw";
  StateFixture state;
  std::vector<std::string> statuses;
  std::vector<std::int64_t> statusTimes;
  FlakySink* lastFlaky = nullptr;

 private:
  SinkChoice choice_;
  bool flaky_ = false;
};

// What a mono wave sounds like from sample `from` over n samples, by direction.
std::vector<std::int16_t> Sound(std::int32_t from, std::int32_t n, int direction) {
  std::vector<std::int16_t> out;
  // Samples count from 1, so Sound(1000, 1000, -1) runs from sample 1000 down to sample 1.
  for (std::int32_t i = 0; i < n; ++i) out.push_back(Value(1, from + direction * i));
  return out;
}

void Append(std::vector<std::int16_t>& to, const std::vector<std::int16_t>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// The heard stream is `expected`, then silence only.
void ExpectHeard(const std::vector<std::int16_t>& heard, const std::vector<std::int16_t>& expected,
                 std::size_t maxSilenceAfter) {
  // A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_GE(heard.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(heard[i], expected[i]) << "sample " << i << " of what was heard";
  for (std::size_t i = expected.size(); i < heard.size(); ++i)
    ASSERT_EQ(heard[i], 0) << "sound after the end, at sample " << i;
  // The bound catches an end that comes late: the 16 used for the stream engine at 8000 Hz are the
  // 2 ms by which its timer outlasts the sound.
  EXPECT_LE(heard.size() - expected.size(), maxSilenceAfter);
}

// ---- The stream buffer -------------------------------------------------------------

TEST(StreamBuffer, NotifiesAsTheCursorReachesEachOffsetAndKeepsItAcrossAStop) {
  Harness h;
  StreamBuffer buffer(h.loop, h.Make(SinkRoad::Events));
  // 100 frames of mono at 100 Hz: one second round; periods of 2 frames.
  ASSERT_TRUE(buffer.Create(1, 100, 200));
  std::vector<std::pair<std::string, std::int64_t>> seen;
  auto note = [&](std::string what) { return [&, what] { seen.emplace_back(what, h.NowMs()); }; };
  // 200 bytes are 100 frames, so byte 100 is frame 50, reached at 500 ms. Byte 199 lies inside the
  // last frame and is reached only as that frame ends, at 1000 ms, together with byte 0 of the
  // next round but reported ahead of it.
  buffer.SetNotificationPositions({{0, note("start")}, {100, note("half")}, {199, note("end")}});
  std::vector<std::int16_t> ramp(100);
  for (int i = 0; i < 100; ++i)
    ramp[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i + 1);
  buffer.WriteBuffer(0, ramp);
  ASSERT_TRUE(buffer.Play());
  h.Advance(1500);
  EXPECT_EQ(seen,
            (std::vector<std::pair<std::string, std::int64_t>>{
                {"start", 0}, {"half", 500}, {"end", 1000}, {"start", 1000}, {"half", 1500}}));
  EXPECT_EQ(buffer.GetCurrentPosition(), 2 * 50);
  buffer.Stop();
  h.Advance(300);  // stopped: nothing plays, nothing is notified
  EXPECT_EQ(seen.size(), 5u);
  ASSERT_TRUE(buffer.Play());
  h.Advance(200);
  EXPECT_EQ(buffer.GetCurrentPosition(), 2 * 70);
  buffer.Stop();
  std::vector<std::int16_t> expected = ramp;
  Append(expected, ramp);
  // 1500 ms before the stop and 200 after make 170 frames at 100 Hz; a frame fed ahead and then
  // lost or repeated at the stop would show here.
  expected.resize(170);
  ExpectHeard(h.Heard(), expected, 0);
}

// ---- The stream engine -------------------------------------------------------------

struct StreamRig {
  Harness h;
  std::unique_ptr<StreamEngine> engine;
  explicit StreamRig(std::int32_t frames, int rate = 8000) {
    h.state.Load(16, 1, rate, frames, Value);
    engine = std::make_unique<StreamEngine>(h.Host());
    EXPECT_TRUE(engine->PutON());
    EXPECT_TRUE(engine->CreateSoundBuffer());
  }
  ServerPlayState& s() { return h.state.State(); }
  std::int32_t Position() {
    // Refresh posts the notifications just passed and RunDue runs them, so a wrap is in
    // pending_wraps_ before UpdatePlayPosition looks for it.
    engine->Refresh();
    h.loop.RunDue();
    engine->UpdatePlayPosition();
    return s().Position;
  }
};

TEST(StreamEngine, PositionsFollowTheSoundAcrossRefillsAndTheBufferWrap) {
  StreamRig rig(80'000);  // 10 s at 8000 Hz
  ASSERT_TRUE(rig.engine->PlayMe());
  for (int second = 1; second <= 9; ++second) {
    rig.h.Advance(1000);
    // The buffer holds 8 s, or 64,000 frames. At 9 s the cursor stands at frame 8000 again, and
    // one counted turn makes it 72,000.
    EXPECT_EQ(rig.Position(), 8000 * second) << "at " << second << " s";
  }
  rig.h.Advance(1100);
  EXPECT_TRUE(rig.h.Said("Play Done"));
  EXPECT_EQ(rig.h.WhenSaid("Play Done"), 10'002);
  EXPECT_EQ(rig.s().PlayState, kStopped);
  ExpectHeard(rig.h.Heard(), Sound(1, 80'000, 1), 16);
}

TEST(StreamEngine, AWaveShorterThanAHalfEndsByItsTimerAlone) {
  StreamRig rig(24'000);  // 3 s
  ASSERT_TRUE(rig.engine->PlayMe());
  // 3000 ms of sound plus 1; ArmEndTimer adds 1 more, hence the 3002 below. The cursor does not
  // reach the second half, so only the timer can end this play.
  EXPECT_EQ(rig.s().EndMs, 3001);
  rig.h.Advance(3500);
  EXPECT_EQ(rig.h.statuses, (std::vector<std::string>{"Playing", "Play Done"}));
  EXPECT_EQ(rig.h.WhenSaid("Play Done"), 3002);
  ExpectHeard(rig.h.Heard(), Sound(1, 24'000, 1), 16);
}

TEST(StreamEngine, AfterTheLastFullHalfNothingOldIsHeard) {
  // Exactly 8 s: both halves full; the next fill finds nothing and the end
  // timer runs 2 ms into a half that held the first 4 seconds.
  StreamRig rig(64'000);
  ASSERT_TRUE(rig.engine->PlayMe());
  rig.h.Advance(8500);
  EXPECT_TRUE(rig.h.Said("Play Done"));
  EXPECT_EQ(rig.h.WhenSaid("Play Done"), 8002);
  // The 2 ms past the end are 16 samples from half 1; had the refill at 4 s not put silence there,
  // samples 1 to 16 would be heard again.
  ExpectHeard(rig.h.Heard(), Sound(1, 64'000, 1), 16);
}

TEST(StreamEngine, AUTurnPlaysBackFromTheSampleLastHeard) {
  StreamRig rig(10'000, 1000);  // 10 s at 1000 Hz
  ASSERT_TRUE(rig.engine->PlayMe());
  rig.h.Advance(1000);
  ASSERT_EQ(rig.Position(), 1000);
  ASSERT_TRUE(rig.engine->UTurn());
  // Sample 1000 of 10,000 is 9001 counted backwards; StartPos has moved on by the 1000 samples the
  // first fill read.
  EXPECT_EQ(rig.s().StartPos, 9001 + 1000) << "the run of 1000 samples was read";
  rig.h.Advance(500);
  EXPECT_EQ(rig.Position(), 501);
  rig.h.Advance(600);
  EXPECT_TRUE(rig.h.Said("Play Done"));
  std::vector<std::int16_t> expected = Sound(1, 1000, 1);
  // Sample 1000 is heard twice, as the last one forwards and the first one backwards.
  Append(expected, Sound(1000, 1000, -1));
  ExpectHeard(rig.h.Heard(), expected, 4);
}

TEST(StreamEngine, AStartBeyondTheEndPlaysTheLastSample) {
  StreamRig rig(8000);
  rig.s().Direction = 1;
  rig.s().Position = 50'000;
  ASSERT_TRUE(rig.engine->PlayAtCurrentPosition());
  EXPECT_EQ(rig.s().StartOffset, 7999);
  rig.h.Advance(100);
  EXPECT_TRUE(rig.h.Said("Play Done"));
  ExpectHeard(rig.h.Heard(), Sound(8000, 1, 1), 16);
}

TEST(StreamEngine, APauseHoldsTheSoundAndTheEndTimerAndGoesOnWhereItStopped) {
  StreamRig rig(16'000);  // 2 s: the end timer runs from the start
  ASSERT_TRUE(rig.engine->PlayMe());
  rig.h.Advance(1200);
  rig.engine->PlayPause();
  EXPECT_EQ(rig.s().PlayState, kPaused);
  rig.h.Advance(5000);
  EXPECT_FALSE(rig.h.Said("Play Done"));
  EXPECT_EQ(rig.Position(), 9600);
  rig.engine->PlayContinue();
  rig.h.Advance(700);
  EXPECT_FALSE(rig.h.Said("Play Done"));
  rig.h.Advance(200);
  // The timer was armed for 2002 ms and 1200 had gone, so 802 are left when play resumes at 6200.
  EXPECT_EQ(rig.h.WhenSaid("Play Done"), 6200 + 802);
  ExpectHeard(rig.h.Heard(), Sound(1, 16'000, 1), 16);
}

TEST(StreamEngine, LoopsCountTheirRestarts) {
  StreamRig rig(4000);  // 0.5 s
  rig.s().LoopPlayON = true;
  ASSERT_TRUE(rig.engine->PlayMe());
  rig.h.Advance(1100);
  // Each round has 500 ms of sound and ends at 502, so the restarts fall at 502 and 1004. A
  // restart says the plain status from PlayMe first, then the numbered one.
  EXPECT_EQ(rig.h.statuses,
            (std::vector<std::string>{"Playing Loop", "Playing Loop", "Playing Loop1",
                                      "Playing Loop", "Playing Loop2"}));
  // The flag is read when the timer fires, so the round under way plays out and the play then
  // ends.
  rig.s().LoopPlayON = false;
  rig.h.Advance(600);
  EXPECT_EQ(rig.h.statuses.back(), "Play Done");
}

TEST(StreamEngine, TempoChangesHowFastTheSamplesGoNotWhatAPositionCounts) {
  StreamRig rig(44'100, 22'050);  // 2 s at 22,050 Hz
  rig.s().TempoFor = 2.0f;
  ASSERT_TRUE(rig.engine->PlayMe());
  EXPECT_EQ(rig.s().Frequency, 44'100);
  rig.h.Advance(500);
  EXPECT_EQ(rig.Position(), 22'050);
  rig.h.Advance(600);
  // 2 s of sound at twice the speed: the timer (2001 / 2 + 1 ms) ends it.
  EXPECT_EQ(rig.h.WhenSaid("Play Done"), 1002);
}

TEST(StreamEngine, ABlockThatCannotBeReadEndsThePlayInOrder) {
  Harness h;
  // Samples 1 .. 40,000 in memory, 40,001 .. 80,000 in a block file that is gone.
  h.state.Load(16, 1, 8000, 40'000, Value);
  ServerPlayState& s = h.state.State();
  audio::BlockStore& store = h.state.Store();
  // The block is made as silence and then turned into a file block whose file does not exist, so
  // reading it fails.
  const std::int32_t lost = store.NewBlock(0, audio::Kind::Silence);
  const std::int32_t slot = store.TakeTempSlot();
  store.MutableTempFile(slot).FileName = (h.dir.path() / "tm9.tmp").string();
  store.MutableTempFile(slot).UseCount = 1;
  audio::AudioBlock& b = store.MutableBlock(lost);
  b.BlockKind = audio::Kind::TempFile;
  b.FileIndex = slot;
  b.FilePos = 1;
  b.FirstPos = 40'001;
  b.SampleCount = 40'000;
  audio::BlockList list = s.LeftChannel->TakeBlocks();
  list.push_back(lost);
  s.LeftChannel->BuffBlocksPutFresh(list);
  s.WaveFrames = 80'000;
  StreamEngine engine(h.Host());
  ASSERT_TRUE(engine.PutON());
  ASSERT_TRUE(engine.CreateSoundBuffer());
  ASSERT_TRUE(engine.PlayMe());
  h.Advance(9000);
  // The second half (samples 32,001 on) could not be read: the first four
  // seconds play, then the play ends.
  EXPECT_TRUE(h.Said("Play Done"));
  EXPECT_EQ(s.PlayState, kStopped);
  // Samples 32,001 to 40,000 are in memory, but they share a half with the lost block, and Refill
  // silences the whole half.
  ExpectHeard(h.Heard(), Sound(1, 32'000, 1), 16);
  // The refill guard was let go: the next play starts and refills again.
  h.statuses.clear();
  ASSERT_TRUE(engine.PlayMe());
  EXPECT_EQ(h.statuses, std::vector<std::string>{"Playing"});
}

// ---- The wave-out engine -------------------------------------------------------------

struct WaveOutRig {
  Harness h;
  std::unique_ptr<WaveOutEngine> engine;
  explicit WaveOutRig(std::int32_t frames, bool flaky = false) {
    if (flaky) h.UseFlakySinks();
    h.state.Load(16, 1, 8000, frames, Value);
    engine = std::make_unique<WaveOutEngine>(h.Host());
    EXPECT_TRUE(engine->CreateSoundBuffer());
  }
  ServerPlayState& s() { return h.state.State(); }
};

TEST(WaveOutEngine, QueuesEachSegmentAsTheDeviceStartsOnTheLastOne) {
  WaveOutRig rig(72'000);  // 9 s at 8000 Hz: 32,000 + 32,000 + 8,000
  ASSERT_TRUE(rig.engine->PlayMe());
  // One segment is 32,000 frames; the second is queued only at the first poll, 40 ms or 320 frames
  // into the play.
  EXPECT_EQ(rig.engine->Device().Queued(), 32'000);
  rig.h.Advance(40);
  EXPECT_EQ(rig.engine->Device().Queued(), 64'000 - 320);
  rig.h.Advance(4000);
  // At 4040 ms the device has played 32,320 frames, so it is on segment 2 and the last 8000 frames
  // are queued.
  EXPECT_EQ(rig.engine->Device().Queued(), 72'000 - 32'320);
  EXPECT_TRUE(rig.s().EndOfData);
  std::int32_t last = 0;
  // 6 s more in steps of 40 ms take the play past its end at 9 s, and the position may not step
  // back on the way.
  for (int i = 0; i < 150; ++i) {
    rig.h.Advance(40);
    EXPECT_GE(rig.s().Position, last);
    last = rig.s().Position;
  }
  EXPECT_EQ(last, 72'000);
  EXPECT_TRUE(rig.h.Said("Play Done"));
  ExpectHeard(rig.h.Heard(), Sound(1, 72'000, 1), 8000 / 5);
}

TEST(WaveOutEngine, AShortWaveEndsTwoPollsAfterItsSoundAndAFortyMillisecondTimer) {
  WaveOutRig rig(24'000);  // 3 s
  ASSERT_TRUE(rig.engine->PlayMe());
  EXPECT_TRUE(rig.s().EndOfData);
  rig.h.Advance(3200);
  // The sound ends at 3000 ms; the end is told two steps of 40 ms later.
  EXPECT_EQ(rig.h.WhenSaid("Play Done"), 3080);
  ExpectHeard(rig.h.Heard(), Sound(1, 24'000, 1), 8000 / 5);
}

TEST(WaveOutEngine, APauseGoesOnAtTheSamePositionWithoutAnotherFill) {
  WaveOutRig rig(72'000);
  ASSERT_TRUE(rig.engine->PlayMe());
  rig.h.Advance(1000);
  rig.engine->PlayPause();
  // StartPos is where the next fill reads; if going on filled again, it would move and a segment
  // would be queued too early.
  const std::int32_t next = rig.s().StartPos;
  rig.engine->UpdatePlayPosition();
  EXPECT_EQ(rig.s().Position, 8000);
  rig.h.Advance(3000);
  rig.engine->PlayContinue();
  EXPECT_EQ(rig.s().StartPos, next);
  rig.h.Advance(1000);
  EXPECT_EQ(rig.s().Position, 16'000);
  rig.s().TempoFor = 2.0f;  // ignored by this engine
  rig.h.Advance(8000);
  EXPECT_TRUE(rig.h.Said("Play Done"));
  ExpectHeard(rig.h.Heard(), Sound(1, 72'000, 1), 8000 / 5);
}

TEST(WaveOutEngine, ASegmentTheDeviceRefusedIsQueuedAgainNotSkipped) {
  WaveOutRig rig(72'000, /*flaky=*/true);
  // The device is lost at the poll that sees it start on segment 2, until
  // 4.5 s: the refill of segment 3 (samples 64,001 .. 72,000) is refused
  // until it comes back.
  rig.h.lastFlaky->downFromMs = 4040;
  rig.h.lastFlaky->downUntilMs = 4500;
  ASSERT_TRUE(rig.engine->PlayMe());
  rig.h.Advance(4100);
  EXPECT_EQ(rig.s().StartPos, 64'001) << "the refused fill was taken back";
  EXPECT_EQ(rig.s().Position, 32'320);
  rig.h.Advance(6000);
  EXPECT_TRUE(rig.h.Said("Play Done"));
  // Every sample is heard once, in order: nothing skipped, nothing repeated.
  ExpectHeard(rig.h.Heard(), Sound(1, 72'000, 1), 8000 / 5);
}

}  // namespace
}  // namespace playdll::testing
