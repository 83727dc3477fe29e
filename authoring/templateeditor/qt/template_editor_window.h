// The player template editor window (frmPlayerTemplate): the page area, the
// embedded player preview and the bottom strip (the template list
// cmbProfiles with the masters in blue, "File...", "Preview...", "Close").
// It only binds the TemplateEditorModel: every decision is the model's.
//
// Pages are added with AddPage; each page reads and sets the model's
// template (Model().Template()) and calls Model().MarkChanged() or the
// template's setters, then the window refreshes on Changed().
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <memory>

#include "authoring/core/host.h"
#include "authoring/core/widgets/paged_frame.h"
#include "authoring/templateeditor/qt/preview_pane.h"
#include "authoring/templatemodel/template_editor_model.h"

namespace authoring {

class TemplateEditorWindow : public QDialog {
  Q_OBJECT
 public:
  // services: the model's; its preview is this window's pane.
  TemplateEditorWindow(TemplateEditorServices services, QWidget* owner = nullptr);

  TemplateEditorModel& Model() { return *model_; }
  PreviewPane& Preview() { return *preview_; }
  // Adds an editor page under its title in the page bar, at its place among
  // the editor's pages (Layout, Navigation, Text Labels, Colors, Other);
  // returns its index.
  int AddPage(const QString& title, QWidget* page);
  // CurrentPage: -1 until a page was shown; a remembered index that is no
  // page shows none.
  int CurrentPage() const { return frame_->CurrentPage(); }
  void ShowPage(int index);
  PagedFrame* Frame() const { return frame_; }
  QWidget* PageWidget(int index) const;
  // CommitLabels: the custom-text page's open cell goes into the template.
  void CommitLabels();
  // The Publish dialog's hand-off (chkPublishMode): opens that template; in
  // publish mode "Close" hides the window without the save question, and the
  // caller saves when the caption ends with "*".
  void OpenForPublish(const std::string& name);

  // Brings the widgets in line with the model.
  void Refresh();

  QComboBox* Profiles() const { return profiles_; }
  QToolButton* FileButton() const { return file_; }
  QMenu* FileMenu() const { return fileMenu_; }
  QPushButton* PreviewButton() const { return previewButton_; }
  QPushButton* CloseButton() const { return close_; }

 signals:
  // The model changed (a template opened, saved, or marked): pages refresh.
  void Changed();

 public slots:
  void reject() override;

 private:
  void BuildFileMenu();

  std::unique_ptr<TemplateEditorModel> model_;
  PreviewPane* preview_;
  PagedFrame* frame_;
  class TextLabelsPage* textLabels_ = nullptr;
  std::vector<QWidget*> pageWidgets_;
  QComboBox* profiles_;
  QToolButton* file_;
  QMenu* fileMenu_;
  QPushButton* previewButton_;
  QPushButton* close_;
  bool refreshing_ = false;
};

// The services of the program's host: its settings, prompter, library and
// active presentation.
TemplateEditorServices HostTemplateEditorServices(Host& host);

// Registers the editor with the host (dialog::kTemplateEditor): shown
// modally over the active window, reached through cTemplateEditor.
void RegisterTemplateEditorDialog(Host& host);

}  // namespace authoring
