/*
 * Keeps line edits and check boxes in step with a model known only through getter and setter
 * functions. Binding connects the widget to its setter, stores it with its getter and fills it at
 * once; Refresh later goes through the stored pairs. The widgets are held as plain pointers and
 * their connections use the binder, so neither may be used once the other is gone.
 */
#include "platform/ui/qt/form_fields.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QSignalBlocker>

#include "platform/ui/qt/strings.h"

namespace plx::qt {

FormBinder::FormBinder(const QObject* /*view*/, std::function<void()> changed)
    : changed_(std::move(changed)) {}

QString FormBinder::Caption(const plx::ui::TextRule& rule) const {
  const std::string name(rule.name), caption(rule.caption);
  return QCoreApplication::translate(name.c_str(), caption.c_str());
}

QLineEdit* FormBinder::Bind(QLineEdit* edit, const plx::ui::TextRule& rule, GetText get,
                            SetText set) {
  edit->setObjectName(Q(rule.name));
  // A limit of 0 or less leaves the line edit's own default in place.
  if (rule.maxLength > 0) edit->setMaxLength(rule.maxLength);
  // textEdited comes only from the user's typing, not from setText.
  QObject::connect(edit, &QLineEdit::textEdited, edit,
                   [this, set = std::move(set)](const QString& typed) {
                     set(S(typed));
                     if (changed_) changed_();
                   });
  texts_.push_back({edit, std::move(get)});
  const QSignalBlocker quiet(edit);
  edit->setText(Q(texts_.back().get()));
  return edit;
}

QCheckBox* FormBinder::Bind(QCheckBox* box, std::string_view name, GetFlag get, SetFlag set) {
  box->setObjectName(Q(name));
  QObject::connect(box, &QCheckBox::toggled, box, [this, set = std::move(set)](bool on) {
    set(on);
    if (changed_) changed_();
  });
  flags_.push_back({box, std::move(get)});
  const QSignalBlocker quiet(box);
  box->setChecked(flags_.back().get());
  return box;
}

QLineEdit* FormBinder::Row(QFormLayout* form, const plx::ui::TextRule& rule, GetText get,
                           SetText set) {
  auto* edit = new QLineEdit(form->parentWidget());
  form->addRow(Caption(rule), edit);
  return Bind(edit, rule, std::move(get), std::move(set));
}

void FormBinder::Refresh() const {
  for (const Text& t : texts_) {
    const QString shown = Q(t.get());
    if (t.edit->text() == shown) continue;
    const QSignalBlocker quiet(t.edit);
    t.edit->setText(shown);
  }
  for (const Flag& f : flags_) {
    // toggled, unlike textEdited, also fires on setChecked. Unblocked, it would call the setter
    // and changed_, which may itself call Refresh.
    const QSignalBlocker quiet(f.box);
    f.box->setChecked(f.get());
  }
}

}  // namespace plx::qt
