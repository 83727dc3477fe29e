/*
 * Checks the scripts GetActionScript makes from the mouse-click action of a shape or a text range,
 * and the paragraph GetParagraphOfCharacter finds for a character position. A test builds a Deck,
 * sets an action through the presentation model and compares the script text exactly. The table's
 * slide links run against a deck whose slide order no longer follows the slide ids, and an
 * unreadable property is imitated by a fault set on the application.
 */
#include "engine/sprites/action_script.h"

#include <gtest/gtest.h>

#include "platform/ppt/builder.h"

namespace tsy {
namespace {

struct Deck {
  Deck() {
    for (int i = 0; i < 4; ++i) builder.Slide();  // slide ids 256 … 259
    builder.Rect(10, 10, 100, 50);
    shape = builder.last_shape();
    presentation = builder.Build();
  }
  ppt::ActionSetting& click() { return shape->ActionSettings(ppt::ppMouseClick); }
  // Declared before builder, which takes *app when it is constructed: members are made in this
  // order and destroyed in reverse.
  std::shared_ptr<ppt::Application> app = ppt::Application::Create();
  ppt::PresentationBuilder builder{*app};
  ppt::PresentationPtr presentation;
  ppt::ShapePtr shape;
};

TEST(GetActionScript, ActionsAndLinks) {
  struct Case {
    const char* what;
    int action;
    const char* address;
    const char* subAddress;
    const char* script;
  };
  // A row with an address is a web or mail link, and a sub-address is joined to it with "#". A
  // link with only a sub-address names a slide as id,number,title: the id is looked up first, and
  // the recorded number serves only when no slide has that id and the number is whole.
  const Case cases[] = {
      {"next slide", ppt::ppActionNextSlide, "", "", "_root.pptHyperGotoNextSlide();"},
      {"previous slide", ppt::ppActionPreviousSlide, "", "", "_root.pptHyperGotoPreviousSlide();"},
      {"first slide", ppt::ppActionFirstSlide, "", "", "_root.pptHyperGotoFirstSlide();"},
      {"last slide", ppt::ppActionLastSlide, "", "", "_root.pptHyperGotoLastSlide();"},
      {"end show", ppt::ppActionEndShow, "", "", ""},
      {"none", ppt::ppActionNone, "", "", ""},
      {"a macro", ppt::ppActionRunMacro, "", "", ""},
      {"mixed", ppt::ppActionMixed, "", "", "Mixed"},
      {"slide id 257, now the third slide", ppt::ppActionHyperlink, "", "257,7,Old title",
       "_root.pptHyperGotoSlide(3);"},
      {"slide id alone", ppt::ppActionHyperlink, "", "258", "_root.pptHyperGotoSlide(2);"},
      {"deleted slide: the number recorded", ppt::ppActionHyperlink, "", "300,5,Summary",
       "_root.pptHyperGotoSlide(5);"},
      {"deleted slide, no title", ppt::ppActionHyperlink, "", "300,5",
       "_root.pptHyperGotoSlide(5);"},
      {"deleted slide, number not whole", ppt::ppActionHyperlink, "", "300,5a,Summary", ""},
      {"deleted slide, id alone", ppt::ppActionHyperlink, "", "300", ""},
      {"no number at all", ppt::ppActionHyperlink, "", "Summary", ""},
      {"mail", ppt::ppActionHyperlink, "mailto:someone", "", "_root.pptHyperMailto(\"someone\");"},
      {"web with sub-address", ppt::ppActionHyperlink, "http://x.test/a", "part2",
       "_root.pptHyperUrl(\"http://x.test/a#part2\");"},
      {"quote and backslash escaped", ppt::ppActionHyperlink, "a\"b\\c", "",
       "_root.pptHyperUrl(\"a\\\"b\\\\c\");"},
      {"control characters escaped", ppt::ppActionHyperlink, "a\nb\x01", "",
       "_root.pptHyperUrl(\"a\\nb\\x01\");"},
      {"a script cannot be closed by the address", ppt::ppActionHyperlink, "x\");_root.evil(\"", "",
       "_root.pptHyperUrl(\"x\\\");_root.evil(\\\"\");"},
  };
  for (const Case& c : cases) {
    Deck d;
    // The ids now stand in the order 256, 258, 257, 259, so id 257 must give 3 and not the
    // recorded 7, and id 258 must give 2.
    d.presentation->Slides()(2)->MoveTo(3);  // slide 257 moves to third place
    d.click().Action = c.action;
    d.click().Hyperlink.Address = c.address;
    d.click().Hyperlink.SubAddress = c.subAddress;
    EXPECT_EQ(GetActionScript(*d.shape), c.script) << c.what;
  }
}

TEST(GetActionScript, MouseOverIsNeverRead) {
  Deck d;
  d.shape->ActionSettings(ppt::ppMouseOver).Action = ppt::ppActionNextSlide;
  EXPECT_EQ(GetActionScript(*d.shape), "");
}

TEST(GetActionScript, UnreadableActionGivesNoScript) {
  Deck d;
  d.click().Action = ppt::ppActionNextSlide;
  // Set after the action, because click() itself goes through ActionSettings.
  d.app->Faults().Fail("Shape.ActionSettings");
  EXPECT_EQ(GetActionScript(*d.shape), "");
}

TEST(GetActionScript, TextRangeAction) {
  Deck d;
  d.builder.Text("Go there");
  auto range = d.shape->TextFrame()->TextRange().Words(2);
  ppt::ActionSetting link;
  link.Action = ppt::ppActionHyperlink;
  // Id 259 is the fourth slide, which wins over the recorded 9.
  link.Hyperlink.SubAddress = "259,9,End";
  range.SetActionSettings(ppt::ppMouseClick, link);
  EXPECT_EQ(GetActionScript(range), "_root.pptHyperGotoSlide(4);");
  EXPECT_EQ(GetActionScript(d.shape->TextFrame()->TextRange().Words(1)), "");
}

TEST(GetParagraphOfCharacter, Positions) {
  Deck d;
  d.builder.Text("One\rTwo two\rThree");
  // Paragraphs: 1…4 ("One\r"), 5…12 ("Two two\r"), 13…17.
  const std::pair<int, int> cases[] = {{1, 1}, {4, 1}, {5, 2}, {12, 2}, {13, 3}, {17, 3}, {99, 3}};
  // A paragraph mark belongs to the paragraph it ends, as 4 and 12 show, and a position past the
  // 17 characters, 99, gives the last paragraph.
  for (const auto& [position, paragraph] : cases)
    EXPECT_EQ(GetParagraphOfCharacter(*d.shape, position), paragraph) << position;
}

}  // namespace
}  // namespace tsy
