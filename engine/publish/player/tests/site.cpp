/*
 * Builds on disk the folder that a player test opens. MakeSite empties the target, copies the
 * built player into it, then writes the documents and the movies. PresentationXml joins the deck's
 * fields into one document, and WriteSlideMovie turns a colour and a length into scripts on the
 * frames of a movie. Slide numbers tie the two together: both count from 1 in deck order. A failed
 * movie write or an unusable template is thrown as std::runtime_error, so a test stops there.
 */
#include "engine/publish/player/tests/site.h"

#include <cstdio>
#include <stdexcept>

#include "engine/publish/player/player_movie.h"
#include "platform/base/paths.h"
#include "platform/base/textfile.h"

namespace tsy::player_tests {

namespace fs = std::filesystem;

namespace {

// The mask drops anything above 24 bits and the padding keeps six digits: 0xff336699 gives
// 0x336699, and 0xff gives 0x0000ff.
std::string Hex(unsigned colour) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06x", colour & 0xffffff);
  return text;
}

// Serves both the deck's presenter and a slide's own. Values go into CDATA unescaped, so they must
// not contain the sequence that closes a CDATA section.
std::string Presenter(const std::string& name, const std::string& title, const std::string& photo) {
  return "<PresenterName><![CDATA[" + name + "]]></PresenterName>\r\n<PresenterTitle><![CDATA[" +
         title + "]]></PresenterTitle>\r\n<PresenterCompany><![CDATA[]]></PresenterCompany>\r\n" +
         "<PresenterEmail><![CDATA[ann@example.com]]></PresenterEmail>\r\n" +
         "<PresenterBio><![CDATA[Bio of " + name + "]]></PresenterBio>\r\n" +
         (photo.empty() ? "<PresenterPhoto/>"
                        : "<PresenterPhoto><![CDATA[" + photo + "]]></PresenterPhoto>") +
         "\r\n";
}

}  // namespace

std::string PresentationXml(const TestDeck& deck) {
  // The declaration names UTF-16 while the string is still 8-bit text; it becomes true when
  // MakeSite writes it as Utf16LE.
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<Presentation>\r\n";
  x += "<pptaddin>Tessaly Plexivo version 5 Pro,build4d4</pptaddin>\r\n";
  x += "<BuiltinProperties>\r\n<Title><![CDATA[" + deck.title + "]]></Title>\r\n";
  x += Presenter(deck.presenterName, deck.presenterTitle, deck.presenterPhoto);
  x += "</BuiltinProperties>\r\n<References>\r\n" + deck.references + "</References>\r\n";
  x += deck.playlists;
  x += "<Slides>\r\n";
  for (size_t i = 0; i < deck.slides.size(); ++i) {
    const TestSlide& s = deck.slides[i];
    const std::string n = std::to_string(i + 1);
    x += "<Slide id=\"" + n + "\">\r\n<Filename>slide" + n + ".swf</Filename>\r\n";
    x += "<BackgroundFile></BackgroundFile>\r\n<Title><![CDATA[" + s.title + "]]></Title>\r\n";
    x += s.text.empty() ? "<SlideText></SlideText>\r\n"
                        : "<SlideText><![CDATA[" + s.text + "]]></SlideText>\r\n";
    x += s.notes.empty() ? "<Notes></Notes>\r\n" : "<Notes><![CDATA[" + s.notes + "]]></Notes>\r\n";
    // Whole seconds, rounded half up: 1.5 becomes 2 and 0.4 becomes 0.
    x += "<SlideTime>" + std::to_string(static_cast<int>(s.seconds + 0.5)) + "</SlideTime>\r\n";
    x += std::string("<waitforuser>") + (s.wait ? "true" : "false") + "</waitforuser>\r\n";
    x += std::string("<Hidden>") + (s.hidden ? "true" : "false") + "</Hidden>\r\n";
    x += "<DisplayMode>" + s.mode + "</DisplayMode>\r\n";
    x += "<level>" + std::to_string(s.level) + "</level>\r\n<PlayListId>" + s.playlist +
         "</PlayListId>\r\n";
    if (!s.presenter.empty())
      x += "<Presenter>\r\n" + Presenter(s.presenter, "", "") + "</Presenter>\r\n";
    // Inserted as it stands, like the deck's references and playlists, so it must be well-formed
    // elements.
    x += s.extra + "<framerate>30</framerate>\r\n</Slide>\r\n";
  }
  x += "</Slides>\r\n</Presentation>\r\n";
  return x;
}

void WriteSlideMovie(const fs::path& file, unsigned colour, double seconds, int width, int height,
                     int holdAt, const std::string& shown) {
  player::MovieLayout options;
  // The start event sits on frame 2 and the finish on the last, so three frames keep them apart:
  // 0.05 seconds would give 1 frame and is raised to 3, while 1 second gives 30.
  const int frames = std::max(3, static_cast<int>(seconds * 30));
  options.frames.resize(static_cast<size_t>(frames));
  // The flag limits the initial stop to the first run of frame 1; seeking back there runs this
  // script again and must not halt the movie.
  options.frames[0].scripts.push_back(
      "if (Tessaly_SlideIsLoaded != true) {\n var Tessaly_SlideIsLoaded = true;\n"
      " if (_parent.tsySlideStopBeforePlay == true) { stop(); }\n}\n"
      "function playerStop() { stop(); }\n"
      "function playerSeek(f, p) { if (p) { gotoAndPlay(f); } else { gotoAndStop(f); } }\n"
      "this.beginFill(" +
      Hex(colour) + ", 100);\nthis.moveTo(0, 0);\nthis.lineTo(" + std::to_string(width) +
      ", 0);\nthis.lineTo(" + std::to_string(width) + ", " + std::to_string(height) +
      ");\nthis.lineTo(0, " + std::to_string(height) + ");\nthis.lineTo(0, 0);\nthis.endFill();\n");
  // The text lands inside a quoted script string without escaping, so it must hold no quote or
  // backslash.
  if (!shown.empty()) options.frames[0].scripts.push_back("trace(\"" + shown + "\");");
  options.frames[1].scripts.push_back("_parent.tsySlideEvent(\"start\");");
  // Frames count from 1 here, hence the index one lower. In a 30-frame movie 2 to 29 hold; 1, 30
  // and anything beyond are ignored.
  if (holdAt > 1 && holdAt < frames)
    options.frames[static_cast<size_t>(holdAt - 1)].scripts.push_back(
        "stop();\ntrace(\"slide held at frame \" + _currentframe);");
  options.frames.back().scripts.push_back("_parent.tsySlideEvent(\"finish\");\nstop();");
  // The writer returns a reason, empty on success.
  const std::string why = player::WritePlayerMovie(file, options);
  if (!why.empty()) throw std::runtime_error(why);
}

void MakeSite(const fs::path& dir, const TestDeck& deck, const std::string& templ,
              const std::string& presentation) {
  // Everything already in the folder is lost, so the caller must pass one made for the test.
  fs::remove_all(dir);
  fs::create_directories(dir / "data" / "swf");
  fs::copy(fs::path(PLX_DATA_BUILD_DIR) / "players 5.0" / "core" / "player", dir / "player",
           fs::copy_options::recursive);
  if (presentation != "-") {
    plx::WriteTextFile(dir / "data" / "presentation.xml",
                       presentation.empty() ? PresentationXml(deck) : presentation,
                       plx::TextEncoding::Utf16LE);
  }
  if (!templ.empty())
    plx::WriteTextFile(dir / "data" / "playerproperties.xml", templ, plx::TextEncoding::Utf16LE);
  for (const auto& [name, colour] : deck.movies) {
    const bool thumbnail = name.starts_with("tb");  // thumbnails are 140 x 105
    WriteSlideMovie(dir / "data" / "swf" / name, colour, 1, thumbnail ? 140 : 576,
                    thumbnail ? 105 : 432, 0, "movie " + name + " shown");
  }
  for (size_t i = 0; i < deck.slides.size(); ++i) {
    // The document still lists this slide, and later slides keep their numbers.
    if (!deck.slides[i].movie) continue;
    WriteSlideMovie(dir / "data" / "swf" / ("slide" + std::to_string(i + 1) + ".swf"),
                    deck.slides[i].colour, deck.slides[i].seconds, deck.slides[i].width,
                    deck.slides[i].height, deck.slides[i].holdAt);
  }
}

std::string DefaultTemplate() {
  const auto text = plx::ReadTextFile(fs::path(PLX_DATA_BUILD_DIR) / "templates" / "Default.xml");
  if (!text) throw std::runtime_error("no Default.xml in the data folder");
  return *text;
}

// Changes apply in order, each to the result of the one before, and each touches only the first
// match.
std::string TemplateWith(const std::vector<std::pair<std::string, std::string>>& changes) {
  std::string t = DefaultTemplate();
  for (const auto& [open, replacement] : changes) {
    const size_t a = t.find(open);
    if (a == std::string::npos) throw std::runtime_error("no " + open + " in the template");
    // The name ends at the first space or bracket, so attributes are allowed: "<logopanel>" gives
    // "logopanel".
    const std::string name = open.substr(1, open.find_first_of(" >") - 1);
    const std::string close = "</" + name + ">";
    // The first closing tag after the opening ends the element, so one that nests its own name
    // would be cut short.
    const size_t b = t.find(close, a);
    if (b == std::string::npos) throw std::runtime_error("no " + close + " in the template");
    t.replace(a, b + close.size() - a, replacement);
  }
  return t;
}

}  // namespace tsy::player_tests
