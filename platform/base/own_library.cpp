/*
 * Finds the shared object that holds this function through dladdr and loads the named library from
 * the same folder; if dladdr fails, the bare name goes to the loader's usual search.
 */
#include "platform/base/own_library.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "platform/base/trace.h"

namespace plx {

void* OpenOwnLibrary(std::string_view file) {
  Dl_info self{};
  std::filesystem::path path(file);
  if (dladdr(reinterpret_cast<void*>(&OpenOwnLibrary), &self) != 0 && self.dli_fname)
    path = std::filesystem::path(self.dli_fname).parent_path() / file;
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) Trace("A library of the program cannot be loaded:", file, dlerror());
  return lib;
}

}  // namespace plx
