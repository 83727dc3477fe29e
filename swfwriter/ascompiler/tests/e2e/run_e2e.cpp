// Execution tests: every program of the table is compiled into a movie and run
// in Ruffle; its trace output must equal the expected text.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "swfwriter/ascompiler/tests/e2e/programs.h"
#include "tests/e2e/e2e.h"

namespace ascompiler::testing {
namespace {

class AsCompilerRun : public ::testing::TestWithParam<size_t> {
 public:
  static void SetUpTestSuite() {
    movies_ = new std::vector<MovieCase>(AllMovies());
    results_ = new std::vector<e2e::Result>();
    if (!e2e::Available(&why_)) return;
    char pattern[] = "/tmp/ascompiler-e2e-XXXXXX";
    if (!mkdtemp(pattern)) {
      why_ = "cannot make a temporary folder";
      return;
    }
    folder_ = pattern;
    std::vector<e2e::Movie> runs;
    for (size_t i = 0; i < movies_->size(); ++i) {
      const std::string path = folder_ + "/program" + std::to_string(i) + ".swf";
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>((*movies_)[i].swf.data()),
                 static_cast<std::streamsize>((*movies_)[i].swf.size()));
      e2e::Movie m;
      m.swfPath = path;
      m.runSeconds = 1.5;
      runs.push_back(m);
    }
    *results_ = e2e::Run(runs);
  }
  static void TearDownTestSuite() {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
    delete movies_;
    delete results_;
  }

 protected:
  static std::vector<MovieCase>* movies_;
  static std::vector<e2e::Result>* results_;
  static std::string why_;
  static std::string folder_;
};

std::vector<MovieCase>* AsCompilerRun::movies_ = nullptr;
std::vector<e2e::Result>* AsCompilerRun::results_ = nullptr;
std::string AsCompilerRun::why_;
std::string AsCompilerRun::folder_;

TEST_P(AsCompilerRun, TracesAsExpected) {
  if (!why_.empty()) GTEST_SKIP() << why_;
  const size_t i = GetParam();
  ASSERT_LT(i, results_->size());
  const MovieCase& movie = (*movies_)[i];
  const e2e::Result& r = (*results_)[i];
  ASSERT_TRUE(r.loaded) << movie.name << ": " << r.error;
  std::string traces;
  for (const std::string& t : r.traces) traces += (traces.empty() ? "" : "\n") + t;
  std::string log;
  for (const std::string& l : r.log) log += "\n  " + l;
  EXPECT_EQ(traces, movie.expected) << movie.name << log;
  std::string commands;
  for (const auto& [command, args] : r.fscommands) commands += (commands.empty() ? "" : "\n") + command + "|" + args;
  EXPECT_EQ(commands, movie.fscommands) << movie.name;
}

INSTANTIATE_TEST_SUITE_P(Table, AsCompilerRun, ::testing::Range<size_t>(0, AllMovies().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           std::string name;
                           for (char c : AllMovies()[info.param].name)
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
}  // namespace ascompiler::testing
