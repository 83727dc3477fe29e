/*
 * Gives programs a Windows-style view of the presentation program's clipboard: numbered formats,
 * memory blocks, text and file lists. Formats come from two sources, the copied text, shapes or
 * picture and the raw bytes put there by format number; raw bytes win when both offer the same
 * format. Block reads and writes need the clipboard opened first under an owner number, which is
 * kept both here and in the shared clipboard. Listing formats opens it for the moment when needed,
 * and plain text can be read without opening. Blocks handed out as handles are copies kept in this
 * object.
 */
#include "engine/support/classes/custom_clipboard.h"

#include <algorithm>
#include <array>
#include <exception>

#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/com/error_info.h"

namespace tsy {
namespace {

// Size of the fixed header before the names: a 4-byte offset, two 4-byte drop coordinates and two
// 4-byte flags.
constexpr std::size_t kFileListHeader = 20;
constexpr std::size_t kMaxPathCharacters = 259;  // a 260-character buffer with its closing zero
constexpr std::size_t kMaxFormatNameCharacters = 254;
constexpr std::uint32_t kFirstRegisteredFormat = 0xC000;

// Does no bounds check: the caller must make sure that four bytes follow at. The cast to unsigned
// char keeps bytes from 0x80 up from being sign-extended into the higher bits.
std::uint32_t ReadLe32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i)
    v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return v;
}

void AppendLe32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Names end with a zero and an empty name ends the list, so "a\0b\0\0" gives a and b. A last name
// without its zero runs to the end of the data. An overlong name is cut in the result, but skipped
// in full, so the next one still starts at the right place.
std::vector<std::string> AnsiPaths(std::string_view names) {
  std::vector<std::string> out;
  while (!names.empty() && names.front() != '\0') {
    const std::size_t end = std::min(names.find('\0'), names.size());
    out.push_back(plx::FromAnsi(names.substr(0, std::min(end, kMaxPathCharacters))));
    names.remove_prefix(std::min(end + 1, names.size()));
  }
  return out;
}

// Same list layout as AnsiPaths, in two-byte units with the low byte first. An odd byte at the end
// is ignored.
std::vector<std::string> WidePaths(std::string_view names) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < names.size(); i += 2)
    units += static_cast<char16_t>(static_cast<unsigned char>(names[i]) |
                                   (static_cast<unsigned char>(names[i + 1]) << 8));
  std::vector<std::string> out;
  std::u16string_view rest = units;
  while (!rest.empty() && rest.front() != u'\0') {
    const std::size_t end = std::min(rest.find(u'\0'), rest.size());
    out.push_back(plx::Utf16ToUtf8(rest.substr(0, std::min(end, kMaxPathCharacters))));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return out;
}

// ---- What the presentation program left on the clipboard ------------------------------

// Its plain text: copied text, or the text of one copied shape.
std::optional<std::string> ModelText(const ppt::Clipboard& cb) {
  if (cb.text) return plx::Utf16ToUtf8(cb.text->chars);
  if (cb.shapes.size() == 1 && cb.shapes[0]->has_text_raw())
    return plx::Utf16ToUtf8(cb.shapes[0]->TextFrame()->body().chars);
  return std::nullopt;
}

// The pointer leads into cb.raw, so it must not be kept across a change to that list.
const std::string* RawData(const ppt::Clipboard& cb, std::uint32_t id) {
  for (const auto& [format, bytes] : cb.raw)
    if (format == id) return &bytes;
  return nullptr;
}

// Replacing in place keeps one entry per format and leaves its position in the enumeration
// unchanged.
void PutRaw(ppt::Clipboard& cb, std::uint32_t id, std::string bytes) {
  for (auto& [format, old] : cb.raw)
    if (format == id) {
      old = std::move(bytes);
      return;
    }
  cb.raw.emplace_back(id, std::move(bytes));
}

// The formats on the clipboard in the order a program enumerates them.
std::vector<std::uint32_t> FormatsOn(ppt::Clipboard& cb) {
  std::vector<std::uint32_t> ids;
  // Drops zero and repeated ids, so a format offered by both sources keeps its first position.
  const auto add = [&](std::uint32_t id) {
    if (id != 0 && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  };
  try {
    if (cb.RichText()) add(cb.RegisterFormat(kRichTextFormatName));
    if (ModelText(cb)) {
      add(kClipboardUnicodeText);
      add(kClipboardText);
    }
  } catch (const std::exception& e) {
    // A failure here costs just the text formats not yet added; the picture and raw formats below
    // are still listed.
    plx::Trace("cCustomClipboard: the copied text cannot be read: ", e.what());
  }
  if (cb.picture || !cb.shapes.empty()) add(kClipboardEnhancedMetafile);
  for (const auto& entry : cb.raw) add(entry.first);
  return ids;
}

// The memory block of a format: bytes put there, else the program's own
// flavour with its closing zero; nullopt for none (or a handle-only format).
std::optional<std::string> DataOf(ppt::Clipboard& cb, std::uint32_t id) {
  // Checked before the program's own flavours, so that data put there by number overrides them.
  if (const std::string* bytes = RawData(cb, id)) return *bytes;
  if (id == cb.RegisterFormat(kRichTextFormatName)) {
    if (auto rtf = cb.RichText()) return *rtf + '\0';
    return std::nullopt;
  }
  const auto text = ModelText(cb);
  if (!text) return std::nullopt;
  if (id == kClipboardText) return plx::ToAnsi(*text) + '\0';
  if (id == kClipboardUnicodeText) {
    std::string out;
    // The appended zero unit goes through the same loop and becomes two zero bytes: "A" gives 41
    // 00 00 00.
    for (const char16_t unit : plx::Utf8ToUtf16(*text) + u'\0') {
      out += static_cast<char>(unit & 0xFF);
      out += static_cast<char>(unit >> 8);
    }
    return out;
  }
  return std::nullopt;
}

// The plain text as the program's text service gives it: Unicode text put
// there, else ANSI text put there, else the presentation program's text.
std::string PlainText(const ppt::Clipboard& cb) {
  if (const std::string* wide = RawData(cb, kClipboardUnicodeText)) {
    std::u16string units;
    // Reads whole units up to the first zero, so bytes behind the terminator do not reach the
    // text.
    for (std::size_t i = 0; i + 1 < wide->size(); i += 2) {
      const auto unit = static_cast<char16_t>(static_cast<unsigned char>((*wide)[i]) |
                                              (static_cast<unsigned char>((*wide)[i + 1]) << 8));
      if (unit == u'\0') break;
      units += unit;
    }
    return plx::Utf16ToUtf8(units);
  }
  if (const std::string* ansi = RawData(cb, kClipboardText))
    return plx::FromAnsi(std::string_view(*ansi).substr(0, ansi->find('\0')));
  return ModelText(cb).value_or("");
}

}  // namespace

// Builds the block that ParseFileListBlock reads. The wide flag stays 0, marking the names as
// ANSI. The path "a" gives 20 header bytes, two for the name with its zero and one closing zero,
// 23 in all.
std::string FileListBlock(const std::vector<std::string>& paths) {
  std::string block;
  AppendLe32(block, kFileListHeader);                // offset of the names
  for (int i = 0; i < 4; ++i) AppendLe32(block, 0);  // drop point x, y; non-client; wide
  for (const std::string& path : paths) {
    block += plx::ToAnsi(path);
    block += '\0';
  }
  block += '\0';
  return block;
}

std::vector<std::string> ParseFileListBlock(std::string_view block) {
  if (block.size() < kFileListHeader) return {};
  // The size check above covers both header reads, as the last one takes bytes 16 to 19.
  const std::uint32_t offset = ReadLe32(block, 0);
  const bool wide = ReadLe32(block, 16) != 0;
  // An offset below 20 would point into the header and one past the end would make substr throw.
  // An offset equal to the size passes and yields an empty list.
  if (offset < kFileListHeader || offset > block.size()) return {};
  const std::string_view names = block.substr(offset);
  return wide ? WidePaths(names) : AnsiPaths(names);
}

cCustomClipboard::cCustomClipboard(std::shared_ptr<ppt::Application> application)
    : application_(std::move(application)) {}

cCustomClipboard::~cCustomClipboard() { ClipboardClose(); }

ppt::Clipboard* cCustomClipboard::clipboard() const {
  return application_ ? &application_->Clipboard() : nullptr;
}

// The local flag alone is not enough: the shared clipboard must still name this object's owner
// number, as it may have been released or taken since.
bool cCustomClipboard::HoldsOpen() const {
  const ppt::Clipboard* cb = clipboard();
  return open_ && cb != nullptr && cb->open_by == owner_;
}

bool cCustomClipboard::RequireOpen() {
  if (HoldsOpen()) return true;
  plx::RaiseError(kErrClipboardNotOpen, std::string(kSource),
                  "Attempt to access the clipboard when clipboard not Open.");
  return false;
}

// Opening again under the same owner number succeeds. When another owner holds the clipboard, the
// error is raised before this object's own state is touched.
bool cCustomClipboard::ClipboardOpen(std::int32_t hWndOwner) {
  ppt::Clipboard* cb = clipboard();
  if (cb == nullptr || (cb->open_by && *cb->open_by != hWndOwner)) {
    plx::RaiseError(kErrClipboardCannotOpen, std::string(kSource), "Unable to Open Clipboard.");
    return false;
  }
  cb->open_by = hWndOwner;
  open_ = true;
  owner_ = hWndOwner;
  return true;
}

// Releases the shared mark just when it is still ours, so closing cannot release another owner's
// hold. The local state is reset in either case, which makes repeated calls harmless.
void cCustomClipboard::ClipboardClose() {
  if (HoldsOpen()) clipboard()->open_by.reset();
  open_ = false;
  owner_ = 0;
}

std::int32_t cCustomClipboard::AddFormat(std::string_view sName) {
  ppt::Clipboard* cb = clipboard();
  // The round trip through ANSI reduces the name to characters the code page can carry before it
  // is registered. Ids below the registered range are reported as 0.
  const std::uint32_t id =
      cb != nullptr ? cb->RegisterFormat(plx::FromAnsi(plx::ToAnsi(sName))) : 0;
  return id >= kFirstRegisteredFormat ? static_cast<std::int32_t>(id) : 0;
}

int cCustomClipboard::FormatCount() const {
  ppt::Clipboard* cb = clipboard();
  return cb != nullptr ? static_cast<int>(FormatsOn(*cb).size()) : 0;
}

// Takes a snapshot of the formats into ids_ and names_, which run in parallel and serve the
// GetCurrent calls and HasCurrentFormat until the next snapshot. A clipboard already held stays
// open and hWndOwner is then unused; otherwise it is opened just for the listing.
std::int32_t cCustomClipboard::GetCurrentFormats(std::int32_t hWndOwner) {
  ids_.clear();
  names_.clear();
  const bool held = HoldsOpen();
  if (!held && !ClipboardOpen(hWndOwner)) {
    plx::TakeErrorInfo();  // enumerating a clipboard held elsewhere finds nothing
    return 0;
  }
  for (const std::uint32_t id : FormatsOn(*clipboard())) {
    ids_.push_back(static_cast<std::int32_t>(id));
    names_.push_back(FormatName(static_cast<std::int32_t>(id)));
  }
  if (!held) ClipboardClose();
  return static_cast<std::int32_t>(ids_.size());
}

// Positions count from 1: index 1 reads ids_[0], and an index outside the snapshot gives 0.
std::int32_t cCustomClipboard::GetCurrentFormatID(std::int32_t index) const {
  if (index < 1 || static_cast<std::size_t>(index) > ids_.size()) return 0;
  return ids_[static_cast<std::size_t>(index) - 1];
}

std::string cCustomClipboard::GetCurrentFormatName(std::int32_t index) const {
  if (index < 1 || static_cast<std::size_t>(index) > names_.size()) return {};
  return names_[static_cast<std::size_t>(index) - 1];
}

bool cCustomClipboard::HasCurrentFormat(std::int32_t id) const {
  return std::find(ids_.begin(), ids_.end(), id) != ids_.end();
}

std::string cCustomClipboard::FormatName(std::int32_t id) const {
  // Indexed by format number, so the order and the blank entries must stay: 1 is "Text", 13 "Text
  // (Unicode)" and 15 "File List". Numbers from 18 up are looked up in the clipboard's registered
  // names.
  static constexpr std::array<std::string_view, 18> kStandard = {
      "",
      "Text",
      "Bitmap Picture",
      "Meta-File Picture",
      "Microsoft Symbolic Link (SYLK) data.",
      "Software Arts' Data Interchange information.",
      "",
      "Text (OEM)",
      "DIB Bitmap Picture",
      "Colour Palette",
      "Pen Data",
      "RIFF Audio data",
      "Wave File",
      "Text (Unicode)",
      "Enhanced Meta-File Picture",
      "File List",
      "",
      "",
  };
  if (id >= 0 && static_cast<std::size_t>(id) < kStandard.size())
    return std::string(kStandard[static_cast<std::size_t>(id)]);
  const ppt::Clipboard* cb = clipboard();
  if (cb == nullptr || id < 0) return {};
  return plx::LeftU16(cb->RegisteredFormatName(static_cast<std::uint32_t>(id)),
                      kMaxFormatNameCharacters);
}

// Renews the snapshot as a side effect, then returns the first exact, case-sensitive match.
std::int32_t cCustomClipboard::FormatIDForName(std::int32_t hWndOwner, std::string_view name) {
  GetCurrentFormats(hWndOwner);
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return ids_[i];
  return 0;
}

bool cCustomClipboard::IsDataAvailableForFormatName(std::int32_t hWndOwner, std::string_view name) {
  const std::int32_t id = FormatIDForName(hWndOwner, name);
  return id > 0 && IsDataAvailableForFormat(id);
}

// Looks at the clipboard as it is now and needs no opening, whereas HasCurrentFormat answers from
// the last snapshot.
bool cCustomClipboard::IsDataAvailableForFormat(std::int32_t id) const {
  ppt::Clipboard* cb = clipboard();
  if (cb == nullptr || id <= 0) return false;
  const auto ids = FormatsOn(*cb);
  return std::find(ids.begin(), ids.end(), static_cast<std::uint32_t>(id)) != ids.end();
}

// Common path of the block reads. A clipboard that is not open raises the error, while a bad id or
// a format without data just gives nullopt.
std::optional<std::string> cCustomClipboard::Read(std::int32_t id) {
  if (!RequireOpen() || id <= 0) return std::nullopt;
  try {
    return DataOf(*clipboard(), static_cast<std::uint32_t>(id));
  } catch (const std::exception& e) {
    plx::Trace("cCustomClipboard: ", e.what());
    return std::nullopt;
  }
}

std::int32_t cCustomClipboard::GetClipboardMemoryHandle(std::int32_t id) {
  auto bytes = Read(id);
  if (!bytes) return 0;
  // A handle is the block's position counted from 1, leaving 0 for no data. Each format keeps its
  // handle: the first one read gets 1, the next 2, and reading the first again refreshes block 1
  // and returns 1.
  auto [at, added] = handleOf_.try_emplace(id, static_cast<std::int32_t>(blocks_.size() + 1));
  if (added) blocks_.emplace_back();
  blocks_[static_cast<std::size_t>(at->second) - 1] = std::move(*bytes);
  return at->second;
}

bool cCustomClipboard::GetBinaryData(std::int32_t id, std::string& bytes) {
  bytes.clear();
  auto data = Read(id);
  if (!data) return false;
  bytes = std::move(*data);
  // A block that exists but has no bytes is reported as false, just like a missing one.
  return !bytes.empty();
}

bool cCustomClipboard::SetBinaryData(std::int32_t id, const std::string& bytes) {
  if (!RequireOpen()) return false;
  if (id <= 0 || bytes.empty()) return false;
  PutRaw(*clipboard(), static_cast<std::uint32_t>(id), bytes);
  return true;
}

bool cCustomClipboard::SetClipboardMemoryHandle(std::int32_t id, std::int32_t handle) {
  if (!RequireOpen()) return false;
  if (id <= 0 || handle < 1 || static_cast<std::size_t>(handle) > blocks_.size()) return false;
  // Puts a copy on the clipboard, so the handle stays usable and later refreshes of the block do
  // not alter what was put there.
  PutRaw(*clipboard(), static_cast<std::uint32_t>(id),
         blocks_[static_cast<std::size_t>(handle) - 1]);
  return true;
}

bool cCustomClipboard::GetTextData(std::int32_t id, std::string& text) {
  if (id == kClipboardText || id == kClipboardUnicodeText) {
    const bool held = HoldsOpen();
    // Saved first because ClipboardClose sets owner_ to 0, and the reopening below needs the
    // number. The two text formats return true even when there is no text; other formats go
    // through Read and need an open clipboard.
    const std::int32_t owner = owner_;
    if (held) ClipboardClose();
    const ppt::Clipboard* cb = clipboard();
    text = cb != nullptr ? PlainText(*cb) : std::string();
    if (held) ClipboardOpen(owner);
    return true;
  }
  std::string bytes;
  if (!GetBinaryData(id, bytes)) return false;
  text = plx::FromAnsi(bytes);
  return true;
}

bool cCustomClipboard::SetTextData(std::int32_t id, std::string_view text) {
  // Checked here because the added closing zero would carry an empty text past the empty test in
  // SetBinaryData.
  if (text.empty()) return false;
  return SetBinaryData(id, plx::ToAnsi(text) + '\0');
}

bool cCustomClipboard::GetFileList(std::vector<std::string>& paths, std::int32_t& count) {
  paths.clear();
  count = 0;
  std::string block;
  if (!GetBinaryData(kClipboardFileList, block)) return false;
  // A block that cannot be parsed gives no paths, yet the call returns true; count tells the cases
  // apart from a filled list.
  paths = ParseFileListBlock(block);
  count = static_cast<std::int32_t>(paths.size());
  return true;
}

bool cCustomClipboard::SetFileList(const std::vector<std::string>& paths) {
  // An empty list still makes a block of 21 bytes, so it is stored and not refused as empty.
  return SetBinaryData(kClipboardFileList, FileListBlock(paths));
}

void cCustomClipboard::ClearClipboard() {
  if (RequireOpen()) clipboard()->Clear();
}

}  // namespace tsy
