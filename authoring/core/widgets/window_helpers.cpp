#include "authoring/core/widgets/window_helpers.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QOpenGLWidget>
#include <QPointer>
#include <QScreen>
#include <QWindowStateChangeEvent>

#include "platform/base/trace.h"

namespace authoring {

namespace {

constexpr char kWatchName[] = "plxSubClassPPT";

// The watch on the frame window (WindowPPTProc).
class FrameWatch : public QObject {
 public:
  explicit FrameWatch(QWidget* frame) : QObject(frame) {
    setObjectName(kWatchName);
    frame->installEventFilter(this);
  }
  QPointer<QWidget> form;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != parent()) return false;
    if (event->type() == QEvent::WindowActivate) {
      plx::Trace("WindowPPTProc> WM_NCACTIVATE");
      RestoreForm();
      plx::Trace("WindowPPTProc> SC_RESTORE");
    } else if (event->type() == QEvent::WindowStateChange) {
      const auto* change = static_cast<QWindowStateChangeEvent*>(event);
      const auto* frame = static_cast<QWidget*>(watched);
      // Restored: it was minimised and is no longer.
      if ((change->oldState() & Qt::WindowMinimized) &&
          !(frame->windowState() & Qt::WindowMinimized)) {
        plx::Trace("WindowPPTProc> WM_SYSCOMMAND");
        RestoreForm();
        plx::Trace("WindowPPTProc> SC_RESTORE");
      }
    }
    return false;  // the frame window handles the event as always
  }

 private:
  void RestoreForm() {
    if (!form) return;
    plx::Trace("Subclassed form: ", form->windowTitle().toStdString());
    form->setWindowState(form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
  }
};

FrameWatch* WatchOf(QWidget* frame) {
  return frame ? frame->findChild<FrameWatch*>(kWatchName, Qt::FindDirectChildrenOnly) : nullptr;
}

}  // namespace

QWidget* GetPPTWnd(const Host& host) { return dynamic_cast<QWidget*>(host.window); }

void SubClassPPT(QWidget* frame) {
  if (!frame) {
    plx::Trace("SubClassPPT:", 0);
    return;
  }
  if (WatchOf(frame)) return;  // callers never nest it: keep the one in force
  new FrameWatch(frame);
  plx::Trace("SubClassPPT:", static_cast<long long>(reinterpret_cast<intptr_t>(frame)));
}

void UnSubClassPPT(QWidget* frame) {
  if (FrameWatch* watch = WatchOf(frame)) {
    frame->removeEventFilter(watch);
    delete watch;
  }
}

bool IsSubClassedPPT(QWidget* frame) { return WatchOf(frame) != nullptr; }

void SetSubclassedForm(QWidget* frame, QWidget* form) {
  if (FrameWatch* watch = WatchOf(frame)) watch->form = form;
}

QWidget* SubclassedForm(QWidget* frame) {
  FrameWatch* watch = WatchOf(frame);
  return watch ? watch->form.data() : nullptr;
}

float GetScreenDPI() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? static_cast<float>(screen->logicalDotsPerInchX()) : 96.0f;
}

void ReadyWindowForWebPages(QWidget& widget) {
  // A child drawn through the window's graphics, as a page's view is, has
  // the window made for that when it is first shown; hidden, it draws nothing.
  auto* ready = new QOpenGLWidget(&widget);
  ready->setObjectName("webPagesReady");
  ready->hide();
}

QString CompactPathToWidth(const QString& path, int widthPixels) {
  const QFontMetrics metrics(QApplication::font());
  return metrics.elidedText(path, Qt::ElideMiddle, std::max(widthPixels, 0));
}

}  // namespace authoring
