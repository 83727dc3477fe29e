#include "engine/support/browser.h"

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "platform/base/escape.h"
#include "platform/base/paths.h"
#include "platform/base/scope.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"

namespace tsy {
namespace fs = std::filesystem;

namespace {
constexpr int kLastTempNumber = 32767;
constexpr std::chrono::seconds kQueryLimit{10};
}  // namespace

void GetTempHtmlFile(std::string extension, fs::path& folder, std::string& file_name) {
  if (!plx::StartsWith(extension, ".")) extension.insert(0, ".");
  file_name.clear();
  try {
    folder = plx::RunTempDir();
  } catch (...) {
    return;
  }
  for (int n = 0; n <= kLastTempNumber; ++n) {
    std::string name = "tmp" + std::to_string(n) + extension;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(folder / name, ec))) {
      file_name = name;
      return;
    }
  }
}

std::string FindDefaultBrowser(const std::string& extension, plx::ProcessRunner& runner) {
  std::string ext = plx::ToLowerAscii(extension);
  if (plx::StartsWith(ext, ".")) ext.erase(0, 1);
  std::string mime = "text/html";
  if (ext != "htm" && ext != "html") {
    // Ask the desktop which type a file of that extension has.
    fs::path folder;
    std::string name;
    GetTempHtmlFile(ext, folder, name);
    if (name.empty()) return {};
    fs::path probe = folder / name;
    std::ofstream{probe};
    auto remove = plx::ScopeExit([&] {
      std::error_code ec;
      fs::remove(probe, ec);
    });
    plx::ProcessRequest query{{"xdg-mime", "query", "filetype", probe.string()}, {}, {}, {}, kQueryLimit};
    plx::ProcessResult r = runner.Run(query);
    if (!r.Succeeded()) return {};
    mime = std::string(plx::TrimWhitespace(r.out));
    if (mime.empty()) return {};
  }
  plx::ProcessRequest query{{"xdg-mime", "query", "default", mime}, {}, {}, {}, kQueryLimit};
  plx::ProcessResult r = runner.Run(query);
  if (!r.Succeeded()) return {};
  return std::string(plx::TrimWhitespace(r.out));
}

bool OpenInBrowser(std::int32_t owner_window, const std::string& page, plx::ProcessRunner& runner) {
  (void)owner_window;
  // A page that looks like an option would be read as one.
  std::string argument = plx::StartsWith(page, "-") ? "./" + page : page;
  plx::ProcessRequest request;
  request.argv = {"xdg-open", argument};
  plx::ProcessResult r = runner.Start(request);
  // An address's query may carry a sign-in token: it is never traced.
  const std::size_t query = argument.find('?');
  plx::Trace(
      "OpenInBrowser: ", query == std::string::npos ? argument : argument.substr(0, query) + "?...",
      plx::ToString(r.status));
  return r.status == plx::ProcessStatus::Started;
}

namespace {

// The folder the forwarding pages go into: the user's own, 0700.
fs::path PrivatePageFolder() {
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

constexpr std::string_view kPagePrefix = "sign-in-";

void RemoveOldPages(const fs::path& folder) {
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(kPagePrefix) || !name.ends_with(".html")) continue;
    std::error_code e;
    const auto written = fs::last_write_time(it->path(), e);
    if (!e && now - written > std::chrono::minutes(10)) fs::remove(it->path(), e);
  }
}

}  // namespace

bool OpenSecretAddressInBrowser(const std::string& address, plx::ProcessRunner& runner) {
  const fs::path folder = PrivatePageFolder();
  if (!plx::MakePrivateFolder(folder)) {
    plx::Trace("OpenSecretAddressInBrowser: no private folder " + folder.string());
    return false;
  }
  RemoveOldPages(folder);
  // Every character as a character reference: the address cannot end the
  // attribute it stands in.
  const std::string target = plx::Compression(address, true);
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
    file = plx::MakeTempFile(kPagePrefix, ".html", folder);  // mode 0600
  } catch (const std::exception& e) {
    plx::Trace("OpenSecretAddressInBrowser: " + std::string(e.what()));
    return false;
  }
  if (!plx::WriteFileAtomic(file, page, 0600)) {
    std::error_code ec;
    fs::remove(file, ec);
    return false;
  }
  return OpenInBrowser(0, file.string(), runner);
}

}  // namespace tsy
