// Every caption a form field's rule or a table of captions holds is found by
// the translation tools: scripts/update-translations runs lupdate over the
// production sources, and each rule written there must turn up in the
// translation file under the context the form binder looks it up in.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/paths.h"
#include "platform/process/process.h"

namespace plx {
namespace {

namespace fs = std::filesystem;
using Message = std::pair<std::string, std::string>;  // context, source text

fs::path SourceDir() { return fs::path(std::getenv("PLX_SOURCE_DIR")); }

// The production sources: what the programs are built from, without tests,
// test kits and benchmarks.
std::vector<fs::path> ProductionSources() {
  static const char* kFolders[] = {"apps",     "audio",   "authoring", "engine",    "FlvReader",
                                   "localres", "PlayDll", "platform",  "swfwriter", "uploader"};
  std::vector<fs::path> files;
  for (const char* folder : kFolders) {
    auto it = fs::recursive_directory_iterator(SourceDir() / folder);
    for (; it != fs::recursive_directory_iterator(); ++it) {
      const std::string name = it->path().filename().string();
      if (it->is_directory() && (name == "tests" || name == "testing" || name == "bench")) {
        it.disable_recursion_pending();
        continue;
      }
      const std::string ext = it->path().extension().string();
      if (it->is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(it->path());
    }
  }
  return files;
}

std::string Read(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text of one or more adjacent C++ string literals (the escapes
// captions use), as the compiler joins them.
std::string Text(const std::string& literals) {
  std::string out;
  bool inside = false;
  for (std::size_t i = 0; i < literals.size(); ++i) {
    const char c = literals[i];
    if (c == '"') {
      inside = !inside;
    } else if (inside && c == '\\' && i + 1 < literals.size()) {
      const char e = literals[++i];
      out += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
    } else if (inside) {
      out += c;
    }
  }
  return out;
}

// Whether the match at `at` stands in a line comment (an example).
bool InComment(const std::string& text, std::size_t at) {
  const std::size_t line = text.rfind('\n', at);
  return text.find("//", line == std::string::npos ? 0 : line) < at;
}

// One or more adjacent string literals.
constexpr const char* kLiterals = R"(((?:"(?:[^"\\]|\\.)*"\s*)+))";

class Captions : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const TempDir folder("captions");
    const fs::path ts = folder.path() / "captions.ts";
    ProcessRequest run;
    run.argv = {(SourceDir() / "scripts" / "update-translations").string(), ts.string()};
    run.env = {{"LUPDATE", PLX_LUPDATE}};
    run.timeLimit = std::chrono::minutes(5);
    const ProcessResult r = DefaultProcessRunner().Run(run);
    ASSERT_TRUE(r.Succeeded()) << r.out << r.err;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(ts.c_str())) << ts;
    found_ = new std::set<Message>;
    for (pugi::xml_node context : doc.child("TS").children("context")) {
      const std::string name = context.child_value("name");
      for (pugi::xml_node m : context.children("message"))
        found_->insert({name, m.child_value("source")});
    }
  }
  static void TearDownTestSuite() {
    delete found_;
    found_ = nullptr;
  }
  static bool Found(const Message& m) { return found_ && found_->count(m) > 0; }

  static std::set<Message>* found_;
};

std::set<Message>* Captions::found_ = nullptr;

TEST_F(Captions, EveryFieldRulesCaptionIsFoundUnderItsName) {
  // `TextRule kName{...}`: its name and caption come first, marked or not.
  const std::regex rule(std::string(R"(TextRule\s+k\w+\s*\{\s*(PLX_FIELD\(\s*)?)") + kLiterals +
                        R"(,\s*)" + kLiterals);
  int rules = 0;
  for (const fs::path& file : ProductionSources()) {
    const std::string text = Read(file);
    if (text.find("TextRule") == std::string::npos) continue;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), rule);
         it != std::sregex_iterator(); ++it) {
      if (InComment(text, static_cast<std::size_t>(it->position()))) continue;
      const std::string caption = Text((*it)[3]);
      if (caption.empty()) continue;
      ++rules;
      const Message m{Text((*it)[2]), caption};
      EXPECT_TRUE((*it)[1].matched)
          << file.string() << ": \"" << caption << "\" is not marked (PLX_FIELD)";
      EXPECT_TRUE(Found(m)) << file.string() << ": \"" << caption << "\" not found under \""
                            << m.first << "\"";
    }
  }
  EXPECT_GT(rules, 40) << "the sources were not read";
}

TEST_F(Captions, EveryMarkedTableCaptionIsFoundUnderItsContext) {
  const std::regex mark(std::string(R"(\b(?:PLX|QT)_TRANSLATE_NOOP\(\s*)") + kLiterals + R"(,\s*)" +
                        kLiterals);
  int marks = 0;
  for (const fs::path& file : ProductionSources()) {
    const std::string text = Read(file);
    if (text.find("_TRANSLATE_NOOP") == std::string::npos) continue;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), mark);
         it != std::sregex_iterator(); ++it) {
      if (InComment(text, static_cast<std::size_t>(it->position()))) continue;
      ++marks;
      const Message m{Text((*it)[1]), Text((*it)[2])};
      EXPECT_TRUE(Found(m)) << file.string() << ": \"" << m.second << "\" not found under \""
                            << m.first << "\"";
    }
  }
  EXPECT_GT(marks, 0) << "the sources were not read";
}

}  // namespace
}  // namespace plx
