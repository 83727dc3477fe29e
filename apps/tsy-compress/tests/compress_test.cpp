/*
 * Checks the zip program at three levels: wildcard matching and argument parsing on their own,
 * whole runs through Run with a chosen working folder, and the built program started as a child
 * process. The fixture creates files under a temporary root, and the tests then reopen the archive
 * through libzip to compare entry names and contents. Several tests run more than once against one
 * archive, so the order of their steps matters.
 */
#include "apps/tsy-compress/compress.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <sstream>

#include "platform/base/paths.h"
#include "platform/process/process.h"

namespace tsycompress {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Stored names and contents of an archive, in archive order.
std::vector<std::string> Names(const fs::path& archive) {
  // The names come back sorted, so a comparison does not depend on the order of adding. An archive
  // that cannot be opened gives an empty list, just as one without entries does.
  std::vector<std::string> names;
  int err = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &err);
  if (!za) return names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) names.push_back(zip_get_name(za, static_cast<zip_uint64_t>(i), 0));
  zip_discard(za);
  std::sort(names.begin(), names.end());
  return names;
}

// Reads one entry as text. An absent entry gives an empty string, while an archive that cannot be
// opened gives a marker text, so a failed check shows which of the two happened.
std::string Content(const fs::path& archive, const std::string& name) {
  int err = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &err);
  if (!za) return "<no archive>";
  std::string out;
  if (zip_file_t* f = zip_fopen(za, name.c_str(), 0)) {
    char buf[256];
    // Signed, because zip_fread returns 0 at the end and -1 on failure, and both must end the
    // loop.
    zip_int64_t n;
    while ((n = zip_fread(f, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    zip_fclose(f);
  }
  zip_discard(za);
  return out;
}

class CompressTest : public ::testing::Test {
 protected:
  void Put(const std::string& rel, const std::string& text = "x") {
    fs::path p = root() / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  int Zip(const std::vector<std::string>& args, const fs::path& cwd) {
    // Clearing both streams lets a check on err_ see the messages of the latest run alone.
    out_.str("");
    err_.str("");
    return tsycompress::Run(args, cwd, out_, err_);
  }
  const fs::path& root() const { return dir_.path(); }

  plx::TempDir dir_{"compress"};
  std::ostringstream out_, err_;
};

TEST(WildcardMatchTest, WindowsRules) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "deck.pptx", true},        {"*.*", "README", true},
      {"*.wav", "track1.WAV", true},     {"*.wav", "track1.wave", false},
      {"*.wav", "narration/t.wav", true}, {"webobject_slide_*", "WebObject_Slide_3", true},
      {"webobject_slide_*", "webobject_slides", false}, {"a?c", "abc", true},
      {"a?c", "ac", false},              {"*", "", true},
      {"a*b*c", "aXbYbZc", true},        {"a*b*c", "aXbYbZ", false},
      {"deck.*", "deck", true},          {"*.txt", "txt", false},
  };
  for (const Case& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(ArgumentsTest, UsageErrors) {
  std::ostringstream err;
  // In order: no arguments, an archive without items, the same with -r, -x without a pattern, and
  // an option that is not accepted.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"a.zip"}, {"-r", "a.zip"}, {"a.zip", "x", "-x"}, {"-q", "a.zip", "x"}}) {
    EXPECT_FALSE(ParseArguments(args, err));
  }
  auto o = ParseArguments({"-r", "arch", "dir", "-x", "*.wav", "*.tmp"}, err);
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->recurse);
  EXPECT_EQ(o->archive, "arch");
  EXPECT_THAT(o->items, ElementsAre("dir"));
  EXPECT_THAT(o->exclude, ElementsAre("*.wav", "*.tmp"));
}

TEST(ArgumentsTest, ZipEndingAddedWhenMissing) {
  EXPECT_EQ(ArchivePath("__px__Deck", "/w"), fs::path("/w/__px__Deck.zip"));
  // An ending in another letter case counts and is kept, so a.ZIP does not become a.ZIP.zip.
  EXPECT_EQ(ArchivePath("a.ZIP", "/w"), fs::path("/w/a.ZIP"));
  EXPECT_EQ(ArchivePath("out\\b.zip", "/w"), fs::path("/w/out/b.zip"));
  EXPECT_EQ(ArchivePath("/abs/c", "/w"), fs::path("/abs/c.zip"));
}

TEST_F(CompressTest, FolderZipStoresTheContentWithoutTheFolder) {
  Put("pub/player.html");
  Put("pub/data/presentation.xml");
  Put("pub/data/swf/slide1.swf");
  fs::create_directories(root() / "out");
  EXPECT_EQ(Zip({"-r", (root() / "out/site.zip").string(), "."}, root() / "pub"), kOk) << err_.str();
  EXPECT_THAT(Names(root() / "out/site.zip"),
              ElementsAre("data/", "data/presentation.xml", "data/swf/", "data/swf/slide1.swf", "player.html"));
}

TEST_F(CompressTest, ArchiveInsideTheZippedFolderIsLeftOut) {
  Put("pub/a.txt", "first");
  EXPECT_EQ(Zip({"-r", "site.zip", "."}, root() / "pub"), kOk);
  Put("pub/a.txt", "second");
  Put("pub/b.txt");
  // The name site resolves to the site.zip of the first run, which now lies inside the folder
  // being zipped. It must not become an entry of itself, and a.txt must be replaced, not stored
  // twice.
  EXPECT_EQ(Zip({"-r", "site", "."}, root() / "pub"), kOk) << "adds to the existing archive";
  EXPECT_THAT(Names(root() / "pub/site.zip"), ElementsAre("a.txt", "b.txt"));
  EXPECT_EQ(Content(root() / "pub/site.zip", "a.txt"), "second");
}

TEST_F(CompressTest, ProjectZipRunsAddToOneArchive) {
  Put("deck.pptx", "ppt");
  Put("deck/notes.txt");
  Put("deck/narration/track256.mp3");
  Put("deck/narration/track256.wav");
  Put("deck/narration/TRACK257.Wav");
  Put("deck/objects/logos/logo.png");
  Put("deck/webobject_slide_3/index.html");
  Put("deck/webobject_slide_3/img/a.png");
  Put("deck/other/skip.txt");
  const fs::path& cwd = root();
  EXPECT_EQ(Zip({"__px__Deck.zip", "deck.pptx"}, cwd), kOk);
  EXPECT_EQ(Zip({"-r", "__px__Deck", "deck\\narration", "-x", "*.wav"}, cwd), kOk);
  EXPECT_EQ(Zip({"-r", "__px__Deck", "deck\\objects", "-x", "*.wav"}, cwd), kOk);
  // Without -r the pattern stores notes.txt and an entry for each matched folder, but nothing
  // inside them: deck/other/ appears in the list below and deck/other/skip.txt does not.
  EXPECT_EQ(Zip({"__px__Deck", "deck\\*.*"}, cwd), kOk);
  EXPECT_EQ(Zip({"-r", "__px__Deck", "deck\\webobject_slide_*"}, cwd), kOk);
  // In the sorted names deck.pptx comes before deck/ because a dot (46) is less than a slash (47).
  EXPECT_THAT(Names(cwd / "__px__Deck.zip"),
              ElementsAreArray({"deck.pptx", "deck/narration/", "deck/narration/track256.mp3", "deck/notes.txt",
                                "deck/objects/", "deck/objects/logos/", "deck/objects/logos/logo.png", "deck/other/",
                                "deck/webobject_slide_3/", "deck/webobject_slide_3/img/",
                                "deck/webobject_slide_3/img/a.png", "deck/webobject_slide_3/index.html"}));
  EXPECT_EQ(Content(cwd / "__px__Deck.zip", "deck.pptx"), "ppt");
}

TEST_F(CompressTest, FailuresLeaveNoArchive) {
  EXPECT_EQ(Zip({"a.zip", "missing.txt"}, root()), kNothingToDo);
  EXPECT_THAT(err_.str(), ::testing::HasSubstr("name not matched: missing.txt"));
  EXPECT_FALSE(fs::exists(root() / "a.zip"));
  Put("only.wav");
  EXPECT_EQ(Zip({"a.zip", "only.wav", "-x", "*.WAV"}, root()), kNothingToDo);
  EXPECT_FALSE(fs::exists(root() / "a.zip"));
  EXPECT_EQ(Zip({}, root()), kUsage);

  Put("not-a-zip.zip", "plain text");
  Put("f.txt");
  // An existing file that is not a zip archive makes the run fail and must keep its bytes.
  EXPECT_EQ(Zip({"not-a-zip.zip", "f.txt"}, root()), kArchiveFailed);
  std::ifstream in(root() / "not-a-zip.zip");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "plain text");

  EXPECT_EQ(Zip({"nofolder/a.zip", "f.txt"}, root()), kArchiveFailed);
  EXPECT_THAT(err_.str(), ::testing::HasSubstr("cannot write archive"));
}

TEST_F(CompressTest, ProgramRunsInItsWorkingFolderAndDebianUnzipReadsIt) {
  Put("pub/index.html", "<html/>");
  Put("pub/q&a.pdf", "pdf");
  plx::LinuxProcessRunner runner;
  plx::ProcessRequest req;
  // The path ../site is taken from the child's working folder pub, so the archive lands in root as
  // site.zip.
  req.argv = {TSY_COMPRESS_BIN, "-r", "../site", "."};
  req.workingDir = root() / "pub";
  req.timeLimit = std::chrono::seconds(30);
  plx::ProcessResult r = runner.Run(req);
  ASSERT_TRUE(r.Succeeded()) << plx::ToString(r.status) << " " << r.err;
  EXPECT_THAT(Names(root() / "site.zip"), ElementsAre("index.html", "q&a.pdf"));

  // With -t, unzip checks the stored data of the entries without extracting them.
  req.argv = {"unzip", "-t", (root() / "site.zip").string()};
  r = runner.Run(req);
  if (r.status == plx::ProcessStatus::NotFound) GTEST_SKIP() << "unzip not installed";
  EXPECT_TRUE(r.Succeeded()) << r.out << r.err;

  req.argv = {TSY_COMPRESS_BIN, "x.zip", "absent"};
  r = runner.Run(req);
  EXPECT_EQ(r.exitCode, kNothingToDo);
  EXPECT_THAT(r.err, ::testing::HasSubstr("name not matched"));
}

}  // namespace
}  // namespace tsycompress
