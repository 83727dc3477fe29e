/*
 * Gathers facts about the process, decides from them how WebEngine is to run, and hands the
 * decision to the engine through environment variables. CurrentWebEngineFacts reads the
 * environment and Qt's paths into a plain struct; SandboxMustBeOff and PrepareHelperCopy work from
 * that struct, so a test can pass them facts of its own. StartWebEngineOnce joins these steps and
 * is the one place that changes the environment. The facts must be taken before that change:
 * afterwards the variables set here would look like settings of the caller's.
 */
#include "platform/ui/qt/flash/webengine_start.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QLibraryInfo>
#include <QString>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "platform/base/openfile.h"
#include "platform/base/paths.h"
#include "platform/base/trace.h"

namespace plx {

namespace fs = std::filesystem;

namespace {

// The helper is a small program; anything far larger is not one to copy.
constexpr std::uintmax_t kMostHelperBytes = 64ull << 20;

// A variable set to an empty string counts as set.
bool EnvSet(const char* name) { return std::getenv(name) != nullptr; }

// A folder nobody but the user or root can change: owned by one of them and
// writable by nobody else, or sticky (as /tmp: others cannot move what is
// ours in it).
bool FolderIsGuarded(const fs::path& folder, uid_t euid) {
  struct stat st {};
  // lstat does not follow a link, so a link in the folder's place is refused as not being a
  // folder.
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // The owner counts besides the mode, because an owner can give himself write access at any time.
  if (st.st_uid != euid && st.st_uid != 0) return false;
  // For example 0755 passes, 0775 and 0777 do not, and 1777 passes through its sticky bit.
  return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX) != 0;
}

// The folder and every folder above it (links resolved first) are guarded.
bool ChainIsGuarded(const fs::path& folder, uid_t euid) {
  std::error_code ec;
  // canonical() fails for a path that does not exist, so the folder has to be made before this is
  // asked.
  const fs::path real = fs::canonical(folder, ec);
  if (ec) return false;
  // The loop has no condition of its own: it ends at the first unguarded folder or, after the root
  // itself has been checked, at the root.
  for (fs::path at = real;; at = at.parent_path()) {
    if (!FolderIsGuarded(at, euid)) return false;
    if (at == at.root_path() || at.parent_path() == at) return true;
  }
}

// The locales link beside the copy: WebEngine's own locale files.
void PlaceLocales(const fs::path& folder, const fs::path& locales) {
  const fs::path link = folder / "locales";
  std::error_code ec;
  // The status of the entry itself, not of what it points to, so a link with a missing target
  // still counts as present.
  const fs::file_status st = fs::symlink_status(link, ec);
  // With no locales known, an ordinary folder takes the name, unless something already has it.
  if (locales.empty()) {
    if (!fs::exists(st)) fs::create_directory(link, ec);
    return;
  }
  if (fs::is_symlink(st) && fs::read_symlink(link, ec) == locales) return;
  // Removes only an outdated link (not its target) or an empty folder. A folder with contents or
  // an ordinary file stays; making the link then fails, which is traced, and the helper copy is
  // used all the same.
  if (fs::is_symlink(st) || (fs::is_directory(st) && fs::is_empty(link, ec))) fs::remove(link, ec);
  fs::create_directory_symlink(locales, link, ec);
  if (ec) plx::Trace("FlashView: the locales link was not made: ", ec.message());
}

}  // namespace

fs::path WebEngineCacheFolder() {
  fs::path base;
  // Looking at the first character also rules out an empty value, whose first character is the
  // terminating zero.
  if (const char* env = std::getenv("XDG_CACHE_HOME"); env != nullptr && *env == '/') {
    base = env;
  } else {
    const char* home = std::getenv("HOME");
    // Without a usable HOME the base is /tmp/.cache. PrepareHelperCopy still checks that chain, so
    // a .cache there that belongs to another ordinary user is refused.
    base = fs::path(home != nullptr && *home == '/' ? home : "/tmp") / ".cache";
  }
  return base / "tessaly-plexivo" / "webengine";
}

WebEngineFacts CurrentWebEngineFacts() {
  WebEngineFacts f;
  f.euid = ::geteuid();
  const char* flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
  f.sandboxSettingGiven =
      EnvSet("QTWEBENGINE_DISABLE_SANDBOX") ||
      (flags != nullptr && std::string(flags).find("--no-sandbox") != std::string::npos);
  f.helperGiven = EnvSet("QTWEBENGINEPROCESS_PATH");
  f.installedHelper =
      (QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + "/QtWebEngineProcess")
          .toStdString();
  fs::path locales;
  // Unlike the variables tested with EnvSet, an empty value here counts as not set.
  if (const char* env = std::getenv("QTWEBENGINE_LOCALES_PATH"); env != nullptr && *env != 0) {
    locales = env;
  } else {
    locales =
        (QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtwebengine_locales").toStdString();
  }
  std::error_code ec;
  // A path that is no folder leaves the field empty, which PlaceLocales takes as having no locales
  // to link.
  if (fs::is_directory(locales, ec)) f.installedLocales = locales;
  f.cacheFolder = WebEngineCacheFolder();
  return f;
}

bool SandboxMustBeOff(const WebEngineFacts& facts) {
  return facts.euid == 0 && !facts.sandboxSettingGiven;
}

fs::path PrepareHelperCopy(const WebEngineFacts& facts, std::string& why) {
  why.clear();
  // This return and the next leave `why` empty: running the installed helper is then the normal
  // course and not a failure to report.
  if (facts.helperGiven) return {};
  const fs::path installedFolder = facts.installedHelper.parent_path();
  if (installedFolder.empty() || ::access(installedFolder.c_str(), W_OK) != 0) return {};
  // From here on the helper would write into the installed program's folder.
  plx::OpenedFile source = plx::OpenRegularFile(facts.installedHelper);
  if (!source) {
    why = "the helper " + facts.installedHelper.string() + " cannot be read: " + source.reason;
    return {};
  }
  // The sign is tested before the cast, which would turn a negative size into a huge one. Exactly
  // 64 MiB (67,108,864 bytes) is still accepted.
  if (source.st.st_size <= 0 || static_cast<std::uintmax_t>(source.st.st_size) > kMostHelperBytes) {
    why = "the helper " + facts.installedHelper.string() + " is not a program to copy";
    return {};
  }
  source.fd.reset();
  const std::optional<std::string> bytes = plx::ReadFileBytes(facts.installedHelper);
  if (!bytes) {
    why = "the helper " + facts.installedHelper.string() + " cannot be read";
    return {};
  }
  // The order matters: the chain check resolves the path and so needs the folder to exist. Both
  // come before anything is written into it.
  if (!MakePrivateFolder(facts.cacheFolder) || !ChainIsGuarded(facts.cacheFolder, facts.euid)) {
    why = "the folder " + facts.cacheFolder.string() +
          " cannot be made, or others than its user may change it";
    return {};
  }
  const fs::path copy = facts.cacheFolder / facts.installedHelper.filename();
  // A copy that is missing or cannot be read gives an empty optional, which differs from the bytes
  // in hand, so first creation and renewal take the same path.
  if (plx::ReadFileBytes(copy) != bytes) {
    if (const plx::Status written = plx::WriteFileAtomic(copy, *bytes, 0755); !written) {
      why = written.Reason();
      return {};
    }
  }
  // Done also when the copy was kept, so the link follows a change of the locales' place.
  PlaceLocales(facts.cacheFolder, facts.installedLocales);
  return copy;
}

const WebEngineStart& StartWebEngineOnce() {
  // A local static is initialised once even when several threads arrive together; the others wait
  // for the result.
  static const WebEngineStart start = [] {
    WebEngineStart s;
    const WebEngineFacts facts = CurrentWebEngineFacts();
    if (SandboxMustBeOff(facts)) {
      ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
      s.sandboxOff = true;
      s.notes.push_back(
          "running as root: Chromium's sandbox is off (it refuses to start sandboxed as root)");
    }
    std::string why;
    s.helper = PrepareHelperCopy(facts, why);
    if (!s.helper.empty()) {
      ::setenv("QTWEBENGINEPROCESS_PATH", s.helper.c_str(), 1);
      s.notes.push_back("the helper runs from " + s.helper.string() + ", so that its folders are " +
                        "the user's and not " + facts.installedHelper.parent_path().string());
    } else if (!why.empty()) {
      // Reached only with a reason: a helper named by the caller or a folder that is not writable
      // leaves no note.
      s.notes.push_back("the installed helper runs and may write beside itself: " + why);
    }
    for (const std::string& note : s.notes) plx::Trace("FlashView: ", note);
    return s;
  }();
  return start;
}

}  // namespace plx
