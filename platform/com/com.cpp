/*
 * Keeps a process-wide table of factories and creates objects from it by ProgID or class id. Class
 * ids are stored in canonical form and a requested one is normalized the same way, so they compare
 * exactly, while ProgIDs compare without regard to case.
 */
#include "platform/com/com.h"

#include <cctype>
#include <mutex>

#include "platform/base/text.h"

namespace plx {

std::optional<std::string> NormalizeClassId(std::string_view text) {
  // 38 is 36 characters plus both braces. With a brace on one side only, the length check below
  // fails.
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  if (text.size() != 36) return std::nullopt;
  std::string out = "{";
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // These positions split the digits into groups of 8, 4, 4, 4 and 12.
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash) {
      if (c != '-') return std::nullopt;
    } else if (!std::isxdigit(static_cast<unsigned char>(c))) {
      return std::nullopt;
    }
    out += ToUpperAscii(c);
  }
  out += '}';
  return out;
}

namespace {

// The brace alone decides: "{12" is a malformed class id to Create, not an unknown ProgID, and
// Register refuses it as a ProgID.
bool LooksLikeClassId(std::string_view text) { return !text.empty() && text.front() == '{'; }

}  // namespace

struct ClassRegistry::Impl {
  struct Entry {
    Token token;
    std::string progId, classId;
    ClassFactory factory;
  };
  mutable std::mutex mutex;
  Token lastToken = 0;
  // Newest registration last; lookups search from the end.
  std::vector<Entry> entries;

  // The caller must hold the mutex for as long as it uses the result, which points into the
  // vector.
  const Entry* Find(std::string_view name) const {
    std::optional<std::string> clsid = NormalizeClassId(name);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      if (clsid ? it->classId == *clsid : EqualsNoCase(it->progId, name)) return &*it;
    }
    return nullptr;
  }
};

ClassRegistry& ClassRegistry::Instance() {
  static ClassRegistry registry;
  return registry;
}

// Built on first use, so static registrars can call it in any initialization order, and it is
// destroyed after them.
ClassRegistry::Impl& ClassRegistry::impl() const {
  static Impl impl;
  return impl;
}

ClassRegistry::Token ClassRegistry::Register(std::string_view progId, std::string_view classId,
                                             ClassFactory factory) {
  if (!factory || (progId.empty() && classId.empty())) return 0;
  std::string clsid;
  if (!classId.empty()) {
    std::optional<std::string> normal = NormalizeClassId(classId);
    if (!normal) return 0;
    clsid = *normal;
  }
  if (LooksLikeClassId(progId)) return 0;
  Impl& d = impl();
  std::lock_guard lock(d.mutex);
  // Tokens start at 1, which leaves 0 to mean a refused registration.
  Token token = ++d.lastToken;
  d.entries.push_back({token, std::string(progId), clsid, std::move(factory)});
  return token;
}

void ClassRegistry::Unregister(Token token) {
  if (token == 0) return;
  Impl& d = impl();
  std::lock_guard lock(d.mutex);
  std::erase_if(d.entries, [token](const Impl::Entry& e) { return e.token == token; });
}

HRESULT ClassRegistry::Create(std::string_view name, std::shared_ptr<ComObject>& object) const {
  object.reset();
  if (name.empty()) return REGDB_E_CLASSNOTREG;
  if (LooksLikeClassId(name) && !NormalizeClassId(name)) return CO_E_CLASSSTRING;
  ClassFactory factory;
  {
    Impl& d = impl();
    std::lock_guard lock(d.mutex);
    const Impl::Entry* entry = d.Find(name);
    if (!entry) return REGDB_E_CLASSNOTREG;
    // Copied because the entry may be erased as soon as the lock is released.
    factory = entry->factory;
  }
  // Outside the lock: a constructor may create further objects.
  try {
    object = factory();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
  // A factory that returns null without throwing counts as failed.
  return object ? S_OK : E_FAIL;
}

bool ClassRegistry::IsRegistered(std::string_view name) const {
  Impl& d = impl();
  std::lock_guard lock(d.mutex);
  return d.Find(name) != nullptr;
}

// Empty also for a class registered by ProgID alone.
std::string ClassRegistry::ClassIdOf(std::string_view progId) const {
  Impl& d = impl();
  std::lock_guard lock(d.mutex);
  const Impl::Entry* entry = d.Find(progId);
  return entry ? entry->classId : std::string();
}

}  // namespace plx
