/*
 * Binds the presenter form's widgets to a PresenterCardModel, which holds the card's values while
 * the form is open. The constructor fills the widgets from the given fields, connects them so that
 * edits go into the model, and draws the preview from the model's state. OK arrives at the
 * overridden accept(), where the model's answer either closes the form or picks the field to
 * focus. MakeCardForm wraps this in a callback that runs the form modally and hands back the
 * model's fields, or nothing when the form was not accepted.
 */
#include "authoring/library/qt/presenter_card_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "authoring/core/widgets/widgets.h"

namespace authoring::library {

PresenterCardDialog::PresenterCardDialog(const LibraryOptionsServices& services,
                                         const CardFields& fields, QWidget* owner)
    : QDialog(owner), model_(services, fields), fields_(this, {}) {
  setWindowTitle(tr(fields.caption.c_str()));
  auto* layout = new QVBoxLayout(this);
  auto* banner = new WizardBanner(WizardBanner::Size::kLarge, this);
  banner->SetVariable("vTitle", tr("Presenter").toStdString());
  banner->SetVariable("vInstructions", tr("Enter information about the presenter.").toStdString());
  banner->SetVariable("hideSteps", "1");
  layout->addWidget(banner);

  auto* form = new QFormLayout;
  name_ = fields_.Row(
      form, PresenterCardModel::kName, [this] { return model_.Fields().name; },
      [this](std::string t) { model_.SetName(std::move(t)); });
  title_ = fields_.Row(
      form, PresenterCardModel::kTitle, [this] { return model_.Fields().title; },
      [this](std::string t) { model_.SetTitle(std::move(t)); });
  email_ = fields_.Row(
      form, PresenterCardModel::kEmail, [this] { return model_.Fields().email; },
      [this](std::string t) { model_.SetEmail(std::move(t)); });
  bio_ = new QPlainTextEdit(this);
  bio_->setObjectName("bioEdit");
  bio_->setFixedHeight(85);
  photo_ = new QLineEdit(QString::fromStdString(fields.photo), this);
  photo_->setObjectName("photoEdit");
  auto* browse = new QPushButton(tr("Browse..."), this);
  browse->setObjectName("browseButton");
  auto* photoRow = new QHBoxLayout;
  photoRow->addWidget(photo_, 1);
  photoRow->addWidget(browse);
  form->addRow(tr("Presenter &bio:"), bio_);
  // The field of this row is a layout, and addRow gives a layout no buddy, so the label is made by
  // hand to let Alt+P reach the photo box.
  auto* photoLabel = new QLabel(tr("&Photo:"), this);
  photoLabel->setBuddy(photo_);
  form->addRow(photoLabel, photoRow);
  layout->addLayout(form);

  auto* options = new QGroupBox(tr("Image options"), this);
  auto* optionsLayout = new QVBoxLayout(options);
  // Both buttons have the group box as parent, which makes them exclusive: checking one unchecks
  // the other.
  aspect_ = new QRadioButton(tr("Maintain &aspect ratio"), options);
  aspect_->setObjectName("keepAspectOption");
  stretch_ = new QRadioButton(tr("&Stretch to fit"), options);
  stretch_->setObjectName("stretchOption");
  optionsLayout->addWidget(aspect_);
  optionsLayout->addWidget(stretch_);
  (fields.keepAspect ? aspect_ : stretch_)->setChecked(true);
  preview_ = new PreviewBox(QSize(73, 85), true, this);
  preview_->setObjectName("photoPreview");
  auto* row = new QHBoxLayout;
  row->addWidget(options, 1);
  row->addWidget(preview_);
  layout->addLayout(row);

  auto* buttons = new QDialogButtonBox(this);
  auto* ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName("okButton");
  ok->setDefault(true);
  buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole)->setObjectName("cancelButton");
  layout->addWidget(buttons);
  // accept() is virtual, so this connection reaches the override below and its checks, not the
  // plain QDialog::accept().
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  connect(bio_, &QPlainTextEdit::textChanged, this, [this] {
    // The text box keeps line ends as CR LF, as the card stores them.
    model_.SetBio(bio_->toPlainText().replace("\n", "\r\n").toStdString());
  });
  // Connected after the box got its first text, so filling the form does not call SetPhoto.
  connect(photo_, &QLineEdit::textChanged, this, [this](const QString& t) {
    model_.SetPhoto(t.toStdString());
    ShowPreview();
  });
  // clicked comes only from a click on this button; toggled would also come when the other button
  // unchecks it, and run the handler at the wrong time.
  connect(aspect_, &QRadioButton::clicked, this, [this] {
    model_.SelectKeepAspect();
    ShowPreview();
  });
  connect(stretch_, &QRadioButton::clicked, this, [this] {
    model_.SelectStretch();
    ShowPreview();
  });
  // setText emits textChanged only when the path differs, so the handler above may not run; the
  // last call redraws the preview in either case.
  connect(browse, &QPushButton::clicked, this, [this] {
    model_.Browse();
    photo_->setText(QString::fromStdString(model_.Fields().photo));
    ShowPreview();
  });
  // The bio arrives with CR LF; the box shows plain line breaks.
  bio_->setPlainText(QString::fromStdString(fields.bio).replace("\r\n", "\n"));
  ShowPreview();
}

void PresenterCardDialog::ShowPreview() { preview_->Show(model_.PreviewState()); }

void PresenterCardDialog::accept() {
  using F = PresenterCardModel::Field;
  // Ok() names the field that needs attention, or kNone when the card may be taken; in the other
  // cases the form stays open.
  switch (model_.Ok()) {
    case F::kNone:
      QDialog::accept();
      return;
    case F::kName:
      name_->setFocus();
      return;
    case F::kTitle:
      title_->setFocus();
      return;
    case F::kEmail:
      email_->setFocus();
      return;
    case F::kBio:
      bio_->setFocus();
      return;
    case F::kPhoto:
      photo_->setFocus();
      return;
  }
}

PresenterLibraryModel::CardForm MakeCardForm(const LibraryOptionsServices& services,
                                             QWidget* owner) {
  // The callback keeps its own copy of services but only a pointer to owner, so owner must still
  // exist whenever the callback is run.
  return [services, owner](const CardFields& fields) -> std::optional<CardFields> {
    PresenterCardDialog form(services, fields, owner);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.Model().Fields();
  };
}

}  // namespace authoring::library
