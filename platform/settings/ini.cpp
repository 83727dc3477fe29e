/*
 * Reads, changes and writes ini text whose names and values may hold any bytes. Parse splits the
 * lines and unescapes each part; Serialize escapes the parts and writes them back, so what ends a
 * name in the text never appears raw inside one. UpdateIniFile ties these together: it locks the
 * folder, reads the file, lets the caller change the document and rewrites the file only if
 * something changed. Comments are not kept in the document, so a rewrite leaves just the header
 * given to it.
 */
#include "platform/settings/ini.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/base/paths.h"
#include "platform/base/scope.h"
#include "platform/base/text.h"

namespace plx {
namespace {

// Length of the well-formed UTF-8 sequence starting at s[i], 0 when there is none.
size_t Utf8SequenceLength(std::string_view s, size_t i) {
  // Unsigned, because a plain char may be negative for bytes from 0x80 up and would fail the range
  // checks.
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = byte(i);
  size_t len;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b < 0x80) return 1;
  // 0xC0 and 0xC1 are left out: they could only start overlong forms of ASCII.
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    if (b == 0xE0) lo = 0xA0;  // overlong
    if (b == 0xED) hi = 0x9F;  // surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    // F0 followed by less than 90 would be overlong, and F4 followed by more than 8F would pass
    // U+10FFFF.
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as malformed, which also keeps the reads
  // below in range.
  if (i + len > s.size()) return 0;
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (size_t k = 2; k < len; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return len;
}

void AppendHex(std::string& out, unsigned char c) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += "\\x";
  out += kDigits[c >> 4];
  out += kDigits[c & 15];
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string EscapeIni(std::string_view raw, IniPart part) {
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size();) {
    unsigned char c = static_cast<unsigned char>(raw[i]);
    size_t len = Utf8SequenceLength(raw, i);
    // Taken before i moves on. Only blanks use it: " a " becomes "\x20a\x20".
    bool atEdge = i == 0 || i + 1 == raw.size();
    if (len == 0) {
      // Just this one byte is escaped and the scan resumes at the next: C3 28 becomes "\xC3(".
      AppendHex(out, c);
      ++i;
      continue;
    }
    if (len > 1) {
      out.append(raw.substr(i, len));
      i += len;
      continue;
    }
    // From here on i is one past c, so i == 1 below means that c is the first character.
    ++i;
    switch (c) {
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      default: break;
    }
    bool escape = c < 0x20 || c == 0x7F || (c == ' ' && atEdge);
    // Parse splits at the first "=" and judges a line by its first character, so the key "a=b" is
    // written "a\x3Db" and "[x" is written "\x5Bx".
    if (part == IniPart::Key) escape = escape || c == '=' || (i == 1 && (c == '[' || c == ';' || c == '#'));
    if (part == IniPart::SectionName) escape = escape || c == ']';
    if (escape) {
      AppendHex(out, c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string UnescapeIni(std::string_view escaped) {
  std::string out;
  out.reserve(escaped.size());
  for (size_t i = 0; i < escaped.size(); ++i) {
    char c = escaped[i];
    // A lone backslash at the very end is kept as it is.
    if (c != '\\' || i + 1 == escaped.size()) {
      out += c;
      continue;
    }
    char next = escaped[i + 1];
    switch (next) {
      case '\\': out += '\\'; ++i; continue;
      case 'n': out += '\n'; ++i; continue;
      case 'r': out += '\r'; ++i; continue;
      case 't': out += '\t'; ++i; continue;
      case 'x':
        // Both digits must exist and be hexadecimal. "\x3D" gives 3 * 16 + 13 = 61, which is "=".
        if (i + 3 < escaped.size() && HexValue(escaped[i + 2]) >= 0 && HexValue(escaped[i + 3]) >= 0) {
          out += static_cast<char>(HexValue(escaped[i + 2]) * 16 + HexValue(escaped[i + 3]));
          // Together with the loop's own step this passes all four characters.
          i += 3;
          continue;
        }
        break;
      default: break;
    }
    out += c;  // an escape we do not know stays as written
  }
  return out;
}

// The pointer leads into sections_, so adding or erasing a section may invalidate it.
const IniDocument::Section* IniDocument::FindSection(std::string_view section) const {
  auto it = std::find_if(sections_.begin(), sections_.end(),
                         [&](const Section& s) { return EqualsNoCase(s.name, section); });
  return it == sections_.end() ? nullptr : &*it;
}

IniDocument::Section* IniDocument::MutableSection(std::string_view section) {
  // Casting const away is fine here, because this method is not const and so the document is not
  // either.
  return const_cast<Section*>(FindSection(section));
}

const std::string* IniDocument::Find(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  if (!s) return nullptr;
  for (const auto& [k, v] : s->entries) {
    if (EqualsNoCase(k, key)) return &v;
  }
  return nullptr;
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  Section* s = MutableSection(section);
  if (!s) {
    sections_.push_back({std::string(section), {}});
    // Fetched after push_back, which may move the sections.
    s = &sections_.back();
  }
  for (auto& [k, v] : s->entries) {
    if (EqualsNoCase(k, key)) {
      // An equal value reports no change, which lets UpdateIniFile leave the file alone. Otherwise
      // the value is replaced and the key keeps its first spelling.
      if (v == value) return false;
      v = value;
      return true;
    }
  }
  s->entries.emplace_back(std::string(key), std::string(value));
  return true;
}

bool IniDocument::AddSection(std::string_view section) {
  if (FindSection(section)) return false;
  sections_.push_back({std::string(section), {}});
  return true;
}

bool IniDocument::Erase(std::string_view section, std::string_view key) {
  Section* s = MutableSection(section);
  if (!s) return false;
  auto it = std::find_if(s->entries.begin(), s->entries.end(),
                         [&](const Entry& e) { return EqualsNoCase(e.first, key); });
  if (it == s->entries.end()) return false;
  // The section stays even when this was its last key; a caller who wants it gone calls
  // EraseSection.
  s->entries.erase(it);
  return true;
}

bool IniDocument::EraseSection(std::string_view section) {
  auto it = std::find_if(sections_.begin(), sections_.end(),
                         [&](const Section& s) { return EqualsNoCase(s.name, section); });
  if (it == sections_.end()) return false;
  sections_.erase(it);
  return true;
}

IniDocument IniDocument::Parse(std::string_view text) {
  IniDocument doc;
  std::string section;
  bool inSection = false;
  while (!text.empty()) {
    size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    // Accepts CRLF line ends. No data is lost, since EscapeIni writes a real carriage return as
    // "\r".
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      if (close == std::string_view::npos) continue;
      // For "[ab]" close is 3, so two characters are taken. The first "]" is the right one because
      // a "]" in a name is written "\x5D".
      section = UnescapeIni(line.substr(1, close - 1));
      inSection = true;
      // Adds the section even if no keys follow. For a repeated name it does nothing, and the keys
      // join the first section of that name.
      doc.AddSection(section);
      continue;
    }
    size_t eq = line.find('=');
    if (!inSection || eq == std::string_view::npos) continue;
    // Split first, unescaped after: "a\x3Db=c=d" gives the key "a=b" and the value "c=d".
    doc.Set(section, UnescapeIni(line.substr(0, eq)), UnescapeIni(line.substr(eq + 1)));
  }
  return doc;
}

std::string IniDocument::Serialize(std::string_view header) const {
  std::string out;
  while (!header.empty()) {
    size_t eol = header.find('\n');
    out += "; ";
    out += header.substr(0, eol);
    out += '\n';
    header.remove_prefix(eol == std::string_view::npos ? header.size() : eol + 1);
  }
  for (const Section& s : sections_) {
    // A blank line goes before each section, except at the very start of the text.
    if (!out.empty()) out += '\n';
    out += '[';
    out += EscapeIni(s.name, IniPart::SectionName);
    out += "]\n";
    for (const auto& [k, v] : s.entries) {
      out += EscapeIni(k, IniPart::Key);
      out += '=';
      out += EscapeIni(v, IniPart::Value);
      out += '\n';
    }
  }
  return out;
}

bool ReadIniFile(const std::filesystem::path& file, IniDocument& doc) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    doc = IniDocument();
    // A file that is really absent leaves ec clear and answers true. If its state cannot be told
    // the answer is false, so UpdateIniFile does not replace it with a nearly empty one.
    return !ec;
  }
  std::optional<std::string> bytes = ReadFileBytes(file);
  if (!bytes) return false;
  doc = IniDocument::Parse(*bytes);
  return true;
}

bool UpdateIniFile(const std::filesystem::path& file, std::string_view header, mode_t mode,
                   const std::function<bool(IniDocument&)>& change, bool forceMode) {
  const std::filesystem::path folder = file.parent_path();
  std::error_code ec;
  if (!MakePrivateFolder(folder)) return false;
  // The folder is locked rather than the file, because the lock must also work before the file
  // exists and while it is being replaced. O_CLOEXEC keeps a program started meanwhile from
  // inheriting the descriptor and holding the lock.
  int lockFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lockFd < 0) return false;
  auto closeLock = ScopeExit([lockFd] { ::close(lockFd); });  // closing releases the lock
  int rc;
  // Waits until the lock is free; a signal during the wait only starts it again.
  do rc = ::flock(lockFd, LOCK_EX);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) return false;

  IniDocument doc;
  // Read only once the lock is held, so that change sees what the last writer left.
  if (!ReadIniFile(file, doc)) return false;
  if (!change(doc)) return true;
  std::optional<mode_t> newMode;
  // Left empty for an existing file without forceMode, which then keeps its own mode.
  if (forceMode || !std::filesystem::exists(file, ec)) newMode = mode;
  // closeLock runs after this write, so the next process in line reads the new content.
  return WriteFileAtomic(file, doc.Serialize(header), newMode);
}

}  // namespace plx
