// The Volume menu's effects on the selected range: Maximize, Change (by a
// percentage) and Dynamic Balance; each rewrites the range's samples and puts
// them back as one undo step ("Maximize", "Change Volume", "Dynamic
// Compress/Expand"). Samples are rounded half to even and clamped to the
// document's depth (8 bits: -128 .. 127; else -32768 .. 32767).
//
// The two small dialogs' logic is here too: the Change Volume slider's
// preset and labels, and the Dynamic Balance boxes' texts, checks and the
// setting they are kept in.
#pragma once

#include <cstdint>
#include <string>

#include "audio/store/channel_list.h"
#include "audio/store/progress.h"
#include "platform/base/result.h"

namespace audio::editor {

class EditorSession;
class EditorSettings;

// Maximize: each channel's peak brought to full scale. False without a range.
bool Maximize(EditorSession& session);

// ---- Change volume -------------------------------------------------------------
// The volume a change may ask for, in percent of the present one.
inline constexpr std::int32_t kChangeVolumeMin = 0, kChangeVolumeMax = 200;
// The slider's preset: ChangeVol rounded, 150 when outside 0 .. 200.
std::int32_t ChangeVolumePreset(const EditorSettings& settings);
// The two labels for slider value v ("150%", "(Increase volume by 50%)").
struct VolumeLabels {
  std::string value;
  std::string meaning;
};
VolumeLabels ChangeVolumeLabels(std::int32_t v);
// OK of the dialog: ChangeVol = v.
void ConfirmChangeVolume(EditorSettings& settings, std::int32_t v);
// The range multiplied by Percent / 100. False without a range.
bool ChangeVolume(EditorSession& session, std::int32_t Percent);

// ---- Dynamic balance -------------------------------------------------------------
struct DynamicBalanceTexts {
  std::string sampDur;    // seconds, 0.1 .. 4.0
  std::string targetVol;  // percent, 10 .. 200
  std::string cutOffVol;  // percent, 0 .. 10
};
struct DynamicBalanceParams {
  float SampDur = 0.3f;
  std::int32_t TargetVol = 100;
  std::int32_t CutOffVol = 3;
};
// The boxes as the dialog opens them, from DynamicCE (default "0.3,100,3").
DynamicBalanceTexts DynamicBalanceDialogTexts(const EditorSettings& settings);
// The boxes checked in order; a failure's reason is the warning to show
// (title "Timeline Audio Editor"), after which the dialog is shown again.
plx::Result<DynamicBalanceParams> CheckDynamicBalance(const DynamicBalanceTexts& texts);
// OK with valid values: DynamicCE = the three texts as entered.
void StoreDynamicBalance(EditorSettings& settings, const DynamicBalanceTexts& texts);
// The range balanced. False without a range or after an error message.
bool DynamicBalance(EditorSession& session, const DynamicBalanceParams& params);

// One channel: each sample scaled so that the average level of the window of
// SampDur seconds around it approaches TargetVol; where the average is below
// CutOffVol (or 0) the sample is left as it is. Result becomes a new list of
// Source's length.
void DynamicBalanceChannel(BlockCarrBuffClass& Source, std::int32_t Freq, std::int32_t Bits,
                           float SampDur, std::int32_t TargetVol, std::int32_t CutOffVol,
                           BlockCarrBuffClass& Result, ProgressShower& progress, float Share);

}  // namespace audio::editor
