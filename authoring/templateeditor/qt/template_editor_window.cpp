/*
 * Binds the widgets of the template editor dialog to one TemplateEditorModel. User actions go to
 * the model, which answers through its changed callback; Refresh() then rewrites the template list
 * and caption and emits Changed, on which the pages update themselves. Text typed into an open
 * label cell is not in the template until CommitLabels(), so that runs on leaving the text page,
 * on Close and whenever the model asks for it. The two free functions collect the host's services
 * and register the handler that runs the dialog, including the hand-off from publishing.
 */
#include "authoring/templateeditor/qt/template_editor_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>
#include <optional>
#include <utility>

#include "authoring/templateeditor/qt/color_page.h"
#include "authoring/templateeditor/qt/option_pages.h"
#include "authoring/templateeditor/qt/text_labels_page.h"

#include "platform/base/trace.h"
#include "platform/ui/qt/strings.h"

namespace authoring {

namespace {

using plx::qt::Q;

const QColor kMasterColor(0, 0, 255);

// The editor's pages in their order, with their header bands; pages 0 and 1
// scroll.
struct PageText {
  // Stored untranslated: AddPage() compares titles with this text and calls tr() only for what is
  // displayed.
  const char* label;
  const char* header;
  const char* description;
  bool scroll;
};
// The position in this array is a page's rank. QT_TRANSLATE_NOOP only marks the strings for
// translation and leaves them in English here.
constexpr std::array<PageText, 5> kPages = {{
    {QT_TRANSLATE_NOOP("authoring::TemplateEditorWindow", "Layout"),
     QT_TRANSLATE_NOOP("authoring::TemplateEditorWindow", "LAYOUT"),
     QT_TRANSLATE_NOOP(
         "authoring::TemplateEditorWindow",
         "CUSTOMIZE THE PLAYER LAYOUT, INCLUDING DISPLAY MODES, PANELS, TABS AND MORE."),
     true},
    {QT_TRANSLATE_NOOP("authoring::TemplateEditorWindow", "Navigation"),
     QT_TRANSLATE_NOOP("authoring::TemplateEditorWindow", "NAVIGATION"),
     QT_TRANSLATE_NOOP(
         "authoring::TemplateEditorWindow",
         "SET NAVIGATION OPTIONS INCLUDING FLOW CONTROL, SLIDE HIERARCHY & RESUME BEHAVIOR &OTHER "
         "SETTINGS."),
     true},
    {QT_TRANSLATE_NOOP("authoring::TemplateEditorWindow", "Text Labels"),
     QT_TRANSLATE_NOOP("authoring::TemplateEditorWindow", "TEXT LABELS"),
     QT_TRANSLATE_NOOP("authoring::TemplateEditorWindow",
                       "CUSTOMIZE THE TEXT FOR PLAYER BUTTONS, LABELS AND MESSAGES."),
     false},
    {QT_TRANSLATE_NOOP("authoring::TemplateEditorWindow", "Colors"),
     QT_TRANSLATE_NOOP("authoring::TemplateEditorWindow", "COLORS"),
     QT_TRANSLATE_NOOP("authoring::TemplateEditorWindow",
                       "SELECT A COLOR SCHEME OR DESIGN YOUR OWN CUSTOM COLOR SCHEME."),
     false},
    {QT_TRANSLATE_NOOP("authoring::TemplateEditorWindow", "Other"),
     QT_TRANSLATE_NOOP("authoring::TemplateEditorWindow", "OTHER"),
     QT_TRANSLATE_NOOP("authoring::TemplateEditorWindow", "SET OTHER PLAYER OPTIONS."), false},
}};
// These two are positions in kPages. They equal the frame's page indices only while every page
// before them is present, which holds once the constructor has added all five.
constexpr int kTextLabelsPage = 2;
constexpr int kColorsPage = 3;

}  // namespace

TemplateEditorWindow::TemplateEditorWindow(TemplateEditorServices services, QWidget* owner)
    : QDialog(owner),
      preview_(new PreviewPane(this)),
      frame_(new PagedFrame(this)),
      profiles_(new QComboBox(this)),
      file_(new QToolButton(this)),
      fileMenu_(new QMenu(this)),
      previewButton_(new QPushButton(tr("&Preview..."), this)),
      close_(new QPushButton(tr("Close"), this)) {
  setObjectName("frmPlayerTemplate");
  setWindowTitle(tr("Player template:"));
  // Everything needed from services is set or copied before the std::move below; afterwards the
  // local object must not be read.
  services.preview = preview_;
  ColorSchemeDialogServices schemeServices;  // the editor's own, without a player
  // Copies just the DialogServices part, so whatever ColorSchemeDialogServices adds keeps its
  // default.
  static_cast<DialogServices&>(schemeServices) = services;
  plx::SettingsStore* settings = services.settings;
  model_ = std::make_unique<TemplateEditorModel>(std::move(services));

  frame_->setObjectName("PageFrame");
  profiles_->setObjectName("profileBox");
  profiles_->setToolTip(tr("Active player template"));
  profiles_->setMinimumWidth(260);
  file_->setObjectName("fileButton");
  file_->setText(tr("File..."));
  file_->setPopupMode(QToolButton::InstantPopup);
  file_->setMenu(fileMenu_);
  previewButton_->setObjectName("previewButton");
  close_->setObjectName("closeButton");
  // Push buttons in a QDialog are auto-default, so without these two calls Enter could press Close
  // or Preview.
  close_->setAutoDefault(false);
  previewButton_->setAutoDefault(false);

  auto* top = new QHBoxLayout;
  top->addWidget(frame_, 1);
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
  // The window fits the screen it opens on (800 x 600 and up).
  if (const QScreen* screen = QApplication::primaryScreen()) {
    // The available area leaves out task bars and the like. With 800 x 560 free, the 900 x 560
    // window becomes 800 x 560.
    const QSize room = screen->availableGeometry().size();
    resize(std::min(width(), room.width()), std::min(height(), room.height()));
  }

  // The frame reports the page left and the page entered. The commit comes first, so the color
  // preview refreshed below already includes the last label typed.
  connect(frame_, &PagedFrame::PageSwitched, this, [this](int previous, int now) {
    // Leaving the text page commits its grid; entering it fills the grid.
    if (previous == kTextLabelsPage) CommitLabels();
    if (now == kTextLabelsPage && textLabels_) textLabels_->Fill();
    // The player preview shows what the other pages changed, saved or not.
    if (now == kColorsPage) model_->RefreshEmbeddedPreview();
  });
  // activated fires only for a choice made by the user, not for the setCurrentIndex() in
  // Refresh(). The Refresh() afterwards puts the list back on the model's own selection, whatever
  // Select() did with the request.
  connect(profiles_, &QComboBox::activated, this, [this](int index) {
    if (!refreshing_) model_->Select(index);
    Refresh();
  });
  connect(fileMenu_, &QMenu::aboutToShow, this, [this] { BuildFileMenu(); });
  connect(previewButton_, &QPushButton::clicked, this,
          [this] { model_->Preview(PreviewKind::Browser); });
  // The open cell is committed before the model is asked anything, so its text counts when the
  // model decides about closing.
  connect(close_, &QPushButton::clicked, this, [this] {
    CommitLabels();
    if (model_->PublishMode()) {
      accept();  // hidden; the caller saves and remembers
    } else {
      reject();
    }
  });
  // Both callbacks are in place before Start(), so anything the model reports while starting
  // reaches the window.
  model_->changed = [this] { Refresh(); };
  model_->commitLabels = [this] { CommitLabels(); };
  // Page 3 of the editor; the player preview plays on it.
  AddPage("Colors", new ColorPage(*this, schemeServices));
  BuildFileMenu();
  model_->Start();

  auto refresh = [this] { Refresh(); };
  AddPage("Layout", new LayoutPage(*model_, refresh));
  AddPage("Navigation", new NavigationPage(*model_, refresh));
  // The page's table keeps a reference to these settings, so they must outlive the window.
  textLabels_ = new TextLabelsPage(*model_, settings ? *settings : plx::DefaultSettings());
  AddPage("Text Labels", textLabels_);
  AddPage("Other", new OtherPage(*model_, refresh));
  // Connected once the pages exist. TextLabelsPage is not an OptionPage, so the cast skips it and
  // it is refreshed through its own pointer.
  connect(this, &TemplateEditorWindow::Changed, this, [this] {
    for (QWidget* page : pageWidgets_) {
      if (auto* option = qobject_cast<OptionPage*>(page)) option->Refresh();
    }
    if (textLabels_) textLabels_->Refresh();
  });
  Refresh();
  // The remembered page (LastTemplatePage).
  frame_->SwitchPage(model_->StartPage());
}

// Pages may be added in any order. With Colors alone in the list, Layout (rank 0) goes to index 0
// in front of it; Text Labels (rank 2), added after Layout and Navigation, passes both, stops at
// Colors (rank 3) and goes to index 2.
int TemplateEditorWindow::AddPage(const QString& title, QWidget* page) {
  // The page's place: after every page that comes before it in the editor's order.
  auto order = [](const QString& label) {
    for (std::size_t i = 0; i < kPages.size(); ++i) {
      if (label == kPages[i].label) return static_cast<int>(i);
    }
    // An unknown title ranks 5, behind the known pages. As the loop below also passes equal ranks,
    // several such pages keep the order in which they were added.
    return static_cast<int>(kPages.size());
  };
  const int rank = order(title);
  int at = 0;
  while (at < static_cast<int>(pageWidgets_.size()) &&
         order(pageWidgets_[static_cast<std::size_t>(at)]->property("pageTitle").toString()) <=
             rank)
    ++at;
  // The untranslated title stays on the widget because later AddPage() calls rank the existing
  // pages by it.
  page->setProperty("pageTitle", title);
  PagedFrame::PageOptions options;
  options.label = title;
  options.header = title.toUpper();
  if (rank < static_cast<int>(kPages.size())) {
    const PageText& text = kPages[static_cast<std::size_t>(rank)];
    options.label = tr(text.label);
    options.header = tr(text.header);
    options.description = tr(text.description);
    options.scroll = text.scroll;
  }
  frame_->AddPage(options, page, at);
  // pageWidgets_ has to mirror the frame's order, hence the same index for both insertions.
  pageWidgets_.insert(pageWidgets_.begin() + at, page);
  return at;
}

// An index out of range, such as the -1 of CurrentPage() before a page was shown, gives null.
QWidget* TemplateEditorWindow::PageWidget(int index) const {
  return index >= 0 && index < static_cast<int>(pageWidgets_.size())
             ? pageWidgets_[static_cast<std::size_t>(index)]
             : nullptr;
}

void TemplateEditorWindow::ShowPage(int index) { frame_->SwitchPage(index); }

// textLabels_ is null until the constructor builds that page, and the model can ask for a commit
// earlier, during Start().
void TemplateEditorWindow::CommitLabels() {
  if (textLabels_) textLabels_->CommitLabels();
}

void TemplateEditorWindow::OpenForPublish(const std::string& name) {
  model_->OpenForPublish(name);
  Refresh();
}

// Escape and the title bar's close button arrive here too, as QDialog routes both through
// reject(). When the model's Close() returns false, the window stays open.
void TemplateEditorWindow::reject() {
  if (!model_->Close(CurrentPage())) return;
  QDialog::reject();
}

// The flag stops nested calls while the list is rebuilt. It is cleared before Changed is emitted,
// so a slot of that signal must not call Refresh() unconditionally or the two would call each
// other endlessly.
void TemplateEditorWindow::Refresh() {
  if (refreshing_) return;
  refreshing_ = true;
  profiles_->clear();
  for (const ProfileEntry& e : model_->Profiles()) {
    profiles_->addItem(Q(e.name));
    if (e.master) profiles_->setItemData(profiles_->count() - 1, kMasterColor, Qt::ForegroundRole);
  }
  profiles_->setCurrentIndex(model_->SelectedIndex());
  profiles_->setEnabled(model_->ListEnabled());
  setWindowTitle(Q(model_->Caption()));
  refreshing_ = false;
  emit Changed();
}

void TemplateEditorWindow::BuildFileMenu() {
  fileMenu_->clear();
  const TemplateEditorModel::FileMenuState state = model_->FileMenu();
  fileMenu_->addAction(tr("New..."), this, [this] { model_->New(); });
  QMenu* existing = fileMenu_->addMenu(tr("New from existing"));
  if (state.fromExisting.empty()) {
    existing->addAction(tr("No templates are available"))->setEnabled(false);
  }
  for (std::size_t i = 0; i < state.fromExisting.size(); ++i) {
    // i is captured by value and is a position in the list just read from the model. Rebuilding
    // the menu each time it opens keeps these positions current.
    existing->addAction(Q(state.fromExisting[i]), this, [this, i] { model_->NewFromExisting(i); });
  }
  fileMenu_->addSeparator();
  fileMenu_->addAction(tr("&Save"), this, [this] { model_->Save(); })->setEnabled(state.save);
  fileMenu_->addAction(tr("Save &As..."), this, [this] { model_->SaveAs(); });
  fileMenu_->addSeparator();
  fileMenu_->addAction(tr("Delete"), this, [this] { model_->Delete(); })->setEnabled(state.del);
}

// The pointers are borrowed from the host, which must outlive the editor. The preview is left for
// the window's constructor to fill in.
TemplateEditorServices HostTemplateEditorServices(Host& host) {
  TemplateEditorServices s;
  s.settings = &host.Settings();
  s.prompter = &host.Prompter();
  s.library = host.library;
  // Settings already set on the library take precedence over the host's.
  if (!s.library.settings) s.library.settings = &host.Settings();
  if (host.gPPTApp) {
    // Fetching the active presentation can throw. The failure is traced and the editor opens
    // without a presentation.
    try {
      s.presentation = host.gPPTApp->ActivePresentation();
    } catch (const std::exception& e) {
      plx::Trace("Template editor: no active presentation: ", e.what());
    }
  }
  return s;
}

void RegisterTemplateEditorDialog(Host& host) {
  host.RegisterDialog(dialog::kTemplateEditor, [](Host& h) {
    // Opened from the Publish dialog: publish mode on the template of its row.
    const std::optional<std::string> publish = std::exchange(h.gPublishModeTemplate, std::nullopt);
    // The hand-off was taken out of the host with std::exchange, so the next opening is an
    // ordinary one unless a new name is set.
    TemplateEditorWindow window(HostTemplateEditorServices(h), QApplication::activeWindow());
    if (publish) window.OpenForPublish(*publish);
    const int shown = window.exec();
    // The model belongs to the window, so this has to run before the local window goes out of
    // scope. Accepted comes from Close in publish mode; Escape gives Rejected.
    if (publish) window.Model().FinishPublishMode(shown == QDialog::Accepted, window.CurrentPage());
    return true;
  });
}

}  // namespace authoring
