/*
 * Gathers process-wide screen and window settings together with text, time and process helpers.
 * The window finder, the pixel density and the screen size are shared state behind one mutex:
 * setters replace them, readers work from what they find under the lock. GetPPTWndHandle turns the
 * application's version into a class name and hands it to the installed finder. It answers 0 on an
 * exception and RunAndWait answers -1, while IsXPOrLater lets exceptions through. The text and
 * time routines depend on their arguments alone.
 */
#include "engine/support/system_routines.h"

#include <cmath>
#include <cstdio>
#include <mutex>

#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/ppt/constants.h"
#include "platform/ppt/ppt.h"

namespace tsy {
namespace {

std::mutex g_mutex;
WindowFinder g_finder;
// 96 pixels per inch make 1440 / 96 = 15 twips per pixel, the same as the defaults in ScreenTwips.
double g_ppi_x = 96, g_ppi_y = 96;
int g_screen_width = 1024, g_screen_height = 768;

// Replacements applied by one ReplaceAll at most; keeps a rule that keeps
// making new matches from running forever.
constexpr std::size_t kMaxReplacements = 1'000'000;

}  // namespace

std::string PowerPointFrameClass(int major_version) {
  // Version 8 is the one whose class carries the product year instead of the version number.
  if (major_version == 8) return "PP97FrameClass";
  return "PP" + std::to_string(major_version) + "FrameClass";
}

void SetWindowFinder(WindowFinder finder) {
  std::lock_guard lock(g_mutex);
  g_finder = std::move(finder);
}

std::int32_t GetPPTWndHandle(const ppt::Application& app) {
  try {
    // The finder is copied under the lock and called after its release. std::mutex is not
    // recursive, so a finder that called SetWindowFinder while the lock was held would deadlock.
    WindowFinder finder;
    {
      std::lock_guard lock(g_mutex);
      finder = g_finder;
    }
    if (!finder) return 0;
    // The cast drops the minor part, so 11.5 looks for "PP11FrameClass".
    int version = static_cast<int>(plx::Val(app.Version()));
    if (version <= 0) return 0;
    return finder(PowerPointFrameClass(version));
  } catch (...) {
    return 0;
  }
}

bool IsXPOrLater(const ppt::Application& app, ppt::Shape* shape) {
  if (shape != nullptr) {
    int type = shape->Type();
    // Shadow is read only for pictures, because the type test comes first; a picture with a
    // visible shadow is decided without reading the version.
    if ((type == ppt::msoPicture || type == ppt::msoLinkedPicture) && shape->Shadow().Visible) return false;
  }
  return plx::Val(app.Version()) > 9;
}

bool SplitString(std::string_view text, std::string_view delimiter, std::vector<std::string>& parts) {
  // Cleared before text is read, so text must not be a view into one of the old parts.
  parts.clear();
  if (text.empty()) return true;
  if (delimiter.empty()) {
    parts.emplace_back(text);
    return true;
  }
  std::size_t at;
  // Each round cuts the front off the view. "a,,b," at "," gives "a", then "" from ",b,", then
  // "b"; the rest is empty and adds no part.
  while ((at = text.find(delimiter)) != std::string_view::npos) {
    parts.emplace_back(text.substr(0, at));
    text.remove_prefix(at + delimiter.size());
  }
  if (!text.empty()) parts.emplace_back(text);
  return true;
}

std::string ReplaceAllRescanning(std::string_view text, std::string_view search, std::string_view replacement) {
  // An empty search text is found at position 0 every time, so the loop below would insert until
  // it reached its limit.
  if (search.empty()) return std::string(text);
  if (replacement.find(search) != std::string_view::npos) return plx::ReplaceAll(text, search, replacement);
  std::string work(text);
  std::size_t at;
  // The search restarts at 0 because a replacement can complete a match with text before it. When
  // the limit is reached, the remaining matches stay in the text.
  for (std::size_t n = 0; n < kMaxReplacements && (at = work.find(search)) != std::string::npos; ++n)
    work.replace(at, search.size(), replacement);
  return work;
}

std::string FormatTime(double seconds, bool with_tenths) {
  // Written as a negated comparison because NaN fails every comparison; infinity has to go as
  // well, since the cast to long long below would be undefined.
  if (!(seconds >= 0) || !std::isfinite(seconds)) return "00:00:00";
  // Round once, to the shown precision (halves up), then split: a rest that
  // rounds to 60 seconds carries into the minutes.
  const long long units_per_second = with_tenths ? 10 : 1;
  // With tenths, 3599.96 becomes 36000 units, thus 3600 whole seconds and "01:00:00.0".
  long long units = static_cast<long long>(std::floor(seconds * units_per_second + 0.5));
  long long whole_seconds = units / units_per_second;
  long long tenths = units % units_per_second;
  // Hours do not wrap at a day: 90000 s shows as "25:00:00".
  long long hours = whole_seconds / 3600;
  long long minutes = whole_seconds / 60 % 60;
  long long secs = whole_seconds % 60;
  char buf[64];
  if (with_tenths) {
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld.%lld", hours, minutes, secs, tenths);
  } else {
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", hours, minutes, secs);
  }
  return buf;
}

void SetScreenPixelsPerInch(double horizontal, double vertical) {
  // Both values change under one lock, so a reader never pairs an old one with a new one. They are
  // stored unchecked and GetScreenTwips divides by them, so they must not be 0.
  std::lock_guard lock(g_mutex);
  g_ppi_x = horizontal;
  g_ppi_y = vertical;
}

void TwipsToPixels(float& x, float& y) {
  double px, py;
  {
    std::lock_guard lock(g_mutex);
    px = g_ppi_x;
    py = g_ppi_y;
  }
  // An inch has 1440 twips, so 720 twips at 96 pixels per inch give 48 pixels.
  x = static_cast<float>(x * static_cast<float>(px) / 1440.0f);
  y = static_cast<float>(y * static_cast<float>(py) / 1440.0f);
}

void SetScreenSize(int width, int height) {
  std::lock_guard lock(g_mutex);
  g_screen_width = width;
  g_screen_height = height;
}

ScreenTwips GetScreenTwips() {
  std::lock_guard lock(g_mutex);
  ScreenTwips s;
  s.twipsPerPixelX = static_cast<float>(1440.0 / g_ppi_x);
  s.twipsPerPixelY = static_cast<float>(1440.0 / g_ppi_y);
  // With the defaults, 1024 x 768 pixels at 15 twips each give 15360 x 11520.
  s.width = static_cast<float>(g_screen_width) * s.twipsPerPixelX;
  s.height = static_cast<float>(g_screen_height) * s.twipsPerPixelY;
  return s;
}

int RunAndWait(const std::string& command_line, const std::filesystem::path& working_dir,
               std::chrono::milliseconds time_limit, plx::ProcessRunner& runner) {
  try {
    plx::ProcessRequest request;
    request.argv = plx::SplitCommandLine(command_line);
    // A blank command line, or one with an empty program name, ends here without reaching the
    // runner.
    if (request.argv.empty() || request.argv.front().empty()) return -1;
    request.workingDir = working_dir;
    request.timeLimit = time_limit;
    plx::ProcessResult result = runner.Run(request);
    // exitCode is used only after a normal exit. A program that exits with a failure code is not
    // traced; its code goes to the caller as it is.
    if (result.status != plx::ProcessStatus::Exited) {
      plx::Trace("RunAndWait: ", plx::ToString(result.status), request.argv.front(), result.error);
      return -1;
    }
    return result.exitCode;
  } catch (...) {
    return -1;
  }
}

}  // namespace tsy
