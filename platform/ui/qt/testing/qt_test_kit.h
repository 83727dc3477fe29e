// What widget tests share: a GoogleTest main that makes the QApplication
// (offscreen unless QT_QPA_PLATFORM says otherwise, or on an Xvfb display of
// its own for the tests that ask for one), answering the next modal dialog
// from a test, and screenshots of the dialogs under test.
#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>

namespace plx::qttest {

// Runs act on the next modal dialog (or message box) once it is shown, from
// the event loop, within timeoutMs; a dialog that never comes fails the test.
void AnswerNextModal(std::function<void(QWidget*)> act, int timeoutMs = 60000);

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
