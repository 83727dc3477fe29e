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

namespace {

constexpr std::string_view kDocumentElement = "playerproperties";

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
  return text;
}

bool NameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool NameChar(char c) { return NameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// The text after the prolog (XML declaration, comments, processing
// instructions and blanks); nullopt when one of them is not closed.
std::optional<std::string_view> AfterProlog(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  for (;;) {
    text = TrimBlanks(text);
    std::string_view close;
    if (text.starts_with("<?")) {
      close = "?>";
    } else if (text.starts_with("<!--")) {
      close = "-->";
    } else {
      return text;
    }
    const std::size_t end = text.find(close, 2);
    if (end == std::string_view::npos) return std::nullopt;
    text.remove_prefix(end + close.size());
  }
}

// The length of the start tag <playerproperties a="v" ...> at the start of
// text; 0 when it is no such tag (a self-closed one included: it holds nothing).
std::size_t StartTagLength(std::string_view text) {
  const std::string open = "<" + std::string(kDocumentElement);
  if (!text.starts_with(open)) return 0;
  std::size_t at = open.size();
  for (;;) {
    const std::size_t before = at;
    while (at < text.size() && Blank(text[at])) ++at;
    if (at >= text.size()) return 0;
    if (text[at] == '>') return at + 1;
    if (at == before || !NameStart(text[at])) return 0;  // a blank comes before each attribute
    while (at < text.size() && NameChar(text[at])) ++at;
    while (at < text.size() && Blank(text[at])) ++at;
    if (at >= text.size() || text[at] != '=') return 0;
    ++at;
    while (at < text.size() && Blank(text[at])) ++at;
    if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) return 0;
    const std::size_t close = text.find(text[at], at + 1);
    if (close == std::string_view::npos ||
        text.substr(at, close - at).find('<') != std::string_view::npos)
      return 0;
    at = close + 1;
  }
}

// True when text ends with </playerproperties> (blanks allowed before its
// ">"), comments and blanks after it aside.
bool EndsWithEndTag(std::string_view text) {
  for (;;) {
    text = TrimBlanks(text);
    if (!text.ends_with("-->")) break;
    const std::size_t open = text.rfind("<!--");
    if (open == std::string_view::npos) return false;
    text = text.substr(0, open);
  }
  if (!text.ends_with('>')) return false;
  text.remove_suffix(1);
  text = TrimBlanks(text);
  const std::string close = "</" + std::string(kDocumentElement);
  return text.ends_with(close);
}

}  // namespace

plx::Status CheckPlayerTemplateText(std::string_view text) {
  const std::optional<std::string_view> body = AfterProlog(text);
  if (!body)
    return plx::Failure{"its XML declaration or a comment before the document is not closed"};
  const std::size_t start = StartTagLength(*body);
  if (start == 0)
    return plx::Failure{"its document does not begin with a <playerproperties> element"};
  if (!EndsWithEndTag(body->substr(start)))
    return plx::Failure{"its document does not end with </playerproperties>"};
  return {};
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
