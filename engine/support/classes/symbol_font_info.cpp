/*
 * Fetches the clipboard's rich text in one guarded call: it registers the format, opens the
 * clipboard, reads and closes, and turns each failure it meets into an empty string.
 */
#include "engine/support/classes/symbol_font_info.h"

#include <exception>

#include "engine/support/classes/custom_clipboard.h"
#include "engine/support/publish_state.h"
#include "platform/base/scope.h"
#include "platform/base/trace.h"
#include "platform/com/error_info.h"

namespace tsy {
namespace {

plx::ClassRegistrar registrar{cGetSymbolFontInfo::kProgId, cGetSymbolFontInfo::kClsid,
                              [] { return std::make_shared<cGetSymbolFontInfo>(); }};

}  // namespace

// Both are defined here because the header only declares cCustomClipboard, and unique_ptr needs
// the full type to delete it.
cGetSymbolFontInfo::cGetSymbolFontInfo() = default;
cGetSymbolFontInfo::~cGetSymbolFontInfo() = default;

std::string cGetSymbolFontInfo::GetSymbolFont(std::int32_t HWnd) {
  std::string text;
  try {
    if (!clipboard_) clipboard_ = std::make_unique<cCustomClipboard>(Engine().application);
    richTextFormat_ = clipboard_->AddFormat(kRichTextFormatName);
    // Set up before the open, so ClipboardClose also runs after a failed open or an exception.
    const auto close = plx::ScopeExit([&] { clipboard_->ClipboardClose(); });
    if (!clipboard_->ClipboardOpen(HWnd)) {
      plx::TakeErrorInfo();  // handled here: the answer is ""
      return {};
    }
    if (richTextFormat_ != 0 && clipboard_->IsDataAvailableForFormat(richTextFormat_) &&
        !clipboard_->GetTextData(richTextFormat_, text)) {
      plx::TakeErrorInfo();
      text.clear();
    }
  } catch (const std::exception& e) {
    plx::Trace("GetSymbolFont: ", e.what());
    text.clear();
  }
  return text;
}

}  // namespace tsy
