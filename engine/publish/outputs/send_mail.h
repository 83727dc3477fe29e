// The e-mail output: a draft message with one attachment, written for the
// desktop's mail program and opened there (xdg-open) for the author to
// complete and send. Nothing is sent by the program.
#pragma once

#include <filesystem>
#include <string>

#include "engine/publish/outputs/services.h"

namespace tsy {

// Writes a new draft (platform/mail) with the recipient ("" for none),
// subject, body and a copy of the attachment (empty or missing: none) and
// opens it. True when the draft was written: only then may a caller delete
// the attachment. A draft that cannot be written shows "Error sending
// email:<number>: <reason>" (exclamation icon) and gives false; a draft that
// was written but could not be opened tells the author where it lies.
bool SendMailWithAttachment(const std::string& recipient, const std::string& subject,
                            const std::string& body, const std::filesystem::path& attachment,
                            const OutputServices& services = {});

}  // namespace tsy
