// Every picture of the localisation library on one sheet, kept as a
// screenshot for a person to look at (test-screens/localres_sheet.png), and
// the icons as the desktop shows them: their grey ground made transparent.
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include "localres/client.h"
#include "localres/qt/picture.h"
#include "platform/ui/qt/testing/qt_test_kit.h"

namespace localres {
namespace {

TEST(LocalResourcesSheet, EveryPictureDecodesAndIsShownOnOneSheet) {
  setenv(kEnvLibrary, LOCALRES_LIBRARY, 1);
  auto resources = OpenResources();
  ASSERT_NE(resources, nullptr);
  QWidget sheet;
  sheet.setStyleSheet("background:#f4f4f4");
  auto* grid = new QGridLayout(&sheet);
  int shown = 0;
  // The walk covers the whole id range and skips ids that have no picture, so a gap leaves no
  // empty cell on the sheet.
  for (std::int16_t id = 101; id <= 156; ++id) {
    std::int16_t asked = id, type = 0;
    const auto picture = resources->GetTessalyPicture(asked, type);
    if (!picture) continue;
    const QImage image = ToImage(*picture);
    ASSERT_FALSE(image.isNull()) << id;
    EXPECT_EQ(image.width(), picture->width) << id;
    EXPECT_EQ(image.height(), picture->height) << id;
    // The sheet is the label's parent and deletes it when the test ends.
    auto* cell = new QLabel(&sheet);
    cell->setPixmap(QPixmap::fromImage(image));
    cell->setToolTip(QString::number(id));
    // Six pictures to a row: the eighth, with shown at 7, lands in row 1, column 1.
    grid->addWidget(cell, shown / 6, shown % 6);
    ++shown;
  }
  // 101 to 156 is 56 ids, and 145 has no picture.
  EXPECT_EQ(shown, 55);
  sheet.adjustSize();
  plx::qttest::SaveScreenshot(sheet, "localres_sheet");
}

TEST(LocalResourcesSheet, AnIconsGroundIsTransparentAndItsDrawingIsNot) {
  setenv(kEnvLibrary, LOCALRES_LIBRARY, 1);
  auto resources = OpenResources();
  ASSERT_NE(resources, nullptr);
  for (std::int16_t id = 146; id <= 156; ++id) {
    const QImage icon = PictureIcon(resources.get(), id).pixmap(32, 32).toImage();
    ASSERT_FALSE(icon.isNull()) << id;
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << id;
    int opaque = 0;
    // Counts fully opaque pixels among the 1024 of an icon. A transparent corner alone would also
    // pass if the mask had wiped out the whole drawing.
    for (int y = 0; y < icon.height(); ++y)
      for (int x = 0; x < icon.width(); ++x) opaque += qAlpha(icon.pixel(x, y)) == 255;
    EXPECT_GT(opaque, 100) << "icon " << id << " lost its drawing";
  }
  // An id without a picture must give a null icon, not an empty square.
  EXPECT_TRUE(PictureIcon(resources.get(), 145).isNull());
}

}  // namespace
}  // namespace localres
