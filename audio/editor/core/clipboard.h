// The editor's private clipboard format: a copied range crosses editor
// instances of one user as a short text on the desktop clipboard
// ("DravenkoWaveEditorClip,<channels>,<length>,<bits>,<rate>,ClipPointer:<n>,
// <clip folder>") plus two block-list files, InfoLeft.dat and InfoRight.dat,
// in the user's runtime folder. The files name files in the copying editor's
// work folder: its block files, which are never changed once written, and
// links it made there to the tracks the clip spans. No sample is copied
// (memory copies excepted). A paste in another editor links those files into
// its own work folder and reads them there (or, where it cannot link, reads
// every sample into memory at once), so the clip stays with it whatever the
// copying editor does afterwards.
//
// A paste trusts nothing it reads: the clip files are read only from this
// user's clip folder, and every file they name must be a regular file of this
// user directly in an editor work folder under this user's work-folder root;
// anything else refuses the paste.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "audio/store/channel_list.h"

namespace audio::editor {

class EditorSession;

inline constexpr std::string_view kClipTag = "DravenkoWaveEditorClip";
inline constexpr std::string_view kClipFileLeft = "InfoLeft.dat";
inline constexpr std::string_view kClipFileRight = "InfoRight.dat";

// The system clipboard's text (the window gives the desktop's clipboard).
class ClipboardText {
 public:
  virtual ~ClipboardText() = default;
  // nullopt when the clipboard holds no text.
  virtual std::optional<std::string> Text() const = 0;
  // Clears the clipboard and puts text on it.
  virtual void SetText(const std::string& text) = 0;
  virtual void Clear() = 0;
};

// A clipboard held in memory: the session's own when none is given (the
// editor program gives the desktop's).
class MemoryClipboard final : public ClipboardText {
 public:
  std::optional<std::string> Text() const override { return text_; }
  void SetText(const std::string& text) override { text_ = text; }
  void Clear() override { text_.reset(); }

 private:
  std::optional<std::string> text_;
};

// The clip files' folder: $XDG_RUNTIME_DIR/tessaly-plexivo, else
// tessaly-plexivo-<uid> in the temporary folder. Made (mode 0700) when
// missing; a folder of another user, or one others may write to, is refused.
std::filesystem::path ClipFolder();

// Copies the carriers' range: writes the clip files, keeps copies of the
// blocks in the clip buffers and puts the clip's text on the clipboard.
// ChannelMode 0 both channels, 1 left, 2 right. False after the message
// "Error Copying" (with the reason) when something could not be written.
bool CopyToClipboard(EditorSession& session, std::int32_t ChannelMode, std::int32_t Bits,
                     std::int32_t Freq, BlockCarrBuffClass& Left, BlockCarrBuffClass& Right);

// The clipboard's clip converted for the document into Left and Right
// (ChannelMode as the paste's WorkChn). False after a message when there is
// no valid clip, the rate differs and the author declines, or a file could
// not be read or is refused.
bool PasteFromClipboard(EditorSession& session, BlockCarrBuffClass& Left, BlockCarrBuffClass& Right,
                        std::int32_t ChannelMode);

// At close: clears the clipboard when it still holds this editor's clip and
// releases the clip buffers.
void ReleaseClipboardAtExit(EditorSession& session);

}  // namespace audio::editor
