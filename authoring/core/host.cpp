/*
 * Provides the process-wide host, opens dialogs through the openers registered in it, and does the
 * start-up work. Settings and Prompter fall back to the process defaults while their pointers are
 * null, so a bare Host is usable. Main sets gAddinFolder before anything else because its template
 * clean-up compares against that folder.
 */
#include "authoring/core/host.h"

#include <atomic>
#include <system_error>

#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/base/trace.h"

namespace authoring {

namespace fs = std::filesystem;

namespace {

// Not owned; while it is null, DefaultHost gives its own static Host.
std::atomic<Host*> gDefaultHost{nullptr};

constexpr std::string_view kFirstRun = "Plx7FirstRun";

constexpr std::string_view kOldTemplates[] = {
    "full sidebar with toolbar.xml",
    "full sidebar, no toolbar.xml",
    "minimal sidebar (outline panel only) with toolbar.xml",
    "minimal sidebar (outline panel only), no toolbar.xml",
    "no sidebar with toolbar.xml",
    "no sidebar, no toolbar.xml",
    "slide only.xml",
};

}  // namespace

plx::SettingsStore& Host::Settings() const { return settings ? *settings : plx::DefaultSettings(); }
plx::Prompter& Host::Prompter() const { return prompter ? *prompter : plx::DefaultPrompter(); }

void Host::ActivateWindow() const {
  if (window) window->Activate();
}

void LockPPTWindow(const Host& host, bool unlock) {
  if (host.window) host.window->LockUpdates(!unlock);
}

void Host::RegisterDialog(std::string_view name, DialogOpener opener) {
  // Registering a name again replaces its earlier opener.
  dialogs_[std::string(name)] = std::move(opener);
}

bool Host::HasDialog(std::string_view name) const { return dialogs_.count(name) != 0; }

bool Host::OpenDialog(std::string_view name) {
  const auto it = dialogs_.find(name);
  bool shown = false;
  try {
    // An opener that throws a standard exception counts as not shown, so the author gets the same
    // message as for an unknown name.
    shown = it != dialogs_.end() && it->second(*this);
  } catch (const std::exception& e) {
    plx::Trace("OpenDialog: " + std::string(name) + ": " + e.what());
  }
  if (shown) return true;
  plx::Trace("OpenDialog: " + std::string(name) + " could not be opened");
  plx::MessageBoxRequest r;
  r.text = "This command is not available: its window could not be opened.";
  r.icon = plx::MessageIcon::Exclamation;
  Prompter().MessageBox(r);
  return false;
}

Host& DefaultHost() {
  if (Host* h = gDefaultHost.load()) return *h;
  static Host host;
  return host;
}

// Returns the previous pointer, possibly null, so that ScopedDefaultHost can put it back.
Host* SetDefaultHost(Host* host) { return gDefaultHost.exchange(host); }

void Main(Host& host) {
  host.gAddinFolder = host.Library().AddInFolder();
  plx::Trace("Main > Tessaly Addin path - " + host.gAddinFolder.string());
  plx::SettingsStore& s = host.Settings();
  if (s.GetSetting(plx::names::kApp, plx::names::section::kOptions, kFirstRun, "0") != "0") return;
  // Saved before the work starts, so the clean-up is not repeated at the next start even if it is
  // cut short.
  s.SaveSetting(plx::names::kApp, plx::names::section::kOptions, kFirstRun, "1");
  const LibraryFolders library = host.Library();
  library.EnsureWritableLibrary();
  for (std::string_view name : kOldTemplates) {
    // This call may first copy the masters in; once their flag is set, files removed below are not
    // copied back.
    const fs::path folder = library.GetTemplateLibrary();
    // The installed masters are never touched, only the author's library.
    if (folder.parent_path() == host.gAddinFolder) break;
    if (auto found = plx::FindCaseInsensitive(folder, name)) {
      std::error_code ec;
      fs::remove(*found, ec);
    }
  }
}

}  // namespace authoring
