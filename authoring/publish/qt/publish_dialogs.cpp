/*
 * Shows the publish windows and keeps them in step with their models: what the author does goes to
 * a model method, and a refresh then writes the model's state back into the widgets. PublishDialog
 * holds a PublishDialogModel and hands it callbacks for redrawing, focus, closing and progress;
 * the LMS and FTP dialogs work on models their caller owns. Filling a combo box fires the same
 * signal as a choice by the author, so handlers of that signal do nothing while refreshing_ is
 * set. The Publish window closes through the model: Cancel, Esc and the title bar ask the model
 * first, and done_ marks that it has agreed. RegisterPublishDialog ties all this to the host,
 * which builds a fresh dialog for each opening.
 */
#include "authoring/publish/qt/publish_dialogs.h"


#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QVBoxLayout>
#include <utility>

#include "authoring/library/qt/library_options_dialog.h"
#include "localres/client.h"
#include "localres/qt/picture.h"
#include "platform/base/names.h"
#include "platform/base/trace.h"
#include "platform/ui/qt/strings.h"

namespace authoring::publish {

namespace {

// The output types' captions and the property rows' captions, translated in
// the dialog's context.
constexpr const char* kContext = "authoring::publish::PublishDialog";
// The index is the publish type, which is also the id of its button in types_. The two arrays
// below use the same order, so a type added or moved here must be added or moved there too.
const std::array<const char*, kPublishTypeCount> kTypeNames = {
    QT_TRANSLATE_NOOP("authoring::publish::PublishDialog", "Web"),
    QT_TRANSLATE_NOOP("authoring::publish::PublishDialog", "LMS"),
    QT_TRANSLATE_NOOP("authoring::publish::PublishDialog", "CD"),
    QT_TRANSLATE_NOOP("authoring::publish::PublishDialog", "Tessaly Online"),
    QT_TRANSLATE_NOOP("authoring::publish::PublishDialog", "Word"),
    QT_TRANSLATE_NOOP("authoring::publish::PublishDialog", "Project")};
// The type buttons' object names.
const std::array<const char*, kPublishTypeCount> kTypeButtonNames = {
    "webTypeButton",  "lmsTypeButton",  "cdTypeButton",
    "onlineTypeButton", "wordTypeButton", "projectTypeButton"};
// Each type's picture from the localisation library.
const std::array<std::int16_t, kPublishTypeCount> kTypePictures = {
    localres::kIconWeb,        localres::kIconCheckList,       localres::kIconCd,
    localres::kIconFlashMovie, localres::kIconDocumentPicture, localres::kIconZip};
// The index is the property row, shared with kRowNames, the model's lists and the row widgets.
// Rows 0 to 3 also get a button; row 4, the output type, has a list only.
const std::array<const char*, kRowCount> kRowLabels = {
    QT_TRANSLATE_NOOP("authoring::publish::PublishDialog", "Player template:"),
    QT_TRANSLATE_NOOP("authoring::publish::PublishDialog", "Presenter:"),
    QT_TRANSLATE_NOOP("authoring::publish::PublishDialog", "Logo:"),
    QT_TRANSLATE_NOOP("authoring::publish::PublishDialog", "LMS:"),
    QT_TRANSLATE_NOOP("authoring::publish::PublishDialog", "Output type:")};
// The property rows' object names: "<row>List", "<row>Label", "<row>Button".
const std::array<const char*, kRowCount> kRowNames = {"template", "presenter", "logo", "lms",
                                                      "wordOutput"};

using plx::qt::Q;
using plx::qt::S;

// QT_TRANSLATE_NOOP only marks a literal for the translation tools and leaves it as it is, so the
// lookup happens here at run time. It finds the text only if kContext equals the context written
// in the macros.
QString Translated(const char* text) { return QCoreApplication::translate(kContext, text); }

// Brings a combo box to the model's list state. clear, addItems and setCurrentIndex can each emit
// currentIndexChanged: refilling a list for index 1 may report -1, then 0, then 1. Callers
// therefore set refreshing_ first, so that the passing values do not reach the model as choices.
void FillCombo(QComboBox& combo, const ListState& l) {
  QStringList items;
  for (const std::string& s : l.items) items << Q(s);
  QStringList shown;
  for (int i = 0; i < combo.count(); ++i) shown << combo.itemText(i);
  // The items are replaced only when they differ, so an ordinary refresh leaves the list alone and
  // merely moves the selection.
  if (shown != items) {
    combo.clear();
    combo.addItems(items);
  }
  // Comes after the refill, because clear drops the selection and addItems selects the first entry
  // of an empty box. An index of -1 shows no selection.
  combo.setCurrentIndex(l.index);
  combo.setEnabled(l.enabled);
}

// The logo as a picture the dialog can show; none for a file that is no
// picture, is too large or is not a regular file.
QPixmap LoadLogo(const std::filesystem::path& file) {
  std::error_code ec;
  // The overload with an error code returns false for a missing or unreachable path instead of
  // throwing, so a stale logo path simply gives no picture.
  if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return {};
  QImageReader reader(QString::fromStdString(file.string()));
  // size() asks the format handler for the dimensions before the picture is decoded, so an
  // oversized file is turned away without allocating its pixels. A format that cannot tell its
  // size is turned away as well.
  const QSize size = reader.size();
  // The 1LL makes the product 64 bits wide: 50000 by 50000 is 2500000000, which is more than a
  // 32-bit int holds.
  if (!size.isValid() || 1LL * size.width() * size.height() > kMostLogoPixels) return {};
  // A failed read gives a null image and so a null pixmap, the same result as the early returns.
  return QPixmap::fromImage(reader.read());
}

// A model's text field for the binder: its rule, the member the field shows
// and the setter the author's typing goes through.
template <class Model>
struct TextField {
  // Held by reference, so the rule must outlive this description.
  const plx::ui::TextRule& rule;
  std::string Model::*value;
  void (Model::*set)(std::string_view);

  // The lambda copies the member pointer instead of capturing this, so the TextField may be a
  // temporary, as in the brace lists of the LMS dialog. The model is captured by reference and
  // must live as long as the binder calls the getter.
  plx::qt::FormBinder::GetText Getter(Model& m) const {
    return [&m, value = value] { return m.*value; };
  }
  plx::qt::FormBinder::SetText Setter(Model& m) const {
    // The setter gets a view of typed, which is gone when this lambda returns.
    return [&m, set = set](std::string typed) { (m.*set)(typed); };
  }
};

// A new widget under its object name: Named<QPushButton>("okButton", tr("OK"), parent).
template <class Widget, class... Args>
Widget* Named(const char* name, Args&&... args) {
  // The caller passes the parent among the arguments, and that parent deletes the widget.
  auto* w = new Widget(std::forward<Args>(args)...);
  w->setObjectName(name);
  return w;
}

}  // namespace

// ---- The progress page as the engine's progress sink ----------------------------

class PublishDialog::Progress final : public plx::BasicProgress {
 public:
  // Only the reference is stored: the dialog creates this object before Build makes the bars and
  // labels, so they are looked up at each call.
  explicit Progress(PublishDialog& d) : d_(d) {}
  void DoEvents() override {
    // Handles waiting events for up to 50 ms, the author's clicks included. A click on Cancel can
    // thus reach the model while Publish is still on the stack, and handlers must expect to run
    // inside it.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    plx::BasicProgress::DoEvents();
  }

 protected:
  // The engine names its bars and labels prgOverAll, prgMinor, lblOverall and lblMinor.
  void OnBar(std::string_view bar, long long value, long long max) override {
    // A bar of another name is ignored, so the engine may report bars this page does not have.
    QProgressBar* b = bar == "prgOverAll" ? d_.overallBar_
                      : bar == "prgMinor" ? d_.minorBar_
                                          : nullptr;
    if (!b) return;
    // The maximum goes first because QProgressBar ignores a value outside its range: going from 20
    // of 100 to 300 of 500, the 300 would be dropped if set first. At least 1 is used, since a
    // range of 0 to 0 turns the bar into a busy indicator.
    b->setMaximum(static_cast<int>(std::max(1LL, max)));
    b->setValue(static_cast<int>(value));
  }
  void OnText(std::string_view label, std::string_view text) override {
    QLabel* l = label == "lblOverall" ? d_.overallLabel_
                : label == "lblMinor" ? d_.minorLabel_
                                      : nullptr;
    // A string_view need not end in a null character, so the length is passed along.
    if (l) l->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  }

 private:
  PublishDialog& d_;
};

// The LMS and FTP dialogs opened modally over the Publish dialog.
class PublishDialog::Satellites final : public SatelliteDialogs {
 public:
  Satellites(PublishDialog& d, plx::SecretStore* secrets) : d_(d), secrets_(secrets) {}
  // Returns the LMS index the author ended on, or nothing when there is no presentation or the
  // model did not mark the edit as chosen. That mark decides, not the result of exec. The model is
  // declared before the dialog because the dialog refers to it and must be destroyed first.
  std::optional<int> EditLms(int lmsIndex, const std::string& title) override {
    ppt::Presentation* p = d_.model_->Presentation();
    if (!p) return std::nullopt;
    LmsDialogModel m(*p, d_.model_->Settings(), title);
    LmsDialog dialog(m, lmsIndex, &d_);
    dialog.exec();
    if (!m.chosen) return std::nullopt;
    return m.types.index;
  }
  void EditFtp() override {
    // Without a secret store from the services the platform's default one is used.
    FtpDialogModel m(d_.model_->Settings(), secrets_ ? *secrets_ : plx::DefaultSecretStore(),
                     d_.model_->Prompter());
    // The model is opened before the dialog exists, because the FtpDialog constructor already
    // reads the fields. LmsDialog differs: it opens its model itself.
    m.Open();
    FtpDialog dialog(m, &d_);
    dialog.exec();
  }

 private:
  PublishDialog& d_;
  plx::SecretStore* secrets_;
};

// ---- The Publish dialog ---------------------------------------------------------------

PublishDialog::PublishDialog(PublishServices services, QWidget* owner) : QDialog(owner) {
  // The host's name of this dialog.
  setObjectName(QString::fromUtf8(dialog::kPublish.data(),
                                  static_cast<qsizetype>(dialog::kPublish.size())));
  setWindowTitle(tr("Publish"));
  // Both helpers are made before services is moved into the model below: secrets is still read
  // from it here, and the model needs the pointer to the satellites.
  progress_ = std::make_unique<Progress>(*this);
  satellites_ = std::make_unique<Satellites>(*this, services.secrets);
  // Satellites supplied by the caller take precedence; the dialog's own are used only when none
  // are given.
  if (!services.satellites) services.satellites = satellites_.get();
  model_ = std::make_unique<PublishDialogModel>(std::move(services));
  // A typed text changes only its own field: the fields alone are shown again.
  fields_ = std::make_unique<plx::qt::FormBinder>(this, [this] { fields_->Refresh(); });
  // Needs the model and the binder, since the text fields are bound to both while they are built.
  Build();
  PublishView v;
  v.changed = [this] { Refresh(); };
  v.focus = [this](std::string_view f) { Focus(f); };
  v.close = [this] {
    // Set before closing, because reject and closeEvent hand over to the model's Cancel as long as
    // it is false. The calls below name QDialog's own versions and so go past the override in this
    // class.
    done_ = true;
    // Accepted after a run, rejected when cancelled before one.
    if (model_->isPublishing) {
      QDialog::accept();
    } else {
      QDialog::reject();
    }
  };
  v.hide = [this] { hide(); };
  v.doEvents = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); };
  v.progress = progress_.get();
  model_->SetView(v);
  // Runs after SetView, so the model already has its callbacks while it restores. The Refresh that
  // follows shows the restored state whether or not the model reported a change.
  model_->Restore();
  Refresh();
}

// Defined in this file because Progress and Satellites are complete types only here, and a
// unique_ptr needs the complete type to delete its object.
PublishDialog::~PublishDialog() = default;

// Creates the widgets once and connects them; their changing state is left to Refresh. Buttons,
// check boxes and radio buttons use clicked, which setChecked does not emit, so Refresh can set
// them freely. The combo boxes use currentIndexChanged, which also fires from code and needs the
// refreshing_ test.
void PublishDialog::Build() {
  using M = PublishDialogModel;
  M& m = *model_;
  auto* outer = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  types_ = new QButtonGroup(this);
  types_->setExclusive(true);
  const std::shared_ptr<localres::IResourceClass> pictures = localres::OpenResources();
  for (int i = 0; i < kPublishTypeCount; ++i) {
    auto* b = Named<QPushButton>(kTypeButtonNames[i], Translated(kTypeNames[i]), this);
    b->setIcon(localres::PictureIcon(pictures.get(), kTypePictures[i]));
    b->setIconSize(QSize(32, 32));
    b->setCheckable(true);
    b->setMinimumSize(190, 54);
    b->setStyleSheet(
        "QPushButton{text-align:left;padding-left:14px;font-weight:bold}"
        "QPushButton:hover{background:#dde8f6}"
        "QPushButton:checked{background:#2f5d9a;color:white}");
    // The id is the publish type, so idClicked can go straight to SelectPublishType and Refresh
    // can find the button by type.
    types_->addButton(b, i);
    left->addWidget(b);
  }
  left->addStretch();
  outer->addLayout(left);
  connect(types_, &QButtonGroup::idClicked, this, [this](int id) {
    model_->SelectPublishType(id);
    Refresh();
  });

  auto* right = new QVBoxLayout;
  banner_ = new WizardBanner(WizardBanner::Size::kLarge, this);
  banner_->SetVariable("hideSteps", "1");
  right->addWidget(banner_);
  pages_ = new QStackedWidget(this);
  right->addWidget(pages_, 1);

  // The type's page: location, properties, output options.
  typePage_ = new QWidget(pages_);
  typePage_->setObjectName("typePage");
  auto* pageLayout = new QVBoxLayout(typePage_);
  location_ = new QGroupBox(tr("Publish Location"), typePage_);
  location_->setObjectName("locationGroup");
  auto* loc = new QGridLayout(location_);
  folderOption_ = new QRadioButton(tr("Folder"), location_);
  folderOption_->setObjectName("folderOption");
  ftpOption_ = new QRadioButton(tr("FTP"), location_);
  ftpOption_->setObjectName("ftpOption");
  ftpSettingsButton_ = Named<QPushButton>("ftpSettingsButton", tr("..."), location_);
  const TextField<M> outputFolder{M::kOutputFolder, &M::outputFolder, &M::SetOutputFolder};
  outputFolderEdit_ = fields_->Bind(new QLineEdit(location_), outputFolder.rule,
                                    outputFolder.Getter(m), outputFolder.Setter(m));
  browseButton_ = Named<QPushButton>("browseButton", tr("..."), location_);
  loc->addWidget(folderOption_, 0, 0);
  loc->addWidget(ftpOption_, 0, 1);
  loc->addWidget(ftpSettingsButton_, 0, 2);
  loc->addWidget(new QLabel(fields_->Caption(outputFolder.rule), location_), 1, 0);
  loc->addWidget(outputFolderEdit_, 1, 1);
  loc->addWidget(browseButton_, 1, 2);
  pageLayout->addWidget(location_);
  // The location handlers only pass the act on; a redraw after them comes through the view's
  // changed callback.
  connect(folderOption_, &QRadioButton::clicked, this, [this] { model_->SetFolderMode(true); });
  connect(ftpOption_, &QRadioButton::clicked, this, [this] { model_->SetFolderMode(false); });
  connect(ftpSettingsButton_, &QPushButton::clicked, this, [this] { model_->PressFtp(); });
  connect(browseButton_, &QPushButton::clicked, this, [this] { model_->Browse(); });

  auto* props = new QGroupBox(tr("Properties"), typePage_);
  props->setObjectName("propertiesGroup");
  auto* grid = new QGridLayout(props);
  const TextField<M> title{M::kTitle, &M::title, &M::SetTitle};
  auto* titleLabel = new QLabel(fields_->Caption(title.rule), props);
  titleEdit_ = fields_->Bind(new QLineEdit(props), title.rule, title.Getter(m), title.Setter(m));
  titleLabel->setBuddy(titleEdit_);
  grid->addWidget(titleLabel, 0, 0);
  grid->addWidget(titleEdit_, 0, 1, 1, 2);
  for (int r = 0; r < kRowCount; ++r) {
    const QString row = kRowNames[r];
    rowLabels_[r] = new QLabel(Translated(kRowLabels[r]), props);
    rowLabels_[r]->setObjectName(row + "Label");
    rowLists_[r] = new QComboBox(props);
    rowLists_[r]->setObjectName(row + "List");
    // Grid row 0 holds the title, so property row r sits in grid row r + 1.
    grid->addWidget(rowLabels_[r], r + 1, 0);
    grid->addWidget(rowLists_[r], r + 1, 1);
    connect(rowLists_[r], &QComboBox::currentIndexChanged, this, [this, r](int i) {
      // Without this test, refilling a list in Refresh would overwrite the model's selection with
      // the passing -1 and 0 of the combo box.
      if (!refreshing_) model_->SelectProperty(r, i);
    });
    // Only rows 0 to 3 have a button. Refresh uses the same bound before it touches rowButtons_,
    // so the two must change together.
    if (r < 4) {
      rowButtons_[r] = new QPushButton(r == kLmsRow ? tr("Reporting and Tracking...") : tr("..."),
                                       props);
      rowButtons_[r]->setObjectName(row + "Button");
      grid->addWidget(rowButtons_[r], r + 1, 2);
      connect(rowButtons_[r], &QPushButton::clicked, this, [this, r] { model_->PressProperty(r); });
    }
  }
  grid->setColumnStretch(1, 1);
  pageLayout->addWidget(props);

  auto* options = new QGroupBox(tr("Output Options"), typePage_);
  options->setObjectName("optionsGroup");
  auto* opt = new QHBoxLayout(options);
  zipBox_ = Named<QCheckBox>("zipBox", tr("Zip"), options);
  emailBox_ = Named<QCheckBox>("emailBox", tr("Email"), options);
  autorunBox_ = Named<QCheckBox>("autorunBox", tr("Create autorun files"), options);
  includeWavBox_ = Named<QCheckBox>("includeWavBox", tr("Include .WAV files"), options);
  zipBox_->setIcon(localres::PictureIcon(pictures.get(), localres::kIconZip));
  emailBox_->setIcon(localres::PictureIcon(pictures.get(), localres::kIconEmail));
  for (QCheckBox* c : {zipBox_, emailBox_, autorunBox_, includeWavBox_}) opt->addWidget(c);
  opt->addStretch();
  pageLayout->addWidget(options);
  connect(zipBox_, &QCheckBox::clicked, this, [this](bool v) {
    model_->SetZip(v);
    Refresh();
  });
  connect(emailBox_, &QCheckBox::clicked, this, [this](bool v) {
    model_->SetEmail(v);
    Refresh();
  });
  connect(autorunBox_, &QCheckBox::clicked, this, [this](bool v) { model_->SetAutorun(v); });
  connect(includeWavBox_, &QCheckBox::clicked, this, [this](bool v) { model_->SetIncludeWav(v); });
  logoPicture_ = new QLabel(typePage_);
  logoPicture_->setObjectName("logoPicture");
  logoPicture_->hide();
  pageLayout->addStretch();
  pages_->addWidget(typePage_);

  // The online-service notice.
  onlinePage_ = new QWidget(pages_);
  onlinePage_->setObjectName("onlinePage");
  auto* on = new QVBoxLayout(onlinePage_);
  auto* notice = new QLabel(
      tr("Tessaly Online is coming soon. Fully integrated hosting, tracking and reporting for "
         "your presentations, e-learning courses, quizzes and surveys."),
      onlinePage_);
  notice->setObjectName("onlineNotice");
  notice->setWordWrap(true);
  auto* learn = Named<QPushButton>("learnMoreButton", tr("Learn More..."), onlinePage_);
  on->addWidget(notice);
  on->addWidget(learn, 0, Qt::AlignLeft);
  on->addStretch();
  connect(learn, &QPushButton::clicked, this, [this] { model_->LearnMore(); });
  pages_->addWidget(onlinePage_);

  // The progress page.
  progressPage_ = new QWidget(pages_);
  progressPage_->setObjectName("progressPage");
  auto* pr = new QVBoxLayout(progressPage_);
  overallLabel_ = Named<QLabel>("overallLabel", tr("..."), progressPage_);
  overallBar_ = Named<QProgressBar>("overallBar", progressPage_);
  minorLabel_ = Named<QLabel>("minorLabel", tr("..."), progressPage_);
  minorBar_ = Named<QProgressBar>("minorBar", progressPage_);
  abortLabel_ = Named<QLabel>("abortLabel", tr("Aborting publish. Please wait..."), progressPage_);
  abortBar_ = Named<QProgressBar>("abortBar", progressPage_);
  // Stands still at 1 of 2, half full: OnBar does not drive this bar, it is only shown or hidden
  // by Refresh.
  abortBar_->setMaximum(2);
  abortBar_->setValue(1);
  for (QWidget* w : std::initializer_list<QWidget*>{overallLabel_, overallBar_, minorLabel_,
                                                    minorBar_, abortLabel_, abortBar_})
    pr->addWidget(w);
  pr->addStretch();
  pages_->addWidget(progressPage_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  publishButton_ = Named<QPushButton>("publishButton", tr("Publish"), this);
  // Enter in the dialog presses Publish unless another button has taken over as the default.
  publishButton_->setDefault(true);
  cancelButton_ = Named<QPushButton>("cancelButton", tr("Cancel"), this);
  buttons->addWidget(publishButton_);
  buttons->addWidget(cancelButton_);
  right->addLayout(buttons);
  outer->addLayout(right, 1);
  connect(publishButton_, &QPushButton::clicked, this, [this] {
    model_->Publish();
    // Publish may have closed the window through the view's close callback before it returns, and
    // then there is nothing left to redraw. Otherwise the state after the run or refusal is shown.
    if (!done_) Refresh();
  });
  // Goes to the model and not to QDialog, so the window stays open until the model calls close.
  connect(cancelButton_, &QPushButton::clicked, this, [this] { model_->Cancel(); });
  resize(900, 560);
}

// Writes the whole model state into the widgets. A call that arrives while one is under way
// returns at once, and the same flag keeps the property lists from reporting their refilling as
// choices. It must be cleared at the end, or later choices and redraws would be ignored.
void PublishDialog::Refresh() {
  if (refreshing_) return;
  refreshing_ = true;
  const PublishDialogModel& m = *model_;
  const int type = m.selectedPublishType;
  // Checking one button unchecks the others, as the group is exclusive. A negative type means none
  // is selected, and the banner then shows the plain Publish title.
  if (type >= 0 && types_->button(type)) types_->button(type)->setChecked(true);
  for (QAbstractButton* b : types_->buttons()) b->setEnabled(!m.isPublishing);
  banner_->SetVariable("vTitle", S(type >= 0 ? Translated(kTypeNames[type]) : tr("Publish")));
  banner_->SetVariable("vInstructions", S(tr("Choose what to publish and where.")));
  // Progress wins over the type page, and the online notice is what remains when neither flag is
  // set.
  pages_->setCurrentWidget(m.progressVisible ? progressPage_
                           : m.pageVisible   ? typePage_
                                             : onlinePage_);
  location_->setVisible(m.pageVisible);
  // Both lines are needed. Qt does not let the checked one of two auto-exclusive radio buttons be
  // unchecked directly, so going from Folder to FTP the first call has no effect and checking the
  // second button moves the mark.
  folderOption_->setChecked(m.folderMode);
  ftpOption_->setChecked(!m.folderMode);
  // Only the choice between Folder and FTP is hidden here; the output folder and its browse button
  // stay as long as the group is shown.
  for (QWidget* w : std::initializer_list<QWidget*>{folderOption_, ftpOption_, ftpSettingsButton_})
    w->setVisible(m.locationVisible);
  fields_->Refresh();
  for (int r = 0; r < kRowCount; ++r) {
    FillCombo(*rowLists_[r], m.lists[r]);
    rowLabels_[r]->setVisible(m.lists[r].visible);
    rowLists_[r]->setVisible(m.lists[r].visible);
    if (r < 4) rowButtons_[r]->setVisible(m.lists[r].visible);
  }
  auto check = [](QCheckBox* c, const CheckState& s) {
    c->setChecked(s.checked);
    c->setVisible(s.visible);
    c->setEnabled(s.enabled);
  };
  check(zipBox_, m.zip);
  check(emailBox_, m.email);
  check(autorunBox_, m.autorun);
  check(includeWavBox_, m.includeWav);
  // The file is read again at each full refresh. A null pixmap clears the label and gives it an
  // empty size.
  const QPixmap logo = LoadLogo(m.logoPicture);
  logoPicture_->setPixmap(logo);
  logoPicture_->resize(logo.size());
  // The normal bars and the abort notice take turns: while abortVisible is set, only the notice
  // and its bar are shown.
  for (QWidget* w :
       std::initializer_list<QWidget*>{overallLabel_, overallBar_, minorLabel_, minorBar_})
    w->setVisible(!m.abortVisible);
  abortLabel_->setVisible(m.abortVisible);
  abortBar_->setVisible(m.abortVisible);
  // The second condition keeps the button disabled during a run, when events are still being
  // handled and a click could start another one.
  publishButton_->setEnabled(m.publishEnabled && !m.isPublishing);
  refreshing_ = false;
}

// Moves the focus to the field the model names by its rule. Other names are ignored, as is a
// request while the window is not visible.
void PublishDialog::Focus(std::string_view field) {
  if (!isVisible()) return;
  if (field == PublishDialogModel::kTitle.name) titleEdit_->setFocus();
  if (field == PublishDialogModel::kOutputFolder.name) outputFolderEdit_->setFocus();
}

// Esc arrives here. Until the model has agreed to close, the key only asks it to cancel, so a run
// in progress does not lose its window.
void PublishDialog::reject() {
  if (done_) {
    QDialog::reject();
    return;
  }
  model_->Cancel();
}

void PublishDialog::closeEvent(QCloseEvent* event) {
  if (done_) {
    QDialog::closeEvent(event);
    return;
  }
  // The close request is refused first. If Cancel decides to close, it does so through the view's
  // close callback, which ends the dialog itself.
  event->ignore();
  model_->Cancel();
}

// ---- The LMS dialog -------------------------------------------------------------------

LmsDialog::LmsDialog(LmsDialogModel& model, int lmsIndex, QWidget* owner)
    : QDialog(owner), model_(model), fields_(this, [this] { fields_.Refresh(); }) {
  setObjectName("lmsDialog");
  setWindowTitle(tr("LMS Metadata"));
  // The model is brought to the requested LMS before any widget reads it. The same pair of SetType
  // and Show runs again when the author picks another standard.
  model_.Open();
  model_.SetType(lmsIndex);
  model_.Show();

  auto* outer = new QVBoxLayout(this);
  auto* banner = new WizardBanner(WizardBanner::Size::kLarge, this);
  banner->SetVariable("vTitle", S(tr("E-learning Options")));
  banner->SetVariable("vInstructions", "");
  banner->SetVariable("hideSteps", "1");
  outer->addWidget(banner);
  auto* tabs = new QTabWidget(this);
  outer->addWidget(tabs, 1);

  using M = LmsDialogModel;
  LmsDialogModel& m = model_;
  auto* reporting = new QWidget(tabs);
  auto* rep = new QVBoxLayout(reporting);
  auto* typeRow = new QFormLayout;
  standardList_ = new QComboBox(reporting);
  standardList_->setObjectName("standardList");
  typeRow->addRow(tr("LMS:"), standardList_);
  rep->addLayout(typeRow);

  scormCourse_ = new QGroupBox(tr("LMS Course Information"), reporting);
  auto* sc = new QFormLayout(scormCourse_);
  // A group's text fields, a row each.
  auto rows = [&](QFormLayout* form, std::initializer_list<TextField<M>> fields) {
    // The order in the list is the order of the rows. The temporary descriptions may go
    // afterwards, as the getters and setters keep copies of the member pointers.
    for (const TextField<M>& f : fields) fields_.Row(form, f.rule, f.Getter(m), f.Setter(m));
  };
  rows(sc, {{M::kTitle, &M::title, &M::SetTitle},
            {M::kDescription, &M::description, &M::SetDescription},
            {M::kId, &M::id, &M::SetId},
            {M::kVersion, &M::version, &M::SetVersion},
            {M::kDuration, &M::duration, &M::SetDuration},
            {M::kSubject, &M::subject, &M::SetSubject}});
  // The edit is found by its rule's name, which the binder uses as its object name. This must
  // follow the rows call above, because findChild returns null for a field not yet added.
  scormCourse_->findChild<QLineEdit*>(Q(M::kDuration.name))->setPlaceholderText(tr("hh:mm:ss"));
  rep->addWidget(scormCourse_);
  scormLesson_ = new QGroupBox(tr("LMS Lesson SCORM Information"), reporting);
  auto* sl = new QFormLayout(scormLesson_);
  rows(sl, {{M::kScoTitle, &M::scoTitle, &M::SetScoTitle}, {M::kScoId, &M::scoId, &M::SetScoId}});
  rep->addWidget(scormLesson_);
  aiccCourse_ = new QGroupBox(tr("LMS Course Information"), reporting);
  auto* ac = new QFormLayout(aiccCourse_);
  rows(ac, {{M::kAiccTitle, &M::aiccTitle, &M::SetAiccTitle},
            {M::kAiccDescription, &M::aiccDescription, &M::SetAiccDescription},
            {M::kAiccId, &M::aiccId, &M::SetAiccId},
            {M::kAiccCreator, &M::aiccCreator, &M::SetAiccCreator},
            {M::kAiccUrl, &M::aiccUrl, &M::SetAiccUrl}});
  rep->addWidget(aiccCourse_);
  auto* reportGroup = new QGroupBox(tr("LMS Reporting"), reporting);
  auto* rg = new QFormLayout(reportGroup);
  reportingList_ = new QComboBox(reportGroup);
  reportingList_->setObjectName("reportingList");
  rg->addRow(tr("Report status to LMS as:"), reportingList_);
  rep->addWidget(reportGroup);
  rep->addStretch();
  tabs->addTab(reporting, tr("Reporting"));

  auto* tracking = new QWidget(tabs);
  auto* tl = new QVBoxLayout(tracking);
  tl->addWidget(new QLabel(tr("You can track progress and completion in two ways:"), tracking));
  trackSlidesOption_ = new QRadioButton(tr("Track using number of slides viewed"), tracking);
  trackSlidesOption_->setObjectName("trackSlidesOption");
  tl->addWidget(trackSlidesOption_);
  auto* countRow = new QHBoxLayout;
  countRow->addWidget(new QLabel(tr("Minimum number of slides viewed to complete:"), tracking));
  slideCountList_ = new QComboBox(tracking);
  slideCountList_->setObjectName("slideCountList");
  countRow->addWidget(slideCountList_);
  countRow->addWidget(new QLabel(tr("of"), tracking));
  totalSlidesLabel_ = new QLabel(tracking);
  totalSlidesLabel_->setObjectName("totalSlidesLabel");
  countRow->addWidget(totalSlidesLabel_);
  countRow->addStretch();
  tl->addLayout(countRow);
  trackQuizOption_ = new QRadioButton(tr("Track using quiz results"), tracking);
  trackQuizOption_->setObjectName("trackQuizOption");
  tl->addWidget(trackQuizOption_);
  auto* quiz = new QFormLayout;
  trackedList_ = new QComboBox(tracking);
  trackedList_->setObjectName("trackedList");
  quiz->addRow(tr("Which quiz:"), trackedList_);
  passingScoreLabel_ = new QLabel(tracking);
  passingScoreLabel_->setObjectName("passingScoreLabel");
  quiz->addRow(tr("Passing score:"), passingScoreLabel_);
  tl->addLayout(quiz);
  tl->addStretch();
  tabs->addTab(tracking, tr("Tracking"));

  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  box->button(QDialogButtonBox::Ok)->setObjectName("okButton");
  box->button(QDialogButtonBox::Cancel)->setObjectName("cancelButton");
  outer->addWidget(box);
  connect(box, &QDialogButtonBox::accepted, this, &LmsDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &LmsDialog::reject);

  // The author's acts on the lists and options.
  connect(standardList_, &QComboBox::currentIndexChanged, this, [this](int i) {
    // A refill in Refresh also fires this signal, and setting the type from it would change the
    // model in the middle of being shown.
    if (refreshing_) return;
    model_.SetType(i);
    model_.Show();
    Refresh();
  });
  connect(reportingList_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!refreshing_) model_.SelectReporting(i);
  });
  connect(slideCountList_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!refreshing_) model_.SelectSlideCount(i);
  });
  connect(trackedList_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (refreshing_) return;
    model_.SelectTracked(i);
    // The passing score and the enabled states depend on the model, so they are shown again after
    // the quiz has changed.
    Refresh();
  });
  connect(trackSlidesOption_, &QRadioButton::clicked, this, [this] {
    model_.SetTrackByQuiz(false);
    Refresh();
  });
  connect(trackQuizOption_, &QRadioButton::clicked, this, [this] {
    model_.SetTrackByQuiz(true);
    Refresh();
  });
  // The first filling goes through Refresh although the lists are already connected: refreshing_
  // is set meanwhile, so the model keeps its own selections.
  Refresh();
  resize(560, 640);
}

void LmsDialog::Refresh() {
  refreshing_ = true;
  const LmsDialogModel& m = model_;
  FillCombo(*standardList_, m.types);
  FillCombo(*reportingList_, m.reporting);
  FillCombo(*slideCountList_, m.slideCount);
  FillCombo(*trackedList_, m.tracked);
  // Must come after FillCombo, which has just set the enabled state from the list; trackedEnabled
  // has the last word.
  trackedList_->setEnabled(m.trackedEnabled);
  trackQuizOption_->setEnabled(m.quizOptionEnabled);
  trackQuizOption_->setChecked(m.trackByQuiz);
  trackSlidesOption_->setChecked(!m.trackByQuiz);
  scormCourse_->setVisible(m.scormGroupsVisible);
  scormLesson_->setVisible(m.scormGroupsVisible);
  aiccCourse_->setVisible(m.aiccGroupVisible);
  fields_.Refresh();
  totalSlidesLabel_->setText(QString::number(m.totalSlides));
  // The score is text in the model, so 80 is shown as 80%.
  passingScoreLabel_->setText(Q(m.score) + "%");
  refreshing_ = false;
}

void LmsDialog::accept() {
  // The model is told before the dialog closes, because EditLms reads chosen and the type index
  // from it as soon as exec returns.
  model_.Ok();
  QDialog::accept();
}

// The Cancel button, Esc and closing the window all end here, so the model hears of each of them.
void LmsDialog::reject() {
  model_.Cancel();
  QDialog::reject();
}

// ---- The FTP dialog -------------------------------------------------------------------

FtpDialog::FtpDialog(FtpDialogModel& model, QWidget* owner)
    : QDialog(owner), model_(model), fields_(this, [] {}) {
  setObjectName("ftpDialog");
  setWindowTitle(tr("FTP Information"));
  auto* outer = new QVBoxLayout(this);
  auto* banner = new WizardBanner(WizardBanner::Size::kSmall, this);
  banner->SetVariable("vTitle", S(tr("FTP")));
  banner->SetVariable("vInstructions", S(tr("Enter FTP server information")));
  banner->SetVariable("hideSteps", "1");
  outer->addWidget(banner);
  using M = FtpDialogModel;
  FtpDialogModel& m = model_;
  auto* grid = new QGridLayout;
  auto field = [&](int row, int column, const TextField<M>& f) {
    // The label takes the given column and the edit the next one. Port at 1, 0 has its edit in
    // column 1, and the initial folder at 1, 2 has its edit in column 3. The host's edit spans 3
    // columns, 1 to 3, so it lines up with both.
    grid->addWidget(new QLabel(fields_.Caption(f.rule), this), row, column);
    QLineEdit* e = fields_.Bind(new QLineEdit(this), f.rule, f.Getter(m), f.Setter(m));
    grid->addWidget(e, row, column + 1, 1, column == 0 && row == 0 ? 3 : 1);
    return e;
  };
  field(0, 0, {M::kHost, &M::host, &M::SetHost});
  field(1, 0, {M::kPort, &M::port, &M::SetPort});
  field(1, 2, {M::kInitialDir, &M::initialDir, &M::SetInitialDir});
  field(2, 0, {M::kUser, &M::user, &M::SetUser});
  // Only the display is masked; the typed text reaches the model's setter like any other field.
  field(2, 2, {M::kPassword, &M::password, &M::SetPassword})->setEchoMode(QLineEdit::Password);
  // Loads the values after all fields are bound. The binder's callback is empty here, so typing in
  // one field does not show the others again.
  fields_.Refresh();
  outer->addLayout(grid);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  box->button(QDialogButtonBox::Ok)->setObjectName("okButton");
  box->button(QDialogButtonBox::Cancel)->setObjectName("cancelButton");
  outer->addWidget(box);
  connect(box, &QDialogButtonBox::accepted, this, &FtpDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &FtpDialog::reject);
}

void FtpDialog::accept() {
  // When the model refuses the input, the dialog stays open and the focus goes to the field the
  // model names. This works because the edits carry their rules' names as object names; an unknown
  // name leaves the focus where it is.
  if (model_.Ok()) {
    QDialog::accept();
    return;
  }
  if (QWidget* f = findChild<QWidget*>(QString::fromStdString(model_.focusField))) f->setFocus();
}

// ---- Host binding ---------------------------------------------------------------------

void HostPropertyDialogs::EditTemplate(const std::string& templateName) {
  // The editor in publish mode opens the row's template (not the deck's
  // tagged one), saves its changes when closed and stores LastUsedTemplate.
  host_.gPublishModeTemplate = templateName;
  host_.OpenDialog(dialog::kTemplateEditor);
  // Cleared as soon as the call returns, so that a later opening of the editor does not take this
  // template for its own.
  host_.gPublishModeTemplate.reset();
}

// Library and Options writes SelectedPresenterGUID / SelectedLogoGUID itself.
void HostPropertyDialogs::ChoosePresenter(const std::string& presenterGuid) {
  // A GUID of "-1" is passed on as an empty string, any other as it stands.
  library::ShowLibraryOptions(host_, library::kPresentersPage,
                              presenterGuid == "-1" ? std::string() : presenterGuid);
}

void HostPropertyDialogs::ChooseLogo(const std::string& logoFileName) {
  library::ShowLibraryOptions(host_, library::kLogosPage, logoFileName);
}

// The registered function runs at each opening and reads the host anew, so the dialog gets the
// application, settings and library of that moment. It returns false when no dialog could be shown
// and true after it was, whether the author published or cancelled.
void RegisterPublishDialog(Host& host) {
  host.RegisterDialog(dialog::kPublish, [](Host& h) {
    // Lives on the stack until exec has returned. It must be declared before the dialog, whose
    // services hold a pointer to it.
    HostPropertyDialogs properties(h);
    PublishServices s;
    s.app = h.gPPTApp;
    s.settings = &h.Settings();
    s.prompter = &h.Prompter();
    s.library = h.library;
    s.properties = &properties;
    try {
      // Asking the application for its presentation can throw. That case is traced and treated
      // like having no presentation: the window does not open.
      if (!s.app || !s.app->ActivePresentation()) return false;
    } catch (const std::exception& e) {
      plx::Trace("Publish: no presentation: " + std::string(e.what()));
      return false;
    }
    PublishDialog dialog(s, QApplication::activeWindow());
    // Blocks until the dialog is closed, which keeps the local services valid for the whole
    // session.
    dialog.exec();
    return true;
  });
}

}  // namespace authoring::publish
