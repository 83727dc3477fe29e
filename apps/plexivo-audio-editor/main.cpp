// plexivo-audio-editor PROJECT.ini: the narration editor "Timeline Audio
// Editor" on the narration project file the author's window wrote.
#include <QApplication>
#include <string>
#include <vector>

#include "audio/editor/qt/editor_program.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Timeline Audio Editor");
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return audio::editor::RunEditorProgram(arguments);
}
