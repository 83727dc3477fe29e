/*
 * Sets up the shared test worlds. DeckWorld creates its application and installs the .pptx file
 * handler while it is constructed, so that UseDeck can save a deck as soon as a test supplies one.
 */
#include "authoring/core/testing/author_world.h"

#include <utility>

#include "platform/ppt/pptx/pptx.h"

namespace authoring::testing {

AuthorWorld::AuthorWorld(std::string_view prefix) : dir(prefix) {}

DeckWorld::DeckWorld(std::string_view prefix)
    : AuthorWorld(prefix), app(ppt::Application::Create()) {
  pptx::InstallFileHandler(*app);
}

ppt::Presentation& DeckWorld::UseDeck(ppt::PresentationPtr built,
                                      const std::filesystem::path& file) {
  deck = std::move(built);
  if (!file.empty()) {
    std::filesystem::create_directories(file.parent_path());
    deck->SaveAs(file);
  }
  return *deck;
}

}  // namespace authoring::testing
