// The playback server judged as a listener: the known document (440 Hz on
// the left, 660 Hz on the right, a second of silence) played through the
// server program and the virtual-clock sink, and what was heard checked
// sample by sample and by ear (a Goertzel filter per 50 ms), with the
// positions the server reported, in both engines.
#include <gtest/gtest.h>

#include "PlayDll/tests/server_fixture.h"

namespace playdll::testing {
namespace {

// One stretch of what should be heard: count samples of the document from
// sample `first`, forward (+1) or backwards (-1).
struct Stretch {
  std::int32_t first;
  std::int32_t count;
  int direction;
};

std::vector<std::int16_t> Expected(const ToneDocument& doc, const std::vector<Stretch>& plan) {
  std::vector<std::int16_t> out;
  for (const Stretch& s : plan)
    for (std::int32_t i = 0; i < s.count; ++i) {
      const std::int32_t p = s.first + s.direction * i;
      out.push_back(doc.At(1, p));
      out.push_back(doc.At(2, p));
    }
  return out;
}

// What was heard is the plan, then silence only (at most `tailMs` of it).
void ExpectHeard(const ToneDocument& doc, const std::vector<std::int16_t>& heard,
                 const std::vector<Stretch>& plan, int tailMs) {
  const std::vector<std::int16_t> expected = Expected(doc, plan);
  ASSERT_GE(heard.size(), expected.size()) << "less was heard than was played";
  for (std::size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(heard[i], expected[i]) << "frame " << i / 2 << (i % 2 ? " right" : " left");
  for (std::size_t i = expected.size(); i < heard.size(); ++i)
    ASSERT_EQ(heard[i], 0) << "sound after the end, frame " << i / 2;
  EXPECT_LE((heard.size() - expected.size()) / 2,
            static_cast<std::size_t>(doc.Rate() * tailMs / 1000));
}

// By ear: each 50 ms of what was heard is the tone pair or silence, as the
// document's timeline says (stretches that straddle a boundary are skipped).
void ExpectToneAndSilenceWhereTheyBelong(const ToneDocument& doc,
                                         const std::vector<std::int16_t>& heard,
                                         const std::vector<Stretch>& plan) {
  const int window = doc.Rate() / 20;
  std::vector<std::int32_t> source;  // document sample of every heard frame
  for (const Stretch& s : plan)
    for (std::int32_t i = 0; i < s.count; ++i) source.push_back(s.first + s.direction * i);
  int tones = 0, silences = 0;
  for (std::size_t w = 0; (w + 1) * window <= source.size(); ++w) {
    std::vector<std::int16_t> l, r;
    bool inGap = false, inTone = false;
    for (std::size_t i = w * window; i < (w + 1) * window; ++i) {
      l.push_back(heard[2 * i]);
      r.push_back(heard[2 * i + 1]);
      const bool gap = source[i] >= doc.GapFirst() && source[i] <= doc.GapLast();
      (gap ? inGap : inTone) = true;
    }
    if (inGap && inTone) continue;
    const double ms = 1000.0 * w * window / doc.Rate();
    if (inGap) {
      EXPECT_LT(Listen::Rms(l) + Listen::Rms(r), 1.0) << "sound in the silence at " << ms << " ms";
      ++silences;
    } else {
      const int rate = doc.Rate();
      EXPECT_GT(Listen::Power(l, 440, rate), 100 * Listen::Power(l, 660, rate)) << ms << " ms";
      EXPECT_GT(Listen::Power(r, 660, rate), 100 * Listen::Power(r, 440, rate)) << ms << " ms";
      EXPECT_GT(Listen::Rms(l), 2000) << "the left tone is missing at " << ms << " ms";
      ++tones;
    }
  }
  EXPECT_GT(tones, 0);
  EXPECT_GT(silences, 0) << "the plan never crossed the silence";
}

class Listener : public ::testing::TestWithParam<std::string> {
 protected:
  // Both engines keep their positions exact at whole 40 ms steps (the
  // wave-out engine reads them at its 40 ms poll).
  int Engine() const { return GetParam() == "waveout" ? 2 : 1; }
  // Silence after the end: the stream engine's end timer runs 2 ms past the
  // sound; the wave-out engine sees the end at its second poll and stops 40
  // ms after.
  int TailMs() const { return GetParam() == "waveout" ? 130 : 4; }
};

TEST_P(Listener, TheDocumentIsHeardForwardWithItsSilenceAndPositionsFollowIt) {
  ToneDocument doc;
  ASSERT_EQ(doc.Frames(), 441'000);
  // The copy names block files, spans of the track file and silence.
  const std::vector<int> kinds = doc.KindsSent();
  for (int kind : {3, 4, 5})
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << "kind " << kind;
  ServerFixture server(GetParam());
  ASSERT_EQ(server.SwitchOn(doc), Engine());
  server.Load(doc);
  ASSERT_EQ(server.Client().PlayAgain(), S_OK);
  EXPECT_EQ(server.State(), 1);
  for (int second = 1; second <= 10; ++second) {
    server.Advance(1000);
    if (second < 10) {
      EXPECT_EQ(server.Position(), 44'100 * second) << "after " << second << " s";
    }
  }
  server.Advance(200);
  EXPECT_EQ(server.State(), 0);
  EXPECT_EQ(server.Events().Said(), (std::vector<std::string>{"Writing to Play Buffer", "Stopped",
                                                              "Done", "Playing", "Play Done"}));
  const std::vector<Stretch> plan{{1, doc.Frames(), 1}};
  const std::vector<std::int16_t> heard = server.HeardSamples();
  ExpectHeard(doc, heard, plan, TailMs());
  ExpectToneAndSilenceWhereTheyBelong(doc, heard, plan);
}

TEST_P(Listener, BackwardsTheSilenceComesLate) {
  ToneDocument doc;
  ServerFixture server(GetParam());
  ASSERT_EQ(server.SwitchOn(doc), Engine());
  server.Load(doc);
  ASSERT_EQ(server.Client().PlayAgainRev(), S_OK);
  server.Advance(2000);
  // Backwards, a position is the sample last heard.
  EXPECT_EQ(server.Position(), doc.Frames() - 88'200 + 1);
  server.Advance(8200);
  EXPECT_TRUE(server.Events().Saw("Play Done"));
  const std::vector<Stretch> plan{{doc.Frames(), doc.Frames(), -1}};
  const std::vector<std::int16_t> heard = server.HeardSamples();
  ExpectHeard(doc, heard, plan, TailMs());
  ExpectToneAndSilenceWhereTheyBelong(doc, heard, plan);
}

TEST_P(Listener, APauseAUTurnAndSeeksAreHeardAsTheEditorAskedForThem) {
  ToneDocument doc;
  ServerFixture server(GetParam());
  ASSERT_EQ(server.SwitchOn(doc), Engine());
  server.Load(doc);
  ASSERT_EQ(server.Client().PlayAgain(), S_OK);
  // Not on a 40 ms step: the position is read from the device when asked.
  server.Advance(1010);
  EXPECT_EQ(server.Position(), 44'541);

  // A pause: nothing is heard and the position holds.
  ASSERT_EQ(server.Client().PlayPause(), S_OK);
  EXPECT_EQ(server.State(), 3);
  server.Advance(400);
  EXPECT_EQ(server.Position(), 44'541);
  ASSERT_EQ(server.Client().PlayContinue(), S_OK);
  EXPECT_EQ(server.State(), 1);
  server.Advance(1000);
  EXPECT_EQ(server.Position(), 88'641);

  // A U-turn: back from the sample last heard.
  ASSERT_EQ(server.Client().PlayUTurn(), S_OK);
  server.Advance(1000);
  EXPECT_EQ(server.Position(), 88'641 - 44'100 + 1);

  // A seek forward, then one backwards from inside the silence to the start.
  ASSERT_EQ(server.Client().PlayAtPos(300'000), S_OK);
  server.Advance(1000);
  EXPECT_EQ(server.Position(), 300'000 - 1 + 44'100);
  ASSERT_EQ(server.Client().PlayAtPosRev(150'000), S_OK);
  server.Advance(600);
  EXPECT_EQ(server.Position(), 150'000 - 26'460 + 1);
  server.Advance(3000);
  EXPECT_TRUE(server.Events().Saw("Play Done"));

  const std::vector<Stretch> plan{{1, 44'541, 1},
                                  {44'542, 44'100, 1},
                                  {88'641, 44'100, -1},
                                  {300'000, 44'100, 1},
                                  {150'000, 150'000, -1}};
  const std::vector<std::int16_t> heard = server.HeardSamples();
  ExpectHeard(doc, heard, plan, TailMs());
  ExpectToneAndSilenceWhereTheyBelong(doc, heard, plan);
}

TEST_P(Listener, WithLoopOnTheDocumentIsHeardAgainFromItsFirstSample) {
  ToneDocument doc({.toneSeconds = 0.6, .gapAt = 0.2, .gapSeconds = 0.2});
  ServerFixture server(GetParam());
  ASSERT_EQ(server.SwitchOn(doc), Engine());
  ASSERT_EQ(server.Client().LoopPlayON(true), S_OK);
  server.Load(doc);
  server.Events().events.clear();
  ASSERT_EQ(server.Client().PlayAgain(), S_OK);
  EXPECT_EQ(server.State(), 2);
  // Two plays of 0.8 s and their restarts, then loop off: the third play,
  // under way, is the last.
  server.Advance(2200);
  ASSERT_EQ(server.Client().LoopPlayON(false), S_OK);
  server.Advance(1200);
  EXPECT_EQ(server.State(), 0);
  EXPECT_EQ(server.Events().Said(),
            (std::vector<std::string>{"Playing Loop", "Playing Loop", "Playing Loop1",
                                      "Playing Loop", "Playing Loop2", "Play Done"}));

  // What was heard: the whole document three times, each from its first
  // sample, with at most the engine's end time of silence between them.
  const std::vector<std::int16_t> heard = server.HeardSamples();
  const std::vector<std::int16_t> once = Expected(doc, {{1, doc.Frames(), 1}});
  const std::size_t tail = static_cast<std::size_t>(doc.Rate() * TailMs() / 1000) * 2;
  std::size_t at = 0;
  for (int play = 1; play <= 3; ++play) {
    SCOPED_TRACE("play " + std::to_string(play));
    // Silence up to where the document starts again.
    auto startsAt = [&](std::size_t i) {
      return i + once.size() <= heard.size() &&
             std::equal(once.begin(), once.end(), heard.begin() + static_cast<std::ptrdiff_t>(i));
    };
    std::size_t start = at;
    while (start <= at + tail && !startsAt(start)) start += 2;
    ASSERT_LE(start, at + tail) << "the document was not heard again from its first sample";
    for (std::size_t i = at; i < start; ++i) ASSERT_EQ(heard[i], 0) << "frame " << i / 2;
    at = start + once.size();
  }
  for (std::size_t i = at; i < heard.size(); ++i) ASSERT_EQ(heard[i], 0) << "frame " << i / 2;
  EXPECT_LE(heard.size() - at, tail);
}

INSTANTIATE_TEST_SUITE_P(Engines, Listener, ::testing::Values("stream", "waveout"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace playdll::testing
