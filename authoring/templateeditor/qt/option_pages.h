// The player option pages of the template editor: Layout (views, panels,
// navigation tabs, toolbar tools, player controls, long slide titles),
// Navigation (restrictions, level expansion, miscellaneous) and Other
// (browser window, other options). Each control shows one value of the
// editor's model; an action calls one setter of the model and the window then
// brings every page in line with the model again (signals blocked while it
// does). The rules between the controls are the model's.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <functional>
#include <vector>

#include "authoring/templatemodel/template_editor_model.h"

namespace authoring {

// What the three pages share: the model, the window's refresh after an
// action, and the bindings a refresh re-reads.
class OptionPage : public QWidget {
  Q_OBJECT
 public:
  // changed: the window refreshes every page from the model.
  OptionPage(TemplateEditorModel& model, std::function<void()> changed, QWidget* parent = nullptr);
  // Brings the controls in line with the model.
  void Refresh();

 protected:
  using Check = tsy::templates::Check;
  tsy::templates::TemplateModel& T() { return model_.Template(); }
  // A check box bound to one check of the model.
  QCheckBox* AddCheck(const QString& caption, Check box, const char* name);
  // An option of a group whose hidden holder is a list: checked while the
  // list holds its index; a click selects it.
  QRadioButton* AddOption(const QString& caption, const char* name, int index,
                          std::function<int()> holder, std::function<void()> click);
  // A read of the model run by every refresh.
  void AddRead(std::function<void()> read) { reads_.push_back(std::move(read)); }
  // A number box, its edits and its focus-leave check.
  QLineEdit* AddNumberBox(tsy::templates::TextBox box, const char* name);
  // A list with a tick in front of every entry.
  QListWidget* AddCheckList(tsy::templates::List list, const char* name);
  static void FitCheckList(QListWidget& widget, tsy::templates::List list);
  // A drop-down list bound to one of the model's lists.
  QComboBox* AddCombo(tsy::templates::Combo combo, const QStringList& items, const char* name);
  // A button that calls one action of the model.
  QPushButton* AddButton(const QString& caption, const char* name, std::function<void()> press);
  // The section heading over a group of controls.
  QWidget* Heading(const QString& text);
  // Runs an action and has the window refresh.
  void Act(const std::function<void()>& action);
  // Leaves a control: a refused leave puts the focus back once, guarded
  // against the focus moves the message itself makes.
  void WatchLeave(QWidget* w, std::function<bool()> leave);

  TemplateEditorModel& model_;

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;

  std::function<void()> changed_;
  std::vector<std::function<void()>> reads_;
  std::vector<std::pair<QWidget*, std::function<bool()>>> leaves_;
  bool refreshing_ = false;
  bool checking_ = false;
};

class LayoutPage : public OptionPage {
  Q_OBJECT
 public:
  LayoutPage(TemplateEditorModel& model, std::function<void()> changed, QWidget* parent = nullptr);
};

class NavigationPage : public OptionPage {
  Q_OBJECT
 public:
  NavigationPage(TemplateEditorModel& model, std::function<void()> changed,
                 QWidget* parent = nullptr);
};

class OtherPage : public OptionPage {
  Q_OBJECT
 public:
  OtherPage(TemplateEditorModel& model, std::function<void()> changed, QWidget* parent = nullptr);
};

}  // namespace authoring
