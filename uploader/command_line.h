// The uploader's command line and the two kinds of hosting server.
//
// The publish run starts the program with an argument vector: the package's
// path and the mode word ("QVN" for a portal server, "LT" for an online
// server), each an argument of its own. Arguments that begin with "-" are
// switches.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace uploader {

// The kind of a hosting server, and the mode the program runs in (which list
// of saved accounts it uses). The numbers are the ones the servers' type
// query and the saved settings use.
enum class ServerKind : int { None = -1, Portal = 0, Online = 1 };

// "QVN" for a portal, "LT" for an online server, "" for none.
std::string_view SectionOf(ServerKind kind);

struct CommandLine {
  std::filesystem::path package;  // the first argument that is not a switch
  ServerKind mode = ServerKind::None;
  // "--headless": no windows even where a screen is available.
  bool headless = false;
  // "--replace": an item of the package's name in the chosen folder is
  // replaced without asking.
  bool replace = false;
};

// args: the arguments after the program's own path. The mode is a whole
// argument after the package: "QVN" gives the portal mode (also when "LT"
// is given too), else "LT" the online mode, else none. Words inside the
// package's path never count.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace uploader
