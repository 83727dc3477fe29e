// Tags and slide titles: the few operations through which the dialogs and the
// engine read and write the authoring data kept in a presentation's tags.
//
// None of these raise. A member of the presentation model that fails is
// passed over: a read gives "" (or the default), a write reports false, and a
// condition that cannot be evaluated counts as not met.
#pragma once

#include <string>
#include <string_view>

#include "platform/ppt/ppt.h"

namespace ppt {

// Replaces the tag: deletes it and adds it again with the value (a tag is
// never changed in place). True when neither step failed.
bool SetTag(ppt::Presentation& target, std::string_view name, std::string_view value);
bool SetTag(ppt::SlideBase& target, std::string_view name, std::string_view value);
bool SetTag(ppt::Shape& target, std::string_view name, std::string_view value);

// The value of the tag of that name (any case); "" when there is none, its
// value is empty or the tags cannot be read. found, when given, is set to
// true when a tag of that name exists (even with an empty value) and is never
// set to false: the caller clears it first.
std::string GetTag(const ppt::Presentation& target, std::string_view name, bool* found = nullptr);
std::string GetTag(const ppt::SlideBase& target, std::string_view name, bool* found = nullptr);
std::string GetTag(const ppt::Shape& target, std::string_view name, bool* found = nullptr);

// The trimmed text of the page's title placeholder, or default_text when it
// has none, its text is blank or cannot be read.
std::string GetSlideTitleText(ppt::SlideBase& page, std::string_view default_text);

// The title the player's navigation shows for a slide: the slide's
// TESSALY_TITLE_TAG unless it is empty or the default "Slide <index>"; else
// its title text; else "Slide <index>".
std::string GetSlideNavTitle(ppt::Slide& slide);

}  // namespace ppt
