// The publishing roads as an author meets them: output folders made where
// they are missing, a re-publish that merges into the author's folder (and
// undoes itself when it cannot finish), LMS packages of decks without LMS
// settings, the logo's size, quality settings outside the table, thumbnails
// of quiz and game slides and slides whose index cannot be read, and a
// presentation.xml without the author's folders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zip.h>

#include <fstream>
#include <map>
#include <regex>

#include "engine/publish/tests/publish_world.h"
#include "engine/testing/recording_writer.h"
#include "platform/base/textfile.h"
#include "platform/ppt/tags.h"

namespace tsy::publish_tests {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string Read(const fs::path& file) { return plx::ReadTextFile(file).value_or(""); }

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(PublishRoads, WordAndProjectRoadsMakeTheirOutputFolder) {
  for (const bool project : {false, true}) {
    PublishWorld w;
    w.Deck(1);
    const fs::path folder = w.root.path() / "not" / "yet";
    w.Set("LastPublishedFolder", folder.string());
    w.args.PublishType = project ? pxPublishProject : pxPublishWord;
    w.args.WordOutput = pxWordPublishStoryBoard;
    w.args.MakeZip = project;
    const ConversionOutcome& o = w.Publish();
    ASSERT_TRUE(o.completed) << o.failure;
    const fs::path made = folder / (project ? "Deck.zip" : "Storyboard.doc");
    EXPECT_TRUE(fs::is_regular_file(made)) << made;
    if (!project) {
      EXPECT_EQ(o.output, made);
      EXPECT_THAT(o.made, HasSubstr(made.string()));
    }
  }
}

TEST(PublishRoads, AFailedProjectZipSaysWhy) {
  PublishWorld w;
  w.Deck(1);
  // A file stands where the output folder should be made.
  std::ofstream(w.root.path() / "taken") << "x";
  w.Set("LastPublishedFolder", (w.root.path() / "taken" / "out").string());
  w.args.PublishType = pxPublishProject;
  w.args.MakeZip = true;
  const ConversionOutcome& o = w.Publish();
  EXPECT_FALSE(o.completed);
  EXPECT_THAT(o.failure, HasSubstr("could not be zipped: The output folder"));
  EXPECT_THAT(o.failure, HasSubstr("cannot be made"));
  ASSERT_FALSE(w.prompter.Questions().empty());
  EXPECT_THAT(w.prompter.Questions().back().text,
              ::testing::StartsWith("Project files could not be zipped successfully. "));
}

TEST(PublishRoads, RepublishKeepsTheAuthorsFilesAndFolders) {
  PublishWorld w;
  w.Deck(2);
  fs::create_directories(w.Output() / "handouts");
  std::ofstream(w.Output() / "handouts" / "sheet.pdf") << "the author's";
  std::ofstream(w.Output() / "index.html") << "the author's page";
  ASSERT_TRUE(w.Publish().completed);
  EXPECT_EQ(Read(w.Output() / "handouts" / "sheet.pdf"), "the author's");
  EXPECT_EQ(Read(w.Output() / "index.html"), "the author's page");
  EXPECT_TRUE(fs::is_regular_file(w.Output() / "player.html"));
  // Nothing of the run is left beside the output.
  for (const auto& e : fs::directory_iterator(w.root.path() / "out"))
    EXPECT_EQ(e.path().filename(), "Deck") << e.path();
}

TEST(PublishRoads, ARepublishThatCannotFinishPutsTheOldFilesBack) {
  PublishWorld w;
  w.Deck(2);
  ASSERT_TRUE(w.Publish().completed);
  const fs::path out = w.Output();
  std::ofstream(out / "player.html") << "old page";
  std::ofstream(out / "data" / "presentation.xml") << "old document";
  std::ofstream(out / "notes.txt") << "the author's";
  // A folder stands where the publication has a file: the merge cannot finish.
  fs::remove(out / "data" / "swf" / "slide2.swf");
  fs::create_directories(out / "data" / "swf" / "slide2.swf" / "inside");
  const ConversionOutcome& o = w.Publish();
  EXPECT_FALSE(o.completed);
  EXPECT_THAT(o.failure, HasSubstr("slide2.swf is a folder of the same name"));
  EXPECT_EQ(Read(out / "player.html"), "old page");
  EXPECT_EQ(Read(out / "data" / "presentation.xml"), "old document");
  EXPECT_EQ(Read(out / "notes.txt"), "the author's");
  EXPECT_TRUE(fs::is_directory(out / "data" / "swf" / "slide2.swf" / "inside"));
  EXPECT_EQ(w.StagingFolders(), 0);
  for (const auto& e : fs::directory_iterator(w.root.path() / "out"))
    EXPECT_EQ(e.path().filename(), "Deck") << e.path();
}

ino_t Inode(const fs::path& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
  return st.st_ino;
}

// A republish leaves the runtime files the folder holds as the player core
// has them where they are (the 14 MB WebAssembly is not written again); one
// that differs, by its size or, where its name does not carry its content's
// hash, by its bytes, is replaced. Either way the folder ends with the core's
// runtime.
TEST(PublishRoads, ARepublishLeavesTheRuntimeTheFolderHoldsAsItIs) {
  PublishWorld w;
  w.Deck(1);
  ASSERT_TRUE(w.Publish().completed);
  const fs::path core = BuildDataFolder() / "players 5.0" / "core" / "ruffle";
  const fs::path runtime = w.Output() / "ruffle";
  std::map<std::string, ino_t> before;
  fs::path wasm, script, coreScript;
  for (const auto& e : fs::directory_iterator(runtime)) {
    const std::string name = e.path().filename().string();
    before[name] = Inode(e.path());
    if (name.ends_with(".wasm")) wasm = e.path();
    if (name == "ruffle.js") script = e.path();
    if (name.starts_with("core.ruffle.") && name.ends_with(".js")) coreScript = e.path();
  }
  ASSERT_FALSE(wasm.empty() || script.empty() || coreScript.empty());
  // Same size, other bytes: a name without a hash is compared byte by byte.
  std::string changed = Read(script);
  changed[0] = changed[0] == 'x' ? 'y' : 'x';
  std::ofstream(script, std::ios::binary | std::ios::trunc) << changed;
  // A content-named file cut short.
  fs::resize_file(coreScript, fs::file_size(coreScript) / 2);
  const ino_t scriptNow = Inode(script), coreScriptNow = Inode(coreScript);

  ASSERT_TRUE(w.Publish().completed);
  EXPECT_EQ(Inode(wasm), before[wasm.filename().string()]);
  EXPECT_NE(Inode(script), scriptNow);
  EXPECT_NE(Inode(coreScript), coreScriptNow);
  for (const auto& e : fs::directory_iterator(core)) {
    const fs::path held = runtime / e.path().filename();
    EXPECT_TRUE(plx::ReadFileBytes(held) == plx::ReadFileBytes(e.path())) << held;
  }
  // The player page still names the runtime the folder holds.
  EXPECT_THAT(Read(w.Output() / "player.html"), HasSubstr(wasm.filename().string()));
}

TEST(PublishRoads, LmsPackagesWithoutLmsSettingsGetTheTitleAndAStableIdentifier) {
  std::string identifier;
  for (int run = 0; run < 2; ++run) {
    PublishWorld w;
    w.Deck(1);
    w.args.PublishType = pxPublishLMS;
    w.args.LMS = pxLMSPublishSCORM;
    const ConversionOutcome& o = w.Publish();
    ASSERT_TRUE(o.completed) << o.failure;
    const std::string manifest = Read(w.Output() / "imsmanifest.xml");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(manifest, m, std::regex("<manifest identifier=\"([^\"]*)\"")));
    EXPECT_THAT(m[1].str(), ::testing::MatchesRegex("TSY_Deck_[0-9A-F]{8}"));
    if (run == 1) {
      EXPECT_EQ(m[1].str(), identifier) << "the same title, the same identifier";
    }
    identifier = m[1].str();
    EXPECT_THAT(manifest, HasSubstr("<langstring xml:lang=\"x-none\">Deck</langstring>"));
    EXPECT_THAT(manifest, HasSubstr("<item identifier=\"" + identifier + "_SCO\""));
    EXPECT_THAT(manifest, Not(HasSubstr("identifier=\"\"")));
    ASSERT_EQ(o.warnings.size(), 1u);
    EXPECT_THAT(o.warnings[0].text, HasSubstr("no LMS settings"));
    EXPECT_THAT(o.warnings[0].text, HasSubstr(identifier));
  }
}

// The hosting road waits for the uploader (the package's path and the mode
// word as arguments of their own, --replace when told so) and reports what
// it answered: uploaded, or a warning in its words, never "handed over".
TEST(PublishRoads, TheHostingRoadReportsTheUploadersAnswer) {
  struct Case {
    const char* name;
    plx::ProcessResult answer;
    bool replace;
    ConversionOutcome::Upload upload;
    std::string said;  // the warning's text ("" when uploaded)
  };
  plx::ProcessResult signalled;
  signalled.status = plx::ProcessStatus::Signaled;
  signalled.signal = 9;
  const Case cases[] = {
      {"uploaded", plx::ExitedWith(0, "", "plexivo-uploader: Upload successful\n"), true,
       ConversionOutcome::Upload::kUploaded, ""},
      {"failed",
       plx::ExitedWith(1, "",
                       "[prompt] ...\nplexivo-uploader: Upload failed: The server answered with "
                       "HTTP status 500.\n"),
       false, ConversionOutcome::Upload::kNotUploaded,
       "Upload failed: The server answered with HTTP status 500."},
      {"nothing uploaded",
       plx::ExitedWith(3, "", "plexivo-uploader: nothing was uploaded: no account is saved\n"),
       false, ConversionOutcome::Upload::kNotUploaded, "nothing was uploaded: no account is saved"},
      {"cancelled", plx::ExitedWith(4, "", "plexivo-uploader: The upload was cancelled.\n"), false,
       ConversionOutcome::Upload::kNotUploaded, "The upload was cancelled."},
      {"ended by a signal", signalled, false, ConversionOutcome::Upload::kNotUploaded,
       "the uploader ended on signal 9 before it said whether the package was uploaded"},
      {"missing", plx::NotFoundResult("plexivo-uploader"), false,
       ConversionOutcome::Upload::kNotUploaded, "the uploader could not be started"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PublishWorld w;
    w.Deck(1);
    w.args.PublishType = pxPublishLMS;
    w.args.LMS = pxLMSPublishQVN;
    w.args.MakeZip = true;
    w.args.QVNUploaderPath = "/opt/bin/plexivo-uploader";
    w.services.replaceHostedItem = c.replace;
    w.runner.QueueResult(c.answer);
    const ConversionOutcome& o = w.Publish();
    ASSERT_TRUE(o.completed) << o.failure;
    const fs::path package = w.Output() / "data" / "QVN" / "Deck.tsy5";
    EXPECT_TRUE(fs::is_regular_file(package));
    ASSERT_EQ(w.runner.Calls().size(), 1u);
    EXPECT_FALSE(w.runner.Calls()[0].started) << "waited for";
    std::vector<std::string> argv = {"/opt/bin/plexivo-uploader", package.string(), "QVN"};
    if (c.replace) argv.push_back("--replace");
    EXPECT_EQ(w.runner.Calls()[0].request.argv, argv);
    EXPECT_EQ(o.upload, c.upload);
    std::vector<std::string> upload;
    for (const PublishWarning& warning : o.warnings)
      if (warning.object == "upload of Deck.tsy5") upload.push_back(warning.text);
    if (c.said.empty()) {
      EXPECT_THAT(o.made, HasSubstr("uploaded to the hosting server"));
      EXPECT_TRUE(upload.empty()) << ::testing::PrintToString(upload);
    } else {
      ASSERT_EQ(upload.size(), 1u);
      EXPECT_THAT(upload[0], HasSubstr(c.said));
      EXPECT_EQ(o.warnings.back().object, "upload of Deck.tsy5") << "the last word";
    }
  }
}

TEST(PublishRoads, AiccPackagesNameTheirLaunchFileCourseAndTitle) {
  PublishWorld w;
  w.Deck(1);
  w.args.PublishType = pxPublishLMS;
  w.args.LMS = pxLMSPublishAICC;
  const ConversionOutcome& o = w.Publish();
  ASSERT_TRUE(o.completed) << o.failure;
  const std::string au = Read(w.Output() / "course.au");
  EXPECT_THAT(au, HasSubstr("\"A1\",\"\",\"\",\"index_lms.html\""));
  const std::string crs = Read(w.Output() / "course.crs");
  EXPECT_THAT(crs, ::testing::ContainsRegex("Course_ID=TSY_Deck_[0-9A-F]{8}"));
  EXPECT_THAT(crs, HasSubstr("Course_Title=Deck"));
  EXPECT_THAT(Read(w.Output() / "course.des"), HasSubstr("\"A1\",\"A1\",\"Deck\""));
}

TEST(PublishRoads, TheLmsTagsWinOverTheDefaults) {
  PublishWorld w;
  w.Deck(1);
  ppt::SetTag(*w.deck, "LMS_COMPLETION_TITLE", "Safety 101");
  ppt::SetTag(*w.deck, "LMS_COMPLETION_ID", "SAFETY-101");
  ppt::SetTag(*w.deck, "LMS_COMPLETION_SCO_TITLE", "Part one");
  ppt::SetTag(*w.deck, "LMS_COMPLETION_SCO_ID", "P1");
  w.args.PublishType = pxPublishLMS;
  w.args.LMS = pxLMSPublishSCORM2004;
  const ConversionOutcome& o = w.Publish();
  ASSERT_TRUE(o.completed) << o.failure;
  const std::string manifest = Read(w.Output() / "imsmanifest.xml");
  EXPECT_THAT(manifest, HasSubstr("identifier=\"SAFETY-101\""));
  EXPECT_THAT(manifest, HasSubstr("identifier=\"P1_SCO\""));
  EXPECT_TRUE(o.warnings.empty());
}

TEST(PublishRoads, TheLogoSizeIsWrittenOnce) {
  PublishWorld w;
  w.Deck(1);
  // A template whose logo panel has the width before the height.
  const fs::path lib = w.root.path() / "templates";
  fs::create_directories(lib);
  std::string t = Read(BuildDataFolder() / "templates" / "Default.xml");
  t = std::regex_replace(t, std::regex("<height>37</height><width>222</width>"),
                         "<width>222</width><height>37</height>");
  ASSERT_THAT(t, HasSubstr("<width>222</width><height>37</height>"));
  ASSERT_TRUE(plx::WriteTextFile(lib / "Default.xml", t, plx::TextEncoding::Utf16LE));
  w.args.TemplateLib = lib.string();
  w.args.Logo = (BuildDataFolder() / "flash.png").string();
  const ConversionOutcome& o = w.Publish();
  ASSERT_TRUE(o.completed) << o.failure;
  const std::string text = Read(w.Output() / "data" / "playerproperties.xml");
  const size_t open = text.find("<logopanel>"), close = text.find("</logopanel>");
  ASSERT_NE(close, std::string::npos);
  const std::string panel = text.substr(open, close - open);
  EXPECT_EQ(Count(panel, "<width>"), 1) << panel;
  EXPECT_EQ(Count(panel, "<height>"), 1) << panel;
  EXPECT_THAT(panel, Not(HasSubstr("<width>222</width>")));
}

TEST(PublishRoads, GameAndQuizSlidesGetAThumbnailAndABadIndexDoesNotEndTheRun) {
  PublishWorld w;
  ppt::Presentation& deck = w.Deck(3);
  ppt::SetTag(*deck.Slides()(1), "OVERRIDE_EX", "YES");
  ppt::SetTag(*deck.Slides()(1), "EXZ_URL", WriteQuizPackage(w.root.path() / "quiz.exz").string());
  ppt::SetTag(*deck.Slides()(2), "OVERRIDE", "INTERACTION");
  ppt::SetTag(*deck.Slides()(2), "INTERACTION_TYPE", "Sequence");
  deck.Save();
  auto log = std::make_shared<testing::CallLog>();
  testing::ScopedRecordingWriter writer(log, true);
  const ConversionOutcome& o = w.Publish();
  ASSERT_TRUE(o.completed) << o.failure;
  for (int i = 1; i <= 3; ++i) {
    const fs::path tb = w.Output() / "data" / "swf" / ("tb" + std::to_string(i) + ".swf");
    EXPECT_TRUE(fs::is_regular_file(tb)) << tb;
  }
  // Every thumbnail holds a picture: the game slide one of our own drawing.
  EXPECT_GE(log->Count("AddGraphic(Thumbnail"), 4);
}

TEST(PublishRoads, ThumbnailsGoOnWhenASlidesIndexCannotBeRead) {
  PublishWorld w;
  ppt::Presentation& deck = w.Deck(2);
  // Every read of slide 2's index and id fails from the thumbnails on (the
  // slide loop reads them first, and reads them guarded too).
  w.app->Faults().Fail("Slide.SlideIndex", deck.Slides()(2).get());
  w.app->Faults().Fail("Slide.SlideID", deck.Slides()(2).get());
  const ConversionOutcome& o = w.Publish();
  ASSERT_TRUE(o.completed) << o.failure;
  EXPECT_TRUE(fs::is_regular_file(w.Output() / "data" / "swf" / "tb1.swf"));
  EXPECT_TRUE(fs::is_regular_file(w.Output() / "data" / "swf" / "tb2.swf"));
}

TEST(PublishRoads, PresentationXmlNamesNoFolderOfTheAuthor) {
  PublishWorld w;
  w.Deck(1);
  ASSERT_TRUE(w.Publish().completed);
  const std::string text = Read(w.Output() / "data" / "presentation.xml");
  EXPECT_THAT(text, HasSubstr("<Filename>deck.pptx</Filename>"));
  EXPECT_THAT(text, Not(HasSubstr(w.root.path().string())));
}

// The Unix mode of an archive's entry (0 when it has none).
unsigned ZipEntryMode(const fs::path& archive, const std::string& name) {
  int error = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &error);
  if (!za) return 0;
  unsigned mode = 0;
  const zip_int64_t at = zip_name_locate(za, name.c_str(), 0);
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (at >= 0 && zip_file_get_external_attributes(za, static_cast<zip_uint64_t>(at), 0, &system,
                                                  &attributes) == 0 &&
      system == ZIP_OPSYS_UNIX)
    mode = (attributes >> 16) & 07777;
  zip_discard(za);
  return mode;
}

// The outputs of the run, with the e-mail it hands on kept: its text and a
// copy of its attachment (the run deletes the package afterwards).
class KeptMail final : public OutputSteps {
 public:
  KeptMail(std::unique_ptr<OutputSteps> inner, std::string& body, fs::path attachment)
      : inner_(std::move(inner)), body_(body), attachment_(std::move(attachment)) {}
  bool ZipOutputFolder(PublishState& s, const fs::path& zip, const fs::path& folder) override {
    return inner_->ZipOutputFolder(s, zip, folder);
  }
  bool SendMailWithAttachment(std::string_view, std::string_view, std::string_view body,
                              const fs::path& attachment) override {
    body_ = body;
    std::error_code ec;
    fs::copy_file(attachment, attachment_, ec);
    return !ec;
  }
  fs::path PublishPPTToZip(PublishState& s, ppt::Presentation& p, bool makeZip,
                           const fs::path& parent, bool wavs, std::string_view title) override {
    return inner_->PublishPPTToZip(s, p, makeZip, parent, wavs, title);
  }
  void CreateStoryboard(PublishState& s, ppt::Presentation& p, bool mail, bool zip) override {
    inner_->CreateStoryboard(s, p, mail, zip);
  }
  void CreatePresenterNotes(PublishState& s, ppt::Presentation& p, bool mail, bool zip) override {
    inner_->CreatePresenterNotes(s, p, mail, zip);
  }
  std::string GetSCORM12FileList() override { return inner_->GetSCORM12FileList(); }
  std::string GetSCORM2004FileList() override { return inner_->GetSCORM2004FileList(); }
  std::string GetLaunchFileList(bool newWindow) override {
    return inner_->GetLaunchFileList(newWindow);
  }
  fs::path Delivered() const override { return inner_->Delivered(); }

 private:
  std::unique_ptr<OutputSteps> inner_;
  std::string& body_;
  fs::path attachment_;
};

// Keeps the e-mail the world's publish hands on: its text in body, a copy of
// its attachment at attachment.
void KeepMail(PublishWorld& w, std::string& body, const fs::path& attachment) {
  w.services.makeSteps = [&body, attachment](const PublishState& s, const PublishStepsContext& c) {
    auto steps = MakePublishSteps(s, c);
    steps->outputs = std::make_unique<KeptMail>(std::move(steps->outputs), body, attachment);
    return steps;
  };
}

// A data folder like the build's whose player core's launcher lost its
// execute bits (as an installer that copies modes loosely leaves it): every
// entry a link to the build's, the launcher a copy of mode 0644.
fs::path DataWithA0644Launcher(const fs::path& root) {
  const fs::path data = root / "data";
  const fs::path build = BuildDataFolder();
  const auto linkAllBut = [](const fs::path& from, const fs::path& to, const char* except) {
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(from))
      if (e.path().filename() != except) fs::create_symlink(e.path(), to / e.path().filename());
  };
  linkAllBut(build, data, "players 5.0");
  linkAllBut(build / "players 5.0", data / "players 5.0", "core");
  const fs::path core = data / "players 5.0" / "core";
  linkAllBut(build / "players 5.0" / "core", core, "tsyplexivo");
  fs::copy_file(build / "players 5.0" / "core" / "tsyplexivo", core / "tsyplexivo");
  fs::permissions(core / "tsyplexivo", fs::perms(0644));
  return data;
}

// Every published folder, on every road that puts one in the viewer's hands,
// carries the launcher that serves it on 127.0.0.1, executable also inside
// a zip, and a README naming it; the e-mail tells its reader to run it.
TEST(PublishRoads, EveryPublishedFolderCarriesItsExecutableLauncher) {
  const struct {
    const char* name;
    pxPublishType type;
    bool zip, mail;
  } roads[] = {{"web", pxPublishWeb, false, false},
               {"cd", pxPublishCD, false, false},
               {"web zip", pxPublishWeb, true, false},
               {"e-mail", pxPublishWeb, true, true}};
  for (const auto& road : roads) {
    PublishWorld w;
    w.Deck(1);
    w.services.addInFolder = DataWithA0644Launcher(w.root.path());
    w.args.PublishType = road.type;
    w.args.MakeZip = road.zip;
    w.args.SendEmail = road.mail;
    std::string body;
    const fs::path attachment = w.root.path() / "attached.zip";
    KeepMail(w, body, attachment);
    w.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::No));
    const ConversionOutcome& o = w.Publish();
    ASSERT_TRUE(o.completed) << road.name << ": " << o.failure;
    if (road.mail) {
      EXPECT_THAT(body, HasSubstr("3)  Run the tsyplexivo file in the extracted folder: it opens "
                                  "player.html in your web browser."))
          << body;
      EXPECT_THAT(body, Not(HasSubstr("Double-click"))) << body;
      EXPECT_EQ(ZipEntryMode(attachment, "tsyplexivo"), 0755u) << road.name;
    } else if (road.zip) {
      EXPECT_EQ(ZipEntryMode(w.Output() / "deck.zip", "tsyplexivo"), 0755u) << road.name;
    }
    if (!road.mail) {
      const fs::path launcher = w.Output() / "tsyplexivo";
      ASSERT_TRUE(fs::is_regular_file(launcher)) << road.name;
      EXPECT_EQ(fs::status(launcher).permissions() & fs::perms::all, fs::perms(0755)) << road.name;
      EXPECT_THAT(Read(w.Output() / "README.txt"), HasSubstr("run the program \"tsyplexivo\""))
          << road.name;
      EXPECT_TRUE(fs::is_regular_file(w.Output() / "favicon.ico")) << road.name;
    }
  }
}

// The names of an archive's entries in the runtime's folder ("ruffle/…").
std::vector<std::string> RuntimeEntries(const fs::path& archive) {
  std::vector<std::string> names;
  int error = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &error);
  if (!za) return names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    const std::string name = zip_get_name(za, static_cast<zip_uint64_t>(i), 0);
    if (name.starts_with("ruffle/") && name != "ruffle/") names.push_back(name);
  }
  zip_discard(za);
  return names;
}

// A zip, an e-mail and an LMS package carry the player's runtime once: the
// parts the page loads, without the compressed twins that only our loopback
// servers send (the e-mail of the sample was 14 MB with both). A folder a
// viewer opens keeps them.
TEST(PublishRoads, ZipsMailsAndLmsPackagesCarryTheRuntimeOnce) {
  const struct {
    const char* name;
    pxPublishType type;
    bool mail;
    const char* archive;  // relative to the output folder; "" the e-mail's attachment
    bool folderKeepsTwins;
  } roads[] = {{"web zip", pxPublishWeb, false, "deck.zip", true},
               {"e-mail", pxPublishWeb, true, "", false},
               {"LMS zip", pxPublishLMS, false, "data/SCORM/deck.zip", false}};
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    PublishWorld w;
    w.Deck(1);
    w.args.PublishType = road.type;
    w.args.LMS = road.type == pxPublishLMS ? pxLMSPublishSCORM : pxLMSPublishNone;
    w.args.MakeZip = true;
    w.args.SendEmail = road.mail;
    std::string body;
    const fs::path attachment = w.root.path() / "attached.zip";
    KeepMail(w, body, attachment);
    w.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::No));
    const ConversionOutcome& o = w.Publish();
    ASSERT_TRUE(o.completed) << o.failure;
    const std::vector<std::string> runtime =
        RuntimeEntries(*road.archive ? w.Output() / road.archive : attachment);
    ASSERT_FALSE(runtime.empty());
    int wasm = 0;
    for (const std::string& name : runtime) {
      EXPECT_FALSE(name.ends_with(".gz")) << name;
      wasm += name.ends_with(".wasm");
    }
    EXPECT_EQ(wasm, 1) << ::testing::PrintToString(runtime);
    if (road.mail) continue;
    bool twins = false;
    for (const auto& e : fs::directory_iterator(w.Output() / "ruffle"))
      twins = twins || e.path().extension() == ".gz";
    EXPECT_EQ(twins, road.folderKeepsTwins);
  }
}

}  // namespace
}  // namespace tsy::publish_tests
