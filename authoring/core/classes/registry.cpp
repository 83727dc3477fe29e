/*
 * Wraps a registry store in an object whose properties select a root key, a sub-key path and a
 * value name, and whose methods then act on that selection. Callers set the properties first,
 * since each operation reads them at the time of the call. Value() also changes the value type,
 * which SetValue later uses to choose the stored form. The two association methods go through
 * WriteDefault and so overwrite the same properties, leaving them at the last key written. Most
 * failures are raised through plx::RaiseError with a numbered code.
 */
#include "authoring/core/classes/registry.h"

#include <algorithm>
#include <type_traits>

#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/com/error_info.h"

namespace authoring {

namespace {

constexpr std::string_view kSource = "cRegistry";

// The factory uses the default constructor, so objects created through it work on
// plx::DefaultRegistryStore().
plx::ClassRegistrar registrar{cRegistry::kProgId, cRegistry::kClsid,
                              [] { return std::make_shared<cRegistry>(); }};

// The value as text, for storing and for the failure texts.
std::string AsText(const RegistryVariant& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return v;
        } else if constexpr (std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::int32_t>) {
          return std::to_string(v);
        } else if constexpr (std::is_same_v<T, double>) {
          return plx::NumberToText(v);
        } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
          return std::to_string(v.size()) + " bytes";
        } else {
          // Only the empty variant gets here, and it becomes empty text.
          return {};
        }
      },
      value);
}

// Text of the form %name%: a "%", at least one character, a second "%".
bool HasReference(std::string_view text) {
  const std::size_t open = text.find('%');
  // Searching from open + 2 forces at least one character between the signs: "%a%" matches at
  // index 2, while "%%" and "50%" do not match.
  return open != std::string_view::npos && text.find('%', open + 2) != std::string_view::npos;
}

// Adds only the quotes that are missing, so a path already in quotes stays as it is. The size test
// covers a lone quote, which would otherwise count as both the opening and the closing one; empty
// input becomes a pair of quotes.
std::string Quoted(std::string_view path) {
  std::string p(plx::Trim(path));
  if (!plx::StartsWith(p, "\"")) p.insert(p.begin(), '"');
  if (p.size() < 2 || !plx::EndsWith(p, "\"")) p += '"';
  return p;
}

}  // namespace

bool cRegistry::KeyExists() const { return registry_.KeyExists(Root(), sectionKey_); }

plx::HRESULT cRegistry::CreateKey() {
  if (registry_.CreateKey(Root(), sectionKey_)) return plx::S_OK;
  return plx::RaiseError(kErrRegistry, std::string(kSource),
                         "Failed to create registry Key: '" + sectionKey_);
}

bool cRegistry::DeleteKey() { return registry_.DeleteKey(Root(), sectionKey_); }

plx::HRESULT cRegistry::DeleteValue() {
  const std::string where = std::to_string(classKey_) + "',Section: '" + sectionKey_;
  // A missing key and a failed delete share one error number, so this separate test is what lets
  // the error text tell them apart.
  if (!registry_.KeyExists(Root(), sectionKey_))
    return plx::RaiseError(kErrRegistry, std::string(kSource),
                           "Failed to open key '" + where + "' for delete access");
  if (!registry_.DeleteValue(Root(), sectionKey_, valueKey_))
    return plx::RaiseError(kErrRegistry, std::string(kSource),
                           "Failed to delete registry Key: '" + where + "',Key: '" + valueKey_);
  return plx::S_OK;
}

RegistryVariant cRegistry::Value() {
  const auto v = registry_.GetValue(Root(), sectionKey_, valueKey_);
  if (!v) return default_;
  // Recorded only after a successful read, so a following SetValue writes with the type found
  // here. Types without a case in SetValue, such as a string list, are then refused there.
  valueType_ = static_cast<std::int32_t>(v->type);
  switch (v->type) {
    case plx::kRegSz:
      return v->text;
    case plx::kRegExpandSz:
      // The caller gets the expanded text, so writing this result back stores the expansion and
      // not the original reference.
      return plx::ExpandEnvironmentReferences(v->text);
    case plx::kRegMultiSz: {
      std::string joined;
      for (const std::string& s : v->strings) {
        joined += s;
        // Each string is ended, not separated, by a NUL: "a" and "bc" give five characters, the
        // last one a NUL.
        joined += '\0';
      }
      return joined;
    }
    case plx::kRegDword:
    case plx::kRegDwordBigEndian:
      // The number comes back signed, so a stored 0xFFFFFFFF reads as -1.
      return static_cast<std::int32_t>(v->number);
    default:
      return v->bytes;
  }
}

plx::HRESULT cRegistry::RaiseWriteFailure(plx::HRESULT number, const RegistryVariant& value) const {
  return plx::RaiseError(number, std::string(kSource),
                         "Failed to set registry value Key: '" + std::to_string(classKey_) +
                             "',Section: '" + sectionKey_ + "',Key: '" + valueKey_ +
                             "' to value: '" + AsText(value) + "'");
}

plx::HRESULT cRegistry::SetValue(const RegistryVariant& value) {
  // The key is created before the value is examined, so it exists even when the value is then
  // refused. The error number shows which step failed: kErrRegistry for the key, kErrRegistryWrite
  // for the value.
  if (!registry_.CreateKey(Root(), sectionKey_)) return RaiseWriteFailure(kErrRegistry, value);
  std::optional<plx::RegistryValue> stored;
  switch (valueType_) {
    case plx::kRegSz:
    case plx::kRegExpandSz: {
      std::string text = AsText(value);
      // The content, not valueType_, decides between the two text types: "%TEMP%\x" is stored as
      // expandable even under kRegSz, and "plain" as ordinary text even under kRegExpandSz.
      const bool expand = HasReference(text);
      stored = plx::RegistryValue::Text(std::move(text), expand ? plx::kRegExpandSz : plx::kRegSz);
      break;
    }
    case plx::kRegBinary:
      if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&value)) {
        stored = plx::RegistryValue::Bytes(*bytes);
        break;
      }
      return plx::RaiseError(kErrRegistry, "", "");
    // A 16-bit value is widened through std::int32_t to keep its sign, so -1 is stored as
    // 0xFFFFFFFF. A double is refused even when it is whole, such as 5.0.
    case plx::kRegDword:
    case plx::kRegDwordBigEndian:
      // Stored in the machine's order as a plain DWORD, for both types. A
      // value that is no integer is refused rather than dropped unsaid.
      if (const auto* i16 = std::get_if<std::int16_t>(&value))
        stored = plx::RegistryValue::Number(static_cast<std::uint32_t>(std::int32_t{*i16}));
      else if (const auto* i32 = std::get_if<std::int32_t>(&value))
        stored = plx::RegistryValue::Number(static_cast<std::uint32_t>(*i32));
      break;
    // A type with no case above leaves stored empty, which the test below turns into
    // kErrRegistryWrite. That includes the initial type 0 unless it matches a case, so ValueType
    // must be set, or a value read, before writing.
    default:
      break;
  }
  if (!stored || !registry_.SetValue(Root(), sectionKey_, valueKey_, *stored))
    return RaiseWriteFailure(kErrRegistryWrite, value);
  return plx::S_OK;
}

bool cRegistry::EnumerateValues(std::vector<std::string>& names, std::int32_t& count) const {
  // The caller's list is replaced, not extended.
  names = registry_.ValueNames(Root(), sectionKey_).value_or(std::vector<std::string>{});
  count = static_cast<std::int32_t>(names.size());
  return true;
}

plx::HRESULT cRegistry::EnumerateSections(std::vector<std::string>& names,
                                          std::int32_t& count) const {
  names = registry_.SubKeys(Root(), sectionKey_).value_or(std::vector<std::string>{});
  count = static_cast<std::int32_t>(names.size());
  return plx::S_OK;
}

// Writes the key's unnamed default value by clearing valueKey_ and forcing the text type. The
// caller's SectionKey, ValueKey and ValueType are not restored afterwards.
plx::HRESULT cRegistry::WriteDefault(const std::string& key, const std::string& text) {
  sectionKey_ = key;
  valueKey_.clear();
  valueType_ = plx::kRegSz;
  return SetValue(text);
}

plx::HRESULT cRegistry::CreateEXEAssociation(const ExeAssociation& a) {
  const std::string exe = Quoted(a.exePath);
  const std::string cls = a.className;
  // Builds the quoted program, the optional switch and the quoted file placeholder; "/p" gives
  // "C:\x.exe" /p "%1". The placeholder has a single percent sign, so HasReference does not by
  // itself make the command expandable text.
  auto command = [&](std::string_view option) {
    return exe + " " + (option.empty() ? "" : std::string(option) + " ") + "\"%1\"";
  };
  auto text = [](const std::string& given, std::string fallback) {
    return given.empty() ? fallback : given;
  };
  struct Entry {
    bool when;
    std::string key, value;
  };
  // The first entry links the extension to the class, and the rest describe the class. For
  // association "foo" and class "Foo.Doc", ".foo" gets "Foo.Doc" and the open command goes under
  // Foo.Doc\shell\open\command.
  const Entry entries[] = {
      {true, "." + a.association, cls},
      {true, cls, a.classDescription},
      {true, cls + "\\shell\\open", text(a.openMenuText, "&Open")},
      {true, cls + "\\shell\\open\\command", command("")},
      {a.supportPrint, cls + "\\shell\\print", text(a.printMenuText, "&Print")},
      {a.supportPrint, cls + "\\shell\\print\\command", command("/p")},
      {a.supportInstall, cls + "\\shell\\add",
       text(a.installMenuText, "&Install " + a.association)},
      {a.supportInstall, cls + "\\shell\\add\\command", command("/a")},
      {a.supportNew, cls + "\\shell\\new", text(a.newMenuText, "&New")},
      {a.supportNew, cls + "\\shell\\new\\command", command("/n")},
      {a.defaultIconIndex >= 0, cls + "\\DefaultIcon",
       exe + "," + std::to_string(a.defaultIconIndex)},
  };
  // WriteDefault uses the current root, so it must be set before the loop. ClassKey keeps this
  // root after the call.
  classKey_ = static_cast<std::int32_t>(plx::kHKeyClassesRoot);
  for (const Entry& e : entries) {
    if (!e.when) continue;
    // The first failure ends the loop; entries written before it stay in the registry.
    if (const plx::HRESULT hr = WriteDefault(e.key, e.value); plx::FAILED(hr)) return hr;
  }
  return plx::S_OK;
}

plx::HRESULT cRegistry::CreateAdditionalEXEAssociations(std::string_view className,
                                                        const std::vector<std::string>& items) {
  // The loop below reads items[i + 1] and items[i + 2], so the count must be a multiple of three.
  // An empty list passes and writes nothing.
  if (items.size() % 3 != 0)
    return plx::RaiseError(kErrRegistryTriples, std::string(kSource),
                           "Invalid parameter list passed to CreateAdditionalEXEAssociations - "
                           "expected Name/Text/Command");
  // KeyExists tests sectionKey_ under the current ClassKey, which this method does not set.
  // Directly after CreateEXEAssociation it is already the classes root; otherwise the caller must
  // choose it.
  sectionKey_ = std::string(className);
  if (!KeyExists())
    return plx::RaiseError(
        kErrRegistryNoClass, std::string(kSource),
        "Error - attempt to create additional associations before class defined.");
  std::optional<plx::ErrorInfo> first;
  auto write = [&](const std::string& key, const std::string& value) {
    if (plx::FAILED(WriteDefault(key, value))) {
      // The error details are taken at once, before a later write can raise its own. Only the
      // first set is kept, and it is raised again after the loop.
      plx::ErrorInfo e = plx::TakeErrorInfo();
      if (!first) first = std::move(e);
    }
  };
  const std::string base = std::string(className) + "\\shell\\";
  for (std::size_t i = 0; i < items.size(); i += 3) {
    write(base + items[i], items[i + 1]);
    write(base + items[i] + "\\command", items[i + 2]);
  }
  if (first) return plx::RaiseError(first->number, first->source, first->description);
  return plx::S_OK;
}

}  // namespace authoring
