// Execution tests: every program of the table is compiled into a movie and run
// in Ruffle; its trace output must equal the expected text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "swfwriter/ascompiler/tests/e2e/programs.h"
#include "tests/e2e/harness.h"

namespace ascompiler::testing {
namespace {

// The table is built on the first call and kept for the whole process. A movie's index in it is
// the key shared by the test parameter, the programN.swf file and the entry in results_.
const std::vector<MovieCase>& Movies() {
  static const std::vector<MovieCase> movies = AllMovies();
  return movies;
}

class AsCompilerRun : public ::testing::TestWithParam<size_t> {
 public:
  // Runs once before the suite's tests: all movies are written and played in a single Run, and
  // each test only compares its own entry. The early return leaves results_ empty, and a non-empty
  // why_ makes the tests skip.
  static void SetUpTestSuite() {
    results_ = new std::vector<e2e::Result>();
    if (!e2e::Available(&why_)) return;
    const std::string folder = e2e::ScratchDir();
    std::vector<e2e::Movie> runs;
    for (size_t i = 0; i < Movies().size(); ++i) {
      const std::string path = folder + "/program" + std::to_string(i) + ".swf";
      // The temporary stream is destroyed at the end of this statement, which flushes and closes
      // the file before Run is called.
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(Movies()[i].swf.data()),
                 static_cast<std::streamsize>(Movies()[i].swf.size()));
      e2e::Movie m;
      m.swfPath = path;
      // A program that ends with its end line stops there; the others play
      // their frames for a second and a half.
      m.runSeconds = 1.5;
      m.finishOn = Movies()[i].endLine;
      runs.push_back(m);
    }
    *results_ = e2e::Run(runs);
  }
  static void TearDownTestSuite() { delete results_; }

 protected:
  static std::vector<e2e::Result>* results_;
  static std::string why_;
};

std::vector<e2e::Result>* AsCompilerRun::results_ = nullptr;
std::string AsCompilerRun::why_;

TEST_P(AsCompilerRun, TracesAsExpected) {
  if (!why_.empty()) GTEST_SKIP() << why_;
  const size_t i = GetParam();
  ASSERT_LT(i, results_->size());
  const MovieCase& movie = Movies()[i];
  const e2e::Result& r = (*results_)[i];
  ASSERT_TRUE(r.loaded) << movie.name << ": " << r.error;
  std::string traces;
  for (const std::string& t : r.traces) {
    // The end line is only a stop marker, so it is left out of the comparison: traces "a", "b",
    // "done" with end line "done" give "a\nb".
    if (t != movie.endLine) traces += (traces.empty() ? "" : "\n") + t;
  }
  if (!movie.endLine.empty()) {
    EXPECT_TRUE(std::find(r.traces.begin(), r.traces.end(), movie.endLine) != r.traces.end())
        << movie.name << ": the movie never reached its end line";
  }
  std::string log;
  for (const std::string& l : r.log) log += "\n  " + l;
  EXPECT_EQ(traces, movie.expected) << movie.name << log;
  std::string commands;
  // One line per command, with the bar always present: "quit" without arguments becomes "quit|".
  for (const auto& [command, args] : r.fscommands) commands += (commands.empty() ? "" : "\n") + command + "|" + args;
  EXPECT_EQ(commands, movie.fscommands) << movie.name;
}

INSTANTIATE_TEST_SUITE_P(Table, AsCompilerRun, ::testing::Range<size_t>(0, Movies().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           std::string name;
                           // GoogleTest accepts only letters, digits and underscores here and
                           // needs unique names, so two programs must not differ in punctuation
                           // alone: "a-b" and "a b" both become "a_b".
                           for (char c : Movies()[info.param].name)
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
}  // namespace ascompiler::testing
