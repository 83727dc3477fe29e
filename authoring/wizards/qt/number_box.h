// The wizards' number boxes: the author types at most kNumberBoxTypedChars
// characters; a longer value set by the dialog (a measured 12000) is shown
// whole and can be shortened, since the limit is a validator's, not a maximum
// length.
#pragma once

#include <QLineEdit>
#include <QString>
#include <QValidator>
#include <utility>

#include "authoring/wizards/slide_objects.h"
#include "platform/ui/form_fields.h"
#include "platform/ui/qt/form_fields.h"

namespace authoring::wizards {

class TypedLengthValidator : public QValidator {
 public:
  TypedLengthValidator(QLineEdit* edit, int most) : QValidator(edit), most_(most) {
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) { shown_ = t.size(); });
  }
  // A change that makes the text longer than the limit (and longer than it
  // was) is refused.
  State validate(QString& input, int&) const override {
    return input.size() > most_ && input.size() > shown_ ? Invalid : Acceptable;
  }

 private:
  int most_;
  qsizetype shown_ = 0;
};

inline QLineEdit* NumberBox(const plx::ui::TextRule& field, QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(
      QString::fromUtf8(field.name.data(), static_cast<qsizetype>(field.name.size())));
  box->setValidator(new TypedLengthValidator(box, kNumberBoxTypedChars));
  box->setFixedWidth(44);
  return box;
}

// A number box bound to its model field through the form's binder.
inline QLineEdit* BoundNumberBox(plx::qt::FormBinder& binder, const plx::ui::TextRule& field,
                                 QWidget* parent, plx::qt::FormBinder::GetText get,
                                 plx::qt::FormBinder::SetText set) {
  return binder.Bind(NumberBox(field, parent), field, std::move(get), std::move(set));
}

// Sets a box's text without moving its cursor when nothing changes.
inline void ShowText(QLineEdit* box, const QString& text) {
  if (box->text() != text) box->setText(text);
}

}  // namespace authoring::wizards
