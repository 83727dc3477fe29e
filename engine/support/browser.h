// Opening a published page in the user's web browser, through the desktop's
// opener (xdg-open) started by the process runner. The page travels as one
// argument: it is never read by a shell.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/process/process.h"

namespace tsy {

// A free name "tmp<n>" + extension (a "." is put in front when missing) in the
// run's temporary folder: folder receives the folder, file_name the name.
// file_name is empty when no name below tmp32767 is free.
void GetTempHtmlFile(std::string extension, std::filesystem::path& folder, std::string& file_name);

// The desktop entry that opens pages of the extension's type ("htm", "html":
// text/html; anything else: what the desktop guesses for a file of that
// extension), as xdg-mime reports it ("firefox.desktop"); empty when none.
std::string FindDefaultBrowser(const std::string& extension,
                               plx::ProcessRunner& runner = plx::DefaultProcessRunner());

// Starts xdg-open with the page (a file path or an address) and returns at
// once. owner_window is not used. False when the opener could not be started.
bool OpenInBrowser(std::int32_t owner_window, const std::string& page,
                   plx::ProcessRunner& runner = plx::DefaultProcessRunner());

// Opens an address that carries a secret (a sign-in token) without putting
// it on a command line others can list: a page that sends the browser on to
// it is written, mode 0600, into the user's private folder
// ($XDG_RUNTIME_DIR/tessaly-plexivo, else ~/.cache/tessaly-plexivo, made
// 0700), and that page's path is opened. Pages of earlier calls older than
// ten minutes are removed. False when no page could be written or the
// opener could not be started.
bool OpenSecretAddressInBrowser(const std::string& address,
                                plx::ProcessRunner& runner = plx::DefaultProcessRunner());

}  // namespace tsy
