/*
 * Prepares and measures text for the walk in shape_text.cpp. The grey marks must be set before
 * that walk counts runs, since a differing colour is what makes a tab or blank a run of its own.
 * For a bullet, the walk hangs it by the larger of the ruler indent and the measured width.
 * Failures differ: marking and ruler reads throw, while measuring and numbering swallow errors and
 * return an empty result.
 */
#include "engine/text/bullets.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "platform/base/scope.h"
#include "platform/base/text.h"
#include "platform/ppt/fonts.h"
#include "platform/ppt/numbering.h"

namespace tsy {

namespace {

void GreyOut(const ppt::TextRange& range, char16_t mark) {
  const int count = range.CountCharacters();
  // Narrowed to one byte, so a mark must be ASCII to match the range's text.
  const std::string text(1, static_cast<char>(mark));
  for (int i = 1; i <= count; ++i) {
    ppt::TextRange c = range.Characters(i, 1);
    if (c.Text() == text) c.ModifyFont([](ppt::Font& f) { f.Color.RGB = kGreyMark; });
  }
}

}  // namespace

void GreyOutTabs(const ppt::TextRange& range) { GreyOut(range, u'\t'); }
void GreyOutSpaces(const ppt::TextRange& range) { GreyOut(range, u' '); }

RulerMargins LoadRulerMargins(ppt::Shape& shape) {
  RulerMargins margins{};
  // Read through the const frame: reading lays nothing out again.
  const auto frame = shape.TextFrame();
  const ppt::Ruler& ruler = std::as_const(*frame).Ruler();
  for (std::size_t level = 0; level < margins.size(); ++level) {
    const float indent = static_cast<float>(
        std::abs(ruler.Levels[level].LeftMargin - ruler.Levels[level].FirstMargin));
    // Margins of 36 and 18 give 18; 20 and 15 give 5, raised to 9.
    margins[level] = indent >= kMinBulletIndent ? indent : kMinBulletIndent;
  }
  return margins;
}

std::optional<float> GetTextWidth(ppt::Application& app, const ppt::BulletFormat& bullet) {
  std::optional<float> width;
  try {
    auto presentation = app.ActivePresentation();
    ppt::Slides& slides = presentation->Slides();
    const ppt::SlidePtr scratch = slides.Add(slides.Count() + 1, ppt::ppLayoutBlank);
    // Declared after the slide is added, so it runs however measuring ends; a failed delete is
    // swallowed because this may run during unwinding.
    auto remove = plx::ScopeExit([&] {
      try {
        scratch->Delete();
      } catch (...) {
      }
    });
    const auto box = scratch->Shapes().AddTextbox(ppt::msoTextOrientationHorizontal, 0, 0, 100, 100);
    ppt::TextRange text = box->TextFrame()->TextRange();
    text.SetText(plx::Utf16ToUtf8(std::u16string(
        1, ppt::ShownBulletCharacter(bullet.Font.Name, static_cast<char16_t>(bullet.Character)))));
    try {
      text.ModifyFont([&](ppt::Font& f) {
        if (!bullet.Font.Name.empty()) f.Name = bullet.Font.Name;
        if (bullet.Font.Size > 0) f.Size = bullet.Font.Size;
        f.Bold = bullet.Font.Bold;
        f.Italic = bullet.Font.Italic;
      });
    } catch (...) {
      // Measured in the box's default font.
    }
    // Set last, so an earlier failure leaves nullopt.
    width = static_cast<float>(text.Characters(1, 1).BoundWidth());
  } catch (...) {
  }
  return width;
}

std::string ToRomanNumeral(long n) {
  if (n < 0) throw std::invalid_argument("ToRomanNumeral: a negative number has no numeral");
  return ppt::RomanNumeral(n);
}

std::string GetBulletNumberText(const ppt::BulletFormat& bullet) {
  try {
    return ppt::BulletNumberText(bullet.Style, bullet.Number);
  } catch (...) {
    // The walk draws no bullet for empty text.
    return {};
  }
}

}  // namespace tsy
