// Every presentation kept in the source tree (the publish, reader and sample
// decks), published by the real program as a user runs it. In the Test build
// the program carries the address, leak and undefined-behaviour sanitizers:
// a deck that makes it read out of bounds, overflow or keep memory fails
// here. A deck of the reader's fuzz corpus may be damaged on purpose: it is
// refused as unreadable (exit 3), never a crash.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/paths.h"
#include "platform/process/process.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// The decks under the source folder, build trees, installed packages and
// outputs aside; relative paths, in order.
std::vector<std::string> SourceDecks() {
  const fs::path root = PLX_SOURCE_DIR;
  std::vector<std::string> decks;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it->is_directory(ec)) {
      const bool topLevel = it.depth() == 0;
      if (name.starts_with(".") || name == "node_modules" ||
          (topLevel && (name.starts_with("build") || name == "out")))
        it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file(ec) && it->path().extension() == ".pptx")
      decks.push_back(it->path().lexically_relative(root).string());
  }
  std::sort(decks.begin(), decks.end());
  return decks;
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = fs::path(info.param).replace_extension().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

class FixtureDeck : public ::testing::TestWithParam<std::string> {};

TEST_P(FixtureDeck, PublishesUnderTheSanitizers) {
  const fs::path deck = fs::path(PLX_SOURCE_DIR) / GetParam();
  plx::TempDir root("decks");
  fs::create_directories(root.path() / "tmp");
  fs::copy_file(deck, root.path() / deck.filename());
  plx::ProcessRequest r;
  r.argv = {PLEXIVO_BIN, "publish", deck.filename().string(), "--out", "site"};
  r.workingDir = root.path();
  // Nobody watches: nothing is opened, and the settings are the test's own.
  r.env = {{"XDG_CONFIG_HOME", (root.path() / "config").string()},
           {"XDG_DATA_HOME", (root.path() / "data").string()},
           {"XDG_STATE_HOME", (root.path() / "state").string()},
           {"TMPDIR", (root.path() / "tmp").string()},
           {"HOME", root.path().string()},
           {"PLX_DATA_DIR", ""},
           {"CI", "true"}};
  r.timeLimit = std::chrono::minutes(5);
  const plx::ProcessResult run = plx::LinuxProcessRunner().Run(r);
  ASSERT_EQ(run.status, plx::ProcessStatus::Exited) << plx::ToString(run.status) << run.err;
  for (const char* report : {"Sanitizer", "runtime error:"})
    EXPECT_THAT(run.err, Not(HasSubstr(report))) << GetParam();
  const bool damagedOnPurpose = GetParam().find("/tests/corpus/") != std::string::npos;
  if (damagedOnPurpose && run.exitCode == 3) {
    EXPECT_THAT(run.err, HasSubstr("cannot read"));
  } else {
    // Published (5: with what it left out or changed listed at the end).
    EXPECT_THAT(run.exitCode, ::testing::AnyOf(0, 5)) << run.err;
    if (run.exitCode == 5) {
      EXPECT_THAT(run.err, HasSubstr("plexivo: warning: ")) << GetParam();
    }
    EXPECT_THAT(run.out, HasSubstr("player.html")) << run.err;
  }
  // The run leaves nothing of its own behind.
  EXPECT_TRUE(fs::is_empty(root.path() / "tmp"));
}

INSTANTIATE_TEST_SUITE_P(Source, FixtureDeck, ::testing::ValuesIn(SourceDecks()), TestName);

}  // namespace
