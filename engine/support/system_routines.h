// The engine's small system and string routines.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/text.h"
#include "platform/process/process.h"

namespace ppt {
class Application;
class Shape;
}  // namespace ppt

namespace tsy {

// ---- The presentation program's frame window ------------------------------------

// The frame window class of a version: "PP97FrameClass" (8), "PP9FrameClass"
// (9), "PP10FrameClass" (10), "PP11FrameClass" (11), else "PP<n>FrameClass".
std::string PowerPointFrameClass(int major_version);

// Finds a top-level window by class name; 0 when there is none.
using WindowFinder = std::function<std::int32_t(std::string_view class_name)>;
// Installs the finder of the program that has windows; {} removes it.
void SetWindowFinder(WindowFinder finder);

// The presentation program's frame window, or 0 when there is none, no finder
// is installed or the version cannot be read.
std::int32_t GetPPTWndHandle(const ppt::Application& app);

// Whether to convert with the 2002-and-later animation model: false for a
// picture (linked or not) with a visible shadow, else true when the version
// is above 9. shape may be null.
bool IsXPOrLater(const ppt::Application& app, ppt::Shape* shape);

// ---- Text --------------------------------------------------------------------------

// Splits text at each delimiter into parts (numbered from 0): empty parts
// between delimiters and before a leading one stay, a trailing delimiter gives
// no empty last part, an empty text gives no parts. An empty delimiter gives
// the whole text as one part. Always true.
bool SplitString(std::string_view text, std::string_view delimiter, std::vector<std::string>& parts);

// Replaces the first occurrence, searching from the start again after each
// replacement, so text formed by a replacement with its neighbours is
// replaced too ("aXXXb", "XX" -> "X" gives "aXb"; plx::ReplaceAll, one pass
// left to right, gives "aXXb"). An empty search text changes nothing; a
// replacement that contains the search text would never settle and is
// applied in one pass (plx::ReplaceAll).
std::string ReplaceAllRescanning(std::string_view text, std::string_view search, std::string_view replacement);

// One character and its removal: the platform's routines (platform/base/text.h),
// shared with the dialogs.
using plx::IsOneCharacter;
using plx::RemoveChar;

// "hh:mm:ss", or "hh:mm:ss.t" with tenths; rounding carries into the minutes
// and hours (59.6 s gives "00:01:00"). Negative or not-a-number: "00:00:00".
std::string FormatTime(double seconds, bool with_tenths);

// ---- Screen --------------------------------------------------------------------------

// Logical pixels per inch of the screen (96 unless the program with a screen
// sets them).
void SetScreenPixelsPerInch(double horizontal, double vertical);
// Twips to pixels in place, single precision, not rounded.
void TwipsToPixels(float& x, float& y);
// The screen's size in pixels (1024 x 768 unless the program with a screen
// sets it).
void SetScreenSize(int width, int height);
// The screen's size in twips and the twips per pixel (1440 / pixels per inch),
// as the system's screen object answers them.
struct ScreenTwips {
  float width = 0, height = 0;
  float twipsPerPixelX = 15, twipsPerPixelY = 15;
};
ScreenTwips GetScreenTwips();

// ---- Programs ------------------------------------------------------------------------

// Runs a command line (split by plx::SplitCommandLine, never by a shell) in
// working_dir (empty: the current folder) and waits for it, at most time_limit.
// Its exit code, or -1 when it could not be started, was killed or timed out.
int RunAndWait(const std::string& command_line, const std::filesystem::path& working_dir = {},
               std::chrono::milliseconds time_limit = std::chrono::minutes(30),
               plx::ProcessRunner& runner = plx::DefaultProcessRunner());

}  // namespace tsy
