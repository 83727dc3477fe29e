// plexivo-desktop [DECK.pptx]: the author's window on a presentation, with the
// "Tessaly Plexivo" menu.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <filesystem>
#include <memory>

#include "apps/plexivo-desktop/main_window.h"
#include "authoring/core/host.h"
#include "authoring/core/widgets/about.h"
#include "authoring/games/qt/game_dialogs.h"
#include "authoring/library/qt/library_options_dialog.h"
#include "authoring/narration/qt/dialogs.h"
#include "authoring/publish/qt/attachments_dialog.h"
#include "authoring/publish/qt/publish_dialogs.h"
#include "authoring/slidegrid/qt/dialog.h"
#include "authoring/templateeditor/qt/template_editor_window.h"
#include "authoring/wizards/qt/quiz_dialogs.h"
#include "authoring/wizards/qt/web_object_wizard_dialog.h"
#include "platform/base/names.h"
#include "platform/base/trace.h"
#include "platform/ui/qt/qt_prompter.h"

namespace {

// A polite end (the session ending, kill): the window closes as by Quit,
// asking about unsaved changes, and lets its deck go. The handler only
// writes a byte; the event loop does the rest.
int endPipe[2] = {-1, -1};
// Runs in signal context, where few calls are allowed; write is one of them, while Qt calls are
// not.
void OnEndSignal(int) {
  const char c = 1;
  // The pipe does not block, so a full one makes the write fail instead of hanging the program.
  // The lost byte does no harm: those already waiting wake the notifier.
  [[maybe_unused]] const ssize_t n = ::write(endPipe[1], &c, 1);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(plx::names::kApp));
  plx::SetTraceProgramName("PLX7");

  plx::QtPrompter prompter;
  plx::SetDefaultPrompter(&prompter);
  authoring::Host& host = authoring::DefaultHost();
  authoring::RegisterAboutDialog(host);
  authoring::RegisterAttachmentsDialog(host);
  authoring::library::RegisterLibraryOptionsDialog(host);
  authoring::RegisterTemplateEditorDialog(host);
  authoring::publish::RegisterPublishDialog(host);
  slidegrid::RegisterSlidePropertiesDialog(host);
  authoring::narration::RegisterNarrationDialogs(host);
  authoring::wizards::RegisterSlideObjectWizards(host);
  authoring::wizards::RegisterQuizWizard(host);
  authoring::games::RegisterInteractionsDialog(host);
  // The dialogs are registered by now because the window's constructor builds the menu and asks
  // the host which dialogs exist; one registered later would leave its command disabled until the
  // next update.
  authoring::Main(host);

  desktop::MainWindow window(host);
  prompter.SetMainWindow(&window);
  std::unique_ptr<QSocketNotifier> ending;
  // Handlers are installed once both pipe ends exist. If the pipe cannot be made, the signals keep
  // their former action.
  if (::pipe2(endPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    ending = std::make_unique<QSocketNotifier>(endPipe[0], QSocketNotifier::Read);
    QObject::connect(ending.get(), &QSocketNotifier::activated, &window, [&window] {
      char drained[16];
      // Empties the pipe, since a byte left in it would fire the notifier again. The loop ends
      // when the non-blocking read finds nothing.
      while (::read(endPipe[0], drained, sizeof drained) > 0) {
      }
      // Goes through closeEvent, so the author can still cancel and the program then keeps
      // running.
      window.close();
    });
    struct sigaction end {};
    end.sa_handler = OnEndSignal;
    ::sigemptyset(&end.sa_mask);
    for (int number : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(number, &end, nullptr);
  }
  window.show();
  const QStringList args = QApplication::arguments();
  if (args.size() > 1) window.Open(std::filesystem::path(args.at(1).toStdString()));
  const int code = QApplication::exec();
  // The prompter is a local of main, so the default pointer to it is cleared before it goes out of
  // scope.
  plx::SetDefaultPrompter(nullptr);
  return code;
}
