/*
 * Reads and edits INI files as lists of text lines, so that lines a change does not concern keep
 * their text and order. IniText holds the lines and parses them again for each lookup; cInifile
 * adds the file, the current section, key and default, and a return code. Each read loads the file
 * afresh and falls back to the default. Writes and deletes go through Change, which locks the
 * folder, reads, lets a callback edit the IniText, and replaces the file in its old encoding. Path
 * and Section must be set before a write, or it fails with return code 0.
 */
#include "engine/support/classes/inifile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>

#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"

namespace tsy {
namespace {

constexpr std::size_t kValueChars = 254;     // a 255-character buffer and its NUL
constexpr std::size_t kListChars = 8190;     // an 8192-character buffer and two NULs

std::string_view Trimmed(std::string_view s) { return plx::TrimWhitespace(s); }

// The section name of a heading line, or nullopt for any other line.
std::optional<std::string_view> HeadingName(std::string_view line) {
  std::string_view t = Trimmed(line);
  if (t.empty() || t.front() != '[') return std::nullopt;
  t.remove_prefix(1);
  // Text after the "]" is ignored, so "[a] x" is section "a". With no "]", find gives npos and the
  // rest of the line is the name: "[abc" is "abc".
  return Trimmed(t.substr(0, t.find(']')));
}

// Both views point into the line given to ParseKeyLine and are valid only while that line lives
// unchanged.
struct KeyLine {
  std::string_view key;
  std::string_view value;
};

// A "key=value" line; comments (";") and lines without "=" are none.
std::optional<KeyLine> ParseKeyLine(std::string_view line) {
  std::string_view t = Trimmed(line);
  // The first "=" splits the line, so "a=b=c" has key "a" and value "b=c". A heading such as
  // "[a=b]" would parse here too, so callers pass lines between headings or test HeadingName as
  // well.
  std::size_t eq = t.find('=');
  if (t.empty() || t.front() == ';' || eq == std::string_view::npos) return std::nullopt;
  std::string_view value = Trimmed(t.substr(eq + 1));
  // The size test keeps a lone quote from counting as both the opening and the closing one. Blanks
  // inside the quotes survive, because trimming came before.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return KeyLine{Trimmed(t.substr(0, eq)), value};
}

bool HasLineEnd(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// The format has no escapes, so a name is written only when it reads back as
// itself: no line ends, no blanks around it, no "]" in a section name, and no
// "=" in a key or a key that starts a comment (";") or a heading ("[").
bool SectionReadsBack(std::string_view section) {
  if (HasLineEnd(section)) return false;
  std::string line = "[" + std::string(section) + "]";
  auto name = HeadingName(line);
  // "a]b" becomes "[a]b]", which reads back as "a" and is refused. An empty name passes here;
  // Change refuses it separately.
  return name && *name == section;
}

bool KeyReadsBack(std::string_view key) {
  if (key.empty() || HasLineEnd(key)) return false;
  std::string line = std::string(key) + "=";
  auto parsed = ParseKeyLine(line);
  // "a=b" reads back as "a" and ";a" does not parse at all. "[a" would parse as a key, so the
  // heading test is what refuses it.
  return parsed && parsed->key == key && !HeadingName(line);
}

// An exclusive lock (flock) of a folder for the life of the object. Writers
// take the lock of the file's folder around read-change-write, as the
// settings store does: the file itself is replaced by every write, so it
// cannot carry the lock.
class FolderLock {
 public:
  // Waits until the lock is free. The lock belongs to this one open of the folder, so a second
  // FolderLock on the same folder in the same thread would wait for the first one forever. Check
  // Held() afterwards, since opening or locking can fail.
  explicit FolderLock(const std::filesystem::path& folder) {
    // A bare file name has an empty parent path, which means the current folder. O_CLOEXEC keeps a
    // program started meanwhile from inheriting the descriptor and holding the lock on.
    fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    int rc;
    // A signal can interrupt the wait, which is no failure, so it is tried again.
    do rc = ::flock(fd_, LOCK_EX);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      ::close(fd_);
      // Makes Held() false and keeps the destructor from closing the descriptor twice.
      fd_ = -1;
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// {"a", "bc"} becomes a, NUL, b, c, NUL. The cut at kListChars can fall inside a name, which then
// ends the list shortened.
std::string JoinWithNul(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) {
    out += n;
    out += '\0';
  }
  return plx::LeftU16(out, kListChars);
}

std::vector<std::string> SplitAtNul(const std::string& text) {
  std::vector<std::string> out;
  // The separator needs its explicit length, since a plain "\0" literal would convert to an empty
  // view. The NUL after the last name leaves an empty piece, which is dropped like any other empty
  // one.
  for (std::string& piece : plx::Split(text, std::string_view("\0", 1)))
    if (!piece.empty()) out.push_back(std::move(piece));
  return out;
}

// How a file's text is stored: its byte-order mark, else ANSI.
enum class FileEncoding { Ansi, Utf8Bom, Utf16 };

FileEncoding EncodingOf(std::string_view bytes) {
  if (plx::StartsWith(bytes, "\xEF\xBB\xBF")) return FileEncoding::Utf8Bom;
  if (plx::StartsWith(bytes, "\xFF\xFE") || plx::StartsWith(bytes, "\xFE\xFF")) return FileEncoding::Utf16;
  return FileEncoding::Ansi;
}

// The text is UTF-8 inside the program; the encoding comes from the bytes the file had before the
// change.
std::string Encode(std::string_view text, FileEncoding encoding) {
  switch (encoding) {
    case FileEncoding::Utf16: return plx::EncodeTextBytes(text, plx::TextEncoding::Utf16LE);
    case FileEncoding::Utf8Bom: return "\xEF\xBB\xBF" + plx::EncodeTextBytes(text, plx::TextEncoding::Utf8);
    case FileEncoding::Ansi: break;
  }
  return plx::EncodeTextBytes(text, plx::TextEncoding::Ansi);
}

plx::ClassRegistrar registrar{cInifile::kProgId, cInifile::kClsid,
                              [] { return std::make_shared<cInifile>(); }};

}  // namespace

// ---- IniText -----------------------------------------------------------------

IniText::IniText(std::string_view text) {
  for (std::string& line : plx::Split(text, "\n")) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(std::move(line));
  }
  // Text that ends in a line end splits into one empty piece too many. Without this, each write
  // would add a blank line, because Text() ends the last line with CR LF. Blank lines before it
  // stay.
  if (!lines_.empty() && lines_.back().empty()) lines_.pop_back();
}

std::string IniText::Text() const {
  std::string out;
  for (const std::string& line : lines_) {
    out += line;
    out += "\r\n";
  }
  return out;
}

// The first heading that matches wins, so a later section of the same name is not reached. For
// "[A]", "x=1", "", "[B]" the range of "a" is heading 0, end 3: blank and comment lines belong to
// the section above them.
std::optional<IniText::Range> IniText::FindSection(std::string_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    auto name = HeadingName(lines_[i]);
    if (!name || !plx::EqualsNoCase(*name, section)) continue;
    std::size_t end = i + 1;
    while (end < lines_.size() && !HeadingName(lines_[end])) ++end;
    return Range{i, end};
  }
  return std::nullopt;
}

// Gives an index into lines_, which holds until lines are inserted or erased. Of duplicate keys
// the first counts.
std::optional<std::size_t> IniText::FindKey(const Range& range, std::string_view key) const {
  for (std::size_t i = range.heading + 1; i < range.end; ++i) {
    auto kl = ParseKeyLine(lines_[i]);
    if (kl && plx::EqualsNoCase(kl->key, key)) return i;
  }
  return std::nullopt;
}

// Names come in file order, and a name that heads two sections is listed twice.
std::vector<std::string> IniText::SectionNames() const {
  std::vector<std::string> names;
  for (const std::string& line : lines_)
    if (auto name = HeadingName(line)) names.emplace_back(*name);
  return names;
}

std::optional<std::vector<std::string>> IniText::KeyNames(std::string_view section) const {
  auto range = FindSection(section);
  if (!range) return std::nullopt;
  std::vector<std::string> names;
  for (std::size_t i = range->heading + 1; i < range->end; ++i)
    if (auto kl = ParseKeyLine(lines_[i])) names.emplace_back(kl->key);
  return names;
}

std::optional<std::string> IniText::Get(std::string_view section, std::string_view key) const {
  auto range = FindSection(section);
  if (!range) return std::nullopt;
  auto at = FindKey(*range, key);
  if (!at) return std::nullopt;
  // FindKey returns only lines that parse, so the optional is filled. The value is copied because
  // the view points into this object, which in cInifile::Value is a temporary.
  return std::string(ParseKeyLine(lines_[*at])->value);
}

// Checks nothing itself: cInifile tests key, value and section before it gets here, so that the
// new line reads back.
void IniText::Set(std::string_view section, std::string_view key, std::string_view value) {
  std::string line = std::string(key) + "=" + std::string(value);
  auto range = FindSection(section);
  if (!range) {
    lines_.push_back("[" + std::string(section) + "]");
    lines_.push_back(std::move(line));
    return;
  }
  // The whole line is replaced, so the key takes the caller's letter case and old blanks or quotes
  // go.
  if (auto at = FindKey(*range, key)) {
    lines_[*at] = std::move(line);
    return;
  }
  // After the section's last line that is not blank.
  std::size_t insert = range->end;
  while (insert > range->heading + 1 && Trimmed(lines_[insert - 1]).empty()) --insert;
  // With the heading at 0, "x=1" at 1, a blank at 2 and end 3, the line goes in at 2, and the
  // blank still separates the sections.
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert), std::move(line));
}

bool IniText::RemoveKey(std::string_view section, std::string_view key) {
  auto range = FindSection(section);
  if (!range) return false;
  auto at = FindKey(*range, key);
  if (!at) return false;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*at));
  return true;
}

// Takes the heading and everything up to the next heading, comments included. The false for a
// missing section lets Change leave the file untouched.
bool IniText::RemoveSection(std::string_view section) {
  auto range = FindSection(section);
  if (!range) return false;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range->heading),
               lines_.begin() + static_cast<std::ptrdiff_t>(range->end));
  return true;
}

void IniText::ReplaceSection(std::string_view section, const std::vector<std::string>& lines) {
  auto range = FindSection(section);
  if (!range) {
    lines_.push_back("[" + std::string(section) + "]");
    lines_.insert(lines_.end(), lines.begin(), lines.end());
    return;
  }
  auto first = lines_.begin() + static_cast<std::ptrdiff_t>(range->heading + 1);
  lines_.erase(first, lines_.begin() + static_cast<std::ptrdiff_t>(range->end));
  // The position is worked out again from the heading index, because the erase made the earlier
  // iterators invalid.
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(range->heading + 1), lines.begin(), lines.end());
}

// ---- cInifile ----------------------------------------------------------------

IniText cInifile::Load() const {
  if (path_.empty()) return {};
  auto bytes = plx::ReadFileBytes(path_);
  // A file that cannot be read looks empty here, so readers get their default. Change tells the
  // two cases apart.
  if (!bytes) return {};
  return IniText(plx::DecodeTextBytes(*bytes, plx::NoBomAs::Ansi));
}

template <class F>
void cInifile::Change(F&& change) {
  // Stays 0 on every early return below; only a finished write, or a change with nothing to do,
  // sets it to 1.
  return_code_ = 0;
  try {
    if (path_.empty() || section_.empty() || !SectionReadsBack(section_)) return;
    // Must come before the file is read and last until it is replaced. Otherwise two writers could
    // start from the same text and one change would be lost.
    FolderLock lock(std::filesystem::path(path_).parent_path());
    if (!lock.Held()) return;
    auto bytes = plx::ReadFileBytes(path_);
    bool exists = std::filesystem::exists(path_);
    if (exists && !bytes) return;  // there but unreadable: do not overwrite it
    IniText text(bytes ? plx::DecodeTextBytes(*bytes, plx::NoBomAs::Ansi) : std::string());
    // The callback returns false when it altered nothing. Deleting a key or section that is not
    // there therefore succeeds without a write.
    if (!change(text)) {  // nothing to change
      return_code_ = 1;
      return;
    }
    FileEncoding encoding = bytes ? EncodingOf(*bytes) : FileEncoding::Ansi;
    if (plx::WriteFileAtomic(path_, Encode(text.Text(), encoding))) return_code_ = 1;
  } catch (...) {
    return_code_ = 0;
  }
}

void cInifile::WriteKey(std::string_view key, std::string_view value) {
  // Tested before the lock is taken; the section name is tested in Change.
  if (!KeyReadsBack(key) || HasLineEnd(value)) {
    return_code_ = 0;
    return;
  }
  Change([&](IniText& t) {
    t.Set(section_, key, value);
    return true;
  });
}

std::string cInifile::Value() const {
  try {
    std::optional<std::string> v;
    if (!section_.empty() && !key_.empty()) v = Load().Get(section_, key_);
    // A key with an empty value gives "", not the default, which stands in only for a missing key
    // or section. Both are cut to kValueChars. An exception gives "".
    return plx::LeftU16(v ? *v : default_, kValueChars);
  } catch (...) {
    return {};
  }
}

void cInifile::Value(std::string& value) {
  value.erase(std::remove(value.begin(), value.end(), '\0'), value.end());
  WriteKey(key_, value);
}

void cInifile::DeleteKey() {
  Change([&](IniText& t) { return t.RemoveKey(section_, key_); });
}

void cInifile::DeleteSection() {
  Change([&](IniText& t) { return t.RemoveSection(section_); });
}

std::string cInifile::INISection() const {
  try {
    auto names = section_.empty() ? std::nullopt : Load().KeyNames(section_);
    // A section without keys gives ""; only a missing or unset section gives the default.
    return names ? JoinWithNul(*names) : plx::LeftU16(default_, kListChars);
  } catch (...) {
    return {};
  }
}

void cInifile::INISection(const std::string& content) {
  std::vector<std::string> lines;
  // Splits at NULs first and at line ends within each piece, so "a=1", NUL, "b=2" CR LF "c=3"
  // gives three lines. Blank lines are dropped, and empty content empties the section.
  for (const std::string& piece : SplitAtNul(content)) {
    for (std::string& line : plx::Split(piece, "\n")) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!Trimmed(line).empty()) lines.push_back(std::move(line));
    }
  }
  if (std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return HeadingName(l).has_value(); })) {
    return_code_ = 0;  // a heading would split the section
    return;
  }
  Change([&](IniText& t) {
    t.ReplaceSection(section_, lines);
    return true;
  });
}

std::string cInifile::Sections() const {
  try {
    return JoinWithNul(Load().SectionNames());
  } catch (...) {
    return {};
  }
}

void cInifile::EnumerateCurrentSection(std::vector<std::string>& sKey, std::int32_t& iCount) const {
  // Goes through the joined string, so the length limit and the default of INISection apply here
  // too.
  sKey = SplitAtNul(INISection());
  iCount = static_cast<std::int32_t>(sKey.size());
}

void cInifile::EnumerateAllSections(std::vector<std::string>& sSections, std::int32_t& iCount) const {
  sSections = SplitAtNul(Sections());
  iCount = static_cast<std::int32_t>(sSections.size());
}

// The whole text must be a number: "12abc" gives the default, "2.5" gives 2 and "3.5" gives 4.
std::int32_t cInifile::CLngDefault(std::string_view sString, std::int32_t lDefault) {
  std::string_view t = plx::Trim(sString);
  if (t.empty()) return lDefault;
  double value = 0;
  if (t.front() == '&') {
    // "&H1F" and "&O17", as the conversion reads them.
    std::string_view digits = t.substr(std::min<std::size_t>(2, t.size()));
    int base = t.size() > 1 && plx::ToUpperAscii(t[1]) == 'H' ? 16 : t.size() > 1 && plx::ToUpperAscii(t[1]) == 'O' ? 8 : 0;
    std::int64_t whole = 0;
    if (base == 0 || digits.empty()) return lDefault;
    // Checks that every character is a digit of the base; the value itself comes from plx::Val.
    // Any letter other than H or O after the "&" left base at 0 and returned the default above.
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), whole, base);
    if (ec != std::errc() || ptr != digits.data() + digits.size()) return lDefault;
    value = plx::Val(t);
  } else {
    // from_chars accepts no leading "+", so it is taken off. It does accept "inf" and "nan", hence
    // the isfinite test.
    std::string_view number = t.front() == '+' ? t.substr(1) : t;
    auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc() || ptr != number.data() + number.size() || !std::isfinite(value)) return lDefault;
  }
  double rounded = plx::RoundHalfEven(value);
  // Tested after rounding and before the cast, since casting a double outside the 32-bit range is
  // undefined.
  if (rounded < -2147483648.0 || rounded > 2147483647.0) return lDefault;
  return static_cast<std::int32_t>(rounded);
}

void cInifile::SaveFormPosition(const IFormPosition& frmThis) {
  std::string saved_key = key_;
  try {
    int state = frmThis.WindowState();
    // A minimised window writes nothing and a maximised one only its flag, so the position stored
    // earlier stays. Each WriteKey is a locked write of its own, and the return code is that of
    // the last one.
    if (state != 1) {
      WriteKey("Maximised", state == 2 ? "1" : "0");
      if (state != 2) {
        WriteKey("Left", std::to_string(frmThis.Left()));
        WriteKey("Top", std::to_string(frmThis.Top()));
        WriteKey("Width", std::to_string(frmThis.Width()));
        WriteKey("Height", std::to_string(frmThis.Height()));
      }
    }
  } catch (...) {
    return_code_ = 0;
  }
  key_ = saved_key;
}

void cInifile::LoadFormPosition(IFormPosition& frmThis, const ScreenMetrics& screen,
                                std::int32_t lMinWidth, std::int32_t lMinHeight) {
  std::string saved_key = key_, saved_default = default_;
  try {
    // The readers work through key_ and default_, which are put back at the end, after an
    // exception too. "FAIL" is not a number, so a missing key makes CLngDefault return the
    // fallback, the window's present value.
    default_ = "FAIL";
    auto read = [&](const char* key, std::int32_t fallback) {
      key_ = key;
      return CLngDefault(Value(), fallback);
    };
    // Held in 64 bits so that position plus size cannot overflow in fit.
    std::int64_t left = read("Left", frmThis.Left());
    std::int64_t top = read("Top", frmThis.Top());
    std::int64_t width = std::max(read("Width", frmThis.Width()), lMinWidth);
    std::int64_t height = std::max(read("Height", frmThis.Height()), lMinHeight);

    // Keep the window on the screen, at least 4 pixels from its edges.
    auto fit = [](std::int64_t& pos, std::int64_t& size, std::int64_t screen_size, std::int64_t margin) {
      // With screen 15360 and margin 60, position 14000 and size 3000 end past 15300, so the
      // position becomes 12300. A size of 20000 first moves to 60 and is then cut to 15240.
      if (pos < margin) pos = margin;
      if (pos + size > screen_size - margin) {
        pos = screen_size - margin - size;
        if (pos < margin) pos = margin;
        if (pos + size > screen_size - margin) size = screen_size - pos - margin;
      }
    };
    fit(left, width, screen.width, 4LL * screen.twips_per_pixel_x);
    fit(top, height, screen.height, 4LL * screen.twips_per_pixel_y);

    // fit can cut a size below the minimum on a small screen; the window is then left where it is.
    // The maximised flag is applied either way.
    if (width >= lMinWidth && height >= lMinHeight)
      frmThis.Move(static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                   static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    if (read("Maximised", 0) != 0) frmThis.SetWindowState(2);
  } catch (...) {
    return_code_ = 0;
  }
  key_ = saved_key;
  default_ = saved_default;
}

}  // namespace tsy
