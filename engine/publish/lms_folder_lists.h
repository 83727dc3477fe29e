// The fixed files of our own LMS template folders (share/tessaly-plexivo/
// "players 5.0/template_scorm" and "template_scorm 2004"), as manifest lines.
// The run lists these rather than the outputs' lists, which name the schema
// and script files of a larger template folder than ours.
#pragma once

#include <string>

namespace tsy {

// <file href="…"/> lines, CR LF between.
std::string OurScorm12FileList();
std::string OurScorm2004FileList();
// The line of "launcher.html" (when newWindow) and of "player.html".
std::string OurLaunchFileList(bool newWindow);

}  // namespace tsy
