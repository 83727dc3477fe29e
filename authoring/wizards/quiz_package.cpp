/*
 * Reads a quiz's title and finish addresses out of its zip package. ReadQuizPackage extracts only
 * examora.xml into a scratch folder, checks its size, has the bytes decoded to UTF-8 and passes
 * the text to ReadQuizXml, which cuts the values out by searching for fixed markup, not with an
 * XML parser. Each early return yields a default QuizPackageInfo with read false. HasQuizMovie is
 * separate and answers from the archive's listing, extracting nothing.
 */
#include "authoring/wizards/quiz_package.h"

#include <charconv>

#include "engine/support/classes/unzip.h"
#include "platform/base/escape.h"
#include "platform/base/openfile.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"
#include "platform/base/trace.h"
#include "platform/ppt/xml_values.h"

namespace authoring::wizards {

namespace fs = std::filesystem;

namespace {

// The text of a side's action ("<pass actiontype=" … "</pass>"): its URL when
// the action type is "url", else nullopt.
std::optional<std::string> ActionUrl(std::string_view text, std::string_view side) {
  const std::string open = "<" + std::string(side) + " actiontype=";
  const std::string close = "</" + std::string(side) + ">";
  const std::string v = ppt::GetXMLValue(open, close, text);
  if (!v.starts_with("\"url")) return std::nullopt;
  std::string url;
  // For a value of "url"><![CDATA[page]]> with its quotes, the marker is found at 6, the text
  // starts 9 characters later at 15, the first bracket after it is at 19, and "page" results.
  // Without a closing bracket the rest is taken. Without a CDATA section the result is an empty
  // string, not nullopt, so the caller still learns that the action is a URL.
  if (const std::size_t cdata = plx::FindNoCase(v, "<![CDATA["); cdata != std::string::npos) {
    const std::size_t start = cdata + 9;
    const std::size_t end = v.find(']');
    if (end != std::string::npos && end >= start)
      url = v.substr(start, end - start);
    else if (end == std::string::npos)
      url = v.substr(start);
  }
  return url;
}

// The file's text: UTF-16 or UTF-8 by its mark, else UTF-8 when it is valid,
// else Windows-1252 (as the quiz product's older packages are); what XML
// cannot hold is dropped.
std::string DecodeQuizXml(std::string_view bytes) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // what an invalid byte decodes to
  const std::string utf8 = plx::DecodeTextBytes(bytes, plx::NoBomAs::Utf8);
  // A replacement character that the bytes did not already contain means the decoding failed. A
  // lone byte E9, an accented e in Windows-1252, is such a case and leads to the second decoding
  // below.
  if (utf8.find(kReplacement) == std::string::npos || bytes.find(kReplacement) != std::string::npos)
    return plx::XmlCharactersOnly(utf8);
  return plx::XmlCharactersOnly(plx::DecodeTextBytes(bytes, plx::NoBomAs::Ansi));
}

}  // namespace

std::string DecodeCharacterReferences(std::string_view text) {
  static constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
      {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t semi = text[i] == '&' ? text.find(';', i) : std::string_view::npos;
    // The longest numeric form needed, &#x10FFFF; has its semicolon 9 places after the ampersand.
    // A semicolon more than 12 away is taken as unrelated, and the ampersand is copied as plain
    // text.
    if (semi == std::string_view::npos || semi - i > 12) {
      out += text[i++];
      continue;
    }
    const std::string_view name = text.substr(i + 1, semi - i - 1);
    std::string replacement;
    for (auto [n, r] : kNamed)
      if (name == n) replacement = r;
    if (replacement.empty() && name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      std::uint32_t code = 0;
      const auto [end, ec] =
          std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
      // The digits must be used up entirely, so &#12x; stays as written. Zero, surrogate codes and
      // values above 10FFFF are refused too.
      const bool valid = !digits.empty() && ec == std::errc() &&
                         end == digits.data() + digits.size() && code > 0 && code <= 0x10FFFF &&
                         (code < 0xD800 || code > 0xDFFF);
      if (valid) {
        std::u16string units;
        // Beyond FFFF a character takes two UTF-16 units: 1F600 less 10000 is F600, which splits
        // into D83D and DE00.
        if (code >= 0x10000) {
          units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
          units += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
          units += static_cast<char16_t>(code);
        }
        replacement = plx::Utf16ToUtf8(units);
      }
    }
    if (replacement.empty()) {
      out += text[i++];
      continue;
    }
    out += replacement;
    // Scanning resumes after the semicolon, so the text just put in is not decoded a second time.
    i = semi + 1;
  }
  // A reference such as &#1; passes the checks above but names a character XML cannot hold, so it
  // is dropped here.
  return plx::XmlCharactersOnly(out);
}

QuizPackageInfo ReadQuizXml(std::string_view text) {
  QuizPackageInfo info;
  // Set whatever the searches below find: read true does not promise a title or an address.
  info.read = true;
  info.passUrl = ActionUrl(text, "pass");
  info.failUrl = ActionUrl(text, "fail");
  info.title = DecodeCharacterReferences(
      ppt::GetXMLValue("<assessment title=\"", "\" ident=\"A1001\">", text));
  return info;
}

bool HasQuizMovie(const fs::path& package) {
  tsy::cUnzip unzip;
  unzip.ZipFile(package.string());
  if (unzip.Directory() != tsy::unzip_result::kOk) return false;
  // Entries count from 1. The name must match exactly, case included, and an entry inside a folder
  // does not count.
  for (std::int32_t i = 1; i <= unzip.FileCount(); ++i)
    if (unzip.FileName(i) == kQuizMovieName && unzip.FileDirectory(i).empty()) return true;
  return false;
}

QuizPackageInfo ReadQuizPackage(const fs::path& package) {
  // A folder of its own: nothing planted or left by an earlier run is read,
  // and nothing stays behind.
  plx::TempDir scratch("quiz");
  tsy::cUnzip unzip;
  unzip.ZipFile(package.string());
  if (const std::int32_t listed = unzip.Directory(); listed != tsy::unzip_result::kOk) {
    plx::Trace("Quiz package: cannot be listed (" + std::to_string(listed) +
               "): " + package.string());
    return {};
  }
  unzip.UnzipFolder(scratch.path().string() + "/");
  // Folder names are dropped, so an examora.xml from any depth lands directly in the scratch
  // folder, where it is looked for below.
  unzip.UseFolderNames(false);
  bool any = false;
  for (std::int32_t i = 1; i <= unzip.FileCount(); ++i) {
    const bool wanted = unzip.FileName(i) == "examora.xml";
    unzip.FileSelected(i, wanted);
    any = any || wanted;
  }
  if (!any) {
    plx::Trace("Quiz package: no examora.xml in " + package.string());
    return {};
  }
  // A failed extraction does not return yet; whether the file can be opened decides.
  if (!unzip.Unzip())
    plx::Trace("Quiz package: not every examora.xml extracted from " + package.string());
  const fs::path xml = scratch.path() / "examora.xml";
  plx::OpenedFile opened = plx::OpenRegularFile(xml);
  if (!opened) return {};
  // The size is checked before anything is read into memory. The limit is 4,194,304 bytes, and a
  // file of exactly that size is still read.
  if (opened.st.st_size < 0 || static_cast<std::size_t>(opened.st.st_size) > kMaxQuizXmlBytes) {
    plx::Trace("Quiz package: examora.xml too large to read in " + package.string());
    return {};
  }
  const auto bytes = plx::ReadFileBytes(xml, kMaxQuizXmlBytes);
  if (!bytes) return {};
  return ReadQuizXml(DecodeQuizXml(*bytes));
}

}  // namespace authoring::wizards
