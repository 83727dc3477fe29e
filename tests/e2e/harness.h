#pragma once
// Browser test harness: plays SWF movies in Ruffle inside one headless
// Chromium and reports what they did.
//
//   std::vector<e2e::Movie> movies = {{"/abs/a.swf", 1.0, {0.5}}};
//   std::string why;
//   if (!e2e::Available(&why)) GTEST_SKIP() << why;
//   auto results = e2e::Run(movies);   // one browser for all movies
//   e2e::PixelAt(results[0].screenshots[0], 10, 10);
//
// Frame-exact pictures: a movie that calls fscommand("snap", name) right
// after stopping itself gets a screenshot of that frame in Result::snaps.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

struct Click {
  double atSeconds;
  int x;  // stage pixels (a served page: window pixels)
  int y;
  // Typed after the click: text, or a key name after "#" ("#ArrowRight").
  std::string keys = {};
  // The clicks come one after the other. One with `on` waits for that event
  // to come after the one the previous click waited for, and its atSeconds
  // count from it: a movie's trace line ("player: slide 2 slide2.swf") or
  // fscommand ("tsySlide", or with its arguments "tsySlide 2"); a served
  // page's fscommand. A trailing "*" matches every line or command starting
  // with the rest ("player: pause *"). Without `on`, a movie's click counts
  // from the first frame (or startOn), or, once a click waited for an event,
  // from the previous click; a served page's from the previous click (the
  // first's from the page's load). A movie whose clicks wait for events ends
  // at a finishOn that came after its last click.
  std::string on = {};
  bool press = true;  // false: no click, only the keys (to where the focus is)
  int width = 0;      // > 0: the window takes width x height instead of a click
  int height = 0;
  bool hover = false;  // true: the pointer only moves there (no press), then the keys
};

// A screenshot taken once the movie said something (a movie, not a served page).
struct ShotOn {
  std::string on;           // a trace line or fscommand, as Click::on
  double afterSeconds = 0;  // how long after it (or after the last of `with`)
  // Events (as Click::on) that must have come too, in any order and at any
  // time of the run: what loads beside the movie (a panel's own movie, a
  // picture), so the screenshot shows it whatever came first.
  std::vector<std::string> with = {};
};

struct Movie {
  std::string swfPath;                 // absolute path of the SWF
  double runSeconds = 1.0;             // how long it plays before results are read
  std::vector<double> screenshotsAt;   // seconds from the first frame
  std::vector<Click> clicks;
  // An fscommand (or, for a movie, a trace line) that ends the run early once
  // it came (and its snap, if any, is taken); runSeconds is then only the
  // deadline, never less than 120 s (as with waitFor, screenshotsOn or clicks
  // with `on`): the run ends as soon as the movie is done.
  // Empty: play runSeconds. A served page's may name the arguments too
  // ("tsySlide 3").
  std::string finishOn = {};

  // A published folder holding the movie: the movie is played from it as a
  // page in it would play it (addresses it loads are relative to the folder,
  // sub-folders included). Empty: the movie's own folder, bare names only.
  // With a site root, swfPath may name an HTML page of it instead: the page
  // is shown in a frame of an LMS host page offering the SCORM 1.2 and 2004
  // run-time APIs, whose calls come back as traces "lms: 1.2 LMSInitialize",
  // "lms: 2004 Terminate", …; the frame is removed after 70% of runSeconds.
  std::string siteRoot = {};
  // An fscommand that also takes a snap, named by its arguments ("" none).
  std::string snapOn = {};
  // Variables handed to the movie's root as a page's flashvars ("a=1&b=2").
  std::string flashVars = {};
  // A program that serves a published folder and prints the address of a
  // page as the first line of its standard output ("plexivo view FOLDER
  // --no-open"): the page is opened in the browser at that address as a
  // viewer opens it and plays with the page's own Ruffle (the harness only
  // sets Ruffle's log level so trace() lines come back, and listens to every
  // player's fscommands, in frames and in windows the page opens). snapOn
  // snaps the whole window the command came from; screenshotsAt shoot the
  // newest window; finishOn ends the run. The program is stopped (SIGTERM to
  // its process group) when the run ends. swfPath only names the page in
  // messages then. Empty: a movie as above.
  std::vector<std::string> serveCommand = {};
  std::vector<std::pair<std::string, std::string>> serveEnv = {};  // added to its environment
  // An fscommand from which screenshot, click and run times count, so they
  // follow a movie that loads its data first (a movie, not a served page).
  // Until it comes no screenshot or click is taken; without it the run ends
  // 20 seconds after runSeconds (or at finishOn). Empty: from the first frame.
  std::string startOn = {};
  // An LMS host page (siteRoot with an HTML page): what the LMS keeps of the
  // learner before the lesson starts, as JSON of scorm-again's loadFromJSON
  // per run-time, {"scorm12": {"core": {"lesson_status": "completed"}},
  // "scorm2004": {...}} (a learner coming back). At the end the host page
  // traces each run-time's record ("lms: 1.2 record lesson_status=… …",
  // "lms: 2004 record completion_status=… …"). With finishOn, the learner
  // leaves a second after a trace line equal to it, as after a completion.
  std::string lmsRecord = {};
  // Listen: an analyser the harness puts before Web Audio's destination in
  // every page and frame reports what the movie sounds like (Result::audio).
  bool listen = false;
  // A served page's window size in pixels (0: 1280 x 1024).
  int windowWidth = 0;
  int windowHeight = 0;
  // Screenshots at events, one after the other (each after the event the
  // previous one waited for); in Result::screenshots after those of
  // screenshotsAt. The run lasts until the last is taken (or runSeconds);
  // without finishOn and waitFor it ends then.
  std::vector<ShotOn> screenshotsOn = {};
  // Events (as Click::on) the run waits for before it ends, in any order,
  // besides finishOn: a test that checks lines said at different moments
  // names each, so the run lasts until the last came (runSeconds the
  // deadline). A movie, not a served page.
  std::vector<std::string> waitFor = {};
  // A served page: how many times it is opened, one visit after the other,
  // each with the same steps and ending at finishOn (or runSeconds); before
  // the next, the browser is closed and started again on its profile, as a
  // viewer who comes back later (with Browser::cache, it finds what it kept).
  int visits = 1;
};

// What an analyser before Web Audio's destination heard, about every 50 ms
// while a listening movie played (one sample per audio context of the page).
struct AudioSample {
  double level;          // RMS of the last 8192 samples (1 = full scale)
  double hz;             // the strongest frequency (bins of sampleRate / 8192)
  size_t afterCommands;  // how many fscommands had come before it
  size_t afterTraces;    // and how many trace lines
};

// One fetch of a served page, in the page's own clock (milliseconds since its
// navigation began).
struct Fetch {
  std::string address;
  double start = 0, end = 0;
  double sentBytes = 0;     // the body as sent (compressed, when it was), cached or not
  double decodedBytes = 0;  // after decoding
  int visit = 1;            // the page's visit it belongs to (Movie::visits)
  double wireBytes = 0;     // what came over the network, headers too: 0 from the cache
};

struct Result {
  bool loaded = false;
  std::string error;
  // Set when the deadline (runSeconds) passed while the run still waited for
  // an event (finishOn, a click's `on`, startOn): which one, and the last
  // lines and commands that came instead. Also printed to standard error.
  std::string waited;
  // trace() lines, in order; a served page adds its own notes: "page: unmute
  // overlay shown" / "… hidden" (Ruffle's overlay that asks for a click to
  // turn the sound on), "page: sound suspended" / "… running" (each Web
  // Audio context as it is made and changes).
  std::vector<std::string> traces;
  std::vector<std::pair<std::string, std::string>> fscommands;  // command, arguments
  // Served pages: when each fscommand was sent, in the sending page's clock
  // (milliseconds since its navigation began, each visit its own); -1 for a movie.
  std::vector<double> fscommandAt;
  std::vector<Fetch> fetches;            // served pages: what the page fetched
  std::vector<std::string> log;          // Ruffle's own warnings and errors
  std::vector<std::string> screenshots;  // PNG paths, one per screenshotsAt
  std::map<std::string, std::string> snaps;  // fscommand("snap", name) -> PNG of that moment
  std::vector<AudioSample> audio;            // with Movie::listen
};

// True when node, chromium and tests/e2e/node_modules are present; else why not.
bool Available(std::string* why);

// The node program ($PLX_NODE, else the first "node" on PATH; "" none) and
// the harness's folder, whose node_modules hold the pinned npm packages.
std::string NodeProgram();
std::filesystem::path HarnessFolder();

// The browser the movies play in.
struct Browser {
  // As a viewer's browser comes: without the flag that lets a page start
  // sound before the viewer's first click or key (Chromium then holds a
  // page's sound until that gesture, as it does for every viewer).
  bool stockProfile = false;
  // Pages use the browser's cache (by default every request reaches the
  // server, so each run sees every file fetched).
  bool cache = false;
};

// Plays every movie, one after the other, in one browser. The result list has
// one entry per movie, in order. Failures are reported in Result::error.
std::vector<Result> Run(const std::vector<Movie>& movies, const Browser& browser = {});

struct Rgba {
  uint8_t r, g, b, a;
};

// A screenshot read once, for checks of many of its pixels.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  // {0, 0, 0, 0} outside the picture.
  Rgba At(int x, int y) const;
};
// The picture; empty when the file cannot be read.
Picture ReadPicture(const std::string& pngPath);

// The pixel of a screenshot (1:1 with stage pixels); {0, 0, 0, 0} when the file
// cannot be read or the point lies outside it.
Rgba PixelAt(const std::string& pngPath, int x, int y);

// Whether two colours differ by at most `tolerance` in each channel.
bool Near(Rgba a, Rgba b, int tolerance = 8);

// The folder for a test binary's own scratch files (movies it writes):
// $PLX_E2E_OUTPUT when set (kept), else a folder removed when the process ends.
std::string ScratchDir();

}  // namespace e2e
