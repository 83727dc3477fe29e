/*
 * Shows the learning-game start page, the five-page wizard and the question editor as modal Qt
 * dialogs. The dialogs hold no rules of their own: a handler passes the author's input to the
 * page, wizard or editor object given by the caller, and Sync copies that object's state back into
 * the widgets. Writing to a widget can set off its signals, so Sync blocks them, and the wizard
 * also raises syncing_, to keep the copy from counting as input. The question grid reads its rows
 * through a table model over the wizard's list, and an editor is owned by the wizard window while
 * one is open.
 */
#include "authoring/games/qt/game_dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "authoring/core/widgets/window_helpers.h"
#include "platform/base/trace.h"
#include "platform/ui/qt/strings.h"

namespace authoring::games {

namespace fs = std::filesystem;

namespace {

using plx::qt::Q;
using plx::qt::S;

// Shared by the wizard and the question editors. The standard button row is off here;
// WizardOptions turns it on again, while the editors build their own buttons.
wizards::WizardDialog::Options Large(const Host& host, QString name, QString caption) {
  return {.objectName = std::move(name),
          .caption = std::move(caption),
          .size = WizardBanner::Size::kLarge,
          .header = {.movie = host.gHeader, .screenDpi = GetScreenDPI()},
          .buttons = false};
}

// The wizard's frame: the large header and the button row Cancel, Back,
// Next and Finish.
wizards::WizardDialog::Options WizardOptions(const Host& host) {
  wizards::WizardDialog::Options options =
      Large(host, "Interactions", GameWizardDialog::tr("Interactions"));
  options.buttons = true;
  options.finishButton = true;
  // The macro only marks the text for translation under the base dialog's context; the value
  // stored here is still the English caption.
  options.backCaption = QT_TRANSLATE_NOOP("authoring::wizards::WizardDialog", "< Back");
  options.nextCaption = QT_TRANSLATE_NOOP("authoring::wizards::WizardDialog", "Next >");
  return options;
}

// Sets a line edit's text only when it differs (the cursor stays put while typing).
void Put(QLineEdit* edit, const std::string& text) {
  const QString value = Q(text);
  if (edit->text() == value) return;
  // Without the blocker, writing the model's text back would raise textChanged as if the content
  // had been altered by the author.
  const QSignalBlocker quiet(edit);
  const int cursor = edit->cursorPosition();
  edit->setText(value);
  // setText moves the cursor to the end, so the old position is put back, cut to the new length:
  // position 6 in a text that shrank to 3 characters becomes 3.
  edit->setCursorPosition(std::min(cursor, static_cast<int>(value.size())));
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a line edit
  // would then press one of them. A button that should answer Enter is made the default
  // explicitly.
  b->setAutoDefault(false);
  return b;
}

// A maxLength of 0 leaves Qt's own limit in place.
QLineEdit* Edit(QWidget* parent, const char* name, int maxLength = 0) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  if (maxLength > 0) e->setMaxLength(maxLength);
  return e;
}

QLabel* Label(const QString& text, QWidget* parent = nullptr) {
  auto* l = new QLabel(text, parent);
  // Plain text keeps Qt from reading a caption such as "<b>" as markup.
  l->setTextFormat(Qt::PlainText);
  return l;
}

// Sync indexes this table with the numeric value of the GameType, so the order here must follow
// that enum.
const char* kTypePictures[] = {"choices.gif", "wordquiz.gif", "sequence.gif"};

}  // namespace

// ---- The grid -----------------------------------------------------------------

QuestionTableModel::QuestionTableModel(QuestionList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {}

// The table is flat: a valid parent is a cell, and cells have no child rows. The same test in
// columnCount keeps the two consistent for Qt.
int QuestionTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : list_.RowCount();
}

int QuestionTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kRowFields;
}

QVariant QuestionTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // Qt counts rows from 0 and the question list from 1, so the grid's first row asks for list row
  // 1. Columns are passed on unchanged.
  const int row = index.row() + 1;
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return Q(list_.Cell(row, index.column()));
    case Qt::TextAlignmentRole:
      return index.column() == 0 ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
      // The number column returns no colour and so keeps the view's own background.
      if (index.column() == 0) return {};
      return QColor::fromRgb(QuestionList::Background(row));
    default:
      return {};
  }
}

QVariant QuestionTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section == 0) return tr("No.");
  if (section == 1) return tr("Question");
  return {};
}

// Makes the attached views read everything again. A reset also drops the view's selection and
// current cell, which is why SyncGrid sets both afterwards.
void QuestionTableModel::Reset() {
  beginResetModel();
  endResetModel();
}

// ---- The start page -------------------------------------------------------------

GameStartDialog::GameStartDialog(GameStartPage& page, const Host& host, QWidget* owner)
    : WizardDialog({.objectName = "Interact",
                    .caption = tr("Interactions"),
                    .size = WizardBanner::Size::kSmall,
                    .header = {.movie = host.gSmallHeader, .screenDpi = GetScreenDPI()},
                    .buttons = false},
                   owner),
      page_(page) {
  SetHeader(GameStartPage::Header());
  auto* body = new QWidget;
  auto* v = new QVBoxLayout(body);
  newOption_ = new QRadioButton(tr("Add a new learning game slide"));
  newOption_->setObjectName("newGameOption");
  editOption_ = new QRadioButton(tr("Edit an existing learning game slide"));
  editOption_->setObjectName("editGameOption");
  list_ = new QComboBox;
  list_->setObjectName("gameList");
  // The list is filled before its signal is connected: the first item added becomes the current
  // one, and that must not reach the page as a choice.
  for (const std::string& title : page_.Titles()) list_->addItem(Q(title));
  v->addWidget(newOption_);
  v->addWidget(editOption_);
  v->addWidget(list_);
  v->addStretch(1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* ok = Button(this, "okButton", tr("OK"));
  ok->setDefault(true);
  auto* cancel = Button(this, "cancelButton", tr("Cancel"));
  row->addWidget(ok);
  row->addWidget(cancel);
  v->addLayout(row);
  AddPage(body);
  // Switching options toggles both buttons. Only the one turned on writes to the page; the one
  // turned off just refreshes the widgets.
  connect(newOption_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) page_.SetEdit(false);
    Sync();
  });
  connect(editOption_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) page_.SetEdit(true);
    Sync();
  });
  connect(list_, &QComboBox::currentIndexChanged, this, [this](int i) { page_.Select(i); });
  // The page takes the decision before the dialog closes, since the caller learns the outcome from
  // the page and not from the result of exec.
  connect(ok, &QPushButton::clicked, this, [this] {
    page_.Ok();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &GameStartDialog::reject);
  Sync();
  Finish();
}

void GameStartDialog::Sync() {
  // The handlers of these three widgets write to the page, and two of them call Sync again, so
  // their signals stay blocked for the whole copy.
  const QSignalBlocker a(newOption_), b(editOption_), c(list_);
  // Qt ignores the unchecking of the checked button in an exclusive group, so the pair of calls is
  // needed: when Edit() is true, the first may do nothing and the second then checks one button
  // and clears the other.
  newOption_->setChecked(!page_.Edit());
  editOption_->setChecked(page_.Edit());
  editOption_->setEnabled(page_.EditEnabled());
  list_->setEnabled(page_.ListEnabled());
  list_->setCurrentIndex(page_.Selected());
}

// Both the Cancel button and Esc end here, so the page hears of the cancel before the dialog goes.
void GameStartDialog::reject() {
  page_.Cancel();
  QDialog::reject();
}

// ---- The wizard -----------------------------------------------------------------

GameWizardDialog::GameWizardDialog(GameWizard& wizard, const Host& host, QWidget* owner)
    : WizardDialog(WizardOptions(host), owner), wizard_(wizard), pictures_(host.gAddinFolder) {
  // The order of these calls fixes the page indexes: Sync hands CurrentPage() straight to the page
  // stack, so page 0 must be the type page and page 4 the finish page.
  AddPage(TypePage(host));
  AddPage(InstructionsPage());
  AddPage(QuestionsPage());
  AddPage(FeedbackPage());
  AddPage(FinishPage());
  // Cancel asks (reject); Back, Next and Finish are the wizard's own.
  connect(BackButton(), &QPushButton::clicked, this, [this] { wizard_.Back(); });
  // The wizard decides whether the page changes; afterwards the focus goes to the field it names,
  // if it names one.
  connect(this, &WizardDialog::NextClicked, this, [this] {
    wizard_.Next();
    ApplyFocus();
  });
  // Finish returning false keeps the dialog open, with the focus moved to the field that the
  // wizard wants attended to.
  connect(FinishButton(), &QPushButton::clicked, this, [this] {
    if (wizard_.Finish())
      Ended();
    else
      ApplyFocus();
  });
  // The wizard object calls these hooks whenever it likes, so they hold a QPointer, which turns
  // null once the dialog is destroyed, instead of a bare this.
  wizard_.changed = [self = QPointer<GameWizardDialog>(this)] {
    if (self) self->Sync();
  };
  wizard_.List().changed = [self = QPointer<GameWizardDialog>(this)] {
    if (self) self->SyncGrid();
  };
  wizard_.List().FillNos();  // the first activation
  Sync();
  Finish();
}

// The wizard comes from the caller and can live longer than this window, so the hooks that refer
// to the window are taken out.
GameWizardDialog::~GameWizardDialog() {
  wizard_.changed = nullptr;
  wizard_.List().changed = nullptr;
}

// Builds the page of general settings. A bound field gets a reader and a writer for one wizard
// value; Sync later refreshes them all through the binder, so no starting values are set here.
QWidget* GameWizardDialog::TypePage(const Host&) {
  auto* page = new QWidget;
  auto* g = new QGridLayout(page);
  typeList_ = new QComboBox;
  typeList_->setObjectName("typeList");
  // The row number is cast to a GameType when the author picks an entry, so the names must stand
  // in the order of the enum.
  for (const std::string_view name : kGameTypeNames) typeList_->addItem(Q(name));
  picture_ = new QLabel;
  picture_->setObjectName("typePicture");
  // The fixed size gives Sync a box to scale the picture into, even before the page has been laid
  // out.
  picture_->setFixedSize(96, 72);
  description_ = Label({});
  description_->setObjectName("typeDescription");
  description_->setWordWrap(true);
  titleEdit_ = binder_.Bind(
      new QLineEdit(page), GameWizard::kTitleField, [this] { return wizard_.Title(); },
      [this](std::string t) { wizard_.SetTitle(t); });
  passingScore_ = binder_.Bind(
      new QLineEdit(page), GameWizard::kPassingScoreField,
      [this] { return wizard_.PassingScore(); },
      [this](std::string t) { wizard_.SetPassingScore(t); });
  passingScore_->setFixedWidth(60);
  timeLimit_ = binder_.Bind(
      new QLineEdit(page), GameWizard::kTimeLimitField, [this] { return wizard_.TimeLimit(); },
      [this](std::string t) { wizard_.SetTimeLimit(t); });
  timeLimit_->setFixedWidth(60);
  audioEffects_ = binder_.Bind(
      new QCheckBox(tr("Play audio effects")), "audioEffectsBox",
      [this] { return wizard_.AudioEffects(); }, [this](bool on) { wizard_.SetAudioEffects(on); });
  requireCompletion_ = binder_.Bind(
      new QCheckBox(tr("Require completion")), "requireCompletionBox",
      [this] { return wizard_.RequireCompletion(); },
      [this](bool on) { wizard_.SetRequireCompletion(on); });
  g->addWidget(Label(tr("Learning game type:")), 0, 0);
  g->addWidget(typeList_, 0, 1, 1, 2);
  g->addWidget(picture_, 1, 0);
  g->addWidget(description_, 1, 1, 1, 2);
  g->addWidget(Label(binder_.Caption(GameWizard::kTitleField)), 2, 0);
  g->addWidget(titleEdit_, 2, 1, 1, 2);
  g->addWidget(Label(binder_.Caption(GameWizard::kPassingScoreField)), 3, 0);
  g->addWidget(passingScore_, 3, 1);
  g->addWidget(Label(binder_.Caption(GameWizard::kTimeLimitField)), 4, 0);
  g->addWidget(timeLimit_, 4, 1);
  g->addWidget(Label(tr("seconds")), 4, 2);
  g->addWidget(audioEffects_, 5, 0, 1, 3);
  g->addWidget(requireCompletion_, 6, 0, 1, 3);
  g->setRowStretch(7, 1);
  // Qt emits activated only for a choice by the user, so setting the index in Sync does not select
  // a type again.
  connect(typeList_, &QComboBox::activated, this,
          [this](int i) { wizard_.SelectType(static_cast<GameType>(i)); });
  // Cleaning waits until Enter is pressed or the focus leaves, so that a half-typed number is not
  // rewritten under the cursor. The time limit below works the same way.
  connect(passingScore_, &QLineEdit::editingFinished, this,
          [this] { wizard_.CleanPassingScore(); });
  connect(timeLimit_, &QLineEdit::editingFinished, this, [this] { wizard_.CleanTimeLimit(); });
  return page;
}

QWidget* GameWizardDialog::InstructionsPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto* frame = new QGroupBox(tr("Instructions"));
  frame->setObjectName("instructionsFrame");
  auto* f = new QVBoxLayout(frame);
  showInstructions_ = new QRadioButton(tr("Display instructions"));
  showInstructions_->setObjectName("showInstructionsOption");
  hideInstructions_ = new QRadioButton(tr("Don't display instructions"));
  hideInstructions_->setObjectName("hideInstructionsOption");
  customMessage_ = new QCheckBox(tr("Display custom message before the learning game. "));
  customMessage_->setObjectName("customMessageBox");
  customText_ = new QPlainTextEdit;
  customText_->setObjectName("customMessageEdit");
  f->addWidget(showInstructions_);
  f->addWidget(hideInstructions_);
  v->addWidget(frame);
  v->addWidget(customMessage_);
  v->addWidget(customText_, 1);
  // One connection serves both options: they are exclusive within the frame, so choosing to hide
  // the instructions toggles this button off and passes false.
  connect(showInstructions_, &QRadioButton::toggled, this,
          [this](bool on) { wizard_.SetShowInstructions(on); });
  // The clicked signal comes from the author and not from setChecked, so the focus moves only
  // after a real click on the box.
  connect(customMessage_, &QCheckBox::clicked, this, [this](bool on) {
    wizard_.SetCustomMessage(on);
    ApplyFocus();
  });
  connect(customText_, &QPlainTextEdit::textChanged, this, [this] {
    // QPlainTextEdit has no signal for user edits alone; textChanged also fires when Sync fills
    // the box, and the flag keeps that text from being sent back to the wizard.
    if (!syncing_) wizard_.SetCustomText(S(customText_->toPlainText()));
  });
  return page;
}

QWidget* GameWizardDialog::QuestionsPage() {
  auto* page = new QWidget;
  auto* h = new QHBoxLayout(page);
  auto* left = new QVBoxLayout;
  left->addWidget(Label(tr("Click on 'Add...' to enter a new question.")));
  grid_ = new QTableView;
  grid_->setObjectName("questionGrid");
  table_ = new QuestionTableModel(wizard_.List(), grid_);
  grid_->setModel(table_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The question list knows one block of rows, from BlockTop to BlockBottom, so the grid must not
  // allow a selection with gaps.
  grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->hide();
  grid_->setColumnWidth(0, 43);  // 650 twips
  grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  // Only the number and the question are shown. The other fields stay in the model as hidden
  // columns, and the row selection still spans them.
  for (int c = 2; c < kRowFields; ++c) grid_->setColumnHidden(c, true);
  left->addWidget(grid_, 1);
  h->addLayout(left, 1);
  auto* buttons = new QVBoxLayout;
  addButton_ = Button(page, "addButton", tr("Add..."));
  auto* edit = Button(page, "editButton", tr("Edit..."));
  auto* remove = Button(page, "removeButton", tr("Remove"));
  auto* up = Button(page, "upButton", tr("&Up"));
  auto* down = Button(page, "downButton", tr("&Down"));
  auto* top = Button(page, "topButton", tr("&Top"));
  auto* bottom = Button(page, "bottomButton", tr("&Bottom"));
  for (QPushButton* b : {addButton_, edit, remove, up, down, top, bottom}) buttons->addWidget(b);
  buttons->addStretch(1);
  h->addLayout(buttons);
  connect(addButton_, &QPushButton::clicked, this, [this] { wizard_.AddQuestion(); });
  connect(edit, &QPushButton::clicked, this, [this] { wizard_.EditQuestion(); });
  connect(grid_, &QTableView::doubleClicked, this, [this] { wizard_.EditQuestion(); });
  connect(remove, &QPushButton::clicked, this, [this] { wizard_.RemoveQuestion(); });
  connect(up, &QPushButton::clicked, this, [this] { wizard_.Up(); });
  connect(down, &QPushButton::clicked, this, [this] { wizard_.Down(); });
  connect(top, &QPushButton::clicked, this, [this] { wizard_.Top(); });
  connect(bottom, &QPushButton::clicked, this, [this] { wizard_.Bottom(); });
  // setModel gives the view a new selection model, so these connections have to come after it.
  // Both signals are used because Qt keeps the current row and the selection apart, and either can
  // change alone.
  connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { GridSelectionChanged(); });
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { GridSelectionChanged(); });
  return page;
}

// Both texts are bound like the fields of the type page, so Sync fills them through the binder and
// edits go straight to the wizard.
QWidget* GameWizardDialog::FeedbackPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  passFeedback_ = binder_.Bind(
      new QLineEdit(page), GameWizard::kPassFeedbackField,
      [this] { return wizard_.PassFeedback(); },
      [this](std::string t) { wizard_.SetPassFeedback(t); });
  failFeedback_ = binder_.Bind(
      new QLineEdit(page), GameWizard::kFailFeedbackField,
      [this] { return wizard_.FailFeedback(); },
      [this](std::string t) { wizard_.SetFailFeedback(t); });
  v->addWidget(Label(binder_.Caption(GameWizard::kPassFeedbackField)));
  v->addWidget(passFeedback_);
  v->addWidget(Label(binder_.Caption(GameWizard::kFailFeedbackField)));
  v->addWidget(failFeedback_);
  v->addStretch(1);
  return page;
}

// The label starts empty; Sync writes the wizard's finish message into it at every refresh.
QWidget* GameWizardDialog::FinishPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  finishMessage_ = Label({});
  finishMessage_->setObjectName("finishMessageLabel");
  finishMessage_->setWordWrap(true);
  v->addWidget(finishMessage_);
  v->addStretch(1);
  return page;
}

// Copies the whole state of the wizard into the widgets. It runs once at construction and then
// each time the wizard calls its changed hook, so it must not itself cause a change in the wizard.
void GameWizardDialog::Sync() {
  syncing_ = true;
  Pages()->setCurrentIndex(wizard_.CurrentPage());
  SetHeader(wizard_.Header());
  {
    // The toggled handler of showInstructions_ would write to the wizard in the middle of the
    // copy; the blockers stop that.
    const QSignalBlocker a(typeList_), d(showInstructions_), e(hideInstructions_),
        f(customMessage_);
    typeList_->setCurrentIndex(static_cast<int>(wizard_.Type()));
    typeList_->setEnabled(wizard_.TypeEnabled());
    showInstructions_->setChecked(wizard_.ShowInstructions());
    hideInstructions_->setChecked(!wizard_.ShowInstructions());
    customMessage_->setChecked(wizard_.CustomMessage());
  }
  description_->setText(Q(GameWizard::Description(wizard_.Type())));
  const QPixmap picture(QString::fromStdString(
      (pictures_ / kTypePictures[static_cast<int>(wizard_.Type())]).string()));
  // A picture that cannot be loaded clears the label instead of leaving the previous type's
  // picture. A loaded one keeps its proportions: 200 by 100 becomes 96 by 48 in the 96 by 72
  // label.
  picture_->setPixmap(picture.isNull() ? QPixmap()
                                       : picture.scaled(picture_->size(), Qt::KeepAspectRatio));
  binder_.Refresh();
  // While the author types, the box already holds the wizard's text. Setting it again would throw
  // the cursor to the start and empty the undo history, so equal text is left alone.
  if (customText_->toPlainText() != Q(wizard_.CustomText()))
    customText_->setPlainText(Q(wizard_.CustomText()));
  customText_->setEnabled(wizard_.CustomTextEnabled());
  finishMessage_->setText(Q(wizard_.FinishMessage()));
  BackButton()->setEnabled(wizard_.BackEnabled());
  NextButton()->setEnabled(wizard_.NextEnabled());
  FinishButton()->setEnabled(wizard_.FinishEnabled());
  // The flag must be down before the next call, because SyncGrid returns at once while it is up.
  syncing_ = false;
  SyncGrid();
}

void GameWizardDialog::SyncGrid() {
  // A selection the author is making in the grid is the model's already.
  if (!grid_ || syncing_) return;
  // Resetting and selecting below raise selection signals; with the flag up, GridSelectionChanged
  // does not report them to the list as choices of the author.
  syncing_ = true;
  table_->Reset();
  const QuestionList& list = wizard_.List();
  // List rows count from 1 and grid rows from 0, so a block of list rows 2 to 4 becomes grid rows
  // 1 to 3, over the full width including hidden columns.
  QItemSelection selection(table_->index(list.BlockTop() - 1, 0),
                           table_->index(list.BlockBottom() - 1, kRowFields - 1));
  // NoUpdate moves the current cell without touching the selection. The block is selected in the
  // next step, so the current row can be either end of it.
  grid_->selectionModel()->setCurrentIndex(table_->index(list.CurrentRow() - 1, 1),
                                           QItemSelectionModel::NoUpdate);
  grid_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  syncing_ = false;
}

// Passes the author's selection to the question list as a current row and the opposite end of the
// block.
void GameWizardDialog::GridSelectionChanged() {
  if (syncing_) return;
  const QModelIndex current = grid_->selectionModel()->currentIndex();
  // There may be no current cell, for example when the grid has no rows; the list then keeps the
  // block it has.
  if (!current.isValid()) return;
  int top = current.row(), bottom = current.row();
  // The selection can consist of several ranges, so the outermost rows of them all are taken,
  // starting from the current row.
  for (const QItemSelectionRange& range : grid_->selectionModel()->selection()) {
    top = std::min(top, range.top());
    bottom = std::max(bottom, range.bottom());
  }
  // The end away from the current row is wanted. With grid rows 2 to 4 selected and row 4 current,
  // end is 2 and the list gets Select(5, 3); with row 2 current it gets Select(3, 5). A single row
  // gives the same number twice.
  const int end = current.row() == top ? bottom : top;
  // Should the list call its changed hook from Select, the flag keeps SyncGrid from resetting the
  // grid while the author is still selecting in it.
  syncing_ = true;
  wizard_.List().Select(current.row() + 1, end + 1);
  syncing_ = false;
}

// Moves the focus to the field the wizard asks for. It is called after the actions that may end in
// such a request; kNone leaves the focus where it is.
void GameWizardDialog::ApplyFocus() {
  switch (wizard_.TakeFocus()) {
    case WizardField::kTitle:
      titleEdit_->setFocus();
      break;
    case WizardField::kPassingScore:
      passingScore_->setFocus();
      break;
    case WizardField::kTimeLimit:
      timeLimit_->setFocus();
      break;
    case WizardField::kCustomText:
      customText_->setFocus();
      break;
    case WizardField::kAddButton:
      addButton_->setFocus();
      break;
    case WizardField::kNone:
      break;
  }
}

// Closes through accept and not through reject, so a wizard that has already ended does not ask
// the author again.
void GameWizardDialog::Ended() { QDialog::accept(); }

void GameWizardDialog::closeEvent(QCloseEvent* event) {
  // Close has to come first: QDialog's close handling calls reject, and reject asks the author
  // unless the wizard is already closed.
  wizard_.Close();  // the close box ends the wizard without asking
  event->accept();
  QDialog::closeEvent(event);
}

// Cancel and Esc (the dialog's own Esc): the wizard asks before it ends.
void GameWizardDialog::reject() {
  // A wizard that has ended only needs its window closed. Otherwise Cancel puts the question, and
  // false from it leaves the dialog open.
  if (wizard_.Closed()) return QDialog::reject();
  if (wizard_.Cancel()) Ended();
}

// ---- The question editors ---------------------------------------------------------

QuestionEditorDialog::QuestionEditorDialog(QuestionEditor& editor, const Host& host, QWidget* owner)
    : WizardDialog(Large(host,
                         editor.Type() == GameType::kChoices    ? "frmMultiple"
                         : editor.Type() == GameType::kWordQuiz ? "frmHangman"
                                                                : "frmSurvey",
                         tr(std::string(editor.Caption()).c_str())),
                   owner),
      editor_(editor),
      choices_(dynamic_cast<ChoicesEditor*>(&editor)) {
  // choices_ is null unless the editor is a ChoicesEditor; the tests on it below and in Sync
  // decide whether the question type frame and the "Correct" buttons exist.
  SetHeader(wizards::SinglePageHeader(std::string(editor.HeaderTitle()),
                                      std::string(editor.Instructions())));
  auto* body = new QWidget;
  auto* g = new QGridLayout(body);
  // The next free grid row. It advances as parts are added, so the optional type frame pushes down
  // whatever follows without fixed row numbers.
  int r = 0;
  auto* numberRow = new QHBoxLayout;
  numberRow->addStretch(1);
  auto* qno = Label(tr("Question no.:"));
  qno->setObjectName("numberCaption");
  number_ = Label({});
  number_->setObjectName("numberLabel");
  numberRow->addWidget(qno);
  numberRow->addWidget(number_);
  g->addLayout(numberRow, r++, 0, 1, 3);
  if (choices_) {
    auto* frame = new QGroupBox(tr("Question type"));
    frame->setObjectName("questionTypeFrame");
    auto* f = new QHBoxLayout(frame);
    multiple_ = new QRadioButton(tr("Multiple choice"));
    multiple_->setObjectName("multipleChoiceOption");
    trueFalse_ = new QRadioButton(tr("True/False"));
    trueFalse_->setObjectName("trueFalseOption");
    f->addWidget(multiple_);
    f->addWidget(trueFalse_);
    g->addWidget(frame, r++, 0, 1, 3);
    // The two options are exclusive, so the toggling of this one reports a change in either
    // direction. Sync follows because the type decides which answers are visible.
    connect(trueFalse_, &QRadioButton::toggled, this, [this](bool on) {
      choices_->SetTrueFalse(on);
      Sync();
    });
  }
  g->addWidget(Label(tr("Enter the question here:")), r++, 0, 1, 3);
  question_ = Edit(body, "questionEdit");
  g->addWidget(question_, r++, 0, 1, 3);
  // textEdited fires for typing only, so the write-back by Put does not call this handler again.
  // Put shows the editor's version of the text where it differs from what was typed.
  connect(question_, &QLineEdit::textEdited, this, [this](const QString& t) {
    editor_.SetQuestion(S(t));
    Put(question_, editor_.Question());
  });
  const int count = editor.AnswerCount();
  if (editor.Type() == GameType::kWordQuiz) {
    g->addWidget(Label(tr("Enter the answer here:")), r++, 0, 1, 3);
  } else if (choices_) {
    g->addWidget(Label(tr("Enter the answers and select the correct one:")), r++, 0, 1, 3);
  } else {
    g->addWidget(Label(tr("Enter correct sequence here:")), r++, 0, 1, 3);
  }
  auto* group = new QButtonGroup(this);
  group->setExclusive(false);  // the model keeps at most one selected
  for (int k = 1; k <= count; ++k) {
    // The word quiz has a single unnumbered "answerEdit"; the other editors number theirs from
    // "answerEdit1".
    const std::string name =
        editor.Type() == GameType::kWordQuiz ? "answerEdit" : "answerEdit" + std::to_string(k);
    QLineEdit* answer = Edit(body, name.c_str());
    // Answers count from 1 in the editor and from 0 in the array, so answer 1 is kept at index 0.
    answers_[static_cast<std::size_t>(k - 1)] = answer;
    if (choices_) {
      auto* correct = new QRadioButton(tr("Correct"));
      correct->setObjectName(QString("correctOption%1").arg(k));
      correct->setAutoExclusive(false);
      group->addButton(correct, k);
      correct_[static_cast<std::size_t>(k - 1)] = correct;
      g->addWidget(correct, r, 0);
      // With exclusivity off, a click on a checked button unchecks it: clicking answer 2 while it
      // is the correct one passes false, and SetCorrect(0) leaves no correct answer. Sync then
      // clears or sets the other buttons.
      connect(correct, &QRadioButton::clicked, this, [this, k](bool on) {
        choices_->SetCorrect(on ? k : 0);
        Sync();
      });
    } else if (editor.Type() == GameType::kSequence) {
      auto* lbl = Label(tr("%1.").arg(k));
      lbl->setObjectName(QString("orderLabel%1").arg(k));
      g->addWidget(lbl, r, 0);
    }
    // The row advances only here, so the button or order label placed just before shares the row
    // with its answer.
    g->addWidget(answer, r++, 1, 1, 2);
    connect(answer, &QLineEdit::textEdited, this, [this, k, answer](const QString& t) {
      editor_.SetAnswer(k, S(t));
      Put(answer, editor_.Answer(k));
      // The full refresh is needed because the editor may allow or refuse the "Correct" buttons
      // according to the answers.
      Sync();
    });
  }
  auto* timeRow = new QHBoxLayout;
  auto* timeLabel = Label(tr("Question time limit:"));
  timeLabel->setObjectName("timeLimitCaption");
  // The limit is taken from the same number box the editor declares for the time, so the field and
  // the editor agree on the length.
  timeLimit_ = Edit(body, "timeLimitEdit", QuestionEditor::kTimeBox.maxChars);
  timeLimit_->setFixedWidth(60);
  auto* seconds = Label(tr("seconds"));
  seconds->setObjectName("secondsLabel");
  timeRow->addWidget(timeLabel);
  timeRow->addWidget(timeLimit_);
  timeRow->addWidget(seconds);
  timeRow->addStretch(1);
  g->addLayout(timeRow, r++, 0, 1, 3);
  // The raw text is kept while the author types. Cleaning follows when editing ends, and Put then
  // shows the cleaned number.
  connect(timeLimit_, &QLineEdit::textEdited, this,
          [this](const QString& t) { editor_.SetTime(S(t)); });
  connect(timeLimit_, &QLineEdit::editingFinished, this, [this] {
    editor_.CleanTime();
    Put(timeLimit_, editor_.Time());
  });
  auto* buttons = new QHBoxLayout;
  nextQuestion_ = Button(body, "nextQuestionButton", tr("Next Question"));
  auto* done = Button(body, "doneButton", tr("Done"));
  auto* cancel = Button(body, "cancelButton", tr("Cancel"));
  buttons->addStretch(1);
  buttons->addWidget(nextQuestion_);
  buttons->addWidget(done);
  buttons->addWidget(cancel);
  g->addLayout(buttons, r++, 0, 1, 3);
  AddPage(body);
  // The same window serves the next question: the editor moves on first, then Sync shows its new
  // state, and the focus goes last.
  connect(nextQuestion_, &QPushButton::clicked, this, [this] {
    editor_.NextQuestion();
    Sync();
    ApplyFocus();
  });
  // Done does not always end the editor, so Closed() is asked afterwards; an editor still open
  // gets its state shown and the focus on the field it names.
  connect(done, &QPushButton::clicked, this, [this] {
    editor_.Done();
    Sync();
    if (editor_.Closed())
      Ended();
    else
      ApplyFocus();
  });
  connect(cancel, &QPushButton::clicked, this, &QuestionEditorDialog::reject);
  // Sync writes to nearly every widget created above, so it can run only once they all exist.
  Sync();
  Finish();
}

// Copies the editor's state into the widgets. Put skips fields that already show the right text,
// so calling this at each keystroke leaves the cursor alone.
void QuestionEditorDialog::Sync() {
  number_->setText(Q(editor_.Number()));
  Put(question_, editor_.Question());
  for (int k = 1; k <= editor_.AnswerCount(); ++k) {
    QLineEdit* answer = answers_[static_cast<std::size_t>(k - 1)];
    Put(answer, editor_.Answer(k));
    if (!choices_) continue;
    QRadioButton* correct = correct_[static_cast<std::size_t>(k - 1)];
    const QSignalBlocker quiet(correct);
    // Answers start at 1, so a Correct() of 0 matches none and clears every button. Auto-exclusion
    // was turned off for these buttons; with it on, Qt would refuse to uncheck the last one.
    correct->setChecked(choices_->Correct() == k);
    correct->setEnabled(choices_->CorrectEnabled(k));
    correct->setVisible(choices_->AnswerVisible(k));
    answer->setVisible(choices_->AnswerVisible(k));
  }
  if (choices_) {
    // The toggled handler of trueFalse_ calls Sync, so an unblocked setChecked here would lead
    // back into this method.
    const QSignalBlocker a(multiple_), b(trueFalse_);
    multiple_->setChecked(!choices_->TrueFalse());
    trueFalse_->setChecked(choices_->TrueFalse());
  }
  Put(timeLimit_, editor_.Time());
  // Moving on to another question makes sense only while adding, so the button is hidden when an
  // existing question is edited.
  nextQuestion_->setVisible(editor_.AddMode());
}

// Maps a field name of the editor to its line edit, or to null when there is none to focus.
QLineEdit* QuestionEditorDialog::Field(EditorField field) const {
  if (field == EditorField::kQuestion) return question_;
  if (field == EditorField::kTime) return timeLimit_;
  // The answer fields must be consecutive in the enum: kAnswer1 gives k = 1 and the field two
  // after it gives k = 3. Values outside the editor's answer count fall through to null.
  const int k = static_cast<int>(field) - static_cast<int>(EditorField::kAnswer1) + 1;
  if (k >= 1 && k <= editor_.AnswerCount()) return answers_[static_cast<std::size_t>(k - 1)];
  return nullptr;
}

void QuestionEditorDialog::ApplyFocus() {
  // The pointer is null when the editor names no field, and the focus then stays where it is.
  if (QLineEdit* field = Field(editor_.TakeFocus())) field->setFocus();
}

// Going through accept keeps a finished editor away from reject, which would cancel it.
void QuestionEditorDialog::Ended() { QDialog::accept(); }

// Reached from the Cancel button and from Esc. The editor is told first, so its caller can tell a
// cancel from a finished question once exec returns.
void QuestionEditorDialog::reject() {
  editor_.Cancel();
  QDialog::reject();
}

// ---- One visit --------------------------------------------------------------------

void QtGameDialogs::ShowStartPage(GameStartPage& page) {
  QWidget* frame = GetPPTWnd(host_);
  // The PowerPoint window owns the dialog when there is one; otherwise the active Qt window does,
  // so that the dialog stays above something.
  GameStartDialog dialog(page, host_, frame ? frame : QApplication::activeWindow());
  dialog.exec();
}

void QtGameDialogs::ShowWizard(GameWizard& wizard) {
  QWidget* frame = GetPPTWnd(host_);
  GameWizardDialog dialog(wizard, host_, frame ? frame : QApplication::activeWindow());
  // The pointer is set only while exec runs, so an editor opened during that time can take the
  // wizard as its owner. The dialog lives on the stack, and the pointer must be cleared before it
  // goes.
  wizardWindow_ = &dialog;
  dialog.exec();
  wizardWindow_ = nullptr;
}

void QtGameDialogs::ShowEditor(QuestionEditor& editor) {
  // The editors open above the wizard, not the main window.
  QuestionEditorDialog dialog(editor, host_,
                              wizardWindow_ ? wizardWindow_ : QApplication::activeWindow());
  dialog.exec();
}

// The dialogs object is created anew at every opening of the registered dialog and lives until
// ShowInteraction returns, so no window pointer carries over from one visit to the next.
void RegisterInteractionsDialog(Host& host) {
  host.RegisterDialog(dialog::kInteractions, [](Host& h) {
    QtGameDialogs dialogs(h);
    return ShowInteraction(h, dialogs);
  });
}

}  // namespace authoring::games
