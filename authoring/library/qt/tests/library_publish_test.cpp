// From the dialog's widgets to a publish: a presenter card and a logo made
// and made default, custom lossless quality, 12 frames per second and 3
// seconds for silent slides; then the engine publishes a three-slide deck
// with them, as the Publish dialog hands them over.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QPlainTextEdit>
#include <QTest>

#include "authoring/library/qt/library_options_dialog.h"
#include "authoring/library/qt/presenter_card_dialog.h"
#include "authoring/library/qt/tests/answer_modal.h"
#include "authoring/library/tests/fixtures.h"
#include "engine/publish/tests/publish_world.h"
#include "platform/base/textfile.h"
#include "tests/swf/swf_reader.h"

namespace authoring::library::testing {
namespace {

using tsy::publish_tests::PublishWorld;

// The text of the first element of that name, or nullopt.
std::optional<std::string> ElementText(xmlNode* node, std::string_view name) {
  // Visits a node, then its whole subtree, then the next sibling, so the match returned is the
  // first in document order. A null node ends the loop at once, which is also how the recursion
  // stops at a leaf.
  for (xmlNode* n = node; n; n = n->next) {
    if (n->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char*>(n->name)) {
      // xmlNodeGetContent hands back a newly allocated string with entities already resolved, so
      // "&amp;amp;" in the file reads as "&amp;" here. It has to be copied into the std::string
      // before xmlFree releases it.
      xmlChar* t = xmlNodeGetContent(n);
      std::string text(reinterpret_cast<const char*>(t));
      xmlFree(t);
      return text;
    }
    if (auto found = ElementText(n->children, name)) return found;
  }
  return std::nullopt;
}

// Adds up the tags of several codes, because one kind of picture can be stored under more than one
// SWF tag. The calls below pass 20 and 36 for lossless bitmaps, 21 and 35 for JPEG ones.
int Count(const std::vector<swftest::Tag>& tags, std::initializer_list<uint16_t> codes) {
  int n = 0;
  for (uint16_t c : codes) n += swftest::CountCode(tags, c);
  return n;
}

// The frame (0-based) whose script raises the slide's "finish"; -1 when none.
int FinishFrame(const std::vector<swftest::Tag>& tags) {
  // Counts the ShowFrame tags (code 1) passed so far. A script met before the first of them
  // belongs to frame 0, and one met after 36 of them to frame 36.
  int frame = 0;
  for (const swftest::Tag& t : tags) {
    if (t.code == 1) ++frame;
    if (t.code != 12) continue;
    for (const std::string& s : swftest::PushedStrings(swftest::ReadActions(t.body)))
      if (s == "finish") return frame;
  }
  return -1;
}

// The root must stay declared above the paths: members are initialised in declaration order and
// the default paths are built from it. Library{folder} sets the root and lets the three subfolders
// follow.
struct Library {
  fs::path root;
  LibraryPaths paths{root / "Logos", root / "Presenters", root / "Playlists"};
};

// Through the widgets: a card (four-colour photo, stretched or kept), a
// logo, both default, and the options.
void MakeLibrary(const Services& services, const LibraryPaths& paths, const fs::path& photo,
                 const fs::path& logo, plx::ScriptedPrompter& prompter) {
  LibraryOptionsDialog d(services, paths, nullptr);
  d.show();
  QTest::mouseClick(d.Frame()->PageButton(1), Qt::LeftButton);
  // The answer is arranged before the click on cmdNewPresenter further down, since that click
  // opens the modal form and the lambda has to be waiting to fill it in and save it.
  AnswerModalOf<PresenterCardDialog>([&](PresenterCardDialog* form) {
    QTest::keyClicks(form->findChild<QLineEdit*>("txtName"), "R&D <Chief>");
    QTest::keyClicks(form->findChild<QLineEdit*>("txtSTitle"), "Head of R&D");
    QTest::keyClicks(form->findChild<QLineEdit*>("txtEmail"), "chief@example.org");
    auto* bio = form->findChild<QPlainTextEdit*>("txtBio");
    bio->setFocus();
    // The Return key goes in before each line but the first, so the box holds exactly three lines
    // with no empty one at either end.
    for (const char* line : {"Line one", "Line two", "Line three"}) {
      if (std::string_view(line) != "Line one") QTest::keyClick(bio, Qt::Key_Return);
      QTest::keyClicks(bio, line);
    }
    QTest::keyClicks(form->findChild<QLineEdit*>("txtPic"), QString::fromStdString(photo.string()));
    QTest::mouseClick(form->findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
  });
  QTest::mouseClick(d.findChild<QPushButton*>("cmdNewPresenter"), Qt::LeftButton);
  // Relies on the card just saved being the current row; no row is picked by hand in between. The
  // logo below is handled the same way.
  QTest::mouseClick(d.findChild<QPushButton*>("cmdDefaultPresenter"), Qt::LeftButton);
  QTest::mouseClick(d.Frame()->PageButton(0), Qt::LeftButton);
  // The file picker is answered from the prompter's queue, so the path must be queued before the
  // click that asks for it.
  prompter.Queue(plx::PromptAnswer::Path(logo));
  QTest::mouseClick(d.findChild<QPushButton*>("cmdNewLogo"), Qt::LeftButton);
  QTest::mouseClick(d.findChild<QPushButton*>("cmdDefaultLogo"), Qt::LeftButton);
  QTest::mouseClick(d.Frame()->PageButton(3), Qt::LeftButton);
  // Custom is chosen before lossless because click() does nothing on a disabled button.
  d.findChild<QRadioButton*>("optCompCustom")->click();
  d.findChild<QRadioButton*>("optLossless")->click();
  QTest::mouseClick(d.Frame()->PageButton(4), Qt::LeftButton);
  for (auto [name, text] : {std::pair{"txtFrameRate", "12"}, std::pair{"txtDuration", "3"}}) {
    auto* box = d.findChild<QLineEdit*>(name);
    // Selecting the old text first makes the typing replace it; otherwise the digits would be
    // added to whatever the box already held.
    box->selectAll();
    QTest::keyClicks(box, text);
  }
  QTest::mouseClick(d.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
}

TEST(LibraryPublish, CardLogoAndOptionsReachThePublishedPresentation) {
  PublishWorld w;
  // Three slides; the second holds a picture and no animation (a silent slide).
  {
    ppt::PresentationBuilder b(*w.app);
    // Four bytes a pixel, 40 * 40 * 4 = 6400, each of them 200. The alpha byte is 200 as well, so
    // the picture is partly transparent.
    ppt::Image picture{40, 40, std::vector<std::uint8_t>(40 * 40 * 4, 200)};
    b.Slide().Rect(100, 100, 200, 120).Fill(0xFF0000);
    b.Slide().Picture(picture, 200, 150, 120, 120);
    b.Slide().Rect(300, 100, 200, 120).Fill(0x00FF00);
    w.deck = b.Build();
    w.deck->SaveAs(w.root.path() / "deck.pptx");
  }
  Library lib{w.root.path() / "library"};
  Services services{&w.settings, &w.prompter, nullptr, {}};
  const fs::path photo = w.root.path() / "in" / "face.png";
  const fs::path logo = w.root.path() / "in" / "brand.png";
  WriteFile(photo, FourColourPng(40, 80));
  WriteFile(logo, FourColourPng(120, 60));
  MakeLibrary(services, lib.paths, photo, logo, w.prompter);

  // Read back from the settings, since the GUID is made while the card is saved and the test
  // cannot know it beforehand. The size check is an ASSERT because the names of published files
  // are built from this value below.
  const std::string guid =
      w.settings.GetSetting("Tessaly Plexivo", "Options", "DefaultPresenterGUID");
  ASSERT_EQ(guid.size(), 12u);
  // The setting holds the bare file name, not a path, which is why the logos folder is put in
  // front of it for the engine's argument below.
  EXPECT_EQ(w.settings.GetSetting("Tessaly Plexivo", "Options", "DefaultLogo"), "brand.png");
  EXPECT_EQ(w.settings.GetSetting("Tessaly Plexivo", "Options", "DefaultFrameRate"), "12");
  EXPECT_EQ(w.settings.GetSetting("Tessaly Plexivo", "Options", "Silent duration"), "3");

  // What the Publish dialog hands the engine.
  w.args.PresenterType = tsy::pxPresenterPublishTopLevel;
  w.args.PresenterGUID = guid;
  w.args.Logo = (lib.paths.logos / "brand.png").string();
  w.args.PresenterLib = lib.paths.presenters.string();
  w.args.PlaylistLib = lib.paths.playlists.string();
  w.args.QualitySettings = tsy::pxQualitySettingsCustom;
  const auto& outcome = w.Publish();
  ASSERT_TRUE(outcome.completed) << outcome.failure;

  const fs::path data = w.Output() / "data";
  const std::optional<std::string> xml = plx::ReadTextFile(data / "presentation.xml");
  ASSERT_TRUE(xml);
  // XML_PARSE_NONET keeps the parser off the network. The encoding argument takes the place of
  // whatever the document declares.
  xmlDoc* doc = xmlReadMemory(xml->data(), static_cast<int>(xml->size()), "presentation.xml",
                              "UTF-8", XML_PARSE_NONET);
  ASSERT_NE(doc, nullptr) << "presentation.xml is not well-formed";
  xmlNode* root = xmlDocGetRootElement(doc);
  // The name holds an ampersand and angle brackets, so it comes back whole only if the engine
  // escaped it. The card file itself stores such values unescaped.
  EXPECT_EQ(ElementText(root, "PresenterName"), "R&D <Chief>");
  EXPECT_EQ(ElementText(root, "PresenterTitle"), "Head of R&D");
  EXPECT_EQ(ElementText(root, "PresenterEmail"), "chief@example.org");
  // The parser normalises line ends; the file holds the card's CR LF.
  EXPECT_EQ(ElementText(root, "PresenterBio"), "Line one\nLine two\nLine three");
  // Looks at the raw text, because an XML parser turns CR LF into LF and the parsed value could
  // not show the difference.
  EXPECT_NE(xml->find("Line one\r\nLine two\r\nLine three"), std::string::npos);
  // The published photo is named after the card's GUID and not after face.png, the file that was
  // picked.
  EXPECT_EQ(ElementText(root, "PresenterPhoto"), guid + ".swf");
  xmlFreeDoc(doc);

  const fs::path swfFolder = data / "swf";
  ASSERT_TRUE(fs::is_regular_file(swfFolder / (guid + ".swf")));
  const swftest::Movie photoMovie = swftest::ParseFile(swfFolder / (guid + ".swf"));
  // Either kind of bitmap will do for the photo; the test only requires that the movie holds a
  // picture.
  EXPECT_GT(Count(photoMovie.tags, {20, 36, 21, 35}), 0);
  // The slides: 12 frames a second, the silent slide 3 s long, its picture lossless.
  std::vector<fs::path> slides;
  for (const auto& e : fs::directory_iterator(swfFolder))
    if (e.path().filename().string().starts_with("slide")) slides.push_back(e.path());
  // A directory iterator gives no particular order. The sort is what makes slides[1] the second
  // slide, the silent one, in the checks below.
  std::sort(slides.begin(), slides.end());
  ASSERT_GE(slides.size(), 3u);
  // SWF stores the frame rate as 8.8 fixed point, so 12 frames a second is 12 * 256 = 3072.
  for (const fs::path& s : slides) EXPECT_EQ(swftest::ParseFile(s).frameRate, 12 << 8) << s;
  const swftest::Movie silent = swftest::ParseFile(slides[1]);
  EXPECT_EQ(FinishFrame(silent.tags), 36) << slides[1];  // 3 s at 12 frames a second
  // The custom lossless choice shows in the slide's picture: at least one lossless bitmap tag, and
  // in the next check no JPEG one.
  EXPECT_GT(Count(silent.tags, {20, 36}), 0);
  EXPECT_EQ(Count(silent.tags, {21, 35}), 0);
}

}  // namespace
}  // namespace authoring::library::testing
