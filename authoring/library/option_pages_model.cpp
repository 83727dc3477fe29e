/*
 * Holds the option controls as text, numbers and flags, and translates them to and from the stored
 * settings. The number boxes pass through setters that put the text into a normal form, and
 * loading uses those same setters for most of them, so typed and stored values obey the same
 * rules. Saving applies some last lower limits before it writes. Loading and saving must stay
 * mirror images, since several settings are stored shifted by one or inverted.
 */
#include "authoring/library/option_pages_model.h"

#include <cmath>

#include "platform/base/names.h"
#include "platform/base/numbers.h"

namespace authoring::library {

namespace {

std::string Whole(double v) { return plx::NumberToText(plx::Int(v)); }

}  // namespace

void OptionPagesModel::SetDuration(std::string_view text) {
  duration_ = Whole(std::fabs(plx::Int(plx::Val(text))));
}

void OptionPagesModel::SetMouse(std::string_view text) {
  mouse_ = Whole(std::fabs(plx::Int(plx::Val(text))));
}

// No limits here, so a half-typed rate such as the 2 of 24 is left alone; they apply in
// FrameRateLeft and Save.
void OptionPagesModel::SetFrameRate(std::string_view text) { frameRate_ = Whole(plx::Val(text)); }

// A rate of 5 becomes 9 and 40 becomes 30, while 9 to 31 stay as they are.
void OptionPagesModel::FrameRateLeft() {
  if (plx::Val(frameRate_) < 9) SetFrameRate("9");
  if (plx::Val(frameRate_) > 31) SetFrameRate("30");
}

void OptionPagesModel::SetQuality(std::string_view text) {
  // Not cut to a whole number like the other boxes, only held within 1 to 100: 150 becomes 100 and
  // 0 becomes 1.
  quality_ = plx::NumberToText(plx::Val(text));
  if (plx::Val(quality_) > 100) quality_ = "100";
  if (plx::Val(quality_) < 1) quality_ = "1";
}

// An unknown type changes nothing. Change the delivery through this method, as writing the public
// field directly leaves customEnabled_ behind.
void OptionPagesModel::SelectDelivery(int type) {
  if (type < kWeb || type > kCustom) return;
  delivery = type;
  customEnabled_ = type == kCustom;
}

void OptionPagesModel::Load(const LibraryOptionsServices& s) {
  std::string v = s.Option("Silent duration", "5");
  if (v.empty()) v = "5";
  duration_ = plx::NumberToText(std::fabs(plx::Val(v)));
  SetDuration(duration_);
  // This flag and the next are on only for -1, so a stored "1" reads as off; lossless below is on
  // for anything but "0".
  savePrompt = plx::Val(s.Option("SavePrompt", "-1")) == -1;
  optimizeAudio = plx::Val(s.Option(plx::names::key::kAudioOptimize,
                                    plx::names::key::kAudioOptimizeDefault)) == -1;
  SetMouse(s.Option(plx::names::key::kMouseClickDelay, "5"));
  bitRate = 1;
  v = s.Option(plx::names::key::kDeliveryType, "1");
  if (v.empty()) v = "1";
  // The stored number is one above the enum value: "3" selects kCustom, which is 2. Another text
  // leaves the delivery as it was.
  if (v == "1") SelectDelivery(kWeb);
  if (v == "2") SelectDelivery(kCd);
  if (v == "3") SelectDelivery(kCustom);
  v = s.Option(plx::names::key::kBitRate, "1");
  if (v.empty()) v = "1";
  const int rate = plx::CInt(std::fabs(plx::Val(v)));
  // The index must fall within the 12 entries of kBitRates; a stored "12" is past the last index,
  // 11, and leaves the 1 set above.
  if (rate >= 0 && rate < static_cast<int>(kBitRates.size())) bitRate = rate;
  lossless = s.Option(plx::names::key::kImgNoLoss, "0") != "0";
  SetFrameRate(s.Option(plx::names::key::kDefaultFrameRate, "30"));
  v = s.Option(plx::names::key::kImgQualityFactor, "75");
  // Must come before SetQuality, which would lift a stored 0 to 1 instead of returning to 75.
  if (plx::Val(v) < 1) v = "75";
  SetQuality(plx::NumberToText(plx::Val(v)));
  resizeWindow = s.Option("PPTWndResize", "-1") != "0";
  // The first two boxes are stored inverted, "1" meaning the box is off; the last two are stored
  // straight. Save does the same in reverse.
  misc[0] = s.Option(plx::names::key::kNoFolderExistPrompt, "0") != "1";
  misc[1] = s.Option(plx::names::key::kOverwriteZip, "0") != "1";
  misc[2] = s.Option(plx::names::key::kLaunchWithoutPrompt, "0") != "0";
  misc[3] = s.Option(plx::names::key::kTessalyUploader, "0") != "0";
  const int set = plx::CInt(plx::Val(s.Option(plx::names::key::kDeviceFontType, "0")));
  charSet = set == 0 || set == 1 ? set : 0;
}

void OptionPagesModel::Save(const LibraryOptionsServices& s) {
  duration_ = plx::NumberToText(std::fabs(plx::Val(duration_)));
  // A duration of 0 is allowed in the box but is stored as 5.
  if (plx::Val(duration_) < 1) duration_ = "5";
  s.SaveOption("Silent duration", duration_);
  s.SaveOption(plx::names::key::kAudioOptimize, optimizeAudio ? "-1" : "0");
  s.SaveOption(plx::names::key::kMouseClickDelay, mouse_);
  s.SaveOption("SavePrompt", savePrompt ? "-1" : "0");
  s.SaveOption(plx::names::key::kDeliveryType, std::to_string(delivery + 1));
  s.SaveOption(plx::names::key::kImgNoLoss, lossless ? "-1" : "0");
  s.SaveOption(plx::names::key::kBitRate, std::to_string(bitRate));
  s.SaveOption(plx::names::key::kImgQualityFactor, quality_);
  // Save has its own lower limit: a rate of 9, which FrameRateLeft accepts, is stored as 10.
  if (plx::Val(frameRate_) < 10) SetFrameRate("10");
  s.SaveOption(plx::names::key::kDefaultFrameRate, Whole(plx::Val(frameRate_)));
  s.SaveOption(plx::names::key::kPlayerImageQuality, "0");
  s.SaveOption("PPTWndResize", resizeWindow ? "-1" : "0");
  s.SaveOption(plx::names::key::kDeviceFontType, std::to_string(charSet));
  s.SaveOption(plx::names::key::kOverwriteZip, misc[1] ? "0" : "1");
  s.SaveOption(plx::names::key::kNoFolderExistPrompt, misc[0] ? "0" : "1");
  s.SaveOption(plx::names::key::kLaunchWithoutPrompt, misc[2] ? "1" : "0");
  s.SaveOption(plx::names::key::kTessalyUploader, misc[3] ? "1" : "0");
}

}  // namespace authoring::library
