/*
 * Opens a shared library at run time and asks the entry point it exports for an object. The path
 * is first resolved to its canonical form, which is the key of a mutex-guarded table of open
 * handles, so two spellings of one file share one handle. The class id is then normalised and
 * passed on outside the lock.
 */
#include "platform/com/inproc.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <system_error>

namespace plx {

HRESULT CreateInprocObject(const std::filesystem::path& library, std::string_view classId,
                           std::shared_ptr<ComObject>& object, std::string* why) {
  object.reset();
  auto fail = [&](std::string reason) {
    if (why != nullptr) *why = std::move(reason);
    return REGDB_E_CLASSNOTREG;
  };
  std::error_code ec;
  const std::filesystem::path canonical = std::filesystem::canonical(library, ec);
  if (ec) return fail("cannot find " + library.string() + ": " + ec.message());
  if (!std::filesystem::is_regular_file(canonical, ec)) {
    return fail(library.string() + " is not a library file");
  }
  DllGetClassObjectFn entry = nullptr;
  {
    static std::mutex mutex;
    static std::map<std::string, void*> loaded;  // kept open: objects outlive the call
    std::lock_guard lock(mutex);
    void*& handle = loaded[canonical.string()];
    if (handle == nullptr) handle = dlopen(canonical.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      // This ends the slot that handle refers to, so handle must not be read after it.
      loaded.erase(canonical.string());
      const char* error = dlerror();
      return fail("cannot load " + library.string() + ": " + (error != nullptr ? error : "?"));
    }
    entry = reinterpret_cast<DllGetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
  }
  if (entry == nullptr) return fail(library.string() + " exports no DllGetClassObject");
  const std::string id = NormalizeClassId(classId).value_or(std::string(classId));
  try {
    return entry(id.c_str(), &object);
  } catch (...) {
    // The entry point may have set object before it threw.
    object.reset();
    return E_FAIL;
  }
}

}  // namespace plx
