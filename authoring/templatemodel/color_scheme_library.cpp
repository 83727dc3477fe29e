/*
 * Maps scheme names to files in one folder and keeps nothing but the folder's path, so each call
 * sees the disk as it is at that moment. Listing and finding share one test for what counts as a
 * scheme file. Reading goes through the finder and then measures the content again as it comes in.
 * Writing looks for an existing file itself, and the check of a typed name touches no disk.
 */
#include "authoring/templatemodel/color_scheme_library.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "authoring/core/file_helpers.h"
#include "platform/base/openfile.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"
#include "platform/base/trace.h"

namespace authoring {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kInvalidName = "The filename specified contains invalid characters";
// The file name with ".xml" fits a file system's 255 bytes.
constexpr std::size_t kMaxNameBytes = 250;

bool EndsWithXml(std::string_view name) {
  // A name must have something before the extension: "a.XML" passes, ".xml" alone does not.
  return name.size() > 4 && plx::ToLowerAscii(name.substr(name.size() - 4)) == ".xml";
}

// A regular file of at most kMaxSchemeBytes; anything else is traced.
bool IsSchemeFile(const fs::path& file) {
  std::error_code ec;
  // The status follows symbolic links, so a link to a regular file counts as one.
  const fs::file_status status = fs::status(file, ec);
  if (ec || !fs::is_regular_file(status)) {
    // Directories are turned down without a trace line.
    if (!fs::is_directory(status))
      plx::Trace("Color schemes: ", file.string(), " is no regular file and is skipped");
    return false;
  }
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec || size > kMaxSchemeBytes) {
    plx::Trace("Color schemes: ", file.string(), " is larger than a scheme can be and is skipped");
    return false;
  }
  return true;
}

}  // namespace

ColorSchemeLibrary::ColorSchemeLibrary(fs::path folder) : folder_(std::move(folder)) {}

bool ColorSchemeLibrary::FolderExists() const {
  std::error_code ec;
  return fs::is_directory(folder_, ec);
}

ColorSchemeLibrary::Listing ColorSchemeLibrary::List() const {
  Listing listing;
  std::error_code ec;
  // The error code form does not throw. A folder that cannot be opened gives an empty listing, and
  // an error on the way ends the loop with the names gathered so far.
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    // The name is tested first, so other files are passed over without a look at their status or a
    // trace.
    if (!EndsWithXml(file) || plx::HasControlCharacters(file)) continue;
    if (!IsSchemeFile(it->path())) continue;
    if (plx::ToLowerAscii(file) == "default.xml") {
      listing.hasDefault = true;
      continue;
    }
    // EndsWithXml has made sure of more than four characters, so the subtraction cannot wrap. The
    // letter case is kept: "Sky.XML" is listed as "Sky".
    listing.names.push_back(file.substr(0, file.size() - 4));
  }
  // A stable order: the folder listing has none of its own here.
  std::sort(listing.names.begin(), listing.names.end());
  return listing;
}

std::optional<fs::path> ColorSchemeLibrary::Find(std::string_view name) const {
  const std::string file = std::string(name) + ".xml";
  // The check runs on the full file name, extension included, before it is looked up in the
  // folder.
  if (!plx::IsSafeFileName(file)) return std::nullopt;
  const auto found = plx::FindCaseInsensitive(folder_, file);
  if (!found || !IsSchemeFile(*found)) return std::nullopt;
  return found;
}

std::string ColorSchemeLibrary::Read(std::string_view name) const {
  const auto file = Find(name);
  if (!file) return "";
  plx::OpenedFile opened = plx::OpenRegularFile(*file);
  if (!opened) {
    plx::Trace("Color schemes: ", file->string(), " cannot be read: ", opened.reason);
    return "";
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(opened.fd.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      // A read interrupted by a signal has failed without losing data, so it is simply tried
      // again.
      if (errno == EINTR) continue;
      plx::Trace("Color schemes: ", file->string(), " cannot be read");
      return "";
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
    // The file may have grown since Find measured it. Exactly kMaxSchemeBytes still passes, as in
    // IsSchemeFile, and the buffer limits how far the text can overshoot before this stops it.
    if (bytes.size() > kMaxSchemeBytes) {
      plx::Trace("Color schemes: ", file->string(), " grew beyond a scheme's size");
      return "";
    }
  }
  // Decoding waits for the last byte, since a character's bytes can be split between two reads.
  return std::string(plx::Trim(plx::DecodeTextBytes(bytes)));
}

plx::Status ColorSchemeLibrary::Write(std::string_view name, std::string_view text) const {
  const std::string file = std::string(name) + ".xml";
  if (!plx::IsSafeFileName(file))
    return plx::Failure{"\"" + std::string(name) + "\" cannot be a file name"};
  fs::path target = folder_ / file;
  // An existing file keeps its spelling: writing "sky" replaces "Sky.xml" and does not put a
  // second file beside it.
  if (const auto found = plx::FindCaseInsensitive(folder_, file)) target = *found;
  return plx::WriteFileAtomic(target, plx::EncodeTextBytes(text, plx::TextEncoding::Utf16LE));
}

std::string ColorSchemeLibrary::RefusedName(std::string_view name) {
  // The length is counted in bytes, not characters: 250 plus the four of ".xml" makes 254, within
  // the 255 a file system allows. Whichever test fails, the message is the same.
  if (plx::IsInvalidFileName(name) || name.find('&') != std::string_view::npos ||
      plx::SafeFileName(name) != name || !plx::IsSafeFileName(std::string(name) + ".xml") ||
      name.size() > kMaxNameBytes)
    return std::string(kInvalidName);
  return "";
}

}  // namespace authoring
