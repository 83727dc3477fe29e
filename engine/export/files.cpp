#include "engine/export/files.h"

#include <cstdlib>
#include <system_error>

#include "engine/slidemovie/movie_steps.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"

namespace tsy {

namespace fs = std::filesystem;

namespace {

fs::path Normal(const fs::path& path) {
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(path, ec);
  return ec ? path.lexically_normal() : canonical;
}

bool Within(const fs::path& inner, const fs::path& outer) {
  const fs::path relative = Normal(inner).lexically_relative(Normal(outer));
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

bool IsPlainFile(const fs::path& file) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(file, ec));
}

bool IsPlainFolder(const fs::path& folder) {
  std::error_code ec;
  return fs::is_directory(fs::symlink_status(folder, ec));
}

plx::Status CopyPlainFile(const fs::path& from, const fs::path& to) {
  if (!IsPlainFile(from)) return plx::Failure{"not a regular file: " + from.string()};
  plx::Trace("Export > copying " + from.string());
  if (!CopyIntoPlace(from, to)) return plx::Failure{"cannot copy " + from.string()};
  return {};
}

plx::Status CopyPlainFolder(const fs::path& from, const fs::path& to, const fs::path& staging) {
  if (!IsPlainFolder(from)) return plx::Failure{"not a folder: " + from.string()};
  const fs::path source = Normal(from);
  const char* home = std::getenv("HOME");
  // Nothing of the output may be copied into the output, nor a folder into itself.
  const bool staged = !staging.empty() && (source == Normal(staging) || Within(staging, source) ||
                                           Within(source, staging));
  if (source == source.root_path() || (home && *home && source == Normal(home)) || staged ||
      source == Normal(to) || Within(to, source))
    return plx::Failure{"folder refused as a web folder: " + from.string()};
  plx::Trace("Export > copying folder " + from.string());
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec) return plx::Failure{"cannot make " + to.string() + ": " + ec.message()};
  bool complete = true;
  fs::recursive_directory_iterator walk(source, fs::directory_options::none, ec), end;
  for (; !ec && walk != end; walk.increment(ec)) {
    const fs::path relative = walk->path().lexically_relative(source);
    const fs::file_status status = walk->symlink_status(ec);
    if (fs::is_directory(status)) {
      fs::create_directories(to / relative, ec);
    } else if (fs::is_regular_file(status)) {
      complete = CopyIntoPlace(walk->path(), to / relative) && complete;
    } else {
      plx::Trace("Export > left out (not a regular file): " + walk->path().string());
    }
    ec.clear();
  }
  if (ec || !complete) return plx::Failure{"folder copied in part: " + from.string()};
  return {};
}

std::string TagFileName(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\/");
  const std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  return plx::SafeFileName(name);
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
  for (int i = 2; taken_.contains(candidate); ++i)
    candidate = stem + "-" + std::to_string(i) + extension;
  taken_.insert(candidate);
  bySource_.emplace(key, candidate);
  return candidate;
}

}  // namespace tsy
