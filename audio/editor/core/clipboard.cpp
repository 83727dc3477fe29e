/*
 * Moves a range of audio between editors through a short clipboard text and two block-list files.
 * A copy keeps file-backed block records in the session's ClipState, writes their flat lists to
 * the clip folder and then sets the text, which carries a clip number. A paste compares that
 * number with the one in ClipState: on a match it uses the buffers already held, otherwise it
 * reads the clip files, checks the files they name and links them into its own work folder. Pasted
 * records are copies, so the clip stays available for another paste. Failures inside copy and
 * paste travel as exceptions to one handler each, which shows the reason.
 */
#include "audio/editor/core/clipboard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/editor/core/channel_pieces.h"
#include "audio/editor/core/session.h"
#include "audio/store/block_list_array.h"
#include "audio/store/samples.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/ui/prompter.h"

namespace audio::editor {

namespace fs = std::filesystem;

namespace {

// 64 MiB, the size limit handed to the reader of a clip file; at four bytes a value that is
// 16,777,216 values.
constexpr std::uint64_t kMostClipFileBytes = 64u << 20;

void Message(EditorSession& session, const std::string& text, const std::string& caption) {
  plx::MessageBoxRequest r;
  r.text = text;
  r.caption = caption;
  session.Prompter().MessageBox(r);
}

// The clip folder as it must be: a real folder of this user that nobody
// else may write to. Made when missing.
plx::Status CheckClipFolder(const fs::path& folder, bool make) {
  struct stat st {};
  // lstat does not follow a symbolic link, so a link in the folder's place fails the S_ISDIR test
  // below even when it points to a real folder.
  if (::lstat(folder.c_str(), &st) != 0) {
    if (!make || errno != ENOENT) return plx::Failure{"no clip folder " + folder.string()};
    // EEXIST is accepted because another editor may make the folder between the two calls. The
    // second lstat then fills st, so a folder found that way passes through the same owner and
    // mode tests.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
      return plx::Failure{"cannot make the clip folder " + folder.string() + ": " +
                          std::strerror(errno)};
    if (::lstat(folder.c_str(), &st) != 0) return plx::Failure{"no clip folder " + folder.string()};
  }
  // The mask 022 is the write bit of group and others: mode 0755 passes, 0775 is refused.
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 022) != 0)
    return plx::Failure{"the clip folder " + folder.string() +
                        " is not a private folder of this user"};
  return {};
}

// Writes each value as four bytes, lowest first, whatever the machine's own byte order: 258
// becomes 02 01 00 00. ReadArrayFile puts them together in the same order.
std::string ArrayBytes(const BlockListArray& array) {
  std::string out;
  out.reserve(array.size() * 4);
  for (std::int32_t v : array) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
  }
  return out;
}

plx::Result<BlockListArray> ReadArrayFile(const fs::path& file) {
  const std::optional<std::string> bytes = plx::ReadFileBytes(file, kMostClipFileBytes);
  if (!bytes) return plx::Failure{"cannot read " + file.string()};
  auto at = [&](std::size_t i) {
    std::uint32_t u = 0;
    for (int k = 0; k < 4; ++k)
      u |= static_cast<std::uint32_t>(static_cast<unsigned char>((*bytes)[i * 4 + k])) << (8 * k);
    return static_cast<std::int32_t>(u);
  };
  if (bytes->size() < 4) return plx::Failure{file.string() + " holds no block list"};
  // The first value is the index of the last value, not a count. A file of four values starts with
  // 3 and has 16 bytes; if it started with 4 it would need five values and be refused. Bytes
  // beyond the last value are ignored.
  const std::int32_t last = at(0);
  // The sum is made in 64 bits, so that the largest 32-bit index cannot overflow when 1 is added.
  if (last < 0 || static_cast<std::uint64_t>(last) + 1 > bytes->size() / 4)
    return plx::Failure{file.string() + " is cut short"};
  BlockListArray array(static_cast<std::size_t>(last) + 1);
  for (std::size_t i = 0; i < array.size(); ++i) array[i] = at(i);
  return array;
}

// A file an editor of this user keeps: "tm<n>.<ext>" directly in a work
// folder "fm??????" directly under the work-folder root, a regular file of
// this user (no symbolic link on the way).
bool IsWorkFolderFile(const fs::path& file, const fs::path& root) {
  // A path with ".." or a doubled separator differs from its normal form and is refused, so the
  // parent comparison below works on the plain text of the path.
  if (!file.is_absolute() || file != file.lexically_normal()) return false;
  const fs::path folder = file.parent_path();
  if (folder.parent_path() != root) return false;
  static const std::regex folderName("fm[A-Za-z0-9]{6}");
  static const std::regex fileName("tm[0-9]+\\.[A-Za-z0-9]+");
  // regex_match must cover the whole name: fmAb12Z9/tm7.wav passes, while a longer folder name or
  // a second extension does not.
  if (!std::regex_match(folder.filename().string(), folderName) ||
      !std::regex_match(file.filename().string(), fileName))
    return false;
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
    return false;
  if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid())
    return false;
  return true;
}

// The files a pasted clip names, linked into this editor's work folder
// (by their name in the copying editor's): the clip's blocks read them there,
// whatever that editor does with its own files afterwards.
using ClipLinks = std::map<std::string, std::string>;

// The clip file of one channel read into the session's store. Its files are
// linked into the work folder and read where they lie; where a link cannot
// be made, every sample is read into memory at once instead.
plx::Result<BlockList> ReadClipChannel(EditorSession& session, const fs::path& file,
                                       ClipLinks& links) {
  plx::Result<BlockListArray> array = ReadArrayFile(file);
  if (!array) return plx::Failure{array.Reason()};
  plx::Result<std::vector<BlockListEntry>> entries = ParseBlockListArray(*array);
  if (!entries) return plx::Failure{file.string() + ": " + entries.Reason()};
  // All entries are checked before the first link is made, so a refused clip leaves no links
  // behind from this call. Kind 5 entries name no file to check or link here.
  for (const BlockListEntry& e : *entries) {
    if (e.Kind == 5) continue;
    if ((e.Kind != 3 && e.Kind != 4) ||
        !IsWorkFolderFile(fs::path(e.FileName), session.TempRootFolder()))
      return plx::Failure{"the clip names a file outside the editors' work folders: " + e.FileName};
  }
  BlockStore& store = session.Store();
  // Names are rewritten in a copy, so entries still holds the copying editor's names for the
  // fallback, even when the loop stops halfway.
  std::vector<BlockListEntry> linked = *entries;
  bool all = true;
  for (BlockListEntry& e : linked) {
    if (e.Kind == 5) continue;
    // The map yields an empty name for a file not met before. A file named by several entries, or
    // by both channels of one paste, is therefore linked once and its link reused.
    std::string& name = links[e.FileName];
    if (name.empty()) {
      std::string made = store.NewTempFileName(e.Kind == 3 ? "tmp" : "wav");
      // A hard link is a second name for the same data, which stays readable when the copying
      // editor deletes its own name. It cannot cross file systems, in which case the samples are
      // read instead.
      if (made.empty() || ::link(e.FileName.c_str(), made.c_str()) != 0) {
        all = false;
        break;
      }
      name = std::move(made);
    }
    e.FileName = name;
  }
  if (all) return BlockListFromEntries(store, linked, false);
  for (auto& [from, made] : links)
    if (!made.empty()) store.DeleteOwnFile(made);
  links.clear();
  return BlockListFromEntries(store, *entries, true);
}

// Scales a fraction from 0 up to 1 to a whole number of at most 16,000,000, so 0.25 gives
// 4,000,000. A paste uses the number to tell whether its buffers already hold the clip named in
// the text.
std::int32_t NewClipNumber() {
  std::random_device device;
  std::mt19937 generator(device());
  std::uniform_real_distribution<double> fraction(0.0, 1.0);
  return plx::CLng(fraction(generator) * 16'000'000);
}

// The clip buffer becomes copies of the channel's block records, and its
// block list in flat form, naming only files of the work folder. No sample
// is copied: block files are never changed once written, and a span of a
// track is named by a link to the track made in the work folder. Only
// memory copies are written out, and spans of a track no link can reach
// (another file system) are copied into a block file.
plx::Result<BlockListArray> KeepChannel(EditorSession& session, BlockCarrBuffClass& channel,
                                        std::unique_ptr<BlockCarrBuffClass>& buffer) {
  BlockStore& store = session.Store();
  buffer = std::make_unique<BlockCarrBuffClass>(store);
  buffer->BuffBlocksPutFresh(channel.BuffBlocksGetCopy());
  for (std::int32_t b : buffer->BuffBlocksGet()) {
    // A span of a track is either moved to the work folder's name for that track, or, when
    // WorkFolderOriginal answers 0, taken into memory and then written out. Blocks that are
    // neither spans nor memory need no work.
    Kind kind = store.Block(b).BlockKind;
    if (kind == Kind::Original) {
      if (const std::int32_t own = store.WorkFolderOriginal(store.Block(b).FileIndex); own != 0) {
        store.MoveSpanToOriginal(b, own);
        continue;
      }
      store.MoveBlockToBuffer(b);
      // kind was read before the move, so it is set by hand; without this the block would miss the
      // write below and stay in memory, out of another editor's reach.
      kind = Kind::Memory;
    }
    if (kind == Kind::Memory) store.WriteBlockToFile(b);
  }
  // The list is flattened only after the loop, so that it names the files the blocks have now.
  return BlockListToLongArray(store, buffer->BuffBlocksGet());
}

}  // namespace

fs::path ClipFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  // The error_code form of is_directory reports a failure as false instead of throwing, so a bad
  // setting just leads to the next candidate.
  if (runtime && *runtime && fs::path(runtime).is_absolute() && fs::is_directory(runtime, ec))
    return fs::path(runtime) / "tessaly-plexivo";
  const char* tmp = std::getenv("TMPDIR");
  fs::path base = tmp && *tmp && fs::path(tmp).is_absolute() && fs::is_directory(tmp, ec)
                      ? fs::path(tmp)
                      : fs::path("/tmp");
  // The temporary folder is shared by all users, so the user id keeps their clip folders apart.
  return base / ("tessaly-plexivo-" + std::to_string(::getuid()));
}

bool CopyToClipboard(EditorSession& session, std::int32_t ChannelMode, std::int32_t Bits,
                     std::int32_t Freq, BlockCarrBuffClass& Left, BlockCarrBuffClass& Right) {
  ClipState& clip = session.Clip();
  try {
    if (ChannelMode < 0 || ChannelMode > 2) return false;
    const fs::path folder = session.ClipFolder();
    if (plx::Status s = CheckClipFolder(folder, true); !s) throw std::runtime_error(s.Reason());
    std::string channels, length;
    BlockListArray left, right{0};
    // A one-channel clip leaves this buffer null, which a paste tests before it uses a second
    // channel. Its samples go into clip.left even when they come from the right channel.
    clip.right.reset();
    if (ChannelMode == 0) {
      channels = "2";
      length = std::to_string(Left.WaveINos());
      plx::Result<BlockListArray> l = KeepChannel(session, Left, clip.left);
      if (!l) throw std::runtime_error(l.Reason());
      plx::Result<BlockListArray> r = KeepChannel(session, Right, clip.right);
      if (!r) throw std::runtime_error(r.Reason());
      left = std::move(*l);
      right = std::move(*r);
    } else {
      BlockCarrBuffClass& source = ChannelMode == 1 ? Left : Right;
      channels = "1";
      length = std::to_string(source.WaveINos());
      plx::Result<BlockListArray> l = KeepChannel(session, source, clip.left);
      if (!l) throw std::runtime_error(l.Reason());
      left = std::move(*l);
    }
    // Both files are written before the text is set, so a reader that sees the new text finds them
    // in place. The right file is written for a one-channel clip too, replacing that of an earlier
    // copy.
    if (plx::Status s = plx::WriteFileAtomic(folder / kClipFileLeft, ArrayBytes(left), 0600); !s)
      throw std::runtime_error(s.Reason());
    if (plx::Status s = plx::WriteFileAtomic(folder / kClipFileRight, ArrayBytes(right), 0600); !s)
      throw std::runtime_error(s.Reason());
    clip.ClipPointerNo = NewClipNumber();
    clip.Own = true;
    // Seven fields parted by commas, as the paste expects. For two channels of 88,200 samples in
    // 16 bits at 44,100 Hz the middle reads 2,88200,16,44100, followed by the clip number and the
    // folder.
    const std::string text = std::string(kClipTag) + "," + channels + "," + length + "," +
                             std::to_string(Bits) + "," + std::to_string(Freq) +
                             ",ClipPointer:" + std::to_string(clip.ClipPointerNo) + "," +
                             folder.string();
    session.Clipboard().Clear();
    session.Clipboard().SetText(text);
    return true;
  } catch (const std::exception& e) {
    Message(session, e.what(), "Error Copying");
    return false;
  }
}

bool PasteFromClipboard(EditorSession& session, BlockCarrBuffClass& Left, BlockCarrBuffClass& Right,
                        std::int32_t ChannelMode) {
  ProgressScope progress(session.Progress(), kLoadingColour);
  // Both results start empty, so a refused paste hands back no samples from an earlier use of the
  // carriers.
  Left.BuffBlocksPutFresh({});
  Right.BuffBlocksPutFresh({});
  ClipState& clip = session.Clip();
  FileMemoClass& doc = session.Document();
  auto reject = [&] {
    Message(session, "No Waveform found (or invalid data) in Clipboard",
            "Get Wave Form from Clipboard Failed");
    return false;
  };
  try {
    const std::optional<std::string> text = session.Clipboard().Text();
    if (!text || text->empty()) return reject();
    const std::vector<std::string> fields = plx::Split(*text, ",");
    if (fields.size() != 7 || fields[0] != kClipTag || plx::Val(fields[2]) < 1) return reject();
    // Nothing is resampled after a Yes: 44,100 samples copied at 44,100 Hz last one second there,
    // but two seconds in a 22,050 Hz document, an octave lower.
    if (plx::Val(fields[4]) != doc.WavFmtFreq()) {
      plx::MessageBoxRequest ask;
      ask.text = "The sampling rate of the audio found in clipboard is different\r\n" + fields[4] +
                 " Hz\r\nThis will be pasted with different pitch and duration\r\n"
                 "It is recommended to make the formats same before copying\r\n"
                 "Do you wish to proceed any way?";
      ask.caption = std::string(kEditorTitle);
      ask.buttons = plx::MessageButtons::YesNo;
      if (session.Prompter().MessageBox(ask).button != plx::MessageResult::Yes) return reject();
    }
    const std::size_t colon = fields[5].find(':');
    // Takes the digits after the colon, so ClipPointer:123 gives 123; a field without a colon
    // counts as 0.
    const std::int32_t n =
        colon == std::string::npos ? 0 : plx::CLng(plx::Val(fields[5].substr(colon + 1)));
    const double c = plx::Val(fields[1]);
    if (c != 1 && c != 2) return reject();
    // The buffers match after this editor's own copy, or after an earlier paste of the same clip,
    // and then no file is read. Otherwise the old clip is dropped first, so a failure below cannot
    // leave its number paired with half-read data.
    if (n != clip.ClipPointerNo || !clip.left) {
      clip.ClipPointerNo = 0;
      clip.left.reset();
      clip.right.reset();
      // Clip files are read only from this user's own clip folder.
      const fs::path folder = session.ClipFolder();
      // The folder in the text is only compared; the files are opened through the session's own
      // path.
      if (fs::path(fields[6]).lexically_normal() != folder.lexically_normal())
        throw std::runtime_error("the clip's files are not in this user's clip folder");
      if (plx::Status s = CheckClipFolder(folder, false); !s) throw std::runtime_error(s.Reason());
      ClipLinks links;
      plx::Result<BlockList> left = ReadClipChannel(session, folder / kClipFileLeft, links);
      if (!left) throw std::runtime_error(left.Reason());
      auto leftBuffer = std::make_unique<BlockCarrBuffClass>(session.Store());
      leftBuffer->BuffBlocksPutFresh(std::move(*left));
      std::unique_ptr<BlockCarrBuffClass> rightBuffer;
      if (c == 2) {
        plx::Result<BlockList> right = ReadClipChannel(session, folder / kClipFileRight, links);
        if (!right) throw std::runtime_error(right.Reason());
        rightBuffer = std::make_unique<BlockCarrBuffClass>(session.Store());
        rightBuffer->BuffBlocksPutFresh(std::move(*right));
      }
      // The clip state is filled only after all needed channels have been read. Own is false
      // because the text belongs to another editor, so ReleaseClipboardAtExit here will not clear
      // it.
      clip.left = std::move(leftBuffer);
      clip.right = std::move(rightBuffer);
      clip.ClipPointerNo = n;
      clip.Own = false;
    }
    // One channel can fill either side or both. A two-channel clip fills both carriers whatever
    // the ChannelMode, while the conversion below touches only the sides that the mode selects.
    if (c == 1) {
      if (ChannelMode == 0 || ChannelMode == 1)
        Left.BuffBlocksPutFresh(clip.left->BuffBlocksGetCopy());
      if (ChannelMode == 0 || ChannelMode == 2)
        Right.BuffBlocksPutFresh(clip.left->BuffBlocksGetCopy());
    } else {
      if (!clip.right) return reject();
      Left.BuffBlocksPutFresh(clip.left->BuffBlocksGetCopy());
      Right.BuffBlocksPutFresh(clip.right->BuffBlocksGetCopy());
    }
    const double clipBits = plx::Val(fields[3]);
    // Converts by replacing the carrier's blocks with new ones, which leaves the clip's buffers in
    // their original bit depth for a later paste. With equal depths the copied records are kept as
    // they are.
    auto convert = [&](BlockCarrBuffClass& list) {
      if (clipBits == 8 && doc.WavFmtBits() == 16)
        MapSamples(list, [](std::int16_t v, std::int32_t) { return Widen8To16(v); });
      else if (clipBits == 16 && doc.WavFmtBits() == 8)
        MapSamples(list, [](std::int16_t v, std::int32_t) { return Narrow16To8(v); });
    };
    if (ChannelMode == 0 || ChannelMode == 1) convert(Left);
    if (ChannelMode == 0 || ChannelMode == 2) convert(Right);
    return true;
  } catch (const std::exception& e) {
    // An exception may come after a carrier was filled, so both are emptied again before the
    // failure is reported.
    Left.BuffBlocksPutFresh({});
    Right.BuffBlocksPutFresh({});
    Message(session, e.what(), "Get Wave Form from ClipBoard Failed");
    return false;
  }
}

void ReleaseClipboardAtExit(EditorSession& session) {
  ClipState& clip = session.Clip();
  if (clip.ClipPointerNo != 0 && clip.Own) {
    const std::optional<std::string> text = session.Clipboard().Text();
    // The comma after the number matters: without it, clip 12 would also be found in a text that
    // carries 123. Text set since by another program or a later copy does not match and stays.
    if (text && plx::StartsWith(*text, kClipTag) &&
        text->find(",ClipPointer:" + std::to_string(clip.ClipPointerNo) + ",") != std::string::npos)
      session.Clipboard().Clear();
  }
  clip.ClipPointerNo = 0;
  clip.Own = false;
  clip.left.reset();
  clip.right.reset();
}

}  // namespace audio::editor
