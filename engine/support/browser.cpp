/*
 * Finds free temporary file names, asks xdg-mime which desktop entry handles a kind of file, and
 * hands a page to the desktop's opener. The lookup goes straight to the handler query for HTML
 * extensions; other extensions first need a probe file whose type xdg-mime can report.
 */
#include "engine/support/browser.h"

#include <chrono>
#include <fstream>

#include "platform/base/paths.h"
#include "platform/base/scope.h"
#include "platform/base/text.h"
#include "platform/process/desktop.h"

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
    // symlink_status does not follow links, so a dangling link also counts as a taken name. The
    // name is just picked here; creating the file is left to the caller.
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
    // Creates the probe as an empty file, since the query needs one on disk; the guard below
    // removes it on the early returns too.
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
  return plx::OpenOnDesktop(page, runner);
}

}  // namespace tsy
