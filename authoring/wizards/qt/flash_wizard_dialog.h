// The Flash movie wizard's Qt dialog ("Insert Flash Movie"): the shared
// wizard frame with the five pages of FlashWizardModel, bound to the model.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <array>

#include "authoring/core/host.h"
#include "authoring/wizards/flash_wizard.h"
#include "authoring/wizards/qt/wizard_dialog.h"
#include "platform/ui/qt/form_fields.h"

namespace authoring::wizards {

class FlashWizardDialog : public WizardDialog {
  Q_OBJECT
 public:
  FlashWizardDialog(FlashWizardModel& model, const HeaderSetupRequest& header,
                    QWidget* owner = nullptr);

  // Shows the model's values and page-3 layout.
  void Refresh();

 private:
  QWidget* WelcomePage();
  QWidget* DisplayPage();
  QWidget* MoviePage();
  QWidget* PropertiesPage();
  QWidget* ReadyPage();
  void Next();
  void PlaceTimingBox();

  FlashWizardModel& model_;
  bool refreshing_ = false;
  // The text boxes and check boxes, and the fields' captions: an edit sets
  // the model and shows the fields again (the buffer and timing boxes keep
  // the whole number of what is typed).
  plx::qt::FormBinder binder_{this, [this] { binder_.Refresh(); }};
  std::array<QRadioButton*, 3> display_{};  // inSlideOption, presenterPanelOption, newWindowOption
  QLineEdit* movie_ = nullptr;
  QLineEdit* title_ = nullptr;
  QGroupBox* movieFrame_ = nullptr;
  QPushButton* movieSize_ = nullptr;  // movieSizeButton: the movie's own size (editing)
  QGroupBox* windowFrame_ = nullptr;
  QLineEdit* width_ = nullptr;
  QLineEdit* height_ = nullptr;
  std::array<QRadioButton*, 5> windowSize_{};
  QLineEdit* hres_ = nullptr;
  QLineEdit* vres_ = nullptr;
  QLabel* sync_ = nullptr;
  QComboBox* playSettings_ = nullptr;
  QWidget* bufferLine_ = nullptr;  // Label(8) with the box in its gap
  QLabel* bufferBefore_ = nullptr;
  QLabel* bufferAfter_ = nullptr;
  QLineEdit* buffer_ = nullptr;
  std::array<QRadioButton*, 2> playback_{};
  QWidget* delayLine_ = nullptr;  // delayLine with the timing box in its gap
  QLineEdit* timing_ = nullptr;
  QCheckBox* seek_ = nullptr;
  QCheckBox* manual_ = nullptr;
};

// Registers the wizard as the host's "FlashWiz".
void RegisterFlashWizard(Host& host);

}  // namespace authoring::wizards
