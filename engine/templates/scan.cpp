#include "engine/templates/scan.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include "platform/base/openfile.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"
#include "platform/ppt/xml_values.h"

namespace tsy::templates {

namespace {

std::string Open(std::string_view element) { return "<" + std::string(element) + ">"; }
std::string Close(std::string_view element) { return "</" + std::string(element) + ">"; }

// The scanners walk the end tags from the start of the text. Only the part
// from the first start tag (when it ends before the first end tag) to the
// end of the last end tag takes part in that walk, and it walks it the same
// way; handing only that part over spares converting the rest of a large
// template at every lookup. Without the end tag there is no value at all
// (the tags are ASCII: they occur in the UTF-8 text exactly when they occur
// in its UTF-16 form).
std::optional<std::string_view> Walked(std::string_view start, std::string_view end,
                                       std::string_view text) {
  const std::size_t firstEnd = text.find(end);
  if (end.empty() || firstEnd == std::string_view::npos) return std::nullopt;
  const std::size_t firstStart = start.empty() ? 0 : text.find(start);
  const bool startFirst =
      firstStart != std::string_view::npos && firstStart + start.size() <= firstEnd;
  const std::size_t from = startFirst ? firstStart : 0;
  // The end of the last end tag (a forward search: a backward one compares at
  // every position of a large text).
  const std::boyer_moore_horspool_searcher searcher(end.begin(), end.end());
  std::size_t to = firstEnd + end.size();
  for (auto at = text.begin() + static_cast<std::ptrdiff_t>(to);;) {
    const auto found = std::search(at, text.end(), searcher);
    if (found == text.end()) break;
    to = static_cast<std::size_t>(found - text.begin()) + end.size();
    at = text.begin() + static_cast<std::ptrdiff_t>(to);
  }
  return text.substr(from, to - from);
}

}  // namespace

std::string ValueOf(std::string_view element, std::string_view text) {
  return Between(Open(element), Close(element), text);
}

std::string Between(std::string_view start, std::string_view end, std::string_view text) {
  const std::optional<std::string_view> walked = Walked(start, end, text);
  return walked ? ppt::GetXMLValue(start, end, *walked) : std::string();
}

std::vector<std::string> ValuesOf(std::string_view element, std::string_view text) {
  std::vector<std::string> values;
  const std::string open = Open(element);
  const std::string close = Close(element);
  if (const std::optional<std::string_view> walked = Walked(open, close, text)) {
    ppt::GetXMLValues(open, close, values, *walked);
  }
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

bool IsPlayerTemplateText(std::string_view text) { return Contains(text, "<playerproperties"); }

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
