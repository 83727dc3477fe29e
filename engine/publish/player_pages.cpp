// Filling the player pages' placeholders.
#include "engine/publish/player_pages.h"

#include "platform/base/escape.h"
#include "platform/base/text.h"

namespace tsy {

namespace {

void ReplaceIn(std::string& text, std::string_view find, std::string_view value) {
  text = plx::ReplaceAll(text, find, value);
}

const char* Word(bool value) { return value ? "true" : "false"; }

// The common three: title (every character a numeric reference), id, quality.
void FillCommon(std::string& text, const PlayerPageValues& v) {
  // Encoding the whole title also keeps one that spells a placeholder, such as __PRESENTATIONID__,
  // from being filled by the replacements that follow.
  ReplaceIn(text, "__TITLE__", plx::Compression(v.title, true));
  ReplaceIn(text, "__PRESENTATIONID__", v.presentationId);
  ReplaceIn(text, "__FLASHQUALITY__", v.bestQuality ? "best" : "high");
}

// Empty text passes too, so a caller that needs a colour must test for emptiness itself.
bool IsHexDigits(std::string_view text) {
  return text.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

}  // namespace

// Drops a two-character prefix without looking at it: "0x336699" gives "336699". Two characters or
// fewer give an empty string.
std::string PageColorOf(std::string_view htmlBgColor) {
  return htmlBgColor.size() > 2 ? std::string(htmlBgColor.substr(2)) : std::string();
}

std::string FillPlayerPagePlaceholders(std::string text, const PlayerPageValues& v) {
  FillCommon(text, v);
  // 0 makes both words false, 1 sets only the optimal size and 2 only the full screen. Any other
  // value leaves both placeholders in the page.
  if (v.browserSize >= 0 && v.browserSize <= 2) {
    ReplaceIn(text, "__FILLSCREEN__", Word(v.browserSize == 2));
    ReplaceIn(text, "__RESIZEOPTIMAL__", Word(v.browserSize == 1));
  }
  // 0 writes true and 1 writes false; other values leave the placeholder.
  if (v.scale == 0 || v.scale == 1) ReplaceIn(text, "__SCALESWF__", Word(v.scale == 0));
  ReplaceIn(text, "__LMS_PRESENT__", Word(v.lms));
  ReplaceIn(text, "__WEBOBJECT__", Word(v.webObject));
  ReplaceIn(text, "__SLIDEWIDTH__", std::to_string(v.slideWidth));
  ReplaceIn(text, "__SLIDEHEIGHT__", std::to_string(v.slideHeight));
  // The colour goes into a script string: only hexadecimal digits pass.
  const std::string& color =
      !v.bgColor.empty() && IsHexDigits(v.bgColor) ? v.bgColor : v.fallbackColor;
  // The fallback is checked as well: if neither colour is hexadecimal, the page gets an empty
  // quoted string.
  ReplaceIn(text, "__BGCOLOR__", "\"" + (IsHexDigits(color) ? color : std::string()) + "\"");
  return text;
}

std::string FillLaunchPagePlaceholders(std::string text, const PlayerPageValues& v) {
  FillCommon(text, v);
  ReplaceIn(text, "__RESIZEABLE__", Word(v.resizeable));
  ReplaceIn(text, "__CHROMELESS__", Word(v.chromeless));
  return text;
}

}  // namespace tsy
