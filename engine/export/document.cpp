#include "engine/export/document.h"

#include "engine/support/xml_text.h"
#include "platform/base/paths.h"
#include "platform/base/textfile.h"

namespace tsy {

std::string PresentationDocumentBytes(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines) {
    text += XmlCharactersOnly(line);
    text += "\r\n";
  }
  return plx::EncodeTextBytes(text, plx::TextEncoding::Utf16LE);
}

plx::Status WritePresentationDocument(std::vector<std::string>& lines,
                                      const std::filesystem::path& file) {
  std::vector<std::string> taken;
  taken.swap(lines);
  if (file.empty()) return plx::Failure{"presentation.xml has no data folder to go to"};
  const std::string bytes = PresentationDocumentBytes(taken);
  if (plx::Status written = plx::WriteFileAtomic(file, bytes); !written)
    return plx::Failure{"presentation.xml not written: " + written.Reason()};
  return {};
}

}  // namespace tsy
