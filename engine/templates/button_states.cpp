/*
 * Reads a player template's XML text and derives from it which player parts are switched on, the
 * browser window settings and the page background colour. Both load methods replace text_ and then
 * run ParsePlayerTemplate, which looks values up by tag name and fills the properties in separate
 * steps. A template that cannot be read counts as empty text and is parsed all the same.
 * GetTemplateBGColor works later on the colour that the parse stored.
 */
#include "engine/templates/button_states.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/templates/scan.h"
#include "engine/templates/sections.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"

namespace tsy {

namespace {

using namespace templates;

// Registers the factory during static initialisation, so that objects can be made through the
// class's program or class id.
plx::ClassRegistrar registrar{TemplateButtonStates::kProgId, TemplateButtonStates::kClsid,
                              [] { return std::make_shared<TemplateButtonStates>(); }};

constexpr std::string_view kDefaultColor = "6c6c6c";

// The leading number of a value rounded half to even; nullopt when it does not
// fit a 16-bit integer (the property keeps its earlier value then).
std::optional<std::int16_t> Integer16(std::string_view value) {
  // Half to even means "2.5" gives 2 and "3.5" gives 4. The range is tested after rounding:
  // 32767.4 still fits, while 32767.5 becomes 32768 and is refused. The test must come before the
  // cast, which is undefined for values out of range.
  const double n = plx::RoundHalfEven(plx::Val(value));
  if (!std::isfinite(n) || n < std::numeric_limits<std::int16_t>::min() ||
      n > std::numeric_limits<std::int16_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int16_t>(n);
}

// Takes one or more hex digits after an optional "#", without checking how many; "" and "#" alone
// are refused.
bool IsHexColor(std::string_view c) {
  if (c.starts_with('#')) c.remove_prefix(1);
  if (c.empty()) return false;
  for (const char ch : c) {
    // The cast matters: isxdigit is undefined for negative char values other than EOF.
    if (!std::isxdigit(static_cast<unsigned char>(ch))) return false;
  }
  return true;
}

}  // namespace

void TemplateButtonStates::LoadPlayerTemplate(const std::filesystem::path& Template) {
  try {
    plx::Result<std::string> text = ReadTemplateText(Template);
    if (!text) plx::Trace("LoadPlayerTemplate: ", text.Reason());
    // A failed read empties the text, so that nothing of an earlier template is parsed again.
    text_ = text ? std::move(*text) : std::string();
  } catch (...) {
    text_.clear();
  }
  ParsePlayerTemplate();
}

void TemplateButtonStates::LoadPlayerTemplateXML(std::string_view TemplateXML) {
  try {
    text_ = std::string(TemplateXML);
  } catch (...) {
    text_.clear();
  }
  ParsePlayerTemplate();
}

void TemplateButtonStates::ParsePlayerTemplate() {
  // Each step stands by itself: one that fails leaves its properties as they were.
  auto step = [](auto&& body) {
    try {
      body();
    } catch (...) {
    }
  };
  const std::string& t = text_;
  step([&] {
    EnableShortcuts = Contains(t, "<keyboardshortcuts>") &&
                      StretchHasTrue(t, "<keyboardshortcuts>", "</keyboardshortcuts>");
  });
  step([&] { color_ = ValueOf("htmlBgColor", t); });
  step([&] {
    // Without a logopanel tag logo_ keeps its value, whereas EnableShortcuts above falls to false
    // without its own tag.
    if (Contains(t, "<logopanel>")) logo_ = StretchHasTrue(t, "<logopanel>", "</enabled>");
  });
  step([&] { info_ = FlagOf("enabled", ValueOf("infopanel", t)); });
  // Taken once for the three steps below, which read the panel flag, the slide number flag and the
  // tabs from this section alone.
  const std::string outline = ValueOf("outlinepanel", t);
  step([&] { outline_ = IsTrue(FirstOf("enabled", outline)); });
  step([&] {
    HideSlideNumbers =
        Contains(outline, "<hideslidenumbers>") && FlagOf("hideslidenumbers", outline);
  });
  step([&] {
    // Cleared first, so that only tabs listed in this template end up on; tabs with other ids are
    // passed over.
    EnableOutlineTab = EnableThumbnailsTab = EnableSearchTab = false;
    for (const std::string& tab : ValuesOf("tab", ValueOf("tabs", outline))) {
      const std::string id(plx::Trim(ValueOf("id", tab)));
      if (id == kTabOutline) EnableOutlineTab = true;
      if (id == kTabSlides) EnableThumbnailsTab = true;
      if (id == kTabSearch) EnableSearchTab = true;
    }
  });
  step([&] {
    const std::string modes = ValueOf("displaymodes", t);
    mode1_ = FlagOf("mode1", modes);
    mode2_ = FlagOf("mode2", modes);
    mode3_ = FlagOf("mode3", modes);
  });
  step([&] { ParseModules(); });
  step([&] { ParseBrowserSettings(); });
}

void TemplateButtonStates::ParseModules() {
  // A module that is not listed keeps its earlier flag, and if an id occurs twice the later item
  // wins.
  for (const std::string& item : ValuesOf("item", ValueOf("modules", text_))) {
    const std::string id(plx::Trim(ValueOf("id", item)));
    const bool enabled = FlagOf("enabled", item);
    if (id == "5000") sendLink_ = enabled;
    if (id == "4000") bookmark_ = enabled;
    if (id == "3000") attachments_ = enabled;
  }
}

void TemplateButtonStates::ParseBrowserSettings() {
  const std::string b = ValueOf("browsersettings", text_);
  // A missing or empty section resets all five settings. When there is one, a size or scale that
  // does not fit keeps its earlier value, while the three flags are read anew.
  if (b.empty()) {
    size_ = scale_ = 0;
    allowResize_ = noControls_ = launchNewWindow_ = false;
    return;
  }
  if (auto n = Integer16(ValueOf("size", b))) size_ = *n;
  if (auto n = Integer16(ValueOf("scale", b))) scale_ = *n;
  allowResize_ = FlagOf("AllowResize", b);
  noControls_ = FlagOf("NoControls", b);
  launchNewWindow_ = FlagOf("LaunchNewWindow", b);
}

// An empty colour is replaced in color_ itself by the default. "0xFF0000" comes back as "FF0000",
// but "#FF0000" keeps its "#", since IsHexColor strips only its own copy. A value such as "red" is
// traced and answered with the default, and color_ stays as it was.
std::string TemplateButtonStates::GetTemplateBGColor() {
  try {
    if (color_.empty()) color_ = "0x" + std::string(kDefaultColor);
    std::string_view c = color_;
    if (plx::StartsWithNoCase(c, "0x")) c.remove_prefix(2);
    if (IsHexColor(c)) return std::string(c);
    plx::Trace("GetTemplateBGColor: ", "not a colour, page background 6c6c6c", color_);
  } catch (...) {
  }
  return std::string(kDefaultColor);
}

}  // namespace tsy
