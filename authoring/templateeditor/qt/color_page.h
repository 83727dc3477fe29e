// The template editor's Colors page: "&Color scheme:" with the scheme list
// (cmbPresets), "Edit Color &Schemes...", and the window's player preview
// framed in the shown scheme's page background (pictBG). It binds a
// ColorPageModel and opens the colour-scheme dialog for it, parented to the
// editor, in the layout the editor's screen allows.
#pragma once

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>

#include "authoring/templateeditor/color_page_model.h"
#include "authoring/templateeditor/color_scheme_dialog_model.h"

namespace authoring {

class TemplateEditorWindow;

class ColorPage : public QWidget, public ColorSchemeDialogOpener {
  Q_OBJECT
 public:
  // services: where the dialog finds the settings, prompter and libraries.
  ColorPage(TemplateEditorWindow& window, ColorSchemeDialogServices services);
  ~ColorPage() override;

  ColorPageModel& Model() { return *model_; }
  void Refresh();

  ScreenSize Screen() const override;
  SchemeDialogResult Open(const SchemeDialogRequest& request) override;
  // The screen the dialog is sized for; by default the editor's screen.
  std::function<ScreenSize()> screenSize;

  QComboBox* Presets() const { return presets_; }
  QPushButton* SchemesButton() const { return schemes_; }
  QWidget* Background() const { return background_; }

 private:
  TemplateEditorWindow& window_;
  ColorSchemeDialogServices services_;
  std::unique_ptr<ColorPageModel> model_;
  QComboBox* presets_;
  QPushButton* schemes_;
  QFrame* frame_;
  QWidget* background_;
  bool refreshing_ = false;
};

}  // namespace authoring
