/*
 * Hands files and addresses to the desktop through xdg-open. An address that must stay secret
 * takes a detour: it is written into a small forwarding page in a private folder, and only the
 * path of that page goes to OpenOnDesktop, so the address appears neither on a command line nor in
 * the trace. The pages outlive the call, and each later call sweeps out the old ones.
 */
#include "platform/process/desktop.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/base/escape.h"
#include "platform/base/paths.h"
#include "platform/base/trace.h"

namespace plx {
namespace fs = std::filesystem;

bool OpenOnDesktop(std::string_view target, ProcessRunner& runner) {
  // A target that looks like an option would be read as one.
  const std::string argument =
      target.starts_with('-') ? "./" + std::string(target) : std::string(target);
  ProcessRequest request;
  request.argv = {"xdg-open", argument};
  const ProcessResult r = runner.Start(request);
  // An address's query may carry a sign-in token: it is never traced.
  const std::size_t query = argument.find('?');
  Trace(
      "OpenOnDesktop: ", query == std::string::npos ? argument : argument.substr(0, query) + "?...",
      ToString(r.status), r.error);
  // True means that xdg-open was started, not that anything was shown.
  return r.status == ProcessStatus::Started;
}

namespace {

// The folder the forwarding pages go into: the user's own, 0700.
fs::path PrivatePageFolder() {
  // Tried in order: the runtime folder, the cache folder, then .cache under HOME or /tmp. The two
  // XDG variables count only as absolute paths; a relative one is passed over as if unset.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  fs::path base;
  if (runtime && *runtime == '/') {
    base = runtime;
  } else if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/') {
    base = cache;
  } else {
    const char* home = std::getenv("HOME");
    base = fs::path(home && *home ? home : "/tmp") / ".cache";
  }
  return base / "tessaly-plexivo";
}

// Shared by the code that makes the pages and the sweep that finds them; both must use the same
// prefix.
constexpr std::string_view kPagePrefix = "sign-in-";

// A page cannot be deleted right after opening, as the browser may not have read it yet. One
// written 11 minutes ago goes, one written 9 minutes ago stays.
void RemoveOldPages(const fs::path& folder) {
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(kPagePrefix) || !name.ends_with(".html")) continue;
    // Separate from ec, so that a file that can't be read or removed does not end the loop.
    std::error_code e;
    const auto written = fs::last_write_time(it->path(), e);
    if (!e && now - written > std::chrono::minutes(10)) fs::remove(it->path(), e);
  }
}

}  // namespace

bool OpenSecretAddressOnDesktop(const std::string& address, ProcessRunner& runner) {
  const fs::path folder = PrivatePageFolder();
  if (!MakePrivateFolder(folder)) {
    Trace("OpenSecretAddressOnDesktop: no private folder " + folder.string());
    return false;
  }
  RemoveOldPages(folder);
  // Every character as a character reference: the address cannot end the
  // attribute it stands in.
  const std::string target = Compression(address, true);
  // The refresh forwards at once; the link remains for a browser that does not follow it.
  const std::string page =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
      "<meta name=\"referrer\" content=\"no-referrer\">\n"
      "<meta http-equiv=\"refresh\" content=\"0;url=" +
      target +
      "\">\n"
      "<title>Tessaly Plexivo</title></head>\n"
      "<body><p><a href=\"" +
      target + "\">Continue</a></p></body></html>\n";
  fs::path file;
  try {
    file = MakeTempFile(kPagePrefix, ".html", folder);  // mode 0600
  } catch (const std::exception& e) {
    Trace("OpenSecretAddressOnDesktop: " + std::string(e.what()));
    return false;
  }
  // On failure the file made above is removed here rather than left for a later sweep.
  if (!WriteFileAtomic(file, page, 0600)) {
    std::error_code ec;
    fs::remove(file, ec);
    return false;
  }
  return OpenOnDesktop(file.string(), runner);
}

}  // namespace plx
