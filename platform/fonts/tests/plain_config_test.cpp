// The one font match gives Calibri and Cambria the faces made with their
// metrics itself, also where the desktop's configuration names no
// substitute for them: this binary runs with a configuration of the
// installed fonts alone, set before the match is first asked.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/fonts/match.h"

namespace plx::fonts {
namespace {

const bool kPlainConfiguration = [] {
  return setenv("FONTCONFIG_FILE", PLX_PLAIN_FONTS_CONF, 1) == 0;
}();

TEST(MatchFaceWithoutAliases, MetricTwinsStandForTheFacesDecksName) {
  ASSERT_TRUE(kPlainConfiguration);
  struct Case {
    const char* name;
    int weight;
    bool italic;
    const char* family;
  } cases[] = {
      {"Calibri", 400, false, "Carlito"},
      {"Calibri", 700, true, "Carlito"},
      {"CALIBRI LIGHT", 400, false, "Carlito"},
      {"Cambria", 400, true, "Caladea"},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchFace(c.name, c.weight, c.italic).family, c.family) << c.name;
  EXPECT_NE(MatchFace("Calibri", 700, true).file, MatchFace("Calibri", 400, false).file)
      << "the twin's own bold italic";
}

}  // namespace
}  // namespace plx::fonts
