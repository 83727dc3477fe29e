/*
 * Checks and resolves the files that tags name, and hands out the names they are published under.
 * A tag's path is turned into a local path or a bare file name; ResolveMovie uses both to choose
 * between the tag's own path and the project copy. PublishedNames alone keeps state, so one object
 * has to serve one target folder throughout a run.
 */
#include "engine/export/files.h"

#include <system_error>

#include "engine/support/folders.h"
#include "engine/support/tag_files.h"
#include "platform/base/openfile.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"

namespace tsy {

namespace fs = std::filesystem;

namespace {

// Gives two spellings of one path the same key in PublishedNames. Links in the part that exists
// are resolved; if that fails, only "." and ".." are folded textually.
fs::path Normal(const fs::path& path) {
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(path, ec);
  return ec ? path.lexically_normal() : canonical;
}

}  // namespace

bool IsPlainFile(const fs::path& file) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(file, ec));
}

std::string PlainFileRefusal(const fs::path& file) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(file, ec);
  if (!fs::exists(st)) return "it is missing";
  if (fs::is_symlink(st)) {
    return fs::exists(fs::status(file, ec)) ? "it is a symbolic link, which is not followed"
                                            : "it is a symbolic link to a file that is missing";
  }
  // Only opening shows whether the file is readable. O_NOFOLLOW makes the open fail should the
  // path have become a link since the status test above.
  const plx::OpenedFile opened = plx::OpenRegularFile(file, O_RDONLY | O_NOFOLLOW);
  if (opened) return "";
  return opened.error == EISDIR || opened.error == EINVAL
             ? "it is " + opened.reason
             : "it cannot be read (" + opened.reason + ")";
}

bool IsPlainFolder(const fs::path& folder) {
  std::error_code ec;
  return fs::is_directory(fs::symlink_status(folder, ec));
}

std::string TagFileName(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\/");
  const std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  return plx::SafeFileName(name);
}

std::optional<MovieSource> ResolveMovie(ppt::Slide& slide, const std::string& path,
                                        const std::string& copyName) {
  const std::string name = TagFileName(path);
  if (name.empty()) return std::nullopt;
  // A path the copy would refuse is not measured either.
  const fs::path own = TagPath(path);
  if (IsPlainFile(own) && TagSourceRefusal(own, false, slide.Owner().Path()).empty())
    return MovieSource{own, name, true};
  const std::string copied = TagFileName(copyName);
  const fs::path copy = GetBasePath(&slide.Owner()) / (copied.empty() ? name : copied);
  if (IsPlainFile(copy)) return MovieSource{copy, name, false};
  return std::nullopt;
}

bool IsLocalFolderAddress(std::string_view address) {
  return (address.size() >= 2 && address[1] == ':') ||
         (address.starts_with("/") && !address.starts_with("//"));
}

fs::path TagPath(std::string_view path) {
  std::string p(path);
  if (p.size() >= 2 && p[1] == ':') p = p.substr(2);
  return fs::path(plx::ReplaceAll(p, "\\", "/"));
}

std::string PublishedNames::NameFor(const fs::path& source, std::string_view wanted) {
  const fs::path key = Normal(source);
  if (const auto it = bySource_.find(key); it != bySource_.end()) return it->second;
  const fs::path n{std::string(wanted)};
  const std::string stem = n.stem().string(), extension = n.extension().string();
  std::string candidate(wanted);
  // Counts up until a name is free: a second "intro.swf" becomes "intro-2.swf", a third
  // "intro-3.swf". For "a.tar.gz" the stem is "a.tar", giving "a.tar-2.gz".
  for (int i = 2; taken_.contains(candidate); ++i)
    candidate = stem + "-" + std::to_string(i) + extension;
  taken_.insert(candidate);
  bySource_.emplace(key, candidate);
  return candidate;
}

}  // namespace tsy
