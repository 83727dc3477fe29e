#pragma once
// A host movie that plays a slide movie the way the presentation player does:
// it loads the slide movie into the clip "slot" at the top-left of its stage,
// keeps tsySlideStopBeforePlay and tsySlideEvent on its root (the slide
// movie's _parent) and traces every event the slide sends:
//
//   tsySlideEvent <name> <slide frame>      (frame counted from 0)
//
// The slide movie is loaded by its bare name, so it must lie in the host's
// folder (the harness serves a movie's neighbours by bare name).
//
//   e2e::HostMovie host;
//   host.slideFile = "slide1.swf";
//   host.width = 11520; host.height = 8640;    // the slide's stage, twips
//   host.scripts = {{40, "trace(slot.Tessaly_SlideVersion);"}};
//   std::string why;
//   e2e::WriteHostMovie(dir + "/host1.swf", host, &why);
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {

struct HostMovie {
  std::string slideFile;      // bare name beside the host movie
  int width = 0, height = 0;  // stage in twips
  double frameRate = 30;
  bool stopBeforePlay = false;  // tsySlideStopBeforePlay when the slide loads
  // ActionScript run inside tsySlideEvent after the trace; `name` holds the event.
  std::string onEvent;
  // Frame scripts of the host (frames from 0), after the set-up script of
  // frame 0; the host runs past the last of them (or `frames`), then stops
  // its own timeline while the slide clip plays on.
  std::vector<std::pair<int, std::string>> scripts;
  int frames = 2;  // the host timeline's length at least
};

// Writes the host movie with the SWF writer's records; false with the reason
// in *error when a script does not compile or the file cannot be written.
bool WriteHostMovie(const std::string& path, const HostMovie& host, std::string* error);

// Ruffle's log lines about a movie, without its remarks on compressed
// ("CWS") movies of version 5, which the system writes by design (compression
// came with version 6 in the player's own history), and its MP3 decoder's
// note on a stream block that starts inside the encoder's bit reservoir. A
// device font Ruffle does not find is a complaint: the published page and the
// harness draw device fonts with the browser's faces.
std::vector<std::string> Complaints(const Result& result);

}  // namespace e2e
