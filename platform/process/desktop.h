// The desktop's opener (xdg-open): a page, an address, a document or a folder
// opened in the program the user chose for it, started by the process runner
// and not waited for. The target travels as one argument, never through a
// shell.
#pragma once

#include <string>
#include <string_view>

#include "platform/process/process.h"

namespace plx {

// Starts xdg-open with the target (a path or an address) and returns at once:
// true when the opener started. A target that looks like an option gets "./"
// in front. The trace line names the target without an address's query,
// which may carry a sign-in token.
bool OpenOnDesktop(std::string_view target, ProcessRunner& runner = DefaultProcessRunner());

// Opens an address that carries a secret (a sign-in token) without putting
// it on a command line others can list: a page that sends the browser on to
// it is written, mode 0600, into the user's private folder
// ($XDG_RUNTIME_DIR/tessaly-plexivo, else $XDG_CACHE_HOME or ~/.cache, then
// tessaly-plexivo, made 0700), and that page's path is opened. Pages of
// earlier calls older than ten minutes are removed. False when no page could
// be written or the opener could not be started.
bool OpenSecretAddressOnDesktop(const std::string& address,
                                ProcessRunner& runner = DefaultProcessRunner());

}  // namespace plx
