// cRegistry ("PLX7.cRegistry"): registry keys and values for outside callers,
// behind a few properties. The caller sets ClassKey (a root key), SectionKey
// (the sub-key path) and ValueKey (the value name), then reads or writes the
// value, tests, creates or deletes the key, lists its values or sub-keys, or
// registers a file type with its shell commands. Nothing inside the program
// uses it.
//
// Unlike the other public classes it raises numbered errors with the source
// "cRegistry": a member that raises returns the failure code and leaves the
// number and text in plx::TakeErrorInfo(). The store is plx::Registry over the
// default registry store (one INI file per root key).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/com/com.h"
#include "platform/com/hresult.h"
#include "platform/registry/registry.h"

namespace authoring {

// A value as callers pass and get it: empty, text, a 16-bit or 32-bit
// integer, another number, or bytes.
using RegistryVariant = std::variant<std::monostate, std::string, std::int16_t, std::int32_t,
                                     double, std::vector<std::uint8_t>>;

inline constexpr plx::HRESULT kErrRegistry = plx::PlainError(26001);
inline constexpr plx::HRESULT kErrRegistryWrite = plx::ObjectError(27049);      // 0x800469A9
inline constexpr plx::HRESULT kErrRegistryEnumerate = plx::ObjectError(27050);  // 0x800469AA
inline constexpr plx::HRESULT kErrRegistryTriples = plx::ObjectError(27052);    // 0x800469AC
inline constexpr plx::HRESULT kErrRegistryNoClass = plx::ObjectError(27053);    // 0x800469AD

// A file type and its shell commands for CreateEXEAssociation. Empty menu
// texts take "&Open", "&Print", "&New" and "&Install <association>".
struct ExeAssociation {
  std::string exePath;
  std::string className;
  std::string classDescription;
  std::string association;  // the extension without its dot
  std::string openMenuText;
  bool supportPrint = false;
  std::string printMenuText;
  bool supportNew = false;
  std::string newMenuText;
  bool supportInstall = false;
  std::string installMenuText;
  std::int32_t defaultIconIndex = -1;  // below 0: no icon key
};

class cRegistry : public plx::ComObject {
 public:
  static constexpr std::string_view kProgId = "PLX7.cRegistry";
  static constexpr std::string_view kClsid = "{E65F2830-E9D6-4991-9F20-8AB303DFCB65}";

  cRegistry() : cRegistry(plx::DefaultRegistryStore()) {}
  explicit cRegistry(plx::SettingsStore& store) : registry_(store) {}

  // The five plain properties.
  std::int32_t ClassKey() const { return classKey_; }
  void SetClassKey(std::int32_t key) { classKey_ = key; }
  std::string SectionKey() const { return sectionKey_; }
  void SetSectionKey(std::string key) { sectionKey_ = std::move(key); }
  std::string ValueKey() const { return valueKey_; }
  void SetValueKey(std::string key) { valueKey_ = std::move(key); }
  std::int32_t ValueType() const { return valueType_; }
  void SetValueType(std::int32_t type) { valueType_ = type; }
  RegistryVariant Default() const { return default_; }
  void SetDefault(RegistryVariant value) { default_ = std::move(value); }

  bool KeyExists() const;
  plx::HRESULT CreateKey();
  bool DeleteKey();
  plx::HRESULT DeleteValue();

  // The value, or Default when it cannot be read (ValueType then unchanged);
  // a read sets ValueType to the value's type. Text of a string list comes
  // back as its strings each followed by a NUL; expandable text expanded.
  RegistryVariant Value();
  plx::HRESULT SetValue(const RegistryVariant& value);

  // The key's value or sub-key names in order, and their number; a missing
  // key lists nothing and is no failure.
  bool EnumerateValues(std::vector<std::string>& names, std::int32_t& count) const;
  plx::HRESULT EnumerateSections(std::vector<std::string>& names, std::int32_t& count) const;

  plx::HRESULT CreateEXEAssociation(const ExeAssociation& association);
  // items: triples of command name, menu text and command line, written
  // under an already registered class. Every triple is tried; the first
  // failure is raised at the end.
  plx::HRESULT CreateAdditionalEXEAssociations(std::string_view className,
                                               const std::vector<std::string>& items);

 private:
  std::uint32_t Root() const { return static_cast<std::uint32_t>(classKey_); }
  plx::HRESULT RaiseWriteFailure(plx::HRESULT number, const RegistryVariant& value) const;
  plx::HRESULT WriteDefault(const std::string& key, const std::string& text);

  plx::Registry registry_;
  std::int32_t classKey_ = 0;
  std::string sectionKey_;
  std::string valueKey_;
  std::int32_t valueType_ = 0;
  RegistryVariant default_;
};

}  // namespace authoring
