// The host movie and the serving of a movie's neighbours: a host loads a movie
// that lies beside it by bare name and hears its calls; a name with a folder
// part is not served.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "swfwriter/conversion_module.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/host/host_movie.h"

namespace {

namespace fs = std::filesystem;

// Twips, 20 to the pixel: a stage of 4000 x 2000 is 200 x 100 pixels.
constexpr int kW = 200 * 20, kH = 100 * 20;

// A movie that calls its parent's tsySlideEvent in frames 1 and 5.
void WriteChild(const std::string& path) {
  rendivex::ConversionModule m;
  ASSERT_EQ(m.OpenSwf(path, kW, kH, 30, 1), rendivex::S_OK);
  // Frames count from 0 here. The host traces slot._currentframe - 1, so this call is heard as
  // "tsySlideEvent start 1".
  ASSERT_EQ(m.AddTimelineScript(1, "_parent.tsySlideEvent(\"start\");"), rendivex::S_OK);
  ASSERT_EQ(m.AddTimelineScript(5, "_parent.tsySlideEvent(\"finish\");"), rendivex::S_OK);
  ASSERT_EQ(m.CloseSwf(), rendivex::S_OK);
}

// All hosts run once, in one harness call for the whole suite, and each test picks its result by
// the position of the name in the list below.
class HostMovies : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    // results_ stays null on this path; SetUp then skips each test before its body can dereference
    // it.
    if (!e2e::Available(&why)) return;
    const fs::path dir = e2e::ScratchDir();
    fs::create_directories(dir / "sub");
    WriteChild((dir / "child.swf").string());
    WriteChild((dir / "sub" / "child.swf").string());
    std::vector<e2e::Movie> movies;
    // Index 0 is the bare name, 1 has a plain folder part, and 2 hides the slash as %2F.
    // sub/child.swf really exists, so its silence cannot come from a missing file.
    for (const char* name : {"child.swf", "sub/child.swf", "..%2Fchild.swf"}) {
      e2e::HostMovie host;
      host.slideFile = name;
      host.width = kW;
      host.height = kH;
      host.frames = 30;
      // At 30 frames a second, frame 20 comes after about 0.7 s, well inside the 3 s run.
      host.scripts = {{20, "trace(\"host done\");"}};
      const std::string path = (dir / ("host" + std::to_string(movies.size()) + ".swf")).string();
      std::string error;
      EXPECT_TRUE(e2e::WriteHostMovie(path, host, &error)) << error;
      e2e::Movie movie;
      movie.swfPath = path;
      movie.runSeconds = 3.0;
      movies.push_back(movie);
    }
    results_ = new std::vector<e2e::Result>(e2e::Run(movies));
  }
  static void TearDownTestSuite() {
    delete results_;
    results_ = nullptr;
  }
  void SetUp() override {
    std::string why;
    if (!e2e::Available(&why)) GTEST_SKIP() << why;
  }
  static std::vector<e2e::Result>* results_;
};
std::vector<e2e::Result>* HostMovies::results_ = nullptr;

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(HostMovies, LoadsItsNeighbourByBareNameAndHearsItsEvents) {
  const auto& r = (*results_)[0];
  ASSERT_TRUE(r.loaded) << r.error;
  EXPECT_TRUE(Has(r.traces, "tsySlideEvent start 1"));
  EXPECT_TRUE(Has(r.traces, "tsySlideEvent finish 5"));
  EXPECT_TRUE(Has(r.traces, "host done"));
  const auto complaints = e2e::Complaints(r);
  // The message is evaluated only when the expectation fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(complaints.empty()) << complaints.front();
}

TEST_F(HostMovies, ServesNoPathWithAFolderPart) {
  for (size_t i : {size_t{1}, size_t{2}}) {
    const auto& r = (*results_)[i];
    ASSERT_TRUE(r.loaded) << r.error;
    // Shows that the host itself ran on to frame 20, so the absent event means the child did not
    // load, not that the host died.
    EXPECT_TRUE(Has(r.traces, "host done"));
    EXPECT_FALSE(Has(r.traces, "tsySlideEvent start 1")) << "movie " << i;
  }
}

}  // namespace
