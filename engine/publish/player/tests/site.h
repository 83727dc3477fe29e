#pragma once
// Published folders for the player's browser tests, made by hand: the
// player movies of the build, data/presentation.xml and
// data/playerproperties.xml (UTF-16, as the publish writes them) and slide
// movies of one colour each that keep the slide movies' script contract.
#include <filesystem>
#include <string>
#include <vector>

namespace tsy::player_tests {

struct TestSlide {
  std::string title = "Slide";
  unsigned colour = 0x808080;
  double seconds = 1;
  int level = 0;
  bool hidden = false;
  bool wait = false;
  std::string mode = "";  // DisplayMode
  std::string notes = "";
  std::string text = "";
  std::string presenter = "";     // a slide-level presenter's name
  bool movie = true;              // false: the movie file is missing
  int width = 576, height = 432;  // the slide movie's size
  std::string extra = "";         // more elements of the slide's entry
  std::string playlist = "-1";    // PlayListId
  // > 0: the movie stops at this frame of its own (never finishing) and
  // traces "slide held at frame N", so a picture of that moment waits for it.
  int holdAt = 0;
};

struct TestDeck {
  std::string title = "Test deck";
  std::vector<TestSlide> slides;
  std::string presenterName = "", presenterTitle = "", presenterPhoto = "";
  std::string references = "";                           // the <References> element's children
  std::string playlists = "";                            // a <playlists> element, or ""
  // More movies in data/swf: name, colour ("tb…" thumbnails are 140 x 105).
  // Each traces "movie <name> shown" on its first frame.
  std::vector<std::pair<std::string, unsigned>> movies;
};

// The text of a presentation.xml for the deck, as the publish writes it.
std::string PresentationXml(const TestDeck& deck);

// Makes the folder `dir` (removed first): the player movies, the deck's
// slide movies and documents; `presentation` replaces the deck's document
// when not empty ("-" leaves it out); `templ` is the template's text ("" none).
void MakeSite(const std::filesystem::path& dir, const TestDeck& deck, const std::string& templ,
              const std::string& presentation = "");

// A slide movie of one colour filling width x height that starts at once and
// finishes after `seconds` at 30 frames a second; with `holdAt` it stops at
// that frame instead (see TestSlide); with `shown` it traces that line on its
// first frame, once drawn.
void WriteSlideMovie(const std::filesystem::path& file, unsigned colour, double seconds,
                     int width = 576, int height = 432, int holdAt = 0,
                     const std::string& shown = "");

// The default template of the data folder, as text.
std::string DefaultTemplate();

// A template with the given sections in place of the default's: each pair
// is an element's opening text and what replaces the whole element.
std::string TemplateWith(const std::vector<std::pair<std::string, std::string>>& changes);

}  // namespace tsy::player_tests
