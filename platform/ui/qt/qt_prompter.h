// The prompter of the desktop program: Qt's message box (custom button
// captions, a check box read when the box closes), input dialog and file
// dialogs. Texts are shown as plain text, never as markup. A question's owner
// is the active modal dialog, else the main window.
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/ui/prompter.h"

namespace plx {

class QtPrompter final : public Prompter {
 public:
  explicit QtPrompter(QWidget* mainWindow = nullptr) : mainWindow_(mainWindow) {}
  void SetMainWindow(QWidget* window) { mainWindow_ = window; }

  MessageBoxAnswer MessageBox(const MessageBoxRequest& request) override;
  std::optional<std::string> InputBox(const InputBoxRequest& request) override;
  std::vector<std::filesystem::path> OpenFile(const FileDialogRequest& request) override;
  std::optional<std::filesystem::path> SaveFile(const FileDialogRequest& request) override;
  std::optional<std::filesystem::path> ChooseFolder(const FolderDialogRequest& request) override;

 private:
  QWidget* Owner() const;
  QPointer<QWidget> mainWindow_;
};

}  // namespace plx
