/*
 * Checks the helpers that read and write tags on presentations, slides and shapes, and the slide
 * titles worked out from tags and title placeholders. Tag names are kept in upper case and found
 * in any case. Many tests inject faults through the application to make a chosen model call fail,
 * then check that the helper answers with a fallback or false instead of raising. Faults are
 * cleared between steps so that one does not carry into the next check.
 */
#include "platform/ppt/tags.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ppt/builder.h"

namespace ppt {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

class TagsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A tag goes to whatever the chain added last: KIND belongs to the slide and WOURL to the
    // rectangle.
    deck_ = b_.Tag("DECK", "d")
                .Slide()
                .Tag("KIND", "intro")
                .Rect(0, 0, 10, 10)
                .Tag("WOURL", "u")
                .Build();
  }
  std::shared_ptr<ppt::Application> app_ = ppt::Application::Create();
  ppt::PresentationBuilder b_{*app_};
  ppt::PresentationPtr deck_;
};

TEST_F(TagsTest, EveryKindOfTargetReadsAndWrites) {
  // The helpers are overloaded by target type, so each overload is wrapped in a function and one
  // loop can cover them all.
  struct Target {
    const char* name;
    std::function<std::string(std::string_view, bool*)> get;
    std::function<bool(std::string_view, std::string_view)> set;
    std::function<const ppt::Tags&()> tags;
  };
  ppt::Slide& slide = b_.slide();
  ppt::Shape& shape = b_.shape();
  // The tags lambdas spell out their reference return type. Without it they would return a copy,
  // and the reference to items() taken in the loop would dangle.
  const Target targets[] = {
      {"presentation", [&](auto n, bool* f) { return GetTag(*deck_, n, f); },
       [&](auto n, auto v) { return SetTag(*deck_, n, v); },
       [&]() -> const ppt::Tags& { return deck_->Tags(); }},
      {"slide", [&](auto n, bool* f) { return GetTag(slide, n, f); },
       [&](auto n, auto v) { return SetTag(slide, n, v); },
       [&]() -> const ppt::Tags& { return slide.Tags(); }},
      {"shape", [&](auto n, bool* f) { return GetTag(shape, n, f); },
       [&](auto n, auto v) { return SetTag(shape, n, v); },
       [&]() -> const ppt::Tags& { return shape.Tags(); }},
  };
  for (const Target& t : targets) {
    EXPECT_TRUE(t.set("first", "1")) << t.name;
    EXPECT_TRUE(t.set("Second", "2")) << t.name;
    bool found = false;
    EXPECT_EQ(t.get("first", &found), "1") << "lower case finds the upper-case tag: " << t.name;
    EXPECT_TRUE(found);
    // Replacing deletes and adds: the tag moves to the end, once.
    EXPECT_TRUE(t.set("FIRST", "one")) << t.name;
    EXPECT_TRUE(t.set("first", "one")) << t.name;
    const auto& items = t.tags().items();
    // Guards the end() - 2 below, which would be undefined on a shorter list. Only the last two
    // are compared because the targets may already carry tags from SetUp.
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(Pairs(items.end() - 2, items.end()), (Pairs{{"SECOND", "2"}, {"FIRST", "one"}}))
        << t.name;
  }
}

// The flag is raised on success and otherwise left alone, so a caller who reuses it must reset it
// before each call.
TEST_F(TagsTest, FoundFlagIsOnlyEverRaised) {
  ppt::Slide& slide = b_.slide();
  slide.Tags().Add("EMPTY", "");
  bool found = false;
  EXPECT_EQ(GetTag(slide, "empty", &found), "");
  EXPECT_TRUE(found) << "a tag with an empty value is found";
  found = false;
  EXPECT_EQ(GetTag(slide, "missing", &found), "");
  EXPECT_FALSE(found);
  found = true;
  EXPECT_EQ(GetTag(slide, "missing", &found), "");
  EXPECT_TRUE(found) << "left as the caller set it";
  EXPECT_EQ(GetTag(slide, "kind"), "intro") << "no flag";
  app_->Faults().Fail("Slide.Tags");
  found = false;
  EXPECT_EQ(GetTag(slide, "KIND", &found), "") << "tags that cannot be read";
  EXPECT_FALSE(found);
}

TEST_F(TagsTest, AFailedWriteReportsFalseAndKeepsTheOldValue) {
  ppt::Shape& shape = b_.shape();
  // Fails one Add only. Replacing deletes the old value first, so the new value is refused and a
  // second Add, which gets through, restores "u".
  app_->Faults().Fail("Tags.Add", nullptr, 1);
  EXPECT_FALSE(SetTag(shape, "WOURL", "new"));
  EXPECT_EQ(GetTag(shape, "WOURL"), "u") << "put back";
  app_->Faults().Clear();
  // Here the result is false although the new value is in place, so false does not by itself mean
  // that nothing changed.
  app_->Faults().Fail("Tags.Delete");
  EXPECT_FALSE(SetTag(shape, "WOURL", "new"));
  EXPECT_EQ(GetTag(shape, "WOURL"), "new") << "the add still ran";
  app_->Faults().Clear();
  app_->Faults().Fail("Shape.Tags");
  EXPECT_FALSE(SetTag(shape, "WOURL", "x"));
  // Cleared before reading, since GetTag also needs the shape's tags.
  app_->Faults().Clear();
  EXPECT_EQ(GetTag(shape, "WOURL"), "new");
}

// ---- Titles -------------------------------------------------------------------------------

struct TitleCase {
  const char* name;
  // False gives a blank layout, and titleText is then not used.
  bool titlePlaceholder;
  std::string titleText;
  std::vector<std::string> navTags;  // TESSALY_TITLE_TAG values, in order
  std::string expected;
};

// A typed tag wins unless it is empty or merely repeats the slide's default name. Next comes the
// trimmed title, and last "Slide" with the slide's number.
TEST_F(TagsTest, NavigationTitleTable) {
  const TitleCase cases[] = {
      {"typed default falls back to the title", true, "  Word  ", {"Slide 4"}, "Word"},
      {"no title and no tag", false, "", {}, "Slide 4"},
      {"a blank title", true, " \v ", {}, "Slide 4"},
      {"a typed title wins", true, "Word", {"Typed"}, "Typed"},
      {"an empty tag", true, "Word", {""}, "Word"},
      {"typed default without a title", false, "", {"Slide 4"}, "Slide 4"},
  };
  for (const TitleCase& c : cases) {
    auto app = ppt::Application::Create();
    ppt::PresentationBuilder b(*app);
    // The slide under test is the fourth, which is what makes "Slide 4" its default name.
    b.Slide().Slide().Slide().Slide(c.titlePlaceholder ? ppt::ppLayoutTitleOnly
                                                       : ppt::ppLayoutBlank);
    ppt::Slide& slide = b.slide();
    if (c.titlePlaceholder) slide.Shapes().Title()->TextFrame()->TextRange().SetText(c.titleText);
    for (const std::string& v : c.navTags) slide.Tags().Add("TESSALY_TITLE_TAG", v);
    EXPECT_EQ(GetSlideNavTitle(slide), c.expected) << c.name;
    // The plain title ignores the tags: it is the trimmed placeholder text, or the caller's
    // default when that is blank or absent.
    EXPECT_EQ(GetSlideTitleText(slide, "default"),
              c.titlePlaceholder && c.titleText != " \v " ? "Word" : "default")
        << c.name;
  }
}

TEST_F(TagsTest, TitlesPassOverWhatCannotBeRead) {
  ppt::PresentationBuilder b(*app_);
  b.Slide(ppt::ppLayoutTitleOnly);
  ppt::Slide& slide = b.slide();
  slide.Shapes().Title()->TextFrame()->TextRange().SetText("Title");
  slide.Tags().Add("TESSALY_TITLE_TAG", "Typed");
  // Each source is made to fail in turn. An unreadable title leaves the tag in charge, and
  // unreadable tags let the title through.
  app_->Faults().Fail("Shapes.HasTitle");
  EXPECT_EQ(GetSlideTitleText(slide, "default"), "default");
  EXPECT_EQ(GetSlideNavTitle(slide), "Typed");
  app_->Faults().Clear();
  app_->Faults().Fail("Slide.Tags");
  EXPECT_EQ(GetSlideNavTitle(slide), "Title");
  app_->Faults().Clear();
  // The default name is built from the index; when that cannot be read, a typed tag must still be
  // returned.
  app_->Faults().Fail("Slide.SlideIndex");
  EXPECT_EQ(GetSlideNavTitle(slide), "Typed");
}

}  // namespace
}  // namespace ppt
