/*
 * Turns the fields embedded in text into the characters they currently show. UpdateFields walks a
 * page's shapes and their group items, and hands each text body that has fields to UpdateBody.
 * That splits the body into runs of equal fields, asks FieldText for each run's value and rewrites
 * only the runs whose characters differ. FieldText formats dates from the time passed in and works
 * out slide numbers from the kind of page; an empty result leaves the run alone.
 */
#include "platform/ppt/fields.h"

#include <array>
#include <cstdio>
#include <exception>

#include "platform/base/text.h"
#include "platform/ppt/text.h"

namespace ppt {

namespace {

constexpr std::array<const char*, 12> kMonths = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};
constexpr std::array<const char*, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};

// Pads with zeros up to width and never cuts: 5 at width 2 gives "05", while the default width of
// 1 adds nothing.
std::string Num(int v, int width = 1) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, v);
  return buf;
}

// Clamping keeps the table index valid: month 0 reads as January and 13 as December.
std::string Month(const plx::LocalDateTime& t) {
  return kMonths[static_cast<std::size_t>(std::clamp(t.month, 1, 12) - 1)];
}

std::string ShortDate(const plx::LocalDateTime& t) {
  return Num(t.month) + "/" + Num(t.day) + "/" + Num(t.year, 4);
}

// Hours 0 and 12 both leave remainder 0 and show as 12, so 0:05 is "12:05 AM" and 13:05 is "1:05
// PM".
std::string Clock12(const plx::LocalDateTime& t, bool seconds) {
  const int h = t.hour % 12 == 0 ? 12 : t.hour % 12;
  return Num(h) + ":" + Num(t.minute, 2) + (seconds ? ":" + Num(t.second, 2) : "") +
         (t.hour < 12 ? " AM" : " PM");
}

std::string Clock24(const plx::LocalDateTime& t, bool seconds) {
  return Num(t.hour) + ":" + Num(t.minute, 2) + (seconds ? ":" + Num(t.second, 2) : "");
}

// The slide's number, without the members' fault checks; nullopt for a slide
// that is not (or no longer) in its presentation.
std::optional<int> NumberOf(const Slide& slide) {
  const Presentation* p = slide.Parent();
  if (!p) return std::nullopt;
  try {
    // The index counts from zero, so the third slide shows 7 when the first slide number is 5.
    const auto& list = p->Slides().list();
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].get() == &slide) return static_cast<int>(i) + p->PageSetup().FirstSlideNumber;
  } catch (const std::exception&) {
    // A page setup that cannot be read leaves the field as it stands.
  }
  return std::nullopt;
}

// Fields run parallel to chars, one entry per character, with kFieldNone marking plain text. The
// two must have equal length again after every replacement.
void UpdateBody(TextBody& body, const SlideBase& page, const plx::LocalDateTime& now) {
  if (body.fields.empty()) return;
  // From the last field to the first, so that earlier positions stay put.
  std::size_t end = std::min(body.fields.size(), body.chars.size());
  while (end > 0) {
    // A copy, because the replacement below changes the vector it comes from.
    const TextField field = body.fields[end - 1];
    std::size_t begin = end - 1;
    while (begin > 0 && body.fields[begin - 1] == field) --begin;
    if (field.Type != kFieldNone) {
      if (const auto text = FieldText(field, page, now)) {
        const std::u16string shown = plx::Utf8ToUtf16(*text);
        if (body.chars.compare(begin, end - begin, shown) != 0) {
          const Font font = body.fonts[begin];
          body.Replace(begin, end - begin, shown, font);
          body.fields.resize(body.chars.size());  // Replace leaves none when all were the field
          // Marks the new characters as this field again, so the next update still finds them.
          // When "9" at position 6 becomes "10", entries 6 and 7 both get the field.
          std::fill_n(body.fields.begin() + static_cast<std::ptrdiff_t>(begin), shown.size(),
                      field);
        }
      }
    }
    end = begin;
  }
}

}  // namespace

std::string FormatDateField(int format, const plx::LocalDateTime& t) {
  const std::string month = Month(t);
  switch (format) {
    case 2:
      return std::string(kWeekdays[static_cast<std::size_t>(std::clamp(t.weekday, 0, 6))]) + ", " +
             month + " " + Num(t.day, 2) + ", " + Num(t.year, 4);
    case 3:
      return Num(t.day) + " " + month + " " + Num(t.year, 4);
    case 4:
      return month + " " + Num(t.day) + ", " + Num(t.year, 4);
    case 5:
      // Two-digit years keep their leading zero: 16 December 2005 gives "16-Dec-05".
      return Num(t.day) + "-" + month.substr(0, 3) + "-" + Num(t.year % 100, 2);
    case 6:
      return month + " " + Num(t.year % 100, 2);
    case 7:
      return month.substr(0, 3) + "-" + Num(t.year % 100, 2);
    case 8:
      return ShortDate(t) + " " + Clock12(t, false);
    case 9:
      return ShortDate(t) + " " + Clock12(t, true);
    case 10:
      return Clock24(t, false);
    case 11:
      return Clock24(t, true);
    case 12:
      return Clock12(t, false);
    case 13:
      return Clock12(t, true);
    default:
      return ShortDate(t);
  }
}

std::optional<std::string> FieldText(const TextField& field, const SlideBase& page,
                                     const plx::LocalDateTime& now) {
  if (field.Type == kFieldDateTime) return FormatDateField(field.Format, now);
  if (field.Type != kFieldSlideNumber) return std::nullopt;
  if (const auto* slide = dynamic_cast<const Slide*>(&page)) {
    if (const auto number = NumberOf(*slide)) return std::to_string(*number);
    return std::nullopt;
  }
  if (dynamic_cast<const Master*>(&page) || dynamic_cast<const CustomLayout*>(&page))
    return std::string("\u2039#\u203A");
  return std::nullopt;
}

bool HasFields(const Shape& shape) {
  if (const auto& frame = shape.text_frame_raw(); frame && !frame->body().fields.empty())
    return true;
  if (const Shapes* items = shape.group_items_raw())
    for (const auto& item : items->list())
      if (HasFields(*item)) return true;
  return false;
}

void UpdateFields(Shape& shape, const SlideBase& page, const plx::LocalDateTime& now) {
  if (const auto& frame = shape.text_frame_raw(); frame && !frame->body().fields.empty()) {
    // Kept so that Changed is called only when the characters really differ.
    const std::u16string before = frame->body().chars;
    UpdateBody(frame->body(), page, now);
    if (frame->body().chars != before) frame->Changed();
  }
  // Items get the same page and time, so a group agrees with the shapes around it at any depth.
  if (const Shapes* items = shape.group_items_raw())
    for (const auto& item : items->list()) UpdateFields(*item, page, now);
}

void UpdateFields(SlideBase& page, const plx::LocalDateTime& now) {
  for (const auto& shape : page.Shapes().list()) UpdateFields(*shape, page, now);
}

}  // namespace ppt
