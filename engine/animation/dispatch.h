// The effect dispatch: the one place that knows the vocabulary of effect
// names. Each name is a row of a constant table (its handler, its default
// duration and its variant arguments); a name without a row plays a fade.
#pragma once

#include <string_view>
#include <vector>

#include "engine/slidemovie/neighbours.h"

namespace tsy {

// The duration of an effect that carries none of its own.
inline constexpr float kSpeedUnset = -2.0f;

// Plays one effect through the context's writer and records the sprite's
// state ("1" on stage; "0" after an exit or "Hide"). A failure is shown in
// the message box "Error ApplySpriteAnimation# …" and leaves the state as it
// was. Returns the frame after the effect (its start frame after a failure).
int ApplySpriteAnimation(const EffectContext& context, const SpriteAnimation& animation);

// Every effect name of the table, in table order.
std::vector<std::string_view> EffectNames();

// The slide loop's neighbour.
class EffectDispatch final : public AnimationEffects {
 public:
  int ApplySpriteAnimation(const EffectContext& context,
                           const SpriteAnimation& animation) override {
    return tsy::ApplySpriteAnimation(context, animation);
  }
};

}  // namespace tsy
