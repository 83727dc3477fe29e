// What the editor's pages ask of the template editor's model: the remembered
// page, the number boxes' whole numbers and their focus-leave checks, the
// view list's leave check, and the grid committed before every question and
// save; on a temporary library, no screen.
#include <gtest/gtest.h>

#include "authoring/core/testing/author_world.h"
#include "authoring/templatemodel/template_editor_model.h"
#include "engine/templates/default_template.h"
#include "engine/templates/scan.h"
#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/base/textfile.h"
#include "platform/process/fake_process.h"
#include "platform/settings/settings.h"
#include "platform/ui/scripted_prompter.h"

namespace authoring {
namespace {

namespace fs = std::filesystem;
using plx::MessageResult;
using plx::PromptAnswer;
using tsy::templates::TemplateDocument;
using tsy::templates::TextBox;

void WriteTemplate(const fs::path& file, const TemplateDocument& d) {
  fs::create_directories(file.parent_path());
  ASSERT_TRUE(plx::WriteFileAtomic(file, plx::EncodeTextBytes(tsy::templates::ComposeTemplate(d),
                                                              plx::TextEncoding::Utf16LE))
                  .Ok());
}

// A saved template read back through the engine's reader.
tsy::templates::TemplateModel ReadBack(const fs::path& file) {
  tsy::templates::TemplateModel m(tsy::templates::TemplateRules::Editor());
  m.ParseTemplateXML(file);
  return m;
}

class EditorPagesModel : public ::testing::Test, public ::authoring::testing::AuthorWorld {
 protected:
  EditorPagesModel() : AuthorWorld("tpages") {}
  void SetUp() override {
    library_ = dir.path() / "addin" / "templates";
    TemplateDocument d = tsy::templates::DefaultTemplateDocument();
    d.outline.tooltipDelay = "1.5";  // 1500 ms in the file
    d.outline.wrapMaxChars = "40";
    WriteTemplate(library_ / "Mine.xml", d);
    WriteTemplate(library_ / "Other.xml", tsy::templates::DefaultTemplateDocument());
    fs::create_directories(library_ / "preview" / "data");
    Set("LastUsedTemplate", "Mine");
  }
  TemplateEditorServices Services() {
    TemplateEditorServices s;
    s.settings = &settings;
    s.prompter = &prompter;
    s.library.settings = &settings;
    s.library.addInFolder = [this] { return dir.path() / "addin"; };
    s.addInFolder = dir.path() / "addin";
    s.runner = &runner_;
    return s;
  }
  void Set(std::string_view key, std::string_view value) {
    settings.SaveSetting(plx::names::kApp, plx::names::section::kOptions, key, value);
  }
  std::vector<std::string> Asked() const {
    std::vector<std::string> texts;
    for (const plx::PromptQuestion& q : prompter.Questions()) texts.push_back(q.text);
    return texts;
  }
  fs::path library_;
  plx::FakeProcessRunner runner_;
};

TEST_F(EditorPagesModel, RememberedPageIsALeadingNumberRoundedToSixteenBits) {
  const std::pair<const char*, int> cases[] = {
      {"0", 0},   {"3", 3}, {"abc", 0}, {"3.5", 4}, {"2.5", 2},       {"99999", -1},
      {"-1", -1}, {"9", 9}, {" 2x", 2}, {"", 0},    {"32767", 32767}, {"-32769", -1},
  };
  for (const auto& [stored, page] : cases) {
    Set("LastTemplatePage", stored);
    TemplateEditorModel m(Services());
    EXPECT_EQ(m.StartPage(), page) << '"' << stored << '"';
  }
}

TEST_F(EditorPagesModel, NumberBoxesHoldTheLastAcceptedWholeNumber) {
  struct Case {
    const char* typed;
    const char* shown;     // what the box shows after the edit
    const char* held;      // what the template holds after the edit
    bool leaves;           // the focus may leave
    const char* accepted;  // what box and template hold after leaving
  };
  // Each case starts from 5 in the box and the template.
  const Case cases[] = {
      {"0", "0", "5", false, nullptr},
      {"", "", "5", false, nullptr},
      {"abc", "abc", "5", false, nullptr},
      {"0.5", "0", "5", false, nullptr},
      {"-2.5", "3", "3", true, "3"},
      {"2.7", "2", "2", true, "2"},
      {"-4", "4", "4", true, "4"},
      {"1e400", "1e400", "5", true, "1"},
      {"12abc", "12abc", "5", true, "12"},
      {"123456789012", "2147483647", "2147483647", true, "2147483647"},
      {"99999999999999999999999", "2147483647", "2147483647", true, "2147483647"},
  };
  for (const TextBox box : {TextBox::TooltipDelay, TextBox::WrapTextMaxChars}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(box == TextBox::TooltipDelay ? "delay " : "wrap ") + c.typed);
      TemplateEditorModel m(Services());
      m.Start();
      m.TypeNumber(box, "5");
      ASSERT_TRUE(m.LeaveNumberBox(box));
      const std::size_t asked = prompter.Questions().size();
      m.TypeNumber(box, c.typed);
      EXPECT_TRUE(m.Dirty());
      EXPECT_EQ(m.NumberText(box), c.shown);
      EXPECT_EQ(m.Template().Text(box), c.held);
      prompter.Queue(PromptAnswer::Button(MessageResult::OK));
      EXPECT_EQ(m.LeaveNumberBox(box), c.leaves);
      if (c.leaves) {
        EXPECT_EQ(prompter.Questions().size(), asked);
        EXPECT_EQ(m.NumberText(box), c.accepted);
        EXPECT_EQ(m.Template().Text(box), c.accepted);
      } else {
        ASSERT_EQ(prompter.Questions().size(), asked + 1);
        const plx::PromptQuestion& q = prompter.Questions().back();
        EXPECT_EQ(q.text, box == TextBox::TooltipDelay
                              ? "Tooltip delay has to be greater than 0."
                              : "Wrap text value has to be greater than 0.");
        EXPECT_EQ(q.message.icon, plx::MessageIcon::Exclamation);
        EXPECT_EQ(q.caption, "Tessaly Plexivo");
        EXPECT_EQ(m.Template().Text(box), "5");
        // Nothing else was queued: the answer was used.
        EXPECT_EQ(prompter.Pending(), 0u);
      }
      while (prompter.Pending() > 0) prompter.MessageBox({});
    }
  }
}

TEST_F(EditorPagesModel, ABoxLeftAtZeroIsSavedWithItsLastAcceptedNumber) {
  TemplateEditorModel m(Services());
  m.Start();
  ASSERT_EQ(m.LastProfile(), "Mine");
  // The reader's 1500 ms shows as whole seconds, and the template keeps them.
  EXPECT_EQ(m.NumberText(TextBox::TooltipDelay), "1");
  EXPECT_EQ(m.Template().Text(TextBox::TooltipDelay), "1");
  EXPECT_EQ(m.NumberText(TextBox::WrapTextMaxChars), "40");
  EXPECT_FALSE(m.Dirty());
  m.TypeNumber(TextBox::TooltipDelay, "7");
  m.TypeNumber(TextBox::TooltipDelay, "0");
  m.TypeNumber(TextBox::WrapTextMaxChars, "");
  // The close box, with the boxes never left: the question, then the save.
  prompter.Queue(PromptAnswer::Button(MessageResult::Yes));
  ASSERT_TRUE(m.Close(0));
  const std::string saved = *tsy::templates::ReadTemplateText(library_ / "Mine.xml");
  EXPECT_EQ(tsy::templates::ValueOf("delay", saved), "7000");
  EXPECT_EQ(tsy::templates::ValueOf("maxchar", saved), "40");
}

// Every option control marks the template changed, whatever it sets off.
TEST_F(EditorPagesModel, EveryOptionChangeMarksTheTemplate) {
  using tsy::templates::Check;
  using tsy::templates::Combo;
  const std::pair<const char*, std::function<void(tsy::templates::TemplateModel&)>> cases[] = {
      {"launch on", [](auto& t) { t.SetCheck(Check::Launch, t.Ticked(Check::Launch) ? 0 : 1); }},
      {"seek bar",
       [](auto& t) { t.SetCheck(Check::PControls2, t.Ticked(Check::PControls2) ? 0 : 1); }},
      {"loop", [](auto& t) { t.SetCheck(Check::Loop, t.Ticked(Check::Loop) ? 0 : 1); }},
      {"browser size",
       [](auto& t) {
         t.SelectCombo(Combo::BrowserSize, 2 - t.ComboIndex(Combo::BrowserSize) / 2 * 2);
       }},
      {"scale", [](auto& t) { t.SelectCombo(Combo::Scale, 1 - t.ComboIndex(Combo::Scale)); }},
  };
  for (const auto& [name, act] : cases) {
    SCOPED_TRACE(name);
    TemplateEditorModel m(Services());
    m.Start();
    ASSERT_FALSE(m.Dirty());
    act(m.Template());
    EXPECT_TRUE(m.Dirty());
    EXPECT_TRUE(m.Template().caption.ends_with('*'));
  }
  // A list entry the list does not have changes nothing.
  TemplateEditorModel m(Services());
  m.Start();
  const int size = m.Template().ComboIndex(Combo::BrowserSize);
  m.Template().SelectCombo(Combo::BrowserSize, 3);
  m.Template().SelectCombo(Combo::Scale, 2);
  m.Template().SelectCombo(Combo::BrowserSize, -1);
  EXPECT_EQ(m.Template().ComboIndex(Combo::BrowserSize), size);
  EXPECT_FALSE(m.Dirty());
}

TEST_F(EditorPagesModel, TheViewListCannotBeLeftWithNoViewTicked) {
  TemplateEditorModel m(Services());
  m.Start();
  EXPECT_TRUE(m.LeaveDisplayList());
  // Only a load can leave the list so; the check still says why.
  m.Template().LoadingTemplate = true;
  for (int i = 0; i < 3; ++i) m.Template().SetListTick(tsy::templates::List::Display, i, false);
  m.Template().LoadingTemplate = false;
  prompter.Queue(PromptAnswer::Button(MessageResult::OK));
  EXPECT_FALSE(m.LeaveDisplayList());
  EXPECT_EQ(Asked().back(), "You need to select at least one of the display modes.");
  EXPECT_EQ(prompter.Questions().back().message.icon, plx::MessageIcon::Exclamation);
}

// The grid's open cell reaches the template before each question and save:
// a Yes keeps the edit.
TEST_F(EditorPagesModel, TheGridIsCommittedBeforeEveryQuestionAndSave) {
  struct Case {
    const char* name;
    std::function<void(TemplateEditorModel&)> act;
  };
  const Case cases[] = {
      {"close", [](TemplateEditorModel& m) { EXPECT_TRUE(m.Close(2)); }},
      {"template switch", [](TemplateEditorModel& m) { EXPECT_TRUE(m.SelectByName("Other")); }},
      {"new", [](TemplateEditorModel& m) { m.New(); }},
      {"save", [](TemplateEditorModel& m) { m.Save(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteTemplate(library_ / "Mine.xml", tsy::templates::DefaultTemplateDocument());
    TemplateEditorModel m(Services());
    m.Start();
    ASSERT_FALSE(m.Dirty());
    int commits = 0;
    // As the Text Labels page does with an open cell editor.
    m.commitLabels = [&m, &commits] {
      if (commits++ > 0) return;
      m.Template().texts.gBioTextLabel = "Typed in the grid";
      m.MarkChanged();
    };
    prompter.Queue(PromptAnswer::Button(MessageResult::Yes));
    prompter.Queue(PromptAnswer::Cancel());  // New's name: given up
    c.act(m);
    EXPECT_GE(commits, 1);
    EXPECT_EQ(ReadBack(library_ / "Mine.xml").texts.gBioTextLabel, "Typed in the grid");
    while (prompter.Pending() > 0) prompter.InputBox({});
  }
}

}  // namespace
}  // namespace authoring
