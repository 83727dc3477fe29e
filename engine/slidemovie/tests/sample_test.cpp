// The bundled sample presentation through the loop: one movie per slide and
// a presentation.xml that parses.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/slidemovie/tests/loop_doubles.h"
#include "platform/ppt/pptx/pptx.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;

// Opens the bundled deck through the pptx file handler, publishes it in a LoopWorld and checks the
// movies on disk and the slide elements of presentation.xml. Sample looks under PLX_SOURCE_DIR and
// falls back to the working directory when the variable is unset or empty.
fs::path Sample() {
  const char* src = std::getenv("PLX_SOURCE_DIR");
  return fs::path(src && *src ? src : ".") / "samples" / "sample.pptx";
}

TEST(SampleDeck, AMoviePerSlideAndADocumentThatParses) {
  testing::LoopWorld w;
  pptx::InstallFileHandler(*w.app);
  auto p = w.app->PresentationsOpen(Sample(), true);
  ASSERT_GT(p->Slides().Count(), 0);
  w.Use(p);
  w.Publish();
  for (int s = 1; s <= p->Slides().Count(); ++s) {
    EXPECT_TRUE(fs::is_regular_file(w.Movie(s))) << s;
    // The size floor catches a movie file that was created but holds next to nothing.
    EXPECT_GT(fs::file_size(w.Movie(s)), 100u) << s;
  }
  EXPECT_TRUE(w.state.failures.empty())
      << w.state.failures.front().movie << ": " << w.state.failures.front().reason;
  // SWFPath is the movies' own folder, so the document is looked for one level up.
  pugi::xml_document doc;
  const auto parsed = doc.load_file((w.state.SWFPath.parent_path() / "presentation.xml").c_str());
  ASSERT_TRUE(parsed) << parsed.description();
  const auto slides = doc.child("Presentation").child("Slides").select_nodes("Slide");
  ASSERT_EQ(slides.size(), static_cast<size_t>(p->Slides().Count()));
  int s = 1;
  for (const auto& slide : slides) {
    EXPECT_EQ(slide.node().attribute("id").as_int(), s);
    EXPECT_EQ(std::string(slide.node().child_value("Filename")),
              "slide" + std::to_string(s) + ".swf");
    ++s;
  }
}

}  // namespace
}  // namespace tsy
