/*
 * Builds the quiz command's two windows and runs them one after the other. The registered command
 * makes the services from the host and shows the start page modally. Once OK has been pressed, it
 * hands the start model a callback that opens the wizard in the mode that model passes. In both
 * windows the widgets write to the model from their signals; in the wizard, Refresh() copies the
 * model back into the widgets with the lists' signals blocked. Page indexes and list indexes are
 * shared with the models, so the order in which pages and entries are added matters.
 */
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

// The lists are filled before their signals are connected: adding the first entry makes index 0
// current, and with a connection in place that would reach the model as a choice.
QComboBox* List(const std::vector<std::string>& entries, const char* name, QWidget* parent) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  for (const auto& e : entries) c->addItem(Q(e));
  return c;
}

// 3585 twips at 15 twips a pixel.
constexpr int kShortStartPagePixels = kShortStartPageTwips / 15;

}  // namespace

QuizStartDialog::QuizStartDialog(QuizStartModel& model, Options options, QWidget* owner)
    : WizardDialog(
          [&] {
            // The page brings its own OK and Cancel, so the frame's buttons are turned off. This
            // has to happen before the base constructor runs, hence the lambda in its argument;
            // options is a copy, so the caller's stays as it was.
            options.buttons = false;
            return options;
          }(),
          owner),
      model_(model) {
  auto* page = new QWidget;
  auto* rows = new QVBoxLayout(page);
  rows->setContentsMargins(16, 8, 16, 8);
  // The three radio buttons share one parent, which is enough for Qt to keep them exclusive
  // without a button group.
  insertOption = new QRadioButton(tr("Insert published Examora quiz "), page);
  insertOption->setObjectName("insertOption");
  createOption = new QRadioButton(tr("Create new Tessaly Examora quiz"), page);
  createOption->setObjectName("createOption");
  editOption = new QRadioButton(tr("Edit settings for inserted Examora quiz"), page);
  editOption->setObjectName("editOption");
  quizList = new QComboBox(page);
  quizList->setObjectName("quizList");
  for (const auto& e : model_.Entries()) quizList->addItem(Q(e.name));
  // Never shown: the box only stores the outcome. Chosen() reads it after exec() has returned, so
  // the dialog object must still exist then.
  chosen_ = new QCheckBox(page);
  chosen_->setObjectName("chosenBox");
  chosen_->setVisible(false);
  auto* buttons = new QVBoxLayout;
  okButton = new QPushButton(tr("OK"), page);
  okButton->setObjectName("okButton");
  okButton->setDefault(true);
  cancelButton = new QPushButton(tr("Cancel"), page);
  cancelButton->setObjectName("cancelButton");
  for (auto* b : {okButton, cancelButton}) {
    b->setFixedSize(80, 25);
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  auto* choices = new QVBoxLayout;
  for (QWidget* w :
       std::initializer_list<QWidget*>{insertOption, createOption, editOption, quizList})
    choices->addWidget(w);
  choices->addStretch(1);
  auto* columns = new QHBoxLayout;
  columns->addLayout(choices, 1);
  columns->addLayout(buttons);
  rows->addLayout(columns);
  AddPage(page);

  insertOption->setChecked(true);
  if (model_.EditOffered()) {
    // Set before the list is connected below, so the model's own selection is not sent back to it
    // through Select().
    quizList->setCurrentIndex(model_.Selected());
  } else {
    editOption->setEnabled(false);
    editOption->setVisible(false);
    quizList->setEnabled(false);
    quizList->setVisible(false);
  }
  auto bind = [this](QRadioButton* option, QuizStartChoice choice) {
    // clicked comes only from the user's click on this option, whereas toggled would also fire for
    // the option that loses its check.
    connect(option, &QRadioButton::clicked, this, [this, choice] {
      model_.Choose(choice);
      quizList->setEnabled(model_.ListEnabled() && model_.EditOffered());
    });
  };
  bind(insertOption, QuizStartChoice::kInsert);
  bind(createOption, QuizStartChoice::kCreate);
  bind(editOption, QuizStartChoice::kEdit);
  connect(quizList, &QComboBox::currentIndexChanged, this, [this](int i) { model_.Select(i); });
  connect(okButton, &QPushButton::clicked, this, [this] {
    chosen_->setChecked(true);
    accept();
  });
  connect(cancelButton, &QPushButton::clicked, this, [this] {
    chosen_->setChecked(false);
    reject();
  });
  SetHeader(model_.Header());
  Finish();
  if (!model_.EditOffered()) {
    // Takes the larger of the content's minimum height and 3585 / 15 = 239 pixels. A minimum of
    // 200 gives 239; a minimum of 260, with a larger font for instance, gives 260, so the content
    // is not cut.
    setFixedHeight(std::max(minimumSizeHint().height(), kShortStartPagePixels));
  }
}

QuizWizardDialog::QuizWizardDialog(QuizWizardModel& model, Options options, QWidget* owner)
    : WizardDialog(options, owner), model_(model) {
  // Takes index 0 so that the package page is 1, the pass page 2, the fail page 3, the trap page 4
  // and the closing page 5.
  AddPage(new QWidget);  // frame 0: never shown

  auto* package = new QWidget;
  auto* p1 = new QVBoxLayout(package);
  p1->addWidget(Label(binder_.Caption(QuizWizardModel::kPackageField), "packageCaption", package));
  auto* row = new QHBoxLayout;
  packageEdit = binder_.Bind(
      new QLineEdit(package), QuizWizardModel::kPackageField,
      [this] { return model_.Choice().package; }, [this](std::string t) { model_.SetPackage(t); });
  browseButton = new QPushButton(tr("Browse..."), package);
  browseButton->setObjectName("browseButton");
  row->addWidget(packageEdit, 1);
  row->addWidget(browseButton);
  p1->addLayout(row);
  p1->addStretch(1);
  AddPage(package);

  // Builds the pass page or the fail page. The list, label and URL box come in as references to
  // pointers, so the lambda fills in the dialog's own members. QT_TR_NOOP at the calls only marks
  // the captions for translation; tr() looks them up here.
  auto side = [this](const char* caption, const char* labelName, const char* listName,
                     const char* urlLabel, const plx::ui::TextRule& urlField, QComboBox*& list,
                     QLabel*& label, QLineEdit*& url, plx::qt::FormBinder::GetText get,
                     plx::qt::FormBinder::SetText set) {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->addWidget(Label(tr(caption), labelName, page));
    list = List(model_.ActionEntries(), listName, page);
    v->addWidget(list);
    label = Label(binder_.Caption(urlField), urlLabel, page);
    url = binder_.Bind(new QLineEdit(page), urlField, std::move(get), std::move(set));
    v->addWidget(label);
    v->addWidget(url);
    v->addStretch(1);
    AddPage(page);
  };
  side(
      QT_TR_NOOP("When user passes, 'Finish' button: "), "passActionCaption", "passActionList",
      "passUrlLabel", QuizWizardModel::kPassUrlField, passActionList, passUrlLabel, passUrlEdit,
      [this] { return model_.Choice().passUrl; }, [this](std::string t) { model_.SetPassUrl(t); });
  side(
      QT_TR_NOOP("When user fails, 'Finish' button: "), "failActionCaption", "failActionList",
      "failUrlLabel", QuizWizardModel::kFailUrlField, failActionList, failUrlLabel, failUrlEdit,
      [this] { return model_.Choice().failUrl; }, [this](std::string t) { model_.SetFailUrl(t); });

  auto* trap = new QWidget;
  auto* p4 = new QVBoxLayout(trap);
  p4->addWidget(Label(tr("Once the user has started the quiz: "), "trapCaption", trap));
  trapList = List(QuizWizardModel::TrapEntries(), "trapList", trap);
  p4->addWidget(trapList);
  p4->addWidget(Label(tr("The user may view slides after the quiz:"), "advanceModeCaption", trap));
  advanceModeList = List(QuizWizardModel::AdvanceEntries(), "advanceModeList", trap);
  p4->addWidget(advanceModeList);
  p4->addStretch(1);
  AddPage(trap);

  auto* finish = new QWidget;
  auto* p5 = new QVBoxLayout(finish);
  p5->addWidget(
      Label(tr("This wizard has collected all the information required to insert the "
               "Examora quiz. \r\n\r\nClick on Finish to insert the Tessaly Examora quiz."),
            "readyText", finish));
  p5->addStretch(1);
  AddPage(finish);

  // The chosen action decides whether the URL box is enabled, so the fields are shown again. The
  // trap and advance lists affect no other widget and only set the model.
  connect(passActionList, &QComboBox::currentIndexChanged, this, [this](int i) {
    model_.ChoosePassAction(i);
    Refresh();
  });
  connect(failActionList, &QComboBox::currentIndexChanged, this, [this](int i) {
    model_.ChooseFailAction(i);
    Refresh();
  });
  connect(trapList, &QComboBox::currentIndexChanged, this, [this](int i) { model_.ChooseTrap(i); });
  connect(advanceModeList, &QComboBox::currentIndexChanged, this,
          [this](int i) { model_.ChooseAdvanceMode(i); });
  connect(browseButton, &QPushButton::clicked, this, [this] {
    model_.Browse();
    Refresh();
  });
  // Comes last because Refresh() and Next() use the lists and boxes created above.
  Attach(
      model_.Frame(), [this] { Refresh(); }, [this] { Next(); });
}

void QuizWizardDialog::Refresh() {
  const QuizChoice& c = model_.Choice();
  // Without the blockers, each changed index would go back to the model as if the user had picked
  // it, and the pass and fail lists would call Refresh() again from inside this one.
  const QSignalBlocker b1(passActionList), b2(failActionList), b3(trapList), b4(advanceModeList);
  binder_.Refresh();
  passActionList->setCurrentIndex(c.passAction);
  failActionList->setCurrentIndex(c.failAction);
  trapList->setCurrentIndex(c.trap);
  advanceModeList->setCurrentIndex(c.advanceMode);
  passUrlLabel->setEnabled(model_.PassUrlEnabled());
  passUrlEdit->setEnabled(model_.PassUrlEnabled());
  failUrlLabel->setEnabled(model_.FailUrlEnabled());
  failUrlEdit->setEnabled(model_.FailUrlEnabled());
  // An edit keeps the quiz's package: its path can still be read and selected, but neither typed
  // over nor browsed for.
  packageEdit->setReadOnly(model_.EditMode());
  browseButton->setEnabled(!model_.EditMode());
}

void QuizWizardDialog::Next() {
  const NextStep step = model_.Next();
  // Shown again before the focus moves, since a step may change what is enabled and Qt gives no
  // focus to a disabled box.
  Refresh();
  if (step == NextStep::kFinished) {
    accept();
    return;
  }
  // The model names the field to go to by its rule's name; any other name leaves the focus where
  // it is. The package text is also selected, so that typing replaces it.
  const std::string& focus = model_.Focus();
  if (focus == QuizWizardModel::kPackageField.name) {
    packageEdit->setFocus();
    packageEdit->selectAll();
  } else if (focus == QuizWizardModel::kPassUrlField.name) {
    passUrlEdit->setFocus();
  } else if (focus == QuizWizardModel::kFailUrlField.name) {
    failUrlEdit->setFocus();
  }
}

void RegisterQuizWizard(Host& host) {
  host.RegisterDialog(dialog::kQuizWizard, [](Host& h) {
    // False means only that there is no PowerPoint application to work on; a cancelled start page
    // or wizard still returns true.
    if (!h.gPPTApp) return false;
    WizardServices services = ServicesFromHost(h);
    services.editMode = false;
    QWidget* owner = GetPPTWnd(h);
    if (!owner) owner = QApplication::activeWindow();
    QuizStartModel start(services);
    bool chosen = false;
    {
      QuizStartDialog page(
          start,
          SmallWizardOptions(h, "EXInteract",
                             QuizStartDialog::tr(std::string(kQuizStartCaption).c_str())),
          owner);
      page.exec();
      // Read inside the block, because the answer lives in a child widget of the page, which is
      // destroyed before the wizard opens.
      chosen = page.Chosen();
    }
    if (chosen) {
      start.Accept([&](bool editMode) {
        // A copy, so the mode chosen for the wizard does not change the services the start model
        // was built from.
        WizardServices wizard = services;
        wizard.editMode = editMode;
        // The host carries the same flag while the wizard is open; it is cleared after exec()
        // however the wizard was closed.
        h.gWizardEditMode = editMode;
        QuizWizardModel model(wizard);
        QuizWizardDialog d(
            model,
            SmallWizardOptions(h, "EXWiz",
                               QuizWizardDialog::tr(std::string(kQuizWizardCaption).c_str())),
            owner);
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
