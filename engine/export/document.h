// presentation.xml as a file: the lines the run gathered, each followed by
// CR LF, in UTF-16LE with a byte-order mark, written atomically.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/result.h"

namespace tsy {

// The file's bytes. Each line passes XmlCharactersOnly once more, so nothing
// XML forbids reaches the file whichever writer made the line.
std::string PresentationDocumentBytes(const std::vector<std::string>& lines);

// Writes the lines to file (replacing it only on success; renamed into
// place, not synced: the staging folder is delivered by a copy) and empties
// them in every case. A failure says why.
plx::Status WritePresentationDocument(std::vector<std::string>& lines,
                                      const std::filesystem::path& file);

}  // namespace tsy
