// What widget tests share: a GoogleTest main that makes the QApplication
// (offscreen unless QT_QPA_PLATFORM says otherwise, or on an Xvfb display of
// its own for the tests that ask for one), answering the next modal dialog
// from a test, and screenshots of the dialogs under test.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace plx::qttest {

// Runs act on the next modal dialog (or message box) once it is shown, from
// the event loop, within timeoutMs; a dialog that never comes fails the test.
void AnswerNextModal(std::function<void(QWidget*)> act, int timeoutMs = 60000);

// Runs act on the next modal dialog of type T (others are passed over).
template <typename T>
void AnswerModalOf(std::function<void(T*)> act, int timeoutMs = 5000) {
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [act = std::move(act), clock, poll, timeoutMs] {
    if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget()); d && d->isVisible()) {
      act(d);
      *poll = nullptr;
      return;
    }
    if (clock->elapsed() > timeoutMs) {
      ADD_FAILURE() << "the dialog did not come";
      *poll = nullptr;
      return;
    }
    QTimer::singleShot(10, *poll);
  };
  QTimer::singleShot(0, *poll);
}

// The child widget of that type and object name; a missing one fails the test
// (and gives nullptr).
template <typename T>
T* Child(QWidget& parent, const char* name) {
  T* child = parent.findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// Writes the widget as it looks now to <build>/test-screens/<name>.png
// and returns the file.
std::filesystem::path SaveScreenshot(QWidget& widget, const std::string& name);

// The Xvfb fixture. A test binary whose environment holds PLX_QT_TEST_XVFB=1
// (plx_add_qt_test(... XVFB)) runs on a virtual X display: the main starts
// Xvfb on a free display number before it makes the QApplication, runs on the
// xcb platform and stops the server at exit. Empty when the binary runs on
// such a display; else why not (no Xvfb installed, no free display), which
// such tests give GTEST_SKIP as their reason.
std::string XvfbUnavailableReason();

// Called by the kit's main before the QApplication exists.
void StartXvfbIfAsked();

}  // namespace plx::qttest
