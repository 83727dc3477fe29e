// cInifile: reads and writes Windows INI files ("[section]" and "key=value"
// lines), one value at a time through its Path, Section and Key, plus a pair
// of routines that keep a window's position and size in a section.
//
// Files are read as the private-profile functions read them: a byte-order
// mark decides the encoding, else the bytes are ANSI (Windows-1252); section
// and key names compare ignoring letter case; blanks around names and values
// are dropped, and a value in matching quotes loses them. A write changes only
// the lines it concerns (comments and order survive), keeps the file's
// encoding (ANSI for a new file) and replaces the file atomically. Writers
// hold an exclusive lock of the file's folder (flock) from reading the file to
// replacing it, so writers in other processes do not lose each other's
// changes.
//
// The format has no escapes: a write that would not read back as written
// fails (return code 0) and leaves the file alone. That is a value or name
// with a line end, a key with "=" or starting with ";" or "[", a section name
// with "]", a name with blanks around it, and section content with a heading.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/com.h"

namespace tsy {

// INI text held as its lines, changed in place.
class IniText {
 public:
  IniText() = default;
  explicit IniText(std::string_view text);  // UTF-8, any line ends

  // Lines joined with CR LF, with a CR LF after the last one.
  std::string Text() const;

  std::vector<std::string> SectionNames() const;
  // nullopt when the section does not exist.
  std::optional<std::vector<std::string>> KeyNames(std::string_view section) const;
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;

  // Creates the section (at the end) and the key (at the end of the section)
  // as needed.
  void Set(std::string_view section, std::string_view key, std::string_view value);
  // True when something was removed.
  bool RemoveKey(std::string_view section, std::string_view key);
  bool RemoveSection(std::string_view section);
  // The section keeps its place and heading; its content becomes lines, as
  // given (creates the section when missing).
  void ReplaceSection(std::string_view section, const std::vector<std::string>& lines);

 private:
  struct Range {
    std::size_t heading;  // line of "[name]"
    std::size_t end;      // one past the section's last line
  };
  std::optional<Range> FindSection(std::string_view section) const;
  std::optional<std::size_t> FindKey(const Range& range, std::string_view key) const;

  std::vector<std::string> lines_;
};

// A window whose position is kept: lengths in twips; WindowState 0 normal,
// 1 minimised, 2 maximised.
class IFormPosition {
 public:
  virtual ~IFormPosition() = default;
  virtual std::int32_t Left() const = 0;
  virtual std::int32_t Top() const = 0;
  virtual std::int32_t Width() const = 0;
  virtual std::int32_t Height() const = 0;
  virtual int WindowState() const = 0;
  virtual void SetWindowState(int state) = 0;
  virtual void Move(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) = 0;
};

// The screen the window is shown on, in twips.
struct ScreenMetrics {
  std::int32_t width = 1024 * 15;
  std::int32_t height = 768 * 15;
  std::int32_t twips_per_pixel_x = 15;
  std::int32_t twips_per_pixel_y = 15;
};

class cInifile : public plx::ComObject {
 public:
  // Result of the last write or delete: non-zero when it succeeded.
  std::int32_t LastReturnCode() const { return return_code_; }
  bool Success() const { return return_code_ != 0; }

  const std::string& Default() const { return default_; }
  void Default(const std::string& value) { default_ = value; }
  const std::string& Path() const { return path_; }
  void Path(const std::string& value) { path_ = value; }
  const std::string& Key() const { return key_; }
  void Key(const std::string& value) { key_ = value; }
  const std::string& Section() const { return section_; }
  void Section(const std::string& value) { section_ = value; }

  // Section/Key of Path, or Default when missing; at most 254 characters.
  std::string Value() const;
  // Writes Section/Key; NUL characters are removed from value first (the
  // caller's text too). Fails for what would not read back (see above).
  void Value(std::string& value);
  void DeleteKey();
  void DeleteSection();

  // The key names of Section, each followed by a NUL character (at most 8190
  // characters), or Default when the section does not exist.
  std::string INISection() const;
  // Replaces the content of Section with the given lines ("key=value",
  // separated by NUL characters or line ends); the section itself stays.
  void INISection(const std::string& content);
  // The section names of Path, each followed by a NUL character.
  std::string Sections() const;

  // Element i of the lists is the i+1-th name (the count is its size).
  void EnumerateCurrentSection(std::vector<std::string>& sKey, std::int32_t& iCount) const;
  void EnumerateAllSections(std::vector<std::string>& sSections, std::int32_t& iCount) const;

  void SaveFormPosition(const IFormPosition& frmThis);
  void LoadFormPosition(IFormPosition& frmThis, const ScreenMetrics& screen = {},
                        std::int32_t lMinWidth = 3000, std::int32_t lMinHeight = 3000);

  // sString as a 32-bit whole number (fractions round half to even), or
  // lDefault when it is not a number or does not fit.
  static std::int32_t CLngDefault(std::string_view sString, std::int32_t lDefault = 0);

  static constexpr std::string_view kProgId = "TsyPPTConvXP.cInifile";
  static constexpr std::string_view kClsid = "{91BC83B9-D42E-4E68-B226-F9E80431E93D}";

 private:
  // Reads Path; an empty text when it does not exist or cannot be read.
  IniText Load() const;
  // Applies change to the file and keeps the result as the return code.
  template <class F>
  void Change(F&& change);
  void WriteKey(std::string_view key, std::string_view value);

  std::string path_, section_, key_, default_;
  std::int32_t return_code_ = 0;
};

}  // namespace tsy
