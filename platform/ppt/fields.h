// Fields in text: the slide number and the date and time, shown as the page
// that holds the text has them.
#pragma once

#include <string>

#include "platform/base/clock.h"
#include "platform/ppt/ppt.h"

namespace ppt {

// A date and time in a PpDateTimeFormat (1 "12/16/2026" … 13 "4:35:07 PM";
// any other value as 1), in English, as the program shows them.
std::string FormatDateField(int format, const plx::LocalDateTime& t);

// What a field shows on a page: a slide's number on a slide (its position
// plus the first slide number less one), "‹#›" on a master or layout, the
// date in the field's format anywhere. Nullopt where the page gives no value
// (a slide number on a notes page or a slide no longer in its presentation):
// the field keeps its characters.
std::optional<std::string> FieldText(const TextField& field, const SlideBase& page,
                                     const plx::LocalDateTime& now);

// Whether the shape's text (or a group item's) holds a field.
bool HasFields(const Shape& shape);

// Sets the characters of every field in the shape (group items included) to
// what it shows on that page; the field keeps the first character's font.
void UpdateFields(Shape& shape, const SlideBase& page,
                  const plx::LocalDateTime& now = plx::DefaultClock().LocalNow());
// The same for every shape of the page.
void UpdateFields(SlideBase& page, const plx::LocalDateTime& now = plx::DefaultClock().LocalNow());

}  // namespace ppt
