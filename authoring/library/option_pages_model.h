// Pages 3 (quality) and 4 (other options) of Library and Options: what the
// controls hold, the rules that keep them consistent while the author works
// (a text set by code runs the same rule as a typed one), and how they are
// loaded from and stored to the settings store (section "Options").
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "authoring/library/library_common.h"
#include "platform/ui/form_fields.h"
#include "platform/ui/translation.h"

namespace authoring::library {

class OptionPagesModel {
 public:
  enum Delivery { kWeb = 0, kCd = 1, kCustom = 2 };
  static constexpr std::array<std::string_view, 12> kBitRates = {
      "16 kbps", "24 kbps", "32 kbps", "40 kbps",  "48 kbps",  "56 kbps",
      "64 kbps", "80 kbps", "96 kbps", "112 kbps", "128 kbps", "160 kbps"};
  static constexpr std::array<std::string_view, 2> kCharSets = {
      PLX_TRANSLATE_NOOP("authoring::library::LibraryOptionsDialog", "Western"),
      PLX_TRANSLATE_NOOP("authoring::library::LibraryOptionsDialog", "Non-western")};
  // The number boxes: name, the caption before the box and the longest
  // typed text (a text set by code or loaded is not cut).
  static constexpr plx::ui::TextRule kDurationBox{
      PLX_FIELD("durationBox", "Slides without audio or animation display for"), 3};
  static constexpr plx::ui::TextRule kMouseBox{
      PLX_FIELD("mouseDelayBox", "On mouse click animations without set timings display after"), 3};
  static constexpr plx::ui::TextRule kFrameRateBox{PLX_FIELD("frameRateBox", "Publish slides at"),
                                                   2};
  static constexpr plx::ui::TextRule kQualityBox{PLX_FIELD("qualityBox", "Quality factor:")};

  // Page 3.
  int delivery = kWeb;
  bool lossless = true;  // design state; load decides
  int bitRate = 1;
  // Page 4.
  bool savePrompt = false;
  bool optimizeAudio = false;
  bool resizeWindow = false;
  int charSet = 0;
  // "Misc": 0 folder prompt, 1 zip prompt, 2 launch, 3 portal.
  std::array<bool, 4> misc{};

  const std::string& Duration() const { return duration_; }
  const std::string& Mouse() const { return mouse_; }
  const std::string& FrameRate() const { return frameRate_; }
  const std::string& Quality() const { return quality_; }
  // Each setter runs the box's rule, as typing does.
  void SetDuration(std::string_view text);
  void SetMouse(std::string_view text);
  void SetFrameRate(std::string_view text);
  void SetQuality(std::string_view text);
  // What the author types: cut at the box's longest typed text, then its rule.
  void TypeDuration(std::string_view typed) { SetDuration(kDurationBox.Apply(typed)); }
  void TypeMouse(std::string_view typed) { SetMouse(kMouseBox.Apply(typed)); }
  void TypeFrameRate(std::string_view typed) { SetFrameRate(kFrameRateBox.Apply(typed)); }
  void TypeQuality(std::string_view typed) { SetQuality(kQualityBox.Apply(typed)); }
  // The other controls.
  void SetLossless(bool on) { lossless = on; }
  void SelectBitRate(int index) { bitRate = index; }
  void SetSavePrompt(bool on) { savePrompt = on; }
  void SetOptimizeAudio(bool on) { optimizeAudio = on; }
  void SetResizeWindow(bool on) { resizeWindow = on; }
  void SelectCharSet(int index) { charSet = index; }
  void SetMisc(std::size_t box, bool on) { misc.at(box) = on; }
  // Focus leaving the frame-rate box for a validating control (OK, Enter).
  void FrameRateLeft();
  // Delivery type (the three option buttons); enables the custom controls.
  void SelectDelivery(int type);
  // Bit rate, image compression and quality factor enabled (custom delivery).
  bool CustomEnabled() const { return customEnabled_; }

  void Load(const LibraryOptionsServices& services);
  void Save(const LibraryOptionsServices& services);

 private:
  std::string duration_ = "5";
  std::string mouse_ = "5";
  std::string frameRate_ = "30";
  std::string quality_ = "75";
  bool customEnabled_ = false;
};

}  // namespace authoring::library
