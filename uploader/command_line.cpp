/*
 * Reads the arguments in one pass into a package path, a mode and two flags, deciding the mode
 * only after the loop.
 */
#include "uploader/command_line.h"

#include "platform/base/names.h"

namespace uploader {

std::string_view SectionOf(ServerKind kind) {
  switch (kind) {
    case ServerKind::Portal:
      return "QVN";
    case ServerKind::Online:
      return "LT";
    case ServerKind::None:
      break;
  }
  return "";
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine c;
  bool havePackage = false, portal = false, online = false;
  for (const std::string& a : args) {
    if (a.starts_with("-")) {
      if (a == "--headless") c.headless = true;
      if (a == plx::names::kUploaderReplaceSwitch) c.replace = true;
      // An unknown switch is dropped here and so cannot become the package.
      continue;
    }
    if (!havePackage) {
      c.package = a;
      havePackage = true;
      continue;
    }
    portal = portal || a == "QVN";
    online = online || a == "LT";
  }
  // Word order does not matter: "LT QVN" still gives Portal.
  c.mode = portal ? ServerKind::Portal : online ? ServerKind::Online : ServerKind::None;
  return c;
}

}  // namespace uploader
