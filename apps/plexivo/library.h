// The author's library as plexivo passes it to a publish: player templates,
// presenter cards and playlists in the per-user data folder
// ($XDG_DATA_HOME/tessaly-plexivo, else ~/.local/share/tessaly-plexivo).
#pragma once

#include <filesystem>

namespace plexivo {

struct AuthorLibrary {
  std::filesystem::path templates;   // <root>/templates
  std::filesystem::path presenters;  // <root>/Objects/Presenters
  std::filesystem::path playlists;   // <root>/Objects/Playlists
};

// The library's folders, made when missing and seeded from the data folder's
// master content (templates, Objects/Presenters, Objects/Playlists): files
// the author has are kept, missing ones copied; links are not followed.
AuthorLibrary OpenAuthorLibrary(const std::filesystem::path& dataFolder);

}  // namespace plexivo
