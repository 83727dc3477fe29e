/*
 * Tests the taking apart of groups and tables on a scratch slide, and the two predicates that tell
 * whether a group holds nothing but textless autoshapes or nothing but text effects. The fixture
 * builds shapes on the builder's slide, and its Ungroup helper runs UngroupShape with a callback
 * that copies the pieces' geometry while the scratch slide exists. The helper also compares a
 * description of the presentation before and after, so a test that calls it checks the cleanup as
 * well as the pieces. Failures are produced by arming faults on the application by member name.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/sprites/shape_routines.h"
#include "engine/sprites/tests/deck_state.h"
#include "engine/support/trace_log.h"
#include "platform/base/paths.h"
#include "platform/ppt/builder.h"

namespace tsy {
namespace {

// What the piece builder saw on the scratch slide.
struct Piece {
  int type;
  std::string name;
  double left, top, width, height, rotation;
};

class UngroupTest : public ::testing::Test {
 protected:
  ppt::Shapes& Shapes() { return builder_.slide().Shapes(); }
  ppt::ShapePtr Rect(double l, double t, double w, double h) {
    return Shapes().AddShape(ppt::msoShapeRectangle, l, t, w, h);
  }
  ppt::ShapePtr Text(double l, double t) {
    auto box = Shapes().AddTextbox(ppt::msoTextOrientationHorizontal, l, t, 80, 20);
    box->TextFrame()->TextRange().SetText("text");
    return box;
  }
  ppt::ShapePtr Art(double l, double t) { return Shapes().AddTextEffect("Art", "Arial", 20, l, t); }
  // Starts as a rectangle whose type and path are then overwritten. Top and size are fixed at 10
  // and 20 by 20, so neighbours placed 10 apart overlap by half.
  ppt::ShapePtr Freeform(double l, bool filled) {
    auto f = Rect(l, 10, 20, 20);
    f->SetType(ppt::msoFreeform);
    f->Path.outlines = {{{{ppt::PathStep::kMove, {{0, 0}}},
                          {ppt::PathStep::kLine, {{1, 0}}},
                          {ppt::PathStep::kLine, {{1, 1}}},
                          {ppt::PathStep::kClose, {}}}}};
    f->Fill().Visible = filled;
    return f;
  }
  ppt::ShapePtr Group(std::vector<ppt::ShapePtr> shapes) {
    return ppt::ShapeRange(std::move(shapes)).Group();
  }

  // UngroupShape with a builder that records the scratch slide's pieces,
  // checking that the conversion leaves the presentation as it was.
  std::vector<Piece> Ungroup(ppt::Shape& shape) {
    auto& p = *app_->ActivePresentation();
    // Taken before the call, as it is the reference for the comparison at the end of the helper.
    const std::string before = testing::DescribePresentation(p);
    const int slides = p.Slides().Count();
    std::vector<Piece> pieces;
    int calls = 0;
    UngroupShape(shape, [&](ppt::Slide& scratch) {
      ++calls;
      EXPECT_EQ(p.Slides().Count(), slides + 1);
      EXPECT_EQ(p.Slides()(slides + 1).get(), &scratch) << "the scratch slide comes last";
      // Copied by value, because the scratch slide and its shapes are gone once UngroupShape
      // returns.
      for (const auto& s : scratch.Shapes().list())
        pieces.push_back({s->type_raw(), s->Name(), s->left_geom(), s->top_geom(), s->width_geom(),
                          s->height_geom(), s->rotation_geom()});
    });
    // No call at all is allowed too: a conversion that fails before reaching the builder shows up
    // as an empty list of pieces.
    EXPECT_LE(calls, 1);
    // A fault that is still armed must not hit the checks below or the caller's next row.
    app_->Faults().Clear();
    EXPECT_EQ(p.Slides().Count(), slides) << "no scratch slide stays";
    EXPECT_EQ(testing::DescribePresentation(p), before);
    return pieces;
  }

  // Declared before builder_, which is constructed from it; members are initialised in this order.
  std::shared_ptr<ppt::Application> app_ = ppt::Application::Create();
  ppt::PresentationBuilder builder_{*app_};
};

// Keeps the order of the pieces, so comparing the result with a list checks their sequence as well
// as their types.
std::vector<int> TypesOf(const std::vector<Piece>& pieces) {
  std::vector<int> types;
  for (const auto& p : pieces) types.push_back(p.type);
  return types;
}

// ---- The group tests --------------------------------------------------------------------

TEST_F(UngroupTest, OnlyAutoShapesWithoutText) {
  // The item is a callable so that its shape is made when the row runs, not while the table of
  // rows is being set up.
  struct Row {
    const char* what;
    std::function<ppt::ShapePtr()> item;
    bool answer;
  };
  const Row rows[] = {
      {"plain autoshape", [&] { return Rect(0, 0, 10, 10); }, true},
      {"freeform", [&] { return Freeform(0, true); }, true},
      {"autoshape with text",
       [&] {
         auto r = Rect(0, 0, 10, 10);
         r->TextFrame()->TextRange().SetText("x");
         return r;
       },
       false},
      {"3-D autoshape",
       [&] {
         auto r = Rect(0, 0, 10, 10);
         r->ThreeD().Visible = true;
         return r;
       },
       false},
      {"connector", [&] { return Shapes().AddConnector(ppt::msoConnectorElbow, 0, 0, 9, 9); },
       false},
      {"line", [&] { return Shapes().AddLine(0, 0, 9, 9); }, false},
      {"text box", [&] { return Text(0, 0); }, false},
      {"picture",
       [&] {
         return Shapes().AddPicture(ppt::Image{1, 1, {1, 2, 3, 4}}, 0, 0, 5, 5);
       },
       false},
      {"plain group",
       [&] {
         return Group({Rect(0, 0, 5, 5), Freeform(5, false)});
       },
       true},
      {"group with text",
       [&] {
         return Group({Rect(0, 0, 5, 5), Text(5, 5)});
       },
       false},
  };
  for (const Row& row : rows) {
    // The rectangle beside the item passes the autoshape test by itself, so the item alone decides
    // the answer. It is no text effect, so the second predicate is false for every row.
    auto group = Group({Rect(50, 50, 10, 10), row.item()});
    EXPECT_EQ(AreOnlyAutoShapesWithoutText(*group), row.answer) << row.what;
    EXPECT_FALSE(AreOnlyTextEffects(*group)) << row.what;
  }
}

TEST_F(UngroupTest, OnlyTextEffects) {
  auto inner = Group({Art(0, 0), Art(0, 50)});
  // True only if the predicate looks into nested groups, since one of the two items is itself a
  // group.
  EXPECT_TRUE(AreOnlyTextEffects(*Group({Art(100, 0), inner})));
  EXPECT_FALSE(AreOnlyTextEffects(*Group({Art(100, 100), Rect(0, 0, 5, 5)})));
  EXPECT_FALSE(AreOnlyAutoShapesWithoutText(*Group({Art(200, 100), Rect(0, 0, 5, 5)})));
}

TEST_F(UngroupTest, GroupWithoutItemsAndShapesThatAreNoGroup) {
  auto group = Group({Rect(0, 0, 5, 5), Rect(5, 5, 5, 5)});
  // With no item to object, both predicates hold for an empty group. A table, by contrast, is no
  // group and fails both.
  group->GroupItems().list().clear();
  EXPECT_TRUE(AreOnlyAutoShapesWithoutText(*group));
  EXPECT_TRUE(AreOnlyTextEffects(*group));
  auto table = Shapes().AddTable(2, 2, 0, 0, 100, 100);
  EXPECT_FALSE(AreOnlyAutoShapesWithoutText(*table));
  EXPECT_FALSE(AreOnlyTextEffects(*table));
}

TEST_F(UngroupTest, GroupTestsLogTheirFailures) {
  const plx::TempDir dir("sprites-log");
  // The trace file lies below this directory, so the variable is set before tracing is switched on
  // and the log starts out empty.
  setenv("XDG_STATE_HOME", dir.path().c_str(), 1);
  gTraceToFile = true;
  auto group = Group({Rect(0, 0, 5, 5), Rect(5, 5, 5, 5)});
  // Reading the 3-D format fails; the predicate must turn that into false and a log line instead
  // of letting the error out.
  app_->Faults().Fail("Shape.ThreeD", nullptr, 1, 0, ppt::kErrFail, "no 3-D");
  EXPECT_FALSE(AreOnlyAutoShapesWithoutText(*group));
  ResetTraceToFileForTesting();
  unsetenv("XDG_STATE_HOME");
  std::ifstream in(dir.path() / "tessaly-plexivo" / "Trace.log", std::ios::binary);
  // The number is E_FAIL, 0x80004005, read as a signed 32-bit value. The stream is binary so that
  // the carriage returns are compared as written.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            "AreOnlyAutoShapesWithoutText: Entry.\r\n"
            "AreOnlyAutoShapesWithoutText: Error#-2147467259.no 3-D.\r\n");
}

// ---- Taking apart -------------------------------------------------------------------------

TEST_F(UngroupTest, UprightGroupKeepsItsPlaceAndTurnedGroupComesUprightAroundTheOrigin) {
  auto group = Group({Rect(100, 100, 40, 20), Text(200, 150)});
  auto pieces = Ungroup(*group);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(TypesOf(pieces), (std::vector<int>{ppt::msoAutoShape, ppt::msoTextBox}));
  EXPECT_DOUBLE_EQ(pieces[0].left, 100);
  EXPECT_DOUBLE_EQ(pieces[0].top, 100);

  group->SetRotation(30);
  pieces = Ungroup(*group);
  ASSERT_EQ(pieces.size(), 2u);
  // Collects the box around all pieces, starting from extremes that the first piece replaces. A
  // box 180 wide centred on the origin runs from -90 to 90, so the mean of its edges is 0.
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
  for (const auto& p : pieces) {
    EXPECT_EQ(p.rotation, 0) << p.name;
    left = std::min(left, p.left), top = std::min(top, p.top);
    right = std::max(right, p.left + p.width), bottom = std::max(bottom, p.top + p.height);
  }
  EXPECT_NEAR((left + right) / 2, 0, 1e-9) << "the pieces centred on the origin";
  EXPECT_NEAR((top + bottom) / 2, 0, 1e-9);
}

TEST_F(UngroupTest, TextEffectGroupStaysWholeOnlyWhenUpright) {
  auto group = Group({Art(10, 10), Art(10, 60)});
  EXPECT_EQ(TypesOf(Ungroup(*group)), std::vector<int>{ppt::msoGroup});
  // The same group is used again, so the turn is the only thing that can change the result.
  group->SetRotation(90);
  EXPECT_EQ(TypesOf(Ungroup(*group)), (std::vector<int>{ppt::msoTextEffect, ppt::msoTextEffect}));
}

TEST_F(UngroupTest, NestedGroupsComeApartCompletely) {
  // Forty levels, each a group of the level below and a text box.
  ppt::ShapePtr group = Group({Rect(0, 0, 10, 10), Text(10, 10)});
  for (int level = 1; level < 40; ++level) group = Group({group, Text(level, 20)});
  const auto pieces = Ungroup(*group);
  // The innermost group gives two pieces and each of the 39 levels around it adds one text box: 2
  // + 39 = 41.
  EXPECT_EQ(pieces.size(), 41u);
  const auto types = TypesOf(pieces);
  EXPECT_EQ(std::count(types.begin(), types.end(), ppt::msoGroup), 0);
}

// Taking the outer group apart turns one shape into one shape. A loop that stopped when the count
// no longer grew would leave the inner group whole.
TEST_F(UngroupTest, AGroupOfOneGroupDoesNotEndThePassesEarly) {
  auto inner = Group({Rect(0, 0, 10, 10), Text(20, 20)});
  auto spare = Rect(50, 50, 5, 5);
  auto outer = Group({inner, spare});
  spare->Delete();  // the outer group now holds the inner one alone
  ASSERT_EQ(outer->GroupItems().Count(), 1);
  EXPECT_EQ(TypesOf(Ungroup(*outer)), (std::vector<int>{ppt::msoAutoShape, ppt::msoTextBox}));
}

TEST_F(UngroupTest, TablesComeApartIntoTheirCells) {
  auto small = Shapes().AddTable(2, 3, 10, 10, 300, 100);
  small->Table().Cell(1, 2)->TextFrame()->TextRange().SetText("b");
  // Two rows of three cells; the five cells without text count as pieces too.
  EXPECT_EQ(Ungroup(*small).size(), 6u);
  auto big = Shapes().AddTable(60, 60, 0, 0, 700, 500);
  EXPECT_EQ(Ungroup(*big).size(), 3600u) << "every piece built";
}

TEST_F(UngroupTest, RunsOfUnfilledFreeformsAreGroupedAgain) {
  // In z order: filled, unfilled x 3, filled, unfilled, filled, text.
  auto group =
      Group({Freeform(0, true), Freeform(10, false), Freeform(20, false), Freeform(30, false),
             Freeform(40, true), Freeform(50, false), Freeform(60, true), Text(0, 100)});
  // A run needs more than one unfilled freeform to become a group: the single one at 50, between
  // two filled ones, stays a freeform.
  const auto pieces = Ungroup(*group);
  EXPECT_EQ(TypesOf(pieces),
            (std::vector<int>{ppt::msoFreeform, ppt::msoGroup, ppt::msoFreeform, ppt::msoFreeform,
                              ppt::msoFreeform, ppt::msoTextBox}));
  // The three start at 10, 20 and 30 and are 20 wide, so the group spans 10 to 50.
  EXPECT_DOUBLE_EQ(pieces[1].left, 10) << "the run of three";
  EXPECT_DOUBLE_EQ(pieces[1].width, 40);
}

TEST_F(UngroupTest, FailuresMidRoutineLeaveNothingBehind) {
  auto group = Group({Rect(0, 0, 10, 10), Text(20, 20)});
  struct Row {
    const char* member;
    size_t pieces;
  };
  // The piece counts show how far each conversion gets: nothing to build when the slide or the
  // copy fails, the group still whole when ungrouping fails, and both pieces when only the removal
  // or the rotation fails. The helper demands an unchanged presentation in each row, the failed
  // slide deletion included.
  const Row rows[] = {{"Slides.Add", 0},    {"Shape.Copy", 0},   {"Shapes.Paste", 0},
                      {"Shape.Ungroup", 1}, {"Slide.Delete", 2}, {"Shape.Rotation", 2}};
  for (const Row& row : rows) {
    app_->Faults().Fail(row.member, nullptr, 1);
    EXPECT_EQ(Ungroup(*group).size(), row.pieces) << row.member;
  }
  // A builder that fails still finds the scratch slide removed.
  const int slides = app_->ActivePresentation()->Slides().Count();
  // The error comes from the callback here, and it must not leave UngroupShape, or the test would
  // end before the count is checked.
  UngroupShape(*group, [](ppt::Slide&) { throw ppt::ComError(ppt::kErrFail, "builder failed"); });
  EXPECT_EQ(app_->ActivePresentation()->Slides().Count(), slides);
}

}  // namespace
}  // namespace tsy
