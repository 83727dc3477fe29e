/*
 * Checks how wave samples are copied into the two-segment play buffer, and the sizes and tempo
 * limits that go with it. StateFixture loads a wave from a sample function, a test sets StartPos
 * and perhaps Direction, and each FillPlaySegment call fills one segment and moves StartPos on by
 * the frames it copied. Successive fills therefore depend on the state the previous one left, and
 * the tests alternate segments 1 and 2 as playback would.
 */
#include "PlayDll/fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PlayDll/tests/state_fixture.h"

namespace playdll::testing {
namespace {

// The sign tells the channels apart, so swapped channels show up. The modulo keeps values within
// 16 bits: sample 64,001 gives 4,001 on channel 1 and -4,001 on channel 2.
std::int16_t Ramp(int channel, std::int32_t p) {
  return static_cast<std::int16_t>(channel == 1 ? p % 30000 : -(p % 30000));
}

TEST(FillPlaySegment, ATenSecondWaveFillsTwoFullSegmentsAShortOneAndThenNothing) {
  StateFixture f;
  f.Load(16, 1, 8000, 80'000, Ramp);
  ServerPlayState& s = f.State();
  s.StartPos = 1;
  struct Step {
    int segment;
    bool result;
    std::int32_t filled, endMs, startPosAfter;
  };
  // StartPos counts from 1 and ends one past the last sample, at 80,001. EndMs stays 0 while a
  // segment is full; for the short one it is 16,000 * 1000 / 8000 + 1 = 2001, and with nothing
  // left to copy just the 1 remains.
  for (const Step& step : {Step{1, true, 32'000, 0, 32'001}, Step{2, true, 32'000, 0, 64'001},
                           Step{1, true, 16'000, 2001, 80'001}, Step{2, false, 0, 1, 80'001}}) {
    SCOPED_TRACE(step.startPosAfter);
    EXPECT_EQ(FillPlaySegment(s, step.segment), step.result);
    EXPECT_EQ(s.FilledFrames, step.filled);
    EXPECT_EQ(s.EndMs, step.endMs);
    EXPECT_EQ(s.StartPos, step.startPosAfter);
    EXPECT_EQ(s.ValidBytes, 2 * step.filled);
  }
  // The third fill: samples 64,001 .. 80,000 in segment 1, silence after.
  EXPECT_EQ(s.PlayBuffer[0], Ramp(1, 64'001));
  EXPECT_EQ(s.PlayBuffer[15'999], Ramp(1, 80'000));
  EXPECT_EQ(s.PlayBuffer[16'000], 0);
  EXPECT_EQ(s.PlayBuffer[31'999], 0);
}

TEST(FillPlaySegment, AReverseFillWritesTheRunBackwardsAndSilenceAfterIt) {
  StateFixture f;
  f.Load(16, 1, 8000, 5, [](int, std::int32_t p) { return static_cast<std::int16_t>(p); });
  ServerPlayState& s = f.State();
  s.Direction = -1;
  s.StartPos = 1;
  ASSERT_TRUE(FillPlaySegment(s, 1));
  EXPECT_EQ(std::vector<std::int16_t>(s.PlayBuffer.begin(), s.PlayBuffer.begin() + 7),
            (std::vector<std::int16_t>{5, 4, 3, 2, 1, 0, 0}));
  // Reverse runs go on from where the last one stopped, counted from the end.
  StateFixture g;
  // A rate of 1 makes a four-second segment only 4 frames long, so ten samples take three fills.
  // StartPos goes 1, 5, 9, and the first sample of each run is 10 + 1 - StartPos: 10, 6, then 2.
  g.Load(16, 1, 1, 10, [](int, std::int32_t p) { return static_cast<std::int16_t>(p); });
  ServerPlayState& t = g.State();
  t.Direction = -1;
  t.StartPos = 1;
  ASSERT_EQ(t.SegmentFrames, 4);
  ASSERT_TRUE(FillPlaySegment(t, 1));
  ASSERT_TRUE(FillPlaySegment(t, 2));
  EXPECT_EQ(t.PlayBuffer, (std::vector<std::int16_t>{10, 9, 8, 7, 6, 5, 4, 3}));
  ASSERT_TRUE(FillPlaySegment(t, 1));
  EXPECT_EQ(t.FilledFrames, 2);
  EXPECT_EQ(std::vector<std::int16_t>(t.PlayBuffer.begin(), t.PlayBuffer.begin() + 4),
            (std::vector<std::int16_t>{2, 1, 0, 0}));
}

TEST(FillPlaySegment, EightBitSamplesAreWidenedAndStereoIsInterleaved) {
  StateFixture f;
  f.Load(8, 2, 8000, 3,
         [](int c, std::int32_t) { return static_cast<std::int16_t>(c == 1 ? -1 : 127); });
  ServerPlayState& s = f.State();
  s.StartPos = 1;
  ASSERT_TRUE(FillPlaySegment(s, 1));
  // Widening multiplies by 256: -1 becomes -256 and 127 becomes 32,512. The output is 16-bit
  // whatever the source, so 3 stereo frames make 3 * 2 * 2 = 12 valid bytes.
  EXPECT_EQ(s.PlayBuffer[0], -256);
  EXPECT_EQ(s.PlayBuffer[1], 32'512);
  EXPECT_EQ(s.ValidBytes, 12);
}

TEST(FillPlaySegment, ASegmentTwoFillLeavesSegmentOneAlone) {
  StateFixture f;
  // At 2 frames a second a segment holds 8 stereo frames, or 16 samples. Segment 2 therefore
  // begins at index 16 with frame 9.
  f.Load(16, 2, 2, 20, Ramp);
  ServerPlayState& s = f.State();
  ASSERT_EQ(s.SegmentSamples, 16);
  s.StartPos = 1;
  ASSERT_TRUE(FillPlaySegment(s, 1));
  const std::vector<std::int16_t> first(s.PlayBuffer.begin(), s.PlayBuffer.begin() + 16);
  ASSERT_TRUE(FillPlaySegment(s, 2));
  EXPECT_EQ(std::vector<std::int16_t>(s.PlayBuffer.begin(), s.PlayBuffer.begin() + 16), first);
  EXPECT_EQ(s.PlayBuffer[16], Ramp(1, 9));
  EXPECT_EQ(s.PlayBuffer[17], Ramp(2, 9));
}

TEST(FillPlaySegment, TheLastSampleAloneIsARunOfOne) {
  StateFixture f;
  f.Load(16, 1, 44'100, 1000, Ramp);
  ServerPlayState& s = f.State();
  // StartPos equal to the sample count is still a valid start; only a position beyond it has
  // nothing to play.
  s.StartPos = 1000;
  ASSERT_TRUE(FillPlaySegment(s, 1));
  EXPECT_EQ(s.FilledFrames, 1);
  EXPECT_EQ(s.EndMs, 1);  // 1000 / 44100 + 1 = 1.02, rounded
  EXPECT_EQ(s.PlayBuffer[0], Ramp(1, 1000));
}

TEST(PlayGeometry, FourSecondSegmentsOfSixteenBitOutput) {
  StateFixture f;
  ServerPlayState& s = f.State();
  s.WaveRate = 44'100;
  s.WaveChannels = 2;
  // 44,100 * 4 = 176,400 frames in a segment, and the buffer holds two. A stereo frame takes 4
  // bytes, which gives 705,600 bytes for each half.
  SetGeometry(s);
  EXPECT_EQ(s.SegmentFrames, 176'400);
  EXPECT_EQ(s.BufferFrames, 352'800);
  EXPECT_EQ(s.HalfBytes, 705'600);
  EXPECT_EQ(s.BufferBytes, 1'411'200);
}

TEST(PlayTempo, IsHeldWithinOneHundredAndOneHundredThousandSamplesASecond) {
  struct Case {
    float value;
    std::int32_t rate;
    float expected;
  };
  // The limits apply to tempo times rate: 0.001 * 22,050 is about 22 samples a second, so it is
  // raised to 100 / 22,050. Zero and negative tempos end at the same lower limit, and infinity at
  // 8000 comes down to 100,000 / 8000 = 12.5. With a rate of 0 no limit can be worked out, so the
  // value passes unchanged.
  for (const Case& c :
       {Case{0.001f, 22'050, static_cast<float>(100.0 / 22'050)},
        Case{10.0f, 44'100, static_cast<float>(100'000.0 / 44'100)}, Case{0.5f, 44'100, 0.5f},
        Case{0.0f, 44'100, static_cast<float>(100.0 / 44'100)},
        Case{-2.0f, 8000, static_cast<float>(100.0 / 8000)},
        Case{std::numeric_limits<float>::infinity(), 8000, 12.5f}, Case{0.0f, 0, 0.0f},
        Case{0.001f, 0, 0.001f}}) {
    SCOPED_TRACE(::testing::Message() << c.value << " at " << c.rate);
    EXPECT_FLOAT_EQ(ClampTempo(c.value, c.rate, 1.0f), c.expected);
  }
  // Not a number: the tempo stays what it was.
  EXPECT_FLOAT_EQ(ClampTempo(std::nanf(""), 44'100, 0.75f), 0.75f);
}

}  // namespace
}  // namespace playdll::testing
