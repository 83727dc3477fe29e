// plexivo view FOLDER: serves the published folder read-only on 127.0.0.1,
// prints the page's address, opens it with the desktop's opener and serves
// until interrupted (or, with --idle, until no request came for that long).
#include "apps/plexivo/view.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <thread>

#include "engine/publish/outputs/runtime_files.h"
#include "engine/support/browser.h"
#include "platform/http/folder_server.h"

namespace plexivo {

namespace fs = std::filesystem;

namespace {

const char* const kViewUsage =
    "usage: plexivo view FOLDER [--page PAGE] [--no-open] [--idle SECONDS]\n"
    "\n"
    "Serves a published presentation folder on 127.0.0.1 (read only), prints the\n"
    "address of its page and opens it in the browser; runs until Ctrl-C.\n"
    "FOLDER may also name a page in the folder.\n"
    "\n"
    "  --page PAGE         the page to open, relative to the folder (default: player.html)\n"
    "  --no-open           print the address only\n"
    "  --idle SECONDS      stop when no request came for that long (the first request\n"
    "                      within a minute)\n";

// Set by the signal handler and polled by the loop at the end of RunView. The handler does nothing
// but this store, because very little is permitted inside a signal handler.
std::atomic<bool> gStop{false};

void OnStop(int) { gStop.store(true); }

// Returns the exit code for wrong usage, so that a caller can report and leave with one return
// statement.
int Usage(const std::string& why) {
  std::cerr << "plexivo: " << why << "\n" << kViewUsage;
  return 2;
}

// A page path inside the folder: relative, no part empty, "." or "..".
bool InsideFolder(const fs::path& page) {
  // An absolute page must be refused before it is joined: folder / page would drop the folder and
  // use the page alone.
  if (page.empty() || page.is_absolute()) return false;
  // Iterating a path gives an empty last part for a trailing slash, so "data/" is refused, as is
  // "../Deck/player.html" for its first part.
  for (const fs::path& part : page)
    if (part.empty() || part == "." || part == "..") return false;
  return true;
}

}  // namespace

int RunView(const std::vector<std::string>& args) {
  std::string folderArg, page;
  bool open = true;
  long idle = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::cout << kViewUsage;
      return 0;
    }
    if (a == "--page" || a == "--idle") {
      // The next word is taken as the value whatever it looks like, even when it starts with "--".
      if (i + 1 >= args.size()) return Usage(a + " needs a value");
      const std::string& v = args[++i];
      if (a == "--page") {
        page = v;
      } else {
        try {
          size_t used = 0;
          idle = std::stol(v, &used);
          // stol stops at the first character that is no digit: "15s" gives 15 with used at 2 of 3
          // characters, which is refused. Text without a number and values too large for long
          // throw by themselves and end in the same catch.
          if (used != v.size() || idle <= 0) throw std::invalid_argument(v);
        } catch (const std::exception&) {
          return Usage("--idle is a number of seconds");
        }
      }
    } else if (a == "--no-open") {
      open = false;
    } else if (!a.starts_with("--") && folderArg.empty()) {
      // Only the first plain word becomes the folder; a second one falls through to the unknown
      // argument error.
      folderArg = a;
    } else {
      return Usage("unknown argument " + a);
    }
  }
  if (folderArg.empty()) return Usage("which folder?");

  // The overloads that take ec don't throw; a path that can't be examined simply counts as no file
  // or no folder below.
  std::error_code ec;
  fs::path folder = fs::absolute(folderArg, ec);
  // "Deck/launcher.html" is split into the folder Deck and the page launcher.html. With --page
  // given as well there is no split, and the file then fails the folder check.
  if (page.empty() && fs::is_regular_file(folder, ec)) {
    page = folder.filename().string();
    folder = folder.parent_path();
  }
  if (page.empty()) page = "player.html";
  if (!fs::is_directory(folder, ec)) {
    std::cerr << "plexivo: " << folderArg << " is not a folder\n";
    return 1;
  }
  if (!InsideFolder(page) || !fs::is_regular_file(folder / page, ec)) {
    std::cerr << "plexivo: " << folderArg << " has no page " << page << "\n";
    return 1;
  }

  // The folder's root leads to the page, as a site's index would; the
  // runtime's parts named by their content are kept by the browser for good.
  auto server = plx::FolderServer::Start(folder, fs::path(page).generic_string(),
                                         tsy::IsVersionedRuntimePart);
  if (!server) {
    std::cerr << "plexivo: " << server.Reason() << "\n";
    return 1;
  }
  const std::string address = (*server)->Address(fs::path(page).generic_string());
  // Standard output carries the address alone and is flushed at once, so a program reading it
  // through a pipe gets it while the server still runs. Everything else goes to standard error.
  std::cout << address << std::endl;
  std::cerr << "plexivo: serving " << folder.string() << " at " << (*server)->Address()
            << " (Ctrl-C stops)\n";
  if (open && !tsy::OpenInBrowser(0, address))
    std::cerr << "plexivo: no browser could be started; open the address above\n";

  std::signal(SIGINT, OnStop);
  std::signal(SIGTERM, OnStop);
  std::signal(SIGHUP, OnStop);
  using Clock = std::chrono::steady_clock;
  // While LastRequest still returns this value, no newer request has been seen and the shorter
  // first limit applies.
  const Clock::time_point start = (*server)->LastRequest();
  const auto limit = std::chrono::seconds(idle);
  // With --idle 300 the first request has 60 seconds and later pauses may last 300; with --idle 10
  // both limits are 10 seconds.
  const auto firstLimit = std::min<Clock::duration>(limit, std::chrono::minutes(1));
  while (!gStop.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Zero means that --idle was not given, since the parser refuses 0; only a signal ends the
    // loop then.
    if (idle == 0) continue;
    const Clock::time_point last = (*server)->LastRequest();
    const Clock::duration quiet = Clock::now() - last;
    if (quiet > limit || (last == start && quiet > firstLimit)) {
      // The cast drops the fraction, so a pause of 1.2 seconds is reported as 1.
      std::cerr << "plexivo: no request for "
                << std::chrono::duration_cast<std::chrono::seconds>(quiet).count()
                << " seconds; stopped\n";
      break;
    }
  }
  return 0;
}

}  // namespace plexivo
