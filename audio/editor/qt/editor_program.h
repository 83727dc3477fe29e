// The narration editor as a program: one editing run on the project file of
// its command line. Start-up (the session with its work folder, the playback
// server, the window, the project), the run of the window, and the closing
// sequence (the question about unsaved changes, playback stopped, files let
// go, the work folder removed unless a save failed).
#pragma once

#include <string>
#include <vector>

namespace audio::editor {

// arguments: the program's own arguments (argv[1..]). Answers the process's
// exit code: 0 after a run that ended by closing the window, 1 when the
// project could not be loaded (its message was shown), 2 when no work folder
// could be made. "-embedding" ends at once with 0.
int RunEditorProgram(const std::vector<std::string>& arguments);

}  // namespace audio::editor
