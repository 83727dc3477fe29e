// The LMS package's run-time script (share/lms/scormapi.js) as an LMS meets
// it: a learner's visits to a course completed after its three slides were
// viewed, each visit starting from what the LMS kept of the last, under every
// pair of status words of the LMS dialog and both SCORM versions. A status
// never goes down, and a "failed" a learner got for leaving early is not the
// verdict once the slides were viewed.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process/process.h"
#include "tests/e2e/harness.h"

namespace {

namespace fs = std::filesystem;

// What the LMS keeps after each visit ("<status> at <slide>" for 1.2,
// "<completion> <success> at <slide>" for 2004), or why there is nothing.
std::vector<std::string> Visits(const std::string& standard, const std::string& pass,
                                const std::string& fail,
                                const std::vector<std::vector<int>>& slidesPerVisit,
                                std::string* failure) {
  std::string visits;
  for (const auto& slides : slidesPerVisit) {
    std::string shown;
    for (int s : slides)
      shown +=
          (shown.empty() ? "" : ",") + std::string("[\"tsySlide\",\"") + std::to_string(s) + "\"]";
    visits += (visits.empty() ? "" : ",") + ("[" + shown + "]");
  }
  const std::string job = "{\"standard\":\"" + standard +
                          "\",\"rule\":{\"by\":\"view\",\"slides\":3,\"target\":0,\"pass\":\"" +
                          pass + "\",\"fail\":\"" + fail + "\"},\"visits\":[" + visits + "]}";
  plx::ProcessRequest r;
  r.argv = {e2e::NodeProgram(), (fs::path(PLX_SHARE_DIR) / "tests" / "lms_sessions.mjs").string(),
            (fs::path(PLX_SHARE_DIR) / "lms" / "scormapi.js").string(),
            (e2e::HarnessFolder() / "node_modules" / "scorm-again" / "dist").string(), job};
  r.timeLimit = std::chrono::seconds(60);
  const plx::ProcessResult ran = plx::LinuxProcessRunner().Run(r);
  if (!ran.Succeeded()) *failure = ran.err + ran.error;
  std::vector<std::string> lines;
  std::istringstream out(ran.out);
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  return lines;
}

class LmsScript : public ::testing::Test {
 protected:
  void SetUp() override {
    if (e2e::NodeProgram().empty()) GTEST_SKIP() << "node is not installed";
    if (!fs::is_directory(e2e::HarnessFolder() / "node_modules" / "scorm-again"))
      GTEST_SKIP() << "scorm-again is missing: run `npm ci` in " << e2e::HarnessFolder();
  }
};

TEST_F(LmsScript, EveryPairOfStatusWordsUnderBothVersions) {
  // Left after slide 1, came back and viewed all three, came back and left after slide 1.
  const std::vector<std::vector<int>> visits = {{1}, {1, 2, 3}, {1}};
  const struct {
    const char* standard;
    const char* pass;
    const char* fail;
    std::vector<std::string> kept;  // after each visit
  } cases[] = {
      {"SCORM", "passed", "incomplete", {"incomplete at 1", "passed at 3", "passed at 1"}},
      {"SCORM", "passed", "failed", {"failed at 1", "passed at 3", "passed at 1"}},
      {"SCORM", "completed", "incomplete", {"incomplete at 1", "completed at 3", "completed at 1"}},
      {"SCORM", "completed", "failed", {"failed at 1", "completed at 3", "completed at 1"}},
      {"SCORM2004",
       "passed",
       "incomplete",
       {"incomplete unknown at 1", "completed passed at 3", "completed passed at 1"}},
      {"SCORM2004",
       "passed",
       "failed",
       {"incomplete failed at 1", "completed passed at 3", "completed passed at 1"}},
      {"SCORM2004",
       "completed",
       "incomplete",
       {"incomplete unknown at 1", "completed unknown at 3", "completed unknown at 1"}},
      {"SCORM2004",
       "completed",
       "failed",
       {"incomplete failed at 1", "completed unknown at 3", "completed unknown at 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.standard) + " " + c.pass + "/" + c.fail);
    std::string failure;
    EXPECT_EQ(Visits(c.standard, c.pass, c.fail, visits, &failure), c.kept) << failure;
  }
}

// A learner who completed the course at once and leaves early on a later
// visit stays completed, without a "failed".
TEST_F(LmsScript, ACompletedCourseStaysCompletedWhenTheLearnerLeavesEarly) {
  const struct {
    const char* standard;
    std::vector<std::string> kept;
  } cases[] = {
      {"SCORM", {"completed at 3", "completed at 1"}},
      {"SCORM2004", {"completed unknown at 3", "completed unknown at 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.standard);
    std::string failure;
    EXPECT_EQ(Visits(c.standard, "completed", "failed", {{1, 2, 3}, {1}}, &failure), c.kept)
        << failure;
  }
}

}  // namespace
