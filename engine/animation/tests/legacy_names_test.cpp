// The older animation model's entry effects, as presentation.xml names them,
// played through the dispatch.
#include <gtest/gtest.h>

#include <set>

#include "engine/animation/tests/effect_world.h"
#include "engine/export/entry_effects.h"

namespace tsy::testing {
namespace {

// Collects the distinct names the entry-effect table gives for codes -2 to 8192, then plays each
// as an entrance and as an exit in a fresh EffectWorld, so that no sprite state or logged call
// carries over between runs.
TEST(LegacyNamesTest, EveryEntryEffectNamePlaysThroughTheDispatch) {
  std::set<std::string> names;
  for (std::int32_t code = -2; code <= 8192; ++code) {
    const std::string name = GetEntryEffectName(code, true);
    if (name != "No transition") names.insert(name);
  }
  ASSERT_GE(names.size(), 90u) << "the table of entry-effect names";
  for (const std::string& name : names) {
    for (bool entrance : {true, false}) {
      EffectWorld w;
      w.Add("Box", 1000, 2000, 400, 200);
      w.Play(name, "Box", 10, entrance, -2, "");
      const std::string what = name + (entrance ? " in" : " out");
      // The streamed text is evaluated only when the check fails, so Messages()[0] is not read
      // from an empty list.
      EXPECT_TRUE(w.Messages().empty()) << what << ": " << w.Messages()[0];
      EXPECT_FALSE(w.Calls().empty()) << what;
      EXPECT_EQ(w.State("Box"), entrance ? "1" : "0") << what;
    }
  }
}

}  // namespace
}  // namespace tsy::testing
