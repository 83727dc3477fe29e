#include "platform/ppt/tags.h"

#include <exception>
#include <optional>

#include "platform/base/names.h"
#include "platform/base/text.h"

namespace ppt {
namespace {

template <class Target>
bool SetTagOn(Target& target, std::string_view name, std::string_view value) {
  // A tag deleted and then not added again gets its old value back.
  std::optional<std::string> old;
  try {
    const ppt::Tags& tags = target.Tags();
    for (const auto& [n, v] : tags.items())
      if (plx::EqualsNoCase(n, name)) old = v;
  } catch (const std::exception&) {
  }
  // The value it has already: nothing changes (and the deck is not marked changed).
  if (old && *old == value) return true;
  bool deleted = true;
  try {
    target.Tags().Delete(name);
  } catch (const std::exception&) {
    deleted = false;
  }
  try {
    target.Tags().Add(name, value);
    return deleted;
  } catch (const std::exception&) {
  }
  try {
    if (deleted && old) target.Tags().Add(name, *old);
  } catch (const std::exception&) {
  }
  return false;
}

template <class Target>
std::string GetTagOf(const Target& target, std::string_view name, bool* found) {
  std::string value;
  try {
    // Compared in place: a lookup copies no name (games and grids read
    // hundreds of tags of one slide).
    for (const auto& [tagName, tagValue] : target.Tags().items()) {
      if (!plx::EqualsNoCase(tagName, name)) continue;
      if (found != nullptr) *found = true;
      if (!tagValue.empty()) value = tagValue;
    }
  } catch (const std::exception&) {
    // What was read so far.
  }
  return value;
}

}  // namespace

bool SetTag(ppt::Presentation& target, std::string_view name, std::string_view value) {
  return SetTagOn(target, name, value);
}
bool SetTag(ppt::SlideBase& target, std::string_view name, std::string_view value) {
  return SetTagOn(target, name, value);
}
bool SetTag(ppt::Shape& target, std::string_view name, std::string_view value) {
  return SetTagOn(target, name, value);
}

std::string GetTag(const ppt::Presentation& target, std::string_view name, bool* found) {
  return GetTagOf(target, name, found);
}
std::string GetTag(const ppt::SlideBase& target, std::string_view name, bool* found) {
  return GetTagOf(target, name, found);
}
std::string GetTag(const ppt::Shape& target, std::string_view name, bool* found) {
  return GetTagOf(target, name, found);
}

std::string GetSlideTitleText(ppt::SlideBase& page, std::string_view default_text) {
  try {
    const ppt::Shapes& shapes = page.Shapes();
    if (!shapes.HasTitle()) return std::string(default_text);
    std::string text = shapes.Title()->TextFrame()->TextRange().TrimText().Text();
    if (!text.empty()) return text;
  } catch (const std::exception&) {
    // The default.
  }
  return std::string(default_text);
}

std::string GetSlideNavTitle(ppt::Slide& slide) {
  std::string fallback;
  try {
    fallback = "Slide " + std::to_string(slide.SlideIndex());
  } catch (const std::exception&) {
    // No index: no default text either.
  }
  std::string title = GetSlideTitleText(slide, fallback);
  try {
    const ppt::Tags& tags = slide.Tags();
    const int count = tags.Count();
    for (int i = 1; i <= count; ++i) {
      if (tags.Name(i) != plx::names::tag::kTessalyTitle) continue;
      std::string typed = tags.Value(i);
      if (!typed.empty() && typed != fallback) title = std::move(typed);
    }
  } catch (const std::exception&) {
    // The title so far.
  }
  return title;
}

}  // namespace ppt
