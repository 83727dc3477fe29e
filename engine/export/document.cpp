#include "engine/export/document.h"

#include "engine/support/xml_text.h"
#include "platform/base/paths.h"

namespace tsy {

namespace {

// True when every byte is printable ASCII or TAB, LF, CR: such a line needs
// no filtering and encodes byte by byte.
bool PlainAscii(std::string_view line) {
  for (const char c : line) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 || (b < 0x20 && b != '\t' && b != '\n' && b != '\r')) return false;
  }
  return true;
}

// Writes text, valid UTF-8 (as XmlCharactersOnly leaves it), as UTF-16LE
// bytes at out; returns the end. The file is large and written for every
// publish, so this is one pass without an intermediate UTF-16 string.
char* PutUtf16LE(std::string_view text, char* out) {
  const auto unit = [&out](char32_t u) {
    *out++ = static_cast<char>(u & 0xFF);
    *out++ = static_cast<char>(u >> 8);
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1   ? lead
                    : length == 2 ? lead & 0x1F
                    : length == 3 ? lead & 0x0F
                                  : lead & 0x07;
    for (std::size_t k = 1; k < length; ++k)
      code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += length;
    if (code < 0x10000) {
      unit(code);
    } else {
      code -= 0x10000;
      unit(0xD800 + (code >> 10));
      unit(0xDC00 + (code & 0x3FF));
    }
  }
  return out;
}

}  // namespace

std::string PresentationDocumentBytes(const std::vector<std::string>& lines) {
  // Every byte of UTF-8 gives at most one UTF-16 unit (two bytes).
  std::size_t size = 2;
  for (const std::string& line : lines) size += 2 * (line.size() + 2);
  std::string bytes(size, '\0');
  char* out = bytes.data();
  *out++ = '\xFF';
  *out++ = '\xFE';
  for (const std::string& line : lines) {
    if (PlainAscii(line)) {
      for (const char c : line) {
        *out++ = c;
        *out++ = '\0';
      }
    } else {
      out = PutUtf16LE(XmlCharactersOnly(line), out);
    }
    for (const char c : {'\r', '\0', '\n', '\0'}) *out++ = c;
  }
  bytes.resize(static_cast<std::size_t>(out - bytes.data()));
  return bytes;
}

plx::Status WritePresentationDocument(std::vector<std::string>& lines,
                                      const std::filesystem::path& file) {
  std::vector<std::string> taken;
  taken.swap(lines);
  if (file.empty()) return plx::Failure{"presentation.xml has no data folder to go to"};
  const std::string bytes = PresentationDocumentBytes(taken);
  // The file goes into the run's staging folder, which the publish run
  // delivers (copies) as its output: no need to wait for the disk here.
  if (plx::Status written = plx::WriteScratchFileAtomic(file, bytes); !written)
    return plx::Failure{"presentation.xml not written: " + written.Reason()};
  return {};
}

}  // namespace tsy
