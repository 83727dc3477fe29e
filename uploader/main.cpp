// plexivo-uploader PACKAGE QVN|LT: sends a published package to a hosting
// server (a portal: QVN; an online server: LT) with a saved account, and
// opens the uploaded document. Started by the publish run's hosting road.
#include <QApplication>
#include <iostream>
#include <string>
#include <vector>

#include "platform/base/names.h"
#include "platform/base/trace.h"
#include "platform/registry/registry.h"
#include "platform/secrets/secrets.h"
#include "platform/ui/qt/qt_prompter.h"
#include "uploader/headless.h"
#include "uploader/qt/dialogs.h"
#include "uploader/setup.h"

namespace {

constexpr const char* kUsage =
    "usage: plexivo-uploader PACKAGE QVN|LT [--headless] [--replace]\n"
    "\n"
    "Uploads the package to a hosting server: QVN a portal server (the folder is\n"
    "chosen on it), LT an online server. Accounts are kept per kind of server;\n"
    "their passwords in the secret store.\n"
    "\n"
    "Without a screen (no DISPLAY or WAYLAND_DISPLAY, QT_QPA_PLATFORM offscreen) or\n"
    "with --headless it opens no window: it uploads with the default saved account\n"
    "and asks its questions through PLX_PROMPT_ANSWERS (the portal folder as\n"
    "\"path:/Root folder/Folder\").\n"
    "\n"
    "  --replace   an item of the package's name in the chosen folder is replaced\n"
    "              without asking (otherwise the question's answer is No unless\n"
    "              the user, or PLX_PROMPT_ANSWERS, says yes)\n"
    "\n"
    "The last line on standard error says how it ended. Exit codes: 0 uploaded,\n"
    "1 the upload failed, 3 nothing was uploaded (no saved account, no folder\n"
    "chosen, an item of that name kept), 4 cancelled.\n";

}  // namespace

// Help is answered first, then one set of services is built and one of two roads taken. The
// headless road returns its own exit code; the windowed one derives the code from the model's
// ending once the dialog has closed.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // The help switches count at any position and are settled before a store is opened.
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    }
  plx::SetTraceProgramName(std::string(plx::names::kUploaderProgram));
  const uploader::CommandLine commandLine = uploader::ParseCommandLine(args);
  // Services holds bare pointers into setup, so setup must outlive it and the dialog; as the
  // earlier local it is destroyed after both.
  uploader::Setup setup(plx::DefaultRegistryStore(), plx::DefaultSecretStore());
  uploader::UploaderServices services;
  services.accounts = &setup.accounts;
  services.client = &setup.client;
  services.upload = setup.upload;
  services.replaceExisting = commandLine.replace;
  // This must come before QApplication is constructed, because Qt aborts the program when it can't
  // reach a display.
  if (commandLine.headless || !uploader::ScreenAvailable())
    return uploader::RunHeadless(commandLine, services, std::cerr);

  QApplication app(argc, argv);
  QApplication::setApplicationName("Uploader");
  QApplication::setOrganizationName("Tessaly");
  plx::QtPrompter prompter;
  // Declared after prompter, so it is gone before the object it was given.
  plx::ScopedDefaultPrompter scoped(prompter);
  // Set before the dialog is built: MainDialog takes services by value and asks for the prompter
  // in its constructor.
  services.prompter = &prompter;
  uploader::MainDialog dialog(commandLine, services);
  prompter.SetMainWindow(&dialog);
  dialog.Init();
  // Init may already have ended the run, and then the window is not shown.
  if (!dialog.Model().Ended()) dialog.exec();
  // How it ended, in words, for whoever started it (the publish reports it).
  uploader::UploaderModel& model = dialog.Model();
  // A dialog that closed without a recorded ending is given one here, before Said() and ExitCode()
  // read it.
  if (model.ending() == uploader::Ending::kNone) model.NothingUploaded("");
  std::cerr << "plexivo-uploader: " << model.Said() << "\n";
  return uploader::ExitCode(model.ending());
}
