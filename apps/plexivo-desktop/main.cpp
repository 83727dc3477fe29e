// plexivo-desktop [DECK.pptx]: the author's window on a presentation, with the
// "Tessaly Plexivo" menu.
#include <QApplication>
#include <filesystem>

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
#include "platform/base/trace.h"
#include "platform/ui/qt/qt_prompter.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Tessaly Plexivo");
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
  authoring::Main(host);

  desktop::MainWindow window(host);
  prompter.SetMainWindow(&window);
  window.show();
  const QStringList args = QApplication::arguments();
  if (args.size() > 1) window.Open(std::filesystem::path(args.at(1).toStdString()));
  const int code = QApplication::exec();
  plx::SetDefaultPrompter(nullptr);
  return code;
}
