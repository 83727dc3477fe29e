#include "platform/ui/qt/testing/qt_test_kit.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/process/process.h"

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

namespace {

std::string& XvfbReason() {
  static std::string reason = "this test binary did not ask for Xvfb (PLX_QT_TEST_XVFB=1)";
  return reason;
}

int gXvfbPid = 0;

void StopXvfb() {
  if (gXvfbPid > 0) kill(gXvfbPid, SIGTERM);
  gXvfbPid = 0;
}

// The pid an X server wrote into its lock file, 0 when there is none.
int LockPid(int display) {
  std::ifstream lock("/tmp/.X" + std::to_string(display) + "-lock");
  int pid = 0;
  lock >> pid;
  return pid;
}

// Starts Xvfb on display n and waits until it listens (-terminate: the server
// ends when its last client goes, so a test that crashes leaves none behind); false when another
// server has the display or this one does not come up.
bool TryDisplay(int n, std::string* why) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock", ec)) return false;
  plx::ProcessRequest request;
  request.argv = {
      "Xvfb",      ":" + std::to_string(n), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
      "-terminate"};
  const plx::ProcessResult started = plx::DefaultProcessRunner().Start(request);
  if (started.status == plx::ProcessStatus::NotFound) {
    *why = "Xvfb is not installed (Debian package xvfb)";
    return false;
  }
  if (started.status != plx::ProcessStatus::Started) {
    *why = "Xvfb did not start: " + started.error;
    return false;
  }
  const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(n);
  // Until it listens, however busy the machine (a minute at most).
  for (int i = 0; i < 1200; ++i) {
    const int owner = LockPid(n);
    if (owner != 0 && owner != started.pid) break;  // another server won the display
    if (owner == started.pid && fs::exists(socket, ec)) {
      gXvfbPid = started.pid;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(started.pid, SIGTERM);
  *why = "Xvfb did not come up on display :" + std::to_string(n);
  return false;
}

}  // namespace

std::string XvfbUnavailableReason() { return XvfbReason(); }

void StartXvfbIfAsked() {
  const char* asked = std::getenv("PLX_QT_TEST_XVFB");
  if (asked == nullptr || std::string(asked) != "1") return;
  std::string why = "no free X display between :90 and :189";
  // Display numbers spread by process, so parallel test binaries rarely meet.
  const int first = 90 + static_cast<int>(getpid() % 100);
  for (int i = 0; i < 100; ++i) {
    const int n = 90 + (first - 90 + i) % 100;
    if (TryDisplay(n, &why)) {
      setenv("DISPLAY", (":" + std::to_string(n)).c_str(), 1);
      setenv("QT_QPA_PLATFORM", "xcb", 1);
      std::atexit(StopXvfb);
      XvfbReason().clear();
      return;
    }
    if (why.starts_with("Xvfb is not installed")) break;
  }
  XvfbReason() = why;
}

}  // namespace plx::qttest
