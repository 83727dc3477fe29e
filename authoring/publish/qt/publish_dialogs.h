// The Qt views of the Publish dialog (frmPublish), the LMS settings dialog
// (frmLMS) and the FTP settings dialog (frmFTP). They show their models'
// state and forward the author's acts; every rule lives in the models
// (authoring/publish/*_model.h).
//
// The Publish dialog: the six output types as buttons of an exclusive
// QButtonGroup on the left, a banner over a QStackedWidget whose pages are the
// type's page, the online-service notice and the progress page (the overall
// and minor bars and labels the engine's progress names prgOverAll, prgMinor,
// lblOverall and lblMinor; only Cancel is live in a run). The close box and
// Escape during a run ask the Cancel question. Text fields are bound through
// plx::qt::FormBinder from their models' TextRules; captions go through tr().
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <array>
#include <memory>

#include "authoring/core/host.h"
#include "authoring/core/widgets/widgets.h"
#include "authoring/publish/ftp_model.h"
#include "authoring/publish/lms_model.h"
#include "authoring/publish/publish_model.h"
#include "platform/ui/qt/form_fields.h"

namespace authoring::publish {

// The largest logo picture the dialog loads to show (pixels).
inline constexpr long long kMostLogoPixels = 4096LL * 4096LL;

class PublishDialog : public QDialog {
  Q_OBJECT
 public:
  // services.satellites empty: this dialog opens its own LMS and FTP dialogs.
  PublishDialog(PublishServices services, QWidget* owner = nullptr);
  ~PublishDialog() override;
  PublishDialogModel& Model() { return *model_; }

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  class Progress;
  class Satellites;
  void Build();
  void Refresh();
  void Focus(std::string_view field);

  std::unique_ptr<Progress> progress_;
  std::unique_ptr<Satellites> satellites_;
  std::unique_ptr<PublishDialogModel> model_;
  std::unique_ptr<plx::qt::FormBinder> fields_;
  bool refreshing_ = false;
  bool done_ = false;

  QButtonGroup* types_ = nullptr;
  WizardBanner* banner_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QWidget* typePage_ = nullptr;
  QWidget* onlinePage_ = nullptr;
  QWidget* progressPage_ = nullptr;
  QWidget* location_ = nullptr;
  QRadioButton* folderOption_ = nullptr;
  QRadioButton* ftpOption_ = nullptr;
  QLineEdit* outputFolderEdit_ = nullptr;
  QPushButton* browseButton_ = nullptr;
  QPushButton* ftpSettingsButton_ = nullptr;
  QLineEdit* titleEdit_ = nullptr;
  std::array<QLabel*, kRowCount> rowLabels_{};
  std::array<QComboBox*, kRowCount> rowLists_{};
  std::array<QPushButton*, 4> rowButtons_{};
  QCheckBox* zipBox_ = nullptr;
  QCheckBox* emailBox_ = nullptr;
  QCheckBox* autorunBox_ = nullptr;
  QCheckBox* includeWavBox_ = nullptr;
  QLabel* logoPicture_ = nullptr;
  QLabel* overallLabel_ = nullptr;
  QLabel* minorLabel_ = nullptr;
  QLabel* abortLabel_ = nullptr;
  QProgressBar* overallBar_ = nullptr;
  QProgressBar* minorBar_ = nullptr;
  QProgressBar* abortBar_ = nullptr;
  QPushButton* publishButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
};

class LmsDialog : public QDialog {
  Q_OBJECT
 public:
  // Opens the model (A), lays out the type (C) and fills the defaults (B).
  LmsDialog(LmsDialogModel& model, int lmsIndex, QWidget* owner = nullptr);
  LmsDialogModel& Model() { return model_; }

 protected:
  void accept() override;
  void reject() override;

 private:
  void Refresh();
  LmsDialogModel& model_;
  // The text fields; a typed text changes only its own field, so an edit
  // shows the fields again, not the whole dialog.
  plx::qt::FormBinder fields_;
  bool refreshing_ = false;
  QComboBox* standardList_ = nullptr;
  QComboBox* reportingList_ = nullptr;
  QComboBox* slideCountList_ = nullptr;
  QComboBox* trackedList_ = nullptr;
  QWidget* scormCourse_ = nullptr;
  QWidget* scormLesson_ = nullptr;
  QWidget* aiccCourse_ = nullptr;
  QRadioButton* trackSlidesOption_ = nullptr;
  QRadioButton* trackQuizOption_ = nullptr;
  QLabel* totalSlidesLabel_ = nullptr;
  QLabel* passingScoreLabel_ = nullptr;
};

class FtpDialog : public QDialog {
  Q_OBJECT
 public:
  FtpDialog(FtpDialogModel& model, QWidget* owner = nullptr);

 protected:
  void accept() override;

 private:
  FtpDialogModel& model_;
  plx::qt::FormBinder fields_;
};

// The template editor and "Library and Options" reached through the host's
// dialogs by name (frmPlayerTemplate, frmOptions): the editor opens in
// publish mode on the row's template (the host's gPublishModeTemplate) and
// leaves the template it closed on in LastUsedTemplate. A dialog that is
// not there is told to the author by the host.
class HostPropertyDialogs final : public PropertyDialogs {
 public:
  explicit HostPropertyDialogs(Host& host) : host_(host) {}
  void EditTemplate(const std::string& templateName) override;
  void ChoosePresenter(const std::string& presenterGuid) override;
  void ChooseLogo(const std::string& logoFileName) override;

 private:
  Host& host_;
};

// Registers the Publish dialog as the host's frmPublish.
void RegisterPublishDialog(Host& host);

}  // namespace authoring::publish
