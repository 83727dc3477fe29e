/*
 * Shows a repository as a tree in a modal dialog and hands back the node the author picks. The
 * tree items hold only node ids and a folder flag; the nodes themselves stay in model_, which is
 * asked again by id on each expand or choice. The first show queues Load, which activates the
 * model and fills the top level, and later expansions replace one item's children at a time. Ok
 * passes the selection to the model and closes the dialog only if a choice comes back.
 */
#include "authoring/repository/qt/browser_dialog.h"
#include "platform/ui/qt/strings.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace authoring {

namespace {

using plx::qt::Q;

}  // namespace

RepositoryBrowserDialog::RepositoryBrowserDialog(RepositoryLogin login, bool allTypes,
                                                 plx::Prompter& prompter, QWidget* owner)
    : QDialog(owner), model_(std::move(login), allTypes, prompter) {
  setObjectName("repositoryBrowser");
  setWindowTitle(tr("Browse for Web Object"));
  instruction_ = new QLabel(tr("Select the web object that you want to link to:"), this);
  instruction_->setObjectName("instructionLabel");
  // Keeps text given to SetInstruction literal, even if it looks like HTML.
  instruction_->setTextFormat(Qt::PlainText);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName("repositoryTree");
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  auto* ok = new QPushButton(tr("OK"), this);
  ok->setObjectName("okButton");
  ok->setDefault(true);
  auto* cancel = new QPushButton(tr("Cancel"), this);
  cancel->setObjectName("cancelButton");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(instruction_);
  layout->addWidget(tree_, 1);
  layout->addLayout(buttons);
  resize(420, 460);
  connect(ok, &QPushButton::clicked, this, &RepositoryBrowserDialog::Ok);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(tree_, &QTreeWidget::itemExpanded, this, &RepositoryBrowserDialog::Expanded);
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    // A folder without children is excluded too, so double-clicking it never counts as a choice.
    if (item && item->childCount() == 0 && !item->data(0, Qt::UserRole + 1).toBool()) Ok();
  });
}

void RepositoryBrowserDialog::SetInstruction(const QString& text) { instruction_->setText(text); }

void RepositoryBrowserDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can be shown more than once, but the tree is loaded only the first time.
  if (loaded_) return;
  loaded_ = true;
  // The "Please wait" node is painted before the first call blocks.
  auto* wait = new QTreeWidgetItem(tree_, QStringList(tr(kRootLoader.data())));
  wait->setFlags(Qt::ItemIsEnabled);
  // A zero timer defers the blocking load until control returns to the event loop, so the window
  // can appear first.
  QTimer::singleShot(0, this, &RepositoryBrowserDialog::Load);
}

QTreeWidgetItem* RepositoryBrowserDialog::MakeItem(int nodeId) {
  const RepositoryNode* node = model_.Node(nodeId);
  auto* item = new QTreeWidgetItem(QStringList(Q(node->text)));  // plain text, never markup
  item->setData(0, Qt::UserRole, nodeId);
  item->setData(0, Qt::UserRole + 1, node->picture == kFolderPicture);
  // Enabled without selectable: the item still shows normally, but Ok gets no id from it.
  if (node->loader || node->key.empty()) item->setFlags(Qt::ItemIsEnabled);
  if (node->picture == kFolderPicture)
    item->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
  else if (node->picture > 0)
    item->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
  return item;
}

void RepositoryBrowserDialog::FillChildren(QTreeWidgetItem* item,
                                           const std::vector<int>& children) {
  QList<QTreeWidgetItem*> items;
  for (int id : children) {
    QTreeWidgetItem* child = MakeItem(id);
    const RepositoryNode* node = model_.Node(id);
    // Adding one level below each child gives it an expand arrow, without which Expanded could not
    // be triggered for it.
    for (int grandchild : node->children) child->addChild(MakeItem(grandchild));
    items.push_back(child);
  }
  if (item)
    item->addChildren(items);
  else
    tree_->addTopLevelItems(items);
}

void RepositoryBrowserDialog::Load() {
  QApplication::processEvents();  // the "Please wait" node painted
  model_.Activate();
  tree_->clear();
  FillChildren(nullptr, model_.TopLevel());
}

void RepositoryBrowserDialog::Expanded(QTreeWidgetItem* item) {
  const int id = item->data(0, Qt::UserRole).toInt();
  QApplication::processEvents();
  // On false the present children stay as they are.
  if (!model_.Expand(id)) return;
  const bool updates = tree_->updatesEnabled();
  tree_->setUpdatesEnabled(false);
  // takeChildren only detaches the items and passes ownership here, so they must be deleted.
  qDeleteAll(item->takeChildren());
  FillChildren(item, model_.Node(id)->children);
  tree_->setUpdatesEnabled(updates);
}

void RepositoryBrowserDialog::Ok() {
  std::optional<int> selected;
  // The current item need not be selected, for example when it is not selectable; the model then
  // receives an empty optional.
  if (QTreeWidgetItem* item = tree_->currentItem(); item && item->isSelected())
    selected = item->data(0, Qt::UserRole).toInt();
  if (auto choice = model_.Choose(selected)) {
    // Stored before accept, because the caller reads Choice once exec returns.
    choice_ = std::move(choice);
    accept();
  }
}

std::optional<RepositoryChoice> BrowseRepositoryForAttachment(const RepositoryLogin& login,
                                                              plx::Prompter& prompter,
                                                              QWidget* owner) {
  RepositoryBrowserDialog browser(login, true, prompter, owner);
  browser.setWindowTitle(RepositoryBrowserDialog::tr("Browse for Attachment"));
  browser.SetInstruction(RepositoryBrowserDialog::tr("Select the file you want to attach:"));
  if (browser.exec() != QDialog::Accepted) return std::nullopt;
  return browser.Choice();
}

}  // namespace authoring
