#include "authoring/wizards/qt/quiz_dialogs.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "authoring/core/widgets/window_helpers.h"
#include "platform/base/trace.h"
#include "platform/ui/qt/strings.h"

namespace authoring::wizards {

namespace {

using plx::qt::Q;
using plx::qt::S;

QLabel* Label(const QString& text, const char* name, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  l->setWordWrap(true);
  return l;
}

QComboBox* List(const std::vector<std::string>& entries, const char* name, QWidget* parent) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  for (const auto& e : entries) c->addItem(Q(e));
  return c;
}

// 3585 twips at 15 twips a pixel.
constexpr int kShortStartPagePixels = kShortStartPageTwips / 15;

}  // namespace

QuizStartDialog::QuizStartDialog(EXInteractModel& model, Options options, QWidget* owner)
    : WizardDialog([&] {
        options.buttons = false;
        return options;
      }(), owner),
      model_(model) {
  auto* page = new QWidget;
  auto* rows = new QVBoxLayout(page);
  rows->setContentsMargins(16, 8, 16, 8);
  optNew = new QRadioButton("Insert published Examora quiz ", page);
  optNew->setObjectName("optNew");
  optCreate = new QRadioButton("Create new Tessaly Examora quiz", page);
  optCreate->setObjectName("optCreate");
  optEdit = new QRadioButton("Edit settings for inserted Examora quiz", page);
  optEdit->setObjectName("optEdit");
  cmbInteract = new QComboBox(page);
  cmbInteract->setObjectName("cmbInteract");
  for (const auto& e : model_.Entries()) cmbInteract->addItem(Q(e.name));
  chkChoice_ = new QCheckBox(page);
  chkChoice_->setObjectName("chkChoice");
  chkChoice_->setVisible(false);
  auto* buttons = new QVBoxLayout;
  cmdOK = new QPushButton("OK", page);
  cmdOK->setObjectName("cmdOK");
  cmdOK->setDefault(true);
  cmdCancel = new QPushButton("Cancel", page);
  cmdCancel->setObjectName("cmdCancel");
  for (auto* b : {cmdOK, cmdCancel}) {
    b->setFixedSize(80, 25);
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  auto* choices = new QVBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{optNew, optCreate, optEdit, cmbInteract})
    choices->addWidget(w);
  choices->addStretch(1);
  auto* columns = new QHBoxLayout;
  columns->addLayout(choices, 1);
  columns->addLayout(buttons);
  rows->addLayout(columns);
  AddPage(page);

  optNew->setChecked(true);
  if (model_.EditOffered()) {
    cmbInteract->setCurrentIndex(model_.Selected());
  } else {
    optEdit->setEnabled(false);
    optEdit->setVisible(false);
    cmbInteract->setEnabled(false);
    cmbInteract->setVisible(false);
  }
  auto bind = [this](QRadioButton* option, QuizStartChoice choice) {
    connect(option, &QRadioButton::clicked, this, [this, choice] {
      model_.Choose(choice);
      cmbInteract->setEnabled(model_.ListEnabled() && model_.EditOffered());
    });
  };
  bind(optNew, QuizStartChoice::kInsert);
  bind(optCreate, QuizStartChoice::kCreate);
  bind(optEdit, QuizStartChoice::kEdit);
  connect(cmbInteract, &QComboBox::currentIndexChanged, this, [this](int i) { model_.Select(i); });
  connect(cmdOK, &QPushButton::clicked, this, [this] {
    chkChoice_->setChecked(true);
    accept();
  });
  connect(cmdCancel, &QPushButton::clicked, this, [this] {
    chkChoice_->setChecked(false);
    reject();
  });
  SetHeader(model_.Header());
  Finish();
  if (!model_.EditOffered()) {
    setFixedHeight(std::max(minimumSizeHint().height(), kShortStartPagePixels));
  }
}

QuizWizardDialog::QuizWizardDialog(EXWizModel& model, Options options, QWidget* owner)
    : WizardDialog(options, owner), model_(model) {
  AddPage(new QWidget);  // frame 0: never shown

  auto* package = new QWidget;
  auto* p1 = new QVBoxLayout(package);
  p1->addWidget(Label("Select the Examora quiz package: (*.EXZ) ", "Label1", package));
  auto* row = new QHBoxLayout;
  txtURL = new QLineEdit(package);
  txtURL->setObjectName("txtURL");
  cmdBrw = new QPushButton("Browse...", package);
  cmdBrw->setObjectName("cmdBrw");
  row->addWidget(txtURL, 1);
  row->addWidget(cmdBrw);
  p1->addLayout(row);
  p1->addStretch(1);
  AddPage(package);

  auto side = [this](const char* caption, const char* labelName, const char* listName,
                     const char* urlLabel, const char* urlName, QComboBox*& list, QLabel*& label,
                     QLineEdit*& url) {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->addWidget(Label(caption, labelName, page));
    list = List(model_.ActionEntries(), listName, page);
    v->addWidget(list);
    label = Label("Specify URL:", urlLabel, page);
    url = new QLineEdit(page);
    url->setObjectName(urlName);
    v->addWidget(label);
    v->addWidget(url);
    v->addStretch(1);
    AddPage(page);
  };
  side("When user passes, 'Finish' button: ", "Label3", "cmbPassAction", "lblPassAction",
       "txtPassAction", cmbPassAction, lblPassAction, txtPassAction);
  side("When user fails, 'Finish' button: ", "Label5", "cmbFailAction", "lblFailAction",
       "txtFailAction", cmbFailAction, lblFailAction, txtFailAction);

  auto* trap = new QWidget;
  auto* p4 = new QVBoxLayout(trap);
  p4->addWidget(Label("Once the user has started the quiz: ", "Label2", trap));
  cmbTrap = List(EXWizModel::TrapEntries(), "cmbTrap", trap);
  p4->addWidget(cmbTrap);
  p4->addWidget(Label("The user may view slides after the quiz:", "lblAdvanceMode", trap));
  cmbAdvanceMode = List(EXWizModel::AdvanceEntries(), "cmbAdvanceMode", trap);
  p4->addWidget(cmbAdvanceMode);
  p4->addStretch(1);
  AddPage(trap);

  auto* finish = new QWidget;
  auto* p5 = new QVBoxLayout(finish);
  p5->addWidget(Label("This wizard has collected all the information required to insert the "
                      "Examora quiz. \r\n\r\nClick on Finish to insert the Tessaly Examora quiz.",
                      "Label11", finish));
  p5->addStretch(1);
  AddPage(finish);

  connect(txtURL, &QLineEdit::textEdited, this, [this](const QString& t) { model_.Fields().package = S(t); });
  connect(txtPassAction, &QLineEdit::textEdited, this,
          [this](const QString& t) { model_.Fields().passUrl = S(t); });
  connect(txtFailAction, &QLineEdit::textEdited, this,
          [this](const QString& t) { model_.Fields().failUrl = S(t); });
  connect(cmbPassAction, &QComboBox::currentIndexChanged, this, [this](int i) {
    model_.ChoosePassAction(i);
    Refresh();
  });
  connect(cmbFailAction, &QComboBox::currentIndexChanged, this, [this](int i) {
    model_.ChooseFailAction(i);
    Refresh();
  });
  connect(cmbTrap, &QComboBox::currentIndexChanged, this, [this](int i) { model_.ChooseTrap(i); });
  connect(cmbAdvanceMode, &QComboBox::currentIndexChanged, this,
          [this](int i) { model_.ChooseAdvanceMode(i); });
  connect(cmdBrw, &QPushButton::clicked, this, [this] {
    model_.Browse();
    Refresh();
  });
  Attach(model_.Frame(), [this] { Refresh(); }, [this] { Next(); });
}

void QuizWizardDialog::Refresh() {
  const QuizChoice& c = model_.Choice();
  const QSignalBlocker b1(cmbPassAction), b2(cmbFailAction), b3(cmbTrap), b4(cmbAdvanceMode);
  if (txtURL->text() != Q(c.package)) txtURL->setText(Q(c.package));
  if (txtPassAction->text() != Q(c.passUrl)) txtPassAction->setText(Q(c.passUrl));
  if (txtFailAction->text() != Q(c.failUrl)) txtFailAction->setText(Q(c.failUrl));
  cmbPassAction->setCurrentIndex(c.passAction);
  cmbFailAction->setCurrentIndex(c.failAction);
  cmbTrap->setCurrentIndex(c.trap);
  cmbAdvanceMode->setCurrentIndex(c.advanceMode);
  lblPassAction->setEnabled(model_.PassUrlEnabled());
  txtPassAction->setEnabled(model_.PassUrlEnabled());
  lblFailAction->setEnabled(model_.FailUrlEnabled());
  txtFailAction->setEnabled(model_.FailUrlEnabled());
  txtURL->setReadOnly(model_.EditMode());
  cmdBrw->setEnabled(!model_.EditMode());
}

void QuizWizardDialog::Next() {
  const NextStep step = model_.Next();
  Refresh();
  if (step == NextStep::kFinished) {
    accept();
    return;
  }
  const std::string& focus = model_.Focus();
  if (focus == "txtURL") {
    txtURL->setFocus();
    txtURL->selectAll();
  } else if (focus == "txtPassAction") {
    txtPassAction->setFocus();
  } else if (focus == "txtFailAction") {
    txtFailAction->setFocus();
  }
}

void RegisterQuizWizard(Host& host) {
  host.RegisterDialog(dialog::kQuizWizard, [](Host& h) {
    if (!h.gPPTApp) return false;
    WizardServices services = ServicesFromHost(h);
    services.editMode = false;
    QWidget* owner = GetPPTWnd(h);
    if (!owner) owner = QApplication::activeWindow();
    EXInteractModel start(services);
    bool chosen = false;
    {
      QuizStartDialog page(start, SmallWizardOptions(h, "EXInteract", Q(kQuizStartCaption)), owner);
      page.exec();
      chosen = page.Chosen();
    }
    if (chosen) {
      start.Accept([&](bool editMode) {
        WizardServices wizard = services;
        wizard.editMode = editMode;
        h.gWizardEditMode = editMode;
        EXWizModel model(wizard);
        QuizWizardDialog d(model, SmallWizardOptions(h, "EXWiz", Q(kQuizWizardCaption)), owner);
        d.exec();
        h.gWizardEditMode = false;
        return true;
      });
    }
    h.ActivateWindow();
    return true;
  });
}

}  // namespace authoring::wizards
