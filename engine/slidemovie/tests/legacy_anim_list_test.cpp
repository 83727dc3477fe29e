/*
 * Checks how AddSpriteToAnimList fills in the placeholder steps of a slide's legacy animation
 * list. Two lists in state_ run in parallel: BuildOrderList holds shape names still waiting for a
 * sprite, AnimationList the step at the same index. A test builds its shapes, calls Prepare to
 * fill both lists, then calls Add in the order the sprites would be made. A taken step shows as
 * "*" in the first list and as a sprite name, time and effect in the second.
 */
#include "engine/slidemovie/legacy_anim_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/slidemovie/tests/timing_fixture.h"
#include "engine/support/slide_helpers.h"

namespace tsy {
namespace {

using testing::TimingTest;

// A few entry-effect names, as the presentation export names them.
std::string EntryEffectName(std::int32_t effect, ppt::Shape&) {
  switch (effect) {
    case ppt::ppEffectFlyFromLeft:
      return "Fly From Left";
    case ppt::ppEffectCut:
      return "Appear";
    default:
      return "No transition";
  }
}

class LegacyListTest : public TimingTest {
 protected:
  // A 97/2000 slide before its shapes are built: the build order of the
  // slide and one placeholder entry per step.
  void Prepare(ppt::Slide& slide) {
    // The shapes and their animation settings must be complete before this call, since the order
    // is read once and later changes to the slide do not reach the lists.
    const auto order = GetAnimationOrder(slide);
    ASSERT_TRUE(order);
    state_.BuildOrderList.clear();
    state_.AnimationList.clear();
    for (const BuildStep& step : *order) {
      state_.BuildOrderList.push_back(step.shape);
      AnimationStep placeholder;
      // A recognisable value: the first test expects -2 again after Add, which shows that filling
      // a step leaves its speed alone.
      placeholder.speed = -2;
      placeholder.afterEffect = step.afterEffect;
      placeholder.dimColor = step.dimColor;
      state_.AnimationList.push_back(placeholder);
    }
  }
  // The new shape becomes the builder's current one, so a b.Tag right after this call lands on it.
  // With text, each first-level paragraph gets its own step and the background none: "a\rb\rc"
  // gives three entries of the same name. Without text the shape itself is the single step.
  ppt::Shape& Animated(ppt::PresentationBuilder& b, const std::string& name, int order,
                       const std::string& text = {}) {
    b.Rect(0, 0, 5, 5).Name(name);
    if (!text.empty()) b.Text(text);
    auto& a = b.shape().AnimationSettings();
    a.Animate = true;
    a.AnimationOrder = order;
    a.AnimateBackground = text.empty();
    a.TextLevelEffect = ppt::ppAnimateByFirstLevel;
    a.EntryEffect = ppt::ppEffectFlyFromLeft;
    return b.shape();
  }
  void Add(ppt::Shape& shape, bool withWebObject = true) {
    AddSpriteToAnimList(state_, shape, withWebObject, EntryEffectName);
  }
  // Takes a pointer to member, so one helper can read any string field of the steps, in list order
  // rather than in the order of the Add calls.
  std::vector<std::string> Column(std::string AnimationStep::*field) const {
    std::vector<std::string> out;
    for (const AnimationStep& s : state_.AnimationList) out.push_back(s.*field);
    return out;
  }
};

TEST_F(LegacyListTest, EachCallTakesTheShapesNextStep) {
  auto b = Deck("9.0");
  b.Slide();
  ppt::Shape& logo = Animated(b, "Logo", 1);
  ppt::Shape& bullets = Animated(b, "Bullets", 2, "a\rb\rc");
  state_.ClickTimeList = {"1", "12.5", "x"};
  Prepare(b.slide());
  ASSERT_EQ(state_.BuildOrderList,
            (std::vector<std::string>{"Logo", "Bullets", "Bullets", "Bullets"}));

  state_.SpriteDepthOffset = 2;  // bullets: z 2, so Shape14, Shape15 as the text builder goes on
  // The offset is what tells the paragraphs' sprites apart: z 2 + 10 + offsets 2, 3 and 4 give
  // Shape14, Shape15 and Shape16.
  for (int i = 0; i < 3; ++i) {
    Add(bullets, i == 0);
    ++state_.SpriteDepthOffset;
  }
  // A fourth call for three paragraphs finds no entry named Bullets any more and must change
  // nothing.
  Add(bullets);
  state_.SpriteDepthOffset = 0;
  // Logo is added last but owns the first entry, so Shape11 (z 1 + 10 + 0) heads the column and
  // gets the first click time.
  Add(logo);
  EXPECT_EQ(state_.BuildOrderList, (std::vector<std::string>{"*", "*", "*", "*"}));
  EXPECT_EQ(Column(&AnimationStep::sprite),
            (std::vector<std::string>{"Shape11", "Shape14", "Shape15", "Shape16"}));
  EXPECT_EQ(Column(&AnimationStep::time), (std::vector<std::string>{"1", "12.5", "0", "0"}))
      << "a click that is not a number, and a step beyond the click times, start at 0";
  EXPECT_EQ(Column(&AnimationStep::effect), std::vector<std::string>(4, "Fly From Left"));
  for (const AnimationStep& s : state_.AnimationList) {
    EXPECT_EQ(s.speed, -2) << "the placeholder's duration stays";
    EXPECT_EQ(s.paragraphCount, 0);
  }
}

TEST_F(LegacyListTest, ShapesOfTheSameNameTakeTheStepsInOrder) {
  auto b = Deck("9.0");
  b.Slide();
  Animated(b, "Twin", 1);
  ppt::Shape& second = Animated(b, "Twin", 2);
  second.AnimationSettings().EntryEffect = ppt::ppEffectCut;
  Prepare(b.slide());
  // Steps are matched by name, not by shape: the second Twin takes the first entry. The sprite
  // number (z 2 + 10) and the effect still come from the shape that was passed in.
  Add(second);
  EXPECT_EQ(state_.BuildOrderList, (std::vector<std::string>{"*", "Twin"}));
  EXPECT_EQ(Column(&AnimationStep::sprite), (std::vector<std::string>{"Shape12", ""}));
  EXPECT_EQ(Column(&AnimationStep::effect), (std::vector<std::string>{"Appear", ""}));
}

// The script needs both conditions at once: a WOTRIGGER tag of "0" and a call made with
// withWebObject set. The four cases drop one condition at a time, with a missing tag counting like
// a trigger other than "0".
TEST_F(LegacyListTest, WebObjectCallOnlyWhenTheShapeOpensWithItsStep) {
  struct Case {
    const char* trigger;  // nullptr: no tag
    bool withWebObject;
    bool call;
  } cases[] = {{"0", true, true}, {"0", false, false}, {"1", true, false}, {nullptr, true, false}};
  for (const Case& c : cases) {
    auto b = Deck("9.0");
    b.Slide();
    ppt::Shape& web = Animated(b, "Web", 1);
    b.Tag("WOURL", "http://example.org/");
    if (c.trigger) b.Tag("WOTRIGGER", c.trigger);
    Prepare(b.slide());
    Add(web, c.withWebObject);
    const std::string& script = state_.AnimationList[0].script;
    // rfind with position 0 can match at the start alone, so this is a prefix test; the script's
    // further arguments are left open.
    EXPECT_EQ(script.rfind("_root.pptHyperMediaObject(\"http://example.org/\"", 0) == 0, c.call)
        << (c.trigger ? c.trigger : "none") << " " << c.withWebObject << ": " << script;
  }
}

TEST_F(LegacyListTest, UnreadableValuesKeepTheEntryInStep) {
  auto b = Deck("9.0");
  b.Slide();
  ppt::Shape& one = Animated(b, "One", 1);
  ppt::Shape& two = Animated(b, "Two", 2);
  state_.ClickTimeList = {"3", "4"};
  Prepare(b.slide());

  // With its z-order and settings unreadable, One still uses up its entry: no sprite name, the
  // effect "Appear", and its click time 3. Leaving the entry unmarked would let a later shape of
  // that name take it.
  app_->Faults().Fail("Shape.ZOrderPosition", &one);
  app_->Faults().Fail("Shape.AnimationSettings", &one);
  Add(one);
  // Without a name no entry can be matched, so Two's step stays untouched and the call after Clear
  // can still fill it.
  app_->Faults().Fail("Shape.Name", &two);
  Add(two);
  app_->Faults().Clear();
  EXPECT_EQ(state_.BuildOrderList, (std::vector<std::string>{"*", "Two"}));
  EXPECT_EQ(Column(&AnimationStep::sprite), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(Column(&AnimationStep::effect), (std::vector<std::string>{"Appear", ""}));
  EXPECT_EQ(Column(&AnimationStep::time), (std::vector<std::string>{"3", ""}));

  Add(two);
  EXPECT_EQ(Column(&AnimationStep::sprite), (std::vector<std::string>{"", "Shape12"}));
  EXPECT_EQ(state_.AnimationList.size(), 2u);
}

TEST_F(LegacyListTest, ShapeWithoutAStepChangesNothing) {
  auto b = Deck("9.0");
  b.Slide();
  Animated(b, "One", 1);
  b.Rect(0, 0, 5, 5).Name("Still");
  Prepare(b.slide());
  // b.shape() is now Still, which has no animation and so no entry in the build order.
  Add(b.shape());
  EXPECT_EQ(state_.BuildOrderList, (std::vector<std::string>{"One"}));
  EXPECT_EQ(Column(&AnimationStep::sprite), (std::vector<std::string>{""}));
}

}  // namespace
}  // namespace tsy
