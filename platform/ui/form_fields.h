// A form's text field written once: its name, its caption and its limit. The
// model holds the rule and applies it in its setter, so tests without a
// screen see the limit; the view mirrors it on the widget through the form
// binder (platform/ui/qt/form_fields.h) and shows the caption translated.
//
//   static constexpr plx::ui::TextRule kTitle{PLX_FIELD("title", "Title:"), 255};
//   void SetTitle(std::string typed) { title = kTitle.Apply(typed); }
#pragma once

#include <string>
#include <string_view>

// A rule's name and caption, the caption marked for the translation tools:
// lupdate reads PLX_FIELD as QT_TRANSLATE_NOOP (the name is the caption's
// translation context, in which the form binder looks it up), so every
// rule's caption is extracted where the rule is written. A rule without a
// caption is written without it.
#define PLX_FIELD(name, caption) name, caption

namespace plx::ui {

struct TextRule {
  std::string_view name;     // the field's name (the widget's object name)
  std::string_view caption;  // untranslated, exactly as the dialog shows it;
                             // translated in the context `name`
  int maxLength = 0;         // in UTF-16 units, as the widget counts; 0: none
  // What a typed text keeps (digits only, blanks made "_", ...); null: all.
  std::string (*keep)(std::string_view typed) = nullptr;

  // The text the field holds after the author typed `typed`: `keep` first,
  // then cut to maxLength without splitting a character.
  std::string Apply(std::string_view typed) const;
};

}  // namespace plx::ui
