#include "authoring/games/qt/game_dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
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

wizards::WizardDialog::Options Large(const Host& host, QString name, QString caption) {
  return {.objectName = std::move(name),
          .caption = std::move(caption),
          .size = WizardBanner::Size::kLarge,
          .header = {.movie = host.gHeader, .screenDpi = GetScreenDPI()},
          .buttons = false};
}

// Sets a line edit's text only when it differs (the cursor stays put while typing).
void Put(QLineEdit* edit, const std::string& text) {
  const QString value = Q(text);
  if (edit->text() == value) return;
  const QSignalBlocker quiet(edit);
  const int cursor = edit->cursorPosition();
  edit->setText(value);
  edit->setCursorPosition(std::min(cursor, static_cast<int>(value.size())));
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  return b;
}

QLineEdit* Edit(QWidget* parent, const char* name, int maxLength = 0) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  if (maxLength > 0) e->setMaxLength(maxLength);
  return e;
}

QLabel* Label(const QString& text, QWidget* parent = nullptr) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  return l;
}

const char* kTypePictures[] = {"choices.gif", "wordquiz.gif", "sequence.gif"};

}  // namespace

// ---- The grid -----------------------------------------------------------------

QuestionTableModel::QuestionTableModel(QuestionList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {}

int QuestionTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : list_.RowCount();
}

int QuestionTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kRowFields;
}

QVariant QuestionTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = index.row() + 1;
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return Q(list_.Cell(row, index.column()));
    case Qt::TextAlignmentRole:
      return index.column() == 0 ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
      if (index.column() == 0) return {};
      return QColor::fromRgb(QuestionList::Background(row));
    default:
      return {};
  }
}

QVariant QuestionTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section == 0) return QStringLiteral("No.");
  if (section == 1) return QStringLiteral("Question");
  return {};
}

void QuestionTableModel::Reset() {
  beginResetModel();
  endResetModel();
}

// ---- The start page -------------------------------------------------------------

GameStartDialog::GameStartDialog(GameStartPage& page, const Host& host, QWidget* owner)
    : WizardDialog({.objectName = "Interact",
                    .caption = "Interactions",
                    .size = WizardBanner::Size::kSmall,
                    .header = {.movie = host.gSmallHeader, .screenDpi = GetScreenDPI()},
                    .buttons = false},
                   owner),
      page_(page) {
  SetHeader(GameStartPage::Header());
  auto* body = new QWidget;
  auto* v = new QVBoxLayout(body);
  optNew_ = new QRadioButton("Add a new learning game slide");
  optNew_->setObjectName("optNew");
  optEdit_ = new QRadioButton("Edit an existing learning game slide");
  optEdit_->setObjectName("optEdit");
  list_ = new QComboBox;
  list_->setObjectName("cmbInteract");
  for (const std::string& title : page_.Titles()) list_->addItem(Q(title));
  v->addWidget(optNew_);
  v->addWidget(optEdit_);
  v->addWidget(list_);
  v->addStretch(1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* ok = Button(this, "cmdOK", "OK");
  ok->setDefault(true);
  auto* cancel = Button(this, "cmdCancel", "Cancel");
  row->addWidget(ok);
  row->addWidget(cancel);
  v->addLayout(row);
  AddPage(body);
  connect(optNew_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) page_.SetEdit(false);
    Sync();
  });
  connect(optEdit_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) page_.SetEdit(true);
    Sync();
  });
  connect(list_, &QComboBox::currentIndexChanged, this, [this](int i) { page_.Select(i); });
  connect(ok, &QPushButton::clicked, this, [this] {
    page_.Ok();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &GameStartDialog::reject);
  Sync();
  Finish();
}

void GameStartDialog::Sync() {
  const QSignalBlocker a(optNew_), b(optEdit_), c(list_);
  optNew_->setChecked(!page_.Edit());
  optEdit_->setChecked(page_.Edit());
  optEdit_->setEnabled(page_.EditEnabled());
  list_->setEnabled(page_.ListEnabled());
  list_->setCurrentIndex(page_.Selected());
}

void GameStartDialog::reject() {
  page_.Cancel();
  QDialog::reject();
}

// ---- The wizard -----------------------------------------------------------------

GameWizardDialog::GameWizardDialog(GameWizard& wizard, const Host& host, QWidget* owner)
    : WizardDialog(Large(host, "Interactions", "Interactions"), owner),
      wizard_(wizard),
      pictures_(host.gAddinFolder) {
  AddPage(TypePage(host));
  AddPage(InstructionsPage());
  AddPage(QuestionsPage());
  AddPage(FeedbackPage());
  AddPage(FinishPage());
  auto* row = new QHBoxLayout;
  row->setContentsMargins(8, 0, 8, 0);
  cancel_ = Button(this, "cmdCancel", "Cancel");
  back_ = Button(this, "cmdBack", "< Back");
  next_ = Button(this, "cmdNext", "Next >");
  finish_ = Button(this, "cmdOK", "Finish");
  row->addWidget(cancel_);
  row->addStretch(1);
  row->addWidget(back_);
  row->addWidget(next_);
  row->addWidget(finish_);
  static_cast<QVBoxLayout*>(layout())->addLayout(row);
  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (wizard_.Cancel()) Ended();
  });
  connect(back_, &QPushButton::clicked, this, [this] { wizard_.Back(); });
  connect(next_, &QPushButton::clicked, this, [this] {
    wizard_.Next();
    ApplyFocus();
  });
  connect(finish_, &QPushButton::clicked, this, [this] {
    if (wizard_.Finish())
      Ended();
    else
      ApplyFocus();
  });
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

GameWizardDialog::~GameWizardDialog() {
  wizard_.changed = nullptr;
  wizard_.List().changed = nullptr;
}

QWidget* GameWizardDialog::TypePage(const Host&) {
  auto* page = new QWidget;
  auto* g = new QGridLayout(page);
  type_ = new QComboBox;
  type_->setObjectName("cmbInteract");
  for (const std::string_view name : kGameTypeNames) type_->addItem(Q(name));
  picture_ = new QLabel;
  picture_->setObjectName("Image1");
  picture_->setFixedSize(96, 72);
  description_ = Label({});
  description_->setObjectName("Label2");
  description_->setWordWrap(true);
  title_ = Edit(page, "txtITitle");
  score_ = Edit(page, "txtPassingScore", 3);
  score_->setFixedWidth(60);
  time_ = Edit(page, "txtTimeLimit", 5);
  time_->setFixedWidth(60);
  audio_ = new QCheckBox("Play audio effects");
  audio_->setObjectName("chkAudioEffects");
  complete_ = new QCheckBox("Require completion");
  complete_->setObjectName("chkComplete");
  g->addWidget(Label("Learning game type:"), 0, 0);
  g->addWidget(type_, 0, 1, 1, 2);
  g->addWidget(picture_, 1, 0);
  g->addWidget(description_, 1, 1, 1, 2);
  g->addWidget(Label("Learning game title:"), 2, 0);
  g->addWidget(title_, 2, 1, 1, 2);
  g->addWidget(Label("Passing score:"), 3, 0);
  g->addWidget(score_, 3, 1);
  g->addWidget(Label("Default question time limit :"), 4, 0);
  g->addWidget(time_, 4, 1);
  g->addWidget(Label("seconds"), 4, 2);
  g->addWidget(audio_, 5, 0, 1, 3);
  g->addWidget(complete_, 6, 0, 1, 3);
  g->setRowStretch(7, 1);
  connect(type_, &QComboBox::activated, this,
          [this](int i) { wizard_.SelectType(static_cast<GameType>(i)); });
  connect(title_, &QLineEdit::textEdited, this, [this](const QString& t) {
    wizard_.SetTitle(S(t));
    Put(title_, wizard_.Title());
  });
  connect(score_, &QLineEdit::textEdited, this,
          [this](const QString& t) { wizard_.SetPassingScore(S(t)); });
  connect(score_, &QLineEdit::editingFinished, this, [this] { wizard_.CleanPassingScore(); });
  connect(time_, &QLineEdit::textEdited, this,
          [this](const QString& t) { wizard_.SetTimeLimit(S(t)); });
  connect(time_, &QLineEdit::editingFinished, this, [this] { wizard_.CleanTimeLimit(); });
  connect(audio_, &QCheckBox::toggled, this, [this](bool on) { wizard_.SetAudioEffects(on); });
  connect(complete_, &QCheckBox::toggled, this,
          [this](bool on) { wizard_.SetRequireCompletion(on); });
  return page;
}

QWidget* GameWizardDialog::InstructionsPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto* frame = new QGroupBox("Instructions");
  frame->setObjectName("frameInst");
  auto* f = new QVBoxLayout(frame);
  instA_ = new QRadioButton("Display instructions");
  instA_->setObjectName("optInstA");
  instB_ = new QRadioButton("Don't display instructions");
  instB_->setObjectName("optInstB");
  addInst_ = new QCheckBox("Display custom message before the learning game. ");
  addInst_->setObjectName("chkAddInst");
  inst_ = new QPlainTextEdit;
  inst_->setObjectName("txtInst");
  f->addWidget(instA_);
  f->addWidget(instB_);
  v->addWidget(frame);
  v->addWidget(addInst_);
  v->addWidget(inst_, 1);
  connect(instA_, &QRadioButton::toggled, this,
          [this](bool on) { wizard_.SetShowInstructions(on); });
  connect(addInst_, &QCheckBox::clicked, this, [this](bool on) {
    wizard_.SetCustomMessage(on);
    ApplyFocus();
  });
  connect(inst_, &QPlainTextEdit::textChanged, this, [this] {
    if (!syncing_) wizard_.SetCustomText(S(inst_->toPlainText()));
  });
  return page;
}

QWidget* GameWizardDialog::QuestionsPage() {
  auto* page = new QWidget;
  auto* h = new QHBoxLayout(page);
  auto* left = new QVBoxLayout;
  left->addWidget(Label("Click on 'Add...' to enter a new question."));
  grid_ = new QTableView;
  grid_->setObjectName("QList");
  table_ = new QuestionTableModel(wizard_.List(), grid_);
  grid_->setModel(table_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->hide();
  grid_->setColumnWidth(0, 43);  // 650 twips
  grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  for (int c = 2; c < kRowFields; ++c) grid_->setColumnHidden(c, true);
  left->addWidget(grid_, 1);
  h->addLayout(left, 1);
  auto* buttons = new QVBoxLayout;
  add_ = Button(page, "cmdNew", "Add...");
  auto* edit = Button(page, "cmdModify", "Edit...");
  auto* remove = Button(page, "cmdDel", "Remove");
  auto* up = Button(page, "cmdUp", "&Up");
  auto* down = Button(page, "cmdDown", "&Down");
  auto* top = Button(page, "cmdTop", "&Top");
  auto* bottom = Button(page, "cmdBottom", "&Bottom");
  for (QPushButton* b : {add_, edit, remove, up, down, top, bottom}) buttons->addWidget(b);
  buttons->addStretch(1);
  h->addLayout(buttons);
  connect(add_, &QPushButton::clicked, this, [this] { wizard_.AddQuestion(); });
  connect(edit, &QPushButton::clicked, this, [this] { wizard_.EditQuestion(); });
  connect(grid_, &QTableView::doubleClicked, this, [this] { wizard_.EditQuestion(); });
  connect(remove, &QPushButton::clicked, this, [this] { wizard_.RemoveQuestion(); });
  connect(up, &QPushButton::clicked, this, [this] { wizard_.Up(); });
  connect(down, &QPushButton::clicked, this, [this] { wizard_.Down(); });
  connect(top, &QPushButton::clicked, this, [this] { wizard_.Top(); });
  connect(bottom, &QPushButton::clicked, this, [this] { wizard_.Bottom(); });
  connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { GridSelectionChanged(); });
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { GridSelectionChanged(); });
  return page;
}

QWidget* GameWizardDialog::FeedbackPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  pass_ = Edit(page, "txtPass");
  fail_ = Edit(page, "txtFail");
  v->addWidget(Label("Pass Feedback"));
  v->addWidget(pass_);
  v->addWidget(Label("Fail Feedback"));
  v->addWidget(fail_);
  v->addStretch(1);
  connect(pass_, &QLineEdit::textEdited, this, [this](const QString& t) {
    wizard_.SetPassFeedback(S(t));
    Put(pass_, wizard_.PassFeedback());
  });
  connect(fail_, &QLineEdit::textEdited, this, [this](const QString& t) {
    wizard_.SetFailFeedback(S(t));
    Put(fail_, wizard_.FailFeedback());
  });
  return page;
}

QWidget* GameWizardDialog::FinishPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  finishMessage_ = Label({});
  finishMessage_->setObjectName("lblFinishMsg");
  finishMessage_->setWordWrap(true);
  v->addWidget(finishMessage_);
  v->addStretch(1);
  return page;
}

void GameWizardDialog::Sync() {
  syncing_ = true;
  Pages()->setCurrentIndex(wizard_.CurrentPage());
  SetHeader(wizard_.Header());
  {
    const QSignalBlocker a(type_), b(audio_), c(complete_), d(instA_), e(instB_), f(addInst_);
    type_->setCurrentIndex(static_cast<int>(wizard_.Type()));
    type_->setEnabled(wizard_.TypeEnabled());
    audio_->setChecked(wizard_.AudioEffects());
    complete_->setChecked(wizard_.RequireCompletion());
    instA_->setChecked(wizard_.ShowInstructions());
    instB_->setChecked(!wizard_.ShowInstructions());
    addInst_->setChecked(wizard_.CustomMessage());
  }
  description_->setText(Q(GameWizard::Description(wizard_.Type())));
  const QPixmap picture(QString::fromStdString(
      (pictures_ / kTypePictures[static_cast<int>(wizard_.Type())]).string()));
  picture_->setPixmap(picture.isNull() ? QPixmap()
                                       : picture.scaled(picture_->size(), Qt::KeepAspectRatio));
  Put(title_, wizard_.Title());
  Put(score_, wizard_.PassingScore());
  Put(time_, wizard_.TimeLimit());
  Put(pass_, wizard_.PassFeedback());
  Put(fail_, wizard_.FailFeedback());
  if (inst_->toPlainText() != Q(wizard_.CustomText())) inst_->setPlainText(Q(wizard_.CustomText()));
  inst_->setEnabled(wizard_.CustomTextEnabled());
  finishMessage_->setText(Q(wizard_.FinishMessage()));
  back_->setEnabled(wizard_.BackEnabled());
  next_->setEnabled(wizard_.NextEnabled());
  finish_->setEnabled(wizard_.FinishEnabled());
  syncing_ = false;
  SyncGrid();
}

void GameWizardDialog::SyncGrid() {
  // A selection the author is making in the grid is the model's already.
  if (!grid_ || syncing_) return;
  syncing_ = true;
  table_->Reset();
  const QuestionList& list = wizard_.List();
  QItemSelection selection(table_->index(list.BlockTop() - 1, 0),
                           table_->index(list.BlockBottom() - 1, kRowFields - 1));
  grid_->selectionModel()->setCurrentIndex(table_->index(list.CurrentRow() - 1, 1),
                                           QItemSelectionModel::NoUpdate);
  grid_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  syncing_ = false;
}

void GameWizardDialog::GridSelectionChanged() {
  if (syncing_) return;
  const QModelIndex current = grid_->selectionModel()->currentIndex();
  if (!current.isValid()) return;
  int top = current.row(), bottom = current.row();
  for (const QItemSelectionRange& range : grid_->selectionModel()->selection()) {
    top = std::min(top, range.top());
    bottom = std::max(bottom, range.bottom());
  }
  const int end = current.row() == top ? bottom : top;
  syncing_ = true;
  wizard_.List().Select(current.row() + 1, end + 1);
  syncing_ = false;
}

void GameWizardDialog::ApplyFocus() {
  switch (wizard_.TakeFocus()) {
    case WizardField::kTitle:
      title_->setFocus();
      break;
    case WizardField::kPassingScore:
      score_->setFocus();
      break;
    case WizardField::kTimeLimit:
      time_->setFocus();
      break;
    case WizardField::kCustomText:
      inst_->setFocus();
      break;
    case WizardField::kAddButton:
      add_->setFocus();
      break;
    case WizardField::kNone:
      break;
  }
}

void GameWizardDialog::Ended() { QDialog::accept(); }

void GameWizardDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    cancel_->click();  // Esc is the Cancel button, with its question
    return;
  }
  WizardDialog::keyPressEvent(event);
}

void GameWizardDialog::closeEvent(QCloseEvent* event) {
  wizard_.Close();  // the close box ends the wizard without asking
  event->accept();
  QDialog::closeEvent(event);
}

void GameWizardDialog::reject() {
  if (wizard_.Closed()) return QDialog::reject();
  cancel_->click();
}

// ---- The question editors ---------------------------------------------------------

QuestionEditorDialog::QuestionEditorDialog(QuestionEditor& editor, const Host& host, QWidget* owner)
    : WizardDialog(Large(host,
                         editor.Type() == GameType::kChoices    ? "frmMultiple"
                         : editor.Type() == GameType::kWordQuiz ? "frmHangman"
                                                                : "frmSurvey",
                         Q(editor.Caption())),
                   owner),
      editor_(editor),
      choices_(dynamic_cast<ChoicesEditor*>(&editor)) {
  SetHeader(wizards::SinglePageHeader(std::string(editor.HeaderTitle()),
                                      std::string(editor.Instructions())));
  auto* body = new QWidget;
  auto* g = new QGridLayout(body);
  int r = 0;
  auto* numberRow = new QHBoxLayout;
  numberRow->addStretch(1);
  auto* qno = Label("Question no.:");
  qno->setObjectName("lblQno");
  number_ = Label({});
  number_->setObjectName("lblNo");
  numberRow->addWidget(qno);
  numberRow->addWidget(number_);
  g->addLayout(numberRow, r++, 0, 1, 3);
  if (choices_) {
    auto* frame = new QGroupBox("Question type");
    frame->setObjectName("FrameType");
    auto* f = new QHBoxLayout(frame);
    multiple_ = new QRadioButton("Multiple choice");
    multiple_->setObjectName("optQType1");
    trueFalse_ = new QRadioButton("True/False");
    trueFalse_->setObjectName("optQType2");
    f->addWidget(multiple_);
    f->addWidget(trueFalse_);
    g->addWidget(frame, r++, 0, 1, 3);
    connect(trueFalse_, &QRadioButton::toggled, this, [this](bool on) {
      choices_->SetTrueFalse(on);
      Sync();
    });
  }
  g->addWidget(Label("Enter the question here:"), r++, 0, 1, 3);
  question_ = Edit(body, "txtQ");
  g->addWidget(question_, r++, 0, 1, 3);
  connect(question_, &QLineEdit::textEdited, this, [this](const QString& t) {
    editor_.SetQuestion(S(t));
    Put(question_, editor_.Question());
  });
  const int count = editor.AnswerCount();
  if (editor.Type() == GameType::kWordQuiz) {
    g->addWidget(Label("Enter the answer here:"), r++, 0, 1, 3);
  } else if (choices_) {
    g->addWidget(Label("Enter the answers and select the correct one:"), r++, 0, 1, 3);
  } else {
    g->addWidget(Label("Enter correct sequence here:"), r++, 0, 1, 3);
  }
  auto* group = new QButtonGroup(this);
  group->setExclusive(false);  // the model keeps at most one selected
  for (int k = 1; k <= count; ++k) {
    const std::string name =
        editor.Type() == GameType::kWordQuiz ? "txtA" : "txtAns" + std::to_string(k);
    QLineEdit* answer = Edit(body, name.c_str());
    answers_[static_cast<std::size_t>(k - 1)] = answer;
    if (choices_) {
      auto* correct = new QRadioButton("Correct");
      correct->setObjectName(QString("optAns%1").arg(k));
      correct->setAutoExclusive(false);
      group->addButton(correct, k);
      correct_[static_cast<std::size_t>(k - 1)] = correct;
      g->addWidget(correct, r, 0);
      connect(correct, &QRadioButton::clicked, this, [this, k](bool on) {
        choices_->SetCorrect(on ? k : 0);
        Sync();
      });
    } else if (editor.Type() == GameType::kSequence) {
      auto* lbl = Label(QString("%1.").arg(k));
      lbl->setObjectName(QString("lbl%1").arg(k));
      g->addWidget(lbl, r, 0);
    }
    g->addWidget(answer, r++, 1, 1, 2);
    connect(answer, &QLineEdit::textEdited, this, [this, k, answer](const QString& t) {
      editor_.SetAnswer(k, S(t));
      Put(answer, editor_.Answer(k));
      Sync();
    });
  }
  auto* timeRow = new QHBoxLayout;
  auto* timeLabel = Label("Question time limit:");
  timeLabel->setObjectName("Label3");
  time_ = Edit(body, "txtTimeLimit", 5);
  time_->setFixedWidth(60);
  auto* seconds = Label("seconds");
  seconds->setObjectName("Label4");
  timeRow->addWidget(timeLabel);
  timeRow->addWidget(time_);
  timeRow->addWidget(seconds);
  timeRow->addStretch(1);
  g->addLayout(timeRow, r++, 0, 1, 3);
  connect(time_, &QLineEdit::textEdited, this, [this](const QString& t) { editor_.SetTime(S(t)); });
  connect(time_, &QLineEdit::editingFinished, this, [this] {
    editor_.CleanTime();
    Put(time_, editor_.Time());
  });
  auto* buttons = new QHBoxLayout;
  nextQuestion_ = Button(body, "cmdNext", "Next Question");
  auto* done = Button(body, "cmdOK", "Done");
  auto* cancel = Button(body, "cmdCancel", "Cancel");
  buttons->addStretch(1);
  buttons->addWidget(nextQuestion_);
  buttons->addWidget(done);
  buttons->addWidget(cancel);
  g->addLayout(buttons, r++, 0, 1, 3);
  AddPage(body);
  connect(nextQuestion_, &QPushButton::clicked, this, [this] {
    editor_.NextQuestion();
    Sync();
    ApplyFocus();
  });
  connect(done, &QPushButton::clicked, this, [this] {
    editor_.Done();
    Sync();
    if (editor_.Closed())
      Ended();
    else
      ApplyFocus();
  });
  connect(cancel, &QPushButton::clicked, this, &QuestionEditorDialog::reject);
  Sync();
  Finish();
}

void QuestionEditorDialog::Sync() {
  number_->setText(Q(editor_.Number()));
  Put(question_, editor_.Question());
  for (int k = 1; k <= editor_.AnswerCount(); ++k) {
    QLineEdit* answer = answers_[static_cast<std::size_t>(k - 1)];
    Put(answer, editor_.Answer(k));
    if (!choices_) continue;
    QRadioButton* correct = correct_[static_cast<std::size_t>(k - 1)];
    const QSignalBlocker quiet(correct);
    correct->setChecked(choices_->Correct() == k);
    correct->setEnabled(choices_->CorrectEnabled(k));
    correct->setVisible(choices_->AnswerVisible(k));
    answer->setVisible(choices_->AnswerVisible(k));
  }
  if (choices_) {
    const QSignalBlocker a(multiple_), b(trueFalse_);
    multiple_->setChecked(!choices_->TrueFalse());
    trueFalse_->setChecked(choices_->TrueFalse());
  }
  Put(time_, editor_.Time());
  nextQuestion_->setVisible(editor_.AddMode());
}

QLineEdit* QuestionEditorDialog::Field(EditorField field) const {
  if (field == EditorField::kQuestion) return question_;
  if (field == EditorField::kTime) return time_;
  const int k = static_cast<int>(field) - static_cast<int>(EditorField::kAnswer1) + 1;
  if (k >= 1 && k <= editor_.AnswerCount()) return answers_[static_cast<std::size_t>(k - 1)];
  return nullptr;
}

void QuestionEditorDialog::ApplyFocus() {
  if (QLineEdit* field = Field(editor_.TakeFocus())) field->setFocus();
}

void QuestionEditorDialog::Ended() { QDialog::accept(); }

void QuestionEditorDialog::reject() {
  editor_.Cancel();
  QDialog::reject();
}

// ---- One visit --------------------------------------------------------------------

void QtGameDialogs::ShowStartPage(GameStartPage& page) {
  QWidget* frame = GetPPTWnd(host_);
  GameStartDialog dialog(page, host_, frame ? frame : QApplication::activeWindow());
  dialog.exec();
}

void QtGameDialogs::ShowWizard(GameWizard& wizard) {
  QWidget* frame = GetPPTWnd(host_);
  GameWizardDialog dialog(wizard, host_, frame ? frame : QApplication::activeWindow());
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

void RegisterInteractionsDialog(Host& host) {
  host.RegisterDialog(dialog::kInteractions, [](Host& h) {
    QtGameDialogs dialogs(h);
    return ShowInteraction(h, dialogs);
  });
}

}  // namespace authoring::games
