// The placeholders of the player pages (player.html, launcher.html), filled
// the same way by a publish and by the template editor's preview. Every
// value that reaches a page is made safe for where it stands: the title
// becomes character references, the page colour passes only as hexadecimal
// digits (it stands in a script), the rest are fixed words.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tsy {

struct PlayerPageValues {
  std::string title;           // as the author typed it; escaped here
  std::string presentationId;  // letters and digits
  bool bestQuality = true;     // "best", else "high"
  int browserSize = -1;        // 0 current, 1 optimal, 2 fill; other: left in the page
  int scale = -1;              // 0 fill, 1 lock; other: left in the page
  bool lms = false;
  bool webObject = false;
  // The page colour as six hexadecimal digits; a text that is not all
  // hexadecimal digits gives fallbackColor.
  std::string bgColor;
  std::string fallbackColor = "6c6c6c";
  // The slide movies' stage in pixels; the page sizes the player from it.
  long slideWidth = 576;
  long slideHeight = 432;
  bool resizeable = false;  // launch page
  bool chromeless = false;  // launch page
};

// The colour of a scheme's htmlBgColor ("0x" and six digits): the text from
// its third character on.
std::string PageColorOf(std::string_view htmlBgColor);

// player.html: title, id, quality, browser size, scaling, LMS, web object,
// slide size, background colour, in that order.
std::string FillPlayerPagePlaceholders(std::string text, const PlayerPageValues& v);
// launcher.html: title, id, quality, resizeable, chromeless.
std::string FillLaunchPagePlaceholders(std::string text, const PlayerPageValues& v);

}  // namespace tsy
