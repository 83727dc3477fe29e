// The desktop's clipboard as the editor's clipboard text: Copy and Cut put
// the clip's text there and Paste reads it, so a clip crosses from one
// editor program to another (on X11 the copying program hands the text over
// while it runs).
#pragma once

#include "audio/editor/core/clipboard.h"

namespace audio::editor {

class DesktopClipboard final : public ClipboardText {
 public:
  std::optional<std::string> Text() const override;
  void SetText(const std::string& text) override;
  void Clear() override;
};

}  // namespace audio::editor
