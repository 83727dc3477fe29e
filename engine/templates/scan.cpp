#include "engine/templates/scan.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "authoring/core/xml_values.h"
#include "platform/base/openfile.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"

namespace tsy::templates {

namespace {

std::string Open(std::string_view element) { return "<" + std::string(element) + ">"; }
std::string Close(std::string_view element) { return "</" + std::string(element) + ">"; }

}  // namespace

std::string ValueOf(std::string_view element, std::string_view text) {
  return authoring::GetXMLValue(Open(element), Close(element), text);
}

std::string Between(std::string_view start, std::string_view end, std::string_view text) {
  return authoring::GetXMLValue(start, end, text);
}

std::vector<std::string> ValuesOf(std::string_view element, std::string_view text) {
  std::vector<std::string> values;
  authoring::GetXMLValues(Open(element), Close(element), values, text);
  return values;
}

std::string FirstOf(std::string_view element, std::string_view text) {
  std::vector<std::string> values = ValuesOf(element, text);
  return values.empty() ? std::string() : std::move(values.front());
}

bool IsTrue(std::string_view value) { return plx::ToLowerAscii(value) == "true"; }

bool FlagOf(std::string_view element, std::string_view text) {
  return IsTrue(ValueOf(element, text));
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool StretchHasTrue(std::string_view text, std::string_view open, std::string_view close) {
  const std::size_t at = text.find(open);
  if (at == std::string_view::npos) return false;
  const std::size_t from = at + open.size();
  const std::size_t to = text.find(close, from);
  const std::string_view stretch =
      text.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from);
  return plx::FindNoCase(stretch, "true") != std::string_view::npos;
}

plx::Result<std::string> ReadTemplateText(const std::filesystem::path& path) {
  plx::OpenedFile file = plx::OpenRegularFile(path);
  if (!file) return plx::Failure{"cannot open " + path.string() + ": " + file.reason};
  if (static_cast<std::uintmax_t>(file.st.st_size) > kMaxTemplateBytes) {
    return plx::Failure{path.string() + " is larger than a template can be"};
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(file.fd.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return plx::Failure{"cannot read " + path.string() + ": " + std::strerror(errno)};
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > kMaxTemplateBytes) {
      return plx::Failure{path.string() + " is larger than a template can be"};
    }
  }
  return plx::DecodeTextBytes(bytes);
}

}  // namespace tsy::templates
