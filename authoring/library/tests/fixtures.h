// Test pieces of the Library and Options models: a settings store, a
// scripted prompter, a file layer that fails where a test says (the tests run
// as root, so permissions cannot make the disk fail), and small pictures.
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "authoring/core/testing/author_world.h"
#include "authoring/library/library_common.h"
#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/ppt/render.h"
#include "platform/settings/settings.h"
#include "platform/ui/scripted_prompter.h"

namespace authoring::library::testing {

namespace fs = std::filesystem;

class FaultyFiles : public LibraryFiles {
 public:
  std::set<fs::path> failMake, failCopyTo, failWrite, failRemove;
  bool Exists(const fs::path& p) override { return LibraryFiles::Exists(p); }
  bool MakeFolder(const fs::path& p) override {
    return failMake.count(p) ? false : LibraryFiles::MakeFolder(p);
  }
  bool Copy(const fs::path& from, const fs::path& to) override {
    return failCopyTo.count(to) ? false : LibraryFiles::Copy(from, to);
  }
  bool WriteCard(const fs::path& f, const ppt::PresenterInfo& c) override {
    return failWrite.count(f) ? false : LibraryFiles::WriteCard(f, c);
  }
  bool RemoveFile(const fs::path& p) override {
    return failRemove.count(p) ? false : LibraryFiles::RemoveFile(p);
  }
  bool RemoveFolder(const fs::path& p) override {
    return failRemove.count(p) ? false : LibraryFiles::RemoveFolder(p);
  }
};

// A w x h PNG in four quadrants: red, green, blue, yellow.
inline std::string FourColourPng(int w, int h) {
  ppt::Image image{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      const bool right = x >= w / 2, low = y >= h / 2;
      p[0] = (!low && !right) || (low && right) ? 255 : 0;
      p[1] = (!low && right) || (low && right) ? 255 : 0;
      p[2] = low && !right ? 255 : 0;
      p[3] = 255;
    }
  }
  return ppt::EncodePng(image);
}

inline void WriteFile(const fs::path& p, std::string_view bytes) {
  fs::create_directories(p.parent_path());
  (void)plx::WriteFileAtomic(p, bytes);
}

// Services over a test's settings, prompter and file layer.
inline LibraryOptionsServices ServicesOver(plx::SettingsStore& settings, plx::Prompter& prompter,
                                           LibraryFiles* files) {
  LibraryOptionsServices s;
  s.settings = &settings;
  s.prompter = &prompter;
  s.files = files;
  return s;
}

struct World : authoring::testing::AuthorWorld {
  FaultyFiles files;
  LibraryOptionsServices services = ServicesOver(settings, prompter, &files);
  fs::path logos = dir.path() / "Logos";
  fs::path presenters = dir.path() / "Presenters";
  fs::path playlists = dir.path() / "Playlists";
  std::string Opt(std::string_view key) const {
    return settings.GetSetting(plx::names::kApp, plx::names::section::kOptions, key, "<none>");
  }
  void SetOpt(std::string_view key, std::string_view v) {
    settings.SaveSetting(plx::names::kApp, plx::names::section::kOptions, key, v);
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& q : prompter.Questions()) out.push_back(q.text);
    return out;
  }
};

}  // namespace authoring::library::testing
