#include "platform/ui/form_fields.h"

#include "platform/base/text.h"

namespace plx::ui {

std::string TextRule::Apply(std::string_view typed) const {
  std::string text = keep ? keep(typed) : std::string(typed);
  if (maxLength <= 0) return text;
  std::u16string units = Utf8ToUtf16(text);
  if (units.size() <= static_cast<std::size_t>(maxLength)) return text;
  std::size_t cut = static_cast<std::size_t>(maxLength);
  // A pair of surrogates is one character: keep both or neither.
  if (units[cut - 1] >= 0xD800 && units[cut - 1] <= 0xDBFF) --cut;
  units.resize(cut);
  return Utf16ToUtf8(units);
}

}  // namespace plx::ui
