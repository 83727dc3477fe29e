// Libraries of our own that a program loads only when it first needs them
// (the PDF drawer, the Secret Service backend): they stand beside libplx_base
// (in the build tree and in the installed lib/tessaly-plexivo), so they are
// found there whatever program loads them and whatever its library path.
#pragma once

#include <string_view>

namespace plx {

// Loads the library file of that name from libplx_base's folder (RTLD_NOW,
// RTLD_LOCAL); nullptr, traced with the loader's reason, when it cannot be.
// The library stays loaded for the process's life.
void* OpenOwnLibrary(std::string_view file);

}  // namespace plx
