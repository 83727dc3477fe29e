// The Qt frame of the slide-object wizards and their single-page dialogs: the
// header across the top (WizardBanner, left empty when the header movie is
// missing), the pages in a stack below it, one shown at a time, and the
// button row Cancel, "< &Back", Next (and Finish where a wizard has its own).
// It binds to a WizardFrame: the page
// shown, Next's caption, Back's state and the header follow the model.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QString>
#include <functional>
#include <string>

#include "authoring/core/host.h"
#include "authoring/core/widgets/widgets.h"
#include "authoring/wizards/wizard_frame.h"

namespace authoring::wizards {

// The frame's background colour, RGB(233, 233, 233).
inline constexpr QRgb kWizardBackground = 0xFFE9E9E9;

// A wizard page's text: plain text that wraps, named when `name` is given.
QLabel* WizardText(const QString& text, QWidget* parent, const char* name = nullptr);
// A welcome page: its text ("welcomeText") over the rest of the page.
QWidget* WizardWelcomePage(const QString& text);

class WizardDialog : public QDialog {
  Q_OBJECT
 public:
  struct Options {
    QString objectName{};  // "FlashWiz"
    QString caption{};     // the window title, "Insert Flash Movie"
    WizardBanner::Size size = WizardBanner::Size::kSmall;
    HeaderSetupRequest header{};  // the header movie and how it is set up
    bool buttons = true;          // the Cancel, Back and Next row
    // A Finish button after Next ("finishButton"), for a wizard that finishes from
    // any page; Next is then no default button.
    bool finishButton = false;
    // Back's and Next's untranslated captions.
    const char* backCaption = QT_TR_NOOP("< &Back");
    const char* nextCaption = QT_TR_NOOP("&Next >");
  };

  explicit WizardDialog(const Options& options, QWidget* owner = nullptr);

  // Adds a page panel (in the page stack) and returns its index.
  int AddPage(QWidget* page);
  QWidget* Page(int index) const;
  QStackedWidget* Pages() const { return pages_; }
  // The header, nullptr when it was left empty.
  WizardBanner* Banner() const { return banner_; }
  const HeaderSetup& Header() const { return header_; }
  // Sets the header's variables (nothing when the header is empty).
  void SetHeader(const HeaderTexts& texts);

  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* BackButton() const { return back_; }
  QPushButton* NextButton() const { return next_; }
  QPushButton* FinishButton() const { return finish_; }

  // Follows the frame from now on: page shown, Next's caption, Back's state
  // and header; Back runs the frame's Back. Next is the wizard's: it emits
  // NextClicked. The frame must outlive the dialog.
  void Bind(WizardFrame& frame);
  // Fixes the dialog's size once its pages are in and centres it on the screen.
  void Finish();
  // A wizard's whole wiring once its pages are in: Bind, `next` for Next,
  // `refresh` now and after every change of the frame, then Finish.
  void Attach(WizardFrame& frame, std::function<void()> refresh, std::function<void()> next);
  // After the model's Next: a finished wizard is accepted; else the box the
  // model named ("" none) takes the focus with its text selected.
  void AfterNext(bool finished, const std::string& focus);

 signals:
  void NextClicked();

 private:
  void Show(const WizardFrame& frame);

  WizardBanner* banner_ = nullptr;
  HeaderSetup header_;
  QStackedWidget* pages_;
  QPushButton* cancel_ = nullptr;
  QPushButton* back_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* finish_ = nullptr;
};

// The dialogs' owner window and screen resolution from the host.
WizardDialog::Options SmallWizardOptions(const Host& host, QString objectName, QString caption);

}  // namespace authoring::wizards
