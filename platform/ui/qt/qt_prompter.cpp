/*
 * Puts the program's questions to the user as modal Qt dialogs and turns the outcome back into the
 * program's own types. Each method builds its dialog on the stack with Owner() as parent, fills it
 * from the request, blocks in exec() and reads the answer before the dialog is destroyed. Text
 * crosses in both directions through Q and S. A cancelled input or file dialog gives an empty
 * optional or an empty list, while a message box always answers with a button.
 */
#include "platform/ui/qt/qt_prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include "platform/ui/qt/strings.h"

namespace plx {

namespace {

using plx::qt::Q;
using plx::qt::S;

QMessageBox::Icon IconOf(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Critical:
      return QMessageBox::Critical;
    case MessageIcon::Question:
      return QMessageBox::Question;
    case MessageIcon::Exclamation:
      return QMessageBox::Warning;
    case MessageIcon::Information:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// The role guides where Qt places the button and how it treats it. The answer itself does not come
// from the role: MessageBox compares the clicked button with those it made.
QMessageBox::ButtonRole RoleOf(MessageResult button) {
  switch (button) {
    case MessageResult::OK:
    case MessageResult::Yes:
    case MessageResult::Retry:
      return QMessageBox::AcceptRole;
    case MessageResult::No:
      return QMessageBox::NoRole;
    case MessageResult::Cancel:
    case MessageResult::Abort:
      return QMessageBox::RejectRole;
    default:
      return QMessageBox::ActionRole;
  }
}

// Gives one entry per filter in the same order, so that a request's filterIndex fits the list. A
// description "Images" with the patterns *.png and *.jpg becomes "Images (*.png *.jpg)".
QStringList NameFilters(const std::vector<FileFilter>& filters) {
  QStringList list;
  for (const FileFilter& f : filters) {
    QStringList patterns;
    for (const std::string& p : f.patterns) patterns << Q(p);
    // Qt reads the patterns from the parentheses: give them there, after the
    // description as the author wrote it.
    list << Q(f.description) + " (" + patterns.join(' ') + ")";
  }
  return list;
}

void Prepare(QFileDialog& dialog, const FileDialogRequest& request) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setWindowTitle(Q(request.title));
  if (!request.initialFolder.empty()) dialog.setDirectory(Q(request.initialFolder.string()));
  const QStringList filters = NameFilters(request.filters);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // The index counts from 0; one outside the list is ignored and the dialog keeps its own
    // choice.
    if (request.filterIndex >= 0 && request.filterIndex < filters.size())
      dialog.selectNameFilter(filters[request.filterIndex]);
  }
  if (!request.initialName.empty()) dialog.selectFile(Q(request.initialName));
}

}  // namespace

QWidget* QtPrompter::Owner() const {
  // A question asked from within a dialog must belong to that dialog, or it could open behind the
  // window that blocks it.
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  // The QPointer turns null when the main window is destroyed; the dialog then simply has no
  // parent.
  return mainWindow_.data();
}

MessageBoxAnswer QtPrompter::MessageBox(const MessageBoxRequest& request) {
  QMessageBox box(Owner());
  box.setWindowTitle(Q(request.caption));
  box.setTextFormat(Qt::PlainText);
  box.setText(Q(request.text));
  box.setIcon(IconOf(request.icon));
  const std::vector<MessageResult> buttons = ButtonsOf(request.buttons);
  // Read in step with `buttons`: caption i belongs to button i.
  const std::vector<std::string> captions = ButtonCaptions(request);
  // Remembers which result each button stands for, as the captions are free text and cannot tell.
  std::vector<std::pair<QPushButton*, MessageResult>> made;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    QPushButton* b = box.addButton(Q(captions[i]), RoleOf(buttons[i]));
    made.emplace_back(b, buttons[i]);
  }
  const MessageResult byDefault = DefaultResult(request);
  // With Yes, No and Cancel, No first becomes the escape button because none is set yet, then
  // Cancel replaces it. If Cancel came first, No would find one set and leave it.
  for (auto& [button, result] : made) {
    if (result == byDefault) box.setDefaultButton(button);
    // Escape answers Cancel, else No, else the only button.
    if (result == MessageResult::Cancel || (result == MessageResult::No && !box.escapeButton()))
      box.setEscapeButton(button);
  }
  // A lone OK is neither Cancel nor No, so the loop has not given it the Escape key.
  if (made.size() == 1) box.setEscapeButton(made.front().first);
  QCheckBox* check = nullptr;
  if (!request.checkBoxText.empty()) {
    check = new QCheckBox(Q(request.checkBoxText));
    // The message box takes ownership of the check box, so it is not deleted here and stays
    // readable until `box` goes out of scope.
    box.setCheckBox(check);
  }
  box.exec();
  MessageBoxAnswer answer;
  // Stands when the clicked button is none of those made here.
  answer.button = byDefault;
  for (auto& [button, result] : made)
    if (box.clickedButton() == button) answer.button = result;
  // The box's own state as it closed.
  answer.checked = check != nullptr && check->isChecked();
  return answer;
}

std::optional<std::string> QtPrompter::InputBox(const InputBoxRequest& request) {
  QInputDialog dialog(Owner());
  dialog.setWindowTitle(Q(request.caption));
  dialog.setLabelText(Q(request.prompt));
  dialog.setTextValue(Q(request.defaultText));
  dialog.setTextEchoMode(request.password ? QLineEdit::Password : QLineEdit::Normal);
  // Cancelling gives nullopt, whereas accepting an empty field gives an empty string; callers can
  // tell the two apart.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return S(dialog.textValue());
}

std::vector<std::filesystem::path> QtPrompter::OpenFile(const FileDialogRequest& request) {
  QFileDialog dialog(Owner());
  Prepare(dialog, request);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Both modes accept only files that exist; they differ in whether more than one may be picked.
  dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  std::vector<std::filesystem::path> chosen;
  if (dialog.exec() != QDialog::Accepted) return chosen;
  for (const QString& f : dialog.selectedFiles()) chosen.emplace_back(S(f));
  return chosen;
}

std::optional<std::filesystem::path> QtPrompter::SaveFile(const FileDialogRequest& request) {
  QFileDialog dialog(Owner());
  Prepare(dialog, request);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // The option is a negative one, hence the negation: confirmOverwrite true switches it off and Qt
  // asks before a file is replaced.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
  // The test for an empty list keeps front() below from being called on one.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return std::filesystem::path(S(dialog.selectedFiles().front()));
}

std::optional<std::filesystem::path> QtPrompter::ChooseFolder(const FolderDialogRequest& request) {
  QFileDialog dialog(Owner());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setWindowTitle(Q(request.title));
  dialog.setFileMode(QFileDialog::Directory);
  // Qt honours this option only in the Directory file mode set above.
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (!request.initialFolder.empty()) dialog.setDirectory(Q(request.initialFolder.string()));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return std::filesystem::path(S(dialog.selectedFiles().front()));
}

}  // namespace plx
