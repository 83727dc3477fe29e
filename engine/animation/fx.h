// What every effect procedure works with: the effect context of the slide,
// the one keyframe emitter over Animate and AddEffect, frame counts, the slide
// size and the sprite table read by name.
//
// Failures are raised as ppt::ComError (the number and description the
// dispatcher's message box shows): an error result of the writer, a failing
// read of the slide size, a parameter that is not what its rule reads.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/animation/sprite_table.h"
#include "engine/slidemovie/neighbours.h"
#include "platform/ppt/errors.h"
#include "swfwriter/conversion_module.h"

namespace tsy::fx {

using rendivex::kPropAlpha;
using rendivex::kPropBlue;
using rendivex::kPropGreen;
using rendivex::kPropRed;
using rendivex::kPropRotation;
using rendivex::kPropScaleX;
using rendivex::kPropScaleY;
using rendivex::kPropX;
using rendivex::kPropY;

// Error numbers the effects raise, as the automation layer numbers them.
inline constexpr std::int32_t kErrOverflow = 6;
inline constexpr std::int32_t kErrSubscript = 9;
inline constexpr std::int32_t kErrDivisionByZero = 11;
inline constexpr std::int32_t kErrTypeMismatch = 13;

[[noreturn]] void Fail(std::int32_t number, const std::string& description);

// r(): the nearest whole number, halves to the even neighbour, saturated.
int r(double v);
// r() of a number of frames, kept within ±kMaxFrames.
int rFrames(double v);

// The largest frame count (or frame) an effect computes; far beyond the writer's
// 65 535-frame movies, so sums of frames stay within int.
inline constexpr int kMaxFrames = 1 << 24;

// The slide in slide units (points × 16), single precision.
struct SlideSize {
  float SW = 0, SH = 0;
};

class Fx {
 public:
  explicit Fx(const EffectContext& context) : c_(context) {}

  int FR() const { return c_.frameRate; }
  bool TraceLog() const { return c_.traceLog; }
  const EffectContext& Context() const { return c_; }

  // One keyframe. A count below 1 frame is written as 1 (the writer divides by
  // it); an error result of the writer is raised.
  void Animate(const std::string& sprite, int property, int from, int to, int frame, int frames,
               bool relative = false) const;
  void AddEffect(const std::string& sprite, int id, int parameter, int frame, int frames, int x,
                 int y) const;
  // Hide at f: out of view from f + 1 with the sprite's own turn. Returns f + 2.
  int Hide(const std::string& sprite, int f) const;
  // Restore: back at the original place when the last effect was an exit.
  void Restore(const std::string& sprite, int S) const;

  // The whole part of FR × duration (FR in single precision), at least minimum.
  int Frames(float duration, int minimum) const;
  // D: one less than the whole part of FR × duration, at least minimum (for
  // effects that start one frame late).
  int LateFrames(float duration, int minimum) const {
    return std::max(Frames(duration, -kMaxFrames) - 1, minimum);
  }
  // d(s): r(FR × s).
  int d(float seconds) const;

  // ActivePresentation.PageSetup × 16; raises when it cannot be read.
  SlideSize ReadSlideSize() const;

  // The sprite table's values by name, as its readers give them (an effect
  // changes no row's place, so the row found first is kept for the call).
  int X0(const std::string& s) const { return Read(s, &SpriteRecord::x); }
  int Y0(const std::string& s) const { return Read(s, &SpriteRecord::y); }
  int CX(const std::string& s) const { return Read(s, &SpriteRecord::currentX); }
  int CY(const std::string& s) const { return Read(s, &SpriteRecord::currentY); }
  int W(const std::string& s) const { return Read(s, &SpriteRecord::width); }
  int H(const std::string& s) const { return Read(s, &SpriteRecord::height); }
  int Rot(const std::string& s) const { return Read(s, &SpriteRecord::rotation); }
  bool Exited(const std::string& s) const;
  SpriteTable& Table() const { return c_.sprites; }

  // A message box through the run's prompter, traced as well.
  void Message(const std::string& text, bool titled) const;

 private:
  const SpriteRecord* Row(const std::string& s) const;
  int Read(const std::string& s, float SpriteRecord::*field) const;

  const EffectContext& c_;
  mutable const SpriteRecord* row_ = nullptr;
};

}  // namespace tsy::fx
