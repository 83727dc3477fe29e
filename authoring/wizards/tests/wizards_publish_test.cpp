// End to end without a screen: movies and web objects put on a three-slide
// deck through the wizards' models, saved, reopened and published by the
// engine; the presentation description and the published copies are read back.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "authoring/wizards/flash_wizard.h"
#include "authoring/wizards/tests/wizard_world.h"
#include "authoring/wizards/web_object_wizard.h"
#include "engine/publish/tests/publish_world.h"
#include "platform/ppt/tags.h"

namespace authoring::wizards::testing {
namespace {

using tsy::publish_tests::PublishWorld;

// Settings and prompter are handed over as pointers into w, so w must outlive each model built
// from the result. The secrets store is left unset; the web object runs below never call Browse,
// which is where that wizard reads the stored password.
WizardServices ServicesOf(PublishWorld& w, const fs::path& addin) {
  WizardServices s;
  s.app = w.app;
  s.settings = &w.settings;
  s.prompter = &w.prompter;
  s.addinFolder = addin;
  return s;
}

// The fields stay text, so a comparison also checks how the numbers are written. An element
// missing from the description reads as an empty string, and the expected lists state its absence
// that way.
struct Entry {
  std::string containerType, filename, url, x, y, width, height;
  bool operator==(const Entry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Entry& e) {
  return out << "{" << e.containerType << ", " << e.filename << ", " << e.url << ", " << e.x << ", "
             << e.y << ", " << e.width << ", " << e.height << "}";
}

// Gives one Entry per node the path matches. Width and height come from the position child when
// there is one and from the element itself otherwise; without a position, x and y come out empty.
// Asking a null pugixml node for a child value gives "", so no lookup needs a check of its own.
std::vector<Entry> Entries(const pugi::xml_document& doc, const char* path) {
  std::vector<Entry> out;
  for (pugi::xpath_node n : doc.select_nodes(path)) {
    const pugi::xml_node e = n.node();
    const pugi::xml_node p = e.child("position");
    out.push_back({e.child_value("containerType"), e.child_value("filename"), e.child_value("url"),
                   p.child_value("x"), p.child_value("y"),
                   p ? p.child_value("width") : e.child_value("width"),
                   p ? p.child_value("height") : e.child_value("height")});
  }
  return out;
}

TEST(WizardsPublish, MoviesAndWebObjectsReachTheDescriptionAndTheCopies) {
  PublishWorld w;
  w.Deck(3);
  const fs::path root = w.root.path();
  const fs::path addin = root / "addin";
  fs::create_directories(addin);
  const fs::path swf = root / "movies" / "intro.swf";
  // SWF frames are measured in twips, 20 to a pixel, so 6400 x 4800 is a movie of 320 x 240.
  WriteBytes(swf, SwfBytes(6400, 4800));
  const fs::path flv = root / "movies" / "clip.flv";
  WriteBytes(flv, FlvBytes());
  WriteBytes(root / "site" / "index.html", "<html><body>local site</body></html>");
  auto& window = *w.app->ActiveWindow();

  // Slide 1: a movie in the slide area, loaded in step with the slide.
  window.View().GotoSlide(1);
  {
    FlashWizardModel m(ServicesOf(w, addin));
    m.Next();
    m.ChooseDisplay(FlashDisplay::kSlideArea);
    m.Next();
    m.SetMovie(swf.string());
    ASSERT_EQ(m.Next(), NextStep::kMoved);
    m.SetBuffer("3");
    ASSERT_EQ(m.Next(), NextStep::kMoved);
    ASSERT_EQ(m.Next(), NextStep::kFinished);
  }
  // Slide 2: a video in the presenter panel and a local site in the player.
  window.View().GotoSlide(2);
  {
    FlashWizardModel m(ServicesOf(w, addin));
    m.Next();
    m.ChooseDisplay(FlashDisplay::kPresenterPanel);
    m.Next();
    m.SetMovie(flv.string());
    ASSERT_EQ(m.Next(), NextStep::kMoved);
    ASSERT_EQ(m.Next(), NextStep::kMoved);
    ASSERT_EQ(m.Next(), NextStep::kFinished);
  }
  {
    WebObjectWizardModel m(ServicesOf(w, addin));
    m.Next();
    m.SetUrl((root / "site").string());
    // This call checks the address, finds index.html and moves to page 2. The next accepts 400 x
    // 300 as within the player's 720 x 540 and jumps to page 4, and the last inserts. The new
    // window on slide 3 takes one call more because it also passes page 3.
    ASSERT_EQ(m.Next(), NextStep::kMoved);
    m.ChooseSize(kCustomSize);
    m.SetWidth("400");
    m.SetHeight("300");
    ASSERT_EQ(m.Next(), NextStep::kMoved);
    ASSERT_EQ(m.Next(), NextStep::kFinished);
  }
  // Slide 3: a web address in a new window, 800 x 600.
  window.View().GotoSlide(3);
  {
    WebObjectWizardModel m(ServicesOf(w, addin));
    m.Next();
    m.SetUrl("example.com/page");
    // The display is chosen before the size because size option 3 means 800 x 600 in a window but
    // 320 x 240 in the player.
    m.ChooseDisplay(kInNewWindow);
    ASSERT_EQ(m.Next(), NextStep::kMoved);
    m.ChooseSize(3);
    ASSERT_EQ(m.Next(), NextStep::kMoved);
    ASSERT_EQ(m.Next(), NextStep::kMoved);
    ASSERT_EQ(m.Next(), NextStep::kFinished);
  }
  // For a web object kFinished does not prove an insertion, since Next returns it whatever the
  // insertion reports. A missing slide, a failed placeholder and a failed folder copy are told
  // through the prompter, so the empty list is what rules them out.
  EXPECT_TRUE(w.prompter.Questions().empty());
  // The deck as saved is what is published.
  w.deck->Save();
  const fs::path file = w.deck->FullName();
  w.deck->Close();
  w.deck = w.app->PresentationsOpen(file);
  // The movie has to come back from the file as a control; the publishing below works on this
  // reopened deck.
  ASSERT_EQ(w.deck->Slides().Item(1)->Shapes().Item(2)->Type(), ppt::msoOLEControlObject);

  const auto& outcome = w.Publish();
  ASSERT_TRUE(outcome.completed) << outcome.failure;
  const fs::path data = w.Output() / "data";
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((data / "presentation.xml").c_str()));
  // The 320 x 240 movie is centred on a 720 x 540 slide: (720 - 320) / 2 = 200 and (540 - 240) / 2
  // = 150.
  EXPECT_EQ(Entries(doc, "//flashobject"),
            (std::vector<Entry>{{"movieloader", "fm_intro.swf", "", "200", "150", "320", "240"}}));
  EXPECT_EQ(doc.select_node("//flashobject/buffertime").node().text().as_string(),
            std::string("3"));
  EXPECT_EQ(Entries(doc, "//videopresenter"),
            (std::vector<Entry>{{"", "fm_clip.flv", "", "", "", "320", "240"}}));
  EXPECT_EQ(Entries(doc, "//webobject"),
            (std::vector<Entry>{
                {"inplayer", "", "data\\webobject_slide2\\index.html", "160", "120", "400", "300"},
                {"newwindow", "", "http://example.com/page", "0", "0", "800", "600"}}));
  EXPECT_TRUE(fs::is_regular_file(data / "swf" / "fm_intro.swf"));
  EXPECT_TRUE(fs::is_regular_file(data / "swf" / "fm_clip.flv"));
  std::ifstream site(data / "webobject_slide2" / "index.html");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(site), {}),
            "<html><body>local site</body></html>");
  // The project folder holds the copies the engine falls back on.
  EXPECT_TRUE(fs::is_regular_file(root / "deck" / "intro.swf"));
  EXPECT_TRUE(fs::is_regular_file(root / "deck" / "clip.flv"));
  // The project copy is named after the SlideID, which stays with a slide when slides are
  // reordered, so the name is built from the reopened deck and not from the slide's position.
  EXPECT_TRUE(fs::is_regular_file(
      root / "deck" / ("webobject_slide_" + std::to_string(w.deck->Slides().Item(2)->SlideID())) /
      "index.html"));
}

// Two different movies named intro.swf on two slides, their originals gone
// (the deck has travelled): each is published from its own copy in the
// project folder, none in the other's place.
TEST(WizardsPublish, TwoMoviesOfOneNamePublishEachItsOwnCopy) {
  PublishWorld w;
  w.Deck(2);
  const fs::path root = w.root.path();
  const fs::path addin = root / "addin";
  fs::create_directories(addin);
  const fs::path a = root / "a" / "intro.swf", b = root / "b" / "intro.swf";
  WriteBytes(a, SwfBytes(6400, 4800));
  // A different frame size, 400 x 300 pixels, makes the bytes differ from the first movie's, so a
  // mix-up of the two copies shows in the comparison at the end.
  WriteBytes(b, SwfBytes(8000, 6000));
  auto& window = *w.app->ActiveWindow();
  for (int slide : {1, 2}) {
    window.View().GotoSlide(slide);
    FlashWizardModel m(ServicesOf(w, addin));
    m.Next();
    m.ChooseDisplay(FlashDisplay::kSlideArea);
    m.Next();
    m.SetMovie((slide == 1 ? a : b).string());
    ASSERT_EQ(m.Next(), NextStep::kMoved);
    ASSERT_EQ(m.Next(), NextStep::kMoved);
    ASSERT_EQ(m.Next(), NextStep::kFinished);
  }
  w.deck->Save();
  // The originals go after the save and before the publishing, which leaves the copies made by the
  // wizard as the source.
  fs::remove_all(root / "a");
  fs::remove_all(root / "b");
  const fs::path file = w.deck->FullName();
  w.deck->Close();
  w.deck = w.app->PresentationsOpen(file);

  const auto& outcome = w.Publish();
  ASSERT_TRUE(outcome.completed) << outcome.failure;
  const fs::path data = w.Output() / "data";
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((data / "presentation.xml").c_str()));
  std::vector<std::string> published;
  for (pugi::xpath_node n : doc.select_nodes("//flashobject/filename"))
    published.push_back(n.node().text().as_string());
  ASSERT_EQ(published.size(), 2u);
  EXPECT_NE(published[0], published[1]);
  // SwfBytes gives the same bytes for the same arguments, so calling it again stands for the
  // deleted original. The first name is expected to belong to slide 1 and the second to slide 2.
  EXPECT_EQ(plx::ReadFileBytes(data / "swf" / published[0]), SwfBytes(6400, 4800));
  EXPECT_EQ(plx::ReadFileBytes(data / "swf" / published[1]), SwfBytes(8000, 6000));
}

}  // namespace
}  // namespace authoring::wizards::testing
