#include "platform/ui/qt/testing/qt_test_kit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>
#include <cstdlib>
#include <memory>

namespace plx::qttest {

void AnswerNextModal(std::function<void(QWidget*)> act, int timeoutMs) {
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [act = std::move(act), clock, poll, timeoutMs] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible()) {
      act(modal);
      *poll = nullptr;  // breaks the cycle
      return;
    }
    if (clock->elapsed() > timeoutMs) {
      ADD_FAILURE() << "no modal dialog came within " << timeoutMs << " ms";
      *poll = nullptr;
      return;
    }
    QTimer::singleShot(10, *poll);
  };
  QTimer::singleShot(0, *poll);
}

std::filesystem::path SaveScreenshot(QWidget& widget, const std::string& name) {
  const char* build = std::getenv("PLX_BUILD_DIR");
  const std::filesystem::path dir =
      std::filesystem::path(build && *build ? build : PLX_TEST_BUILD_DIR) / "test-screens";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::filesystem::path file = dir / (name + ".png");
  widget.grab().save(QString::fromStdString(file.string()), "PNG");
  return file;
}

}  // namespace plx::qttest
