// Binds a form's widgets to its model one way: an edit calls the model's
// setter and then the dialog's change notice; Refresh() shows the model's
// values again with the widgets' signals blocked. A text field takes its
// object name and length limit from the model's TextRule, and its caption is
// translated in the rule's context (its name: PLX_FIELD).
//
//   plx::qt::FormBinder binder(this, [this] { Refresh(); });
//   binder.Row(form, Model::kTitle, [&] { return m.title; },
//              [&](std::string t) { m.SetTitle(std::move(t)); });
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/form_fields.h"

class QCheckBox;
class QFormLayout;
class QLineEdit;
class QObject;
class QWidget;

namespace plx::qt {

class FormBinder {
 public:
  using GetText = std::function<std::string()>;
  using SetText = std::function<void(std::string)>;
  using GetFlag = std::function<bool()>;
  using SetFlag = std::function<void(bool)>;

  // `view`: the view the widgets belong to (captions are translated in
  // their rules' context, not the view's).
  // `changed`: called after every setter the binder calls.
  FormBinder(const QObject* view, std::function<void()> changed);
  FormBinder(const FormBinder&) = delete;  // the widgets' connections point here
  FormBinder& operator=(const FormBinder&) = delete;

  // The caption of a rule, translated.
  QString Caption(const plx::ui::TextRule& rule) const;

  // Binds an existing line edit: object name and maxLength from the rule.
  QLineEdit* Bind(QLineEdit* edit, const plx::ui::TextRule& rule, GetText get, SetText set);
  // Binds an existing check box under the given object name.
  QCheckBox* Bind(QCheckBox* box, std::string_view name, GetFlag get, SetFlag set);
  // A new row of the form: the translated caption and a bound line edit.
  QLineEdit* Row(QFormLayout* form, const plx::ui::TextRule& rule, GetText get, SetText set);

  // Every bound widget shows its model value again, signals blocked; a line
  // edit whose text is unchanged keeps its cursor.
  void Refresh() const;

 private:
  struct Text {
    QLineEdit* edit;
    GetText get;
  };
  struct Flag {
    QCheckBox* box;
    GetFlag get;
  };
  std::function<void()> changed_;
  std::vector<Text> texts_;
  std::vector<Flag> flags_;
};

}  // namespace plx::qt
