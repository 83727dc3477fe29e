// Test pieces of the playlists page: a library in a temporary folder, an
// in-memory settings store, a scripted prompter and tones made by sox.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "authoring/core/testing/author_world.h"
#include "authoring/narration/playlists/playlists_page_model.h"
#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/base/textfile.h"
#include "platform/process/process.h"
#include "platform/settings/settings.h"
#include "platform/ui/scripted_prompter.h"

namespace authoring::narration::playlists::testing {

namespace fs = std::filesystem;

// A tone made by sox: a ".mp3" name is encoded by lame after.
inline void Tone(const fs::path& file, double seconds, int hz, int rate = 44100) {
  plx::LinuxProcessRunner run;
  const bool mp3 = file.extension() == ".mp3";
  const fs::path wav = mp3 ? fs::path(file.string() + ".tmp.wav") : file;
  plx::ProcessRequest tone;
  tone.argv = {"sox",
               "-n",
               "-r",
               std::to_string(rate),
               "-c",
               "1",
               "-b",
               "16",
               wav.string(),
               "synth",
               std::to_string(seconds),
               "sine",
               std::to_string(hz)};
  ASSERT_TRUE(run.Run(tone).Succeeded()) << file;
  if (!mp3) return;
  plx::ProcessRequest encode;
  encode.argv = {"lame", "--quiet", "-b", "64", wav.string(), file.string()};
  ASSERT_TRUE(run.Run(encode).Succeeded()) << file;
  fs::remove(wav);
}

struct Library : authoring::testing::AuthorWorld {
  fs::path library = dir.path() / "Playlists";
  std::vector<std::string> names;  // answers of the name prompt, in order
  std::vector<bool> importing;     // the "please wait" frame shown and hidden

  Library() { fs::create_directories(library); }

  PlaylistsServices Services() {
    PlaylistsServices s;
    s.settings = &settings;
    s.prompter = &prompter;
    s.askName = [this](const std::string&) -> std::optional<std::string> {
      if (names.empty()) return std::nullopt;
      std::string n = names.front();
      names.erase(names.begin());
      return n;
    };
    s.importing = [this](bool on) { importing.push_back(on); };
    return s;
  }
  // A playlist folder with that file text (UTF-16LE with BOM).
  void Playlist(const std::string& name, const std::string& text) {
    fs::create_directories(library / name);
    ASSERT_TRUE(
        plx::WriteTextFile(library / name / "playlist.xml", text, plx::TextEncoding::Utf16LE));
  }
  std::string FileText(const std::string& name) const {
    return plx::ReadTextFile(library / name / "playlist.xml").value_or("<missing>");
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& q : prompter.Questions())
      if (q.kind == plx::PromptQuestion::Kind::Message) out.push_back(q.text);
    return out;
  }
  void Yes() { prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::Yes)); }
  void No() { prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::No)); }
  void SetOption(std::string_view key, std::string_view value) {
    settings.SaveSetting(plx::names::kApp, plx::names::section::kOptions, key, value);
  }
};

inline std::vector<std::string> Shown(const PlaylistsPageModel& page) {
  std::vector<std::string> out;
  for (const TrackRow& r : page.Rows()) out.push_back(r.shown);
  return out;
}

}  // namespace authoring::narration::playlists::testing
