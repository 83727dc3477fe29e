// From the dialog's widgets to a publish: a presenter card and a logo made
// and made default, custom lossless quality, 12 frames per second and 3
// seconds for silent slides; then the engine publishes a three-slide deck
// with them, as the Publish dialog hands them over. The card is edited
// (stretched, a new photo) and published again; the photo movies and the
// logo movie are played in Ruffle.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QPlainTextEdit>
#include <QTest>
#include <fstream>

#include "authoring/library/qt/library_options_dialog.h"
#include "authoring/library/qt/presenter_card_dialog.h"
#include "authoring/library/tests/fixtures.h"
#include "engine/publish/tests/publish_world.h"
#include "platform/base/textfile.h"
#include "platform/ui/qt/testing/qt_test_kit.h"
#include "tests/e2e/harness.h"
#include "tests/swf/swf_reader.h"

namespace authoring::library::testing {
namespace {

using plx::qttest::AnswerModalOf;

using tsy::publish_tests::PublishWorld;

// The text of the first element of that name, or nullopt.
std::optional<std::string> ElementText(xmlNode* node, std::string_view name) {
  for (xmlNode* n = node; n; n = n->next) {
    if (n->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char*>(n->name)) {
      xmlChar* t = xmlNodeGetContent(n);
      std::string text(reinterpret_cast<const char*>(t));
      xmlFree(t);
      return text;
    }
    if (auto found = ElementText(n->children, name)) return found;
  }
  return std::nullopt;
}

int Count(const std::vector<swftest::Tag>& tags, std::initializer_list<uint16_t> codes) {
  int n = 0;
  for (uint16_t c : codes) n += swftest::CountCode(tags, c);
  return n;
}

// The frame (0-based) whose script raises the slide's "finish"; -1 when none.
int FinishFrame(const std::vector<swftest::Tag>& tags) {
  int frame = 0;
  for (const swftest::Tag& t : tags) {
    if (t.code == 1) ++frame;
    if (t.code != 12) continue;
    for (const std::string& s : swftest::PushedStrings(swftest::ReadActions(t.body)))
      if (s == "finish") return frame;
  }
  return -1;
}

struct Library {
  fs::path root;
  LibraryPaths paths{root / "Logos", root / "Presenters", root / "Playlists"};
};

// Through the widgets: a card (four-colour photo, stretched or kept), a
// logo, both default, and the options.
void MakeLibrary(const LibraryOptionsServices& services, const LibraryPaths& paths,
                 const fs::path& photo, const fs::path& logo, plx::ScriptedPrompter& prompter) {
  LibraryOptionsDialog d(services, paths, nullptr);
  d.show();
  QTest::mouseClick(d.Frame()->PageButton(1), Qt::LeftButton);
  AnswerModalOf<PresenterCardDialog>([&](PresenterCardDialog* form) {
    QTest::keyClicks(form->findChild<QLineEdit*>("nameEdit"), "R&D <Chief>");
    QTest::keyClicks(form->findChild<QLineEdit*>("titleEdit"), "Head of R&D");
    QTest::keyClicks(form->findChild<QLineEdit*>("emailEdit"), "chief@example.org");
    auto* bio = form->findChild<QPlainTextEdit*>("bioEdit");
    bio->setFocus();
    for (const char* line : {"Line one", "Line two", "Line three ]]> <end>"}) {
      if (std::string_view(line) != "Line one") QTest::keyClick(bio, Qt::Key_Return);
      QTest::keyClicks(bio, line);
    }
    QTest::keyClicks(form->findChild<QLineEdit*>("photoEdit"),
                     QString::fromStdString(photo.string()));
    QTest::mouseClick(form->findChild<QPushButton*>("okButton"), Qt::LeftButton);
  });
  QTest::mouseClick(d.findChild<QPushButton*>("addPresenterButton"), Qt::LeftButton);
  QTest::mouseClick(d.findChild<QPushButton*>("defaultPresenterButton"), Qt::LeftButton);
  QTest::mouseClick(d.Frame()->PageButton(0), Qt::LeftButton);
  prompter.Queue(plx::PromptAnswer::Path(logo));
  QTest::mouseClick(d.findChild<QPushButton*>("addLogoButton"), Qt::LeftButton);
  QTest::mouseClick(d.findChild<QPushButton*>("defaultLogoButton"), Qt::LeftButton);
  QTest::mouseClick(d.Frame()->PageButton(3), Qt::LeftButton);
  d.findChild<QRadioButton*>("customDeliveryOption")->click();
  d.findChild<QRadioButton*>("losslessOption")->click();
  QTest::mouseClick(d.Frame()->PageButton(4), Qt::LeftButton);
  for (auto [name, text] : {std::pair{"frameRateBox", "12"}, std::pair{"durationBox", "3"}}) {
    auto* box = d.findChild<QLineEdit*>(name);
    box->selectAll();
    QTest::keyClicks(box, text);
  }
  QTest::mouseClick(d.findChild<QPushButton*>("okButton"), Qt::LeftButton);
}

// Edits the first card through the widgets: another photo, stretched or not.
void EditCard(const LibraryOptionsServices& services, const LibraryPaths& paths,
              const fs::path& photo, bool stretch) {
  LibraryOptionsDialog d(services, paths, nullptr);
  d.show();
  QTest::mouseClick(d.Frame()->PageButton(1), Qt::LeftButton);
  AnswerModalOf<PresenterCardDialog>([&](PresenterCardDialog* form) {
    auto* pic = form->findChild<QLineEdit*>("photoEdit");
    pic->selectAll();
    QTest::keyClicks(pic, QString::fromStdString(photo.string()));
    form->findChild<QRadioButton*>(stretch ? "stretchOption" : "keepAspectOption")->click();
    QTest::mouseClick(form->findChild<QPushButton*>("okButton"), Qt::LeftButton);
  });
  QTest::mouseClick(d.findChild<QPushButton*>("editPresenterButton"), Qt::LeftButton);
  QTest::mouseClick(d.findChild<QPushButton*>("okButton"), Qt::LeftButton);
}

std::string FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class LibraryPublish : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    w = std::make_unique<PublishWorld>();
    lib = std::make_unique<Library>(Library{w->root.path() / "library"});
    // Three slides; the second holds a picture and no animation (a silent slide).
    ppt::PresentationBuilder b(*w->app);
    ppt::Image picture{40, 40, std::vector<std::uint8_t>(40 * 40 * 4, 200)};
    b.Slide().Rect(100, 100, 200, 120).Fill(0xFF0000);
    b.Slide().Picture(picture, 200, 150, 120, 120);
    b.Slide().Rect(300, 100, 200, 120).Fill(0x00FF00);
    w->deck = b.Build();
    w->deck->SaveAs(w->root.path() / "deck.pptx");
    services = ServicesOver(w->settings, w->prompter, nullptr);
    const fs::path photo = w->root.path() / "in" / "face.png";
    const fs::path logo = w->root.path() / "in" / "brand.png";
    WriteFile(photo, FourColourPng(80, 40));  // wide: kept, it leaves the box's top free
    WriteFile(logo, FourColourPng(120, 60));
    MakeLibrary(services, lib->paths, photo, logo, w->prompter);
    guid = w->settings.GetSetting("Tessaly Plexivo", "Options", "DefaultPresenterGUID");
    // What the Publish dialog hands the engine.
    w->args.PresenterType = tsy::pxPresenterPublishTopLevel;
    w->args.PresenterGUID = guid;
    w->args.Logo =
        (lib->paths.logos / w->settings.GetSetting("Tessaly Plexivo", "Options", "DefaultLogo"))
            .string();
    w->args.PresenterLib = lib->paths.presenters.string();
    w->args.PlaylistLib = lib->paths.playlists.string();
    w->args.QualitySettings = tsy::pxQualitySettingsCustom;
    first = Publish("Custom");
    w->args.QualitySettings = tsy::pxQualitySettingsWeb;
    web = Publish("Web");
    w->args.QualitySettings = tsy::pxQualitySettingsCustom;
    const fs::path tall = w->root.path() / "in" / "tall.png";
    WriteFile(tall, FourColourPng(30, 90));
    EditCard(services, lib->paths, tall, true);
    edited = Publish("Edited");
    // A photo that is a movie: the logo movie made by the first publish.
    const fs::path movie = w->root.path() / "in" / "clip.swf";
    fs::copy_file(first / "player" / "logopanel.swf", movie);
    EditCard(services, lib->paths, movie, false);
    movieOut = Publish("Movie");

    if (!e2e::Available(&why)) return;
    std::vector<e2e::Movie> movies;
    for (const fs::path& m :
         {first / "data" / "swf" / (guid + ".swf"), edited / "data" / "swf" / (guid + ".swf"),
          first / "player" / "logopanel.swf"}) {
      e2e::Movie movie;
      movie.swfPath = m.string();
      movie.runSeconds = 1.5;
      movie.screenshotsAt = {1.0};
      movies.push_back(movie);
    }
    results = e2e::Run(movies);
  }
  static void TearDownTestSuite() {
    lib.reset();
    w.reset();
  }
  static fs::path Publish(const std::string& name) {
    w->Set("PublishTitle", name);
    const auto& outcome = w->Publish();
    EXPECT_TRUE(outcome.completed) << name << ": " << outcome.failure;
    return w->root.path() / "out" / name;
  }
  static e2e::Rgba At(int movie, int x, int y) {
    const e2e::Result& r = results.at(static_cast<std::size_t>(movie));
    EXPECT_TRUE(r.loaded) << r.error;
    for (const std::string& line : r.log)
      if (line.find("zlib compressed SWF is version 5") == std::string::npos) ADD_FAILURE() << line;
    if (r.screenshots.empty()) return {};
    return e2e::PixelAt(r.screenshots.front(), x, y);
  }

  static inline std::unique_ptr<PublishWorld> w;
  static inline std::unique_ptr<Library> lib;
  static inline LibraryOptionsServices services;
  static inline std::string guid, why;
  static inline fs::path first, web, edited, movieOut;
  static inline std::vector<e2e::Result> results;
};

TEST_F(LibraryPublish, OptionsAreStored) {
  ASSERT_EQ(guid.size(), 12u);
  EXPECT_EQ(w->settings.GetSetting("Tessaly Plexivo", "Options", "DefaultLogo"), "brand.png");
  EXPECT_EQ(w->settings.GetSetting("Tessaly Plexivo", "Options", "DefaultFrameRate"), "12");
  EXPECT_EQ(w->settings.GetSetting("Tessaly Plexivo", "Options", "Silent duration"), "3");
  EXPECT_EQ(w->settings.GetSetting("Tessaly Plexivo", "Options", "ImgNoLoss"), "-1");
}

TEST_F(LibraryPublish, PresentationHoldsTheCardAsTyped) {
  for (const fs::path& out : {first, edited}) {
    const std::optional<std::string> xml = plx::ReadTextFile(out / "data" / "presentation.xml");
    ASSERT_TRUE(xml) << out;
    xmlDoc* doc = xmlReadMemory(xml->data(), static_cast<int>(xml->size()), "presentation.xml",
                                "UTF-8", XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr) << "presentation.xml is not well-formed";
    xmlNode* root = xmlDocGetRootElement(doc);
    EXPECT_EQ(ElementText(root, "PresenterName"), "R&D <Chief>");
    EXPECT_EQ(ElementText(root, "PresenterTitle"), "Head of R&D");
    EXPECT_EQ(ElementText(root, "PresenterEmail"), "chief@example.org");
    // The parser normalises line ends; the file holds the card's CR LF.
    EXPECT_EQ(ElementText(root, "PresenterBio"), "Line one\nLine two\nLine three ]]> <end>");
    EXPECT_NE(xml->find("Line one\r\nLine two\r\nLine three "), std::string::npos);
    EXPECT_EQ(ElementText(root, "PresenterPhoto"), guid + ".swf");  // the same GUID after the edit
    xmlFreeDoc(doc);
  }
}

TEST_F(LibraryPublish, SlidesRunAtTheFrameRateWithTheSilentDurationAndQuality) {
  const auto slidesOf = [](const fs::path& out) {
    std::vector<fs::path> slides;
    for (const auto& e : fs::directory_iterator(out / "data" / "swf"))
      if (e.path().filename().string().starts_with("slide")) slides.push_back(e.path());
    std::sort(slides.begin(), slides.end());
    return slides;
  };
  const std::vector<fs::path> slides = slidesOf(first);
  ASSERT_GE(slides.size(), 3u);
  for (const fs::path& s : slides) EXPECT_EQ(swftest::ParseFile(s).frameRate, 12 << 8) << s;
  const swftest::Movie silent = swftest::ParseFile(slides[1]);
  EXPECT_EQ(FinishFrame(silent.tags), 36) << slides[1];  // 3 s at 12 frames a second
  EXPECT_GT(Count(silent.tags, {20, 36}), 0);            // lossless
  EXPECT_EQ(Count(silent.tags, {21, 35}), 0);
  const swftest::Movie webSilent = swftest::ParseFile(slidesOf(web)[1]);
  EXPECT_GT(Count(webSilent.tags, {21, 35}), 0);  // web delivery: JPEG
}

TEST_F(LibraryPublish, TemplateLogoPanelHasTheLogosSize) {
  const std::optional<std::string> t = plx::ReadTextFile(first / "data" / "playerproperties.xml");
  ASSERT_TRUE(t);
  const std::size_t panel = t->find("<logopanel>");
  ASSERT_NE(panel, std::string::npos);
  const std::string inner = t->substr(panel, t->find("</logopanel>") - panel);
  // The logo is 120 x 60 pixels.
  EXPECT_NE(inner.find("<width>120</width>"), std::string::npos) << inner;
  EXPECT_NE(inner.find("<height>60</height>"), std::string::npos) << inner;
}

TEST_F(LibraryPublish, MoviePhotoPublishesUnchanged) {
  EXPECT_EQ(FileBytes(movieOut / "data" / "swf" / (guid + ".swf")),
            FileBytes(first / "player" / "logopanel.swf"));
}

// Photo movies: the photo box of 72 x 85 pixels begins near the stage's top
// left corner (the stage shows its upper left part).
TEST_F(LibraryPublish, PhotoMoviesShowThePhotoWhereTheFittingPutsIt) {
  if (!why.empty()) GTEST_SKIP() << why;
  const e2e::Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255},
      yellow{255, 255, 0, 255}, white{255, 255, 255, 255};
  // Kept: the wide photo 72 x 36 pixels, centred in the box's height, so the
  // box's top is free.
  EXPECT_TRUE(e2e::Near(At(0, 20, 8), white, 12));
  EXPECT_TRUE(e2e::Near(At(0, 10, 20), red, 12));
  EXPECT_TRUE(e2e::Near(At(0, 41, 20), green, 12));
  EXPECT_TRUE(e2e::Near(At(0, 10, 44), blue, 12));
  EXPECT_TRUE(e2e::Near(At(0, 41, 44), yellow, 12));
  // Edited: the new photo stretched over the whole box, its top too.
  EXPECT_TRUE(e2e::Near(At(1, 20, 8), red, 12));
  EXPECT_TRUE(e2e::Near(At(1, 10, 6), red, 12));
  EXPECT_TRUE(e2e::Near(At(1, 41, 6), green, 12));
  EXPECT_TRUE(e2e::Near(At(1, 10, 49), blue, 12));
  EXPECT_TRUE(e2e::Near(At(1, 41, 49), yellow, 12));
}

TEST_F(LibraryPublish, LogoMovieShowsTheLogo) {
  if (!why.empty()) GTEST_SKIP() << why;
  // 120 x 60 pixels on a stage of about 119 x 59.
  EXPECT_TRUE(e2e::Near(At(2, 30, 15), {255, 0, 0, 255}, 12));
  EXPECT_TRUE(e2e::Near(At(2, 90, 15), {0, 255, 0, 255}, 12));
  EXPECT_TRUE(e2e::Near(At(2, 30, 45), {0, 0, 255, 255}, 12));
  EXPECT_TRUE(e2e::Near(At(2, 90, 45), {255, 255, 0, 255}, 12));
}

}  // namespace
}  // namespace authoring::library::testing
