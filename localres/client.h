// Opening the localisation library from a program: the library file is found
// beside the programs' other libraries (<program dir>/../lib/tessaly-plexivo,
// or $PLX_LOCALRES_LIBRARY), loaded by file and its ResourceClass created by
// name. Programs never link the library itself, so the file in place is what
// they show.
#pragma once

#include <filesystem>
#include <memory>

#include "localres/resource_class.h"

namespace localres {

inline constexpr const char* kLibraryFileName = "libtsylocalres.so";
inline constexpr const char* kEnvLibrary = "PLX_LOCALRES_LIBRARY";

// Where the library is looked for.
std::filesystem::path LibraryPath();

// The resource class, or nullptr (traced) when the library is missing or does
// not hold the class; callers then keep their own texts.
std::shared_ptr<IResourceClass> OpenResources();

}  // namespace localres
