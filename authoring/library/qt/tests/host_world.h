// The library tests' world with a host: the dialogs' globals over the
// world's settings and prompter, the library made in the world's folder.
#pragma once

#include <string>

#include "authoring/core/host.h"
#include "authoring/library/tests/fixtures.h"
#include "platform/ppt/presenter_card.h"

namespace authoring::library::testing {

struct HostWorld : World {
  Host host;
  ScopedDefaultHost scoped{host};
  LibraryPaths paths;
  HostWorld() {
    host.settings = &settings;
    host.prompter = &prompter;
    host.library.settings = &settings;
    host.library.addInFolder = [this] { return dir.path() / "addin"; };
    host.library.userRoot = [this] { return dir.path() / "user"; };
    host.Library().EnsureWritableLibrary();
    paths = HostLibraryPaths(host);
  }
};

inline void AddCard(const fs::path& library, const std::string& folder, const ppt::PresenterInfo& card,
             const std::string& photo = "") {
  fs::create_directories(library / folder);
  ASSERT_TRUE(ppt::WritePresenterCard(library / folder / "PresenterInfo.xml", card));
  if (!photo.empty()) WriteFile(library / folder / card.Filename, photo);
}

}  // namespace authoring::library::testing
