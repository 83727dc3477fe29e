/*
 * Builds each dialog on the stack, fills it from the settings or from the caller's values, runs it
 * modally and returns the answer. Cancelling gives nullopt, except in the undo dialog, which
 * returns its default answer. Settings are stored only after the dialog was accepted and, where
 * there is a check, after the entries passed it. The controls belong to the dialog and are
 * destroyed with it, so their values are read before the function returns.
 */
#include "audio/editor/qt/dialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "audio/editor/core/edit_commands.h"
#include "audio/editor/core/editor_settings.h"
#include "audio/store/block_store.h"
#include "platform/ui/prompter.h"

namespace audio::editor {
namespace {

// The dialogs are built by functions, not classes: each one's captions are
// translated in the context of its own name.
constexpr const char* kChangeVolume = "ChangeVolumeDialog";
// These names must equal the literal contexts in the QT_TRANSLATE_NOOP marks below. If they
// differ, the lookup finds nothing and the untranslated text is shown.
constexpr const char* kDynamicBalance = "DynamicBalanceDialog";
constexpr const char* kInsertPosition = "InsertPositionDialog";
constexpr const char* kClearUndo = "ClearUndoDialog";

QString Tr(const char* context, const char* text) {
  return QCoreApplication::translate(context, text);
}

// "OK"/"Cancel" buttons under a dialog's content, with their control names.
void AddButtons(QDialog& d, const char* context, QVBoxLayout* column, const char* okText) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  // The caption is also the translation key, so "Ok" and "OK" are two separate entries.
  auto* ok = new QPushButton(Tr(context, okText), &d);
  ok->setObjectName("okButton");
  // Makes Enter press this button.
  ok->setDefault(true);
  auto* cancel = new QPushButton(Tr(context, "Cancel"), &d);
  cancel->setObjectName("cancelButton");
  row->addWidget(ok);
  row->addWidget(cancel);
  column->addLayout(row);
  // accept and reject end exec with the result the callers test.
  QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
}

}  // namespace

// Returns the chosen percentage. ConfirmChangeVolume is reached only through the Ok button, so
// cancelling does not confirm a new value.
std::optional<std::int32_t> AskChangeVolume(QWidget* parent, EditorSettings& settings) {
  QDialog d(parent);
  d.setObjectName("changeVolumeDialog");
  d.setWindowTitle(Tr(kChangeVolume, " Change Volume:"));
  auto* column = new QVBoxLayout(&d);
  auto* slider = new QSlider(Qt::Horizontal, &d);
  slider->setObjectName("volumeSlider");
  // The range has to be set before the value: a new slider runs from 0 to 99, and a preset of 150
  // would be cut to 99.
  slider->setRange(kChangeVolumeMin, kChangeVolumeMax);
  column->addWidget(slider);
  auto* ends = new QHBoxLayout;
  for (const char* t : {QT_TRANSLATE_NOOP("ChangeVolumeDialog", "0%\n(decrease)"),
                        QT_TRANSLATE_NOOP("ChangeVolumeDialog", "100%\n(no change)"),
                        QT_TRANSLATE_NOOP("ChangeVolumeDialog", "200%\n (increase)")}) {
    auto* l = new QLabel(Tr(kChangeVolume, t), &d);
    l->setAlignment(Qt::AlignCenter);
    ends->addWidget(l);
  }
  column->addLayout(ends);
  auto* value = new QLabel(&d);
  value->setObjectName("volumeLabel");
  auto* meaning = new QLabel(&d);
  meaning->setObjectName("volumeMeaningLabel");
  column->addWidget(value);
  column->addWidget(meaning);
  // Keeps the tooltip and both labels in step with the slider. Capturing locals by reference works
  // because the dialog runs and ends within this function.
  auto update = [&](int v) {
    const VolumeLabels l = ChangeVolumeLabels(v);
    slider->setToolTip(QString::number(v));
    value->setText(QString::fromStdString(l.value));
    meaning->setText(QString::fromStdString(l.meaning));
  };
  QObject::connect(slider, &QSlider::valueChanged, &d, update);
  slider->setValue(ChangeVolumePreset(settings));
  // The slider sends no signal when the preset equals the value it already has, so the labels are
  // filled once by hand.
  update(slider->value());
  AddButtons(d, kChangeVolume, column, "Ok");
  if (d.exec() != QDialog::Accepted) return std::nullopt;
  ConfirmChangeVolume(settings, slider->value());
  return slider->value();
}

// Shows the dialog until the entries pass the check or the user cancels. The parameters returned
// come from the check, while the settings receive the texts as typed.
std::optional<DynamicBalanceParams> AskDynamicBalance(QWidget* parent, EditorSettings& settings,
                                                      plx::Prompter& prompter) {
  QDialog d(parent);
  d.setObjectName("dynamicBalanceDialog");
  d.setWindowTitle(Tr(kDynamicBalance, "Enter Dynamic Compress / Expand Parameters:"));
  auto* column = new QVBoxLayout(&d);
  const DynamicBalanceTexts start = DynamicBalanceDialogTexts(settings);
  struct Box {
    const char* name;
    const char* label;
    const char* range;
    const char* explanation;
    std::string text;
  };
  // The order of the boxes is fixed by the code after the dialog, which reads duration, target and
  // cut-off by index.
  const Box boxes[] = {
      {"samplingDurationEdit",
       QT_TRANSLATE_NOOP("DynamicBalanceDialog", "Sampling Duration (Seconds) :"),
       QT_TRANSLATE_NOOP("DynamicBalanceDialog", "Permissible range: 0.1 to 4.0"),
       QT_TRANSLATE_NOOP("DynamicBalanceDialog",
                         "Average volume for this much of audio samples will be checked to adjust "
                         "a sample at the center that region."),
       start.sampDur},
      {"targetVolumeEdit", QT_TRANSLATE_NOOP("DynamicBalanceDialog", "Target Volume (%) :"),
       QT_TRANSLATE_NOOP("DynamicBalanceDialog", "Permissible range 10 to 200"),
       QT_TRANSLATE_NOOP("DynamicBalanceDialog",
                         "This will be the final volume. Enter a value lower than 100 to reduce, "
                         "more than 100 to increase."),
       start.targetVol},
      {"cutOffVolumeEdit", QT_TRANSLATE_NOOP("DynamicBalanceDialog", "Cut off Volume (%) :"),
       QT_TRANSLATE_NOOP("DynamicBalanceDialog", "Permissible range 0 to 10"),
       QT_TRANSLATE_NOOP(
           "DynamicBalanceDialog",
           "If the original volume is below this value, it will not be changed. Use it to avoid "
           "processing silent regions so that, the noise is not amplified."),
       start.cutOffVol},
  };
  // Filled in the order of the boxes, so edits[0] is the duration, edits[1] the target and
  // edits[2] the cut-off.
  std::vector<QLineEdit*> edits;
  for (const Box& b : boxes) {
    auto* group = new QGroupBox(&d);
    auto* form = new QFormLayout(group);
    auto* edit = new QLineEdit(QString::fromStdString(b.text), group);
    edit->setObjectName(b.name);
    form->addRow(Tr(kDynamicBalance, b.label), edit);
    form->addRow(new QLabel(Tr(kDynamicBalance, b.range), group));
    auto* explanation = new QLabel(Tr(kDynamicBalance, b.explanation), group);
    // Without wrapping, the long sentences would stretch the dialog to their full width.
    explanation->setWordWrap(true);
    form->addRow(explanation);
    column->addWidget(group);
    edits.push_back(edit);
  }
  AddButtons(d, kDynamicBalance, column, "OK");
  for (;;) {
    // The same dialog is run again after a message, so the rejected entries are still there to be
    // corrected.
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    const DynamicBalanceTexts texts{edits[0]->text().toStdString(), edits[1]->text().toStdString(),
                                    edits[2]->text().toStdString()};
    plx::Result<DynamicBalanceParams> checked = CheckDynamicBalance(texts);
    if (checked) {
      // Reached only with accepted texts, so a rejected entry never replaces the stored ones.
      StoreDynamicBalance(settings, texts);
      return *checked;
    }
    plx::MessageBoxRequest r;
    r.text = checked.Reason();
    r.caption = std::string(audio::kEditorTitle);
    r.icon = plx::MessageIcon::Exclamation;
    prompter.MessageBox(r);
  }
}

// Offers three places to insert at, with the caller's choice preset. The cursor option is greyed
// out when choice.cursorEnabled is false.
std::optional<InsertWhere> AskInsertPosition(QWidget* parent, const InsertPositionChoice& choice) {
  QDialog d(parent);
  d.setObjectName("insertPositionDialog");
  d.setWindowTitle(Tr(kInsertPosition, " Choose Insert Position"));
  auto* column = new QVBoxLayout(&d);
  // The index of a caption is cast to and from InsertWhere, so this order has to follow the values
  // of that enumeration.
  const char* captions[] = {QT_TRANSLATE_NOOP("InsertPositionDialog", "Cursor Position"),
                            QT_TRANSLATE_NOOP("InsertPositionDialog", "Start of Current Slide"),
                            QT_TRANSLATE_NOOP("InsertPositionDialog", "End of Current Slide")};
  QRadioButton* options[3];
  for (int i = 0; i < 3; ++i) {
    // Radio buttons under one parent exclude each other, so at most one is checked when the dialog
    // closes.
    options[i] = new QRadioButton(Tr(kInsertPosition, captions[i]), &d);
    options[i]->setObjectName(QString("insertPositionOption%1").arg(i));
    column->addWidget(options[i]);
  }
  options[0]->setEnabled(choice.cursorEnabled);
  options[static_cast<int>(choice.chosen)]->setChecked(true);
  AddButtons(d, kInsertPosition, column, "OK");
  if (d.exec() != QDialog::Accepted) return std::nullopt;
  for (int i = 0; i < 3; ++i)
    if (options[i]->isChecked()) return static_cast<InsertWhere>(i);
  // Reached only if no option is checked.
  return std::nullopt;
}

// Lists the undo steps and lets PressUndoClearButton decide what each button means. The dialog
// closes when that call returns an answer; otherwise it stays open.
UndoClearAnswer AskUndoClear(QWidget* parent, EditorSession& session,
                             const std::vector<std::pair<std::string, std::int32_t>>& steps) {
  QDialog d(parent);
  d.setObjectName("clearUndoDialog");
  d.setWindowTitle(Tr(kClearUndo, " Clear Undo Data"));
  auto* row = new QHBoxLayout(&d);
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(Tr(kClearUndo, "Undo backup data items:"), &d));
  auto* list = new QListWidget(&d);
  list->setObjectName("undoStepList");
  for (const auto& step : steps) list->addItem(QString::fromStdString(step.first));
  left->addWidget(list);
  row->addLayout(left, 1);
  auto* buttons = new QVBoxLayout;
  UndoClearAnswer answer;  // Close unless a button says otherwise
  struct Button {
    int button;
    const char* name;
    const char* caption;
  };
  const Button captions[] = {
      {kUndoClearFirst, "clearFirstButton",
       QT_TRANSLATE_NOOP("ClearUndoDialog", "Clear first one")},
      {kUndoClearUpToSelected, "clearUpToSelectedButton",
       QT_TRANSLATE_NOOP("ClearUndoDialog", "Clear up to selected item")},
      {kUndoClearAll, "clearAllButton", QT_TRANSLATE_NOOP("ClearUndoDialog", "Clear all")},
      {kUndoClearClose, "closeButton", QT_TRANSLATE_NOOP("ClearUndoDialog", "Close")}};
  for (const auto& [button, name, caption] : captions) {
    auto* b = new QPushButton(Tr(kClearUndo, caption), &d);
    b->setObjectName(name);
    buttons->addWidget(b);
    // The button number is copied by name because a structured binding cannot be captured directly
    // before C++20. The rest is captured by reference, which holds since exec runs inside this
    // function.
    QObject::connect(b, &QPushButton::clicked, &d, [&, button = button] {
      const QList<QListWidgetItem*> selected = list->selectedItems();
      // Rows count from 0, and -1 says that nothing is selected.
      const int entry = selected.empty() ? -1 : list->row(selected.front());
      if (const std::optional<UndoClearAnswer> a = PressUndoClearButton(session, button, entry)) {
        // The answer is stored before accept ends the dialog, as it is returned right after exec.
        answer = *a;
        d.accept();
      }
    });
  }
  buttons->addStretch(1);
  row->addLayout(buttons);
  // The result is not tested: leaving by Escape or the window frame keeps the default answer.
  d.exec();
  return answer;
}

}  // namespace audio::editor
