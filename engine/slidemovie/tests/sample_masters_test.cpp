// The bundled sample presentation through the loop with the whole slide
// movie core in place of its doubles (timing, animation lists, master items,
// background picture, presenters), then the master movies: slide times and
// click frames as the timing gives them, every slide names a background movie
// that was written, the presenter cards come from a library and the project
// folder, and the presentation is left as it was.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/slidemovie/master_movie.h"
#include "engine/slidemovie/slide_loop.h"
#include "engine/slidemovie/slide_movie_core.h"
#include "engine/slidemovie/tests/loop_doubles.h"
#include "engine/support/folders.h"
#include "platform/base/textfile.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/ppt/render.h"

namespace tsy::testing {
namespace {

namespace fs = std::filesystem;

fs::path Sample() {
  const char* src = std::getenv("PLX_SOURCE_DIR");
  return fs::path(src && *src ? src : ".") / "samples" / "sample.pptx";
}

void WriteCard(const fs::path& file, const std::string& guid, const std::string& name,
               const std::string& photo) {
  fs::create_directories(file.parent_path());
  ASSERT_TRUE(plx::WriteTextFile(file,
                                 "<Name>" + name + "</Name>\r\n<GUID>" + guid +
                                     "</GUID>\r\n<Filename>" + photo +
                                     "</Filename>\r\n<Bio>About " + name + "</Bio>\r\n",
                                 plx::TextEncoding::Ansi));
}

TEST(SampleDeck, TheWholeCoreInPlaceOfTheDoubles) {
  LoopWorld w;
  pptx::InstallFileHandler(*w.app);
  auto p = w.app->PresentationsOpen(Sample(), true);
  ASSERT_EQ(p->Slides().Count(), 3);
  w.Use(p);
  ppt::Slide& first = *p->Slides()(1);
  ppt::Slide& second = *p->Slides()(2);
  ppt::Slide& third = *p->Slides()(3);
  // A page number on the master, as a text box holding the field: every
  // slide that shows the master's shapes gets a copy.
  auto page = p->Designs(1)->SlideMaster()->Shapes().AddTextbox(ppt::msoTextOrientationHorizontal,
                                                                620, 500, 80, 24);
  page->SetName("Page number");
  page->TextFrame()->TextRange().SetText("Page \xE2\x80\xB9#\xE2\x80\xBA");
  second.FollowMasterBackground = false;  // a background of its own
  second.Background().ForeColor.RGB = ppt::RGB(250, 240, 200);
  third.DisplayMasterShapes = false;

  // Presenters: one in the library, one only in the project folder, one refused.
  const fs::path library = w.dir.path() / "presenters";
  WriteCard(library / "pia" / "PresenterInfo.xml", "{P-1}", "Pia", "pia.png");
  ppt::Image photo{20, 10, std::vector<std::uint8_t>(800, 128)};
  ASSERT_TRUE(plx::WriteFileAtomic(library / "pia" / "pia.png", ppt::EncodePng(photo)));
  const fs::path project = GetBasePath(p.get());
  WriteCard(project / "objects" / "presenters" / "{P-3}.xml", "{P-3}", "Quinn", "");
  first.Tags().Add("TESSALY_SLIDE_PRESENTER_GUID", "{P-1}");
  second.Tags().Add("TESSALY_SLIDE_PRESENTER_GUID", "../x");
  third.Tags().Add("TESSALY_SLIDE_PRESENTER_GUID", "{p-3}");
  PresenterLibrary presenters(project);
  presenters.LoadPresenters(library);
  SlideMovieCore core(w.exporter, presenters);
  w.state.PresenterType = 2;

  const std::string before = ModelSnapshot(*p);
  CreateSWF(w.state, {core, w.sprites, w.text, w.effects, w.exporter}, {});
  CreateMasterSWF(w.state, *p, {}, w.sprites);
  EXPECT_EQ(ModelSnapshot(*p), before);
  EXPECT_TRUE(w.state.failures.empty())
      << w.state.failures.front().movie << ": " << w.state.failures.front().reason;

  pugi::xml_document doc;
  const auto parsed = doc.load_file((w.state.SWFPath.parent_path() / "presentation.xml").c_str());
  ASSERT_TRUE(parsed) << parsed.description();
  std::vector<pugi::xml_node> slides;
  for (const auto& s : doc.child("Presentation").child("Slides").select_nodes("Slide"))
    slides.push_back(s.node());
  ASSERT_EQ(slides.size(), 3u);
  // A slide with a background of its own names no background movie either.
  const std::string backgrounds[] = {"bgsm1.swf", "", ""};
  const std::string times[] = {"5", "5", "18"};
  const std::string names[] = {"Pia", "", "Quinn"};
  const std::string photos[] = {"{P-1}.swf", "", ""};
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(s + 1);
    EXPECT_EQ(std::string(slides[s].child_value("SlideTime")), times[s]);
    const std::string background = slides[s].child_value("BackgroundFile");
    EXPECT_EQ(background, backgrounds[s]);
    if (!background.empty()) {
      EXPECT_TRUE(fs::is_regular_file(w.state.SWFPath / background));
    }
    const pugi::xml_node presenter = slides[s].child("Presenter");
    EXPECT_EQ(std::string(presenter.child_value("PresenterName")), names[s]);
    EXPECT_EQ(std::string(presenter.child_value("PresenterPhoto")), photos[s]);
  }
  EXPECT_TRUE(fs::is_regular_file(w.state.SWFPath / "{P-1}.swf"));
  EXPECT_TRUE(fs::is_regular_file(project / "objects" / "presenters" / "{P-1}.xml"));

  // The animated slide's steps at the frames of its clicks.
  const auto effectSpriteAndFrame = [](const std::string& call) {
    std::size_t at = 0;
    for (int field = 0; field < 3 && at != std::string::npos; ++field) at = call.find(", ", at + 1);
    return call.substr(0, at);
  };
  std::vector<std::string> frames;
  for (const std::string& c : w.MovieCalls(3))
    if (c.starts_with("ApplySpriteAnimation(")) frames.push_back(effectSpriteAndFrame(c));
  EXPECT_EQ(frames, (std::vector<std::string>{"ApplySpriteAnimation(Fly From Bottom, Actor, 150",
                                              "ApplySpriteAnimation(Emphasis Spin, Spinner, 150",
                                              "ApplySpriteAnimation(Appear, Leaver, 225",
                                              "ApplySpriteAnimation(Motion, Traveller, 375"}));

  // The slide's own background picture, and the master's slide number
  // converted with the first slide's shapes.
  bool backgroundPicture = false;
  for (const std::string& c : w.MovieCalls(2))
    backgroundPicture |= c.starts_with("AddGraphic(BGSlideImg, slide2.png, ");
  EXPECT_TRUE(backgroundPicture);
  // The pasted copy (a shape of its own name) is a sprite centred across
  // where the master's page number is: (620 + 40) × 16.
  const auto pageSprite = [&](long s) {
    for (const std::string& c : w.MovieCalls(s))
      if (c.starts_with("BeginSprite(") && c.find(", 10560, ") != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(pageSprite(1));
  EXPECT_TRUE(pageSprite(2));
  EXPECT_FALSE(pageSprite(3));  // hides the master's shapes
}

}  // namespace
}  // namespace tsy::testing
