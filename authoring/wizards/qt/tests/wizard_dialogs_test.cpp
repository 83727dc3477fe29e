// The Flash movie and web object wizards through their real widgets,
// offscreen: inserting and editing, scripted file dialogs, refusals, the
// number boxes, Esc, and a screenshot of each page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "authoring/wizards/flash_insertion.h"
#include "authoring/wizards/qt/flash_wizard_dialog.h"
#include "authoring/wizards/qt/web_object_wizard_dialog.h"
#include "authoring/wizards/tests/wizard_world.h"
#include "platform/ui/qt/testing/qt_test_kit.h"

namespace authoring::wizards::testing {
namespace {

// Finds a descendant by object name, at any depth. A missing name is reported with EXPECT, not
// ASSERT, because gtest's fatal checks cannot be used in a function that returns a value.
template <class T>
T* Child(QWidget& w, const char* name) {
  T* c = w.findChild<T*>(name);
  EXPECT_NE(c, nullptr) << name;
  return c;
}

// Clicks near the left edge: option buttons and check boxes answer on their
// indicator and caption only.
void Click(QWidget& w, const char* name) {
  QAbstractButton* b = Child<QAbstractButton>(w, name);
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// Pastes the text over the box's text, as one change.
void Paste(QWidget& w, const char* name, const QString& text) {
  QLineEdit* e = Child<QLineEdit>(w, name);
  QApplication::clipboard()->setText(text);
  e->selectAll();
  QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
}

// Sends one key press per character, so a box's length limit acts on each key as it does for a
// user; Paste brings the whole text in one change instead.
void Type(QWidget& w, const char* name, const QString& text) {
  QLineEdit* e = Child<QLineEdit>(w, name);
  e->selectAll();
  QTest::keyClicks(e, text);
}

// SWF sizes are in twips, 20 to the pixel: 7300 x 2420 is 365 x 121 pixels, the same as the area
// the dialog leaves for a small header.
HeaderSetupRequest Header(WizardWorld& w) {
  const fs::path movie = w.Root() / "header" / "smallheader.swf";
  WriteBytes(movie, SwfBytes(7300, 2420));
  return {.movie = movie, .screenDpi = 96};
}

// Walks the path for a new browser window from page 0 to 4, then reads the result back from the
// slide: the inserted shape, its tags and the copied file.
TEST(FlashWizardDialog, InsertsAMovieForANewWindowPageByPage) {
  WizardWorld w;
  w.Deck();
  const fs::path swf = w.Swf("intro.swf", 8000, 6000);
  FlashWizardModel model(w.Services());
  FlashWizardDialog d(model, Header(w));
  d.show();
  ASSERT_NE(d.Banner(), nullptr);
  EXPECT_EQ(d.Banner()->Variable("vSTEPs"), "START");
  EXPECT_EQ(d.windowTitle(), "Insert Flash Movie");
  plx::qttest::SaveScreenshot(d, "flash_wizard_0_welcome");
  QTest::mouseClick(d.NextButton(), Qt::LeftButton);
  EXPECT_EQ(d.Pages()->currentIndex(), 1);
  // Page 1 is the first step, and Back does not lead from it to the welcome page.
  EXPECT_FALSE(d.BackButton()->isEnabled());
  // This choice decides what page 3 shows: the window size frame for a new window, the movie size
  // frame otherwise.
  Click(d, "newWindowOption");
  plx::qttest::SaveScreenshot(d, "flash_wizard_1_display");
  QTest::mouseClick(d.NextButton(), Qt::LeftButton);
  Type(d, "movieEdit", QString::fromStdString(swf.string()));
  plx::qttest::SaveScreenshot(d, "flash_wizard_2_movie");
  QTest::mouseClick(d.NextButton(), Qt::LeftButton);
  ASSERT_EQ(d.Pages()->currentIndex(), 3);
  EXPECT_TRUE(Child<QWidget>(d, "windowSizeFrame")->isVisible());
  EXPECT_FALSE(Child<QWidget>(d, "movieSizeFrame")->isVisible());
  EXPECT_TRUE(Child<QRadioButton>(d, "customSizeOption")->isChecked());
  // The size comes from the movie's own: 8000 twips / 20 = 400 pixels.
  EXPECT_EQ(Child<QLineEdit>(d, "windowWidthEdit")->text(), "400");
  EXPECT_EQ(d.Banner()->Variable("vInstructions"),
            "Select properties for the new browser window and the Flash movie.");
  // Pasting passes the whole "2.5" in one go, which typing would not; the box keeps "2", and that
  // is the value the timing tag holds at the end.
  Paste(d, "timingEdit", "2.5");
  EXPECT_EQ(Child<QLineEdit>(d, "timingEdit")->text(), "2");
  plx::qttest::SaveScreenshot(d, "flash_wizard_3_window");
  QTest::mouseClick(d.NextButton(), Qt::LeftButton);
  EXPECT_EQ(d.NextButton()->text(), "Finish");
  plx::qttest::SaveScreenshot(d, "flash_wizard_4_ready");
  // On the last page the same button reads "Finish", and its click accepts the dialog.
  QTest::mouseClick(d.NextButton(), Qt::LeftButton);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  ppt::Slide& slide = w.SlideAt(1);
  // The slide starts with one shape, so the inserted placeholder is the second; Item counts from
  // 1.
  ASSERT_EQ(slide.Shapes().Count(), 2);
  ppt::Shape& placeholder = *slide.Shapes().Item(2);
  EXPECT_EQ(placeholder.AutoShapeType(), ppt::msoShapeRoundedRectangle);  // no flash.png
  EXPECT_EQ(GetTag(placeholder, "TSY_PLAYER"), "NO");
  // 5 goes with the custom size option, so the width is stored in a tag of its own.
  EXPECT_EQ(GetTag(placeholder, "WINDOW_SIZE"), "5");
  EXPECT_EQ(GetTag(placeholder, "WINDOW_SIZE_WIDTH"), "400");
  EXPECT_EQ(GetTag(placeholder, "TESSALY_LAYER_TIMING"), "2");
  EXPECT_TRUE(fs::exists(w.ProjectFolder() / "intro.swf"));
}

// Takes the default display, the slide area, and has Next refused on two pages: first for a path
// that does not exist, then by a "No" to a question. Each time the page must stay.
TEST(FlashWizardDialog, RefusalsKeepThePageAndFocusTheBox) {
  WizardWorld w;
  w.Deck();
  FlashWizardModel model(w.Services());
  FlashWizardDialog d(model, Header(w));
  d.show();
  QTest::mouseClick(d.NextButton(), Qt::LeftButton);
  QTest::mouseClick(d.NextButton(), Qt::LeftButton);
  Type(d, "movieEdit", "/no/such/movie.swf");
  QTest::mouseClick(d.NextButton(), Qt::LeftButton);
  EXPECT_EQ(d.Pages()->currentIndex(), 2);
  EXPECT_EQ(w.Messages().back(), "Please provide a valid filename");
  // The refused box gets the focus with its text selected, so that typing replaces the bad path.
  EXPECT_EQ(d.focusWidget(), Child<QLineEdit>(d, "movieEdit"));
  EXPECT_EQ(Child<QLineEdit>(d, "movieEdit")->selectedText(), "/no/such/movie.swf");
  // A scripted file dialog fills the path; a large movie keeps its whole size.
  const fs::path big = w.Swf("big.swf", 240000, 20000);
  // Answers are queued before the click that needs them, because the prompter takes the answer
  // while the click is still being handled.
  w.prompter.Queue(plx::PromptAnswer::Path(big));
  Click(d, "browseButton");
  EXPECT_EQ(Child<QLineEdit>(d, "movieEdit")->text(), QString::fromStdString(big.string()));
  QTest::mouseClick(d.NextButton(), Qt::LeftButton);
  ASSERT_EQ(d.Pages()->currentIndex(), 3);
  QLineEdit* width = Child<QLineEdit>(d, "movieWidthEdit");
  // 240000 twips / 20 = 12000 pixels. The five digits stand because the program set them; the
  // limit of four applies to typing, as the next lines show.
  EXPECT_EQ(width->text(), "12000");
  Type(d, "movieWidthEdit", "98765");
  EXPECT_EQ(width->text(), "9876");  // four typed characters
  plx::qttest::SaveScreenshot(d, "flash_wizard_3_slide_area");
  // Answers the question that Next raises on this page; with "No" the wizard stays on page 3.
  w.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::No));
  QTest::mouseClick(d.NextButton(), Qt::LeftButton);
  EXPECT_EQ(d.Pages()->currentIndex(), 3);
  QTest::keyClick(&d, Qt::Key_Escape);
  EXPECT_EQ(d.result(), QDialog::Rejected);
  // Just the shape the slide began with: a cancelled wizard inserts nothing.
  EXPECT_EQ(w.SlideAt(1).Shapes().Count(), 1);
}

// Editing skips the welcome page and opens on page 1. The header movie is missing as well, which
// must cost the dialog its banner and nothing else.
TEST(FlashWizardDialog, EditModeOpensOnTheDisplayPageWithoutHeader) {
  WizardWorld w;
  w.Deck();
  w.Picture("flash.png");
  FlashMovieChoice c;
  c.display = FlashDisplay::kPresenterPanel;
  c.movie = w.Flv("clip.flv").string();
  // Inserts the movie directly, without a dialog, to have something to edit; a null edited shape
  // asks for a new one.
  ASSERT_EQ(InsertFlashMovie(w.Services(), {.choice = c, .edited = nullptr}),
            InsertOutcome::kInserted);
  ppt::ShapePtr movie = w.SlideAt(1).Shapes().Item(2);
  // The shape to edit is the selected one, so the selection comes before the services and the
  // model are made for editing.
  w.Select(movie);
  FlashWizardModel model(w.Services(true));
  FlashWizardDialog d(model, {.movie = w.Root() / "missing.swf", .screenDpi = 96});
  d.show();
  EXPECT_EQ(d.Banner(), nullptr);
  EXPECT_EQ(d.Pages()->currentIndex(), 1);
  EXPECT_FALSE(d.BackButton()->isEnabled());
  EXPECT_TRUE(Child<QRadioButton>(d, "presenterPanelOption")->isChecked());
  EXPECT_TRUE(Child<QRadioButton>(d, "presenterPanelOption")->isEnabled());
  plx::qttest::SaveScreenshot(d, "flash_wizard_edit_no_header");
  QTest::mouseClick(d.NextButton(), Qt::LeftButton);
  EXPECT_TRUE(d.BackButton()->isEnabled());
  QTest::keyClick(&d, Qt::Key_Escape);
  EXPECT_EQ(d.result(), QDialog::Rejected);
  // Still the same shape object: cancelling an edit does not replace the movie.
  EXPECT_EQ(w.SlideAt(1).Shapes().Item(2), movie);
}

// Editing a movie in the slide area: the dialog says "Edit Flash Movie",
// page 3 keeps the size the movie has on the slide, and "Use the movie's own
// size" gives the movie's size.
TEST(FlashWizardDialog, EditingKeepsTheSlideSizeAndOffersTheMoviesOwn) {
  WizardWorld w;
  w.Deck();
  FlashMovieChoice c;
  // 6400 x 4800 twips / 20 is 320 x 240 pixels, the movie's own size.
  c.movie = w.Swf("m.swf", 6400, 4800).string();
  c.width = "320";
  c.height = "240";
  ASSERT_EQ(InsertFlashMovie(w.Services(), {.choice = c, .edited = nullptr}),
            InsertOutcome::kInserted);
  ppt::ShapePtr movie = w.SlideAt(1).Shapes().Item(2);
  // The shape gets a size unlike the movie's, so that the checks can tell which of the two page 3
  // has read.
  movie->SetWidth(150);
  movie->SetHeight(110);
  w.Select(movie);
  FlashWizardModel model(w.Services(true));
  FlashWizardDialog d(model, Header(w));
  d.show();
  EXPECT_EQ(d.windowTitle(), "Edit Flash Movie");
  // An edit opens on page 1, so two clicks reach page 3.
  QTest::mouseClick(d.NextButton(), Qt::LeftButton);
  QTest::mouseClick(d.NextButton(), Qt::LeftButton);
  ASSERT_EQ(d.Pages()->currentIndex(), 3);
  EXPECT_EQ(Child<QLineEdit>(d, "movieWidthEdit")->text(), "150");
  EXPECT_EQ(Child<QLineEdit>(d, "movieHeightEdit")->text(), "110");
  QPushButton* own = Child<QPushButton>(d, "movieSizeButton");
  EXPECT_TRUE(own->isVisible());
  EXPECT_TRUE(own->isEnabled());
  plx::qttest::SaveScreenshot(d, "flash_wizard_edit_keeps_size");
  QTest::mouseClick(own, Qt::LeftButton);
  EXPECT_EQ(Child<QLineEdit>(d, "movieWidthEdit")->text(), "320");
  EXPECT_EQ(Child<QLineEdit>(d, "movieHeightEdit")->text(), "240");
  QTest::mouseClick(d.NextButton(), Qt::LeftButton);
  EXPECT_NE(
      Child<QLabel>(d, "readyText")->text().indexOf("Click on Finish to update the Flash movie."),
      -1);
  QTest::mouseClick(d.NextButton(), Qt::LeftButton);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  // The pointer was taken before the edit, so this also shows that finishing changes the existing
  // shape, here from 150 back to 320 wide.
  EXPECT_DOUBLE_EQ(movie->Width(), 320);
}

// Follows a local folder shown in the player: the path goes from page 2 straight to page 4, and
// the site is copied into the project.
TEST(WebObjectWizardDialog, InsertsALocalSiteInThePlayer) {
  WizardWorld w;
  w.Deck();
  WriteBytes(w.Root() / "site" / "index.htm", "<html>site</html>");
  WebObjectWizardModel model(w.Services());
  WebObjectWizardDialog d(model, Header(w));
  d.show();
  EXPECT_EQ(d.windowTitle(), "Insert Web Object");
  plx::qttest::SaveScreenshot(d, "web_object_wizard_0_welcome");
  QTest::mouseClick(d.NextButton(), Qt::LeftButton);
  // The repository is not enabled in this world, so the list of sources stays hidden.
  EXPECT_FALSE(Child<QComboBox>(d, "sourceList")->isVisible());
  EXPECT_EQ(Child<QLineEdit>(d, "urlEdit")->text(), "http://");
  // The scripted answer is a folder, not a file; the address box takes its path as it is.
  w.prompter.Queue(plx::PromptAnswer::Path(w.Root() / "site"));
  Click(d, "browseButton");
  EXPECT_EQ(Child<QLineEdit>(d, "urlEdit")->text(),
            QString::fromStdString((w.Root() / "site").string()));
  plx::qttest::SaveScreenshot(d, "web_object_wizard_1_address");
  QTest::mouseClick(d.NextButton(), Qt::LeftButton);
  ASSERT_EQ(d.Pages()->currentIndex(), 2);
  EXPECT_EQ(Child<QRadioButton>(d, "sizeOption1")->text(), "Full Slide");
  // In the player the fourth size has an empty caption, and Refresh hides a size option without
  // one.
  EXPECT_FALSE(Child<QRadioButton>(d, "sizeOption4")->isVisible());
  Click(d, "sizeOption5");
  // 721 is refused as a width: the page stays and the width box gets the focus. With 400 x 300 the
  // same click goes through.
  Type(d, "widthEdit", "721");
  QTest::mouseClick(d.NextButton(), Qt::LeftButton);
  EXPECT_EQ(d.Pages()->currentIndex(), 2);
  EXPECT_EQ(d.focusWidget(), Child<QLineEdit>(d, "widthEdit"));
  Type(d, "widthEdit", "400");
  Type(d, "heightEdit", "300");
  plx::qttest::SaveScreenshot(d, "web_object_wizard_2_size");
  QTest::mouseClick(d.NextButton(), Qt::LeftButton);
  // Page 3 holds the browser window's settings, which an object in the player does not need, so
  // Next skips it.
  EXPECT_EQ(d.Pages()->currentIndex(), 4);
  plx::qttest::SaveScreenshot(d, "web_object_wizard_4_ready");
  QTest::mouseClick(d.NextButton(), Qt::LeftButton);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  ppt::Shape& placeholder = *w.SlideAt(1).Shapes().Item(2);
  EXPECT_EQ(placeholder.Type(), ppt::msoAutoShape);  // no "web object.png"
  EXPECT_DOUBLE_EQ(placeholder.Width(), 400);
  // The tag holds the option's number from 1 to 5, here the custom size, not an index from 0.
  EXPECT_EQ(GetTag(placeholder, "WOSIZE"), "5");
  // The copied site gets a folder named after the slide's ID, so a slide with ID 256 has
  // webobject_slide_256.
  EXPECT_TRUE(
      fs::exists(w.ProjectFolder() / ("webobject_slide_" + std::to_string(w.SlideAt(1).SlideID())) /
                 "index.htm"));
}

// Inserts an object for a new browser window, then opens a second wizard on it to see that the
// stored tags fill the pages again.
TEST(WebObjectWizardDialog, NewWindowShowsTheBrowserPageAndEditPrefills) {
  WizardWorld w;
  w.Deck();
  w.Set("EnableServerPLX7", "1");
  w.Picture("web object.png");
  {
    // The setting above together with a RepositoryAccess makes the source list visible. The inner
    // scope ends the first dialog and its model before the edit starts.
    WebObjectWizardModel model(w.Services(), RepositoryAccess{});
    WebObjectWizardDialog d(model, Header(w));
    d.show();
    QTest::mouseClick(d.NextButton(), Qt::LeftButton);
    EXPECT_TRUE(Child<QComboBox>(d, "sourceList")->isVisible());
    EXPECT_TRUE(Child<QLabel>(d, "sourceLabel")->isVisible());
    Type(d, "urlEdit", "www.example.com");
    QComboBox* location = Child<QComboBox>(d, "displayList");
    location->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, the signal the dialog listens to, so the test emits
    // it by hand as a user's choice would.
    emit location->activated(1);
    EXPECT_EQ(d.Banner()->Variable("vSTEPs"), "1 of 3");
    QTest::mouseClick(d.NextButton(), Qt::LeftButton);
    EXPECT_EQ(Child<QRadioButton>(d, "sizeOption4")->text(), "1024 x 768");
    Click(d, "sizeOption4");
    QTest::mouseClick(d.NextButton(), Qt::LeftButton);
    ASSERT_EQ(d.Pages()->currentIndex(), 3);
    EXPECT_FALSE(Child<QWidget>(d, "resizeFrame")->isVisible());
    // The boxes count from 1: box 1 is the menu bar and box 5 the resizable window. Both end as
    // "-1" in the WOMBAR and WORESIZE tags.
    Click(d, "browserBarBox1");
    Click(d, "browserBarBox5");
    plx::qttest::SaveScreenshot(d, "web_object_wizard_3_browser");
    QTest::mouseClick(d.NextButton(), Qt::LeftButton);
    // The first click goes from page 3 to the ready page, the second finishes.
    QTest::mouseClick(d.NextButton(), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  ppt::ShapePtr placeholder = w.SlideAt(1).Shapes().Item(2);
  EXPECT_EQ(placeholder->Type(), ppt::msoPicture);
  EXPECT_EQ(GetTag(*placeholder, "WOURL"), "http://www.example.com");
  EXPECT_EQ(GetTag(*placeholder, "WOMBAR"), "-1");
  EXPECT_EQ(GetTag(*placeholder, "WORESIZE"), "-1");
  EXPECT_EQ(GetTag(*placeholder, "WOSIZE"), "4");
  w.Select(placeholder);
  WebObjectWizardModel model(w.Services(true));
  WebObjectWizardDialog d(model, Header(w));
  d.show();
  EXPECT_EQ(d.Pages()->currentIndex(), 1);
  EXPECT_EQ(Child<QLineEdit>(d, "urlEdit")->text(), "http://www.example.com");
  EXPECT_EQ(Child<QComboBox>(d, "displayList")->currentIndex(), 1);
  plx::qttest::SaveScreenshot(d, "web_object_wizard_edit");
  // An edit says so: its caption and its ready page.
  EXPECT_EQ(d.windowTitle(), "Edit Web Object");
  // The ready page's text is set when the dialog is built, so it can be checked here while page 1
  // is showing.
  EXPECT_EQ(Child<QLabel>(d, "readyText")->text(),
            "This wizard has collected all the information required to update the Web "
            "object.\r\n\r\nClick on Finish to update the Web object.");
  QTest::keyClick(&d, Qt::Key_Escape);
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_EQ(w.SlideAt(1).Shapes().Item(2), placeholder);
}

}  // namespace
}  // namespace authoring::wizards::testing
