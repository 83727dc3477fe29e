// What the storyboard and the presenter-notes document share: the footer
// and the delivery of a finished document (saved and opened, zipped, or
// mailed).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/publish/outputs/services.h"
#include "platform/ppt/ppt.h"
#include "platform/ui/progress.h"
#include "platform/word/document.h"

namespace tsy {

// The lines of a text: CR LF, CR, LF and vertical tab each end one.
std::vector<std::string> TextLines(std::string_view text);

// A footer under a horizontal line: published_by, the tabs and the maker's
// web address, in Arial 10.
word::Footer MakerFooter(std::string_view published_by, int tabs);

struct Delivery {
  std::string stem;  // "Storyboard", "Presenter Notes": the .doc and .zip names
  bool SendEmail = false;
  bool MakeZip = false;
};

// Delivers a finished document:
// - neither flag: saved as <folder>/<stem>.doc and opened (xdg-open);
// - MakeZip: saved there, zipped into <stem>.zip (ZipFile asks before
//   replacing), the document deleted once zipped, then the author is asked
//   whether to view the folder;
// - SendEmail: saved (and zipped with MakeZip) in the run's temporary folder
//   and attached to a new draft; the temporary files are removed.
// The folder is the setting LastPublishedFolder, else the presentation's
// folder. True when the document reached the author as asked; a document
// that cannot be written shows a message naming it.
bool DeliverDocument(const word::Document& document, const Delivery& delivery,
                     const ppt::Presentation& presentation, const OutputServices& services);

}  // namespace tsy
