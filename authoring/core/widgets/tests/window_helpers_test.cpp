#include "authoring/core/widgets/window_helpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QWindowStateChangeEvent>
#include <memory>

namespace authoring {
namespace {

// The main window as the desktop program has it: a widget that is the host's window.
class Frame : public QWidget, public MainWindow {
 public:
  void Activate() override {}
  // Keeps the calls in order, so a test can check both their values and their sequence.
  void LockUpdates(bool locked) override { locks.push_back(locked); }
  std::vector<bool> locks;
};

// sendEvent delivers before it returns, so the form's state can be checked on the next line
// without running an event loop.
void SendActivate(QWidget* frame) {
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(frame, &activate);
}

TEST(SubClassPPT, ActivatingTheFrameBringsTheFormBack) {
  Frame frame;
  Host host;
  host.window = &frame;
  ASSERT_EQ(GetPPTWnd(host), &frame);
  auto form = std::make_unique<QDialog>();
  form->setWindowTitle("Slide Properties");

  UnSubClassPPT(&frame);  // without a watch: nothing
  SubClassPPT(GetPPTWnd(host));
  SubClassPPT(&frame);  // a second call keeps the one in force
  // The watch is a named child object of the frame; finding exactly one shows that the second call
  // added none.
  EXPECT_EQ(frame.findChildren<QObject*>("plxSubClassPPT").size(), 1);
  SetSubclassedForm(&frame, form.get());
  EXPECT_EQ(SubclassedForm(&frame), form.get());

  form->setWindowState(Qt::WindowMinimized);
  SendActivate(&frame);
  EXPECT_FALSE(form->windowState() & Qt::WindowMinimized);

  // Restored from minimised.
  form->setWindowState(Qt::WindowMinimized);
  // The event carries the old state. The frame itself is not minimised, so an old state of
  // minimised reads as a restore.
  QWindowStateChangeEvent restored(Qt::WindowMinimized);
  QApplication::sendEvent(&frame, &restored);
  EXPECT_FALSE(form->windowState() & Qt::WindowMinimized);

  // No form: the watch does nothing; a form that went away is forgotten.
  SetSubclassedForm(&frame, nullptr);
  form->setWindowState(Qt::WindowMinimized);
  SendActivate(&frame);
  EXPECT_TRUE(form->windowState() & Qt::WindowMinimized);
  SetSubclassedForm(&frame, form.get());
  // The form is destroyed while still registered; the watch must then answer null and not keep a
  // dangling pointer for the next activation.
  form.reset();
  EXPECT_EQ(SubclassedForm(&frame), nullptr);
  SendActivate(&frame);  // no crash

  UnSubClassPPT(&frame);
  EXPECT_FALSE(IsSubClassedPPT(&frame));
  auto other = std::make_unique<QDialog>();
  SetSubclassedForm(&frame, other.get());  // no watch: not kept
  other->setWindowState(Qt::WindowMinimized);
  SendActivate(&frame);
  EXPECT_TRUE(other->windowState() & Qt::WindowMinimized);
  SubClassPPT(nullptr);  // passed over
}

TEST(LockPPTWindow, LocksAndUnlocksTheMainWindow) {
  Frame frame;
  Host host;
  LockPPTWindow(host, false);  // no window: nothing
  host.window = &frame;
  LockPPTWindow(host, false);
  LockPPTWindow(host, true);
  // The argument's sense is reversed on the way: false asks for a lock and reaches the window as
  // true, true releases it and arrives as false. The call made before a window was set leaves no
  // entry.
  EXPECT_EQ(frame.locks, (std::vector<bool>{true, false}));
  EXPECT_EQ(GetPPTWnd(Host{}), nullptr);
}

TEST(GetScreenDPI, IsTheScreensLogicalResolution) {
  EXPECT_FLOAT_EQ(GetScreenDPI(),
                  static_cast<float>(QGuiApplication::primaryScreen()->logicalDotsPerInchX()));
  EXPECT_GT(GetScreenDPI(), 0.0f);
}

TEST(CompactPathToWidth, ShortensTheMiddle) {
  const QString path = "/home/author/Presentations/Quarterly results/narration/track256.wav";
  const QFontMetrics metrics(QApplication::font());
  // Ten pixels more than the path needs, so it must come back unchanged; the 200 below is too
  // narrow and forces the cut.
  EXPECT_EQ(CompactPathToWidth(path, metrics.horizontalAdvance(path) + 10), path);
  const QString shortened = CompactPathToWidth(path, 200);
  EXPECT_LE(metrics.horizontalAdvance(shortened), 200);
  EXPECT_TRUE(shortened.startsWith("/home")) << shortened.toStdString();
  EXPECT_TRUE(shortened.endsWith(".wav")) << shortened.toStdString();
  // 0x2026 is the single ellipsis character that marks the part taken out.
  EXPECT_TRUE(shortened.contains(QChar(0x2026))) << shortened.toStdString();
  EXPECT_EQ(CompactPathToWidth("", 100), "");
}

}  // namespace
}  // namespace authoring
