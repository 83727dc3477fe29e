// How the Flash view starts Qt WebEngine, decided once per process before the
// first WebEngine object exists (the engine reads its environment then).
//
// - Run as root, Chromium refuses to start sandboxed and the first page would
//   end the program: the sandbox is switched off (QTWEBENGINE_DISABLE_SANDBOX)
//   and a trace line says so. A sandbox setting the caller made stays.
// - Chromium's helper program makes a "locales" folder beside itself at every
//   start. Where it may write there (root, or a Qt installed in a folder of the
//   user's), it would write into the system's program folder: the helper is
//   then run from a copy in the user's cache folder
//   ($XDG_CACHE_HOME/tessaly-plexivo/webengine, else ~/.cache/…), whose
//   "locales" is a link to WebEngine's installed locales, so nothing is
//   written beside the installed helper. The copy is renewed when the
//   installed helper changes, and used only from a folder chain that nobody
//   but the user (or root) can change; otherwise the installed helper runs and
//   a trace line says why. A helper the caller named (QTWEBENGINEPROCESS_PATH)
//   is kept.
// The profile itself stays in memory (flash_view.cpp): no cache or storage
// folder is written.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace plx {

// What the process's start of WebEngine was given.
struct WebEngineStart {
  bool sandboxOff = false;         // switched off here (root)
  std::filesystem::path helper;    // the helper copy run; empty: the installed one
  std::vector<std::string> notes;  // what was decided, as traced
};

// The facts the decision rests on.
struct WebEngineFacts {
  uid_t euid = 0;
  bool sandboxSettingGiven =
      false;                 // QTWEBENGINE_DISABLE_SANDBOX set, or --no-sandbox in the flags
  bool helperGiven = false;  // QTWEBENGINEPROCESS_PATH set
  std::filesystem::path installedHelper;   // the helper WebEngine would run
  std::filesystem::path installedLocales;  // its .pak locale files ("" when not found)
  std::filesystem::path cacheFolder;       // where a copy goes (…/tessaly-plexivo/webengine)
};

// The facts of this process: its user, environment and WebEngine's installation.
WebEngineFacts CurrentWebEngineFacts();

// The user's cache folder for WebEngine's helper: $XDG_CACHE_HOME (absolute)
// else $HOME/.cache, with tessaly-plexivo/webengine below it.
std::filesystem::path WebEngineCacheFolder();

// Whether Chromium's sandbox must be switched off: run as root with no
// sandbox setting of the caller's.
bool SandboxMustBeOff(const WebEngineFacts& facts);

// The helper copy to run, made or renewed in facts.cacheFolder, when the
// installed helper's folder is writable for this process; empty (with why in
// `why`) when the installed helper runs: its folder is not writable, the
// caller named a helper, or the copy cannot be made safely.
std::filesystem::path PrepareHelperCopy(const WebEngineFacts& facts, std::string& why);

// Decides and applies once (the environment variables), tracing each
// decision; later calls return the first answer.
const WebEngineStart& StartWebEngineOnce();

}  // namespace plx
