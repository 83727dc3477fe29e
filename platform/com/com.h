// The class registry: the system's public classes are created by ProgID
// ("TsyPPTConvXP.cRoutines", "PLX7.cPublish", "ConversionModule.ConversionModule")
// or by class id ("{6A1B...}"), and live as long as someone holds them
// (shared ownership stands for reference counting).
//
// A library registers its classes when it loads, with a static registrar:
//
//   namespace { plx::ClassRegistrar reg{"TsyPPTConvXP.cRoutines", kRoutinesClsid,
//                                       [] { return std::make_shared<cRoutines>(); }}; }
//
// and callers create them without linking against their headers' code:
//
//   std::shared_ptr<IRoutines> r;
//   if (plx::FAILED(plx::CreateObject("TsyPPTConvXP.cRoutines", r))) { ... }
//
// A registrar in a static library is only linked in when something pulls in
// its object file: link such libraries whole ("$<LINK_LIBRARY:WHOLE_ARCHIVE,lib>")
// into the program. Tests put fakes in front of a class with ScopedClassOverride.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/com/hresult.h"

namespace plx {

// Base of every creatable class. Interfaces are plain abstract classes that a
// class derives from as well; callers reach them with CreateObject<Interface>.
class ComObject {
 public:
  virtual ~ComObject() = default;
};

using ClassFactory = std::function<std::shared_ptr<ComObject>()>;

// Canonical text of a class id: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in
// upper case. Accepts the braces or not, any case; nullopt when malformed.
std::optional<std::string> NormalizeClassId(std::string_view text);

class ClassRegistry {
 public:
  using Token = std::uint64_t;

  static ClassRegistry& Instance();

  // Registers a class under its ProgID and/or class id (either may be empty,
  // not both). A later registration of the same name takes precedence until it
  // is removed. Returns 0 when the names are unusable or the factory is empty.
  Token Register(std::string_view progId, std::string_view classId, ClassFactory factory);
  void Unregister(Token token);

  // Creates an object by ProgID (case-insensitive) or class id. Never throws:
  // REGDB_E_CLASSNOTREG for an unknown name, CO_E_CLASSSTRING for a name that
  // looks like a malformed class id, E_FAIL when the factory fails.
  HRESULT Create(std::string_view progIdOrClassId, std::shared_ptr<ComObject>& object) const;
  bool IsRegistered(std::string_view progIdOrClassId) const;
  // The class id registered with a ProgID, or empty.
  std::string ClassIdOf(std::string_view progId) const;

 private:
  ClassRegistry() = default;
  struct Impl;
  Impl& impl() const;
};

// Creates the object and hands it back as the interface T. A class that does
// not implement T gives E_NOINTERFACE. object is reset on failure.
template <class T>
HRESULT CreateObject(std::string_view progIdOrClassId, std::shared_ptr<T>& object) {
  object.reset();
  std::shared_ptr<ComObject> created;
  HRESULT hr = ClassRegistry::Instance().Create(progIdOrClassId, created);
  if (FAILED(hr)) return hr;
  if constexpr (std::is_same_v<T, ComObject>) {
    object = std::move(created);
  } else {
    object = std::dynamic_pointer_cast<T>(created);
    if (!object) return E_NOINTERFACE;
  }
  return S_OK;
}

// Same, nullptr on any failure (CreateObject in the late-bound style).
template <class T = ComObject>
std::shared_ptr<T> CreateObject(std::string_view progIdOrClassId) {
  std::shared_ptr<T> object;
  CreateObject(progIdOrClassId, object);
  return object;
}

// Registers a class for the life of the object: a static one in the library
// that implements the class.
class ClassRegistrar {
 public:
  ClassRegistrar(std::string_view progId, std::string_view classId, ClassFactory factory)
      : token_(ClassRegistry::Instance().Register(progId, classId, std::move(factory))) {}
  ~ClassRegistrar() { ClassRegistry::Instance().Unregister(token_); }
  ClassRegistrar(const ClassRegistrar&) = delete;
  ClassRegistrar& operator=(const ClassRegistrar&) = delete;
  bool registered() const { return token_ != 0; }

 private:
  ClassRegistry::Token token_;
};

// Tests: a fake in front of (or in place of) a class, removed with the scope.
using ScopedClassOverride = ClassRegistrar;

}  // namespace plx
