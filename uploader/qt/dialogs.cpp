/*
 * Draws the uploader's windows with Qt widgets and ties them to models that hold the state. User
 * acts go from a signal or event filter to a model method; the result comes back when a Refresh or
 * a tree rebuild copies the model's state into the widgets. Because filling widgets can itself
 * emit signals, flags such as refreshing_ and building_ keep those echoes away from the models.
 * The main dialog also gives its model two helpers, one that opens the other dialogs and one that
 * queues work onto the GUI thread, and both must exist before the model does.
 */
#include "uploader/qt/dialogs.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTimer>

#include "platform/ui/qt/form_fields.h"
#include "platform/ui/qt/strings.h"

namespace uploader {

namespace {

using plx::qt::Q;
using plx::qt::S;

// Places widgets in dialog units of the owner's font: a horizontal unit is a
// quarter of the average character width, a vertical one an eighth of the
// character height.
class Units {
 public:
  // Reads the font once, so a later font change does not move widgets already placed. The 52
  // letters give the average width: at 8 pixels on average and a height of 16, both units are 2
  // pixels, and Rect(14, 10, 40, 8) becomes 28, 20, 80, 16.
  explicit Units(const QWidget& w) {
    const QFontMetrics fm(w.font());
    x_ = fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52.0 / 4.0;
    y_ = fm.height() / 8.0;
  }
  // Position and size are rounded separately, so a right or bottom edge can land a pixel away from
  // the rounded sum of the two.
  QRect Rect(int x, int y, int w, int h) const {
    return QRect(qRound(x * x_), qRound(y * y_), qRound(w * x_), qRound(h * y_));
  }
  void Place(QWidget* w, int x, int y, int width, int height) const {
    w->setGeometry(Rect(x, y, width, height));
  }
  QSize Size(int w, int h) const { return Rect(0, 0, w, h).size(); }

 private:
  double x_ = 1.5, y_ = 1.6;
};

// The parent widget owns the label and deletes it; the pointer returned is for further set-up.
// Button and Edit work the same way.
QLabel* Label(QWidget* parent, const QString& text, const Units& u, int x, int y, int w, int h) {
  auto* l = new QLabel(text, parent);
  u.Place(l, x, y, w, h);
  return l;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text, const Units& u, int x,
                    int y, int w, int h) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  u.Place(b, x, y, w, h);
  return b;
}

QLineEdit* Edit(QWidget* parent, const Units& u, int x, int y, int w, int h) {
  auto* e = new QLineEdit(parent);
  u.Place(e, x, y, w, h);
  return e;
}

// Rebuilds the list only if its texts differ from the wanted ones, so a refresh that changes
// nothing leaves the items alone. The index is set in either case, since it can change while the
// items stay the same and clear() loses it; -1 leaves no item chosen.
void FillCombo(QComboBox* combo, const std::vector<std::string>& items, int index) {
  QStringList wanted;
  for (const std::string& s : items) wanted << Q(s);
  QStringList shown;
  for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
  if (shown != wanted) {
    combo->clear();
    combo->addItems(wanted);
  }
  combo->setCurrentIndex(index);
}

// The folder browser's two pictures, 16 x 16: a closed folder (image 0) and an
// open one (image 1), drawn here so they differ in every style.
QIcon FolderIcon(bool open) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, false);
  const QColor edge(0x9A, 0x6E, 0x10), back(0xE0, 0xB0, 0x40), front(0xF8, 0xD8, 0x78);
  p.setPen(edge);
  // The tab and the back of the folder.
  p.setBrush(back);
  p.drawRect(1, 2, 5, 2);
  // With a one-pixel pen and no antialiasing the outline takes one pixel more than the given size:
  // columns 1 to 14 and rows 3 to 13, which fits the 16 x 16 picture.
  p.drawRect(1, 3, 13, 10);
  if (open) {
    // The front flap swung down and out.
    QPainterPath flap;
    // A parallelogram: the bottom edge runs from 1 to 12 and the top edge from 4 to 15, so the
    // flap leans three pixels to the right and sticks out past the folder's back.
    flap.moveTo(1, 13);
    flap.lineTo(4, 7);
    flap.lineTo(15, 7);
    flap.lineTo(12, 13);
    flap.closeSubpath();
    p.setBrush(front);
    p.drawPath(flap);
  } else {
    p.setBrush(front);
    p.drawRect(1, 5, 13, 8);
  }
  return QIcon(pixmap);
}

}  // namespace

// ---- Account Information -------------------------------------------------------------------

AccountDialog::AccountDialog(EditAccountModel& model, QWidget* owner)
    : QDialog(owner), model_(model) {
  // The dialog keeps a reference to the model, which must outlive it. Each field is bound to a
  // getter and a setter of the model, so the text lives there and the caller reads the result from
  // the model after exec().
  setObjectName("accountDialog");
  setWindowTitle(tr("Account Information"));
  const Units u(*this);
  setFixedSize(u.Size(321, 82));
  using M = EditAccountModel;
  Label(this, binder_.Caption(M::kServer), u, 14, 10, 40, 8);
  server_ = binder_.Bind(
      Edit(this, u, 55, 7, 184, 14), M::kServer, [this] { return model_.Server(); },
      [this](std::string t) { model_.SetServer(std::move(t)); });
  Label(this, binder_.Caption(M::kUser), u, 14, 28, 36, 8);
  user_ = binder_.Bind(
      Edit(this, u, 55, 25, 184, 14), M::kUser, [this] { return model_.User(); },
      [this](std::string t) { model_.SetUser(std::move(t)); });
  Label(this, binder_.Caption(M::kPassword), u, 14, 45, 34, 8);
  password_ = binder_.Bind(
      Edit(this, u, 55, 43, 140, 14), M::kPassword, [this] { return model_.Password(); },
      [this](std::string t) { model_.SetPassword(std::move(t)); });
  password_->setEchoMode(QLineEdit::Password);
  QPushButton* ok = Button(this, "okButton", tr("OK"), u, 264, 7, 50, 14);
  ok->setDefault(true);
  QPushButton* cancel = Button(this, "cancelButton", tr("Cancel"), u, 264, 24, 50, 14);
  connect(ok, &QPushButton::clicked, this, &AccountDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Ok() runs first because it may change the values that Refresh() then shows. When it returns
// false the dialog stays open with the model's values in the fields.
void AccountDialog::accept() {
  const bool ok = model_.Ok();
  binder_.Refresh();  // the address as the model keeps it ("https://" put in front)
  if (ok) QDialog::accept();
}

// ---- Manage Accounts ---------------------------------------------------------------------------

AccountsDialog::AccountsDialog(EditAccountsModel& model, QWidget* owner)
    : QDialog(owner), model_(model) {
  setObjectName("accountsDialog");
  setWindowTitle(tr("Manage Accounts"));
  const Units u(*this);
  setFixedSize(u.Size(260, 153));
  list_ = new QListWidget(this);
  list_->setObjectName("accountList");
  u.Place(list_, 7, 6, 188, 140);
  QPushButton* ok = Button(this, "okButton", tr("OK"), u, 203, 6, 50, 14);
  ok->setDefault(true);
  QPushButton* cancel = Button(this, "cancelButton", tr("Cancel"), u, 203, 24, 50, 14);
  QPushButton* add = Button(this, "addButton", tr("Add..."), u, 203, 59, 50, 14);
  QPushButton* edit = Button(this, "editButton", tr("Edit..."), u, 203, 77, 50, 14);
  QPushButton* remove = Button(this, "deleteButton", tr("Delete"), u, 203, 95, 50, 14);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The model's methods change its entries and selected row without telling the list, so each of
  // these handlers calls Refresh() afterwards.
  connect(add, &QPushButton::clicked, this, [this] {
    model_.Add();
    Refresh();
  });
  connect(edit, &QPushButton::clicked, this, [this] {
    model_.Edit();
    Refresh();
  });
  connect(remove, &QPushButton::clicked, this, [this] {
    model_.Delete();
    Refresh();
  });
  // The first click of the double click has already made the row current and passed it to
  // Select(), so Edit() works on the row that was clicked.
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
    model_.Edit();
    Refresh();
  });
  // Rows set by Refresh() are ignored here; the model already knows them.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!refreshing_) model_.Select(row);
  });
  // Open() comes before the first Refresh(), which shows the entries and selection it finds in the
  // model.
  model_.Open();
  Refresh();
}

// Rebuilds the whole list from the model. Without the flag, clear() would report row -1 through
// currentRowChanged, and Select(-1) would reach the model before its selected row is read below.
void AccountsDialog::Refresh() {
  refreshing_ = true;
  list_->clear();
  for (const std::string& e : model_.entries) list_->addItem(Q(e));
  list_->setCurrentRow(model_.selected);
  if (model_.selected < 0) list_->clearSelection();
  refreshing_ = false;
}

// ---- Folder browser
// -------------------------------------------------------------------------------

FolderBrowserDialog::FolderBrowserDialog(FolderBrowserModel& model, QWidget* owner)
    : QDialog(owner), model_(model) {
  setObjectName("folderBrowserDialog");
  setWindowTitle(tr("Upload Content"));
  const Units u(*this);
  setFixedSize(u.Size(240, 166));
  Label(this, tr("Upload your content to the selected folder:"), u, 6, 7, 170, 8);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName("folderTree");
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(true);
  u.Place(tree_, 5, 17, 170, 144);
  QPushButton* ok = Button(this, "okButton", tr("OK"), u, 183, 17, 50, 14);
  ok->setDefault(true);
  QPushButton* cancel = Button(this, "cancelButton", tr("Cancel"), u, 183, 34, 50, 14);
  connect(ok, &QPushButton::clicked, this, &FolderBrowserDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The order matters: the model handles the expansion first and may change the item's children
  // and picture, then the node's children are rebuilt from it, then its icon. The guard skips the
  // expansion that the constructor makes itself.
  connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
    if (building_) return;
    model_.Expanded(node->data(0, Qt::UserRole).toInt());
    FillChildren(node);
    SetIcon(node);
  });
  connect(tree_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* node) {
    if (building_) return;
    model_.Collapsed(node->data(0, Qt::UserRole).toInt());
    SetIcon(node);
  });
  // Qt passes a null node when no item is current; the model is told -1 for that.
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
    if (!building_) model_.Select(node ? node->data(0, Qt::UserRole).toInt() : -1);
  });
  // A negative root means there is no folder to show, and the tree stays empty.
  if (model_.root() >= 0) {
    building_ = true;
    QTreeWidgetItem* root = Build(model_.root(), nullptr);
    tree_->addTopLevelItem(root);
    // The root must be in the tree by now, since setExpanded() has no effect on an item outside
    // one. The signal it emits is held back by building_, because the model already has this
    // state.
    root->setExpanded(model_.items()[model_.root()].expanded);
    building_ = false;
  }
}

// Makes the node for one model item and, depth first, those of its children. A node with a parent
// is appended to it and owned by it; with a null parent the caller must put the node into the
// tree.
QTreeWidgetItem* FolderBrowserDialog::Build(int item, QTreeWidgetItem* parent) {
  auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem;
  node->setText(0, Q(model_.items()[item].text));
  // The index into model_.items() is the one link from a node back to its folder. The handlers
  // read it again later, so an item must keep its index as long as the tree is shown.
  node->setData(0, Qt::UserRole, item);
  SetIcon(node);
  for (int child : model_.items()[item].children) Build(child, node);
  return node;
}

// Replaces the children instead of adding to them, so expanding a folder again does not list its
// subfolders twice. Pointers to the former child nodes are invalid afterwards. It ends by clearing
// building_, so it must not be called from within another stretch that relies on that flag.
void FolderBrowserDialog::FillChildren(QTreeWidgetItem* node) {
  building_ = true;
  // takeChildren() hands the nodes over to the caller, so they have to be deleted here.
  qDeleteAll(node->takeChildren());
  for (int child : model_.items()[node->data(0, Qt::UserRole).toInt()].children) Build(child, node);
  building_ = false;
}

void FolderBrowserDialog::SetIcon(QTreeWidgetItem* node) {
  const int image = model_.items()[node->data(0, Qt::UserRole).toInt()].image;
  node->setIcon(0, FolderIcon(image == 1));
}

// When the model refuses the choice the browser stays open. BrowseFolders reads selectedFolderId
// from the model after an accepted end.
void FolderBrowserDialog::accept() {
  if (model_.Ok()) QDialog::accept();
}

// ---- The main dialog
// ----------------------------------------------------------------------------------

class MainDialog::Dialogs final : public UploaderDialogs {
 public:
  Dialogs(MainDialog& owner, const HostingClient& client, plx::Prompter& prompter)
      : owner_(owner), client_(client), prompter_(prompter) {}

  // The model is declared before the dialog that refers to it, so it is destroyed after it. The
  // edited account is handed back only on acceptance; a cancelled dialog gives nullopt and leaves
  // the preset as it was.
  std::optional<SavedAccount> EditAccount(const SavedAccount& preset) override {
    EditAccountModel m(preset, prompter_);
    AccountDialog dialog(m, &owner_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return m.account;
  }
  // Adding or editing within the list goes through EditAccount above, by way of the callback. The
  // caller's list is const and sees changes only through the returned one, so cancelling here
  // returns none of them, even those confirmed in the account dialog.
  std::optional<AccountList> ManageAccounts(const AccountList& accounts) override {
    EditAccountsModel m(accounts, [this](const SavedAccount& a) { return EditAccount(a); });
    AccountsDialog dialog(m, &owner_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return m.accounts;
  }
  std::optional<std::string> BrowseFolders(const std::string& server, const std::string& user,
                                           const std::string& password, ServerKind) override {
    FolderBrowserModel m(client_, server, user, password, prompter_);
    // The folders must be opened before the dialog is built, because its constructor reads the
    // root just once. A failure to open looks the same to the caller as a cancelled browser:
    // nullopt.
    if (!m.Open()) return std::nullopt;
    FolderBrowserDialog dialog(m, &owner_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return m.selectedFolderId;
  }

 private:
  MainDialog& owner_;
  const HostingClient& client_;
  plx::Prompter& prompter_;
};

class MainDialog::Ui final : public UiThread {
 public:
  explicit Ui(QObject& target) : target_(&target) {}
  // Can be called from a worker thread: the function is queued and runs later on the target's
  // thread, once its event loop gets to it. Even a call from that same thread is delayed, so the
  // caller can't count on the work being done on return. Calls still waiting when the target is
  // destroyed are dropped.
  void Post(std::function<void()> fn) override {
    QMetaObject::invokeMethod(target_, std::move(fn), Qt::QueuedConnection);
  }

 private:
  QObject* target_;
};

MainDialog::MainDialog(CommandLine commandLine, UploaderServices services, QWidget* owner)
    : QDialog(owner) {
  setObjectName("uploaderDialog");
  setWindowTitle(tr("Upload Content"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  const Units u(*this);
  setFixedSize(u.Size(317, 180));

  auto* banner = new QWidget(this);
  // A plain child widget doesn't fill its own background unless told to, and the white palette
  // would not show.
  banner->setAutoFillBackground(true);
  QPalette white = banner->palette();
  white.setColor(QPalette::Window, Qt::white);
  banner->setPalette(white);
  u.Place(banner, 0, 0, 317, 41);
  title_ = Label(this, tr("Upload Content"), u, 7, 4, 303, 16);
  title_->setObjectName("titleLabel");
  QFont titleFont("Trebuchet MS");
  titleFont.setPixelSize(16);
  titleFont.setBold(true);
  title_->setFont(titleFont);
  subtitle_ = Label(this, tr("Enter your account information and click 'ok' to begin uploading."),
                    u, 7, 22, 303, 15);
  subtitle_->setObjectName("subtitleLabel");
  // The two labels are siblings of the banner, not its children, so each gets the white background
  // itself. They are created after it and so lie on top.
  for (QLabel* l : {title_, subtitle_}) {
    l->setAutoFillBackground(true);
    l->setPalette(white);
  }
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  u.Place(line, 0, 41, 320, 1);

  serverLabel_ = Label(this, tr("Server URL:"), u, 14, 70, 40, 8);
  servers_ = new QComboBox(this);
  servers_->setObjectName("serverBox");
  u.Place(servers_, 55, 68, 183, 14);
  warning_ = new QLabel(this);
  warning_->setObjectName("warningIcon");
  // The combo box ends at 55 + 183 = 238, so the icon starts 3 units to its right, and at 241 + 20
  // = 261 it ends just before the buttons at 263.
  u.Place(warning_, 233 + 8, 64, 20, 20);
  const QRect icon = u.Rect(0, 0, 20, 20);
  // The smaller side keeps the picture within the label: with units of 1.5 and 1.6 pixels the
  // label is 30 x 32 and the icon is asked for at 30.
  warning_->setPixmap(style()
                          ->standardIcon(QStyle::SP_MessageBoxWarning)
                          .pixmap(std::min(icon.width(), icon.height())));
  Label(this, binder_.Caption(UploaderModel::kUser), u, 14, 88, 36, 8);
  user_ = Edit(this, u, 55, 85, 184, 14);
  Label(this, binder_.Caption(UploaderModel::kPassword), u, 14, 105, 34, 8);
  password_ = Edit(this, u, 55, 103, 140, 14);
  password_->setEchoMode(QLineEdit::Password);
  publishToLabel_ = Label(this, tr("Publish To:"), u, 14, 122, 36, 8);
  publishTo_ = new QComboBox(this);
  publishTo_->setObjectName("publishToBox");
  u.Place(publishTo_, 55, 120, 138, 14);
  manage_ = Label(this, tr("Manage Accounts"), u, 14, 138, 70, 8);
  manage_->setObjectName("manageAccountsLink");
  QFont link = manage_->font();
  link.setUnderline(true);
  manage_->setFont(link);
  QPalette blue = manage_->palette();
  blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
  manage_->setPalette(blue);
  manage_->setCursor(Qt::PointingHandCursor);
  manage_->setFocusPolicy(Qt::TabFocus);
  // A QLabel has no clicked signal, so eventFilter() watches for the mouse release.
  manage_->installEventFilter(this);
  ok_ = Button(this, "okButton", tr("OK"), u, 263, 67, 50, 16);
  ok_->setDefault(true);
  cancel_ = Button(this, "cancelButton", tr("Cancel"), u, 263, 86, 50, 16);
  progress_ = new QProgressBar(this);
  progress_->setObjectName("uploadProgressBar");
  progress_->setTextVisible(false);
  u.Place(progress_, 7, 151, 304, 14);
  status_ = Label(this, QString(), u, 7, 168, 303, 10);
  status_->setObjectName("statusLabel");

  // The model receives bare pointers to these two helpers, so they are made first and must outlive
  // it. The prompter and the client are fetched before services is moved into the model; after
  // that neither argument may be used here.
  ui_ = std::make_unique<Ui>(*this);
  plx::Prompter& prompter = services.Prompter();
  dialogs_ = std::make_unique<Dialogs>(*this, *services.client, prompter);
  services.dialogs = dialogs_.get();
  services.ui = ui_.get();
  model_ = std::make_unique<UploaderModel>(std::move(commandLine), std::move(services));
  UploaderView view;
  view.changed = [this] { Refresh(); };
  view.focus = [this](std::string_view c) { Focus(c); };
  // A visible dialog is ended at once. Before it is shown, done() could not stop a later exec(),
  // so the outcome is kept in closing_ for showEvent().
  view.close = [this](bool accepted) {
    if (isVisible()) {
      QDialog::done(accepted ? QDialog::Accepted : QDialog::Rejected);
    } else {
      closing_ = accepted;
    }
  };
  model_->SetView(view);

  // The activated signal comes from the user's choices and not from setCurrentIndex(), so filling
  // the boxes in Refresh() does not select anything in the model.
  connect(servers_, &QComboBox::activated, this, [this](int i) { model_->SelectServer(i); });
  connect(publishTo_, &QComboBox::activated, this, [this](int i) { model_->SelectPublishTo(i); });
  binder_.Bind(
      user_, UploaderModel::kUser, [this] { return model_->State().user; },
      [this](std::string t) { model_->SetUser(std::move(t)); });
  binder_.Bind(
      password_, UploaderModel::kPassword, [this] { return model_->State().password; },
      [this](std::string t) { model_->SetPassword(std::move(t)); });
  user_->installEventFilter(this);
  connect(ok_, &QPushButton::clicked, this, [this] { model_->Ok(); });
  connect(cancel_, &QPushButton::clicked, this, &MainDialog::reject);
  Refresh();
}

// Drops the model while the rest of the dialog is still whole. Left to the member order, binder_,
// declared after model_, would be destroyed first, although the model's callbacks lead to it
// through Refresh().
MainDialog::~MainDialog() { model_.reset(); }

// Kept out of the constructor because the model may open dialogs here that have this one as their
// owner. It must run before exec().
void MainDialog::Init() {
  model_->Init();
  Refresh();
}

// The base reject() is not called: the window stays until the model calls view.close, which ends
// it through done().
void MainDialog::reject() { model_->Cancel(); }

void MainDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // This tests whether an outcome was stored, not its value, so a stored rejection closes the
  // dialog as well. The zero timer puts done() off until the event loop runs; during the show
  // event exec() has not yet entered its loop, which done() has to end.
  if (closing_) {
    const bool accepted = *closing_;
    QTimer::singleShot(0, this, [this, accepted] {
      QDialog::done(accepted ? QDialog::Accepted : QDialog::Rejected);
    });
  }
}

bool MainDialog::eventFilter(QObject* watched, QEvent* event) {
  // Events can arrive while there is no model: manage_ gets its filter in the constructor before
  // the model is made, and the destructor drops the model before the widgets go.
  if (!model_) return QDialog::eventFilter(watched, event);
  if (watched == user_ && event->type() == QEvent::FocusOut) model_->UserFocusLost();
  if (watched == manage_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    model_->ManageAccounts();
  // The event is watched but not consumed, so the widget still handles its own focus change or
  // click.
  return QDialog::eventFilter(watched, event);
}

// The model names a control by its object name or its field name; a name not listed here is
// ignored.
void MainDialog::Focus(std::string_view control) {
  QWidget* w = control == "okButton"                      ? static_cast<QWidget*>(ok_)
               : control == UploaderModel::kPassword.name ? static_cast<QWidget*>(password_)
               : control == "manageAccountsLink"          ? static_cast<QWidget*>(manage_)
                                                          : nullptr;
  if (w) w->setFocus();
}

// Copies the model's whole state into the widgets. Setting a widget can lead back to the model and
// from there to another change report; the flag makes such a nested call return at once instead of
// recursing.
void MainDialog::Refresh() {
  if (refreshing_) return;
  refreshing_ = true;
  const MainState& s = model_->State();
  FillCombo(servers_, s.servers, s.serverIndex);
  serverLabel_->setVisible(s.serverRowVisible);
  servers_->setVisible(s.serverRowVisible);
  warning_->setVisible(s.warningVisible);
  binder_.Refresh();
  FillCombo(publishTo_, s.publishTo, s.publishToIndex);
  publishToLabel_->setVisible(s.publishToVisible);
  publishTo_->setVisible(s.publishToVisible);
  // Manage Accounts and Cancel are not in this list, so they stay enabled whatever the state; OK
  // follows a flag of its own.
  for (QWidget* w : {static_cast<QWidget*>(servers_), static_cast<QWidget*>(user_),
                     static_cast<QWidget*>(password_), static_cast<QWidget*>(publishTo_)})
    w->setEnabled(s.fieldsEnabled);
  ok_->setEnabled(s.okEnabled);
  // A range of 0 to 0 would turn the bar into Qt's moving busy display, so a maximum of 0 becomes
  // 1 and the bar is simply empty. The range goes first because setValue() ignores a value outside
  // it: with an old range of 0 to 1, a new value of 5 out of 10 would be lost.
  progress_->setRange(0, std::max(1, s.progressMax));
  progress_->setValue(s.progressValue);
  status_->setText(Q(s.status));
  refreshing_ = false;
}

}  // namespace uploader
