/*
 * Rewrites the samples of the selected range to change their loudness, and holds the logic behind
 * the two dialogs that ask for the amounts. The three effects share RunEffect, which copies the
 * range out of the document into one list per channel, lets the effect rewrite each list and puts
 * both back in a single replacement. Samples scaled on the way pass through Scaled, which rounds
 * and limits them to the document's depth. Progress is shared through the session: each pass
 * starts from the value the one before it left, so passes must run one after another.
 */
#include "audio/editor/core/effects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <vector>

#include "audio/editor/core/channel_pieces.h"
#include "audio/editor/core/selection.h"
#include "audio/editor/core/session.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/ui/prompter.h"

namespace audio::editor {

namespace {

constexpr std::uint32_t kEffectColour = 8'421'376;  // (0, 128, 128)
// Pass::At is called for each sample, so the display is moved only once per this many samples.
constexpr std::int32_t kEffectProgressStep = 100'000;

struct Limits {
  double lo;
  double hi;
};
// The upper limit also serves as full scale: Maximize aims at it and DynamicBalanceChannel derives
// its levels from it.
Limits LimitsFor(std::int32_t bits) {
  return bits == 8 ? Limits{-128, 127} : Limits{-32768, 32767};
}

// The clamp must come before the narrowing to 16 bits, where a larger value would not fit. With
// gain 1.5 a 16-bit sample of 30000 gives 45000 and is stored as 32767.
std::int16_t Scaled(float gain, std::int16_t s, const Limits& limits) {
  const float product = gain * static_cast<float>(s);
  return static_cast<std::int16_t>(
      std::clamp(plx::RoundHalfEven(static_cast<double>(product)), limits.lo, limits.hi));
}

void Warn(EditorSession& session, const std::string& text) {
  plx::MessageBoxRequest r;
  r.text = text;
  r.caption = std::string(kEditorTitle);
  r.icon = plx::MessageIcon::Exclamation;
  session.Prompter().MessageBox(r);
}

// A pass over a channel's samples, moving the progress display.
class Pass {
 public:
  // The starting value is taken from the display on construction, so a pass must be created only
  // after the previous one has been destroyed.
  Pass(ProgressShower& progress, float share, std::int32_t n)
      : progress_(progress), base_(progress.CurrentProgress()), share_(share), n_(n) {}
  void At(std::int32_t i) {
    if (i % kEffectProgressStep == 0 && n_ > 0)
      progress_.SetCurrentProgress(base_ + share_ * static_cast<float>(i) / static_cast<float>(n_));
  }
  // Ends the pass at exactly base plus share, even when the last sample fell between two progress
  // steps; the next pass builds on this value.
  ~Pass() { progress_.SetCurrentProgress(base_ + share_); }

 private:
  ProgressShower& progress_;
  float base_;
  float share_;
  std::int32_t n_;
};

// The frame of the three effects: the range taken out, each channel of the
// range rewritten by effect(list, share), put back as one undo step.
template <class Effect>
bool RunEffect(EditorSession& session, const std::string& undoName, bool numberedError,
               float sharePerChannelOfTwo, Effect&& effect) {
  FileMemoClass& doc = session.Document();
  // Without a fitting range the effect ends here, with no message and no undo step.
  const auto range = GetSelectionRange(session.State(), doc.WavFmtChannel(), SelectionKind::Range);
  if (!range) return false;
  try {
    ProgressScope progress(session.Progress(), kEffectColour);
    BlockCarrBuffClass left(session.Store()), right(session.Store());
    doc.WaveCollectData(range->from, range->to, range->channelMode, left, right);
    const bool two = range->channelMode == 0 && doc.WavFmtChannel() == 2;
    // The caller's share is for one pass over one of two channels; a single channel gets double so
    // that the bar still fills. Maximize passes 0.25 for its two passes: 2 channels x 2 passes x
    // 0.25 = 1, or 1 channel x 2 passes x 0.5 = 1.
    const float share = two ? sharePerChannelOfTwo : sharePerChannelOfTwo * 2;
    // Channel mode 0 takes in both lists, 1 the left one only and 2 the right one only. The right
    // list is skipped when it received no samples.
    if (range->channelMode == 0 || range->channelMode == 1) effect(left, share);
    if ((range->channelMode == 0 || range->channelMode == 2) && right.WaveINos() > 0)
      effect(right, share);
    // The document is touched only now, after every channel has been computed, so an exception
    // inside an effect leaves its samples as they were. A failed status is turned into an
    // exception to share the message path below.
    if (plx::Status s =
            doc.WaveDataReplace(range->from, range->channelMode, left, right, undoName, true);
        !s)
      throw std::runtime_error(s.Reason());
    return true;
  } catch (const std::exception& e) {
    Warn(session, numberedError ? std::string("Error# ") + e.what() : std::string(e.what()));
    return false;
  }
}

}  // namespace

// Works in two passes, since the gain depends on the highest absolute sample of the whole range.
// Each channel gets its own gain, so the balance between left and right can change. A 16-bit peak
// of 8192 gives a gain of about 4.
bool Maximize(EditorSession& session) {
  const Limits limits = LimitsFor(session.Document().WavFmtBits());
  return RunEffect(session, "Maximize", true, 0.25f, [&](BlockCarrBuffClass& list, float share) {
    const std::int32_t n = list.WaveINos();
    std::int32_t peak = 0;
    {
      // The inner block ends this pass before the scaling pass reads its starting value.
      Pass pass(session.Progress(), share, n);
      ForEachPiece(list, [&](std::span<const std::int16_t> piece, std::int32_t from) {
        for (std::size_t i = 0; i < piece.size(); ++i) {
          // Widened to 32 bits first, so that -32768 counts as a peak of 32768.
          peak = std::max(peak, std::abs(static_cast<std::int32_t>(piece[i])));
          pass.At(from + static_cast<std::int32_t>(i));
        }
      });
    }
    // A silent channel would otherwise divide by zero; its samples stay 0 under whatever gain
    // results.
    if (peak == 0) peak = 1;
    const auto gain = static_cast<float>(1.0 / (static_cast<double>(peak) / limits.hi));
    Pass pass(session.Progress(), share, n);
    MapSamples(list, [&](std::int16_t s, std::int32_t i) {
      pass.At(i);
      return Scaled(gain, s, limits);
    });
  });
}

std::int32_t ChangeVolumePreset(const EditorSettings& settings) {
  const std::int32_t v =
      plx::CLng(plx::Val(settings.Read(section::kGeneral, key::kChangeVol, "150")));
  return v < kChangeVolumeMin || v > kChangeVolumeMax ? 150 : v;
}

VolumeLabels ChangeVolumeLabels(std::int32_t v) {
  // 100 and 0 are handled before the comparison, which would word 0 as a decrease by 100%. A value
  // of 60 gives "60%" and "(Decrease volume by 40%)".
  if (v == 100) return {"100%", "(No change to the volume)"};
  if (v == 0) return {"0%", "(Make it to silence)"};
  const std::string value = std::to_string(v) + "%";
  if (v < 100) return {value, "(Decrease volume by " + std::to_string(100 - v) + "%)"};
  return {value, "(Increase volume by " + std::to_string(v - 100) + "%)"};
}

void ConfirmChangeVolume(EditorSettings& settings, std::int32_t v) {
  settings.Write(section::kGeneral, key::kChangeVol, std::to_string(v));
}

bool ChangeVolume(EditorSession& session, std::int32_t Percent) {
  const Limits limits = LimitsFor(session.Document().WavFmtBits());
  const auto gain = static_cast<float>(Percent / 100.0);
  return RunEffect(session, "Change Volume", false, 0.5f,
                   [&](BlockCarrBuffClass& list, float share) {
                     Pass pass(session.Progress(), share, list.WaveINos());
                     MapSamples(list, [&](std::int16_t s, std::int32_t i) {
                       pass.At(i);
                       return Scaled(gain, s, limits);
                     });
                   });
}

DynamicBalanceTexts DynamicBalanceDialogTexts(const EditorSettings& settings) {
  const std::vector<std::string> parts =
      plx::Split(settings.Read(section::kEffects, key::kDynamicCE, "0.3,100,3"), ",");
  // A setting with fewer than three values yields empty text for the missing ones instead of an
  // index past the end.
  auto part = [&](std::size_t i) { return i < parts.size() ? parts[i] : std::string(); };
  DynamicBalanceTexts texts;
  const auto d = static_cast<float>(plx::Val(part(0)));
  if (d > 0.1f && d <= 4.0f) {
    texts.sampDur = plx::SingleToText(d);
    // The box shows fractions without the leading zero: "0.5" becomes ".5".
    if (plx::StartsWith(texts.sampDur, "0.")) texts.sampDur.erase(0, 1);
  } else {
    texts.sampDur = "0.3";
  }
  const std::int32_t t = plx::CLng(plx::Val(part(1)));
  texts.targetVol = t >= 11 && t <= 200 ? std::to_string(t) : "30";
  const std::int32_t c = plx::CLng(plx::Val(part(2)));
  texts.cutOffVol = c >= 0 && c <= 10 ? std::to_string(c) : "3";
  return texts;
}

plx::Result<DynamicBalanceParams> CheckDynamicBalance(const DynamicBalanceTexts& texts) {
  DynamicBalanceParams p;
  p.SampDur = static_cast<float>(plx::Val(texts.sampDur));
  // Written as a negated range test so that a value which is not a number is refused too.
  if (!(p.SampDur >= 0.1f && p.SampDur <= 4.0f))
    return plx::Failure{"Invalid sampling duration\r\nEntered sampling duration is " +
                        plx::SingleToText(p.SampDur) + " seconds\r\n(0.1 to 4.0 is allowed)"};
  p.TargetVol = plx::CLng(plx::Val(texts.targetVol));
  if (p.TargetVol < 10 || p.TargetVol > 200)
    return plx::Failure{"Invalid target volume\r\nEntered target volume is " +
                        std::to_string(p.TargetVol) + "%\r\n(10 to 200 is allowed)"};
  p.CutOffVol = plx::CLng(plx::Val(texts.cutOffVol));
  if (p.CutOffVol < 0 || p.CutOffVol > 10)
    return plx::Failure{"Invalid cut off volume\r\nEntered cut off volume is " +
                        std::to_string(p.CutOffVol) + "%\r\n(0 to 10 is allowed)"};
  return p;
}

void StoreDynamicBalance(EditorSettings& settings, const DynamicBalanceTexts& texts) {
  // The comma order here must match the order in which DynamicBalanceDialogTexts splits the
  // setting.
  settings.Write(section::kEffects, key::kDynamicCE,
                 texts.sampDur + "," + texts.targetVol + "," + texts.cutOffVol);
}

bool DynamicBalance(EditorSession& session, const DynamicBalanceParams& params) {
  FileMemoClass& doc = session.Document();
  return RunEffect(session, "Dynamic Compress/Expand", false, 0.5f,
                   [&](BlockCarrBuffClass& list, float share) {
                     // The result goes to a separate list because the averages need the original
                     // samples, ahead of and behind the one being written. It then replaces the
                     // list that RunEffect puts back.
                     BlockCarrBuffClass result(session.Store());
                     DynamicBalanceChannel(list, doc.WavFmtFreq(), doc.WavFmtBits(), params.SampDur,
                                           params.TargetVol, params.CutOffVol, result,
                                           session.Progress(), share);
                     list = std::move(result);
                   });
}

// Keeps a running sum of absolute samples over a window of W samples. The first samples share the
// first window, the middle ones move it along by one each, and the last ones share the final
// window. With n = 10 and W = 4, samples 1 and 2 use 1..4, sample 3 uses 2..5, sample 8 uses
// 7..10, and 9 and 10 keep that.
void DynamicBalanceChannel(BlockCarrBuffClass& Source, std::int32_t Freq, std::int32_t Bits,
                           float SampDur, std::int32_t TargetVol, std::int32_t CutOffVol,
                           BlockCarrBuffClass& Result, ProgressShower& progress, float Share) {
  const std::int32_t n = Source.WaveINos();
  Result.BuffBlocksPutFresh({});
  if (n == 0) return;
  const Limits limits = LimitsFor(Bits);
  const double windowed =
      plx::RoundHalfEven(static_cast<double>(static_cast<float>(Freq) * SampDur));
  // At least 1 keeps the average from dividing by zero; at most n keeps the first window inside
  // the list. The clamp is done on the double, before the conversion to an integer.
  const std::int32_t W =
      static_cast<std::int32_t>(std::clamp(windowed, 1.0, static_cast<double>(n)));
  const auto half = static_cast<std::int32_t>(plx::RoundHalfEven(W / 2.0));
  // For 16 bits, 100% means 32767 / 2 x 0.75, rounded to 12288; a cut-off of 3% on the same scale
  // is 369.
  const double target = plx::RoundHalfEven(TargetVol / 100.0 * (limits.hi / 2) * 0.75);
  const double cut = plx::RoundHalfEven(CutOffVol / 100.0 * (limits.hi / 2) * 0.75);

  // Three readers over the same list, because each moves forward at its own distance from the
  // current sample.
  ChannelReader leaving(Source), entering(Source), current(Source);
  ChannelWriter out(Source);
  // 64 bits, since 65,536 samples of level 32768 already exceed a 32-bit sum.
  std::int64_t sum = 0;
  for (std::int32_t k = 1; k <= W; ++k) sum += std::abs(static_cast<std::int32_t>(entering(k)));
  double avg = plx::RoundHalfEven(static_cast<double>(sum) / W);
  // An average of 0 (a silent window) has no gain towards the target: such
  // samples stay as they are, whatever the cut-off.
  auto rule = [&](std::int16_t s) -> std::int16_t {
    if (avg < cut || avg <= 0) return s;
    // With a target of 12288, an average of 6144 doubles the sample and one of 24576 halves it.
    return Scaled(static_cast<float>(target / avg), s, limits);
  };
  const float base = progress.CurrentProgress();
  for (std::int32_t i = 1; i <= half; ++i) out.Put(rule(current(i)));
  progress.SetCurrentProgress(base + Share * static_cast<float>(half) / static_cast<float>(n));
  // Last sample whose window can still move; its entering sample is exactly n. When W equals n
  // this is half, the loop below does not run, and one average serves the whole channel.
  const std::int32_t lastMoving = n - (W - half);
  for (std::int32_t i = half + 1; i <= lastMoving; ++i) {
    sum -= std::abs(static_cast<std::int32_t>(leaving(i - half)));
    sum += std::abs(static_cast<std::int32_t>(entering(i + W - half)));
    avg = plx::RoundHalfEven(static_cast<double>(sum) / W);
    out.Put(rule(current(i)));
    if (i % kEffectProgressStep == 0)
      progress.SetCurrentProgress(base + Share * static_cast<float>(i) / static_cast<float>(n));
  }
  for (std::int32_t i = std::max(lastMoving, half) + 1; i <= n; ++i) out.Put(rule(current(i)));
  progress.SetCurrentProgress(base + Share);
  Result.BuffBlocksPutFresh(out.Take());
}

}  // namespace audio::editor
