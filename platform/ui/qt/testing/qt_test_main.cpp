// GoogleTest main for widget tests: one QApplication for the whole binary.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/ui/qt/testing/qt_test_kit.h"

// What Qt, fontconfig, GLib and the platform plugins keep for the whole life
// of a process (caches, type registries, plugin instances); never the
// system's own code.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\n"
         "leak:libQt6Core.so\n"
         "leak:libQt6Gui.so\n"
         "leak:libQt6Widgets.so\n"
         "leak:libqoffscreen.so\n"
         "leak:libfreetype.so\n"
         "leak:libdbus-1.so\n";
}

int main(int argc, char** argv) {
  plx::qttest::StartXvfbIfAsked();
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
