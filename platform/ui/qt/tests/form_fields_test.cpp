/*
 * Drives FormBinder over real Qt widgets and checks both directions of a binding. An edit reaches
 * the model through the setter and raises the change notice, while Refresh copies the model back
 * into the widget and leaves setter and notice alone. Form plays the model and counts its setter
 * calls, so the tests can tell the two directions apart. The last test looks up a caption with and
 * without a translator installed.
 */
#include "platform/ui/qt/form_fields.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTranslator>
#include <QWidget>

#include <algorithm>
#include <cctype>

namespace plx::qt {
namespace {

std::string Upper(std::string_view typed) {
  std::string s(typed);
  // The lambda takes unsigned char because std::toupper is undefined for negative values, which a
  // plain char can hold.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

struct Form {
  static constexpr plx::ui::TextRule kCode{.name = "codeEdit", .caption = "Code:", .maxLength = 4,
                                           .keep = Upper};
  std::string code = "ab";
  bool zip = false;
  int setterCalls = 0;
  void SetCode(std::string typed) {
    code = kCode.Apply(typed);
    ++setterCalls;
  }
};

TEST(FormBinder, AnEditGoesThroughTheModelsRuleAndTheChangeNoticeShowsTheModelAgain) {
  Form model;
  QWidget window;
  auto* form = new QFormLayout(&window);
  int notices = 0;
  FormBinder binder(&window, [&] { ++notices; });
  QLineEdit* edit = binder.Row(form, Form::kCode, [&] { return model.code; },
                               [&](std::string t) { model.SetCode(std::move(t)); });

  EXPECT_EQ(edit->objectName(), "codeEdit");
  EXPECT_EQ(edit->maxLength(), 4);
  EXPECT_EQ(edit->text(), "ab");
  auto* label = qobject_cast<QLabel*>(form->labelForField(edit));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Code:");

  edit->setFocus();
  // Puts the cursor behind "ab" with nothing selected, so the typed keys append instead of
  // replacing the text.
  edit->end(false);
  QTest::keyClicks(edit, "cd");
  EXPECT_EQ(model.code, "ABCD");  // the model's rule, not the widget, decided
  // One notice for each key: "c" makes the model "ABC", then "d" makes it "ABCD".
  EXPECT_EQ(notices, 2);
  binder.Refresh();
  EXPECT_EQ(edit->text(), "ABCD");

  // A change the model makes by itself is shown without calling the setter.
  const int calls = model.setterCalls;
  // Writes the field directly, past SetCode, so that setterCalls would move only if Refresh called
  // the setter.
  model.code = "XY";
  binder.Refresh();
  EXPECT_EQ(edit->text(), "XY");
  EXPECT_EQ(model.setterCalls, calls);
  EXPECT_EQ(notices, 2);
}

TEST(FormBinder, ACheckBoxIsBoundTheSameWay) {
  Form model;
  QWidget window;
  int notices = 0;
  FormBinder binder(&window, [&] { ++notices; });
  auto* box = binder.Bind(new QCheckBox("Zip", &window), "zipBox", [&] { return model.zip; },
                          [&](bool on) { model.zip = on; });
  EXPECT_EQ(box->objectName(), "zipBox");
  box->click();
  EXPECT_TRUE(model.zip);
  EXPECT_EQ(notices, 1);
  model.zip = false;
  binder.Refresh();
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(notices, 1);
}

// A caption is looked up in its rule's context, the one the translation
// tools file it under (PLX_FIELD).
class MarkingTranslator : public QTranslator {
 public:
  QString translate(const char* context, const char* source, const char*, int) const override {
    return QString("%1|%2").arg(context, source);
  }
  // A QTranslator without a loaded file counts as empty; this one makes its texts in translate(),
  // so it reports that it has some.
  bool isEmpty() const override { return false; }
};

TEST(FormBinder, CaptionsAreTranslatedInTheirRulesContext) {
  MarkingTranslator translator;
  QCoreApplication::installTranslator(&translator);
  QWidget window;
  FormBinder binder(&window, nullptr);
  EXPECT_EQ(binder.Caption(Form::kCode), "codeEdit|Code:");
  QCoreApplication::removeTranslator(&translator);
  EXPECT_EQ(binder.Caption(Form::kCode), "Code:");
}

}  // namespace
}  // namespace plx::qt
