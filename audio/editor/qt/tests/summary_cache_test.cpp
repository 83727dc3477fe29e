// The wave views' peak cache through edits and undo. This binary runs with
// the address sanitizer's quarantine off, so the storage of a freed block is
// handed out again at once, as the allocator of a release build does: a
// cache keyed by where a block's samples lie would show an undone effect's
// peaks for the next one.
#include <gtest/gtest.h>

#include "audio/editor/core/edit_commands.h"
#include "audio/editor/core/effects.h"
#include "audio/editor/qt/tests/editor_fixture.h"
#include "audio/editor/qt/wave_summary.h"

extern "C" const char* __asan_default_options() { return "quarantine_size_mb=0"; }

namespace audio::editor {
namespace {

using testing::DocShape;
using testing::EditorDocument;

// Peaks as the kept cache shows them, and as a new cache reads them now.
void ExpectCurrent(WaveSummary& kept, audio::FileMemoClass& doc, const char* after) {
  SCOPED_TRACE(after);
  const std::int32_t n = doc.WavWaveINos();
  constexpr int kWidth = 40;  // over 512 samples a column: the summaries draw
  const double pps = static_cast<double>(kWidth - 1) / n;
  WaveSummary fresh;
  const std::vector<ColumnPeak> shown = kept.Columns(doc, 1, 1, n, pps, kWidth);
  const std::vector<ColumnPeak> now = fresh.Columns(doc, 1, 1, n, pps, kWidth);
  ASSERT_EQ(shown.size(), now.size());
  for (std::size_t x = 0; x < now.size(); ++x) {
    EXPECT_EQ(shown[x].lo, now[x].lo) << "column " << x;
    EXPECT_EQ(shown[x].hi, now[x].hi) << "column " << x;
  }
}

TEST(WaveSummaryCache, PeaksFollowEveryEffectAndUndo) {
  EditorDocument d(DocShape{1, 8000, {3.0, 3.0}});
  EditorSession& s = d.Session();
  audio::FileMemoClass& doc = d.Doc();
  WaveSummary kept;
  ExpectCurrent(kept, doc, "opened");
  s.State().SelStartPos = 1;
  s.State().SelEndPos = 24000;
  // Enough rounds for the allocator to hand an undone effect's storage to a
  // later one.
  for (std::int32_t percent : {50, 200, 25, 150, 75, 120, 60, 180, 40, 110, 90, 130}) {
    ASSERT_TRUE(ChangeVolume(s, percent));
    ExpectCurrent(kept, doc, "a volume change");
    Undo(s);
    ExpectCurrent(kept, doc, "undone");
  }
}

}  // namespace
}  // namespace audio::editor
