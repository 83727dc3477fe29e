// The About box (frmAbout), the licence viewer (EULA) and the slide notes
// window (frmNotes). The About box shows the version text the caller gave,
// opens the licence and the maker's web site, starts the update agent, and
// its hidden Alt+T switch turns the engine's trace log on and off.
#pragma once

#include <QDialog>
#include <QPlainTextEdit>
#include <filesystem>
#include <string>
#include <string_view>

#include "authoring/core/host.h"

namespace authoring {

// What "Check for updates..." says where no update agent is installed.
inline constexpr std::string_view kNoUpdateService = QT_TRANSLATE_NOOP(
    "authoring::AboutDialog",
    "This build of Tessaly Plexivo has no update service. Updates come with new releases "
    "of the program, through the system's software installation.");

class AboutDialog : public QDialog {
  Q_OBJECT
 public:
  AboutDialog(Host& host, QWidget* owner);
  // Starts the update agent with the product's GUID from the registry; where
  // there is no agent, says plainly that this build has no update service.
  void LaunchUpdateService();
  // Where the update agent is looked for: <prefix>/libexec/tessaly-plexivo/update-agent.
  void SetUpdateAgentPath(std::filesystem::path path) { agent_ = std::move(path); }

 private:
  void ToggleTrace();
  Host& host_;
  std::filesystem::path agent_;
};

class LicenceDialog : public QDialog {
  Q_OBJECT
 public:
  explicit LicenceDialog(QWidget* owner);
};

// Read-only notes of a slide; remembers its place and size (twips) in the
// settings store when it closes.
class NotesWindow : public QDialog {
  Q_OBJECT
 public:
  NotesWindow(Host& host, QWidget* owner);
  void SetNotes(const std::string& text);
  // Closing from the program: the place is kept, `Notes` is left alone.
  void CloseFromProgram();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void StorePlace();
  Host& host_;
  QPlainTextEdit* text_;
  bool byProgram_ = false;
};

// Registers the About box as the host's frmAbout.
void RegisterAboutDialog(Host& host);

}  // namespace authoring
