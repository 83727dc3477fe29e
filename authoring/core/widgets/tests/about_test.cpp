/*
 * Drives the about dialog and the notes window against a settings store, prompter, registry store
 * and process runner that the tests supply and read back. The dialog is worked through its
 * shortcut and its update launch, and the results are read as saved options, questions asked and
 * recorded process calls. The notes window is opened, moved and closed, then built again over the
 * same settings to show what it remembered. Whatever is compared passes through the fixture's
 * host, so the host must be wired before a window is built on it.
 */
#include "authoring/core/widgets/about.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include "authoring/core/testing/author_world.h"
#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/process/fake_process.h"
#include "platform/process/process.h"
#include "platform/registry/registry.h"
#include "platform/ui/qt/qt_prompter.h"
#include "platform/ui/qt/testing/qt_test_kit.h"
#include "platform/ui/scripted_prompter.h"

namespace authoring {
namespace {

// The host holds the addresses of this world's own settings and prompter, so a fixture has to
// outlive the windows built on its host.
struct Fixture : ::authoring::testing::AuthorWorld {
  Host host;
  Fixture() {
    host.settings = &settings;
    host.prompter = &prompter;
  }
  std::string Option(std::string_view key) {
    return settings.GetSetting(plx::names::kApp, plx::names::section::kOptions, key, "<none>");
  }
};

TEST(AboutDialog, ShowsTheVersionAsPlainTextAndAltTTogglesTheTraceLog) {
  struct Case {
    const char* before;
    const char* after;
    const char* said;
  } cases[] = {
      {"<none>", "1", "Tessaly Plexivo publish engine log turned on."},
      {"0", "1", "Tessaly Plexivo publish engine log turned on."},
      {"1", "0", "Tessaly Plexivo publish engine log turned off."},
      {"yes", "0", "Tessaly Plexivo publish engine log turned off."},
  };
  // A new fixture per case starts with no questions asked and no Trace value, so the count of one
  // below belongs to this case alone. The "yes" row shows that a value other than "0" and "1"
  // counts as on and is switched to "0".
  for (const Case& c : cases) {
    Fixture f;
    if (std::string(c.before) != "<none>")
      f.settings.SaveSetting(plx::names::kApp, plx::names::section::kOptions, "Trace", c.before);
    // The tag and the ampersand would be interpreted by a label that guesses its format; here they
    // must come out letter for letter.
    f.host.gVersionText = "Version <b>5.0</b> & more";
    AboutDialog about(f.host, nullptr);
    about.show();
    about.activateWindow();
    // Qt delivers a window's shortcuts while that window is active, so the key sequence has to
    // wait for activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
    auto* main = about.findChild<QLabel*>("versionLabel");
    EXPECT_EQ(main->text(), "Version <b>5.0</b> & more");
    EXPECT_EQ(main->textFormat(), Qt::PlainText);
    EXPECT_FALSE(about.rect().intersects(about.findChild<QPushButton*>("traceButton")->geometry()))
        << "the switch lies outside the visible area";
    QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : &about,
                       QKeySequence("Alt+T"));
    EXPECT_EQ(f.Option("Trace"), c.after) << c.before;
    ASSERT_EQ(f.prompter.Questions().size(), 1u);
    EXPECT_EQ(f.prompter.Questions()[0].text, c.said);
    plx::qttest::SaveScreenshot(about, "about");
  }
}

TEST(AboutDialog, TheUpdateAgentStartsWithItsArgumentsOrTheAuthorIsToldThereIsNoUpdateService) {
  Fixture f;
  plx::TempDir dir;
  plx::MemorySettingsStore registryStore;
  // The default store is a plain pointer to a local object, so it is set back to null at the end
  // of the test, before the local goes out of scope.
  plx::SetDefaultRegistryStore(&registryStore);
  // The value holds spaces and a semicolon, so splitting it or passing it through a shell would
  // change the argument list compared below.
  plx::Registry(registryStore)
      .SetValue(plx::kHKeyLocalMachine, "Software\\Tessaly Plexivo", "GUID",
                plx::RegistryValue::Text("{1234}; rm -rf ~"));
  plx::FakeProcessRunner runner;
  plx::ScopedDefaultProcessRunner scoped(runner);
  AboutDialog about(f.host, nullptr);
  about.SetUpdateAgentPath(dir.path() / "missing-agent");
  about.LaunchUpdateService();
  // No agent is no error: the author is told plainly there is no update service.
  ASSERT_EQ(f.prompter.Questions().size(), 1u);
  EXPECT_EQ(f.prompter.Questions()[0].text,
            "This build of Tessaly Plexivo has no update service. Updates come with new "
            "releases of the program, through the system's software installation.");
  EXPECT_EQ(f.prompter.Questions()[0].message.icon, plx::MessageIcon::Information);
  EXPECT_TRUE(runner.Calls().empty());

  const auto agent = dir.path() / "agent";
  // The temporary stream closes at the end of this statement, so the file exists before the second
  // launch. Its presence is what separates this launch from the first; the fake runner records the
  // call.
  std::ofstream(agent) << "#!/bin/sh\n";
  about.SetUpdateAgentPath(agent);
  about.LaunchUpdateService();
  ASSERT_EQ(runner.Calls().size(), 1u);
  EXPECT_EQ(runner.Calls()[0].request.argv,
            (std::vector<std::string>{agent.string(), "-au{1234}; rm -rf ~", "-AppMenu"}))
      << "the GUID travels as one argument, never through a shell";
  plx::SetDefaultRegistryStore(nullptr);
}

TEST(NotesWindow, OpensWhereItWasLeftAndRemembersItsPlace) {
  Fixture f;
  {
    NotesWindow notes(f.host, nullptr);
    // Places are stored as fifteenths of a pixel and divided as integers: 5500 / 15 gives a width
    // of 366, and 100 / 15 a left edge of 6.
    EXPECT_EQ(notes.geometry(), QRect(100 / 15, 3000 / 15, 5500 / 15, 3000 / 15)) << "the defaults";
    notes.SetNotes("<i>Say hello</i>");
    notes.show();
    notes.setGeometry(30, 40, 300, 200);
    plx::qttest::SaveScreenshot(notes, "notes");
    notes.CloseFromProgram();
    // Compared with the window's actual width rather than the 300 asked for, so a size adjusted by
    // the platform still passes; 300 pixels would be saved as 4500.
    EXPECT_EQ(f.Option("NotesPanelWidth"), std::to_string(notes.geometry().width() * 15));
    EXPECT_EQ(f.Option("Notes"), "<none>") << "closed by the program";
  }
  NotesWindow again(f.host, nullptr);
  EXPECT_EQ(again.geometry().topLeft(), QPoint(30, 40));
  again.show();
  QTest::keyClick(&again, Qt::Key_Escape);
  EXPECT_EQ(f.Option("Notes"), "0") << "closed by the author";
}

TEST(NotesWindow, JunkOrOffScreenPlacesFallBackToAVisibleOne) {
  Fixture f;
  for (const char* junk : {"abc", "-99999999", "1e308"})
    f.settings.SaveSetting(plx::names::kApp, plx::names::section::kOptions, "NotesPanelLeft", junk);
  // 900000 / 15 is 60000 pixels down, far below an ordinary screen, so the saved place cannot be
  // used as it stands.
  f.settings.SaveSetting(plx::names::kApp, plx::names::section::kOptions, "NotesPanelTop",
                         "900000");
  NotesWindow notes(f.host, nullptr);
  bool onScreen = false;
  for (QScreen* s : QGuiApplication::screens())
    onScreen = onScreen || s->availableGeometry().intersects(notes.geometry());
  EXPECT_TRUE(onScreen);
  EXPECT_GT(notes.width(), 0);
}

}  // namespace
}  // namespace authoring
