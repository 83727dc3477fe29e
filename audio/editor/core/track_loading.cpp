/*
 * Converts whole tracks between depths and rates and edits them into documents. LoadTrackFile
 * reads a file into a scratch document, then changes the depth and after it the rate; each stage
 * takes the samples out as channel lists, converts them and puts them back. The helpers throw when
 * an edit fails, and LoadTrackFile turns that into a failure with a reason. FitDocumentToDuration
 * and InsertDocumentAt edit a document directly and return the edit's status. Sample positions
 * count from 1 throughout, and the channel selector is 0 for both channels, 1 for left and 2 for
 * right.
 */
#include "audio/editor/core/track_loading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <vector>

#include "audio/editor/core/channel_pieces.h"
#include "audio/editor/core/session.h"
#include "audio/store/samples.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"

namespace audio::editor {

namespace {

// Counted samples between two updates of the display, so the inner loops do not refresh it for
// every sample.
constexpr std::int32_t kProgressStep = 10'000;

// Maps a counter running up to total onto a stretch of the progress display that begins where the
// display stood at construction. With a base of 0.5 and a share of 0.5, half of the total shows
// 0.75. It keeps a reference to the display, which must outlive it.
class ProgressShare {
 public:
  ProgressShare(ProgressShower& progress, float share, double total)
      : progress_(progress), base_(progress.CurrentProgress()), share_(share), total_(total) {}
  // Does nothing between multiples of the step, so a channel shorter than that never moves the
  // display. The test of total_ guards the division.
  void At(std::int64_t counter) {
    if (counter % kProgressStep == 0 && total_ > 0)
      progress_.SetCurrentProgress(
          static_cast<float>(base_ + share_ * static_cast<double>(counter) / total_));
  }

 private:
  ProgressShower& progress_;
  // Read once at construction; reading it again at each update would add the earlier updates a
  // second time.
  double base_;
  double share_;
  double total_;
};

// Hands the blocks over whole, for channels too short to resample.
void CopyList(BlockCarrBuffClass& Src, BlockCarrBuffClass& Dst) {
  Dst.BuffBlocksPutFresh(Src.BuffBlocksGetCopy());
}

// Looks at the last three characters only, without checking for a dot. A shorter name is used
// whole and so matches neither format.
std::string LowerLast3(const std::string& name) {
  std::string tail = name.size() >= 3 ? name.substr(name.size() - 3) : name;
  // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
  // hence the cast to unsigned char.
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail;
}

// Changes the depth of every channel of a loaded scratch document.
void ConvertDocumentDepth(EditorSession& session, FileMemoClass& doc, std::int32_t Bits) {
  const std::int32_t sel = doc.WavFmtChannel() == 2 ? 0 : 1;
  BlockStore& store = session.Store();
  BlockCarrBuffClass left(store), right(store), newLeft(store), newRight(store);
  // The samples are taken and converted while the document still states its old depth, because
  // ConvertBitDepth is given that depth as its source.
  doc.WaveCollectData(1, doc.WavWaveINos(), sel, left, right);
  ProgressScope progress(session.Progress(), 0x808000);  // (0, 128, 128)
  ConvertBitDepth(left, doc.WavFmtBits(), newLeft, Bits);
  // In stereo the left channel is half of the work; in mono it is all of it.
  progress.Set(sel == 0 ? 0.5f : 1.0f);
  if (sel == 0) ConvertBitDepth(right, doc.WavFmtBits(), newRight, Bits);
  progress.Set(1.0f);
  // A 0 leaves that part of the format as it is, so only the depth changes. It is set before the
  // converted samples replace the old ones.
  doc.WaveDataChangeFmt(0, Bits, 0, "");
  if (plx::Status s = doc.WaveDataReplace(1, sel, newLeft, newRight, "", true); !s)
    throw std::runtime_error(s.Reason());
}

// Resamples one channel (1 or 2) of a scratch document in place.
void ResampleDocumentChannel(EditorSession& session, FileMemoClass& doc, std::int32_t which,
                             std::int32_t Freq) {
  BlockStore& store = session.Store();
  BlockCarrBuffClass left(store), right(store), out(store), none(store);
  doc.WaveCollectData(1, doc.WavWaveINos(), which, left, right);
  BlockCarrBuffClass& list = which == 2 ? right : left;
  const std::int32_t length = which == 2 ? doc.WaveINosR() : doc.WaveINosL();
  // The old samples are removed first, so the later insertion at 1 replaces the channel instead of
  // adding to it. An empty channel has nothing to delete.
  if (length > 0)
    if (plx::Status s = doc.WaveDataDelete(1, which, length, "", true); !s)
      throw std::runtime_error(s.Reason());
  // Percent of the document's present rate: 22,050 from 44,100 gives 50. It must be computed
  // before the new rate is written below.
  const double ratio = static_cast<double>(Freq) * 100.0 / doc.WavFmtFreq();
  {
    ProgressScope progress(session.Progress(), 0x808000);
    if (ratio < 100)
      ResampleNearest(list, ratio, out, session.Progress(), 1.0f);
    else
      ResampleSpline(list, doc.WavFmtBits(), ratio, ratio, out, session.Progress(), 1.0f);
  }
  // The new rate is written with channel 1 only, so in stereo channel 2 has to be done first. The
  // other way round, channel 2 would see the new rate already in place, get a ratio of 100 and
  // keep its old speed.
  if (which == 1) doc.WaveDataChangeFmt(0, 0, Freq, "");
  if (out.WaveINos() == 0) return;
  plx::Status s = which == 2 ? doc.WaveDataInsert(1, 2, std::move(none), std::move(out), "", true)
                             : doc.WaveDataInsert(1, 1, std::move(out), std::move(none), "", true);
  if (!s) throw std::runtime_error(s.Reason());
}

}  // namespace

plx::Result<std::unique_ptr<FileMemoClass>> LoadTrackFile(EditorSession& session,
                                                          const std::string& FileName,
                                                          std::int32_t Freq, std::int32_t Bits) {
  BlockStore& store = session.Store();
  auto doc = std::make_unique<FileMemoClass>(store);
  doc->IsTempObject(true);
  const std::string ext = LowerLast3(FileName);
  // Starts out as a failure, so a name with another ending needs no branch of its own.
  plx::Status ok = plx::Failure{FileName + " is not a WAV or MP3 file"};
  if (ext == "wav")
    ok = session.Files().FileLoadWave(*doc, FileName);
  else if (ext == "mp3")
    ok = session.Files().FileLoadMp3(*doc, FileName);
  if (!ok) return plx::Failure{ok.Reason()};
  if (doc->WavWaveINos() == 0) return plx::Failure{FileName + " holds no audio"};
  try {
    // Any other value of Bits leaves the depth alone. The depth goes first so that resampling
    // rounds and clamps at the final depth.
    if ((Bits == 8 || Bits == 16) && Bits != doc->WavFmtBits())
      ConvertDocumentDepth(session, *doc, Bits);
    if (Freq > 0 && Freq != doc->WavFmtFreq()) {
      // The rate is the divisor of the ratio, so zero has to be stopped here.
      if (doc->WavFmtFreq() <= 0) throw std::runtime_error("it has no sampling rate");
      if (doc->WavFmtChannel() == 2) ResampleDocumentChannel(session, *doc, 2, Freq);
      ResampleDocumentChannel(session, *doc, 1, Freq);
    }
  } catch (const std::exception& e) {
    return plx::Failure{"cannot convert " + FileName + ": " + e.what()};
  }
  return doc;
}

// Walks a reading position x through the source from sample 1 to n and writes one output at each
// stop. The step is 100 / ratio source samples, so 200 percent moves by 0.5. Between two
// neighbouring samples the value comes from a cubic curve through both, shaped by the samples on
// either side. Both ratios must be above zero.
void ResampleSpline(BlockCarrBuffClass& Src, std::int32_t Bits, double StartRatio, double EndRatio,
                    BlockCarrBuffClass& Dst, ProgressShower& progress, float Share) {
  const std::int32_t n = Src.WaveINos();
  if (n < 3) {
    CopyList(Src, Dst);
    return;
  }
  const double lo = Bits == 8 ? -128 : -32768;
  const double hi = Bits == 8 ? 127 : 32767;
  const double r1 = 100.0 / StartRatio;
  const double r2 = 100.0 / EndRatio;
  // Change of the step for each source sample, not for each output: with 1,000 samples, going from
  // a step of 1 to 0.5 gives -0.0005.
  const double step = (r2 - r1) / n;
  // Curve weights tabulated for each hundredth of the way between two samples; halfway they are
  // 0.125, 0.375, 0.375 and 0.125. Each set adds up to 1, so a constant signal stays constant.
  std::array<double, 101> W0{}, W1{}, W2{}, W3{};
  for (int k = 0; k <= 100; ++k) {
    const double u = k / 100.0;
    W0[k] = (1 - u) * (1 - u) * (1 - u);
    W1[k] = 3 * u * (1 - u) * (1 - u);
    W2[k] = 3 * u * u * (1 - u);
    W3[k] = u * u * u;
  }
  ChannelReader src(Src);
  ChannelWriter out(Dst);
  ProgressShare share(progress, Share, n);
  double x = 1.0;
  auto segment = [&](std::int32_t i, double P0, double P1, double P2, double P3, double rate,
                     double last) {
    // The inner points lean on the slope across the neighbours. For 0, 100, 200, 300 they are 100
    // + 200 / 5 = 140 and 200 - 200 / 5 = 160, and the halfway value is 150.
    const double C1 = P1 + (P2 - P0) / 5;
    const double C2 = P2 - (P3 - P1) / 5;
    // The test comes last, so every segment writes at least one output. With ratios of 100 or more
    // the step is at most 1, and x is still inside the segment on entry.
    do {
      // The sum in x gathers small rounding errors, and the clamp keeps the index inside the
      // table.
      const int k = static_cast<int>(std::clamp(plx::RoundHalfEven((x - i) * 100), 0.0, 100.0));
      const double v = P1 * W0[k] + C1 * W1[k] + C2 * W2[k] + P2 * W3[k];
      // The curve can overshoot near full scale, and without the clamp the cast to 16 bits would
      // not hold the value.
      out.Put(static_cast<std::int16_t>(std::clamp(plx::RoundHalfEven(v), lo, hi)));
      x += rate;
    } while (x <= last);
  };
  for (std::int32_t i = 1; i <= n - 2; ++i) {
    const double rate = r1 + i * step;
    // The first sample has no left neighbour and stands in for it.
    segment(i, src(i == 1 ? 1 : i - 1), src(i), src(i + 1), src(i + 2), rate, i + 1.0);
    share.At(i);
  }
  // The last pair has no sample after it, so sample n is used twice. This runs only if x has not
  // yet reached n.
  if (x < n)
    segment(n - 1, src(n - 2), src(n - 1), src(n), src(n), r1 + (n - 1) * step,
            static_cast<double>(n));
  Dst.BuffBlocksPutFresh(out.Take());
}

void ResampleNearest(BlockCarrBuffClass& Src, double Ratio, BlockCarrBuffClass& Dst,
                     ProgressShower& progress, float Share) {
  const std::int32_t n = Src.WaveINos();
  if (n < 3) {
    CopyList(Src, Dst);
    return;
  }
  const double r = Ratio / 100.0;
  // The output length is fixed in advance, with halves rounded to even: 5 samples at 50 percent
  // give 2.5 and so 2.
  const double m = plx::RoundHalfEven(n * r);
  // Three samples at 10 percent round to 0, which leaves an empty channel. The upper limit
  // protects the conversion to 32 bits below.
  if (m < 1 || m > std::numeric_limits<std::int32_t>::max()) {
    Dst.BuffBlocksPutFresh({});
    return;
  }
  ChannelReader src(Src);
  ChannelWriter out(Dst);
  ProgressShare share(progress, Share, m);
  for (std::int32_t j = 1; j <= static_cast<std::int32_t>(m); ++j) {
    // The position is held within 1 to n. For three samples at 50 percent, j = 2 gives 4, so
    // sample 3 is read.
    const double x = j / r;
    const std::int32_t p = x <= 1   ? 1
                           : x >= n ? n
                                    : static_cast<std::int32_t>(plx::RoundHalfEven(x));
    out.Put(src(p));
    share.At(j);
  }
  Dst.BuffBlocksPutFresh(out.Take());
}

plx::Status FitDocumentToDuration(FileMemoClass& Document, float Seconds) {
  const double target = plx::RoundHalfEven(static_cast<double>(Seconds) * Document.WavFmtFreq());
  // The range is checked while the value is still a double, before it is narrowed. Zero seconds or
  // a zero rate ends here as a success.
  if (target <= 0 || target > std::numeric_limits<std::int32_t>::max()) return {};
  const auto t = static_cast<std::int32_t>(target);
  const std::int32_t WorkChn = Document.WavFmtChannel() == 2 ? 0 : 1;
  const std::int32_t length = Document.WavWaveINos();
  // Keeps samples 1 to t. For t = 11,025 in 33,075 samples, 22,050 are deleted from position
  // 11,026 on.
  if (t < length) return Document.WaveDataDelete(t + 1, WorkChn, length - t, "", true);
  if (t == length) return {};
  BlockStore& store = Document.Store();
  BlockCarrBuffClass left(store), right(store);
  // The lists are sized but not written; their samples read as zero, which is the silence. In
  // stereo both get the same size, so the channels stay equally long.
  left.ReDimSize(t - length);
  if (WorkChn == 0) right.ReDimSize(t - length);
  return Document.WaveDataInsert(length + 1, WorkChn, std::move(left), std::move(right), "", true);
}

// The branches only prepare the two lists, the selector and the position; one insertion at the end
// does the edit. Samples going into a non-empty Target are not converted, so Source must already
// have its rate and depth.
plx::Status InsertDocumentAt(FileMemoClass& Target, FileMemoClass& Source, std::int32_t Position,
                             const std::string& UndoName) {
  const std::int32_t n = Source.WavWaveINos();
  if (n == 0) return {};
  // Added in 64 bits, because the sum of two 32-bit lengths could overflow before the comparison.
  if (static_cast<std::int64_t>(Target.WavWaveINos()) + n >
      std::numeric_limits<std::int32_t>::max())
    return plx::Failure{"the narration would grow beyond the longest document"};
  BlockStore& store = Target.Store();
  BlockCarrBuffClass left(store), right(store);
  std::int32_t WorkChn = Source.WavFmtChannel() == 2 ? 0 : 1;
  std::int32_t at = 1;
  if (Target.WavWaveINos() == 0) {
    // An empty document takes the source's format as a step of this
    // command, so the undo store (the deletion that emptied it) stays.
    Source.WaveCollectData(1, n, WorkChn, left, right);
    if (Target.WavFmtFreq() != Source.WavFmtFreq() || Target.WavFmtBits() != Source.WavFmtBits() ||
        Target.WavFmtChannel() != Source.WavFmtChannel())
      Target.WaveDataChangeFmt(Source.WavFmtChannel(), Source.WavFmtBits(), Source.WavFmtFreq(),
                               UndoName);
  } else {
    if (Target.WavFmtChannel() == Source.WavFmtChannel()) {
      Source.WaveCollectData(1, n, WorkChn, left, right);
    } else if (Target.WavFmtChannel() == 2) {
      // The mono samples are collected twice because the insertion takes a separate list for each
      // side.
      BlockCarrBuffClass unused(store);
      Source.WaveCollectData(1, n, 1, left, unused);
      Source.WaveCollectData(1, n, 1, right, unused);
      WorkChn = 0;
    } else {
      BlockCarrBuffClass old(store), unused(store), none(store);
      // The mono audio is copied out before the format changes, then inserted as the right
      // channel, so both sides are equally long before the new audio goes in.
      Target.WaveCollectData(1, Target.WavWaveINos(), 1, old, unused);
      Target.WaveDataChangeFmt(2, 0, 0, "Stereo");
      if (plx::Status s =
              Target.WaveDataInsert(1, 2, std::move(none), std::move(old), "Stereo", true);
          !s)
        return s;
      Source.WaveCollectData(1, n, 0, left, right);
      WorkChn = 0;
    }
    at = std::max<std::int32_t>(Position, 1);
    // With 100 samples, position 100 already becomes 101 and appends, while 99 inserts in front of
    // sample 99.
    if (at >= Target.WavWaveINos()) at = Target.WavWaveINos() + 1;
  }
  return Target.WaveDataInsert(at, WorkChn, std::move(left), std::move(right), UndoName, true);
}

}  // namespace audio::editor
