// In-process servers loaded by file: a shared library found at run time
// rather than linked in, whose classes are created through the entry point
// it exports,
//
//   extern "C" plx::HRESULT DllGetClassObject(const char* classId,
//                                             std::shared_ptr<plx::ComObject>* object);
//
// so that replacing the library's file replaces what its classes answer,
// without rebuilding the program:
//
//   std::shared_ptr<IResource> r;
//   if (plx::FAILED(plx::CreateInprocObject(path, kClassId, r, &why))) Trace(why);
//
// A loaded library stays loaded for the life of the process (its objects may
// be held anywhere); each path is loaded once.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/com/com.h"

namespace plx {

// The library's entry point, as it exports it.
using DllGetClassObjectFn = HRESULT (*)(const char* classId, std::shared_ptr<ComObject>* object);

// Creates classId from the library at path. REGDB_E_CLASSNOTREG when the file
// cannot be loaded or has no entry point (why says which), the entry point's
// result otherwise.
HRESULT CreateInprocObject(const std::filesystem::path& library, std::string_view classId,
                           std::shared_ptr<ComObject>& object, std::string* why = nullptr);

template <class T>
HRESULT CreateInprocObject(const std::filesystem::path& library, std::string_view classId,
                           std::shared_ptr<T>& object, std::string* why = nullptr) {
  object.reset();
  std::shared_ptr<ComObject> created;
  const HRESULT hr = CreateInprocObject(library, classId, created, why);
  if (FAILED(hr)) return hr;
  object = std::dynamic_pointer_cast<T>(created);
  return object ? S_OK : E_NOINTERFACE;
}

}  // namespace plx
