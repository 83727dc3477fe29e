// The Attachments dialog as the program opens it, on a real (virtual) X
// display: the window manager's placing and the layout come after the
// window's own sizing, where the offscreen platform does it all at once.
// Skips, saying why, without Xvfb.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTableView>

#include "authoring/core/host.h"
#include "authoring/core/testing/author_world.h"
#include "authoring/publish/qt/attachments_dialog.h"
#include "platform/base/paths.h"
#include "platform/ppt/builder.h"
#include "platform/settings/settings.h"
#include "platform/ui/qt/testing/qt_test_kit.h"
#include "platform/ui/scripted_prompter.h"

namespace authoring {
namespace {

using Column = AttachmentsTableModel::Column;

// The grid opens with its columns sharing its whole width: the number, 30 %
// for the title, the type, the rest for the path (not columns of a few
// pixels laid out before the grid had its width).
TEST(AttachmentsWindow, TheGridOpensWithItsColumnsFillingItsWidth) {
  if (const std::string why = plx::qttest::XvfbUnavailableReason(); !why.empty())
    GTEST_SKIP() << why;
  authoring::testing::AuthorWorld world("attachments-window");
  Host host;
  host.settings = &world.settings;
  host.prompter = &world.prompter;
  host.gPPTApp = ppt::Application::Create();
  ppt::PresentationBuilder(*host.gPPTApp).Slide().Build();
  RegisterAttachmentsDialog(host);
  bool seen = false;
  plx::qttest::AnswerNextModal([&](QWidget* modal) {
    seen = true;
    QApplication::processEvents();
    auto* table = modal->findChild<QTableView*>("attachmentsTable");
    ASSERT_NE(table, nullptr);
    const int w = table->viewport()->width();
    int sum = 0;
    for (Column c : {Column::kNumber, Column::kTitle, Column::kType, Column::kPath})
      sum += table->columnWidth(static_cast<int>(c));
    EXPECT_NEAR(sum, w, 3);
    EXPECT_NEAR(table->columnWidth(static_cast<int>(Column::kTitle)), w * 0.3, 3.0);
    EXPECT_GT(table->columnWidth(static_cast<int>(Column::kPath)), 100);
    plx::qttest::SaveScreenshot(*modal, "attachments-dialog-opened");
    qobject_cast<QDialog*>(modal)->reject();
  });
  EXPECT_TRUE(host.OpenDialog(dialog::kAttachments));
  EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace authoring
