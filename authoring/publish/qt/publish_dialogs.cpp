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
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "authoring/library/qt/library_options_dialog.h"
#include "localres/client.h"
#include "localres/qt/picture.h"
#include "platform/base/names.h"
#include "platform/base/trace.h"
#include "platform/ui/qt/strings.h"

namespace authoring::publish {

namespace {

const std::array<const char*, kPublishTypeCount> kTypeNames = {
    "Web", "LMS", "CD", "Tessaly Online", "Word", "Project"};
// Each type's picture from the localisation library.
const std::array<std::int16_t, kPublishTypeCount> kTypePictures = {
    localres::kIconWeb,        localres::kIconCheckList,       localres::kIconCd,
    localres::kIconFlashMovie, localres::kIconDocumentPicture, localres::kIconZip};
const std::array<const char*, kRowCount> kRowLabels = {
    "Player template:", "Presenter:", "Logo:", "LMS:", "Output type:"};

using plx::qt::Q;
using plx::qt::S;

void FillCombo(QComboBox& combo, const ListState& l) {
  QStringList items;
  for (const std::string& s : l.items) items << Q(s);
  QStringList shown;
  for (int i = 0; i < combo.count(); ++i) shown << combo.itemText(i);
  if (shown != items) {
    combo.clear();
    combo.addItems(items);
  }
  combo.setCurrentIndex(l.index);
  combo.setEnabled(l.enabled);
}

// The logo as a picture the dialog can show; none for a file that is no
// picture, is too large or is not a regular file.
QPixmap LoadLogo(const std::filesystem::path& file) {
  std::error_code ec;
  if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return {};
  QImageReader reader(QString::fromStdString(file.string()));
  const QSize size = reader.size();
  if (!size.isValid() || 1LL * size.width() * size.height() > kMostLogoPixels) return {};
  return QPixmap::fromImage(reader.read());
}

}  // namespace

// ---- The progress panel as the engine's progress sink ---------------------------

class PublishDialog::Progress final : public plx::BasicProgress {
 public:
  explicit Progress(PublishDialog& d) : d_(d) {}
  void DoEvents() override {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    plx::BasicProgress::DoEvents();
  }

 protected:
  void OnBar(std::string_view bar, long long value, long long max) override {
    QProgressBar* b = bar == "prgOverAll" ? d_.prgOverAll_
                      : bar == "prgMinor" ? d_.prgMinor_
                                          : nullptr;
    if (!b) return;
    b->setMaximum(static_cast<int>(std::max(1LL, max)));
    b->setValue(static_cast<int>(value));
  }
  void OnText(std::string_view label, std::string_view text) override {
    QLabel* l = label == "lblOverall" ? d_.lblOverall_
                : label == "lblMinor" ? d_.lblMinor_
                                      : nullptr;
    if (l) l->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  }

 private:
  PublishDialog& d_;
};

// The LMS and FTP dialogs opened modally over the Publish dialog.
class PublishDialog::Satellites final : public SatelliteDialogs {
 public:
  Satellites(PublishDialog& d, plx::SecretStore* secrets) : d_(d), secrets_(secrets) {}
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
    FtpDialogModel m(d_.model_->Settings(), secrets_ ? *secrets_ : plx::DefaultSecretStore(),
                     d_.model_->Prompter());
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
  setObjectName("frmPublish");
  setWindowTitle("Publish");
  progress_ = std::make_unique<Progress>(*this);
  satellites_ = std::make_unique<Satellites>(*this, services.secrets);
  if (!services.satellites) services.satellites = satellites_.get();
  model_ = std::make_unique<PublishDialogModel>(std::move(services));
  Build();
  PublishView v;
  v.changed = [this] { Refresh(); };
  v.focus = [this](std::string_view f) { Focus(f); };
  v.close = [this] {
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
  model_->Restore();
  Refresh();
}

PublishDialog::~PublishDialog() = default;

void PublishDialog::Build() {
  auto* outer = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  types_ = new QButtonGroup(this);
  types_->setExclusive(true);
  const std::shared_ptr<localres::IResourceClass> pictures = localres::OpenResources();
  for (int i = 0; i < kPublishTypeCount; ++i) {
    auto* b = new QPushButton(kTypeNames[i], this);
    b->setIcon(localres::PictureIcon(pictures.get(), kTypePictures[i]));
    b->setIconSize(QSize(32, 32));
    b->setObjectName(QString("cmdMap%1").arg(i));
    b->setCheckable(true);
    b->setMinimumSize(190, 54);
    b->setStyleSheet(
        "QPushButton{text-align:left;padding-left:14px;font-weight:bold}"
        "QPushButton:hover{background:#dde8f6}"
        "QPushButton:checked{background:#2f5d9a;color:white}");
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
  page_ = new QWidget(pages_);
  page_->setObjectName("pictMain");
  auto* pageLayout = new QVBoxLayout(page_);
  location_ = new QGroupBox("Publish Location", page_);
  location_->setObjectName("pictLocation");
  auto* loc = new QGridLayout(location_);
  optFolder_ = new QRadioButton("Folder", location_);
  optFolder_->setObjectName("optFolder");
  optFtp_ = new QRadioButton("FTP", location_);
  optFtp_->setObjectName("optFTP");
  cmdFtp_ = new QPushButton("...", location_);
  cmdFtp_->setObjectName("cmdFTP");
  txtOutputFolder_ = new QLineEdit(location_);
  txtOutputFolder_->setObjectName("txtOutputFolder");
  cmdBrowse_ = new QPushButton("...", location_);
  cmdBrowse_->setObjectName("cmdBrowse");
  loc->addWidget(optFolder_, 0, 0);
  loc->addWidget(optFtp_, 0, 1);
  loc->addWidget(cmdFtp_, 0, 2);
  loc->addWidget(new QLabel("Folder", location_), 1, 0);
  loc->addWidget(txtOutputFolder_, 1, 1);
  loc->addWidget(cmdBrowse_, 1, 2);
  pageLayout->addWidget(location_);
  connect(optFolder_, &QRadioButton::clicked, this, [this] { model_->SetFolderMode(true); });
  connect(optFtp_, &QRadioButton::clicked, this, [this] { model_->SetFolderMode(false); });
  connect(cmdFtp_, &QPushButton::clicked, this, [this] { model_->PressFtp(); });
  connect(cmdBrowse_, &QPushButton::clicked, this, [this] { model_->Browse(); });
  connect(txtOutputFolder_, &QLineEdit::textEdited, this,
          [this](const QString& t) { model_->SetOutputFolder(S(t)); });

  auto* props = new QGroupBox("Properties", page_);
  props->setObjectName("pictProp");
  auto* grid = new QGridLayout(props);
  auto* lblTitle = new QLabel("Published &title:", props);
  txtTitle_ = new QLineEdit(props);
  txtTitle_->setObjectName("txtTitle");
  lblTitle->setBuddy(txtTitle_);
  grid->addWidget(lblTitle, 0, 0);
  grid->addWidget(txtTitle_, 0, 1, 1, 2);
  connect(txtTitle_, &QLineEdit::textEdited, this,
          [this](const QString& t) { model_->SetTitle(S(t)); });
  for (int r = 0; r < kRowCount; ++r) {
    lblProp_[r] = new QLabel(kRowLabels[r], props);
    lblProp_[r]->setObjectName(QString("lblProp%1").arg(r));
    cmbProperty_[r] = new QComboBox(props);
    cmbProperty_[r]->setObjectName(QString("cmbProperty%1").arg(r));
    grid->addWidget(lblProp_[r], r + 1, 0);
    grid->addWidget(cmbProperty_[r], r + 1, 1);
    connect(cmbProperty_[r], &QComboBox::currentIndexChanged, this, [this, r](int i) {
      if (!refreshing_) model_->SelectProperty(r, i);
    });
    if (r < 4) {
      cmdProp_[r] = new QPushButton(r == kLmsRow ? "Reporting and Tracking..." : "...", props);
      cmdProp_[r]->setObjectName(QString("cmdProp%1").arg(r));
      grid->addWidget(cmdProp_[r], r + 1, 2);
      connect(cmdProp_[r], &QPushButton::clicked, this, [this, r] { model_->PressProperty(r); });
    }
  }
  grid->setColumnStretch(1, 1);
  pageLayout->addWidget(props);

  auto* options = new QGroupBox("Output Options", page_);
  options->setObjectName("pictOptions");
  auto* opt = new QHBoxLayout(options);
  chkSend_[0] = new QCheckBox("Zip", options);
  chkSend_[0]->setObjectName("chkSend0");
  chkSend_[1] = new QCheckBox("Email", options);
  chkSend_[1]->setObjectName("chkSend1");
  chkAutorun_ = new QCheckBox("Create autorun files", options);
  chkAutorun_->setObjectName("chkAutorun");
  chkIncludeWav_ = new QCheckBox("Include .WAV files", options);
  chkIncludeWav_->setObjectName("chkIncludeWAV");
  chkSend_[0]->setIcon(localres::PictureIcon(pictures.get(), localres::kIconZip));
  chkSend_[1]->setIcon(localres::PictureIcon(pictures.get(), localres::kIconEmail));
  for (QCheckBox* c : {chkSend_[0], chkSend_[1], chkAutorun_, chkIncludeWav_}) opt->addWidget(c);
  opt->addStretch();
  pageLayout->addWidget(options);
  connect(chkSend_[0], &QCheckBox::clicked, this, [this](bool v) {
    model_->SetZip(v);
    Refresh();
  });
  connect(chkSend_[1], &QCheckBox::clicked, this, [this](bool v) {
    model_->SetEmail(v);
    Refresh();
  });
  connect(chkAutorun_, &QCheckBox::clicked, this, [this](bool v) { model_->SetAutorun(v); });
  connect(chkIncludeWav_, &QCheckBox::clicked, this, [this](bool v) { model_->SetIncludeWav(v); });
  imgNewPlayerLogo_ = new QLabel(page_);
  imgNewPlayerLogo_->setObjectName("imgNewPlayerLogo");
  imgNewPlayerLogo_->hide();
  pageLayout->addStretch();
  pages_->addWidget(page_);

  // The online-service notice.
  online_ = new QWidget(pages_);
  online_->setObjectName("pictOnline");
  auto* on = new QVBoxLayout(online_);
  auto* notice = new QLabel(
      "Tessaly Online is coming soon. Fully integrated hosting, tracking and reporting for your "
      "presentations, e-learning courses, quizzes and surveys.",
      online_);
  notice->setObjectName("lblOnline");
  notice->setWordWrap(true);
  auto* learn = new QPushButton("Learn More...", online_);
  learn->setObjectName("cmdLearn");
  on->addWidget(notice);
  on->addWidget(learn, 0, Qt::AlignLeft);
  on->addStretch();
  connect(learn, &QPushButton::clicked, this, [this] { model_->LearnMore(); });
  pages_->addWidget(online_);

  // The progress panel.
  progressPanel_ = new QWidget(pages_);
  progressPanel_->setObjectName("pictProgress");
  auto* pr = new QVBoxLayout(progressPanel_);
  lblOverall_ = new QLabel("...", progressPanel_);
  lblOverall_->setObjectName("lblOverall");
  prgOverAll_ = new QProgressBar(progressPanel_);
  prgOverAll_->setObjectName("prgOverAll");
  lblMinor_ = new QLabel("...", progressPanel_);
  lblMinor_->setObjectName("lblMinor");
  prgMinor_ = new QProgressBar(progressPanel_);
  prgMinor_->setObjectName("prgMinor");
  lblAbort_ = new QLabel("Aborting publish. Please wait...", progressPanel_);
  lblAbort_->setObjectName("lblAbort");
  prgAbort_ = new QProgressBar(progressPanel_);
  prgAbort_->setObjectName("prgAbort");
  prgAbort_->setMaximum(2);
  prgAbort_->setValue(1);
  for (QWidget* w : std::initializer_list<QWidget*>{lblOverall_, prgOverAll_, lblMinor_, prgMinor_,
                                                    lblAbort_, prgAbort_})
    pr->addWidget(w);
  pr->addStretch();
  pages_->addWidget(progressPanel_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  cmdPublish_ = new QPushButton("Publish", this);
  cmdPublish_->setObjectName("cmdPublish");
  cmdPublish_->setDefault(true);
  cmdCancel_ = new QPushButton("Cancel", this);
  cmdCancel_->setObjectName("cmdCancel");
  buttons->addWidget(cmdPublish_);
  buttons->addWidget(cmdCancel_);
  right->addLayout(buttons);
  outer->addLayout(right, 1);
  connect(cmdPublish_, &QPushButton::clicked, this, [this] {
    model_->SetTitle(S(txtTitle_->text()));
    model_->SetOutputFolder(S(txtOutputFolder_->text()));
    model_->Publish();
    if (!done_) Refresh();
  });
  connect(cmdCancel_, &QPushButton::clicked, this, [this] { model_->Cancel(); });
  resize(900, 560);
}

void PublishDialog::Refresh() {
  if (refreshing_) return;
  refreshing_ = true;
  const PublishDialogModel& m = *model_;
  const int type = m.selectedPublishType;
  if (type >= 0 && types_->button(type)) types_->button(type)->setChecked(true);
  for (QAbstractButton* b : types_->buttons()) b->setEnabled(!m.isPublishing);
  banner_->SetVariable("vTitle", type >= 0 ? kTypeNames[type] : "Publish");
  banner_->SetVariable("vInstructions", "Choose what to publish and where.");
  pages_->setCurrentWidget(m.progressVisible ? progressPanel_ : m.pageVisible ? page_ : online_);
  location_->setVisible(m.pageVisible);
  optFolder_->setChecked(m.folderMode);
  optFtp_->setChecked(!m.folderMode);
  for (QWidget* w : std::initializer_list<QWidget*>{optFolder_, optFtp_, cmdFtp_})
    w->setVisible(m.locationVisible);
  if (txtOutputFolder_->text().toStdString() != m.outputFolder)
    txtOutputFolder_->setText(Q(m.outputFolder));
  if (txtTitle_->text().toStdString() != m.title) txtTitle_->setText(Q(m.title));
  for (int r = 0; r < kRowCount; ++r) {
    FillCombo(*cmbProperty_[r], m.lists[r]);
    lblProp_[r]->setVisible(m.lists[r].visible);
    cmbProperty_[r]->setVisible(m.lists[r].visible);
    if (r < 4) cmdProp_[r]->setVisible(m.lists[r].visible);
  }
  auto check = [](QCheckBox* c, const CheckState& s) {
    c->setChecked(s.checked);
    c->setVisible(s.visible);
    c->setEnabled(s.enabled);
  };
  check(chkSend_[0], m.zip);
  check(chkSend_[1], m.email);
  check(chkAutorun_, m.autorun);
  check(chkIncludeWav_, m.includeWav);
  const QPixmap logo = LoadLogo(m.logoPicture);
  imgNewPlayerLogo_->setPixmap(logo);
  imgNewPlayerLogo_->resize(logo.size());
  for (QWidget* w : std::initializer_list<QWidget*>{lblOverall_, prgOverAll_, lblMinor_, prgMinor_})
    w->setVisible(!m.abortVisible);
  lblAbort_->setVisible(m.abortVisible);
  prgAbort_->setVisible(m.abortVisible);
  cmdPublish_->setEnabled(m.publishEnabled && !m.isPublishing);
  refreshing_ = false;
}

void PublishDialog::Focus(std::string_view field) {
  if (!isVisible()) return;
  if (field == "txtTitle") txtTitle_->setFocus();
  if (field == "txtOutputFolder") txtOutputFolder_->setFocus();
}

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
  event->ignore();
  model_->Cancel();
}

// ---- The LMS dialog -------------------------------------------------------------------

LmsDialog::LmsDialog(LmsDialogModel& model, int lmsIndex, QWidget* owner)
    : QDialog(owner), model_(model) {
  setObjectName("frmLMS");
  setWindowTitle("LMS Metadata");
  model_.Open();
  model_.SetType(lmsIndex);
  model_.Show();

  auto* outer = new QVBoxLayout(this);
  auto* banner = new WizardBanner(WizardBanner::Size::kLarge, this);
  banner->SetVariable("vTitle", "E-learning Options");
  banner->SetVariable("vInstructions", "");
  banner->SetVariable("hideSteps", "1");
  outer->addWidget(banner);
  auto* tabs = new QTabWidget(this);
  outer->addWidget(tabs, 1);

  auto line = [this](const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
  };
  auto* reporting = new QWidget(tabs);
  auto* rep = new QVBoxLayout(reporting);
  auto* typeRow = new QFormLayout;
  cmbLMSType_ = new QComboBox(reporting);
  cmbLMSType_->setObjectName("cmbLMSType");
  typeRow->addRow("LMS:", cmbLMSType_);
  rep->addLayout(typeRow);

  scormCourse_ = new QGroupBox("LMS Course Information", reporting);
  auto* sc = new QFormLayout(scormCourse_);
  txtTitle_ = line("txtTitle", scormCourse_);
  txtDesc_ = line("txtDesc", scormCourse_);
  txtDesc_->setMaxLength(500);
  txtID_ = line("txtID", scormCourse_);
  txtVersion_ = line("txtVersion", scormCourse_);
  txtVersion_->setMaxLength(6);
  txtVersion_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), this));
  txtDuration_ = line("txtDuration", scormCourse_);
  txtDuration_->setMaxLength(8);
  txtDuration_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9:]*"), this));
  txtDuration_->setPlaceholderText("hh:mm:ss");
  txtSubject_ = line("txtSubject", scormCourse_);
  txtSubject_->setMaxLength(500);
  sc->addRow("Title:", txtTitle_);
  sc->addRow("Description:", txtDesc_);
  sc->addRow("Identifier:", txtID_);
  sc->addRow("Version:", txtVersion_);
  sc->addRow("Duration:", txtDuration_);
  sc->addRow("Keywords:", txtSubject_);
  rep->addWidget(scormCourse_);
  scormLesson_ = new QGroupBox("LMS Lesson SCORM Information", reporting);
  auto* sl = new QFormLayout(scormLesson_);
  txtSCORMInfo_ = line("txtSCORMInfo", scormLesson_);
  txtSCORMID_ = line("txtSCORMID", scormLesson_);
  txtSCORMID_->setMaxLength(500);
  sl->addRow("Title:", txtSCORMInfo_);
  sl->addRow("Identifier", txtSCORMID_);
  rep->addWidget(scormLesson_);
  aiccCourse_ = new QGroupBox("LMS Course Information", reporting);
  auto* ac = new QFormLayout(aiccCourse_);
  txtLMSAICCTitle_ = line("txtLMSAICCTitle", aiccCourse_);
  txtLMSAICCDesc_ = line("txtLMSAICCDesc", aiccCourse_);
  txtLMSAICCDesc_->setMaxLength(500);
  txtLMSAICCID_ = line("txtLMSAICCID", aiccCourse_);
  txtLMSAICCCreator_ = line("txtLMSAICCCreator", aiccCourse_);
  txtLMSAICCURL_ = line("txtLMSAICCURL", aiccCourse_);
  ac->addRow("Title:", txtLMSAICCTitle_);
  ac->addRow("Description:", txtLMSAICCDesc_);
  ac->addRow("Identifier:", txtLMSAICCID_);
  ac->addRow("Creator:", txtLMSAICCCreator_);
  ac->addRow("Filename(URL):", txtLMSAICCURL_);
  rep->addWidget(aiccCourse_);
  auto* reportGroup = new QGroupBox("LMS Reporting", reporting);
  auto* rg = new QFormLayout(reportGroup);
  cmbLMS_ = new QComboBox(reportGroup);
  cmbLMS_->setObjectName("cmbLMS");
  rg->addRow("Report status to LMS as:", cmbLMS_);
  rep->addWidget(reportGroup);
  rep->addStretch();
  tabs->addTab(reporting, "Reporting");

  auto* tracking = new QWidget(tabs);
  auto* tr = new QVBoxLayout(tracking);
  tr->addWidget(new QLabel("You can track progress and completion in two ways:", tracking));
  optTrackSlides_ = new QRadioButton("Track using number of slides viewed", tracking);
  optTrackSlides_->setObjectName("optTrack0");
  tr->addWidget(optTrackSlides_);
  auto* countRow = new QHBoxLayout;
  countRow->addWidget(new QLabel("Minimum number of slides viewed to complete:", tracking));
  cmbLMSSlideCount_ = new QComboBox(tracking);
  cmbLMSSlideCount_->setObjectName("cmbLMSSlideCount");
  countRow->addWidget(cmbLMSSlideCount_);
  countRow->addWidget(new QLabel("of", tracking));
  lblTotalSlides_ = new QLabel(tracking);
  lblTotalSlides_->setObjectName("lblTotalSlides");
  countRow->addWidget(lblTotalSlides_);
  countRow->addStretch();
  tr->addLayout(countRow);
  optTrackQuiz_ = new QRadioButton("Track using quiz results", tracking);
  optTrackQuiz_->setObjectName("optTrack1");
  tr->addWidget(optTrackQuiz_);
  auto* quiz = new QFormLayout;
  cmbLMSSelect_ = new QComboBox(tracking);
  cmbLMSSelect_->setObjectName("cmbLMSSelect");
  quiz->addRow("Which quiz:", cmbLMSSelect_);
  lblPassing_ = new QLabel(tracking);
  lblPassing_->setObjectName("lblPassing");
  quiz->addRow("Passing score:", lblPassing_);
  tr->addLayout(quiz);
  tr->addStretch();
  tabs->addTab(tracking, "Tracking");

  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  box->button(QDialogButtonBox::Ok)->setObjectName("cmdOK");
  box->button(QDialogButtonBox::Cancel)->setObjectName("cmdCancel");
  outer->addWidget(box);
  connect(box, &QDialogButtonBox::accepted, this, &LmsDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &LmsDialog::reject);

  // The author's edits into the model.
  auto text = [this](QLineEdit* e, auto apply) {
    connect(e, &QLineEdit::textEdited, this, [this, apply](const QString& t) {
      apply(t.toStdString());
      Refresh();
    });
  };
  text(txtTitle_, [this](std::string v) { model_.title = v; });
  text(txtDesc_, [this](std::string v) { model_.description = v; });
  text(txtID_, [this](std::string v) { model_.SetId(v); });
  text(txtVersion_, [this](std::string v) { model_.SetVersion(v); });
  text(txtDuration_, [this](std::string v) { model_.SetDuration(v); });
  text(txtSubject_, [this](std::string v) { model_.subject = v; });
  text(txtSCORMInfo_, [this](std::string v) { model_.scoTitle = v; });
  text(txtSCORMID_, [this](std::string v) { model_.SetScoId(v); });
  text(txtLMSAICCTitle_, [this](std::string v) { model_.aiccTitle = v; });
  text(txtLMSAICCDesc_, [this](std::string v) { model_.aiccDescription = v; });
  text(txtLMSAICCID_, [this](std::string v) { model_.SetAiccId(v); });
  text(txtLMSAICCCreator_, [this](std::string v) { model_.aiccCreator = v; });
  text(txtLMSAICCURL_, [this](std::string v) { model_.aiccUrl = v; });
  connect(cmbLMSType_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (refreshing_) return;
    model_.SetType(i);
    model_.Show();
    Refresh();
  });
  connect(cmbLMS_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!refreshing_) model_.SelectReporting(i);
  });
  connect(cmbLMSSlideCount_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!refreshing_) model_.SelectSlideCount(i);
  });
  connect(cmbLMSSelect_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (refreshing_) return;
    model_.SelectTracked(i);
    Refresh();
  });
  connect(optTrackSlides_, &QRadioButton::clicked, this, [this] {
    model_.SetTrackByQuiz(false);
    Refresh();
  });
  connect(optTrackQuiz_, &QRadioButton::clicked, this, [this] {
    model_.SetTrackByQuiz(true);
    Refresh();
  });
  Refresh();
  resize(560, 640);
}

void LmsDialog::Refresh() {
  refreshing_ = true;
  const LmsDialogModel& m = model_;
  FillCombo(*cmbLMSType_, m.types);
  FillCombo(*cmbLMS_, m.reporting);
  FillCombo(*cmbLMSSlideCount_, m.slideCount);
  FillCombo(*cmbLMSSelect_, m.tracked);
  cmbLMSSelect_->setEnabled(m.trackedEnabled);
  optTrackQuiz_->setEnabled(m.quizOptionEnabled);
  optTrackQuiz_->setChecked(m.trackByQuiz);
  optTrackSlides_->setChecked(!m.trackByQuiz);
  scormCourse_->setVisible(m.scormGroupsVisible);
  scormLesson_->setVisible(m.scormGroupsVisible);
  aiccCourse_->setVisible(m.aiccGroupVisible);
  auto set = [](QLineEdit* e, const std::string& v) {
    if (e->text().toStdString() != v) e->setText(Q(v));
  };
  set(txtTitle_, m.title);
  set(txtDesc_, m.description);
  set(txtID_, m.id);
  set(txtVersion_, m.version);
  set(txtDuration_, m.duration);
  set(txtSubject_, m.subject);
  set(txtSCORMInfo_, m.scoTitle);
  set(txtSCORMID_, m.scoId);
  set(txtLMSAICCTitle_, m.aiccTitle);
  set(txtLMSAICCDesc_, m.aiccDescription);
  set(txtLMSAICCID_, m.aiccId);
  set(txtLMSAICCCreator_, m.aiccCreator);
  set(txtLMSAICCURL_, m.aiccUrl);
  lblTotalSlides_->setText(QString::number(m.totalSlides));
  lblPassing_->setText(Q(m.score) + "%");
  refreshing_ = false;
}

void LmsDialog::accept() {
  model_.Ok();
  QDialog::accept();
}

void LmsDialog::reject() {
  model_.Cancel();
  QDialog::reject();
}

// ---- The FTP dialog -------------------------------------------------------------------

FtpDialog::FtpDialog(FtpDialogModel& model, QWidget* owner) : QDialog(owner), model_(model) {
  setObjectName("frmFTP");
  setWindowTitle("FTP Information");
  auto* outer = new QVBoxLayout(this);
  auto* banner = new WizardBanner(WizardBanner::Size::kSmall, this);
  banner->SetVariable("vTitle", "FTP");
  banner->SetVariable("vInstructions", "Enter FTP server information");
  banner->SetVariable("hideSteps", "1");
  outer->addWidget(banner);
  auto* grid = new QGridLayout;
  auto line = [this](const char* name, const std::string& value) {
    auto* e = new QLineEdit(Q(value), this);
    e->setObjectName(name);
    return e;
  };
  txtFTPHost_ = line("txtFTPHost", model_.host);
  txtFTPPort_ = line("txtFTPPort", model_.port);
  txtFTPUName_ = line("txtFTPUName", model_.user);
  txtFTPPwd_ = line("txtFTPPwd", model_.password);
  txtFTPPwd_->setEchoMode(QLineEdit::Password);
  txtFTPInitialDir_ = line("txtFTPInitialDir", model_.initialDir);
  grid->addWidget(new QLabel("Host:", this), 0, 0);
  grid->addWidget(txtFTPHost_, 0, 1, 1, 3);
  grid->addWidget(new QLabel("Port:", this), 1, 0);
  grid->addWidget(txtFTPPort_, 1, 1);
  grid->addWidget(new QLabel("Dir", this), 1, 2);
  grid->addWidget(txtFTPInitialDir_, 1, 3);
  grid->addWidget(new QLabel("Username:", this), 2, 0);
  grid->addWidget(txtFTPUName_, 2, 1);
  grid->addWidget(new QLabel("Password:", this), 2, 2);
  grid->addWidget(txtFTPPwd_, 2, 3);
  outer->addLayout(grid);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  box->button(QDialogButtonBox::Ok)->setObjectName("OKButton");
  box->button(QDialogButtonBox::Cancel)->setObjectName("CancelButton");
  outer->addWidget(box);
  connect(box, &QDialogButtonBox::accepted, this, &FtpDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &FtpDialog::reject);
}

void FtpDialog::accept() {
  model_.host = txtFTPHost_->text().toStdString();
  model_.port = txtFTPPort_->text().toStdString();
  model_.user = txtFTPUName_->text().toStdString();
  model_.password = txtFTPPwd_->text().toStdString();
  model_.initialDir = txtFTPInitialDir_->text().toStdString();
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
  host_.gPublishModeTemplate.reset();
}

// Library and Options writes SelectedPresenterGUID / SelectedLogoGUID itself.
void HostPropertyDialogs::ChoosePresenter(const std::string& presenterGuid) {
  library::ShowLibraryOptions(host_, library::kPresentersPage,
                              presenterGuid == "-1" ? std::string() : presenterGuid);
}

void HostPropertyDialogs::ChooseLogo(const std::string& logoFileName) {
  library::ShowLibraryOptions(host_, library::kLogosPage, logoFileName);
}

void RegisterPublishDialog(Host& host) {
  host.RegisterDialog(dialog::kPublish, [](Host& h) {
    HostPropertyDialogs properties(h);
    PublishServices s;
    s.app = h.gPPTApp;
    s.settings = &h.Settings();
    s.prompter = &h.Prompter();
    s.library = h.library;
    s.properties = &properties;
    try {
      if (!s.app || !s.app->ActivePresentation()) return false;
    } catch (const std::exception& e) {
      plx::Trace("Publish: no presentation: " + std::string(e.what()));
      return false;
    }
    PublishDialog dialog(s, QApplication::activeWindow());
    dialog.exec();
    return true;
  });
}

}  // namespace authoring::publish
