// The author's library: player templates, colour schemes, presenter cards,
// logos and music playlists.
//
// The installed data folder (the add-in folder, plx::DataDir()) holds the
// master copies and is never written. The library itself lives in the
// per-user data folder, $XDG_DATA_HOME/tessaly-plexivo (the setting
// AlternateLibrary remembers it), made and seeded with the masters on first
// use by EnsureWritableLibrary. When it cannot be made or written, the
// getters give the add-in folder's folders to read from.
//
// Nothing is cached: each call reads the settings and lists folders. Folder
// names are found in any letter case; new ones are made as spelled here.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/settings/settings.h"

namespace authoring {

// True when a file can be made in the folder (a mkstemp probe, removed again).
bool IsFolderWritable(const std::filesystem::path& folder);

struct LibraryServices {
  plx::SettingsStore* settings = nullptr;                      // nullptr: plx::DefaultSettings()
  std::function<std::filesystem::path()> addInFolder;          // empty: plx::DataDir()
  std::function<std::filesystem::path()> userRoot;             // empty: <data home>/tessaly-plexivo
  std::function<bool(const std::filesystem::path&)> writable;  // empty: IsFolderWritable
};

class LibraryFolders {
 public:
  explicit LibraryFolders(LibraryServices services = {});

  std::filesystem::path GetTemplateLibrary() const;
  std::filesystem::path GetColorSchemeLibrary() const;
  std::filesystem::path GetObjectLibrary() const;
  std::filesystem::path GetPresenterLibrary() const;
  std::filesystem::path GetLogoLibrary() const;
  std::filesystem::path GetPlaylistLibrary() const;

  // Makes the per-user library and copies the masters into it once, unless
  // AlternateLibrary already names a usable folder. AlternateLibrary is saved
  // only after the folders were made.
  void EnsureWritableLibrary() const;

  std::filesystem::path AddInFolder() const;

  // A library folder under the root with its master in the add-in folder, the
  // flag that says the master was copied, and the trace of a failure.
  struct Library {
    std::string_view name;
    std::string_view flag;
    std::string_view errorTrace;
  };

 private:
  std::filesystem::path Root() const;  // empty when the setting names no usable folder
  std::filesystem::path Copied(const Library& lib) const;
  std::filesystem::path ObjectChild(std::string_view name) const;

  plx::SettingsStore& settings_;
  LibraryServices services_;
};

}  // namespace authoring
