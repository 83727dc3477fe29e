#include "authoring/library/qt/presenter_card_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "authoring/core/widgets/widgets.h"

namespace authoring::library {

PresenterCardDialog::PresenterCardDialog(const Services& services, const CardFields& fields,
                                         QWidget* owner)
    : QDialog(owner), model_(services, fields) {
  setWindowTitle(QString::fromStdString(fields.caption));
  auto* layout = new QVBoxLayout(this);
  auto* banner = new WizardBanner(WizardBanner::Size::kLarge, this);
  banner->SetVariable("vTitle", "Presenter");
  banner->SetVariable("vInstructions", "Enter information about the presenter.");
  banner->SetVariable("hideSteps", "1");
  layout->addWidget(banner);

  auto* form = new QFormLayout;
  name_ = new QLineEdit(QString::fromStdString(fields.name), this);
  name_->setObjectName("txtName");
  title_ = new QLineEdit(QString::fromStdString(fields.title), this);
  title_->setObjectName("txtSTitle");
  email_ = new QLineEdit(QString::fromStdString(fields.email), this);
  email_->setObjectName("txtEmail");
  bio_ = new QPlainTextEdit(QString::fromStdString(fields.bio), this);
  bio_->setObjectName("txtBio");
  bio_->setFixedHeight(85);
  photo_ = new QLineEdit(QString::fromStdString(fields.photo), this);
  photo_->setObjectName("txtPic");
  auto* browse = new QPushButton("Browse...", this);
  browse->setObjectName("cmdBrowse");
  auto* photoRow = new QHBoxLayout;
  photoRow->addWidget(photo_, 1);
  photoRow->addWidget(browse);
  form->addRow("&Name:", name_);
  form->addRow("&Title:", title_);
  form->addRow("&Email:", email_);
  form->addRow("Presenter &bio:", bio_);
  auto* photoLabel = new QLabel("&Photo:", this);
  photoLabel->setBuddy(photo_);
  form->addRow(photoLabel, photoRow);
  layout->addLayout(form);

  auto* options = new QGroupBox("Image options", this);
  auto* optionsLayout = new QVBoxLayout(options);
  aspect_ = new QRadioButton("Maintain &aspect ratio", options);
  aspect_->setObjectName("optAspect");
  stretch_ = new QRadioButton("&Stretch to fit", options);
  stretch_->setObjectName("optStretch");
  optionsLayout->addWidget(aspect_);
  optionsLayout->addWidget(stretch_);
  (fields.keepAspect ? aspect_ : stretch_)->setChecked(true);
  preview_ = new PreviewBox(QSize(73, 85), true, this);
  preview_->setObjectName("pictPresenterPreview");
  auto* row = new QHBoxLayout;
  row->addWidget(options, 1);
  row->addWidget(preview_);
  layout->addLayout(row);

  auto* buttons = new QDialogButtonBox(this);
  auto* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
  ok->setObjectName("cmdSave");
  ok->setDefault(true);
  buttons->addButton("Cancel", QDialogButtonBox::RejectRole)->setObjectName("cmdCancel");
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  connect(name_, &QLineEdit::textChanged, this,
          [this](const QString& t) { model_.SetName(t.toStdString()); });
  connect(title_, &QLineEdit::textChanged, this,
          [this](const QString& t) { model_.SetTitle(t.toStdString()); });
  connect(email_, &QLineEdit::textChanged, this,
          [this](const QString& t) { model_.SetEmail(t.toStdString()); });
  connect(bio_, &QPlainTextEdit::textChanged, this, [this] {
    // The text box keeps line ends as CR LF, as the card stores them.
    model_.SetBio(bio_->toPlainText().replace("\n", "\r\n").toStdString());
  });
  connect(photo_, &QLineEdit::textChanged, this, [this](const QString& t) {
    model_.SetPhoto(t.toStdString());
    ShowPreview();
  });
  connect(aspect_, &QRadioButton::clicked, this, [this] {
    model_.SelectKeepAspect();
    ShowPreview();
  });
  connect(stretch_, &QRadioButton::clicked, this, [this] {
    model_.SelectStretch();
    ShowPreview();
  });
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

PresenterLibraryModel::CardForm MakeCardForm(const Services& services, QWidget* owner) {
  return [services, owner](const CardFields& fields) -> std::optional<CardFields> {
    PresenterCardDialog form(services, fields, owner);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.Model().Fields();
  };
}

}  // namespace authoring::library
