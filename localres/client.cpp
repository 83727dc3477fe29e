/*
 * Finds the library file, from the environment or beside the program, and turns a failed load into
 * a traced null pointer.
 */
#include "localres/client.h"

#include <cstdlib>

#include "platform/base/paths.h"
#include "platform/base/trace.h"
#include "platform/com/inproc.h"

namespace localres {

std::filesystem::path LibraryPath() {
  // An empty variable counts as unset, so the path beside the program is used.
  if (const char* env = std::getenv(kEnvLibrary); env != nullptr && *env != '\0') return env;
  return (plx::ProgramDir() / ".." / "lib" / "tessaly-plexivo" / kLibraryFileName)
      .lexically_normal();
}

std::shared_ptr<IResourceClass> OpenResources() {
  std::shared_ptr<IResourceClass> resources;
  std::string why;
  if (plx::FAILED(plx::CreateInprocObject(LibraryPath(), kClassId, resources, &why))) {
    plx::Trace("localres: no resources", why);
    return nullptr;
  }
  return resources;
}

}  // namespace localres
