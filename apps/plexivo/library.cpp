/*
 * Picks the per-user data root from the environment, makes the three library folders below it and
 * copies in the master files they lack, so that repeated calls keep what is there.
 */
#include "apps/plexivo/library.h"

#include <cstdlib>
#include <system_error>

namespace plexivo {

namespace fs = std::filesystem;

namespace {

fs::path UserDataRoot() {
  // An unset, empty or relative value falls through to HOME, which must pass the same test before
  // /tmp stands in.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
    return fs::path(data) / "tessaly-plexivo";
  const char* home = std::getenv("HOME");
  return fs::path(home && *home == '/' ? home : "/tmp") / ".local" / "share" / "tessaly-plexivo";
}

void Seed(const fs::path& master, const fs::path& library) {
  std::error_code ec;
  fs::create_directories(library, ec);
  // Without master content the library folder stays, just made and empty.
  if (!fs::is_directory(master, ec)) return;
  fs::copy(master, library,
           fs::copy_options::recursive | fs::copy_options::skip_existing |
               fs::copy_options::skip_symlinks,
           ec);
}

}  // namespace

AuthorLibrary OpenAuthorLibrary(const fs::path& dataFolder) {
  const fs::path root = UserDataRoot();
  AuthorLibrary library{root / "templates", root / "Objects" / "Presenters",
                        root / "Objects" / "Playlists"};
  Seed(dataFolder / "templates", library.templates);
  Seed(dataFolder / "Objects" / "Presenters", library.presenters);
  Seed(dataFolder / "Objects" / "Playlists", library.playlists);
  return library;
}

}  // namespace plexivo
