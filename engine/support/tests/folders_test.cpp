/*
 * Checks which folders a publish uses and when they are made, by comparing returned paths with the
 * tree on disk and with captured trace fields. Project folders come from GetBasePath, which takes
 * its name from the TessalyPath property of a presentation or, failing that, from the file name.
 * Staging and output folders come from GetXML, whose answer is remembered in the global Engine()
 * state, so the order of calls inside a test matters. The fixture therefore starts and ends with a
 * fresh EngineState and gives every test its own temporary Decks folder.
 */
#include "engine/support/folders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/support/trace_log.h"
#include "platform/base/paths.h"
#include "platform/base/trace.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/ppt.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;

// Every entry under a folder, relative to it, sorted.
std::vector<std::string> Tree(const fs::path& root) {
  std::vector<std::string> out;
  // This iterator throws when root does not exist, so a successful call also shows that the folder
  // is there.
  for (const auto& e : fs::recursive_directory_iterator(root))
    out.push_back(fs::relative(e.path(), root).string());
  // Directory iteration has no fixed order, and sorting makes the lists comparable. The order is
  // by byte, so "Show" comes before "notes.final".
  std::sort(out.begin(), out.end());
  return out;
}

// std::get throws if the property holds something other than a string, which fails the test
// instead of hiding a wrong type.
std::string Property(ppt::Presentation& p) {
  return std::get<std::string>(p.CustomDocumentProperties().Item("TessalyPath").Value);
}

class FoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Engine() outlives a test, so a publish folder remembered by an earlier one would otherwise
    // change what GetXML returns here.
    Engine() = EngineState{};
    Engine().application = app_;
    fs::create_directories(decks());
    // The fields are copied into strings because a view need not stay valid after the traced call
    // returns.
    plx::SetTraceTap(
        [this](std::string_view, std::string_view fields) { traces_.emplace_back(fields); });
  }
  void TearDown() override {
    // The tap captures this fixture, so it has to be gone before the fixture is destroyed.
    plx::SetTraceTap({});
    Engine() = EngineState{};
  }

  // A deck saved as Decks/<file_name>, the active presentation.
  ppt::PresentationPtr Deck(const std::string& file_name) {
    auto p = ppt::PresentationBuilder(*app_).Slide().Build();
    // Only the name is set and no deck is written to disk, which is why Tree(decks()) lists
    // nothing but folders made by the code under test.
    p->SetFullName(decks() / file_name);
    return p;
  }
  void Set(std::string_view key, std::string_view value) {
    settings_.SaveSetting("Tessaly Plexivo", "Options", key, value);
  }
  fs::path decks() const { return dir_.path() / "Decks"; }
  bool Traced(std::string_view text) const {
    for (const auto& t : traces_)
      if (t.find(text) != std::string::npos) return true;
    return false;
  }

  plx::TempDir dir_{"folders"};
  std::shared_ptr<ppt::Application> app_ = ppt::Application::Create();
  plx::MemorySettingsStore settings_;
  std::vector<std::string> traces_;
};

TEST(ProjectNameTest, FileNameWithoutThePresentationExtension) {
  // One known presentation extension is dropped, whatever its case, so "notes.final.ppt" keeps its
  // inner dot. "report.txt" is left whole, and so is ".ppt", where dropping the extension would
  // leave no name.
  const struct {
    const char* file;
    const char* name;
  } cases[] = {
      {"Talk.ppt", "Talk"},
      {"Show.pps", "Show"},
      {"notes.final.ppt", "notes.final"},
      {"Talk.pptx", "Talk"},
      {"SHOW.PPSX", "SHOW"},
      {"macro.pptm", "macro"},
      {"Presentation1", "Presentation1"},
      {"report.txt", "report.txt"},
      {".ppt", ".ppt"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProjectNameFromFileName(c.file), c.name) << c.file;
}

TEST_F(FoldersTest, ProjectFolderIsMadeOnceFromTheFileName) {
  auto p = Deck("Talk.ppt");
  // The first call finds no property, so it derives "Talk" from the file name, stores it in the
  // presentation and makes the folder.
  EXPECT_EQ(GetBasePath(), decks() / "Talk");
  EXPECT_EQ(Property(*p), "Talk");
  EXPECT_EQ(p->CustomDocumentProperties().Item("TessalyPath").Type, ppt::msoPropertyTypeString);
  EXPECT_TRUE(fs::is_directory(decks() / "Talk"));

  // This call starts from the stored property instead. The tree check below shows that it leads to
  // the same folder and makes no second one.
  EXPECT_EQ(GetBasePath(p.get()), decks() / "Talk") << "a given presentation keeps its property";
  EXPECT_EQ(Tree(decks()), std::vector<std::string>{"Talk"});

  EXPECT_EQ(GetAudioPath(), decks() / "Talk" / "narration");
  EXPECT_TRUE(fs::is_directory(decks() / "Talk" / "narration"));
}

TEST_F(FoldersTest, ShowFilesAndDottedNames) {
  auto show = Deck("Show.pps");
  EXPECT_EQ(GetBasePath(show.get()), decks() / "Show");
  auto dotted = Deck("notes.final.ppt");
  EXPECT_EQ(GetBasePath(), decks() / "notes.final") << "the active presentation is the last opened";
  // GetBasePath works per presentation: the explicit pointer gave Show, the call without one used
  // the deck built last.
  EXPECT_EQ(Tree(decks()), (std::vector<std::string>{"Show", "notes.final"}));
}

TEST_F(FoldersTest, AnEmptyPropertyGivesThePresentationFolder) {
  auto p = Deck("Talk.ppt");
  // A property that exists but is empty still wins over the file name, so "Talk" is neither used
  // nor made.
  p->CustomDocumentProperties().Add("TessalyPath", false, ppt::msoPropertyTypeString,
                                    std::string());
  // Comparing strings pins down the trailing separator as well.
  EXPECT_EQ(GetBasePath().string(), decks().string() + "/");
  EXPECT_TRUE(Tree(decks()).empty()) << "nothing is made";
}

// Names from the presentation never lead out of the presentation's folder.
TEST_F(FoldersTest, ProjectNamesAreCheckedBeforeTheyReachAPath) {
  // Separators turn into underscores, so "../../etc" becomes the single name ".._.._etc". Without
  // that, "/etc" would replace the whole path, since joining an absolute path discards the left
  // side. Outer blanks and a trailing dot are trimmed, while "." and ".." are refused.
  const struct {
    const char* value;
    const char* folder;  // "" : the presentation's folder itself, nothing made
  } cases[] = {
      {"../../etc", ".._.._etc"}, {"..", ""},        {"/etc", "_etc"}, {"a\\b", "a_b"},
      {" Talk ", "Talk"},         {"Talk.", "Talk"}, {".", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    auto p = Deck("Talk.ppt");
    p->CustomDocumentProperties().Add("TessalyPath", false, ppt::msoPropertyTypeString,
                                      std::string(c.value));
    // Drops earlier traces, so that a refusal found below belongs to this case.
    traces_.clear();
    const fs::path base = GetBasePath();
    if (*c.folder == '\0') {
      EXPECT_EQ(base.string(), decks().string() + "/");
      EXPECT_TRUE(Traced("refused project folder name"));
    } else {
      EXPECT_EQ(base, decks() / c.folder);
      EXPECT_TRUE(fs::is_directory(base));
    }
    p->Close();
  }
  // The tree starts one level above Decks, so a folder made beside it would show up. " Talk " and
  // "Talk." share one folder, hence a single Decks/Talk.
  EXPECT_EQ(Tree(dir_.path()), (std::vector<std::string>{"Decks", "Decks/.._.._etc", "Decks/Talk",
                                                         "Decks/_etc", "Decks/a_b"}))
      << "folders only inside the presentation's folder";
}

TEST_F(FoldersTest, AnUnsavedPresentationGivesTheBareName) {
  ppt::PresentationBuilder(*app_).Slide().Build();
  const fs::path before = fs::current_path();
  // Without a saved location the result is a relative name, and the folder lands in the current
  // directory. Moving into the temporary folder keeps it out of wherever the tests run.
  fs::current_path(dir_.path());
  const fs::path base = GetBasePath();
  // The current directory belongs to the whole process, so it is put back before anything is
  // checked.
  fs::current_path(before);
  EXPECT_EQ(base, "Presentation1");
  EXPECT_TRUE(fs::is_directory(dir_.path() / "Presentation1"));
}

TEST_F(FoldersTest, PropertyOrFolderThatCannotBeReached) {
  auto p = Deck("Talk.ppt");
  // With no property to be had, the name is given up but the presentation's folder is still known.
  app_->Faults().Fail("CustomDocumentProperties.Add");
  EXPECT_EQ(GetBasePath().string(), decks().string() + "/")
      << "no property: the presentation's folder";
  app_->Faults().Clear();

  // Here the folder itself is unknown. Returning just "Talk" would be a relative path and would
  // end up in the current directory, so the result is empty.
  app_->Faults().Fail("Presentation.Path");
  EXPECT_EQ(GetBasePath(), fs::path()) << "no folder: nothing, not a folder in the current one";
  EXPECT_EQ(GetAudioPath(), fs::path());
  app_->Faults().Clear();
  // Neither failure may leave a folder behind.
  EXPECT_TRUE(Tree(decks()).empty());

  p->Close();
  EXPECT_EQ(GetBasePath(), fs::path()) << "no active presentation";
  EXPECT_EQ(GetAudioPath(), fs::path());
  Engine().application.reset();
  EXPECT_EQ(GetBasePath(), fs::path()) << "no application";
}

TEST_F(FoldersTest, StagingFolderIsOneUniqueTemporaryPath) {
  Deck("Talk.pptx");
  // Nothing is remembered yet, so the staging form makes a new px0 folder under the run's
  // temporary folder and returns "data" inside it.
  const fs::path data = GetXML(true, settings_);
  EXPECT_EQ(data.filename(), "data");
  const fs::path staging = data.parent_path();
  EXPECT_EQ(staging.parent_path(), plx::RunTempDir());
  EXPECT_TRUE(staging.filename().string().starts_with("px0"));
  EXPECT_TRUE(fs::is_directory(data));
  EXPECT_EQ(GetXML(true, settings_), data) << "one staging folder serves every later call";
  // Both folders hang off the same remembered staging folder and are made on request.
  EXPECT_EQ(GetSWFPath(), data / "swf");
  EXPECT_EQ(GetJPEGPath(), data / "slides");
  EXPECT_TRUE(fs::is_directory(data / "swf"));
  EXPECT_TRUE(fs::is_directory(data / "slides"));
}

TEST_F(FoldersTest, OutputFolderFromTheSettings) {
  Deck("Talk.pptx");
  // Type "1" selects LastPublishedFolderServer and "0", set further down, LastPublishedFolder.
  // Both are filled so that a mix-up would show.
  Set("LastPublishedType", "1");
  Set("LastPublishedFolderServer", (dir_.path() / "Out").string());
  Set("LastPublishedFolder", (dir_.path() / "Local").string());
  Set("PublishTitle", "Course");
  EXPECT_EQ(GetXML(false, settings_), dir_.path() / "Out" / "Course" / "data");
  EXPECT_TRUE(fs::is_directory(dir_.path() / "Out" / "Course" / "data"));
  EXPECT_TRUE(Traced("GetXMLPath" + (dir_.path() / "Out").string()));
  EXPECT_EQ(GetXML(true, settings_), dir_.path() / "Out" / "Course" / "data")
      << "between publishes the staging form answers with the remembered output";

  // The output form reads the settings again on each of these calls, so the change takes effect
  // although an output folder is already remembered.
  Set("LastPublishedType", "0");
  EXPECT_EQ(GetXML(false, settings_), dir_.path() / "Local" / "Course" / "data");
}

TEST_F(FoldersTest, OutputFolderDefaultsToTheTemporaryFolderAndTheFileName) {
  Deck("Talk.final.pptx");
  // The default title ends at the first dot, giving "Talk", whereas a project folder for the same
  // file would be named "Talk.final".
  EXPECT_EQ(GetXML(false, settings_), plx::RunTempDir() / "Talk" / "data");
  Set("PublishTitle", "");
  EXPECT_EQ(GetXML(false, settings_), plx::RunTempDir() / "Talk" / "data") << "an empty title";
}

TEST_F(FoldersTest, PublishTitlesAreCheckedBeforeTheyReachAPath) {
  Deck("Talk.pptx");
  const fs::path out = dir_.path() / "Out";
  // LastPublishedType is not set here, and the local folder is the one used.
  Set("LastPublishedFolder", out.string());
  Set("PublishTitle", "..");
  EXPECT_EQ(GetXML(false, settings_), fs::path());
  EXPECT_TRUE(Traced("refused publish title"));
  EXPECT_FALSE(fs::exists(out)) << "nothing is made";
  // A refused title must not be remembered either, or later staging calls would build on it.
  EXPECT_TRUE(Engine().rememberedPublishFolder.empty());

  Set("PublishTitle", "../../x");
  EXPECT_EQ(GetXML(false, settings_), out / ".._.._x" / "data");
  Set("PublishTitle", "A/B");
  // OutputPublishFolder works out the path without making it, so A_B is missing from the tree
  // below.
  EXPECT_EQ(OutputPublishFolder(settings_), out / "A_B");
  EXPECT_EQ(Tree(dir_.path()),
            (std::vector<std::string>{"Decks", "Out", "Out/.._.._x", "Out/.._.._x/data"}));
}

// A second publish in one process used to stage into the first one's output.
TEST_F(FoldersTest, EveryPublishStagesIntoAFreshFolder) {
  Deck("Talk.pptx");
  Set("LastPublishedFolder", (dir_.path() / "Out").string());
  Set("PublishTitle", "Course");

  PublishState first;
  ASSERT_TRUE(BeginStaging(first));
  EXPECT_EQ(GetSWFPath(), first.stagingFolder / "data" / "swf");
  // This call replaces the remembered staging folder with the output folder, which is the state a
  // second publish starts from.
  const fs::path output = GetXML(false, settings_);
  EXPECT_EQ(output, dir_.path() / "Out" / "Course" / "data");

  PublishState second;
  // BeginStaging has to overwrite that remembered output. Otherwise GetSWFPath below would write
  // slide1.swf into the finished course.
  ASSERT_TRUE(BeginStaging(second));
  EXPECT_NE(second.stagingFolder, first.stagingFolder);
  EXPECT_EQ(Engine().rememberedPublishFolder, second.stagingFolder);
  std::ofstream(GetSWFPath() / "slide1.swf") << "movie";
  EXPECT_TRUE(fs::exists(second.stagingFolder / "data" / "swf" / "slide1.swf"));
  // Tree is recursive, so a lone "data" also means that no swf folder was made inside it.
  EXPECT_EQ(Tree(output.parent_path()), std::vector<std::string>{"data"})
      << "the output stays untouched";
}

TEST_F(FoldersTest, GetXMLIsLoggedWhenTracingToFile) {
  const fs::path addin = dir_.path() / "addin";
  fs::create_directories(addin);
  // Points the trace log into the temporary folder, and does so before tracing to file is switched
  // on.
  setenv("XDG_STATE_HOME", addin.c_str(), 1);
  gTraceToFile = true;
  Deck("Talk.pptx");
  Set("LastPublishedFolder", (dir_.path() / "Out").string());
  GetXML(false, settings_);
  ResetTraceToFileForTesting();
  unsetenv("XDG_STATE_HOME");
  std::ifstream in(addin / "tessaly-plexivo" / "Trace.log");
  const std::string log((std::istreambuf_iterator<char>(in)), {});
  // One GetXML call gives one line: the publish folder without "data", then the title, here taken
  // from the file name, then CRLF.
  EXPECT_EQ(log, "GetXML: " + (dir_.path() / "Out" / "Talk").string() + " Talk\r\n");
}

TEST_F(FoldersTest, ForceMKDirMakesEveryMissingFolder) {
  // The empty last part adds a trailing separator, which must not count as one more folder to
  // make.
  ForceMKDir(dir_.path() / "a" / "b" / "c" / "");
  EXPECT_EQ(Tree(dir_.path()), (std::vector<std::string>{"Decks", "a", "a/b", "a/b/c"}));

  std::ofstream(dir_.path() / "file") << "x";
  ForceMKDir(dir_.path() / "file");
  EXPECT_TRUE(fs::is_regular_file(dir_.path() / "file")) << "a file of that name: nothing is done";
  // A folder cannot be made below a regular file, so this attempt is traced and does not throw.
  ForceMKDir(dir_.path() / "file" / "sub");
  EXPECT_TRUE(Traced("ForceMKDir: \tcannot create"));
  ForceMKDir("");
  // The five entries are Decks, a, a/b, a/b/c and file, so neither the failed call nor the empty
  // path added one.
  EXPECT_EQ(Tree(dir_.path()).size(), 5u);
}

TEST_F(FoldersTest, SystemFolders) {
  // The two names must differ even though neither folder exists any more when the calls return.
  const fs::path a = GetUniqueTempPath(), b = GetUniqueTempPath();
  EXPECT_NE(a, b);
  EXPECT_FALSE(fs::exists(a)) << "the reserving folder is removed again";
  EXPECT_EQ(a.parent_path(), GetTempFolder());
  EXPECT_TRUE(a.filename().string().starts_with("px0"));
  EXPECT_EQ(GetTempFolder(), plx::RunTempDir());

  setenv("PLX_DATA_DIR", (dir_.path() / "addin").c_str(), 1);
  // The folder named by the variable does not have to exist, as nothing in this test makes it.
  EXPECT_EQ(GetAddInPath(), dir_.path() / "addin");
  unsetenv("PLX_DATA_DIR");
  EXPECT_EQ(GetSystemFolder(), fs::path());
}

}  // namespace
}  // namespace tsy
