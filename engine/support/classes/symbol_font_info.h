// cGetSymbolFontInfo: hands back the clipboard's rich text, in which the
// engine's symbol-font repair finds the font of a character it copied.
//
// The clipboard is that of the engine's presentation program (SetPPTInstance,
// tsy::Engine().application), reached through cCustomClipboard.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/com/com.h"

namespace tsy {

class cCustomClipboard;

class cGetSymbolFontInfo : public plx::ComObject {
 public:
  cGetSymbolFontInfo();
  ~cGetSymbolFontInfo() override;

  // The clipboard's "Rich Text Format" text (its bytes as ANSI text, closing
  // zero included), or "" when it holds none. HWnd owns the clipboard while
  // it is open, for the read only; it is closed on every path, and no error
  // reaches the caller.
  std::string GetSymbolFont(std::int32_t HWnd);

  static constexpr std::string_view kProgId = "TsyPPTConvXP.cGetSymbolFontInfo";
  static constexpr std::string_view kClsid = "{AA690C08-5EDB-4495-96C3-7394B439DBB6}";
  static constexpr std::string_view kIid = "{72389A31-7941-4A8C-8995-76FB5943CA63}";

 private:
  std::unique_ptr<cCustomClipboard> clipboard_;  // made at the first use
  std::int32_t richTextFormat_ = 0;
};

}  // namespace tsy
