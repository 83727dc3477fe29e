/*
 * Tests how a slide's main sequence of effects becomes a list of animation steps, one step for an
 * effect whose shape can be read and has a name. A test builds a deck through the fixture, fills
 * state_.ClickTimeList by hand or from the timeline that GetTotalTiming returns, and then calls
 * CreateTimeLineAnimationList, which leaves its result in state_.AnimationList. The start times
 * have to be in place before that call, because steps take them by the effect's position. Most
 * checks compare steps flattened to one string, so a change in one field shows up as a text
 * difference.
 */
#include "engine/slidemovie/timeline_animation_list.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/slidemovie/effect_names.h"
#include "engine/slidemovie/tests/timing_fixture.h"
#include "engine/slidemovie/total_timing.h"
#include "engine/support/system_routines.h"
#include "engine/support/trace_log.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"

namespace tsy {
namespace {

using ppt::RGB;
using testing::TimingTest;

// One entry as "sprite|effect|time|script|paragraphs|parameter|duration|after|dim".
std::string Describe(const AnimationStep& s) {
  // An empty field leaves two bars side by side. "Box_1|Fade|2.5||0||1|0|0" has no script and no
  // parameter, and its 1 is the duration. The duration goes through SingleToText, so a large value
  // comes out as "1E+10".
  return s.sprite + "|" + s.effect + "|" + s.time + "|" + s.script + "|" +
         std::to_string(s.paragraphCount) + "|" + s.parameter + "|" + plx::SingleToText(s.speed) +
         "|" + std::to_string(s.afterEffect) + "|" + std::to_string(s.dimColor);
}

std::vector<std::string> Describe(const std::vector<AnimationStep>& list) {
  std::vector<std::string> out;
  for (const AnimationStep& s : list) out.push_back(Describe(s));
  return out;
}

// What is animated: the whole box (without text), one paragraph of its text,
// its whole text paragraph by paragraph, that with the box, or by first level.
enum class Form { Box, Paragraph2, ByParagraph, WithBackground, FirstLevel };

// Form::ByParagraph has no branch of its own: giving the box text is enough to make the effect run
// paragraph by paragraph. Form::Box returns before any text is set, which is why its cases expect
// a paragraph count of 0.
void Shape(ppt::Shape& shape, ppt::Effect& effect, Form form) {
  if (form == Form::Box) return;
  // The carriage return parts two paragraphs, which is the 2 in the expected count and what lets
  // SetParagraph(2) point at real text.
  shape.TextFrame()->TextRange().SetText("one\rtwo");
  // The blue differs from the red fill of the box, so the Darken case can tell the text colour
  // from the fill colour in its parameter.
  shape.TextFrame()->TextRange().ModifyFont([](ppt::Font& f) { f.Color.RGB = RGB(0, 0, 255); });
  if (form == Form::Paragraph2) effect.SetParagraph(2);
  if (form == Form::WithBackground) effect.EffectInformation().AnimateBackground = true;
  if (form == Form::FirstLevel)
    shape.AnimationSettings().TextLevelEffect = ppt::ppAnimateByFirstLevel;
}

using EffectSetup = std::function<void(ppt::Effect&)>;

// The lambda captures by value because the case table keeps it after the arguments of this call
// are gone. The speed belongs to the motion behaviour, the reversal to the effect itself. Both end
// up behind the path in the step's parameter: a reversed path at speed 2 closes with "~-1~2", a
// plain one at the default with "~0~0.5".
EffectSetup Path(std::string path, bool reverses = false, double speed = 0.5) {
  return [=](ppt::Effect& e) {
    auto& b = e.AddBehavior(ppt::msoAnimTypeMotion);
    b.MotionEffect.Path = path;
    b.Timing.Speed = speed;
    e.Timing().AutoReverse = reverses;
  };
}

// Sets the speed of the effect, not of a behaviour. In the Flash Once cases it picks the last word
// of the name (0.5 Fast, 2 Medium, 4 Slow), while the duration field stays at 0.5.
EffectSetup Speed(double speed) {
  return [=](ppt::Effect& e) { e.Timing().Speed = speed; };
}

// One row of the table. The type and direction are plain integers so that a row can hold values
// outside the enumerations, and an empty setup means the effect is left as the builder made it.
struct EffectCase {
  int type;
  int direction;
  bool exit;
  Form form;
  EffectSetup setup;
  std::string expected;  // as Describe writes it
};

// Colours are written as red + 256 * green + 65536 * blue, here 51 + 13056 + 13369344 = 13382451.
const std::string kAccent1 = plx::IntToText(RGB(51, 51, 204));  // the scheme's sixth colour

class TimelineListTest : public TimingTest {
 protected:
  // One slide per case: the box "Box 1", red, with one effect of the case.
  std::vector<AnimationStep> ListOf(const EffectCase& c) {
    auto b = Deck();
    // The space in the name turns into an underscore in the sprite, "Box_1". The red fill is the
    // "255" that opens the colour parameters.
    b.Slide().Rect(10, 10, 50, 50).Name("Box 1").Fill(RGB(255, 0, 0));
    b.Effect(c.type, ppt::msoAnimTriggerOnPageClick, c.direction, c.exit);
    // The effect just added is the last in the sequence. Shape and the case's setup both work on
    // this reference before the list is built.
    ppt::Effect& e = *b.slide().TimeLine().MainSequence.list().back();
    Shape(b.shape(), e, c.form);
    if (c.setup) c.setup(e);
    // With a single effect one start time is enough, and it appears as 2.5 in the expected
    // strings.
    state_.ClickTimeList = {"2.5"};
    CreateTimeLineAnimationList(state_, b.slide());
    // Returned by value, so a list already handed out is not changed when the next call refills
    // state_.
    return state_.AnimationList;
  }
};

TEST_F(TimelineListTest, EffectTypeDirectionExitAndParagraphForm) {
  using F = Form;
  // The shared pieces fit around the effect name and the parameter: box + "Box In" + at + end
  // gives "Box_1|Box In|2.5||0||0.5|0|0".
  const std::string box = "Box_1|", at = "|2.5||0|", fill = "255";
  const std::string end = "|0.5|0|0";  // default duration, no after-effect
  // A direction without a word leaves the blank after "From" in place, and an exit effect adds "~"
  // to the name. Wipe turns the direction round: 1, whose word is Up, gives "Wipe Down". A path
  // loses its leading "M" and outer blanks. Lines alone make it "Motion", curves alone "Curve
  // Motion", both "Mixed Motion". Wave takes the path without reversal and speed, and with a blank
  // before the "M" it keeps the letter. Type 24 reports a duration of 1 although 3 was set.
  const EffectCase cases[] = {
      {2, 12, false, F::Box, {}, box + "Fly From Top Left" + at + end},
      {2, 45, false, F::Box, {}, box + "Fly From " + at + end},
      {2, -3, true, F::Box, {}, box + "Fly From ~" + at + end},
      {4, 19, false, F::Box, {}, box + "Box In" + at + end},
      {22, 4, false, F::Box, {}, box + "Wipe Right" + at + end},
      {22, 2, false, F::Box, {}, box + "Wipe Left" + at + end},
      {22, 1, false, F::Box, {}, box + "Wipe Down" + at + end},
      {22, 3, true, F::Box, {}, box + "Wipe Up~" + at + end},
      {22, 0, false, F::Box, {}, box + "Wipe None" + at + end},
      {11, 0, false, F::Box, Speed(0.5), box + "Flash Once Fast" + at + end},
      {11, 0, false, F::Box, Speed(2), box + "Flash Once Medium" + at + end},
      {11, 0, false, F::Box, Speed(4), box + "Flash Once Slow" + at + end},
      {17, 16, false, F::Box, {}, box + "Stretch Across" + at + end},
      {17, 17, false, F::Box, {}, box + "Stretch Vertical" + at + end},
      {23, 33, false, F::Box, {}, box + "Zoom Out Center" + at + end},
      {0, 0, false, F::Box, Path("M 0 0 L 0.25 0 E "),
       box + "Motion" + at + "0 0 L 0.25 0 E~0~0.5" + end},
      {0, 0, false, F::Box, Path("M 0 0 C 1 1 2 2 3 3 L 4 4"),
       box + "Mixed Motion" + at + "0 0 C 1 1 2 2 3 3 L 4 4~0~0.5" + end},
      {0, 0, false, F::Box, Path("M0 0 c 1 1 2 2 3 3 E", true, 2),
       box + "Curve Motion" + at + "0 0 c 1 1 2 2 3 3 E~-1~2" + end},
      {100, 0, true, F::Box, Path("M 0 0 L 1 0"), box + "Motion~" + at + "0 0 L 1 0~0~0.5" + end},
      {59, 0, false, F::Box,
       [](ppt::Effect& e) {
         auto& s = e.AddBehavior(ppt::msoAnimTypeScale).ScaleEffect;
         // The scale is set in percent and reported as factors: 150 and 50 become "1.5,0.5".
         s.ByX = 150, s.ByY = 50;
       },
       box + "Emphasis Grow Or Shrink" + at + "1.5,0.5" + end},
      {24, 0, false, F::Box, [](ppt::Effect& e) { e.Timing().Duration = 3; },
       box + "Fade" + at + "|1|0|0"},
      {10, 0, true, F::Box, {}, box + "Fade~" + at + end},
      {61, 0, false, F::Box,
       [](ppt::Effect& e) {
         e.AddBehavior(ppt::msoAnimTypeRotation).RotationEffect = {360, 0, 0};
       },
       box + "Emphasis Spin" + at + "360" + end},
      {61, 0, false, F::Box,
       [](ppt::Effect& e) {
         // The result is the first value less the second, 90 - 30 = 60, just as the row above
         // gives 360 - 0. The 5 plays no part.
         e.AddBehavior(ppt::msoAnimTypeRotation).RotationEffect = {90, 30, 5};
       },
       box + "Emphasis Spin" + at + "60" + end},
      {62, 0, false, F::Box,
       [](ppt::Effect& e) { e.AddBehavior(ppt::msoAnimTypeSet).SetEffect.To = "0.25"; },
       box + "Emphasis Transparency" + at + "0.25" + end},
      {64, 0, false, F::Box,
       [](ppt::Effect& e) {
         // The scale behaviour comes first so that the colour has to be found further down the
         // list of behaviours.
         e.AddBehavior(ppt::msoAnimTypeScale);
         auto& to = e.AddBehavior(ppt::msoAnimTypeColor).ColorEffect.To;
         // A scheme colour is an index, so the step must look it up in the slide's scheme to
         // arrive at kAccent1.
         to.Type = ppt::msoColorTypeScheme, to.SchemeColor = ppt::ppAccent1;
       },
       box + "Emphasis Blast" + at + fill + "," + kAccent1 + end},
      {66, 0, false, F::Box,
       [](ppt::Effect& e) {
         e.AddBehavior(ppt::msoAnimTypeColor);
         // The second colour comes from this set behaviour, not from the colour behaviour before
         // it. The text is passed on as it stands, and 65280 is pure green, 255 * 256.
         e.AddBehavior(ppt::msoAnimTypeSet).SetEffect.To = "65280";
       },
       box + "Emphasis Brush On Color" + at + fill + ",65280" + end},
      {69, 0, false, F::Box, {}, box + "Emphasis Color Wave" + at + fill + "," + kAccent1 + end},
      {68, 0, false, F::Box,
       [](ppt::Effect& e) {
         e.AddBehavior(ppt::msoAnimTypeColor).ColorEffect.To.RGB = RGB(0, 255, 0);
       },
       box + "Emphasis Color Blend" + at + fill + ",65280" + end},
      {73,
       0,
       false,
       F::ByParagraph,
       {},
       "~Box_1~|Emphasis Darken|2.5||2|" + fill + "," + plx::IntToText(RGB(0, 0, 255)) + end},
      {78, 0, false, F::Box, {}, box + "Emphasis Lighten" + at + fill + end},
      {76, 0, false, F::Box, {}, box + "Emphasis Flicker" + at + fill + end},
      {81, 0, false, F::Box, {}, box + "Emphasis Vertical Grow" + at + fill + end},
      {82, 0, false, F::Box, Path("M 0 0 L 1 0 "), box + "Emphasis Wave" + at + "0 0 L 1 0" + end},
      {82, 0, false, F::Box, Path(" M 0 0"), box + "Emphasis Wave" + at + "M 0 0" + end},
      {150, 0, false, F::Box, {}, box + "Emphasis Blink" + at + end},
      {-1, 0, false, F::Box, {}, box + "Emphasis Blink" + at + end},
      {40000, 0, false, F::Box, {}, box + "Emphasis Blink" + at + end},
      {52, 0, false, F::Box, {}, box + "Not Supported" + at + end},
      {151, 0, true, F::Box, {}, box + "Not Supported~" + at + end},
      {-7, 0, false, F::Box, {}, box + "Not Supported" + at + end},
      // The paragraph forms.
      {1, 0, false, F::Paragraph2, {}, "Box_1paragraph2|Appear|2.5||0|" + end},
      {1, 0, false, F::ByParagraph, {}, "~Box_1~|Appear|2.5||2|" + end},
      {1, 0, false, F::WithBackground, {}, "Box_1|Appear|2.5||2|" + end},
      {1, 0, true, F::FirstLevel, {}, "Box_1|Appear~|2.5||0|" + end},
  };
  for (const EffectCase& c : cases) {
    const auto list = ListOf(c);
    // Stops the test before list[0] is read from an empty list.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(Describe(list[0]), c.expected) << "type " << c.type << " direction " << c.direction;
  }
}

// Every effect type the model can hold, known or not, in every direction
// there is and beyond, entrance and exit, without the behaviours some of
// them need: one entry each, with a name, and one start time each.
TEST_F(TimelineListTest, EveryTypeAndDirectionGivesOneEntry) {
  auto b = Deck();
  b.Slide().Rect(0, 0, 50, 50).Name("Box").Text("a");
  int count = 0;
  // 159 types in 6 directions make 954 effects, and the three added below bring the total to 957,
  // all on one shape.
  for (int type = -3; type <= 155; ++type) {
    for (int direction : {-1, 0, 4, 16, 44, 45}) {
      // Two of the directions are odd and four are even, so each type occurs both as entrance and
      // as exit. Comparing with 0 rather than 1 matters for negative sums, where the remainder is
      // -1: -3 + 0 gives an exit.
      b.Effect(type, ppt::msoAnimTriggerOnPageClick, direction, (type + direction) % 2 != 0);
      ++count;
    }
  }
  // 65536 has to stay last, since the final check reads the back of the list.
  for (int type : {-32768, 32767, 65536}) {
    b.Effect(type);
    ++count;
  }
  // The timing is computed first because its timeline, split at the slashes, supplies the start
  // times the list is built from.
  const SlideTiming timing = GetTotalTiming(state_, b.slide());
  tsy::SplitString(timing.Timeline, "/", state_.ClickTimeList);
  ASSERT_EQ(state_.ClickTimeList.size(), static_cast<std::size_t>(count));
  CreateTimeLineAnimationList(state_, b.slide());
  // Together with the size check above this keeps the index into ClickTimeList in range in the
  // loop below.
  ASSERT_EQ(state_.AnimationList.size(), static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < state_.AnimationList.size(); ++i) {
    const AnimationStep& s = state_.AnimationList[i];
    // A lone "~" would be an exit mark with no name in front of it.
    EXPECT_FALSE(s.effect.empty() || s.effect == "~") << i;
    EXPECT_EQ(s.time, state_.ClickTimeList[i]);
  }
  EXPECT_EQ(state_.AnimationList.back().effect, "Emphasis Blink") << "beyond 16 bits";
}

// A duration of 1e11 is reported as -1, while 1e10 still passes. The dim colour is carried
// whatever the after-effect is, even none: 0x123456 is 1193046 in all three rows.
TEST_F(TimelineListTest, DurationAfterEffectAndDimColour) {
  struct Case {
    double duration;
    int after;
    std::string expected;
  } cases[] = {
      {1e11, ppt::msoAnimAfterEffectNone, "-1|0|1193046"},
      {1e10, ppt::msoAnimAfterEffectDim, "1E+10|1|1193046"},
      {2, ppt::msoAnimAfterEffectHideOnNextClick, "2|3|1193046"},
  };
  for (const Case& c : cases) {
    const EffectCase fade{10,
                          0,
                          false,
                          Form::Box,
                          [&](ppt::Effect& e) {
                            // Capturing c by reference works because ListOf runs this setup within
                            // the same turn of the loop.
                            e.Timing().Duration = c.duration;
                            e.EffectInformation().AfterEffect = c.after;
                            e.EffectInformation().Dim.RGB = 0x123456;
                          },
                          ""};
    EXPECT_EQ(Describe(ListOf(fade)[0]), "Box_1|Fade|2.5||0||" + c.expected);
  }
}

// Three shapes carry a web address. Trigger "0" puts the call into the step's script, trigger "1"
// leaves the script empty, and a step for a single paragraph leaves it empty even with trigger
// "0".
TEST_F(TimelineListTest, WebObjectCallOpensWithTheShapesStep) {
  auto b = Deck();
  b.Slide().Rect(0, 0, 5, 5).Name("Web").Tag("WOURL", "http://example.org/a").Tag("WOTRIGGER", "0");
  b.Effect(1);
  b.Rect(0, 0, 5, 5).Name("Web one").Tag("WOURL", "http://example.org/b").Tag("WOTRIGGER", "1");
  b.Effect(1);
  b.Rect(0, 0, 5, 5).Name("Bullets").Tag("WOURL", "http://example.org/c").Tag("WOTRIGGER", "0");
  b.Text("a\rb\rc");
  b.Effect(1);
  b.slide().TimeLine().MainSequence.list().back()->SetParagraph(3);
  CreateTimeLineAnimationList(state_, b.slide());
  ASSERT_EQ(state_.AnimationList.size(), 3u);
  // rfind with position 0 can match at the start only, so this tests the opening of the call and
  // leaves its later arguments open.
  EXPECT_EQ(
      state_.AnimationList[0].script.rfind("_root.pptHyperMediaObject(\"http://example.org/a\"", 0),
      0u)
      << state_.AnimationList[0].script;
  EXPECT_EQ(state_.AnimationList[1].script, "");
  EXPECT_EQ(state_.AnimationList[2].sprite, "Bulletsparagraph3");
  EXPECT_EQ(state_.AnimationList[2].script, "") << "a paragraph step carries no call";
}

TEST_F(TimelineListTest, StepsNameTheSpritesTheBuildersGaveTheShapes) {
  auto b = Deck();
  b.Slide().Rect(0, 0, 5, 5).Name("Box 1").Text("a\rb");
  b.Effect(1);
  // Taken before the next Rect, which makes another shape the last one.
  auto first = b.last_shape();
  b.Rect(0, 0, 5, 5).Name("Box 1").Text("c\rd");
  b.Effect(1);
  b.slide().TimeLine().MainSequence.list().back()->SetParagraph(2);
  auto second = b.last_shape();
  b.Rect(0, 0, 5, 5).Name("Plain");
  b.Effect(1);
  // The second shape of the name was built as "Box_1_2".
  state_.SpriteNames = {{first->Id(), "Box_1"}, {second->Id(), "Box_1_2"}};
  // Both boxes have the same name, so the map from shape id to sprite name is what tells them
  // apart. "Plain" has no entry and falls back on its own name. The tildes and the paragraph
  // suffix are put around the mapped name.
  CreateTimeLineAnimationList(state_, b.slide());
  std::vector<std::string> sprites;
  for (const AnimationStep& step : state_.AnimationList) sprites.push_back(step.sprite);
  EXPECT_EQ(sprites, (std::vector<std::string>{"~Box_1~", "Box_1_2paragraph2", "Plain"}));
}

TEST_F(TimelineListTest, TimesByPositionInTheMainSequence) {
  auto b = Deck();
  b.Slide();
  // The shape without a name sits in the middle, so that a list counting steps instead of effects
  // would give "C" the time "2".
  for (const char* name : {"A", "", "C", "D", "E"}) {
    b.Rect(0, 0, 5, 5).Name(name);
    b.Effect(1);
  }
  // "x" has no number and repeats the 3 before it. " 4.5s" is read as far as its number goes,
  // which gives "4.5".
  state_.ClickTimeList = {"1", "2", "3", "x", " 4.5s"};
  state_.BuildOrderList = {"left over"};
  CreateTimeLineAnimationList(state_, b.slide());
  std::vector<std::string> sprites, times;
  for (const AnimationStep& s : state_.AnimationList)
    sprites.push_back(s.sprite), times.push_back(s.time);
  EXPECT_EQ(sprites, (std::vector<std::string>{"A", "C", "D", "E"}))
      << "the unnamed shape is skipped";
  EXPECT_EQ(times, (std::vector<std::string>{"1", "3", "3", "4.5"}))
      << "the skipped effect uses up its time; one that is not a number takes the last known";
  EXPECT_TRUE(state_.BuildOrderList.empty());

  // With fewer times than effects, the positions past the end repeat the last known time.
  state_.ClickTimeList = {"7"};
  CreateTimeLineAnimationList(state_, b.slide());
  times.clear();
  for (const AnimationStep& s : state_.AnimationList) times.push_back(s.time);
  EXPECT_EQ(times, (std::vector<std::string>{"7", "7", "7", "7"}));
  // With no times at all there is no last known one, and the step starts at "0".
  state_.ClickTimeList.clear();
  CreateTimeLineAnimationList(state_, b.slide());
  EXPECT_EQ(state_.AnimationList.front().time, "0");
}

TEST_F(TimelineListTest, SlideWithoutEffects) {
  auto b = Deck();
  b.Slide().Rect(0, 0, 5, 5);
  // Left-overs from an earlier slide must go even when the slide has no effects to replace them.
  state_.AnimationList.resize(2);
  state_.BuildOrderList = {"x"};
  CreateTimeLineAnimationList(state_, b.slide());
  EXPECT_TRUE(state_.AnimationList.empty());
  EXPECT_TRUE(state_.BuildOrderList.empty());
}

// Every member the list and the timing read fails on the second effect (or
// its shape, its text) alone: the other entries stay as they were, the second
// has a value in every field, and the timing keeps one entry per effect. The
// second effect is of each kind whose fields need other members.
TEST_F(TimelineListTest, FieldsStayAlignedWhenAnyMemberFails) {
  // Each setup turns the second effect into a kind that reads other members: two colours, a colour
  // with no behaviour to give it, a direction, or a motion path.
  const EffectSetup seconds[] = {
      [](ppt::Effect& e) {  // colours of the fill (a scheme colour) and the text
        e.SetEffectType(ppt::msoAnimEffectDarken);
        auto& fill = e.Shape()->Fill().ForeColor;
        fill.Type = ppt::msoColorTypeScheme, fill.SchemeColor = ppt::ppAccent1;
      },
      [](ppt::Effect& e) { e.SetEffectType(ppt::msoAnimEffectColorWave); },  // no set colour
      [](ppt::Effect& e) { e.EffectParameters().Direction = ppt::msoAnimDirectionLeft; },
      [](ppt::Effect& e) {
        e.SetEffectType(ppt::msoAnimEffectCustom);
        e.AddBehavior(ppt::msoAnimTypeMotion).MotionEffect.Path = "M 0 0 C 1 1 2 2 3 3";
      },
  };
  for (const EffectSetup& setup : seconds) {
    auto b = Deck();
    // The first two shapes carry web tags, so the neighbour's script is compared too and a failure
    // of Shape.Tags has something to take away.
    b.Slide().Rect(0, 0, 50, 50).Name("First").Tag("WOURL", "http://a").Tag("WOTRIGGER", "0");
    b.Effect(ppt::msoAnimEffectFly, ppt::msoAnimTriggerOnPageClick, ppt::msoAnimDirectionLeft);
    b.Rect(0, 0, 50, 50).Name("Second").Text("a\rb").Tag("WOURL", "http://b").Tag("WOTRIGGER", "0");
    b.Effect(ppt::msoAnimEffectFly, ppt::msoAnimTriggerAfterPrevious);
    ppt::Effect& second = *b.slide().TimeLine().MainSequence.list().back();
    second.EffectInformation().AfterEffect = ppt::msoAnimAfterEffectDim;
    setup(second);
    b.Rect(0, 0, 50, 50).Name("Third").Text("x").Fill(RGB(1, 2, 3));
    b.Effect(ppt::msoAnimEffectDarken, ppt::msoAnimTriggerWithPrevious);
    b.Rect(0, 0, 50, 50).Name("Fourth");
    b.Effect(ppt::msoAnimEffectCustom);
    b.slide()
        .TimeLine()
        .MainSequence.list()
        .back()
        ->AddBehavior(ppt::msoAnimTypeMotion)
        .MotionEffect.Path = "M 0 0 L 1 1";

    ppt::Shape* shape = second.Shape().get();
    const SlideTiming timing = GetTotalTiming(state_, b.slide());
    // These times come from a run without faults and stay in state_ for the whole fault loop. The
    // faulted timing is split into a vector of its own.
    tsy::SplitString(timing.Timeline, "/", state_.ClickTimeList);
    const std::size_t steps = state_.ClickTimeList.size();
    CreateTimeLineAnimationList(state_, b.slide());
    const auto baseline = Describe(state_.AnimationList);
    ASSERT_EQ(baseline.size(), 4u);

    // A fault is tied to the object in target. Sequence.Item has no such object here, so it is
    // counted instead: one call is passed over and the next one fails.
    struct Fault {
      const char* member;
      const void* target;
      bool skipsTheEffect;
      int times = -1, skip = 0;
    } faults[] = {
        {"Effect.Shape", &second, true},
        {"Effect.EffectType", &second, false},
        {"Effect.Paragraph", &second, false},
        {"Effect.Timing", &second, false},
        {"Effect.EffectParameters", &second, false},
        {"Effect.EffectInformation", &second, false},
        {"Effect.Behaviors", &second, false},
        {"Sequence.Item", nullptr, true, 1, 1},  // the second item
        {"Shape.Name", shape, true},
        {"Shape.AnimationSettings", shape, false},
        {"Shape.HasTextFrame", shape, false},
        {"Shape.TextFrame", shape, false},
        {"TextFrame.HasText", shape->TextFrame().get(), false},
        {"TextFrame.TextRange", shape->TextFrame().get(), false},
        {"TextRange.Paragraphs", shape->TextFrame().get(), false},
        {"TextRange.Font", shape->TextFrame().get(), false},
        {"TextRange.Runs", shape->TextFrame().get(), false},
        {"Shape.Fill", shape, false},
        {"Shape.Tags", shape, false},
        {"Slide.ColorScheme", &b.slide(), false},
    };
    for (const Fault& f : faults) {
      SCOPED_TRACE(std::string(f.member) + " on " + baseline[1]);
      // Arming clears and sets the fault afresh before each of the two calls. Otherwise the
      // counted fault would be used up by the timing and the list would run without it.
      const auto arm = [&] {
        app_->Faults().Clear();
        app_->Faults().Fail(f.member, f.target, f.times, f.skip);
      };
      arm();
      const SlideTiming t = GetTotalTiming(state_, b.slide());
      std::vector<std::string> starts;
      tsy::SplitString(t.Timeline, "/", starts);
      // The timing keeps a start for the second effect even when the list leaves that effect out,
      // so later steps still find their own times.
      EXPECT_EQ(starts.size(), steps) << t.Timeline;

      arm();
      CreateTimeLineAnimationList(state_, b.slide());
      app_->Faults().Clear();
      const auto list = Describe(state_.AnimationList);
      if (f.skipsTheEffect) {
        // The baseline strings contain the times, so this also shows that the third and fourth
        // steps do not move up to the start of the missing one.
        EXPECT_EQ(list, (std::vector<std::string>{baseline[0], baseline[2], baseline[3]}));
        continue;
      }
      ASSERT_EQ(list.size(), 4u);
      EXPECT_EQ(list[0], baseline[0]);
      EXPECT_EQ(list[2], baseline[2]);
      EXPECT_EQ(list[3], baseline[3]);
      const AnimationStep& s = state_.AnimationList[1];
      // When the text or its paragraphs cannot be read, the step may fall back to the whole box,
      // so both forms of the name are accepted.
      EXPECT_TRUE(s.sprite == "Second" || s.sprite == "~Second~") << s.sprite;
      EXPECT_FALSE(s.effect.empty());
      EXPECT_EQ(s.time, state_.ClickTimeList[1]);
    }
  }
}

TEST_F(TimelineListTest, FailuresFromTheEffectTypeOnAreLogged) {
  const plx::TempDir data("addin");
  // The folder and the Trace setting must both be in place before StartTraceToFile, so that the
  // log lands in the temporary directory.
  setenv("XDG_STATE_HOME", data.path().c_str(), 1);
  settings_.SaveSetting("Tessaly Plexivo", "Options", "Trace", "1");
  ASSERT_TRUE(StartTraceToFile(settings_));
  auto b = Deck();
  b.Slide().Rect(0, 0, 5, 5).Name("A");
  b.Effect(ppt::msoAnimEffectFade);
  b.Rect(0, 0, 5, 5).Name("B");
  b.Effect(ppt::msoAnimEffectColorWave);  // its fill is read quietly
  app_->Faults().Fail("Effect.EffectType", b.slide().TimeLine().MainSequence.list()[0].get(), -1, 0,
                      ppt::kErrFail, "No type");
  // This fault names no target. The second effect needs the fill for its colours, yet the failure
  // must add no line to the log.
  app_->Faults().Fail("Shape.Fill");
  CreateTimeLineAnimationList(state_, b.slide());
  // The trace is ended before the file is read back.
  ResetTraceToFileForTesting();
  // The variable belongs to the whole process and would otherwise send later tests to the
  // temporary directory.
  unsetenv("XDG_STATE_HOME");
  // Binary mode keeps the "\r\n" line ends as they were written.
  std::ifstream in(data.path() / "tessaly-plexivo" / "Trace.log", std::ios::binary);
  const std::string log{std::istreambuf_iterator<char>(in), {}};
  // The whole log is compared, so one extra line is enough to fail. The number is the error code
  // 0x80004005 read as a signed 32-bit value.
  EXPECT_EQ(log,
            "CreateTimeLineAnimationList: Entry.\r\n"
            "CreateTimeLineAnimationList: Error#-2147467259. No type.\r\n"
            "CreateTimeLineAnimationList: Exit.\r\n");
  // A type that cannot be read still gives a step with a name, the same one as type -1.
  EXPECT_EQ(state_.AnimationList[0].effect, "Emphasis Blink");
}

// ---- Direction words ------------------------------------------------------------------------

TEST(DirectionNameTest, Words) {
  // Some words belong to two values, such as 6 and 12 for "Top Left", so a word cannot be turned
  // back into its value. Values outside the range, negative or very large, give an empty word, and
  // that is what leaves "Fly From " with its trailing blank.
  const std::pair<int, const char*> cases[] = {
      {0, "None"},
      {1, "Up"},
      {5, "Ordinal Mask"},
      {6, "Top Left"},
      {12, "Top Left"},
      {7, "Top Right"},
      {13, "Top Right"},
      {8, "Down Right"},
      {9, "Down Left"},
      {15, "Bottom Left"},
      {22, "Counterclockwise"},
      {26, "Vertical Out"},
      {38, "Font Strikethrough"},
      {44, "Cycle Counterclockwise"},
      {45, ""},
      {-1, ""},
      {1 << 30, ""},
  };
  for (const auto& [value, word] : cases) EXPECT_EQ(GetAnimDirectionName(value), word) << value;
}

}  // namespace
}  // namespace tsy
