/*
 * Checks the peaks drawn for a wave view, the lowest and highest sample of each pixel column,
 * against peaks computed straight from the samples. Expected computes the reference, and
 * ExpectClose compares where summaries of sample chunks may spill slightly into a neighbouring
 * column. Close views are compared exactly instead, as they are read sample by sample. Made()
 * counts the summaries built so far, which shows whether a redraw or an edit reused the earlier
 * ones.
 */
#include "audio/editor/qt/wave_summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio/editor/qt/tests/editor_fixture.h"

namespace audio::editor {
namespace {

using testing::DocShape;
using testing::EditorDocument;

// The peaks of every column, computed from the samples one by one.
std::vector<ColumnPeak> Expected(const std::vector<std::int16_t>& s, std::int32_t start,
                                 std::int32_t length, double pps, int width) {
  std::vector<ColumnPeak> out(static_cast<std::size_t>(width));
  // Positions count from 1, and start + length is itself included: with length samples spread over
  // width - 1 pixels, that position falls on the last column. For start 1 and length n it would be
  // n + 1, so it is cut to the sample count.
  const std::int64_t last = std::min<std::int64_t>(start + static_cast<std::int64_t>(length), s.size());
  for (std::int64_t p = start; p <= last; ++p) {
    const long x = std::lround((p - start) * pps);
    if (x < 0 || x >= width) continue;
    ColumnPeak& c = out[static_cast<std::size_t>(x)];
    const std::int16_t v = s[static_cast<std::size_t>(p - 1)];
    // The first sample of a column sets both peaks. Starting from 0 would give a wrong peak to a
    // column whose samples are all above or all below zero.
    c.lo = c.any ? std::min(c.lo, v) : v;
    c.hi = c.any ? std::max(c.hi, v) : v;
    c.any = true;
  }
  return out;
}

// A column shows at least its own samples' peaks and nothing beyond its
// neighbours' (a summary's chunk reaches less than one column across).
void ExpectClose(const std::vector<ColumnPeak>& got, const std::vector<ColumnPeak>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t x = 0; x < got.size(); ++x) {
    ASSERT_EQ(got[x].any, want[x].any) << x;
    if (!want[x].any) continue;
    // The drawn peaks may be wider than the true ones but never narrower, so no spike gets lost.
    EXPECT_LE(got[x].lo, want[x].lo) << x;
    EXPECT_GE(got[x].hi, want[x].hi) << x;
    std::int16_t lo = want[x].lo, hi = want[x].hi;
    // At x = 0, x - 1 wraps to the largest size_t, and the bounds check below drops it just like
    // the column past the end.
    for (std::size_t k : {x - 1, x + 1})
      if (k < want.size() && want[k].any) {
        lo = std::min(lo, want[k].lo);
        hi = std::max(hi, want[k].hi);
      }
    EXPECT_GE(got[x].lo, lo) << x;
    EXPECT_LE(got[x].hi, hi) << x;
  }
}

TEST(WaveSummary, ColumnsHoldTheSmallestAndLargestSampleOfEveryBlockKind) {
  EditorDocument d(DocShape{2, 8000, {4.0, 3.0, 2.0}});
  audio::FileMemoClass& doc = d.Doc();
  // Silence in the middle of slide 2, and a louder stretch held in memory.
  audio::BlockCarrBuffClass quietL(d.Store()), quietR(d.Store());
  quietL.ReDimSize(8000);
  quietR.ReDimSize(8000);
  ASSERT_TRUE(doc.WaveDataInsert(d.SlideStart(2) + 4000, 0, quietL, quietR, "Insert Silence", true));
  audio::BlockCarrBuffClass l(d.Store()), r(d.Store());
  doc.WaveCollectData(1000, 3000, 0, l, r);
  // Neighbouring samples alternate between the two values, so a column inside the stretch has both
  // as its peaks. Only l is changed; r goes back as it was read, which is why channel 2 stays
  // quieter below.
  for (std::int32_t p = 1; p <= l.WaveINos(); ++p) l.WaveLR(p, static_cast<std::int16_t>(p % 2 ? 30000 : -31000));
  ASSERT_TRUE(doc.WaveDataReplace(1000, 0, l, r, "Louder", true));

  for (int channel : {1, 2}) {
    const std::vector<std::int16_t> s = d.Samples(channel);
    WaveSummary summary;
    const std::int32_t n = doc.WavWaveINos();
    const int width = 100;  // 890 samples a column: drawn from the summaries
    const double pps = (width - 1) / static_cast<double>(n);
    const std::vector<ColumnPeak> got = summary.Columns(doc, channel, 1, n, pps, width);
    ExpectClose(got, Expected(s, 1, n, pps, width));
    // The loud stretch (left channel) and the silence are where they lie.
    const auto loud = static_cast<std::size_t>(std::lround(2000 * pps));
    if (channel == 1) {
      EXPECT_EQ(got[loud].hi, 30000);
      EXPECT_EQ(got[loud].lo, -31000);
    } else {
      EXPECT_LT(got[loud].hi, 30000);
    }
    // The silence starts 4,000 samples into slide 2 and lasts 8,000, so this is its middle,
    // several columns away from sound on both sides. The peaks can therefore be exactly 0.
    const auto quiet = static_cast<std::size_t>(std::lround((d.SlideStart(2) + 8000) * pps));
    EXPECT_EQ(got[quiet].lo, 0);
    EXPECT_EQ(got[quiet].hi, 0);
  }
}

TEST(WaveSummary, ZoomedInViewsAreReadSampleBySample) {
  EditorDocument d(DocShape{1, 8000, {1.0}});
  const std::vector<std::int16_t> s = d.Samples(1);
  WaveSummary summary;
  const int width = 400;
  const std::int32_t start = 3001, length = 200;
  // 399 / 200 is 1.995 columns a sample, so about every second column holds no sample. Those must
  // come back with any unset, as in the reference.
  const double pps = (width - 1) / static_cast<double>(length);
  const std::vector<ColumnPeak> got = summary.Columns(d.Doc(), 1, start, length, pps, width);
  const std::vector<ColumnPeak> want = Expected(s, start, length, pps, width);
  for (std::size_t x = 0; x < got.size(); ++x) {
    EXPECT_EQ(got[x].any, want[x].any) << x;
    EXPECT_EQ(got[x].lo, want[x].lo) << x;
    EXPECT_EQ(got[x].hi, want[x].hi) << x;
  }
  EXPECT_EQ(summary.Made(), 0u) << "no summary for a view this close";
}

TEST(WaveSummary, AnEditRecomputesOnlyTheBlocksItSplit) {
  EditorDocument d(DocShape{1, 8000, {3.0, 3.0, 3.0}});
  audio::FileMemoClass& doc = d.Doc();
  WaveSummary summary;
  const int width = 100;
  auto draw = [&] {
    // Read anew for each drawing, because the deletion below shortens the document and so changes
    // the scale.
    const std::int32_t n = doc.WavWaveINos();
    return summary.Columns(doc, 1, 1, n, (width - 1) / static_cast<double>(n), width);
  };
  draw();
  const std::size_t first = summary.Made();
  // The first drawing makes one summary for each block of the drawn left channel.
  EXPECT_EQ(first, doc.LeftBlocks().size());
  draw();
  EXPECT_EQ(summary.Made(), first) << "a second redraw reads nothing";
  ASSERT_TRUE(doc.WaveDataDelete(d.SlideStart(2) + 100, 1, 50, "Delete", true));
  const std::vector<ColumnPeak> after = draw();
  // Made() keeps counting up, so the limit is the first total plus two.
  EXPECT_LE(summary.Made(), first + 2) << "only the split block's halves are new";
  const std::vector<std::int16_t> s = d.Samples(1);
  const std::int32_t n = doc.WavWaveINos();
  // The blocks behind the cut now lie 50 samples earlier, so their reused summaries must be drawn
  // at the new positions.
  ExpectClose(after, Expected(s, 1, n, (width - 1) / static_cast<double>(n), width));
}

}  // namespace
}  // namespace audio::editor
