// The loop with the real slide timing and animation lists in place of its
// doubles (the master items still doubles) on the bundled sample presentation.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/slidemovie/slide_loop.h"
#include "engine/slidemovie/slide_timing_core.h"
#include "engine/slidemovie/tests/loop_doubles.h"
#include "platform/ppt/pptx/pptx.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;

// The timing routines, with the master items of the loop's doubles.
class TimingCoreWithMasterDoubles final : public SlideTimingCore {
 public:
  TimingCoreWithMasterDoubles(PresentationExport& exporter, testing::FixedTimings& masters)
      : SlideTimingCore(exporter), masters_(masters) {}
  MasterItems CopyMasterHeadersFooters(ppt::Presentation& p, ppt::Slide& slide) override {
    return masters_.CopyMasterHeadersFooters(p, slide);
  }
  std::optional<PresenterRecord> FindPresenter(std::string_view guid) override {
    return masters_.FindPresenter(guid);
  }
  void PublishPresenterInfo(PublishState& state, std::string_view guid) override {
    masters_.PublishPresenterInfo(state, guid);
  }
  void CreateSlideBGJPEG(ppt::Slide& slide, const fs::path& file) override {
    masters_.CreateSlideBGJPEG(slide, file);
  }

 private:
  testing::FixedTimings& masters_;
};

TEST(TimingInTheLoop, SampleSlideTimesAndClickFrames) {
  testing::LoopWorld w;
  pptx::InstallFileHandler(*w.app);
  const char* src = std::getenv("PLX_SOURCE_DIR");
  auto p = w.app->PresentationsOpen(fs::path(src ? src : ".") / "samples" / "sample.pptx", true);
  ASSERT_EQ(p->Slides().Count(), 3);
  w.Use(p);
  TimingCoreWithMasterDoubles core(w.exporter, w.core);
  w.progress.SetMax("prgOverAll", 26);
  CreateSWF(w.state, {core, w.sprites, w.text, w.effects, w.exporter}, {});
  ASSERT_TRUE(w.state.failures.empty()) << w.state.failures.front().reason;

  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((w.state.SWFPath.parent_path() / "presentation.xml").c_str()));
  std::vector<std::string> times, backgrounds;
  for (const auto& slide : doc.child("Presentation").child("Slides").children("Slide")) {
    times.emplace_back(slide.child_value("SlideTime"));
    backgrounds.emplace_back(slide.child_value("BackgroundFile"));
  }
  // The animated slide: clicks at 5 s (fly-in with a 2 s spin) and 12.501 s
  // (the motion path), the exit 0.5 s after the spin; 12.501 + 5 s rounds to 18.
  EXPECT_EQ(times, (std::vector<std::string>{"5", "5", "18"}));
  EXPECT_EQ(backgrounds, std::vector<std::string>(3, "bgsm1.swf"));

  std::vector<std::string> steps;
  for (const std::string& call : w.MovieCalls(3))
    if (call.starts_with("ApplySpriteAnimation(")) steps.push_back(call);
  EXPECT_EQ(
      steps,
      (std::vector<std::string>{
          "ApplySpriteAnimation(Fly From Bottom, Actor, 150, True, 0.5, False, )",
          "ApplySpriteAnimation(Emphasis Spin, Spinner, 150, True, 2, False, 360)",
          "ApplySpriteAnimation(Appear, Leaver, 225, False, 0.001, False, )",
          "ApplySpriteAnimation(Motion, Traveller, 375, True, 2, False, 0 0 L 0.25 0 E~0~0.5)",
      }));
}

}  // namespace
}  // namespace tsy
