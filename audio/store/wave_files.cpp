/*
 * Turns a WAV file into blocks of the block store and a document back into a PCM WAV. Loading
 * checks the file (decoding a compressed one first), registers it as an original, cuts it into
 * spans and moves these into the emptied document through two carriers. Writing goes piece by
 * piece through a temporary file: bytes of an original that already have the wanted layout are
 * copied as they lie, and the rest is read as samples and converted. Loaded spans keep referring
 * to their file by name, so a write first frees the document from its target and only then
 * replaces it.
 */
#include "audio/store/wave_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <span>
#include <system_error>

#include "audio/store/compressed.h"
#include "audio/store/file_utils.h"
#include "audio/store/wav_format.h"
#include "platform/base/openfile.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"

namespace audio {
namespace fs = std::filesystem;

namespace {

template <class... A>
void Trace(const A&... a) {
  plx::TraceAs("TessalyAudio", a...);
}

// Frames that fill 2 x blockSamples bytes whatever the format. With blockSamples 1000 that is 1000
// frames for 16-bit mono, 500 for 16-bit stereo, 2000 for 8-bit mono and 1000 for 8-bit stereo,
// 2000 bytes each time.
std::int32_t FramesPerPiece(std::int32_t blockSamples, std::int32_t channels, std::int32_t bits) {
  std::int64_t frames = blockSamples;
  if (channels == 2) frames /= 2;
  if (bits == 8) frames *= 2;
  return static_cast<std::int32_t>(frames);
}

// The blocks of a channel in position order, for finding the one that holds
// a position.
class SpanIndex {
 public:
  // Takes a snapshot of the positions, needed because the list order is free. The index must not
  // outlive an edit of the list, and the lookups rely on blocks that do not overlap.
  SpanIndex(const BlockStore& store, const BlockList& list) {
    for (std::int32_t b : list) spans_.push_back({store.Block(b).FirstPos, b});
    std::sort(spans_.begin(), spans_.end());
    store_ = &store;
  }
  // The block holding pos, or 0.
  std::int32_t At(std::int32_t pos) const {
    // INT32_MAX as the second half of the key puts a block starting exactly at pos before the
    // result, so stepping back one finds it. With blocks at 1 (100 samples) and 151, position 100
    // gives the first block, while 101 lies in the gap and gives 0.
    auto it = std::upper_bound(spans_.begin(), spans_.end(), std::pair{pos, INT32_MAX});
    if (it == spans_.begin()) return 0;
    --it;
    const AudioBlock& b = store_->Block(it->second);
    // Added in 64 bits, since FirstPos plus SampleCount can pass the 32-bit range for a block near
    // its end.
    return static_cast<std::int64_t>(pos) < static_cast<std::int64_t>(b.FirstPos) + b.SampleCount
               ? it->second
               : 0;
  }
  // The first block starting after pos, or 0.
  std::int32_t NextStart(std::int32_t pos) const {
    // The result is a position, not a block number; 0 can stand for none because positions start
    // at 1.
    auto it = std::upper_bound(spans_.begin(), spans_.end(), std::pair{pos, INT32_MAX});
    return it == spans_.end() ? 0 : it->first;
  }

 private:
  std::vector<std::pair<std::int32_t, std::int32_t>> spans_;
  const BlockStore* store_ = nullptr;
};

}  // namespace

// The piece size is worked out once, from the store's budget at this moment; a later change of the
// budget does not reach this object.
OpenSaveClass::OpenSaveClass(BlockStore& store, Mp3Programs mp3)
    : store_(store),
      mp3_(std::move(mp3)),
      block_samples_(BlockSamplesFor(store.MemorySizeToUse())) {}

// ---- Reading -----------------------------------------------------------------------

plx::Status OpenSaveClass::FileLoadWave(FileMemoClass& FilMemOb, const std::string& FileName1) {
  return LoadWave(FilMemOb, FileName1, FileName1, false);
}

// Nothing in the document changes until the file has been checked and cut. The file is opened
// under one name and reported under shownName, so messages can name another file than the one
// being read.
plx::Status OpenSaveClass::LoadWave(FileMemoClass& doc, const std::string& file,
                                    const std::string& shownName, bool decodedByUs) {
  ProgressScope progress(store_.Progress(), kLoadingColour);
  const std::string title = "Error Loading " + shownName;
  auto failed = [&](const std::string& why) -> plx::Status {
    Trace(title, why);
    return plx::Failure{"cannot load " + shownName + ": " + why};
  };
  if (plx::Trim(file).empty()) return failed("no file name");
  plx::OpenedFile opened = plx::OpenRegularFile(file);
  if (!opened) return failed(opened.reason);
  const std::uint64_t length = static_cast<std::uint64_t>(opened.st.st_size);
  WaveCheck check = CheckWave(FileSource(opened.fd.get(), length), decodedByUs);
  // Kept as an absolute name: the block store and the playback server open
  // it by name, whatever the current folder is then.
  std::string source = fs::absolute(file).lexically_normal().string();
  std::string decoded;  // a file of ours to remove when the load fails
  auto removeDecoded = [&] {
    if (!decoded.empty()) store_.DeleteOwnFile(decoded);
  };

  // From here on the decoded file stands in for the given one: both check and source are replaced,
  // so the spans below point into the decoded file.
  if (check.compressed) {
    opened.fd.reset();
    decoded = store_.NewTempFileName({});
    const std::int16_t tag = check.layout.formatTag;
    DecodeResult decoding;
    if (decoded.empty())
      decoding.status = plx::Failure{"no work folder for the decoded file"};
    else
      decoding = DecodeCompressedWave(file, decoded, store_.Progress(), 0.8f);
    const plx::Status& status = decoding.status;
    // Two kinds of failure are kept apart: a recognised file gives its own reason, while an
    // unrecognised one gets the long message with the details of its format tag.
    if (!status && decoding.recognised) {
      // Read, but not something the editor holds: the file's own reason.
      removeDecoded();
      return failed("the compressed wave file can not be opened: " + status.Reason());
    }
    if (!status) {
      removeDecoded();
      const CodecInfo info = GetCodedInfo(tag);
      Trace(title, status.Reason());
      return plx::Failure{
          "cannot load " + shownName +
          ": Failed to decode the compressed wave file.\n"
          "You need to install the codec needed to open this file.\n"
          "Contact us if you need help and write us the format tag number.\n\n"
          "Format Tag No = " +
          std::to_string(tag) + "\nFormat Tag Hex No = " + info.hex + "\nFormat Name = " +
          info.name + "\nFormat's Company Name = " + info.company +
          "\nCodec Description = " + info.description};
    }
    opened = plx::OpenRegularFile(decoded);
    if (!opened) {
      removeDecoded();
      return failed(opened.reason);
    }
    check =
        CheckWave(FileSource(opened.fd.get(), static_cast<std::uint64_t>(opened.st.st_size)), true);
    source = decoded;
    // A result that is still compressed is refused here instead of being decoded again.
    if (check.compressed) {
      check.ok = false;
      check.error = "the decoded file is not PCM";
    }
  }
  if (!check.ok) {
    removeDecoded();
    return failed(check.error);
  }
  // Read all the same: what the author should know goes to the store's owner.
  for (const std::string& warning : check.warnings) store_.Report(warning);
  // Too little space is only reported and the load goes on. The amount asked for is twice the
  // sample data: 1,000,000 frames of 4 bytes ask for 8,000,000 bytes.
  if (const plx::Status space = CheckFreeDiskSpace(
          2 * static_cast<std::uint64_t>(check.layout.frames) * check.layout.blockAlign,
          store_.WorkFolder().empty() ? fs::path(".") : store_.WorkFolder());
      !space)
    store_.Report(space.Reason());
  opened.fd.reset();

  // Everything is known: cut the file into spans, then replace the document.
  const WaveLayout& w = check.layout;
  const std::int32_t entry = store_.RegisterOriginalFile(source, w.channels, w.bits);
  const std::int32_t F = FramesPerPiece(block_samples_, w.channels, w.bits);
  const std::int32_t sampleBytes = w.bits / 8;
  BlockList left, right;
  // The last span takes what is left: 1200 frames with F = 500 give spans of 500, 500 and 200
  // frames at FirstPos 1, 501 and 1001.
  for (std::int64_t f = 0; f < w.frames; f += F) {
    progress.Set(static_cast<float>(f) / static_cast<float>(w.frames));
    const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(F, w.frames - f));
    // File positions are 1-based like sample positions. With data at offset 44 and 4 bytes a
    // frame, frame 500 starts at 44 + 2000 + 1 = 2045, and its right sample, one sample further,
    // at 2047.
    const auto filePos = static_cast<std::int32_t>(w.dataOffset + f * w.blockAlign + 1);
    for (int channel = 0; channel < w.channels; ++channel) {
      const std::int32_t block = store_.NewBlock(n, Kind::Silence);
      AudioBlock& b = store_.MutableBlock(block);
      b.FileIndex = entry;
      b.FilePos = filePos + channel * sampleBytes;
      b.FirstPos = static_cast<std::int32_t>(f + 1);
      b.BlockKind = Kind::Original;
      // Every span counts as one use of the file, so a stereo file cut into three pieces counts
      // six.
      ++store_.MutableOrgFile(entry).UseCount;
      (channel == 0 ? left : right).push_back(block);
    }
    // Both blocks just appended cover the same frames of the file, which is what makes them a
    // pair.
    if (w.channels == 2) store_.AddStereoPair(left.back(), right.back());
  }
  BlockCarrBuffClass leftCarrier(store_), rightCarrier(store_);
  leftCarrier.BuffBlocksPutFresh(std::move(left));
  rightCarrier.BuffBlocksPutFresh(std::move(right));

  // StorageReset leaves the format as it was, so rate, channels and bits are all set anew from the
  // file.
  doc.StorageReset();
  doc.WavFmtFreq(w.rate);
  doc.WavFmtChannel(w.channels);
  doc.WavFmtBits(w.bits);
  doc.OrgRoFileInUse(entry);
  // Switched back right after the insert and before its result is looked at, so that a failed
  // insert cannot leave the switch on.
  doc.SwitchUndoOff(true);
  // Moving the carriers picks the overload that takes the blocks themselves; the copying one would
  // lose the stereo pairs made above. A mono file fills channel 1 only.
  const plx::Status inserted =
      doc.WaveDataInsert(1, w.channels == 1 ? 1 : 0, std::move(leftCarrier),
                         std::move(rightCarrier), std::string(), true);
  doc.SwitchUndoOff(false);
  if (!inserted) return failed(inserted.Reason());
  // Cleared after the insert, because a document just loaded holds nothing that its file lacks.
  // Scratch documents have no editor.
  if (doc.Editor()) doc.Editor()->WaveChanged = false;
  return {};
}

// ---- Writing -----------------------------------------------------------------------

plx::Status OpenSaveClass::FileWriteWave(FileMemoClass& FilMemOb, const std::string& FileName1) {
  if (FileName1.empty()) return plx::Failure{"no file name given to write"};
  // This is the length of the longer channel; where the shorter one has no block, zeros are
  // written.
  const std::int32_t N = FilMemOb.WavWaveINos();
  if (N == 0) return plx::Failure{"cannot write " + FileName1 + ": zero size wave found"};
  const std::int32_t channels = FilMemOb.WavFmtChannel(), bits = FilMemOb.WavFmtBits();
  if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16))
    return plx::Failure{"cannot write " + FileName1 + ": format not known to write wave file"};
  return WritePart(FilMemOb, 1, N, channels == 1 ? 1 : 0, FileName1);
}

plx::Status OpenSaveClass::FileWriteWavePart(FileMemoClass& FilMemOb, std::int32_t SavFromPos,
                                             std::int32_t SavToPos, std::int32_t WorkChn,
                                             const std::string& FileName1) {
  Trace("FileWriteWavePart: Enter");
  const std::int32_t N = FilMemOb.WavWaveINos();
  if (N == 0) return plx::Failure{"cannot write " + FileName1 + ": zero size wave found"};
  // Both ends are included, so equal positions are valid and save one sample.
  if (!(SavFromPos >= 1 && SavToPos <= N && SavToPos >= SavFromPos) || WorkChn < 0 || WorkChn > 2)
    return plx::Failure{"cannot write " + FileName1 + ": invalid selection to save selected"};
  if (FileName1.empty()) return plx::Failure{"no file name given to write"};
  const std::int32_t bits = FilMemOb.WavFmtBits();
  if (bits != 8 && bits != 16)
    return plx::Failure{"cannot write " + FileName1 + ": format not known to write wave file"};
  return WritePart(FilMemOb, SavFromPos, SavToPos, WorkChn, FileName1);
}

// Relies on the callers for a valid range, channel selector and bit depth. The target keeps its
// old content until the last step, so a failure while reading or writing leaves it in place.
plx::Status OpenSaveClass::WritePart(FileMemoClass& doc, std::int32_t from, std::int32_t to,
                                     std::int32_t WorkChn, const std::string& target) {
  ProgressScope progress(store_.Progress(), kWritingColour);
  const bool stereoDoc = doc.WavFmtChannel() == 2;
  const bool stereoFile = stereoDoc && WorkChn == 0;
  // Which channel a mono file takes: the right one only from a stereo document.
  const std::int32_t readChn = stereoFile ? 0 : (stereoDoc && WorkChn == 2 ? 2 : 1);
  const std::int32_t channels = stereoFile ? 2 : 1;
  const std::int32_t bits = doc.WavFmtBits();
  const std::int32_t align = bits / 8 * channels;
  const std::int64_t C = static_cast<std::int64_t>(to) - from + 1;
  const std::uint64_t dataSize = static_cast<std::uint64_t>(C) * align;
  auto failed = [&](const std::string& why) -> plx::Status {
    Trace("Wave file write error", why);
    return plx::Failure{why};
  };
  // The RIFF size field has 32 bits and counts the file without its first 8 bytes, which is the
  // data plus 36 bytes of the 44-byte header.
  if (dataSize + 36 > 0xFFFFFFFFull) return failed("cannot write " + target + ": larger than 4 GB");

  plx::Result<plx::AtomicFileWriter> aside = plx::AtomicFileWriter::Make(target);
  if (!aside) return failed(aside.Reason());
  // The header can go out first, with its final size, because the number of frames is known before
  // any sample is read.
  const auto header =
      PcmWaveHeader(channels, doc.WavFmtFreq(), bits, static_cast<std::uint32_t>(dataSize));
  if (plx::Status s = aside->Write(header.data(), header.size()); !s) return failed(s.Reason());

  const std::int32_t F = FramesPerPiece(block_samples_, channels, bits);
  const SpanIndex leftIndex(store_, doc.LeftBlocks());
  const SpanIndex rightIndex(store_, doc.RightBlocks());
  std::vector<std::int16_t> left, right;
  std::vector<std::uint8_t> bytes;
  const SpanIndex& monoIndex = readChn == 2 ? rightIndex : leftIndex;
  auto lastOf = [&](std::int32_t block) {
    const AudioBlock& b = store_.Block(block);
    return static_cast<std::int32_t>(b.FirstPos + static_cast<std::int64_t>(b.SampleCount) - 1);
  };
  // Frames from at that a span of an original holds in the very layout being
  // written: copied as bytes. 0 when the frame at at is not so held.
  auto rawRun = [&](std::int32_t at, std::int32_t n, std::uint8_t* out) -> std::int32_t {
    const std::int32_t l = channels == 2 ? leftIndex.At(at) : monoIndex.At(at);
    if (l == 0) return 0;
    const AudioBlock& lb = store_.Block(l);
    if (lb.BlockKind != Kind::Original) return 0;
    const OrgFileEntry& e = store_.OrgFile(lb.FileIndex);
    // The whole frame layout must match: a mono file taken from a stereo original cannot be copied
    // as bytes, since the other channel's samples lie in between.
    if (e.BitsPerSample != bits || e.ChannelCount != channels) return 0;
    const std::int64_t bpf = store_.BytesPerFrame(lb.FileIndex);
    // For a span with FirstPos 1 and FilePos 45 at 4 bytes a frame, position 501 lies at 45 + 500
    // x 4 = 2045.
    const std::int64_t pos = lb.FilePos + (at - lb.FirstPos) * bpf;
    std::int32_t run = std::min(n, lastOf(l) - at + 1);
    if (channels == 2) {
      const std::int32_t r = rightIndex.At(at);
      if (r == 0) return 0;
      const AudioBlock& rb = store_.Block(r);
      // The right sample must directly follow the left one in the same frame of the same file. An
      // edit of one channel alone shifts the two against each other, and such frames go through
      // the samples instead.
      if (rb.BlockKind != Kind::Original || rb.FileIndex != lb.FileIndex ||
          rb.FilePos + (at - rb.FirstPos) * bpf != pos + bits / 8)
        return 0;
      run = std::min(run, lastOf(r) - at + 1);
    }
    store_.ReadOriginalBytes(lb.FileIndex, pos,
                             std::span<std::uint8_t>(out, static_cast<std::size_t>(run) * align));
    return run;
  };
  // Frames from at up to the end of the blocks that hold at (or up to the
  // next block where none does).
  auto plainRun = [&](std::int32_t at, std::int32_t n) -> std::int32_t {
    // Stops at the nearest block edge of the channels written, so that the byte copy is tried
    // again there. At 701 with n = 500, a left block ending at 1000 and a right gap up to a block
    // at 801, the run ends at 800 and is 100 frames long.
    std::int64_t end = static_cast<std::int64_t>(at) + n - 1;
    for (const SpanIndex* index : {&leftIndex, &rightIndex}) {
      if (channels == 1 && index != &monoIndex) continue;
      const std::int32_t b = index->At(at);
      if (b != 0) {
        end = std::min<std::int64_t>(end, lastOf(b));
      } else if (const std::int32_t next = index->NextStart(at); next != 0) {
        end = std::min<std::int64_t>(end, next - 1);
      }
    }
    return static_cast<std::int32_t>(end - at + 1);
  };
  // Frames at..at + n - 1 into out: the original's bytes as they lie where a
  // span keeps the layout being written, else the samples where they lie
  // (nothing is loaded into memory), converted.
  auto fill = [&](std::int32_t at, std::int32_t n, std::uint8_t* out) -> std::int32_t {
    const std::int32_t run = rawRun(at, n, out);
    if (run > 0) return run;
    // At least one frame, as the write loop below moves on only by what is returned here.
    const std::int32_t plain = std::max(1, std::min(n, plainRun(at, n)));
    // Turned into an exception so that failures of both ways of reading end in the one catch
    // below, which adds the target's name.
    if (plx::Status s = doc.QuickBuffGet(at, plain, readChn, left, right); !s)
      throw StoreError(s.Reason());
    const std::vector<std::int16_t>& mono = readChn == 2 ? right : left;
    for (std::int32_t i = 0; i < plain; ++i) {
      for (int c = 0; c < channels; ++c) {
        const std::int16_t v = channels == 2 ? (c == 0 ? left[i] : right[i]) : mono[i];
        // 8-bit WAV samples are unsigned around 128, so 0 becomes 128 and -128 becomes 0; a value
        // above 127, such as 200, is held at 255.
        if (bits == 8) {
          *out++ = static_cast<std::uint8_t>(std::clamp<int>(v + 128, 0, 255));
        } else {
          // Low byte first, as WAV requires: -2 is 0xFFFE and is written as FE, FF.
          const auto u = static_cast<std::uint16_t>(v);
          *out++ = static_cast<std::uint8_t>(u & 0xFF);
          *out++ = static_cast<std::uint8_t>(u >> 8);
        }
      }
    }
    return plain;
  };
  for (std::int64_t f = 0; f < C; f += F) {
    progress.Set(static_cast<float>(f) / static_cast<float>(C));
    const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(F, C - f));
    // Sized to this piece, so a shorter last piece carries no bytes over from the one before.
    bytes.resize(static_cast<std::size_t>(n) * align);
    try {
      // One call of fill may cover only part of the piece, because it stops at block edges.
      for (std::int32_t done = 0; done < n;)
        done += fill(static_cast<std::int32_t>(from + f + done), n - done,
                     bytes.data() + static_cast<std::size_t>(done) * align);
    } catch (const std::exception& e) {
      return failed("cannot read the audio for " + target + ": " + e.what());
    }
    if (plx::Status s = aside->Write(bytes.data(), bytes.size()); !s) return failed(s.Reason());
  }
  // Completed before the document's spans are touched, so a failed write costs the document
  // nothing.
  if (plx::Status s = aside->Finish(); !s) return failed(s.Reason());
  // Spans of the file about to be replaced are made independent of it first,
  // so the document keeps its samples.
  try {
    store_.ReleaseOriginalFile(target);
  } catch (const std::exception& e) {
    return failed(std::string("cannot keep the audio that lies in ") + target + ": " + e.what());
  }
  // Has to come after the release: spans still reading the target by name would find the new
  // file's bytes at their old positions.
  if (plx::Status s = aside->Commit(); !s) return failed(s.Reason());
  return {};
}

}  // namespace audio
