// What widget tests share: a GoogleTest main that makes the QApplication
// (offscreen unless QT_QPA_PLATFORM says otherwise), answering the next modal
// dialog from a test, and screenshots of the dialogs under test.
#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>

namespace plx::qttest {

// Runs act on the next modal dialog (or message box) once it is shown, from
// the event loop, within timeoutMs; a dialog that never comes fails the test.
void AnswerNextModal(std::function<void(QWidget*)> act, int timeoutMs = 5000);

// Writes the widget as it looks now to <build>/test-screens/<name>.png
// and returns the file.
std::filesystem::path SaveScreenshot(QWidget& widget, const std::string& name);

}  // namespace plx::qttest
