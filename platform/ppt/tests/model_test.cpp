/*
 * Exercises the presentation object model through its public members, from the application down to
 * slides, shapes, tags, windows and animation sequences. Most tests create their own Application
 * and fill a deck through PresentationBuilder or PresentationsAdd, then check positions, ids,
 * ownership and the saved flag. Collections called with a number count from 1, and a member that
 * cannot answer throws ComError, which the tests rely on as much as on the values returned.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/ppt/builder.h"
#include "platform/ppt/ppt.h"

namespace ppt {
namespace {

TEST(PptApplication, VersionAddInAndActivePresentation) {
  auto app = Application::Create();
  EXPECT_EQ(app->Version(), "10.0");
  EXPECT_EQ(app->MajorVersion(), 10);
  app->SetVersion("8.0");
  EXPECT_EQ(app->MajorVersion(), 8);
  // With no presentation open there is nothing to return, and the call throws instead of giving a
  // null pointer.
  EXPECT_THROW(app->ActivePresentation(), ComError);
  EXPECT_THROW(app->ActiveWindow(), ComError);

  auto hidden = app->PresentationsAdd(false);
  EXPECT_THROW(app->ActivePresentation(), ComError);  // no window: not active
  auto shown = app->PresentationsAdd(true);
  EXPECT_EQ(app->ActivePresentation(), shown);
  EXPECT_EQ(app->PresentationCount(), 2);
  // The hidden presentation took number 1, so names count presentations without a window too.
  EXPECT_EQ(shown->Name(), "Presentation2");

  // The add-in's folder follows this variable, and the add-in is found whatever the case of the
  // name asked for.
  setenv("PLX_DATA_DIR", "/tmp/plx-data-test", 1);
  EXPECT_EQ(app->AddIns("tessaly.PPA").Path, "/tmp/plx-data-test");
  EXPECT_EQ(app->AddIns("Tessaly.ppa").FullName, "/tmp/plx-data-test/Tessaly.ppa");
  EXPECT_THROW(app->AddIns("Other.ppa"), ComError);
  // The environment belongs to the whole process, so a value left set would reach the tests that
  // run after this one.
  unsetenv("PLX_DATA_DIR");
}

TEST(PptSlides, IdsIndexesNumbersAndFind) {
  auto app = Application::Create();
  auto p = PresentationBuilder(*app).Slide().Slide().Slide().Build();
  auto& slides = p->Slides();
  ASSERT_EQ(slides.Count(), 3);
  // Ids start at 256 and go up by one, so three new slides have 256, 257 and 258.
  EXPECT_EQ(slides(1)->SlideID(), 256);
  EXPECT_EQ(slides(3)->SlideID(), 258);
  p->PageSetup().FirstSlideNumber = 5;
  EXPECT_EQ(slides(2)->SlideIndex(), 2);
  // The number shown is the index shifted by the first slide's number: 2 + 5 - 1 = 6. The index
  // itself does not move.
  EXPECT_EQ(slides(2)->SlideNumber(), 6);

  const auto id2 = slides(2)->SlideID();
  // This removes id 257 and leaves 256 and 258. The slide added next goes between them but gets
  // 259, so order and ids no longer run together.
  slides(2)->Delete();
  EXPECT_THROW(slides.FindBySlideID(id2), ComError);
  auto added = slides.Add(2, ppLayoutText);
  EXPECT_EQ(added->SlideID(), 259);  // ids are never reused
  EXPECT_EQ(slides.FindBySlideID(259)->SlideIndex(), 2);
  // Three slides are left here, so position 9 lies beyond the end. It throws and is not moved to
  // the last place.
  EXPECT_THROW(slides.Add(9, ppLayoutBlank), ComError);
  EXPECT_THROW(slides(0), ComError);

  auto dup = slides(1)->Duplicate();
  EXPECT_EQ(dup->SlideIndex(), 2);  // right after the slide it copies
  EXPECT_EQ(dup->SlideID(), 260);
}

TEST(PptSlides, AReaderFillsSlidesWithTheirOwnIds) {
  auto app = Application::Create();
  auto p = app->PresentationsAdd();
  // With false the new design's master starts without shapes, so a reader can add those of the
  // file without first removing default ones.
  auto design = p->AddDesign("From file", false);
  EXPECT_EQ(design->SlideMaster()->Shapes().Count(), 0);
  auto a = p->Slides().AddBare(1, ppLayoutText, 300);
  EXPECT_EQ(a->Shapes().Count(), 0);
  EXPECT_EQ(a->SlideID(), 300);
  // Slide 300 exists already. An id must name one slide, so the second use is refused.
  EXPECT_THROW(p->Slides().AddBare(2, ppLayoutText, 300), ComError);
  EXPECT_EQ(p->Slides().Add(2, ppLayoutBlank)->SlideID(), 301);
  // A free id below the highest one is accepted as given. It does not set the numbering back: the
  // next Add still continues from 301 and gives 302.
  EXPECT_EQ(p->Slides().AddBare(3, ppLayoutBlank, 260)->SlideID(), 260);
  EXPECT_EQ(p->Slides().Add(4, ppLayoutBlank)->SlideID(), 302);
}

TEST(PptSlides, LayoutsGiveTheirPlaceholders) {
  struct Case { int layout; std::vector<int> placeholders; };
  const Case cases[] = {
      {ppLayoutBlank, {}},
      {ppLayoutTitle, {ppPlaceholderCenterTitle, ppPlaceholderSubtitle}},
      {ppLayoutText, {ppPlaceholderTitle, ppPlaceholderBody}},
      {ppLayoutTitleOnly, {ppPlaceholderTitle}},
  };
  auto app = Application::Create();
  auto p = app->PresentationsAdd();
  for (const auto& c : cases) {
    // Each slide goes in at position 1 and pushes the earlier ones back, so the layouts do not
    // depend on being added at the end.
    auto s = p->Slides().Add(1, c.layout);
    std::vector<int> got;
    for (auto& shape : s->Shapes().Placeholders()) got.push_back(shape->PlaceholderFormat().Type);
    // The vectors are compared in order, so the title has to come before the subtitle or body.
    EXPECT_EQ(got, c.placeholders) << "layout " << c.layout;
    EXPECT_EQ(s->Layout(), c.layout);
    // A centred title counts as a title too, so of these layouts only the blank one has none.
    EXPECT_EQ(s->Shapes().HasTitle(), c.layout != ppLayoutBlank);
  }
}

TEST(PptSlides, ScratchSlideLeavesThePresentationAsItWas) {
  auto app = Application::Create();
  auto p = PresentationBuilder(*app).Slide().Rect(10, 10, 50, 50).Name("Box").Slide().Build();
  std::vector<std::int32_t> ids;
  for (auto& s : p->Slides().list()) ids.push_back(s->SlideID());

  auto scratch = p->Slides().Add(p->Slides().Count() + 1, ppLayoutBlank);
  // The copy is made from slide 1 and pasted on the scratch slide, so the group made below takes
  // in the pasted box and the new rectangle, not the original.
  p->Slides()(1)->Shapes().Item("Box")->Copy();
  scratch->Shapes().Paste();
  scratch->Shapes().AddShape(msoShapeRectangle, 0, 0, 720, 540);
  scratch->Shapes().Range().Group();
  scratch->Delete();

  std::vector<std::int32_t> after;
  for (auto& s : p->Slides().list()) after.push_back(s->SlideID());
  // Comparing the lists of ids shows both that the scratch slide is gone and that the others kept
  // their ids and order.
  EXPECT_EQ(after, ids);
  EXPECT_EQ(p->Slides()(1)->Shapes().Count(), 1);
  EXPECT_EQ(p->Slides()(1)->Shapes()(1)->Name(), "Box");
}

TEST(PptSlides, SlidesAndShapesOutliveAClosedPresentation) {
  auto app = Application::Create();
  SlidePtr slide;
  ShapePtr shape, item;
  {
    PresentationBuilder b(*app, false);
    // Group(2) joins the last two shapes, so last_shape() below is the group and its first item is
    // the first rectangle.
    b.Slide().Rect(0, 0, 10, 10).Rect(20, 0, 10, 10).Group(2);
    slide = std::static_pointer_cast<Slide>(b.slide().shared_from_this());
    shape = b.last_shape();
    item = shape->GroupItems()(1);
    // After this block the builder is gone and the presentation closed. What the three pointers
    // above hold is all the test still uses.
    b.Build()->Close();
  }
  // The index is a place in the presentation, so a slide without one has to throw.
  EXPECT_THROW(slide->SlideIndex(), ComError);
  EXPECT_EQ(shape->Parent(), slide.get());  // the page object itself is still held
  slide.reset();
  // A shape does not keep its slide alive. Once the last pointer to the slide goes, Parent gives
  // null, not a stale address.
  EXPECT_EQ(shape->Parent(), nullptr);
  EXPECT_THROW(shape->Delete(), ComError);
  shape.reset();
  // The same holds one level down: an item does not keep its group alive, and loses both its group
  // and its page.
  EXPECT_EQ(item->ParentGroup(), nullptr);
  EXPECT_EQ(item->Parent(), nullptr);
}

TEST(PptTags, UpperCaseOrderedAddReplaces) {
  Context ctx;
  Tags tags(&ctx);
  tags.Add("zeta", "1");
  tags.Add("Alpha", "2");
  // Replacing keeps the tag's place: ZETA stays first with the value 3, and the count stays 2.
  tags.Add("ZETA", "3");
  ASSERT_EQ(tags.Count(), 2);
  EXPECT_EQ(tags.Name(1), "ZETA");
  EXPECT_EQ(tags.Value(1), "3");
  EXPECT_EQ(tags.Name(2), "ALPHA");
  EXPECT_EQ(tags.Item("alpha"), "2");
  // Asking for a missing name gives an empty string, while a position beyond the count throws.
  // Code that must tell a missing tag from an empty one cannot do so by Item alone.
  EXPECT_EQ(tags.Item("missing"), "");
  tags.Delete("Zeta");
  EXPECT_EQ(tags.Count(), 1);
  EXPECT_THROW(tags.Name(2), ComError);
  EXPECT_THROW(tags.Add("", "x"), ComError);
}

TEST(PptProperties, CustomAndBuiltIn) {
  auto app = Application::Create();
  auto p = app->PresentationsAdd();
  auto& custom = p->CustomDocumentProperties();
  // Unlike a tag, a missing property throws when it is asked for by name.
  EXPECT_THROW(custom.Item("Course"), ComError);
  custom.Add("Course", false, msoPropertyTypeString, std::string("Intro"));
  EXPECT_EQ(std::get<std::string>(custom.Item("course").Value), "Intro");
  // Names match in any case, and adding one a second time throws, where a tag would be replaced.
  // Changing a property this way needs a Delete first.
  EXPECT_THROW(custom.Add("COURSE", false, msoPropertyTypeString, std::string("x")), ComError);
  custom.Delete("Course");
  EXPECT_EQ(custom.Count(), 0);

  auto& builtin = p->BuiltInDocumentProperties();
  // The built-in properties are a fixed set: Title is there before anything is written, its value
  // is set in place, and Add is refused.
  builtin.Item("Title").Value = std::string("My deck");
  EXPECT_EQ(std::get<std::string>(builtin.Item("title").Value), "My deck");
  EXPECT_THROW(builtin.Add("X", false, msoPropertyTypeString, std::string()), ComError);
}

// Every change of a tag marks its presentation changed, whoever holds the
// tags (the presentation, a slide, a master, a shape or a shape in a group),
// as do custom document properties; writing the value a tag has already, or
// deleting a tag that is not there, changes nothing.
TEST(PptPresentation, TagChangesMarkThePresentationChanged) {
  auto app = Application::Create();
  auto p = PresentationBuilder(*app)
               .Slide()
               .Rect(10, 10, 50, 50)
               .Rect(100, 10, 50, 50)
               .Rect(200, 10, 50, 50)
               .Group(2)
               .Build();
  Slide& slide = *p->Slides().Item(1);
  // The last two rectangles were grouped, so the slide has two shapes: the first rectangle and, as
  // item 2, the group.
  ShapePtr grouped = slide.Shapes().Item(2)->GroupItems().Item(1);
  struct Holder {
    const char* what;
    // A function and not a stored reference, so that each step reaches the tags through their
    // holder again.
    std::function<Tags&()> tags;
  };
  const std::vector<Holder> holders = {
      {"presentation", [&]() -> Tags& { return p->Tags(); }},
      {"slide", [&]() -> Tags& { return slide.Tags(); }},
      {"master", [&]() -> Tags& { return p->SlideMaster()->Tags(); }},
      {"shape", [&]() -> Tags& { return slide.Shapes().Item(1)->Tags(); }},
      {"shape in a group", [&]() -> Tags& { return grouped->Tags(); }},
  };
  for (const Holder& h : holders) {
    // The flag is set back before each step that is judged, since a change made earlier would
    // otherwise hide whether this one counted.
    p->SetSaved(true);
    h.tags().Add("TESSALY_TITLE_TAG", "Welcome");
    EXPECT_FALSE(p->Saved()) << h.what << ": a new tag";
    p->SetSaved(true);
    // The name differs only in case, so this is the same tag with the same value and must not
    // count as a change.
    h.tags().Add("tessaly_title_tag", "Welcome");
    EXPECT_TRUE(p->Saved()) << h.what << ": the same value again";
    h.tags().Add("TESSALY_TITLE_TAG", "Agenda");
    EXPECT_FALSE(p->Saved()) << h.what << ": another value";
    p->SetSaved(true);
    h.tags().Delete("NO_SUCH_TAG");
    EXPECT_TRUE(p->Saved()) << h.what << ": nothing deleted";
    h.tags().Delete("TESSALY_TITLE_TAG");
    EXPECT_FALSE(p->Saved()) << h.what << ": a tag deleted";
  }
  // A copy of a holder's tags belongs to no presentation.
  p->SetSaved(true);
  Tags copy = slide.Tags();
  copy.Add("LOOSE", "1");
  EXPECT_TRUE(p->Saved());
  EXPECT_EQ(slide.Tags().Item("LOOSE"), "");

  p->CustomDocumentProperties().Add("TessalyPath", false, msoPropertyTypeString,
                                    std::string("deck"));
  EXPECT_FALSE(p->Saved()) << "a custom property added";
  p->SetSaved(true);
  p->CustomDocumentProperties().Delete("TessalyPath");
  EXPECT_FALSE(p->Saved()) << "a custom property deleted";
}

TEST(PptPresentation, NamesAndSaving) {
  auto app = Application::Create();
  auto p = PresentationBuilder(*app).Slide().Build();
  // A deck fresh from the builder counts as saved, although the builder has added a slide to it.
  EXPECT_TRUE(p->Saved());
  EXPECT_EQ(p->Path(), "");
  p->Slides().Add(2, ppLayoutBlank);
  EXPECT_FALSE(p->Saved());
  p->SaveAs("/tmp/decks/talk.pptx");
  EXPECT_TRUE(p->Saved());
  // The name, folder and full path all follow from the path given to SaveAs. Before it, Path was
  // empty.
  EXPECT_EQ(p->Name(), "talk.pptx");
  EXPECT_EQ(p->Path(), "/tmp/decks");
  EXPECT_EQ(p->FullName(), "/tmp/decks/talk.pptx");
  p->ReadOnly = true;
  EXPECT_THROW(p->Save(), ComError);
}

TEST(PptMasters, DesignsAndTitleMasters) {
  auto app = Application::Create();
  auto p = PresentationBuilder(*app).Slide(ppLayoutTitle).Build();
  EXPECT_FALSE(p->HasTitleMaster());
  // Asking for a title master that is not there throws, so callers check HasTitleMaster first.
  EXPECT_THROW(p->TitleMaster(), ComError);
  auto design = p->Designs(1);
  design->AddTitleMaster();
  EXPECT_TRUE(p->Designs(1)->HasTitleMaster());
  EXPECT_EQ(p->Slides()(1)->Design()->Index(), 1);
  auto second = p->AddDesign("Other");
  // The slide moves to the second design, and its index changes from 1 to 2 with it.
  p->Slides()(1)->SetDesign(second.get());
  EXPECT_EQ(p->Slides()(1)->Design()->Index(), 2);
  // A title master belongs to one design: the one added to the first does not show up in the
  // second.
  EXPECT_FALSE(second->HasTitleMaster());
  // The slide master holds the footer items.
  int slide_number = 0;
  for (auto& s : p->SlideMaster()->Shapes().Placeholders())
    if (s->PlaceholderFormat().Type == ppPlaceholderSlideNumber) {
      ++slide_number;
      // The bytes are UTF-8 for a # between single angle quotation marks, the text that stands on
      // a master where a slide shows its number.
      EXPECT_EQ(s->TextFrame()->TextRange().Text(), "\xE2\x80\xB9#\xE2\x80\xBA");
    }
  EXPECT_EQ(slide_number, 1);
}

TEST(PptRaising, MembersRaiseWherePowerPointRaises) {
  auto app = Application::Create();
  PresentationBuilder b(*app);
  b.Slide().Rect(0, 0, 10, 10).Name("rect").Table(2, 2, 0, 0, 100, 100).Name("table");
  auto rect = b.slide().Shapes().Item("rect");
  auto table = b.slide().Shapes().Item("table");
  auto effect = b.slide().TimeLine().MainSequence.AddEffect(rect, msoAnimEffectFade);
  auto para_effect = b.slide().TimeLine().MainSequence.AddEffect(rect, msoAnimEffectFly);
  // Both effects are on the same rectangle. Only this one is tied to a paragraph, which decides
  // whether Paragraph answers or throws below.
  para_effect->SetParagraph(2);

  struct Case { const char* name; std::function<void()> call; bool raises; };
  // Pairs of the same member, one that raises and one that does not, show that the kind of object
  // decides and not the member as such.
  const Case cases[] = {
      {"Effect.Paragraph on a shape effect", [&] { effect->Paragraph(); }, true},
      {"Effect.Paragraph on a paragraph effect", [&] { EXPECT_EQ(para_effect->Paragraph(), 2); }, false},
      {"GroupItems on a rectangle", [&] { rect->GroupItems(); }, true},
      {"Adjustments beyond the count", [&] { rect->Adjustments().Item(1); }, true},
      {"ThreeD of a table", [&] { table->ThreeD(); }, true},
      {"ThreeD of a rectangle", [&] { rect->ThreeD(); }, false},
      {"PlaceholderFormat of a rectangle", [&] { rect->PlaceholderFormat(); }, true},
      {"ConnectorFormat of a rectangle", [&] { rect->ConnectorFormat(); }, true},
      {"Table of a rectangle", [&] { rect->Table(); }, true},
      {"Title of a blank slide", [&] { b.slide().Shapes().Title(); }, true},
      {"Shapes by a missing name", [&] { b.slide().Shapes().Item("nope"); }, true},
      {"SoundFormat of a rectangle", [&] { rect->SoundFormat(); }, true},
      {"Behaviors beyond the count", [&] { effect->Behaviors(1); }, true},
      {"ColorScheme colour 9", [&] { b.slide().ColorScheme().Colors(9); }, true},
      {"Selection.ShapeRange with nothing selected", [&] { app->ActiveWindow()->Selection().ShapeRange(); }, true},
  };
  for (const auto& c : cases) {
    if (c.raises) EXPECT_THROW(c.call(), ComError) << c.name;
    else EXPECT_NO_THROW(c.call()) << c.name;
  }
  auto arrow = b.slide().Shapes().AddShape(msoShapeRightArrow, 0, 0, 100, 50);
  // A right arrow has two adjustments, so 3 is the first position out of range. The plain
  // rectangle above fails at 1 already.
  EXPECT_EQ(arrow->Adjustments().Count(), 2);
  EXPECT_THROW(arrow->Adjustments().Item(3), ComError);
}

TEST(PptFaults, AnyMemberCanBeMadeToFail) {
  auto app = Application::Create();
  PresentationBuilder b(*app);
  b.Slide().Rect(0, 0, 10, 10).Slide().Rect(5, 5, 10, 10);
  auto p = b.Build();
  auto first = p->Slides()(1)->Shapes()(1);
  auto second = p->Slides()(2)->Shapes()(1);

  // Given an object, the fault strikes that object alone. With nullptr, as further down, it
  // strikes the member on whichever object is asked.
  app->Faults().Fail("Shape.Left", first.get());
  EXPECT_THROW(first->Left(), ComError);
  EXPECT_EQ(second->Left(), 5);  // only the named object fails

  // The two ones mean: let one call pass, then fail one. The number and the text are what the
  // raised ComError carries.
  app->Faults().Fail("Slide.Layout", nullptr, 1, 1, 0x1234, "layout broken");
  EXPECT_NO_THROW(p->Slides()(1)->Layout());  // skipped once
  try {
    // The call let through was on slide 1 and the one that fails is on slide 2, so calls are
    // counted over all objects together.
    p->Slides()(2)->Layout();
    FAIL() << "expected a fault";
  } catch (const ComError& e) {
    EXPECT_EQ(e.number(), 0x1234);
    EXPECT_STREQ(e.what(), "layout broken");
  }
  EXPECT_NO_THROW(p->Slides()(2)->Layout());  // failed once only
  app->Faults().Clear();
  EXPECT_NO_THROW(first->Left());
}

TEST(PptWindow, ViewAndSelection) {
  auto app = Application::Create();
  PresentationBuilder b(*app);
  b.Slide().Rect(0, 0, 10, 10).Name("a").Slide().TextBox(0, 0, 100, 20, "hello");
  auto p = b.Build();
  auto win = app->ActiveWindow();
  EXPECT_EQ(win->ViewType(), ppViewNormal);
  win->View().GotoSlide(2);
  EXPECT_EQ(win->View().Slide()->SlideIndex(), 2);
  EXPECT_THROW(win->View().GotoSlide(3), ComError);

  EXPECT_EQ(win->Selection().Type(), ppSelectionNone);
  // The view is at slide 2 while this shape is on slide 1. Selecting it works all the same.
  p->Slides()(1)->Shapes()(1)->Select();
  EXPECT_EQ(win->Selection().Type(), ppSelectionShapes);
  EXPECT_EQ(win->Selection().ShapeRange()(1)->Name(), "a");
  // With shapes selected there is no selected text to return, so the caller has to look at Type
  // first.
  EXPECT_THROW(win->Selection().TextRange(), ComError);
  // Characters takes a start counted from 1 and a length, so (1, 4) of "hello" is "hell".
  win->Selection().SelectText(p->Slides()(2)->Shapes()(1)->TextFrame()->TextRange().Characters(1, 4));
  EXPECT_EQ(win->Selection().TextRange().Text(), "hell");
  // SlideRange is indexed from 0 here, unlike ShapeRange above, which is called with 1.
  EXPECT_EQ(win->Selection().SlideRange()[0]->SlideIndex(), 2);
  // The shape with the selected text goes while it is still selected. Unselect has to work after
  // that and leave nothing selected.
  p->Slides()(2)->Shapes()(1)->Delete();
  win->Selection().Unselect();
  EXPECT_EQ(win->Selection().Type(), ppSelectionNone);
}

TEST(PptTimeline, SequenceOrderAndDeletedShapes) {
  auto app = Application::Create();
  PresentationBuilder b(*app);
  // In the second effect the 0 is the direction and the last argument makes it an exit effect, as
  // the checks on seq(2) show.
  b.Slide().Rect(0, 0, 10, 10).Name("a").Effect(msoAnimEffectFly, msoAnimTriggerOnPageClick, msoAnimDirectionLeft)
      .Rect(0, 0, 10, 10).Name("b").Effect(msoAnimEffectFade, msoAnimTriggerAfterPrevious, 0, true);
  auto& seq = b.slide().TimeLine().MainSequence;
  ASSERT_EQ(seq.Count(), 2);
  EXPECT_EQ(seq(1)->EffectType(), msoAnimEffectFly);
  EXPECT_EQ(seq(1)->EffectParameters().Direction, msoAnimDirectionLeft);
  EXPECT_TRUE(seq(2)->Exit);
  EXPECT_EQ(seq(2)->Timing().TriggerType, msoAnimTriggerAfterPrevious);
  // The last argument is the position. At 1 the new effect goes in front, and the fly effect moves
  // from index 1 to 2.
  auto inserted = seq.AddEffect(b.slide().Shapes().Item("b"), msoAnimEffectAppear, msoAnimTriggerWithPrevious, 1);
  EXPECT_EQ(inserted->Index, 1);
  EXPECT_EQ(seq(2)->Index, 2);
  // AddBehavior returns a reference to the stored behavior, so the path set through it is the one
  // Behaviors(1) gives back.
  auto& motion = seq(1)->AddBehavior(msoAnimTypeMotion);
  motion.MotionEffect.Path = "M 0 0 L 0.5 0.5";
  EXPECT_EQ(seq(1)->Behaviors(1).MotionEffect.Path, "M 0 0 L 0.5 0.5");
  b.slide().Shapes().Item("b")->Delete();  // its effects go with it
  // Shape b had two of the three effects, the inserted one and the fade, so only the fly effect of
  // a is left and moves up to position 1.
  ASSERT_EQ(seq.Count(), 1);
  EXPECT_EQ(seq(1)->Shape()->Name(), "a");
  EXPECT_THROW(seq(2), ComError);
}

}  // namespace
}  // namespace ppt
