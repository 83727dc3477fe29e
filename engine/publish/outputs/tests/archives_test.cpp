/*
 * Checks how an output folder or a single document is packed into a zip, and the file handling
 * around it: moving a file over another, and removing the compressed runtime twins. The fixture
 * lays out a small published site in a temporary folder and sets the built compressor; the zip
 * cases run the real functions and read the archive's entries back. Failures are provoked by
 * putting another compressor in force for a scope. The fixture also records the working directory
 * and the progress, so that the zip cases can check both afterwards.
 */
#include "engine/publish/outputs/archives.h"

#include <gtest/gtest.h>

#include "engine/publish/outputs/runtime_files.h"
#include "engine/publish/outputs/tests/zip_listing.h"
#include "platform/base/paths.h"
#include "platform/ui/scripted_prompter.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;
using testing::ZipEntries;
using Entries = std::vector<std::string>;

class ArchivesTest : public ::testing::Test {
 protected:
  // The overall bar starts at 1 of 3, so one step taken by the tested code shows as 2.
  void SetUp() override {
    Put(site_ / "player.html", "<html/>");
    Put(site_ / "data" / "presentation.xml", "<Presentation/>");
    Put(site_ / "data" / "swf" / "slide1.swf", "FWS");
    progress_.SetMax("prgOverAll", 3);
    progress_.SetValue("prgOverAll", 1);
  }
  // Returns void because gtest's fatal assertions require it; a failed write leaves only this
  // helper, not the test that called it.
  static void Put(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(plx::WriteFileAtomic(file, bytes));
  }
  // An archive of other content at path, to be replaced or kept.
  void PutOldArchive(const fs::path& path) {
    // Run from inside the old folder, so that the entry is plain old.txt. This uses the compressor
    // in force, so it has to come before a failing one is installed.
    Put(dir_.path() / "old" / "old.txt", "old");
    ASSERT_EQ(RunCompressor({path.string(), "old.txt"}, dir_.path() / "old").exitCode, 0);
  }

  plx::TempDir dir_{"archives"};
  // Built from dir_, so it must stay declared after it.
  fs::path site_ = dir_.path() / "site";
  ScopedCompressor compressor_{TSY_COMPRESS_BIN};
  plx::RecordingProgress progress_;
  const fs::path cwd_ = fs::current_path();
};

// Lists are compared element by element, so the order counts; folders have entries of their own,
// ending in a slash.
const Entries kSite = {"data/", "data/presentation.xml", "data/swf/", "data/swf/slide1.swf",
                       "player.html"};

TEST_F(ArchivesTest, FolderZip) {
  struct Case {
    const char* what;
    fs::path compressor;  // empty: the built one
    bool old_archive;
    fs::path zip;  // relative to the test folder
    bool done;
    Entries entries;  // what the archive holds afterwards
  } cases[] = {
      {"new archive", {}, false, "out/site.zip", true, kSite},
      {"replaced archive keeps nothing of the old", {}, true, "out/site.zip", true, kSite},
      {"archive inside the zipped folder is not zipped into itself",
       {},
       true,
       "site/pkg.zip",
       true,
       kSite},
      {"failing compressor keeps the old archive",
       "/bin/false",
       true,
       "out/site.zip",
       false,
       {"old.txt"}},
      {"missing compressor keeps the old archive",
       "/nonexistent/tsy-compress",
       true,
       "out/site.zip",
       false,
       {"old.txt"}},
      {"missing output folder", {}, false, "missing/site.zip", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path zip = dir_.path() / c.zip;
    fs::create_directories(dir_.path() / "out");
    if (c.old_archive) PutOldArchive(zip);
    // Installed only after the old archive is made, and destroyed at the end of each round, which
    // puts the built compressor back.
    std::optional<ScopedCompressor> other;
    if (!c.compressor.empty()) other.emplace(c.compressor);
    progress_.SetValue("prgOverAll", 1);

    EXPECT_EQ(ZipOutputFolder(zip, site_, progress_), c.done);
    EXPECT_EQ(ZipEntries(zip), c.entries);
    // The bars end alike whether or not the archive was made: the minor one at 2 of 4, the overall
    // one moved from 1 to 2.
    EXPECT_EQ(progress_.Value("prgMinor"), 2);
    EXPECT_EQ(progress_.Max("prgMinor"), 4);
    EXPECT_EQ(progress_.Value("prgOverAll"), 2);
    EXPECT_EQ(progress_.Text("lblMinor"), "");
    EXPECT_EQ(fs::current_path(), cwd_);
    std::error_code ec;
    // Cases share paths, so an archive left here would count as an old one in the next case.
    fs::remove(zip, ec);
  }
  // The label said what was going on while the compressor ran.
  const auto events = progress_.Events();
  EXPECT_NE(std::find(events.begin(), events.end(), "lblMinor: Preparing for zip..."),
            events.end());
}

// A zip (of a web folder, or mailed) carries the player's runtime once: the
// parts the page loads, without the compressed twins only our loopback
// servers send; the author's own .gz files stay.
TEST_F(ArchivesTest, FolderZipCarriesTheRuntimeOnce) {
  Put(site_ / "ruffle" / "ruffle.js", "js");
  Put(site_ / "ruffle" / "ruffle.js.gz", "gzipped js");
  Put(site_ / "ruffle" / "826bb0938097485a2c9d.wasm", "wasm");
  Put(site_ / "ruffle" / "826bb0938097485a2c9d.wasm.gz", "gzipped wasm");
  // Differs from a twin in two ways: it lies outside ruffle/, and no uncompressed logs stands
  // beside it.
  Put(site_ / "data" / "downloads" / "logs.gz", "the author's");
  const fs::path zip = dir_.path() / "site.zip";
  ASSERT_TRUE(ZipOutputFolder(zip, site_, progress_));
  EXPECT_EQ(ZipEntries(zip),
            (Entries{"data/", "data/downloads/", "data/downloads/logs.gz", "data/presentation.xml",
                     "data/swf/", "data/swf/slide1.swf", "player.html", "ruffle/",
                     "ruffle/826bb0938097485a2c9d.wasm", "ruffle/ruffle.js"}));
}

// A versioned part lies directly in ruffle/ and has 20 lowercase hex digits just before its .js or
// .wasm ending. The other rows each break one point: no digits, a .gz ending, 10 digits, capitals,
// an empty digit group, or another folder.
TEST(RuntimeFiles, VersionedPartsAreNamedByTheirContent) {
  const struct {
    const char* path;
    bool versioned;
  } cases[] = {
      {"ruffle/826bb0938097485a2c9d.wasm", true},
      {"ruffle/core.ruffle.c80159b526e567babaf5.js", true},
      {"ruffle/ruffle.js", false},
      {"ruffle/826bb0938097485a2c9d.wasm.gz", false},
      {"ruffle/826bb09380.wasm", false},
      {"ruffle/826BB0938097485A2C9D.wasm", false},
      {"ruffle/core.ruffle..js", false},
      {"data/826bb0938097485a2c9d.wasm", false},
      {"826bb0938097485a2c9d.wasm", false},
      {"ruffle/sub/826bb0938097485a2c9d.wasm", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsVersionedRuntimePart(c.path), c.versioned) << c.path;
}

TEST_F(ArchivesTest, RemovingTheRuntimeTwinsKeepsEverythingElse) {
  Put(site_ / "ruffle" / "ruffle.js", "js");
  Put(site_ / "ruffle" / "ruffle.js.gz", "gzipped js");
  Put(site_ / "data" / "downloads" / "logs.gz", "the author's");
  RemoveRuntimeTwins(site_);
  EXPECT_TRUE(fs::exists(site_ / "ruffle" / "ruffle.js"));
  EXPECT_FALSE(fs::exists(site_ / "ruffle" / "ruffle.js.gz"));
  EXPECT_TRUE(fs::exists(site_ / "data" / "downloads" / "logs.gz"));
  RemoveRuntimeTwins(dir_.path() / "none");  // a folder without a runtime: nothing happens
}

TEST_F(ArchivesTest, FileZipAsksBeforeReplacing) {
  const fs::path doc = site_ / "Storyboard.doc";
  Put(doc, "document");
  const fs::path zip = dir_.path() / "Storyboard.zip";

  plx::ScriptedPrompter prompter;
  EXPECT_TRUE(ZipFile(zip, doc, prompter));  // nothing there: no question
  EXPECT_TRUE(prompter.Questions().empty());
  EXPECT_EQ(ZipEntries(zip), Entries{"Storyboard.doc"});
  EXPECT_EQ(testing::ZipEntry(zip, "Storyboard.doc"), "document");

  PutOldArchive(zip);
  // Comparing the raw bytes shows that after No the archive was not even rewritten with the same
  // entries.
  const std::string old = *plx::ReadFileBytes(zip);
  prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::No));
  EXPECT_FALSE(ZipFile(zip, doc, prompter));
  EXPECT_EQ(*plx::ReadFileBytes(zip), old);
  EXPECT_EQ(*plx::ReadFileBytes(doc), "document");
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].text, "The file Storyboard.zip already exists in the folder " +
                                              dir_.path().string() +
                                              "/. Do you wish to overwrite this file?");
  EXPECT_EQ(prompter.Questions()[0].message.icon, plx::MessageIcon::Question);
  EXPECT_EQ(prompter.Questions()[0].message.buttons, plx::MessageButtons::YesNo);

  prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::Yes));
  EXPECT_TRUE(ZipFile(zip, doc, prompter));
  EXPECT_EQ(ZipEntries(zip), Entries{"Storyboard.doc"});

  // A failing compressor after Yes keeps the archive there.
  const std::string current = *plx::ReadFileBytes(zip);
  // Stays in force to the end of the test, so no working archive can be made below this line.
  ScopedCompressor failing("/bin/false");
  prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::Yes));
  EXPECT_FALSE(ZipFile(zip, doc, prompter));
  EXPECT_EQ(*plx::ReadFileBytes(zip), current);
  EXPECT_EQ(fs::current_path(), cwd_);
}

TEST_F(ArchivesTest, FileZipRefusesNamesTheCompressorReadsAsPatterns) {
  // The pattern a*.doc would match ab.doc as well, so an archive made from it could hold a file
  // nobody asked for.
  Put(site_ / "a*.doc", "star");
  Put(site_ / "ab.doc", "other");
  plx::ScriptedPrompter prompter;
  EXPECT_FALSE(ZipFile(dir_.path() / "a.zip", site_ / "a*.doc", prompter));
  EXPECT_FALSE(fs::exists(dir_.path() / "a.zip"));
}

TEST_F(ArchivesTest, MoveOverReplacesWholeOrNotAtAll) {
  const fs::path from = dir_.path() / "new.bin";
  const fs::path target = dir_.path() / "target.bin";
  Put(from, "new");
  Put(target, "old");
  ASSERT_TRUE(MoveFileOver(from, target));
  EXPECT_EQ(*plx::ReadFileBytes(target), "new");
  EXPECT_FALSE(fs::exists(from));

  // Into a folder that is not there: the source stays for the caller.
  Put(from, "again");
  // The target's folder is missing, so the move fails; the source must survive because it is the
  // only copy left.
  EXPECT_FALSE(MoveFileOver(from, dir_.path() / "none" / "target.bin"));
  EXPECT_TRUE(fs::exists(from));
}

TEST(Compressor, BesideTheProgramElsePath) {
  EXPECT_EQ(CompressorPath(), fs::path("tsy-compress"));  // the test program has none beside it
  {
    // The override wins over the search and ends with its block, after which the bare name is
    // back.
    ScopedCompressor scoped("/opt/zip");
    EXPECT_EQ(CompressorPath(), fs::path("/opt/zip"));
  }
  EXPECT_EQ(CompressorPath(), fs::path("tsy-compress"));
}

}  // namespace
}  // namespace tsy
