/*
 * Hands a list of movies to a Node script in one process run and turns what it reports into one
 * result per movie. Run first asks Available whether the tools are there, then writes a job file
 * with one tab-separated line per movie, starts the script and reads an answer file whose lines
 * carry the movie's index. Escape and SplitTabs must stay a matching pair with the script's own
 * reading and writing. Pictures come back as paths, which ReadPicture decodes for the pixel
 * checks.
 */
#include "tests/e2e/harness.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/base/paths.h"
#include "platform/process/process.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

std::string Chromium() {
  const char* c = std::getenv("PLX_CHROMIUM");
  return c && *c ? c : "/usr/bin/chromium";
}

// Keeps a value within its field and line of the job file. The backslash is doubled too, so that a
// literal backslash followed by "t" is not read back as a tab.
std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

// The reverse of Escape. An unknown escape yields the character after the backslash, and a lone
// backslash at the end stays as it is.
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char c = s[++i];
      out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Splits before unescaping, so an escaped tab inside a value never separates fields. Empty fields
// are kept: a line with n tabs gives n + 1 fields, which lets callers go by position.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(Unescape(line.substr(start, tab - start)));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

// The classic locale keeps the decimal point a dot and leaves out digit grouping; a comma would
// split the lists built in Run. The stream's default of six significant digits applies.
std::string Number(double v) {
  std::ostringstream s;
  s.imbue(std::locale::classic());
  s << v;
  return s.str();
}

}  // namespace

fs::path HarnessFolder() {
  if (const char* src = std::getenv("PLX_SOURCE_DIR"); src && *src) {
    return fs::path(src) / "tests" / "e2e";
  }
  return fs::path(PLX_E2E_DIR);
}

std::string NodeProgram() {
  if (const char* n = std::getenv("PLX_NODE"); n && *n) return n;
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    // An empty PATH entry stands for the current directory.
    const fs::path candidate = fs::path(dir.empty() ? "." : dir) / "node";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

bool Available(std::string* why) {
  std::string reason;
  if (NodeProgram().empty()) {
    reason = "node is not installed";
  } else if (::access(Chromium().c_str(), X_OK) != 0) {
    reason = "chromium is not installed at " + Chromium();
  } else if (!fs::is_directory(HarnessFolder() / "node_modules" / "@ruffle-rs" / "ruffle") ||
             !fs::is_directory(HarnessFolder() / "node_modules" / "playwright-core")) {
    reason = "the harness packages are missing: run `npm ci` in " + HarnessFolder().string();
  }
  // The reason is written on success too, as an empty string, so a caller's old text does not
  // survive.
  if (why) *why = reason;
  return reason.empty();
}

std::string ScratchDir() {
  if (const char* out = std::getenv("PLX_E2E_OUTPUT"); out && *out) {
    fs::create_directories(out);
    return out;
  }
  // Made on the first call that gets here and then shared by later ones, while PLX_E2E_OUTPUT is
  // read anew on each call.
  static const fs::path dir = plx::MakeTempDir("e2e");
  return dir.string();
}

namespace {

// Values joined by line breaks (the job file escapes them).
std::string Lines(const std::vector<std::string>& values) {
  std::string out;
  for (const auto& v : values) out += (out.empty() ? "" : "\n") + v;
  return out;
}

std::string Lines(const std::vector<std::pair<std::string, std::string>>& env) {
  std::vector<std::string> values;
  for (const auto& [name, value] : env) values.push_back(name + "=" + value);
  return Lines(values);
}

}  // namespace

std::vector<Result> Run(const std::vector<Movie>& movies, const Browser& browser) {
  std::vector<Result> results(movies.size());
  if (movies.empty()) return results;
  std::string why;
  if (!Available(&why)) {
    for (auto& r : results) r.error = why;
    return results;
  }
  // A new folder for each run, so the answer read below cannot be one left by an earlier run.
  const fs::path work = plx::MakeTempDir("e2e-run", ScratchDir());
  const fs::path job = work / "job.txt";
  const fs::path answer = work / "result.txt";
  double seconds = 60;
  {
    // The stream lives in its own block so that the file is flushed and closed before the runner
    // starts.
    std::ofstream out(job);
    for (const auto& m : movies) {
      std::string shots, clicks, shotsOn;
      // Free text may contain the commas, colons and dots that separate the list entries; hex
      // digits cannot clash with them. "a:b" becomes "613a62".
      const auto hex = [](const std::string& text) {
        static const char* const kDigits = "0123456789abcdef";
        std::string out;
        for (unsigned char k : text) {
          out += kDigits[k >> 4];
          out += kDigits[k & 15];
        }
        return out;
      };
      for (double at : m.screenshotsAt) shots += (shots.empty() ? "" : ",") + Number(at);
      for (const auto& s : m.screenshotsOn) {
        std::string with;
        for (const auto& w : s.with) with += (with.empty() ? "" : ".") + hex(w);
        shotsOn += (shotsOn.empty() ? "" : ",") + hex(s.on) + ":" + Number(s.afterSeconds) + ":" + with;
      }
      for (const auto& c : m.clicks) {
        // Eight parts joined by colons, in fixed order. In the sixth, hover wins over press, so a
        // click with both set is sent as "h".
        clicks += (clicks.empty() ? "" : ",") + Number(c.atSeconds) + ":" + std::to_string(c.x) +
                  ":" + std::to_string(c.y) + ":" + hex(c.keys) + ":" + hex(c.on) + ":" +
                  (c.hover ? "h" : c.press ? "1" : "0") + ":" + std::to_string(c.width) + ":" +
                  std::to_string(c.height);
      }
      // The fields carry no names, so the reader depends on their order, and an unused one is
      // still written as empty. Paths are made absolute because the runner works in another
      // folder. Lists are joined by line breaks first and escaped afterwards, which keeps the
      // record on one line.
      out << Escape(fs::absolute(m.swfPath).string()) << '\t' << Number(m.runSeconds) << '\t'
          << shots << '\t' << clicks << '\t' << Escape(work.string()) << '\t' << Escape(m.finishOn)
          << '\t' << Escape(m.siteRoot.empty() ? std::string() : fs::absolute(m.siteRoot).string())
          << '\t' << Escape(m.snapOn) << '\t' << Escape(m.flashVars) << '\t'
          << Escape(Lines(m.serveCommand)) << '\t' << Escape(Lines(m.serveEnv)) << '\t'
          << Escape(m.startOn) << '\t' << (m.listen ? "1" : "") << '\t' << Escape(m.lmsRecord)
          << '\t' << (m.windowWidth > 0 ? std::to_string(m.windowWidth) : "") << '\t'
          << (m.windowHeight > 0 ? std::to_string(m.windowHeight) : "") << '\t' << shotsOn << '\t'
          << Escape(Lines(m.waitFor)) << '\t' << m.visits << '\n';
      // Only a limit against a runner that hangs: each movie's start (up to
      // 120 s on a busy machine), its deadline and a start command's grace.
      seconds += (std::max(m.runSeconds, 120.0) + 160) * std::max(1, m.visits);
    }
  }

  plx::ProcessRequest request;
  request.argv = {NodeProgram(), (HarnessFolder() / "runner.mjs").string(), job.string(),
                  answer.string()};
  if (browser.stockProfile) request.argv.push_back("--stock");
  if (browser.cache) request.argv.push_back("--cache");
  request.workingDir = HarnessFolder();
  request.env = {{"PLX_CHROMIUM", Chromium()}};
  // One movie with runSeconds 1 and one visit gives 60 + (120 + 160) * 1 = 340 seconds, so 340000
  // ms.
  request.timeLimit = std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
  request.mergeErrorIntoOutput = true;
  plx::LinuxProcessRunner runner;
  const plx::ProcessResult ran = runner.Run(request);
  // PLX_E2E_DEBUG: the runner's console notes and timings.
  if (const char* debug = std::getenv("PLX_E2E_DEBUG"); debug && *debug)
    std::fputs(ran.out.c_str(), stderr);

  // Read whether or not the run succeeded, so that what was reported before a failure still
  // counts. If the file cannot be opened, the loop simply does not run.
  std::ifstream in(answer);
  std::string runError;
  for (std::string line; std::getline(in, line);) {
    const auto f = SplitTabs(line);
    if (f.size() < 3) continue;
    const int i = std::atoi(f[0].c_str());
    const std::string& kind = f[1];
    // An index that fits no movie marks a message about the run as a whole; a later one replaces
    // an earlier one.
    if (i < 0 || i >= static_cast<int>(results.size())) {
      runError = f[2];
      continue;
    }
    Result& r = results[static_cast<size_t>(i)];
    if (kind == "loaded") {
      r.loaded = true;
    } else if (kind == "error") {
      r.error += (r.error.empty() ? "" : "; ") + f[2];
    } else if (kind == "waited") {
      r.waited = f[2];
      std::fprintf(stderr, "e2e: %s: %s\n", movies[static_cast<size_t>(i)].swfPath.c_str(), f[2].c_str());
    } else if (kind == "trace") {
      r.traces.push_back(f[2]);
    } else if (kind == "fscommand") {
      r.fscommands.emplace_back(f[2], f.size() > 3 ? f[3] : "");
      // Pushed together with the command, so both lists stay the same length and share their
      // indices; -1 stands for a missing time.
      r.fscommandAt.push_back(f.size() > 4 && !f[4].empty() ? std::atof(f[4].c_str()) : -1);
    } else if (kind == "resource" && f.size() > 6) {
      r.fetches.push_back({f[2], std::atof(f[3].c_str()), std::atof(f[4].c_str()),
                           std::atof(f[5].c_str()), std::atof(f[6].c_str()),
                           f.size() > 7 ? std::atoi(f[7].c_str()) : 1,
                           f.size() > 8 ? std::atof(f[8].c_str()) : 0});
    } else if (kind == "log") {
      r.log.push_back(f[2]);
    } else if (kind == "screenshot" && f.size() > 3) {
      // Stored by the number reported and not by arrival, so a picture that never came leaves an
      // empty path and does not shift the others.
      const size_t k = static_cast<size_t>(std::atoi(f[2].c_str()));
      if (r.screenshots.size() <= k) r.screenshots.resize(k + 1);
      r.screenshots[k] = f[3];
    } else if (kind == "snap" && f.size() > 3) {
      r.snaps[f[2]] = f[3];
    } else if (kind == "audio" && f.size() > 3) {
      // The list sizes at this moment place the sample among the events: after two commands and
      // three traces it records 2 and 3. This relies on the answer's lines being in the order
      // things happened.
      r.audio.push_back(
          {std::atof(f[2].c_str()), std::atof(f[3].c_str()), r.fscommands.size(), r.traces.size()});
    }
  }
  if (!ran.Succeeded()) {
    runError += (runError.empty() ? "" : "; ") + std::string("the browser run failed (") +
                plx::ToString(ran.status) + ", exit " + std::to_string(ran.exitCode) + "): " +
                ran.error + ran.out.substr(0, 2000);
  }
  // The run's error goes only to movies that neither loaded nor reported an error of their own;
  // the others keep what was read for them.
  for (auto& r : results) {
    if (!r.loaded && r.error.empty()) r.error = runError.empty() ? "the movie did not load" : runError;
  }
  return results;
}

Picture ReadPicture(const std::string& pngPath) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, pngPath.c_str())) return {};
  // Set before the size is computed, because PNG_IMAGE_SIZE depends on the format. libpng then
  // converts the file to four 8-bit channels, whatever it stores.
  image.format = PNG_FORMAT_RGBA;
  Picture p;
  p.rgba.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows without padding, which the offset in Picture::At counts on.
  if (!png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return {};
  }
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  return p;
}

Rgba Picture::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  // Four bytes per pixel, row by row: in a picture 10 wide, the point (3, 2) starts at (2 * 10 +
  // 3) * 4 = 92.
  const size_t at =
      (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

// Decodes the whole file on each call.
Rgba PixelAt(const std::string& pngPath, int x, int y) { return ReadPicture(pngPath).At(x, y); }

bool Near(Rgba a, Rgba b, int tolerance) {
  // Takes ints so that the difference can go below zero before abs. The limit is inclusive: with
  // tolerance 8, 100 and 108 are near, 100 and 109 are not.
  auto close = [tolerance](int p, int q) { return std::abs(p - q) <= tolerance; };
  return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b) && close(a.a, b.a);
}

}  // namespace e2e
