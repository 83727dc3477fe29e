// plexivo view: a published folder served on the loopback interface and its
// page opened in the user's browser.
#pragma once

#include <string>
#include <vector>

namespace plexivo {

// Runs "plexivo view" with the arguments that follow "view"; returns the exit
// code: 0 stopped (Ctrl-C, or idle), 1 the folder cannot be served, 2 usage.
int RunView(const std::vector<std::string>& args);

}  // namespace plexivo
