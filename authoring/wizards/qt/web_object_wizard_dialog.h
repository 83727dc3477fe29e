// The web object wizard's Qt dialog ("Insert Web Object"): the shared wizard
// frame with the five pages of WebObjectWizardModel, bound to the model.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <array>

#include "authoring/core/host.h"
#include "authoring/wizards/qt/wizard_dialog.h"
#include "authoring/wizards/web_object_wizard.h"
#include "platform/ui/qt/form_fields.h"

namespace authoring::wizards {

class WebObjectWizardDialog : public WizardDialog {
  Q_OBJECT
 public:
  WebObjectWizardDialog(WebObjectWizardModel& model, const HeaderSetupRequest& header,
                        QWidget* owner = nullptr);
  void Refresh();

 private:
  QWidget* WelcomePage();
  QWidget* AddressPage();
  QWidget* SizePage();
  QWidget* BrowserPage();
  QWidget* ReadyPage();
  void Next();

  WebObjectWizardModel& model_;
  bool refreshing_ = false;
  // The text boxes and check boxes, and the fields' captions: an edit only
  // sets the model.
  plx::qt::FormBinder binder_{this, nullptr};
  QLineEdit* url_ = nullptr;
  QLabel* link_ = nullptr;
  QComboBox* browse_ = nullptr;
  QComboBox* location_ = nullptr;
  std::array<QRadioButton*, 5> sizes_{};
  QLineEdit* width_ = nullptr;
  QLineEdit* height_ = nullptr;
  QLineEdit* timing_ = nullptr;
  QCheckBox* manual_ = nullptr;
  std::array<QCheckBox*, 6> bars_{};
  QGroupBox* resize_ = nullptr;
  QComboBox* mode_ = nullptr;
};

// The repository as the wizard reaches it on screen: the login check and the
// repository browser ("Browse for Web Object") over the owner.
RepositoryAccess ScreenRepositoryAccess(plx::Prompter& prompter, QWidget* owner);

// Registers the wizard as the host's "WOWiz".
void RegisterWebObjectWizard(Host& host);

// Both wizards.
void RegisterSlideObjectWizards(Host& host);

}  // namespace authoring::wizards
