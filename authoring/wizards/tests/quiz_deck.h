// A deck with a quiz slide for the publish tests: a package written by the
// test (examora.xml, an assessment.swf, a QTI file), the quiz inserted
// through the wizard, and the deck published by `plexivo publish`.
#pragma once

#include <gtest/gtest.h>
#include <zip.h>

#include "authoring/wizards/quiz_wizard.h"
#include "authoring/wizards/tests/wizard_world.h"
#include "platform/process/process.h"

namespace authoring::wizards::testing {

// `assessment` is the quiz movie's bytes ("" a still movie of 400 x 300).
inline void WriteQuizPackage(const fs::path& file, const std::string& title,
                             const std::string& assessment = "") {
  fs::create_directories(file.parent_path());
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"examora.xml", "<assessment title=\"" + title +
                          "\" ident=\"A1001\">\r\n"
                          "<pass actiontype=\"url\"><![CDATA[http://well.example/]]></pass>\r\n"
                          "<fail actiontype=\"close\"></fail>\r\n"},
      {"assessment.swf", assessment.empty() ? SwfBytes(8000, 6000) : assessment},
      {"qti/items.xml", "<items/>"}};
  int error = 0;
  zip_t* za = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(za, nullptr);
  for (const auto& [name, data] : entries)
    ASSERT_GE(zip_file_add(za, name.c_str(), zip_source_buffer(za, data.data(), data.size(), 0), 0),
              0);
  ASSERT_EQ(zip_close(za), 0);
}

// The quiz slide inserted through every page of the wizard after the slide
// in view; choose changes the wizard's choices on page 2.
inline ppt::SlidePtr InsertQuiz(WizardWorld& w, const fs::path& package,
                                const std::function<void(QuizWizardModel&)>& choose = {}) {
  QuizWizardModel m(w.Services());
  m.SetPackage(package.string());
  EXPECT_EQ(m.Next(), NextStep::kMoved);
  if (choose) choose(m);
  while (m.Frame().CurrentPage() < 5) EXPECT_EQ(m.Next(), NextStep::kMoved);
  EXPECT_EQ(m.Next(), NextStep::kFinished);
  return m.QuizSlide();
}

// `plexivo publish deck.pptx --out site --title <title>` in the deck's folder,
// with settings of its own.
inline plx::ProcessResult PublishDeck(WizardWorld& w, const std::string& title) {
  plx::ProcessRequest r;
  r.argv = {PLEXIVO_BIN, "publish", "deck.pptx", "--out", "site", "--title", title};
  r.workingDir = w.Root() / "deck";
  r.env = {{"XDG_CONFIG_HOME", (w.Root() / "config").string()},
           {"XDG_DATA_HOME", (w.Root() / "data").string()},
           {"XDG_STATE_HOME", (w.Root() / "state").string()},
           {"HOME", w.Root().string()},
           {"PLX_DATA_DIR", ""}};
  r.timeLimit = std::chrono::minutes(5);
  return plx::LinuxProcessRunner().Run(r);
}

}  // namespace authoring::wizards::testing
