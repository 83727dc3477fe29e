// Library and Options through its widgets, offscreen: the previews' pixels,
// the card form, the endings and the Publish dialog's contract. (Every page
// from the desktop menu: apps/plexivo-desktop/tests.)
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "authoring/core/host.h"
#include "authoring/library/qt/library_options_dialog.h"
#include "authoring/library/qt/presenter_card_dialog.h"
#include "authoring/library/qt/tests/host_world.h"
#include "engine/support/tests/movie_bytes.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/ui/qt/testing/qt_test_kit.h"

namespace authoring::library::testing {
namespace {

using plx::qttest::AnswerModalOf;

QColor At(const QPixmap& p, int x, int y) { return p.toImage().pixelColor(x, y); }

// visualRect answers in the viewport's coordinates, so the click goes to the viewport and not to
// the grid. The row must be laid out on a visible page, which is why the tests show the dialog and
// open the right page first.
void ClickRow(QTableView* grid, int row) {
  const QRect r = grid->visualRect(grid->model()->index(row, 1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

// Empty logo and presenter libraries show empty grids, not a numbered blank
// row; the buttons show their captions whole; the headers are spelt right.
TEST(LibraryDialog, EmptyLibrariesShowNoRowButtonsTheirWholeCaptionAndHeadersSpeltRight) {
  World w;
  LibraryOptionsDialog d(w.services, {w.logos, w.presenters, w.playlists}, nullptr);
  d.show();
  EXPECT_EQ(d.LogoGrid()->model()->rowCount(), 0);
  EXPECT_EQ(d.PresenterGrid()->model()->rowCount(), 0);
  for (QPushButton* b : d.findChildren<QPushButton*>()) {
    // Buttons without text have no caption to measure.
    if (b->text().isEmpty()) continue;
    // The ampersand marks the shortcut key and is not drawn, so it is taken out before the caption
    // is measured.
    const int need = b->fontMetrics().horizontalAdvance(QString(b->text()).remove('&'));
    EXPECT_LE(need + 6, b->width())
        << b->objectName().toStdString() << ": " << b->text().toStdString();
  }
  plx::qttest::SaveScreenshot(d, "library_options_empty_logos");
  // The Quality page's header is spelt right.
  bool quality = false;
  // The labels of all pages are searched, and one exact match among them is enough.
  for (QLabel* l : d.findChildren<QLabel*>()) {
    EXPECT_FALSE(l->text().contains("CHOSE ")) << l->text().toStdString();
    quality |= l->text() == "CHOOSE QUALITY SETTINGS.";
  }
  EXPECT_TRUE(quality);
  // A logo added: one row, numbered 1.
  WriteFile(w.logos / "brand.png", FourColourPng(40, 20));
  // The logo was written after the first dialog was built, so a second one is built over the same
  // folders and its grid is the one counted.
  LibraryOptionsDialog again(w.services, {w.logos, w.presenters, w.playlists}, nullptr);
  again.show();
  EXPECT_EQ(again.LogoGrid()->model()->rowCount(), 1);
}

TEST(LibraryDialog, LogoPreviewsKeepTheirAspect) {
  World w;
  // The prefixes a_ to d_ put the four files in rows 0 to 3, which the clicks below rely on.
  WriteFile(w.logos / "a_wide.png", FourColourPng(668, 174));  // twice the box's width
  WriteFile(w.logos / "b_small.png", FourColourPng(100, 50));
  WriteFile(w.logos / "c_movie.swf", tsy::testing::FwsBytes());
  WriteFile(w.logos / "d_text.png", "not a picture");
  LibraryOptionsDialog d(w.services, {w.logos, w.presenters, w.playlists}, nullptr);
  d.show();
  const QColor red(255, 0, 0), yellow(255, 255, 0), blue(0, 0, 255);
  QPixmap p = d.LogoPreview()->Picture();  // the first logo, at set-up
  ASSERT_EQ(p.size(), QSize(334, 174));
  // The picture is halved from 668 x 174 to 334 x 87, which leaves 87 free rows, 43 of them above.
  // Its middle lies near x 167 and y 86, so (80, 60) falls in the red upper left quarter and (250,
  // 110) in the yellow lower right one.
  EXPECT_EQ(At(p, 80, 60), red);  // 334 x 87, centred: rows 43 to 130
  EXPECT_EQ(At(p, 250, 110), yellow);
  EXPECT_NE(At(p, 80, 20), red);    // above the picture
  EXPECT_NE(At(p, 80, 160), blue);  // below it
  ClickRow(d.LogoGrid(), 1);
  p = d.LogoPreview()->Picture();
  // A picture smaller than the box is not enlarged: (334 - 100) / 2 = 117 and (174 - 50) / 2 = 62
  // give its corner. Its middle is at (167, 87), so y 70 is in the red quarter and y 100 in the
  // blue one, while x 110 lies left of the picture.
  EXPECT_EQ(At(p, 130, 70), red);  // own size, centred: 117..217, 62..112
  EXPECT_EQ(At(p, 130, 100), blue);
  EXPECT_NE(At(p, 110, 70), red);
  EXPECT_EQ(w.Opt("SelectedLogoGUID"), "b_small.png");
  plx::qttest::SaveScreenshot(d, "library_options_logo_small");
  ClickRow(d.LogoGrid(), 2);
  EXPECT_TRUE(d.LogoPreview()->ShowsMovie());
  EXPECT_EQ(d.LogoPreview()->Movie(), w.logos / "c_movie.swf");
  // The file has a picture's name but cannot be decoded. It keeps its row and tip, and the preview
  // must drop the movie of the row before and stay empty.
  ClickRow(d.LogoGrid(), 3);
  EXPECT_FALSE(d.LogoPreview()->ShowsMovie());
  EXPECT_TRUE(d.LogoPreview()->Picture().isNull());
  EXPECT_EQ(
      d.LogoGrid()->model()->data(d.LogoGrid()->model()->index(3, 1), Qt::ToolTipRole).toString(),
      "d_text.png");
}

TEST(LibraryDialog, PresenterPreviewKeptAndStretchedAndLabels) {
  World w;
  // The fifth value is the image option: "1" keeps the aspect ratio and "2" stretches. The sixth
  // is the photo's file name and the last the GUID that a selection stores.
  AddCard(w.presenters, "A", {"Al Keep", "T", "e", std::string(500, 'w'), "1", "k.png", "K"},
          FourColourPng(20, 10));
  AddCard(w.presenters, "B", {"Bo Stretch", "", "", "", "2", "s.png", "S"}, FourColourPng(20, 10));
  AddCard(w.presenters, "C", {"Cy None", "", "", "", "1", "", "N"});
  LibraryOptionsDialog d(w.services, {w.logos, w.presenters, w.playlists}, nullptr);
  d.show();
  d.Frame()->SwitchPage(1);
  const QColor red(255, 0, 0), yellow(255, 255, 0);
  // The rows come as Al Keep, Cy None, Bo Stretch, following the last words of the names and not
  // the folders A, B, C. In the 73 x 85 box the photo's corner is near (26, 37), so (30, 40) is in
  // its red quarter and (5, 5) is outside it.
  ClickRow(d.PresenterGrid(), 0);  // Al Keep: 20 x 10 at its own size, centred
  QPixmap p = d.PresenterPreview()->Picture();
  EXPECT_EQ(At(p, 30, 40), red);
  EXPECT_NE(At(p, 5, 5), red);
  auto* bio = d.findChild<QLabel*>("presenterBioLabel");
  // Five hundred letters do not fit the label, so the text must end in an ellipsis (U+2026).
  EXPECT_TRUE(bio->text().endsWith(QChar(0x2026)));
  EXPECT_EQ(d.findChild<QLabel*>("presenterNameLabel")->x(), 104);
  ClickRow(d.PresenterGrid(), 2);  // Bo Stretch: over the whole box
  p = d.PresenterPreview()->Picture();
  // Both points lie close to the corners of the box, where a 20 x 10 photo at its own size would
  // leave the background showing.
  EXPECT_EQ(At(p, 3, 3), red);
  EXPECT_EQ(At(p, 70, 82), yellow);
  plx::qttest::SaveScreenshot(d, "library_options_presenter_stretch");
  ClickRow(d.PresenterGrid(), 1);  // Cy None: labels in the photo's place
  EXPECT_EQ(d.findChild<QLabel*>("presenterNameLabel")->x(), 20);
  EXPECT_FALSE(d.PresenterPreview()->isVisible());
  EXPECT_EQ(w.Opt("SelectedPresenterGUID"), "N");
}

// A card folder whose card cannot be read is not a nameless row: the page
// notes it beside its buttons, the folder and why in the note's tip.
TEST(LibraryDialog, ACardThatCannotBeReadIsNotedNotListed) {
  World w;
  AddCard(w.presenters, "A", {"Al Keep", "", "", "", "1", "", "K"});
  std::filesystem::create_directories(w.presenters / "Proc");
  // A symbolic link stands in place of the card file, and the tip checked below gives just that as
  // the reason.
  std::filesystem::create_symlink("/proc/self/pagemap",
                                  w.presenters / "Proc" / "PresenterInfo.xml");
  LibraryOptionsDialog d(w.services, {w.logos, w.presenters, w.playlists}, nullptr);
  d.show();
  d.Frame()->SwitchPage(1);
  EXPECT_EQ(d.PresenterGrid()->model()->rowCount(), 1);
  auto* note = d.findChild<QLabel*>("presentersLeftOutNote");
  // An ASSERT, because the lines after it use the pointer.
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->isVisible());
  EXPECT_EQ(note->text(), "Cards left out: 1");
  EXPECT_EQ(note->toolTip(), "These cards could not be read:\nProc: its card is a link");
  plx::qttest::SaveScreenshot(d, "library_options_presenter_left_out");
}

TEST(LibraryDialog, CancelClearsTheChoiceTheCloseBoxKeepsIt) {
  World w;
  AddCard(w.presenters, "A", {"A A", "", "", "", "1", "", "G1"});
  AddCard(w.presenters, "B", {"B B", "", "", "", "1", "", "G2"});
  {
    LibraryOptionsDialog d(w.services, {w.logos, w.presenters, w.playlists}, nullptr);
    d.show();
    d.Frame()->SwitchPage(1);
    ClickRow(d.PresenterGrid(), 1);
    // Closing the window keeps the clicked row's GUID and stores the open page, which the second
    // dialog then starts on.
    d.close();
    EXPECT_EQ(w.Opt("SelectedPresenterGUID"), "G2");
    EXPECT_EQ(w.Opt("LastOptionsPage"), "1");
    EXPECT_EQ(w.Opt("DefaultFrameRate"), "<none>");
  }
  {
    LibraryOptionsDialog d(w.services, {w.logos, w.presenters, w.playlists}, nullptr);
    d.show();
    // No SwitchPage here: the page comes from the LastOptionsPage value stored by the first
    // dialog.
    EXPECT_EQ(d.Model().CurrentPage(), 1);
    ClickRow(d.PresenterGrid(), 1);
    QTest::mouseClick(d.findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    // Cancel empties the stored choice, although the click just before had selected G2.
    EXPECT_EQ(w.Opt("SelectedPresenterGUID"), "");
  }
}

TEST(LibraryDialog, CardFormThroughItsWidgetsAddsAPresenter) {
  World w;
  const fs::path photo = w.dir.path() / "face.png";
  WriteFile(photo, FourColourPng(30, 60));
  LibraryOptionsDialog d(w.services, {w.logos, w.presenters, w.playlists}, nullptr);
  d.show();
  d.Frame()->SwitchPage(1);
  // Set up before the button is clicked, because that click does not return until the modal form
  // closes; the lambda runs from the form's own event loop.
  AnswerModalOf<PresenterCardDialog>([&](PresenterCardDialog* form) {
    EXPECT_EQ(form->windowTitle(), "New Presenter");
    // With no name the model reports the problem through the prompter and the form stays open, so
    // the typing below goes into the same form. The message is checked at the end of the test.
    QTest::mouseClick(form->findChild<QPushButton*>("okButton"), Qt::LeftButton);  // no name
    QTest::keyClicks(form->findChild<QLineEdit*>("nameEdit"), "R&D <Chief>");
    QTest::keyClicks(form->findChild<QLineEdit*>("titleEdit"), "Head");
    auto* bio = form->findChild<QPlainTextEdit*>("bioEdit");
    bio->setFocus();
    QTest::keyClicks(bio, "one");
    // Return puts a plain line feed in the box; the form's handler turns it into the CR LF
    // expected in the card file.
    QTest::keyClick(bio, Qt::Key_Return);
    QTest::keyClicks(bio, "two");
    QTest::keyClick(bio, Qt::Key_Return);
    QTest::keyClicks(bio, "three");
    // Each key runs the form's photo handler, so partial paths pass through the preview before the
    // last letter completes the real one.
    QTest::keyClicks(form->findChild<QLineEdit*>("photoEdit"),
                     QString::fromStdString(photo.string()));
    form->findChild<QRadioButton*>("stretchOption")->click();
    const QPixmap p = form->PreviewWidget()->Picture();
    // Kept at 30 x 60 the photo would begin near (21, 12), so red at (3, 3) shows that the click
    // on the stretch option redrew the preview.
    EXPECT_EQ(At(p, 3, 3), QColor(255, 0, 0));
    plx::qttest::SaveScreenshot(*form, "presenter_card_form");
    QTest::mouseClick(form->findChild<QPushButton*>("okButton"), Qt::LeftButton);
  });
  QTest::mouseClick(d.findChild<QPushButton*>("addPresenterButton"), Qt::LeftButton);
  ASSERT_EQ(d.Model().Presenters().Rows().size(), 1u);
  // The card's folder carries the presenter's name as typed, with its ampersand and angle
  // brackets.
  const auto card = ppt::ReadPresenterCard(w.presenters / "R&D <Chief>" / "PresenterInfo.xml");
  ASSERT_TRUE(card);
  EXPECT_EQ(card->Bio, "one\r\ntwo\r\nthree");
  EXPECT_EQ(card->AspectRatio, "2");
  // The card holds the bare file name, not the path typed into the form.
  EXPECT_EQ(card->Filename, "face.png");
  ASSERT_EQ(w.Messages(), std::vector<std::string>{"Please specify the name of the Presenter."});
}

TEST(LibraryDialog, PublishDialogOpensThePageWithTheRowAndGetsTheChoice) {
  HostWorld w;
  AddCard(w.paths.presenters, "A", {"A A", "", "", "", "1", "", "AAAAAAAAAAAA"});
  AddCard(w.paths.presenters, "B", {"B B", "", "", "", "1", "", "BBBBBBBBBBBB"});
  WriteFile(w.paths.logos / "one.png", FourColourPng(4, 4));
  WriteFile(w.paths.logos / "Two.png", FourColourPng(4, 4));
  // ShowLibraryOptions blocks while its dialog is open, so the answer is set up before each call.
  AnswerModalOf<LibraryOptionsDialog>([](LibraryOptionsDialog* d) {
    EXPECT_EQ(d->Model().CurrentPage(), 1);
    EXPECT_EQ(d->PresenterGrid()->currentIndex().row(), 1);
    EXPECT_EQ(d->findChild<QLabel*>("presenterNameLabel")->text(), "B B");
    plx::qttest::SaveScreenshot(*d, "library_options_from_publish");
    QTest::mouseClick(d->findChild<QPushButton*>("okButton"), Qt::LeftButton);
  });
  // The GUID is passed in lower case and still finds row 1; the result has the case stored in the
  // card.
  EXPECT_EQ(ShowLibraryOptions(w.host, kPresentersPage, "bbbbbbbbbbbb"), "BBBBBBBBBBBB");
  AnswerModalOf<LibraryOptionsDialog>([&](LibraryOptionsDialog* d) {
    EXPECT_EQ(d->Model().CurrentPage(), 0);
    EXPECT_EQ(d->LogoPreview()->Picture().isNull(), false);
    // Two.png comes after one.png, so case is ignored in the order too; by byte values the capital
    // T would come first.
    EXPECT_EQ(d->LogoGrid()->currentIndex().row(), 1);
    QTest::mouseClick(d->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
  });
  // Cancel returns an empty string even though a logo was preselected, while the close box below
  // returns the selected logo in the file's own spelling.
  EXPECT_EQ(ShowLibraryOptions(w.host, kLogosPage, "TWO.PNG"), "");
  AnswerModalOf<LibraryOptionsDialog>([&](LibraryOptionsDialog* d) { d->close(); });
  EXPECT_EQ(ShowLibraryOptions(w.host, kLogosPage, "two.png"), "Two.png");
}

}  // namespace
}  // namespace authoring::library::testing
