#include "platform/zip/zip_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <fstream>
#include <sstream>

#include "platform/base/paths.h"
#include "platform/process/process.h"

namespace plx::zip {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Stored names and contents of an archive, in archive order.
std::vector<std::string> Names(const fs::path& archive) {
  std::vector<std::string> names;
  int err = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &err);
  if (!za) return names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) names.push_back(zip_get_name(za, static_cast<zip_uint64_t>(i), 0));
  zip_discard(za);
  std::sort(names.begin(), names.end());
  return names;
}

std::string Content(const fs::path& archive, const std::string& name) {
  int err = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &err);
  if (!za) return "<no archive>";
  std::string out;
  if (zip_file_t* f = zip_fopen(za, name.c_str(), 0)) {
    char buf[256];
    zip_int64_t n;
    while ((n = zip_fread(f, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    zip_fclose(f);
  }
  zip_discard(za);
  return out;
}

// The Unix mode an entry's external attributes hold, or 0.
mode_t StoredMode(const fs::path& archive, const std::string& name) {
  int err = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &err);
  if (!za) return 0;
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  zip_int64_t index = zip_name_locate(za, name.c_str(), 0);
  if (index < 0 || zip_file_get_external_attributes(za, static_cast<zip_uint64_t>(index), 0, &opsys, &attributes) != 0)
    attributes = 0;
  zip_discard(za);
  return opsys == ZIP_OPSYS_UNIX ? static_cast<mode_t>(attributes >> 16) : 0;
}

std::string FileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class CompressTest : public ::testing::Test {
 protected:
  void Put(const std::string& rel, const std::string& text = "x") {
    fs::path p = root() / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  int Zip(const std::vector<std::string>& args, const fs::path& cwd) {
    out_.str("");
    err_.str("");
    return plx::zip::Run(args, cwd, out_, err_);
  }
  // The real program, with a time limit so that a hang fails the test.
  plx::ProcessResult Program(std::vector<std::string> args, const fs::path& cwd) {
    plx::ProcessRequest req;
    req.argv = {TSY_COMPRESS_BIN};
    req.argv.insert(req.argv.end(), args.begin(), args.end());
    req.workingDir = cwd;
    req.timeLimit = std::chrono::seconds(20);
    plx::ProcessResult r = plx::LinuxProcessRunner().Run(req);
    EXPECT_NE(r.status, plx::ProcessStatus::TimedOut) << ::testing::PrintToString(args);
    return r;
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
  EXPECT_EQ(Zip({"__px__Deck", "deck\\*.*"}, cwd), kOk);
  EXPECT_EQ(Zip({"-r", "__px__Deck", "deck\\webobject_slide_*"}, cwd), kOk);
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
  EXPECT_EQ(Zip({"not-a-zip.zip", "f.txt"}, root()), kArchiveFailed);
  std::ifstream in(root() / "not-a-zip.zip");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "plain text");

  EXPECT_EQ(Zip({"nofolder/a.zip", "f.txt"}, root()), kArchiveFailed);
  EXPECT_THAT(err_.str(), ::testing::HasSubstr("cannot write archive"));
}

TEST_F(CompressTest, NamesThatWouldEscapeTheExtractFolderAreRefused) {
  struct Case {
    const char* what;
    std::vector<std::string> files;  // made under pub/
    std::vector<std::string> args;   // run in pub/
  } cases[] = {
      {"backslash in a file name, recursing", {"ok.txt", "sub/..\\..\\evil.txt"}, {"-r", "../out.zip", "."}},
      {"backslash in a folder name", {"a\\b/c.txt"}, {"-r", "../out.zip", "."}},
      {"backslash matched by a wildcard", {"x\\y.txt"}, {"../out.zip", "*.*"}},
      {"dot-dot in an item", {"ok.txt"}, {"../out.zip", "../pub/ok.txt"}},
      {"dot-dot in a wildcard item", {"ok.txt"}, {"../out.zip", "..\\pub\\*.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root() / "pub");
    fs::remove(root() / "out.zip");
    fs::create_directories(root() / "pub");
    for (const std::string& f : c.files) Put("pub/" + f);
    plx::ProcessResult r = Program(c.args, root() / "pub");
    EXPECT_EQ(r.exitCode, kInputUnreadable) << r.err;
    EXPECT_THAT(r.err, ::testing::HasSubstr("a stored name may hold neither \"\\\" nor \"..\""));
    EXPECT_FALSE(fs::exists(root() / "out.zip"));
  }
  // Left out by -x, such a name is no obstacle.
  Put("pub/x\\y.txt");
  plx::ProcessResult r = Program({"-r", "../out.zip", ".", "-x", "x?y.txt"}, root() / "pub");
  EXPECT_EQ(r.exitCode, kOk) << r.err;
  EXPECT_THAT(Names(root() / "out.zip"), ElementsAre("ok.txt"));
}

TEST_F(CompressTest, EachEntryKeepsItsOwnMode) {
  Put("pub/shared/readme.txt");
  Put("pub/private/key.txt");
  Put("pub/run.sh");
  fs::permissions(root() / "pub/shared", fs::perms(0755));
  fs::permissions(root() / "pub/private", fs::perms(0700));
  fs::permissions(root() / "pub/private/key.txt", fs::perms(0600));
  fs::permissions(root() / "pub/run.sh", fs::perms(0750));
  plx::ProcessResult r = Program({"-r", "../out.zip", "."}, root() / "pub");
  ASSERT_TRUE(r.Succeeded()) << r.err;
  const fs::path zip = root() / "out.zip";
  EXPECT_EQ(StoredMode(zip, "shared/"), S_IFDIR | 0755);
  EXPECT_EQ(StoredMode(zip, "private/"), S_IFDIR | 0700);
  EXPECT_EQ(StoredMode(zip, "private/key.txt"), S_IFREG | 0600);
  EXPECT_EQ(StoredMode(zip, "run.sh"), S_IFREG | 0750);
}

TEST_F(CompressTest, LinksAreStoredAsLinksAndNeverFollowed) {
  Put("outside/secret.txt", "SECRET CONTENT");
  Put("outside/dir/more.txt", "MORE SECRET");
  Put("pub/a.txt", "plain");
  fs::create_symlink(root() / "outside/secret.txt", root() / "pub/to-file");
  fs::create_symlink("../outside/dir", root() / "pub/to-folder");
  fs::create_symlink("a.txt", root() / "pub/relative");
  fs::create_symlink("/nonexistent/target", root() / "pub/dangling");
  plx::ProcessResult r = Program({"-r", "../out.zip", "."}, root() / "pub");
  ASSERT_TRUE(r.Succeeded()) << r.err;
  r = Program({"../out.zip", "to-file", "*.txt"}, root() / "pub");  // named and matched, too
  ASSERT_TRUE(r.Succeeded()) << r.err;

  const fs::path zip = root() / "out.zip";
  EXPECT_THAT(Names(zip), ElementsAre("a.txt", "dangling", "relative", "to-file", "to-folder"));
  EXPECT_EQ(Content(zip, "to-file"), (root() / "outside/secret.txt").string());
  EXPECT_EQ(Content(zip, "to-folder"), "../outside/dir");
  EXPECT_EQ(Content(zip, "relative"), "a.txt");
  EXPECT_EQ(Content(zip, "dangling"), "/nonexistent/target");
  for (const char* link : {"to-file", "to-folder", "relative", "dangling"}) {
    EXPECT_TRUE(S_ISLNK(StoredMode(zip, link))) << link << " " << std::oct << StoredMode(zip, link);
  }
  const std::string bytes = FileText(zip);
  EXPECT_EQ(bytes.find("SECRET"), std::string::npos) << "nothing outside the tree was read";

  // Debian's unzip makes links of them again.
  plx::ProcessRequest req;
  req.argv = {"unzip", "-q", zip.string(), "-d", (root() / "x").string()};
  plx::ProcessResult u = plx::LinuxProcessRunner().Run(req);
  if (u.status == plx::ProcessStatus::NotFound) GTEST_SKIP() << "unzip not installed";
  ASSERT_TRUE(u.Succeeded()) << u.out << u.err;
  EXPECT_TRUE(fs::is_symlink(root() / "x/to-folder"));
  EXPECT_EQ(fs::read_symlink(root() / "x/relative"), "a.txt");
  EXPECT_EQ(FileText(root() / "x/relative"), "plain");
}

TEST_F(CompressTest, FifoOrDeviceFailsAtOnceInsteadOfHanging) {
  Put("pub/a.txt");
  ASSERT_EQ(::mkfifo((root() / "pub/pipe").c_str(), 0600), 0);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-r", "../out.zip", "."},
                                                 {"../out.zip", "pipe"},
                                                 {"../out.zip", "a.txt", "/dev/zero"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    plx::ProcessResult r = Program(args, root() / "pub");
    EXPECT_EQ(r.exitCode, kInputUnreadable) << r.err;
    EXPECT_THAT(r.err, ::testing::HasSubstr("not a regular file"));
    EXPECT_FALSE(fs::exists(root() / "out.zip"));
  }
}

TEST_F(CompressTest, ProgramRunsInItsWorkingFolderAndDebianUnzipReadsIt) {
  Put("pub/index.html", "<html/>");
  Put("pub/q&a.pdf", "pdf");
  plx::LinuxProcessRunner runner;
  plx::ProcessRequest req;
  req.argv = {TSY_COMPRESS_BIN, "-r", "../site", "."};
  req.workingDir = root() / "pub";
  req.timeLimit = std::chrono::seconds(30);
  plx::ProcessResult r = runner.Run(req);
  ASSERT_TRUE(r.Succeeded()) << plx::ToString(r.status) << " " << r.err;
  EXPECT_THAT(Names(root() / "site.zip"), ElementsAre("index.html", "q&a.pdf"));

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
}  // namespace plx::zip
