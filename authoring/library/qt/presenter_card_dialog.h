// The presenter card form ("Presenter" / "New Presenter") over
// PresenterCardModel: name, title, e-mail, biography, photo with Browse, the
// two image options and the photo preview (73 x 85 pixels).
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "authoring/library/presenter_card_model.h"
#include "authoring/library/presenter_library_model.h"
#include "authoring/library/qt/preview_box.h"
#include "platform/ui/qt/form_fields.h"

namespace authoring::library {

class PresenterCardDialog : public QDialog {
  Q_OBJECT
 public:
  PresenterCardDialog(const LibraryOptionsServices& services, const CardFields& fields,
                      QWidget* owner);
  PresenterCardModel& Model() { return model_; }
  PreviewBox* PreviewWidget() const { return preview_; }
  // OK: the model's checks; the form closes only when they pass.
  void accept() override;

 private:
  void ShowPreview();
  PresenterCardModel model_;
  plx::qt::FormBinder fields_;  // name, title and e-mail
  QLineEdit* name_;
  QLineEdit* title_;
  QLineEdit* email_;
  QPlainTextEdit* bio_;
  QLineEdit* photo_;
  QRadioButton* aspect_;
  QRadioButton* stretch_;
  PreviewBox* preview_;
};

// The card form as the presenters page uses it, owned by owner.
PresenterLibraryModel::CardForm MakeCardForm(const LibraryOptionsServices& services,
                                             QWidget* owner);

}  // namespace authoring::library
