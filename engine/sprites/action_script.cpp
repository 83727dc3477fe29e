#include "engine/sprites/action_script.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "swfwriter/conversion_module.h"

namespace tsy {

namespace {

std::string Quoted(std::string_view text) { return rendivex::ScriptStringLiteral(std::string(text)); }

// The slide's position in the presentation now; nullopt when no slide has that id.
std::optional<int> SlideIndexById(ppt::Presentation* presentation, std::string_view idText) {
  if (!presentation) return std::nullopt;
  try {
    return presentation->Slides().FindBySlideID(plx::CLng(plx::Val(idText)))->SlideIndex();
  } catch (...) {
    return std::nullopt;
  }
}

// A whole number written in decimal digits only, as it goes into a script.
std::optional<std::string> WholeNumber(std::string_view text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return std::to_string(value);
}

std::string SlideCall(std::string_view number) {
  return "_root.pptHyperGotoSlide(" + std::string(number) + ");";
}

// A link to a slide of this presentation: the sub-address is
// "<slide id>,<slide number when linked>,<title>", or the id alone.
std::string SlideLinkScript(ppt::Presentation* presentation, const std::string& subAddress) {
  const std::size_t comma = plx::InStrU16(subAddress, ",");
  if (comma == 0) {
    const auto index = SlideIndexById(presentation, subAddress);
    return index ? SlideCall(std::to_string(*index)) : std::string();
  }
  if (const auto index = SlideIndexById(presentation, plx::LeftU16(subAddress, comma - 1)))
    return SlideCall(std::to_string(*index));
  // The slide is gone: the number the link recorded. Without a second comma
  // the length taken is the first comma's position + 1.
  const std::size_t second = plx::InStrU16(subAddress, ",", comma + 1);
  const std::size_t length = second == 0 ? comma + 1 : second - comma - 1;
  const auto number = WholeNumber(plx::MidU16(subAddress, comma + 1, length));
  return number ? SlideCall(*number) : std::string();
}

std::string HyperlinkScript(ppt::Presentation* presentation, const ppt::Hyperlink& link) {
  if (link.Address.empty()) return SlideLinkScript(presentation, link.SubAddress);
  if (plx::InStrU16(link.Address, "mailto:") > 0)
    return "_root.pptHyperMailto(" + Quoted(plx::MidU16(link.Address, 8)) + ");";
  std::string address = link.Address;
  if (!link.SubAddress.empty()) address += "#" + link.SubAddress;
  std::string script = "_root.pptHyperUrl(" + Quoted(address) + ");";
  plx::Trace("GetActionScript: Hyperlink - " + script);
  return script;
}

std::string ScriptOf(const ppt::ActionSetting& action, ppt::Presentation* presentation) {
  switch (action.Action) {
    case ppt::ppActionNextSlide:
      return "_root.pptHyperGotoNextSlide();";
    case ppt::ppActionPreviousSlide:
      return "_root.pptHyperGotoPreviousSlide();";
    case ppt::ppActionFirstSlide:
      return "_root.pptHyperGotoFirstSlide();";
    case ppt::ppActionLastSlide:
      return "_root.pptHyperGotoLastSlide();";
    case ppt::ppActionHyperlink:
      return HyperlinkScript(presentation, action.Hyperlink);
    case ppt::ppActionMixed:
      return "Mixed";
    default:
      return {};
  }
}

ppt::Presentation* PresentationOf(const ppt::Shape& shape) {
  ppt::SlideBase* page = shape.Parent();
  return page ? page->Parent() : nullptr;
}

}  // namespace

std::string GetActionScript(ppt::Shape& shape) {
  try {
    return ScriptOf(shape.ActionSettings(ppt::ppMouseClick), PresentationOf(shape));
  } catch (...) {
    return {};
  }
}

std::string GetActionScript(const ppt::TextRange& range) {
  try {
    const auto frame = range.frame();
    ppt::Presentation* presentation =
        frame && frame->shape() ? PresentationOf(*frame->shape()) : nullptr;
    return ScriptOf(range.ActionSettings(ppt::ppMouseClick), presentation);
  } catch (...) {
    return {};
  }
}

// The first paragraph ending after the position (else the last), found by
// halving: the text builder asks for every line of a shape.
int GetParagraphOfCharacter(ppt::Shape& shape, int position) {
  const ppt::TextRange text = shape.TextFrame()->TextRange();
  int low = 1, high = text.CountParagraphs();
  while (low < high) {
    const int middle = low + (high - low) / 2;
    const ppt::TextRange paragraph = text.Paragraphs(middle);
    if (paragraph.Start() + paragraph.Length() > position) high = middle;
    else low = middle + 1;
  }
  return high;
}

}  // namespace tsy
