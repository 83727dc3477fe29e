// The per-user settings store: application -> section -> key -> text value.
//
//   auto& s = plx::DefaultSettings();
//   int fps = std::stoi(s.GetSetting(names::kApp, names::section::kOptions, "FrameRate", "15"));
//   s.SaveSetting(names::kApp, names::section::kPlaylists, name, "0");
//
// Application, section and key names compare with ASCII case folding. Values
// are any byte string (control characters and NUL included) and come back
// exactly as saved. A missing key reads as the default. Empty application or
// section names are refused (reads give the default, writes fail); the empty
// key is an ordinary key (a registry key's unnamed value).
//
// FileSettingsStore keeps one file per application, "<application in lower
// case>.ini" under $XDG_CONFIG_HOME/tessaly-plexivo (default
// ~/.config/tessaly-plexivo), in the format of ini.h. MemorySettingsStore is
// the test double. Code takes a SettingsStore& or uses DefaultSettings().
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings/ini.h"

namespace plx {

struct SettingEntry {
  std::string key;
  std::string value;
  bool operator==(const SettingEntry&) const = default;
};

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  std::string GetSetting(std::string_view app, std::string_view section, std::string_view key,
                         std::string_view defaultValue = {}) const;
  // nullopt when the key is missing (tells a missing key from an empty value).
  std::optional<std::string> FindSetting(std::string_view app, std::string_view section,
                                         std::string_view key) const;
  // Creates section and key as needed. False when the store could not be written.
  bool SaveSetting(std::string_view app, std::string_view section, std::string_view key,
                   std::string_view value);
  // Removes one key, or the whole section. True when it existed and is gone.
  bool DeleteSetting(std::string_view app, std::string_view section, std::string_view key);
  bool DeleteSetting(std::string_view app, std::string_view section);
  // The section's keys and values in the order they were first written;
  // empty when the section is missing or has no keys.
  std::vector<SettingEntry> GetAllSettings(std::string_view app, std::string_view section) const;
  // Names of the application's sections, in order of creation.
  std::vector<std::string> GetSections(std::string_view app) const;
  // A section exists once a key was saved in it or it was created, until it is
  // deleted (deleting its last key leaves it, empty).
  bool SectionExists(std::string_view app, std::string_view section) const;
  bool CreateSection(std::string_view app, std::string_view section);

 protected:
  friend class SettingsSnapshot;
  // The application's current document; never null (empty when there is none
  // or it cannot be read).
  virtual std::shared_ptr<const IniDocument> Load(std::string_view app) const = 0;
  // Applies change to the application's document and stores it when change
  // returns true. False when the store could not be read or written.
  virtual bool Update(std::string_view app, const std::function<bool(IniDocument&)>& change) = 0;
};

class FileSettingsStore final : public SettingsStore {
 public:
  explicit FileSettingsStore(std::filesystem::path folder);
  // $XDG_CONFIG_HOME/tessaly-plexivo, else ~/.config/tessaly-plexivo.
  static std::filesystem::path DefaultFolder();
  // The file of an application; empty when the name cannot be a file name.
  std::filesystem::path FileFor(std::string_view app) const;
  const std::filesystem::path& folder() const { return folder_; }

 protected:
  std::shared_ptr<const IniDocument> Load(std::string_view app) const override;
  bool Update(std::string_view app, const std::function<bool(IniDocument&)>& change) override;

 private:
  struct Cached;
  std::filesystem::path folder_;
  mutable std::mutex mutex_;
  mutable std::map<std::string, std::shared_ptr<Cached>> cache_;
};

class MemorySettingsStore final : public SettingsStore {
 public:
  MemorySettingsStore() = default;

 protected:
  std::shared_ptr<const IniDocument> Load(std::string_view app) const override;
  bool Update(std::string_view app, const std::function<bool(IniDocument&)>& change) override;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const IniDocument>> apps_;
};

// The settings as one run (a publish) sees them: each application's document
// is read from the store under it once, at the run's first read of it, and
// kept for the run; a change goes to that store and is read back once. What
// another program changes in the store during the run is not seen by it.
class SettingsSnapshot final : public SettingsStore {
 public:
  explicit SettingsSnapshot(SettingsStore& under) : under_(under) {}

 protected:
  std::shared_ptr<const IniDocument> Load(std::string_view app) const override;
  bool Update(std::string_view app, const std::function<bool(IniDocument&)>& change) override;

 private:
  SettingsStore& under_;
  mutable std::mutex mutex_;
  mutable std::map<std::string, std::shared_ptr<const IniDocument>> apps_;
};

// The store code uses unless it was handed one: a FileSettingsStore on
// DefaultFolder() (resolved at the first call) until SetDefaultSettings
// installs another. Returns the previous override (nullptr: none).
SettingsStore& DefaultSettings();
SettingsStore* SetDefaultSettings(SettingsStore* store);

// Installs a store as the default for the life of the scope (tests).
class ScopedDefaultSettings {
 public:
  explicit ScopedDefaultSettings(SettingsStore& store) : previous_(SetDefaultSettings(&store)) {}
  ~ScopedDefaultSettings() { SetDefaultSettings(previous_); }
  ScopedDefaultSettings(const ScopedDefaultSettings&) = delete;
  ScopedDefaultSettings& operator=(const ScopedDefaultSettings&) = delete;

 private:
  SettingsStore* previous_;
};

}  // namespace plx
