// The colour-scheme library: one file per scheme in one folder, named by the
// scheme's name and ".xml"; "default.xml" (any letter case) is the Default
// scheme. Only regular files of at most kMaxSchemeBytes count: a folder, a
// FIFO, a device or a larger file is no scheme (listed nowhere, read as
// missing) and is traced. Names are matched in any letter case; a scheme is
// written whole, UTF-16 with a byte-order mark, atomically.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace authoring {

inline constexpr std::uintmax_t kMaxSchemeBytes = 1u << 20;

class ColorSchemeLibrary {
 public:
  explicit ColorSchemeLibrary(std::filesystem::path folder);

  const std::filesystem::path& Folder() const { return folder_; }
  bool FolderExists() const;

  struct Listing {
    bool hasDefault = false;         // "default.xml" in any case
    std::vector<std::string> names;  // the other schemes, file names less ".xml", sorted
  };
  Listing List() const;

  // The scheme file of that name (matched in any letter case), when it is a
  // scheme file; nullopt for a name that cannot be a file name.
  std::optional<std::filesystem::path> Find(std::string_view name) const;
  // The trimmed text (blanks only) of the scheme; "" when missing or unreadable.
  std::string Read(std::string_view name) const;
  // Writes the text as the scheme of that name: over the file found in any
  // letter case, else as name + ".xml".
  plx::Status Write(std::string_view name, std::string_view text) const;

  // Why a name typed for a scheme cannot be one, or "" when it can: the
  // invalid characters, "&", names the path rules would change, overlong
  // names. (The master test is the caller's: its message differs.)
  static std::string RefusedName(std::string_view name);

 private:
  std::filesystem::path folder_;
};

}  // namespace authoring
