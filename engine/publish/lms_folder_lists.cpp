/*
 * Turns fixed file names into manifest lines through one helper, which leaves no line end after
 * the last, so callers add their own separator.
 */
#include "engine/publish/lms_folder_lists.h"

#include <initializer_list>
#include <string_view>

namespace tsy {

namespace {

std::string FileLines(std::initializer_list<std::string_view> files) {
  std::string out;
  for (std::string_view f : files) {
    if (!out.empty()) out += "\r\n";
    out += "<file href=\"" + std::string(f) + "\"/>";
  }
  return out;
}

}  // namespace

std::string OurScorm12FileList() {
  return FileLines({"imsmanifest.xml", "index_lms.html", "lms/Configuration.js", "lms/scormapi.js"});
}

// Shares the SCORM 1.2 list, so a change there changes both.
std::string OurScorm2004FileList() { return OurScorm12FileList(); }

std::string OurLaunchFileList(bool newWindow) {
  return newWindow ? FileLines({"launcher.html", "player.html"}) : FileLines({"player.html"});
}

}  // namespace tsy
