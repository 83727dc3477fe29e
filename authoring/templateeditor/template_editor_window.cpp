/*
 * Connects a dialog made of a page list, a page stack and a bottom strip to a TemplateEditorModel.
 * Commands from the list, menu and buttons go to the model; its onChanged callback leads to
 * Refresh(), which updates the template list and caption and then emits Changed. The row in the
 * page list chooses the visible page, so list and stack must stay in the same order. The free
 * functions build the model's services from the host and register the handler that shows the
 * dialog modally.
 */
#include "authoring/templateeditor/template_editor_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "authoring/templateeditor/qt/color_page.h"
#include "platform/base/trace.h"

namespace authoring {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

const QColor kMasterColor(0, 0, 255);

}  // namespace

TemplateEditorWindow::TemplateEditorWindow(TemplateEditorServices services, QWidget* owner)
    : QDialog(owner),
      preview_(new PreviewPane(this)),
      pageBar_(new QListWidget(this)),
      pages_(new QStackedWidget(this)),
      profiles_(new QComboBox(this)),
      file_(new QToolButton(this)),
      fileMenu_(new QMenu(this)),
      previewButton_(new QPushButton("&Preview...", this)),
      close_(new QPushButton("Close", this)) {
  setObjectName("frmPlayerTemplate");
  setWindowTitle("Player template:");
  // The preview must be set, and the color page's services copied, before the std::move below
  // hands services to the model.
  services.preview = preview_;
  const ColorSchemeDialogServices schemeServices{services.settings, services.prompter,
                                                 services.library, nullptr};
  model_ = std::make_unique<TemplateEditorModel>(std::move(services));

  pageBar_->setObjectName("PageBar");
  pageBar_->setFixedWidth(150);
  pageBar_->hide();  // shown once a page is added
  profiles_->setObjectName("cmbProfiles");
  profiles_->setToolTip("Active player template");
  profiles_->setMinimumWidth(260);
  file_->setObjectName("cmdFile");
  file_->setText("File...");
  file_->setPopupMode(QToolButton::InstantPopup);
  file_->setMenu(fileMenu_);
  previewButton_->setObjectName("cmdPreview");
  close_->setObjectName("cmdOK");
  // Without these two calls Enter could press one of the buttons, since push buttons in a QDialog
  // are auto-default.
  close_->setAutoDefault(false);
  previewButton_->setAutoDefault(false);

  auto* top = new QHBoxLayout;
  top->addWidget(pageBar_);
  top->addWidget(pages_, 1);
  auto* strip = new QHBoxLayout;
  strip->addStretch(1);
  strip->addWidget(profiles_);
  strip->addWidget(file_);
  strip->addWidget(previewButton_);
  strip->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(strip);
  resize(900, 560);

  // Row n shows stack page n, which works because AddPage() appends to both together.
  connect(pageBar_, &QListWidget::currentRowChanged, pages_, &QStackedWidget::setCurrentIndex);
  // Only a user's choice raises activated. Refresh() then shows the model's actual selection, even
  // if Select() did not take the new index.
  connect(profiles_, &QComboBox::activated, this, [this](int index) {
    if (!refreshing_) model_->Select(index);
    Refresh();
  });
  connect(fileMenu_, &QMenu::aboutToShow, this, [this] { BuildFileMenu(); });
  connect(previewButton_, &QPushButton::clicked, this,
          [this] { model_->Preview(PreviewKind::Browser); });
  connect(close_, &QPushButton::clicked, this, [this] {
    if (model_->PublishMode()) {
      accept();  // hidden; the caller saves and remembers
    } else {
      reject();
    }
  });
  // Set before Start(), so changes reported while starting already reach Refresh().
  model_->onChanged = [this] { Refresh(); };
  // Page 3 of the editor; the player preview plays on it.
  AddPage("Colors", new ColorPage(*this, schemeServices));
  BuildFileMenu();
  model_->Start();
  Refresh();
}

// Appends the page and returns its stack index. The model's start page is shown as soon as the
// page with that index is added: a start page of 1 waits for the second call.
int TemplateEditorWindow::AddPage(const QString& title, QWidget* page) {
  const int index = pages_->addWidget(page);
  pageBar_->addItem(title);
  pageBar_->show();
  if (index == model_->StartPage()) ShowPage(index);
  return index;
}

// An index that is no page is ignored. Only the list's row is set; its signal switches the stack.
void TemplateEditorWindow::ShowPage(int index) {
  if (index >= 0 && index < pages_->count()) pageBar_->setCurrentRow(index);
}

void TemplateEditorWindow::OpenForPublish(const std::string& name) {
  model_->OpenForPublish(name);
  Refresh();
}

// The stack's index is -1 while it has no pages, and page 0 is reported then. If the model's
// Close() returns false, the window stays open.
void TemplateEditorWindow::reject() {
  if (!model_->Close(pages_->currentIndex() < 0 ? 0 : pages_->currentIndex())) return;
  QDialog::reject();
}

// refreshing_ blocks nested calls while the list is cleared and refilled. It is false again when
// Changed goes out, so a slot that always calls Refresh() would recurse without end.
void TemplateEditorWindow::Refresh() {
  if (refreshing_) return;
  refreshing_ = true;
  profiles_->clear();
  for (const ProfileEntry& e : model_->Profiles()) {
    profiles_->addItem(Q(e.name));
    if (e.master) profiles_->setItemData(profiles_->count() - 1, kMasterColor, Qt::ForegroundRole);
  }
  // Clearing the list loses its selection, so the index is set after all the entries are in.
  profiles_->setCurrentIndex(model_->SelectedIndex());
  profiles_->setEnabled(model_->ListEnabled());
  setWindowTitle(Q(model_->Caption()));
  refreshing_ = false;
  emit Changed();
}

// Runs again each time the menu is about to open, so the enabled states and the list of templates
// are the model's current ones.
void TemplateEditorWindow::BuildFileMenu() {
  fileMenu_->clear();
  const TemplateEditorModel::FileMenuState state = model_->FileMenu();
  fileMenu_->addAction("New...", this, [this] { model_->New(); });
  QMenu* existing = fileMenu_->addMenu("New from existing");
  if (state.fromExisting.empty()) {
    existing->addAction("No templates are available")->setEnabled(false);
  }
  for (std::size_t i = 0; i < state.fromExisting.size(); ++i) {
    // The action keeps the position i, not the name; it refers to the model's list as read for
    // this menu.
    existing->addAction(Q(state.fromExisting[i]), this, [this, i] { model_->NewFromExisting(i); });
  }
  fileMenu_->addSeparator();
  fileMenu_->addAction("&Save", this, [this] { model_->Save(); })->setEnabled(state.save);
  fileMenu_->addAction("Save &As...", this, [this] { model_->SaveAs(); });
  fileMenu_->addSeparator();
  fileMenu_->addAction("Delete", this, [this] { model_->Delete(); })->setEnabled(state.del);
}

// Returns borrowed pointers into the host, which has to outlive the dialog. The window sets the
// preview itself.
TemplateEditorServices HostTemplateEditorServices(Host& host) {
  TemplateEditorServices s;
  s.settings = &host.Settings();
  s.prompter = &host.Prompter();
  s.library = host.library;
  // The host's settings are only a fallback for a library that has none.
  if (!s.library.settings) s.library.settings = &host.Settings();
  if (host.gPPTApp) {
    // Without an active presentation the call may throw; this is traced and the editor still
    // opens.
    try {
      s.presentation = host.gPPTApp->ActivePresentation();
    } catch (const std::exception& e) {
      plx::Trace("Template editor: no active presentation: ", e.what());
    }
  }
  return s;
}

// Each call builds a new window and blocks until it closes. The handler returns true however the
// dialog ended.
void RegisterTemplateEditorDialog(Host& host) {
  host.RegisterDialog(dialog::kTemplateEditor, [](Host& h) {
    TemplateEditorWindow window(HostTemplateEditorServices(h), QApplication::activeWindow());
    window.exec();
    return true;
  });
}

}  // namespace authoring
