// cCustomClipboard: the clipboard reached directly, private to the engine:
// registered formats, the formats on the clipboard, raw bytes, ANSI text and
// file lists.
//
// The clipboard is the presentation model's one clipboard (ppt::Clipboard) of
// the application handed in. What the presentation program copied is there
// under the formats a program sees: its rich text as "Rich Text Format"
// (registered), its plain text as 13 (Unicode text) and 1 (text), a picture
// or copied shapes as 14 (enhanced metafile: a handle, not bytes); bytes put
// there by SetBinaryData and its kind are kept by format id next to them.
//
// Errors are raised as the class did: the number, the source
// "TsyPPTConvXP.cCustomClipboard" and the description are left for
// plx::TakeErrorInfo, and the member returns its failure value (False, 0).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/hresult.h"
#include "platform/ppt/ppt.h"

namespace tsy {

// Standard clipboard format numbers used here.
inline constexpr std::int32_t kClipboardText = 1;
inline constexpr std::int32_t kClipboardUnicodeText = 13;
inline constexpr std::int32_t kClipboardEnhancedMetafile = 14;
inline constexpr std::int32_t kClipboardFileList = 15;
inline constexpr std::string_view kRichTextFormatName = "Rich Text Format";

// The errors the class raises.
inline constexpr plx::HRESULT kErrClipboardNotOpen = plx::ObjectError(1570);     // 0x80040622
inline constexpr plx::HRESULT kErrClipboardCannotOpen = plx::ObjectError(1571);  // 0x80040623

// The file-list block of format 15: a 20-byte header (offset of the names 20,
// drop point 0, 0, non-client flag 0, wide flag 0), each path in ANSI with a
// zero byte, then one more zero byte.
std::string FileListBlock(const std::vector<std::string>& paths);
// The paths of a file-list block (ANSI or, with the wide flag, UTF-16), each
// cut to 259 characters, as UTF-8. The block is untrusted: every offset is
// checked, and a block too short for its header gives no paths.
std::vector<std::string> ParseFileListBlock(std::string_view block);

class cCustomClipboard {
 public:
  // The clipboard of that application; without one nothing can be opened and
  // no format is on the clipboard.
  explicit cCustomClipboard(std::shared_ptr<ppt::Application> application);
  // Closes the clipboard when this object holds it open.
  ~cCustomClipboard();
  cCustomClipboard(const cCustomClipboard&) = delete;
  cCustomClipboard& operator=(const cCustomClipboard&) = delete;

  // Registers the name (the same id for the same name, any case); the id
  // (from 0xC000), or 0 when it cannot be registered.
  std::int32_t AddFormat(std::string_view sName);
  // The number of formats on the clipboard now.
  int FormatCount() const;
  // Enumerates the formats on the clipboard in order, with their names, for
  // the members below; opens the clipboard for the owner unless this object
  // holds it open, and closes it again. The count; 0 when it cannot be opened.
  std::int32_t GetCurrentFormats(std::int32_t hWndOwner);
  // From the last enumeration, 1-based; 0 and "" outside it.
  std::int32_t GetCurrentFormatID(std::int32_t index) const;
  std::string GetCurrentFormatName(std::int32_t index) const;
  bool HasCurrentFormat(std::int32_t id) const;
  // "Text", "Bitmap Picture" … for the standard formats ("" for 6, 16, 17),
  // the registered name for a registered format, else "".
  std::string FormatName(std::int32_t id) const;
  // Enumerates again; the id of the first format named exactly so, else 0.
  std::int32_t FormatIDForName(std::int32_t hWndOwner, std::string_view name);
  bool IsDataAvailableForFormatName(std::int32_t hWndOwner, std::string_view name);
  bool IsDataAvailableForFormat(std::int32_t id) const;

  // Needs the clipboard open (else error 1570 and the failure value).
  // The format's bytes; false when it holds none (or no memory block).
  bool GetBinaryData(std::int32_t id, std::string& bytes);
  // A handle to the format's bytes as they are now, or 0.
  std::int32_t GetClipboardMemoryHandle(std::int32_t id);
  // Puts bytes on the clipboard under the id; false for no bytes.
  bool SetBinaryData(std::int32_t id, const std::string& bytes);
  // Puts the bytes of a handle from GetClipboardMemoryHandle under the id.
  bool SetClipboardMemoryHandle(std::int32_t id, std::int32_t handle);
  // Formats 1 and 13: the clipboard's plain text, read as the program's text
  // service reads it (this object's hold is let go and taken again). Others:
  // the format's bytes as ANSI text, closing zero bytes included.
  bool GetTextData(std::int32_t id, std::string& text);
  // The text in ANSI with a closing zero byte; false for an empty text.
  bool SetTextData(std::int32_t id, std::string_view text);
  bool GetFileList(std::vector<std::string>& paths, std::int32_t& count);
  bool SetFileList(const std::vector<std::string>& paths);
  void ClearClipboard();

  // Opens the clipboard for the window: false (error 1571) while another
  // window holds it.
  bool ClipboardOpen(std::int32_t hWndOwner);
  // Closes it when this object opened it.
  void ClipboardClose();

  static constexpr std::string_view kSource = "TsyPPTConvXP.cCustomClipboard";

 private:
  ppt::Clipboard* clipboard() const;
  bool HoldsOpen() const;
  bool RequireOpen();
  std::optional<std::string> Read(std::int32_t id);

  std::shared_ptr<ppt::Application> application_;
  bool open_ = false;
  std::int32_t owner_ = 0;
  std::vector<std::int32_t> ids_;
  std::vector<std::string> names_;
  // Bytes handed out by GetClipboardMemoryHandle: handle n is entry n - 1.
  std::vector<std::string> blocks_;
  std::map<std::int32_t, std::int32_t> handleOf_;  // format id -> handle
};

}  // namespace tsy
