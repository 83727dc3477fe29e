// A slide grid over a deck built for a test: slides with titles, tags and
// object shapes, a library of presenter cards and playlists in a temporary
// folder, settings in memory and a scripted prompter.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "authoring/core/testing/author_world.h"
#include "authoring/slidegrid/model.h"
#include "platform/base/paths.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/tags.h"
#include "platform/settings/settings.h"
#include "platform/ui/scripted_prompter.h"

namespace slidegrid::testing {

namespace fs = std::filesystem;

struct SlideSpec {
  SlideSpec(std::string t = {}, std::vector<std::pair<std::string, std::string>> g = {},
            std::vector<std::string> o = {}, bool none = false)
      : title(std::move(t)), tags(std::move(g)), objects(std::move(o)), noShapes(none) {}
  std::string title;  // "" : no title placeholder
  std::vector<std::pair<std::string, std::string>> tags;
  std::vector<std::string> objects;  // shape tags set to "YES": OVERRIDE_SWF, OVERRIDE_WO
  bool noShapes = false;
};

inline void WriteCard(const fs::path& library, const std::string& folder, const std::string& name,
                      const std::string& guid) {
  fs::create_directories(library / folder);
  std::ofstream(library / folder / "PresenterInfo.xml")
      << "<PresenterInfo>\r\n<Name>" << name << "</Name>\r\n<GUID>" << guid
      << "</GUID>\r\n</PresenterInfo>\r\n";
}

struct GridWorld : authoring::testing::DeckWorld {
  // The add-in folder's libraries (no author's library is set).
  fs::path presenters = dir.path() / "Objects" / "Presenters";
  fs::path playlists = dir.path() / "Objects" / "Playlists";

  GridWorld() {
    fs::create_directories(presenters);
    fs::create_directories(playlists);
  }

  void Deck(const std::vector<SlideSpec>& slides) {
    ppt::PresentationBuilder b(*app);
    for (const SlideSpec& s : slides) {
      b.Slide();
      if (!s.title.empty()) b.Placeholder(ppt::ppPlaceholderTitle, 10, 10, 300, 50).Text(s.title);
      for (const std::string& object : s.objects) b.Rect(50, 100, 100, 80).Tag(object, "YES");
      if (!s.noShapes && s.title.empty() && s.objects.empty()) b.Rect(50, 100, 100, 80);
      for (const auto& [name, value] : s.tags) b.slide().Tags().Add(name, value);
    }
    UseDeck(b.Build());
  }
  void Deck(int count) { Deck(std::vector<SlideSpec>(static_cast<std::size_t>(count))); }

  void Card(const std::string& folder, const std::string& name, const std::string& guid) {
    WriteCard(presenters, folder, name, guid);
  }
  void Playlist(const std::string& name) { fs::create_directories(playlists / name); }

  SlideGridServices MakeServices() {
    SlideGridServices s;
    s.settings = &settings;
    s.prompter = &prompter;
    s.library.settings = &settings;
    s.library.addInFolder = [this] { return dir.path(); };
    s.presentation = deck.get();
    return s;
  }
  std::unique_ptr<SlideGridModel> Grid() {
    return std::make_unique<SlideGridModel>(MakeServices());
  }

  std::string Tag(int slide, std::string_view name) {
    return ppt::GetTag(*deck->Slides().Item(slide), name);
  }
  std::string DeckTag(std::string_view name) { return ppt::GetTag(*deck, name); }
  void Setting(std::string_view key, std::string_view value) {
    settings.SaveSetting("Tessaly Plexivo", "Options", key, value);
  }
};

// The slide numbers of the rows in order, group rows as their header text.
inline std::vector<std::string> Layout(const SlideGridModel& g) {
  std::vector<std::string> out;
  for (int r = 0; r < g.RowCount(); ++r) {
    const Row& row = g.RowAt(r);
    out.push_back(row.kind == Row::Kind::kGroup ? "[" + row.cells[kTypeCol] + "]"
                                                : row.cells[kNumberCol]);
  }
  return out;
}

}  // namespace slidegrid::testing
