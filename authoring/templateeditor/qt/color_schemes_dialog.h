// The "Color Schemes" dialog (frmColorSchemes, or frmColorSchemesBig on a
// screen of 1024 x 768 or more): the scheme list, "New...", OK and Cancel
// above the player shell framed in the scheme's page background, and the
// colour panel beside the player. It binds a ColorSchemeDialogModel: every
// rule and question is the model's.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <memory>

#include "authoring/templateeditor/color_scheme_dialog_model.h"
#include "authoring/templateeditor/qt/color_panel.h"
#include "authoring/templateeditor/qt/preview_pane.h"

namespace authoring {

class ColorSchemesDialog : public QDialog {
  Q_OBJECT
 public:
  struct Options {
    bool large = false;
    std::string schemeXML;  // the scheme handed in (gColorSchemeXML)
    // The player the model drives; null: the dialog's own pane.
    PlayerPreview* player = nullptr;
  };
  ColorSchemesDialog(ColorSchemeDialogServices services, const Options& options,
                     QWidget* parent = nullptr);

  ColorSchemeDialogModel& Model() { return *model_; }
  void Refresh();

  QComboBox* Presets() const { return presets_; }
  QPushButton* NewButton() const { return new_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QLabel* SelectLabel() const { return label_; }
  QWidget* Background() const { return background_; }
  PreviewPane* Preview() const { return preview_; }
  ColorPanel* Panel() const { return panel_; }

 public slots:
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool large_;
  QLabel* label_;
  QComboBox* presets_;
  QPushButton* new_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QFrame* frame_;
  QWidget* background_;
  PreviewPane* preview_;
  QScrollArea* panelArea_;
  ColorPanel* panel_;
  std::unique_ptr<ColorSchemeDialogModel> model_;
  bool refreshing_ = false;
};

}  // namespace authoring
