// The effect procedures, one family per file, under their own names and with
// their own arguments: the slide's effect context (Fx) stands first in place
// of the writer; then the sprite, the duration in seconds, the start frame S
// and, for entrance-and-exit procedures, the entrance flag. Each returns the
// frame after its effect (S + F unless noted).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/animation/fx.h"

namespace tsy::fx {

using Name = const std::string&;

// ---- Appear, hide, fade, fly and the built-in paths (appear_fade_fly.cpp) ----
int FXHide(const Fx& fx, Name sprite, int f);    // f + 2
int FXAppear(const Fx& fx, Name sprite, int f);  // f + 1
int FXFade(const Fx& fx, Name sprite, float duration, int S, bool entrance);
// direction 1 bottom, 2 top, 3 left, 4 right, 5 bottom left, 6 bottom right,
// 7 top left, 8 top right; credits: direction 1 crosses the whole slide.
int FXFly(const Fx& fx, Name sprite, float duration, int S, bool entrance, int direction,
          bool credits);
int FXLightSpeed(const Fx& fx, Name sprite, float duration, int S, bool entrance);  // 0 on failure
int FXArc(const Fx& fx, Name sprite, float duration, int S, bool entrance);
int FXCenterRevolve(const Fx& fx, Name sprite, float duration, int S, bool entrance);
int FXBounce(const Fx& fx, Name sprite, float duration, int S, bool entrance);
// The built-in path texts: "arc", "bounce in", "bounce out".
const char* BuiltInPath(std::string_view which);

// ---- Colour (colour.cpp) -----------------------------------------------------------
// Channel 1 red, 2 green, 3 blue of a colour in RGB-value byte order; 0 for others.
std::int32_t GetColorChannel(std::int32_t color, int channel);
void RGBToHSL(std::int32_t R, std::int32_t G, std::int32_t B, float& H, float& Sa, float& L);
void HSLToRGB(float H, float Sa, float L, std::int32_t& R, std::int32_t& G, std::int32_t& B);
// The colour rules of "Dim" and the colour emphasis names; false when name is
// not one of them.
bool IsColorRule(std::string_view name);
void PlayColorRule(const Fx& fx, std::string_view name, Name sprite, int S, float speed,
                   const std::string& parameter);
// The colour of a parameter text: r(its leading number); raises Overflow
// beyond 32 bits.
std::int32_t ColorOf(std::string_view text);

// ---- Emphasis (emphasis.cpp) --------------------------------------------------------
int FXSpin(const Fx& fx, Name sprite, float duration, int S, int angle);
int FXWave(const Fx& fx, Name sprite, float duration, int S);
int FXTeeter(const Fx& fx, Name sprite, float duration, int S, std::int32_t from, std::int32_t to);
int FXBlast(const Fx& fx, Name sprite, float duration, const int& S, std::int32_t from,
            std::int32_t to);
int FXTransparency(const Fx& fx, Name sprite, float duration, int S, int opacity);
int FXFlashBulb(const Fx& fx, Name sprite, float duration, int S);
int FXFlicker(const Fx& fx, Name sprite, float duration, int S, std::int32_t color);
int FXVerticalGrow(const Fx& fx, Name sprite, float duration, int S, std::int32_t color);
int FXGrowOrShrink(const Fx& fx, Name sprite, float duration, int S, float fx_, float fy);
int FXBlink(const Fx& fx, Name sprite, float duration, int S);

// ---- Zoom, stretch, swivel, flip, spiral (scale_effects.cpp) ----------------------
int FXZoom(const Fx& fx, Name sprite, float duration, int S, bool entrance, int kind);
int FXStretch(const Fx& fx, Name sprite, float duration, int S, bool entrance, bool fade,
              int direction);
int FXStretchy(const Fx& fx, Name sprite, float duration, int S, bool entrance, bool fade);
int FXSwivel(const Fx& fx, Name sprite, float duration, int S, bool horizontal, bool fade,
             bool entrance);
int FXFlip(const Fx& fx, Name sprite, float duration, int S, bool entrance);
int FXSpiral(const Fx& fx, Name sprite, float duration, int S, bool entrance);

// ---- Compound entrances and exits (compound.cpp) -----------------------------------
int FXFold(const Fx& fx, Name sprite, float duration, int S, bool entrance);
int FXThread(const Fx& fx, Name sprite, float duration, int S, bool entrance);
int FXSling(const Fx& fx, Name sprite, float duration, int S, bool entrance);
int FXPinwheel(const Fx& fx, Name sprite, float duration, int S, bool entrance);
int FXFloat(const Fx& fx, Name sprite, float duration, int S, bool entrance);
int FXBoomerang(const Fx& fx, Name sprite, float duration, int S, bool entrance);
int FXSpinner(const Fx& fx, Name sprite, float duration, int S, bool entrance);
int FXSink(const Fx& fx, Name sprite, float duration, int S, bool entrance);
int FXGrowAndTurn(const Fx& fx, Name sprite, float duration, int S, bool entrance);
int FXEase(const Fx& fx, Name sprite, float duration, int S, bool entrance);
int FXDescend(const Fx& fx, Name sprite, float duration, int S, bool entrance);
int FXCollapse(const Fx& fx, Name sprite, float duration, int S, bool entrance);
int FXAscend(const Fx& fx, Name sprite, float duration, int S, bool entrance);
int FXContract(const Fx& fx, Name sprite, float duration, int S, bool entrance);
int FXFadedZoom(const Fx& fx, Name sprite, float duration, int S, bool entrance);
int FXWhip(const Fx& fx, Name sprite, float duration, int S, bool entrance);
int FXSwish(const Fx& fx, Name sprite, float duration, int S, bool entrance);
int FXMagnify(const Fx& fx, Name sprite, float duration, int S, bool entrance);

// ---- Motion paths (motion_path.cpp) -------------------------------------------------
// Points are fractions of the slide from the sprite's original place. reverse:
// play from the last point; continuation: steps only, no placement first.
// Each pass records where it leaves the sprite as its current position. A
// closing "Z" draws a line back to the first point. Returns the frame after
// the last keyframe plus one.
int FXMotionPath(const Fx& fx, Name sprite, std::string path, int S, float speed, bool reverse,
                 bool continuation);
int FXCurveMotionPath(const Fx& fx, Name sprite, int S, float speed, std::string path, bool reverse,
                      bool continuation);
int FXMixedMotionPath(const Fx& fx, Name sprite, int S, float speed, std::string path,
                      bool reverse);
std::string NormalizePathSpacing(std::string_view path);
// The path from its last point to its first; relative offsets are made
// absolute first, so the result is absolute (upper-case letters).
std::string ReverseMotionPath(std::string_view path);
// The three path effects as the dispatcher hands them: the parameter is
// "path~auto-reverse~direction".
int PlayMotion(const Fx& fx, Name sprite, int S, float speed, const std::string& parameter);
int PlayCurveMotion(const Fx& fx, Name sprite, int S, float speed, const std::string& parameter);
int PlayMixedMotion(const Fx& fx, Name sprite, int S, float speed, const std::string& parameter);

}  // namespace tsy::fx
