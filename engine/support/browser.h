// Opening a published page in the user's web browser, through the desktop's
// opener (platform/process/desktop.h).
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

// Starts the desktop's opener with the page (a file path or an address;
// plx::OpenOnDesktop) and returns at once. owner_window is not used. False
// when the opener could not be started.
bool OpenInBrowser(std::int32_t owner_window, const std::string& page,
                   plx::ProcessRunner& runner = plx::DefaultProcessRunner());

}  // namespace tsy
