// The repository browser window ("Browse for Web Object" / "Browse for
// Attachment"). It only binds RepositoryBrowserModel: a QTreeWidget that
// fetches a folder when the author expands it.
#pragma once

#include <QDialog>
#include <QString>
#include <QTreeWidget>
#include <optional>

#include "authoring/repository/repository_browser.h"
#include "platform/ui/prompter.h"

class QLabel;

namespace authoring {

class RepositoryBrowserDialog : public QDialog {
  Q_OBJECT
 public:
  // Caption "Browse for Web Object" with its instruction until the caller
  // changes them; allTypes lists every document type of the table.
  RepositoryBrowserDialog(RepositoryLogin login, bool allTypes, plx::Prompter& prompter,
                          QWidget* owner = nullptr);
  void SetInstruction(const QString& text);
  std::optional<RepositoryChoice> Choice() const { return choice_; }
  QTreeWidget* Tree() const { return tree_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Load();
  void Expanded(QTreeWidgetItem* item);
  void FillChildren(QTreeWidgetItem* item, const std::vector<int>& children);
  QTreeWidgetItem* MakeItem(int nodeId);
  void Ok();

  RepositoryBrowserModel model_;
  QLabel* instruction_;
  QTreeWidget* tree_;
  std::optional<RepositoryChoice> choice_;
  bool loaded_ = false;
};

// The repository browser as a repository row's "..." shows it: all types,
// captioned "Browse for Attachment"; nullopt when nothing was chosen.
std::optional<RepositoryChoice> BrowseRepositoryForAttachment(const RepositoryLogin& login,
                                                              plx::Prompter& prompter,
                                                              QWidget* owner);

}  // namespace authoring
