/*
 * Recognises runtime files whose names carry a content hash, and deletes the gzip twins from a
 * published folder's runtime directory. Both functions take the directory's name from
 * kRuntimeFolder.
 */
#include "engine/publish/outputs/runtime_files.h"

#include <system_error>
#include <vector>

namespace tsy {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kRuntimeFolder = "ruffle/";

bool IsHexHash(std::string_view text) {
  return text.size() >= 16 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace

bool IsVersionedRuntimePart(std::string_view relativePath) {
  if (!relativePath.starts_with(kRuntimeFolder)) return false;
  std::string_view name = relativePath.substr(kRuntimeFolder.size());
  if (name.ends_with(".wasm")) return IsHexHash(name.substr(0, name.size() - 5));
  constexpr std::string_view kCore = "core.ruffle.";
  // For "core.ruffle.js" the count wraps round, so substr yields just "js", which is too short to
  // pass.
  return name.starts_with(kCore) && name.ends_with(".js") &&
         IsHexHash(name.substr(kCore.size(), name.size() - kCore.size() - 3));
}

void RemoveRuntimeTwins(const fs::path& folder) {
  std::error_code ec;
  std::vector<fs::path> twins;
  const fs::path runtime = folder / kRuntimeFolder.substr(0, kRuntimeFolder.size() - 1);
  for (fs::directory_iterator it(runtime, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".gz" && !it->is_directory(ec)) twins.push_back(it->path());
  // Deleting waits until the listing is done, so it cannot disturb the iterator; failures are
  // ignored.
  for (const fs::path& twin : twins) fs::remove(twin, ec);
}

}  // namespace tsy
