// What an author-side test sets up before its first step: a temporary folder,
// settings in memory and a prompter that answers from a script; DeckWorld adds
// an application that reads and writes .pptx files and the deck under test.
// Each module's fixture derives from one of them and adds its own services.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/base/paths.h"
#include "platform/ppt/ppt.h"
#include "platform/settings/settings.h"
#include "platform/ui/scripted_prompter.h"

namespace authoring::testing {

struct AuthorWorld {
  // `prefix` names the temporary folder, so a kept folder says whose it was.
  explicit AuthorWorld(std::string_view prefix = "world");

  plx::TempDir dir;
  plx::MemorySettingsStore settings;
  plx::ScriptedPrompter prompter;
};

struct DeckWorld : AuthorWorld {
  explicit DeckWorld(std::string_view prefix = "world");

  // Makes `built` the deck under test and, given a file, saves it there (its
  // folder made first) so the deck has a name and a folder beside it.
  ppt::Presentation& UseDeck(ppt::PresentationPtr built, const std::filesystem::path& file = {});

  std::shared_ptr<ppt::Application> app;
  ppt::PresentationPtr deck;
};

}  // namespace authoring::testing
