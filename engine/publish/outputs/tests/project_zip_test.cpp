/*
 * Publishes a small presentation and its folder with PublishPPTToZip, using the compressor program
 * named by TSY_COMPRESS_BIN, and reads the archive's entries back. The fixture lays out the work
 * folder, sets the title "My Course" and hands over settings, prompter and progress that the tests
 * can inspect, so the usual result is out/My Course.zip. The table tests run several cases on one
 * fixture and therefore restore the files, the old archive or the settings at the start of each
 * turn.
 */
#include "engine/publish/outputs/project_zip.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/publish/outputs/archives.h"
#include "engine/publish/outputs/tests/zip_listing.h"
#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/ui/scripted_prompter.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;
using testing::ZipEntries;
using Entries = std::vector<std::string>;
using Outcome = ProjectZipResult::Outcome;

// In the order ZipEntries returns, so whole vectors can be compared; "Deck.pptx" comes first
// because '.' sorts before '/'. Names ending in '/' are folder entries. Not listed are
// track257.wav and objects/sound.wav, which need PackWAVs, and other/x.txt; the loose WAV and the
// web object's WAV are packed regardless.
const Entries kProject = {
    "Deck.pptx",
    "Deck/loose.wav",
    "Deck/narration/",
    "Deck/narration/track256.mp3",
    "Deck/notes.txt",
    "Deck/objects/",
    "Deck/objects/quiz/",
    "Deck/objects/quiz/q.swf",
    "Deck/other/",  // run 4 names the folder without descending
    "Deck/webobject_slide_256/",
    "Deck/webobject_slide_256/a.wav",
    "Deck/webobject_slide_256/index.html",
};

// Sorts again after appending, because the result is compared with the sorted list from
// ZipEntries.
Entries With(Entries base, const Entries& more) {
  base.insert(base.end(), more.begin(), more.end());
  std::sort(base.begin(), base.end());
  return base;
}
// Erasing keeps the order, so no sort is needed. The prefix "Deck/objects/" takes out the folder's
// own entry and the two below it, leaving 9 of 12.
Entries Without(Entries base, std::string_view prefix) {
  std::erase_if(base, [&](const std::string& e) { return e.starts_with(prefix); });
  return base;
}

class ProjectZipTest : public ::testing::Test {
 public:
  // Two table tests call this again for each case. It builds a new presentation and writes the
  // files back, but deletes nothing an earlier case added.
  void SetUp() override {
    pptx::InstallFileHandler(*app_);
    fs::create_directories(folder_);
    presentation_ = ppt::PresentationBuilder(*app_).Slide().Slide().Build();
    // Names the folder beside the presentation that is packed with it. Two cases delete the
    // property or set it to ".." and expect the stem of Deck.pptx instead, which is "Deck" as
    // well.
    presentation_->CustomDocumentProperties().Add(plx::names::kTessalyPathProperty, false,
                                                  ppt::msoPropertyTypeString, std::string("Deck"));
    presentation_->SaveAs(folder_ / "Deck.pptx");
    // WAVs lie in four places (narration, objects, loose, web object) because PackWAVs decides
    // about the first two alone. Each file holds its own path as content.
    for (const char* file : {"Deck/narration/track256.mp3", "Deck/narration/track257.wav",
                             "Deck/objects/quiz/q.swf", "Deck/objects/sound.wav", "Deck/notes.txt",
                             "Deck/loose.wav", "Deck/webobject_slide_256/index.html",
                             "Deck/webobject_slide_256/a.wav", "Deck/other/x.txt"})
      Put(folder_ / file, file);
    fs::create_directories(out_);
    settings_.SaveSetting(plx::names::kApp, plx::names::section::kOptions,
                          plx::names::key::kPublishTitle, "My Course");
    // Starts at step 1 of 3; a successful run is expected to leave the bar at 2.
    progress_.SetMax("prgOverAll", 3);
    progress_.SetValue("prgOverAll", 1);
  }
  static void Put(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(plx::WriteFileAtomic(file, bytes));
  }
  // Leaves an archive holding old.txt alone, whatever the previous case left there. The compressor
  // runs inside the "old" folder, so the entry carries no path. It needs a working compressor in
  // place.
  void PutOldArchive(const fs::path& archive) {
    fs::remove(archive);
    Put(dir_.path() / "old" / "old.txt", "old");
    ASSERT_EQ(RunCompressor({archive.string(), "old.txt"}, dir_.path() / "old").exitCode, 0);
  }
  std::string Overwrite() const {
    return settings_.GetSetting(plx::names::kApp, plx::names::section::kOptions, "OverwriteZip",
                                "");
  }

  // Public: the table cases prepare the fixture.
  plx::TempDir dir_{"projectzip"};
  fs::path folder_ = dir_.path() / "work";
  fs::path out_ = dir_.path() / "out";
  std::shared_ptr<ppt::Application> app_ = ppt::Application::Create();
  ppt::PresentationPtr presentation_;
  plx::MemorySettingsStore settings_;
  plx::ScriptedPrompter prompter_;
  plx::RecordingProgress progress_;
  ScopedCompressor compressor_{TSY_COMPRESS_BIN};
  // Keeps the addresses of settings_ and prompter_, which are therefore declared above it.
  OutputServices services_{.settings = &settings_, .prompter = &prompter_};
};

TEST_F(ProjectZipTest, EntriesOfEachKindOfRun) {
  struct Case {
    const char* what;
    ProjectZipRequest request;
    std::function<void(ProjectZipTest&)> prepare;
    Entries entries;
  } cases[] = {
      {"narration without WAVs, objects, loose files, web objects",
       {.output_folder = out_},
       {},
       kProject},
      {"PackWAVs",
       {.output_folder = out_, .PackWAVs = true},
       {},
       With(kProject, {"Deck/narration/track257.wav", "Deck/objects/sound.wav"})},
      {"no objects folder",
       {.output_folder = out_},
       [](ProjectZipTest& t) { fs::remove_all(t.folder_ / "Deck" / "objects"); },
       Without(kProject, "Deck/objects/")},
      {"presentation alone", {.include_project = false, .output_folder = out_}, {}, {"Deck.pptx"}},
      {"TessalyPath missing: the file's stem",
       {.output_folder = out_},
       [](ProjectZipTest& t) { t.presentation_->CustomDocumentProperties().Delete("TessalyPath"); },
       kProject},
      {"TessalyPath '..': the file's stem, nothing from above",
       {.output_folder = out_},
       [](ProjectZipTest& t) {
         t.presentation_->CustomDocumentProperties().Item("TessalyPath").Value = std::string("..");
       },
       kProject},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // GoogleTest ran SetUp once for the whole table; this call undoes what the previous case
    // removed, such as the objects folder or the property.
    SetUp();
    // Calling an empty std::function throws, so rows with {} are passed over.
    if (c.prepare) c.prepare(*this);
    // Building the case may have marked the presentation as changed. Starting from "saved" lets
    // the check below show that publishing leaves the flag as it was.
    presentation_->SetSaved(true);
    const ProjectZipResult r = PublishPPTToZip(*presentation_, c.request, progress_, services_);
    EXPECT_EQ(r.outcome, Outcome::kZipped) << r.reason;
    EXPECT_EQ(r.archive, out_ / "My Course.zip");
    EXPECT_EQ(ZipEntries(r.archive), c.entries);
    EXPECT_EQ(progress_.Value("prgMinor"), c.request.include_project ? 9 : 5);
    EXPECT_EQ(progress_.Value("prgOverAll"), 2);
    EXPECT_TRUE(presentation_->Saved());
    EXPECT_TRUE(prompter_.Questions().empty());
    // The next case must find no archive, or the run would ask about overwriting it.
    fs::remove(r.archive);
  }
}

TEST_F(ProjectZipTest, ExistingArchive) {
  using plx::MessageResult;
  struct Case {
    std::string setting;
    std::optional<plx::PromptAnswer> answer;  // none: no question expected
    Outcome outcome;
    // Shows when the answer is remembered: a plain Yes leaves "0", while Yes with the box ticked
    // turns it into "1".
    std::string setting_after;
  } cases[] = {
      {"1", std::nullopt, Outcome::kZipped, "1"},
      {"0", plx::PromptAnswer::Button(MessageResult::No), Outcome::kDeclined, "0"},
      {"0", plx::PromptAnswer::Button(MessageResult::Yes), Outcome::kZipped, "0"},
      {"0", plx::PromptAnswer::Button(MessageResult::Yes, true), Outcome::kZipped, "1"},
  };
  const fs::path archive = out_ / "My Course.zip";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting + (c.answer ? " answered" : " not asked"));
    // A new prompter for each case, so the count of questions belongs to this run alone.
    plx::ScriptedPrompter prompter;
    if (c.answer) prompter.Queue(*c.answer);
    settings_.SaveSetting(plx::names::kApp, plx::names::section::kOptions, "OverwriteZip",
                          c.setting);
    PutOldArchive(archive);
    // The copy still points to the fixture's settings, which is where Overwrite() looks
    // afterwards.
    OutputServices services = services_;
    services.prompter = &prompter;

    const ProjectZipResult r =
        PublishPPTToZip(*presentation_, {.output_folder = out_}, progress_, services);
    EXPECT_EQ(r.outcome, c.outcome);
    // A zipped run replaces the archive as a whole, so old.txt must be gone; a declined one leaves
    // it untouched.
    EXPECT_EQ(ZipEntries(archive), c.outcome == Outcome::kZipped ? kProject : Entries{"old.txt"});
    EXPECT_EQ(Overwrite(), c.setting_after);
    // Has to stop the test on a mismatch, as the first question is indexed below.
    ASSERT_EQ(prompter.Questions().size(), c.answer ? 1u : 0u);
    if (c.answer) {
      const auto& q = prompter.Questions()[0];
      EXPECT_EQ(q.text, "The file My Course.zip already exists in the folder " + out_.string() +
                            "/. Do you wish to overwrite this file?");
      EXPECT_EQ(q.checkBoxText, "Always overwrite zip.");
      EXPECT_EQ(q.message.buttons, plx::MessageButtons::YesNo);
    }
  }
}

TEST_F(ProjectZipTest, EmptyOutputFolderMeansThePresentationsFolder) {
  // Without an output folder the archive lands in the work folder, right beside the files being
  // packed.
  const ProjectZipResult r = PublishPPTToZip(*presentation_, {}, progress_, services_);
  ASSERT_EQ(r.outcome, Outcome::kZipped) << r.reason;
  EXPECT_EQ(r.output_folder, folder_);
  EXPECT_EQ(r.archive, folder_ / "My Course.zip");
  EXPECT_EQ(ZipEntries(r.archive), kProject);  // the archive does not pack itself
}

TEST_F(ProjectZipTest, UnsafeTitleIsCleaned) {
  settings_.SaveSetting(plx::names::kApp, plx::names::section::kOptions,
                        plx::names::key::kPublishTitle, "../../evil");
  const ProjectZipResult r =
      PublishPPTToZip(*presentation_, {.output_folder = out_}, progress_, services_);
  ASSERT_EQ(r.outcome, Outcome::kZipped) << r.reason;
  // Taken as a path, the title would lead two levels above out_. The folder is pinned here, not
  // the name the title turns into.
  EXPECT_EQ(r.archive.parent_path(), out_);
}

TEST_F(ProjectZipTest, AMissingOutputFolderIsMade) {
  const ProjectZipResult r = PublishPPTToZip(
      *presentation_, {.output_folder = dir_.path() / "new" / "folder"}, progress_, services_);
  ASSERT_EQ(r.outcome, Outcome::kZipped) << r.reason;
  EXPECT_TRUE(fs::is_regular_file(r.archive));
  EXPECT_EQ(r.archive.parent_path(), dir_.path() / "new" / "folder");
}

TEST_F(ProjectZipTest, FailuresAreToldApartAndKeepTheOldArchive) {
  struct Case {
    // Also a key: the loop compares this text to choose the compressor, so renaming one of the
    // first two rows means changing the comparison too.
    const char* what;
    std::function<void(ProjectZipTest&)> prepare;
    // Relative to the temporary folder. "out/My Course.zip" names the old archive itself, a file
    // where a folder is wanted.
    fs::path output_folder;
    std::string reason_part;
  } cases[] = {
      {"failing compressor", {}, "out", "zip program failed"},
      {"missing compressor", [](ProjectZipTest&) {}, "out", "zip program failed"},
      {"output folder is a file", {}, "out/My Course.zip", "cannot be made"},
      {"file name with a wildcard",
       [](ProjectZipTest& t) { t.presentation_->SaveAs(t.folder_ / "De*ck.pptx"); }, "out",
       "holds \"*\""},
      {"never saved",
       [](ProjectZipTest& t) {
         t.presentation_ = ppt::PresentationBuilder(*t.app_).Slide().Build();
       },
       "out", "has not been saved"},
  };
  const fs::path archive = out_ / "My Course.zip";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    PutOldArchive(archive);
    const std::string old = *plx::ReadFileBytes(archive);
    if (c.prepare) c.prepare(*this);
    // With overwriting already allowed, the existing archive raises no question and the run gets
    // as far as the failure under test.
    settings_.SaveSetting(plx::names::kApp, plx::names::section::kOptions, "OverwriteZip", "1");
    // Lives for one turn of the loop; PutOldArchive in the next turn needs the working compressor
    // again.
    std::optional<ScopedCompressor> compressor;
    if (std::string(c.what) == "failing compressor") compressor.emplace("/bin/false");
    if (std::string(c.what) == "missing compressor")
      compressor.emplace("/nonexistent/tsy-compress");

    const ProjectZipResult r = PublishPPTToZip(
        *presentation_, {.output_folder = dir_.path() / c.output_folder}, progress_, services_);
    EXPECT_EQ(r.outcome, Outcome::kFailed);
    EXPECT_NE(r.reason.find(c.reason_part), std::string::npos) << r.reason;
    // Byte for byte, since an archive rewritten with the same entries would still have been
    // touched.
    EXPECT_EQ(*plx::ReadFileBytes(archive), old);
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(out_))
      EXPECT_EQ(e.path().filename(), "My Course.zip");  // nothing half-written beside it
  }
}

}  // namespace
}  // namespace tsy
