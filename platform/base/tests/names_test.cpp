// Every name in names.h is spelled there once: production code (every C++
// source outside tests, testing helpers, benchmarks and fuzzers) names it by
// its constant. A literal spelling of one of its values fails here, with the
// file and line, unless the table below says why that spelling means
// something else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/names.h"

namespace {

namespace fs = std::filesystem;
namespace names = plx::names;

// PLX_SOURCE_DIR has to be defined at compile time as a path string. names.h is read under this
// root, and the file paths in the tables below are relative to it, with forward slashes.
const fs::path kSourceRoot = PLX_SOURCE_DIR;

// text is a copy, not a view into the source: callers pass the temporary string from ReadAll,
// which need not outlive the scan.
struct Literal {
  std::string text;  // as written between the quotes, escapes kept
  int line = 0;
};

// The cast is needed because std::isalnum is undefined for negative values, which bytes of UTF-8
// text have where char is signed.
bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The string literals of a C++ source, comments and character literals
// skipped (raw strings and digit separators understood).
std::vector<Literal> StringLiterals(std::string_view src) {
  std::vector<Literal> out;
  int line = 1;
  std::size_t i = 0;
  // Moves i forward and counts the newlines passed, so that each literal gets its right line. to
  // may be past the end or npos; the loop stops at the end of the source.
  const auto advance = [&](std::size_t to) {
    for (; i < to && i < src.size(); ++i)
      if (src[i] == '\n') ++line;
  };
  while (i < src.size()) {
    const char c = src[i];
    if (src.substr(i, 2) == "//") {
      advance(src.find('\n', i));
    } else if (src.substr(i, 2) == "/*") {
      // The search starts behind the two opening characters, so that their star cannot also serve
      // as the closing one.
      const std::size_t end = src.find("*/", i + 2);
      advance(end == std::string_view::npos ? src.size() : end + 2);
    } else if (c == '"' && i > 0 && src[i - 1] == 'R') {
      const std::size_t open = src.find('(', i);
      // The delimiter is whatever stands between the quote and the parenthesis: for x the literal
      // ends only at )x", so a bare quote within it is text.
      const std::string close = ")" + std::string(src.substr(i + 1, open - i - 1)) + "\"";
      const std::size_t end = src.find(close, open);
      // Taken before advance moves on: a raw string over several lines is reported at the line it
      // opens on.
      const int at = line;
      out.push_back({std::string(src.substr(open + 1, end - open - 1)), at});
      advance(end + close.size());
    } else if (c == '"' || c == '\'') {
      // A quote after a number is a digit separator (1'000).
      std::size_t start = i;
      while (start > 0 && IsIdentifierChar(src[start - 1])) --start;
      // In 1'000'000 the scan back from the second quote stops at the first, so start is on a 0
      // and the quote is skipped alone. For u8'a' start is on the u, and the quote opens a
      // character literal.
      if (c == '\'' && start < i && std::isdigit(static_cast<unsigned char>(src[start]))) {
        ++i;
        continue;
      }
      // A backslash takes the next character with it, so \" does not end the literal. Stopping at
      // a newline keeps a stray apostrophe, as in a preprocessor message, from swallowing the
      // lines after it.
      std::size_t end = i + 1;
      while (end < src.size() && src[end] != c && src[end] != '\n') end += src[end] == '\\' ? 2 : 1;
      // Character literals are stepped over but not kept; without that step '"' would open a
      // string.
      if (c == '"') out.push_back({std::string(src.substr(i + 1, end - i - 1)), line});
      advance(end + 1);
    } else {
      advance(i + 1);
    }
  }
  return out;
}

// A file that cannot be opened gives an empty text, hence no literals; the size checks in the
// tests below catch a wrong root.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Production sources, relative to the source root.
std::vector<fs::path> ProductionSources() {
  static const std::set<std::string> kNotProduction = {"tests", "testing",      "bench", "fuzz",
                                                       "e2e",   "node_modules", "cmake", "samples"};
  std::vector<fs::path> out;
  for (auto it = fs::recursive_directory_iterator(kSourceRoot);
       it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory()) {
      // Folders are matched by their own name at whatever depth, and the whole subtree is left
      // out. The build prefix covers names such as build-debug.
      if (kNotProduction.count(name) != 0 || name.starts_with(".") || name.starts_with("build"))
        it.disable_recursion_pending();
      continue;
    }
    const std::string ext = it->path().extension().string();
    if (ext != ".cpp" && ext != ".h" && ext != ".hpp" && ext != ".cc") continue;
    if (name.ends_with("_test.cpp") || name.ends_with("_bench.cpp") ||
        name.ends_with("_fuzzer.cpp"))
      continue;
    out.push_back(it->path().lexically_relative(kSourceRoot));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Values of names.h that are values, not names: spelling them elsewhere
// says nothing about the name.
const std::set<std::string, std::less<>> kValuesNotNames = {
    std::string(names::key::kAudioOptimizeDefault),  // "0"
};

// Places where the characters of a name mean something else.
struct Elsewhere {
  std::string_view value;
  std::string_view file;
  std::string_view why;
};
// One row excuses every occurrence of the value in that one file; the same value in a second file
// needs its own row. A row whose value is gone from its file fails the last test.
const Elsewhere kElsewhere[] = {
    {.value = names::kApp,
     .file = "apps/plexivo-demo/main.cpp",
     .why = "the demo deck's title text"},
    {.value = names::kMessageTitle,
     .file = "apps/plexivo-desktop/main_window.cpp",
     .why = "the window title, a caption for the translators"},
    {.value = names::kApp,
     .file = "authoring/publish/publish_model.cpp",
     .why = "the folder under Documents a first publish goes to"},
    {.value = names::kApp,
     .file = "engine/publish/player/make_player.cpp",
     .why = "the player's logo panel text"},
    {.value = names::section::kPlaylists,
     .file = "authoring/core/library_folders.cpp",
     .why = "the library's playlists folder"},
    {.value = names::section::kPlaylists,
     .file = "engine/publish/conversion.cpp",
     .why = "the add-in's playlists folder"},
    {.value = names::section::kPlaylists,
     .file = "authoring/library/qt/library_options_dialog.cpp",
     .why = "a page caption for the translators"},
    {.value = names::kViewModeNames[0],
     .file = "engine/publish/outputs/storyboard.cpp",
     .why = "the storyboard's word for a game's standard instructions"},
    {.value = names::key::kRepositoryUsername,
     .file = "platform/repository/repository.cpp",
     .why = "an element of the repository's messages"},
    {.value = names::key::kRepositoryPassword,
     .file = "platform/repository/repository.cpp",
     .why = "an element of the repository's messages"},
    {.value = names::key::kRepositoryUsername,
     .file = "uploader/hosting_client.cpp",
     .why = "an element of the hosting service's messages"},
    {.value = names::key::kRepositoryPassword,
     .file = "uploader/hosting_client.cpp",
     .why = "an element of the hosting service's messages"},
};

bool SpelledElsewhere(std::string_view value, const fs::path& file) {
  return std::any_of(std::begin(kElsewhere), std::end(kElsewhere), [&](const Elsewhere& e) {
    return e.value == value && fs::path(e.file) == file;
  });
}

// The names: every string literal of names.h but the values above.
std::set<std::string, std::less<>> Names() {
  std::set<std::string, std::less<>> out;
  // The header goes through the same scanner as the sources, so both sides compare as spelled,
  // escapes included, and a new string constant is covered without a change here.
  for (const Literal& l : StringLiterals(ReadAll(kSourceRoot / "platform/base/names.h")))
    if (kValuesNotNames.count(l.text) == 0) out.insert(l.text);
  return out;
}

struct LexCase {
  std::string_view source;
  std::vector<std::string> literals;
};

TEST(SharedNames, SourcesAreReadAsTheCompilerReadsThem) {
  const LexCase cases[] = {
      {.source = R"(f("A"); // "B")", .literals = {"A"}},
      {.source = "f(\"A\"); /* \"B\"\n \"C\" */ g(\"D\");", .literals = {"A", "D"}},
      {.source = R"(f("http://x", "y");)", .literals = {"http://x", "y"}},
      {.source = R"(f("say \"hi\"", 'x', '"', "z");)", .literals = {R"(say \"hi\")", "z"}},
      {.source = "int n = 1'000'000; f(\"A\", u8\"B\");", .literals = {"A", "B"}},
      {.source = "f(R\"x(a \" // b)x\", \"c\");", .literals = {"a \" // b", "c"}},
  };
  for (const LexCase& c : cases) {
    std::vector<std::string> got;
    for (const Literal& l : StringLiterals(c.source)) got.push_back(l.text);
    EXPECT_EQ(got, c.literals) << c.source;
  }
}

TEST(SharedNames, EveryConstantOfTheHeaderIsChecked) {
  const auto all = Names();
  for (std::string_view v : {names::kApp, names::section::kOptions, names::key::kEditorState,
                             names::key::kMouseClickDelay, names::tag::kTessalyLms,
                             names::tag::kInteractionShowCustomInstructionText,
                             names::kViewModeNames[2], names::kEnvDataDir})
    EXPECT_EQ(all.count(v), 1u) << v;
  // A scanner that found nothing would let the next test pass without checking anything; the known
  // samples and this lower bound rule that out.
  EXPECT_GT(all.size(), 150u);
}

TEST(SharedNames, ProductionCodeSpellsNoNameAsALiteral) {
  const auto all = Names();
  const auto sources = ProductionSources();
  // Fatal, because with a wrong root the loops below would have almost nothing to look at.
  ASSERT_GT(sources.size(), 500u) << kSourceRoot;
  // Pairs met in the walk that the table allows; compared with the table at the end, they show
  // which rows no longer match.
  std::set<std::pair<std::string, fs::path>> excused;
  for (const fs::path& file : sources) {
    if (file == "platform/base/names.h") continue;
    for (const Literal& l : StringLiterals(ReadAll(kSourceRoot / file))) {
      if (all.count(l.text) == 0) continue;
      if (SpelledElsewhere(l.text, file)) {
        excused.insert({l.text, file});
        continue;
      }
      ADD_FAILURE() << file.string() << ":" << l.line << ": \"" << l.text
                    << "\" is a name of platform/base/names.h: use its constant";
    }
  }
  // An excuse nothing needs any more goes.
  for (const Elsewhere& e : kElsewhere)
    EXPECT_EQ(excused.count({std::string(e.value), fs::path(e.file)}), 1u)
        << e.file << ": \"" << e.value << "\" no longer spelled there";
}

}  // namespace
