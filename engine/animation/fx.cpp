/*
 * Turns what an effect asks for into calls on the movie writer. Animate and AddEffect raise the
 * count to at least 1 frame and hand the writer's result to Check, which throws through Fail, so
 * an effect stops at its first failed keyframe. Hide and Restore build on Animate and on the
 * sprite table, which Row searches by name. Frames and d turn seconds into bounded frame counts,
 * and Message traces a text before showing it.
 */
#include "engine/animation/fx.h"

#include <algorithm>
#include <cmath>

#include "platform/base/numbers.h"
#include "platform/base/trace.h"
#include "platform/ppt/ppt.h"
#include "platform/ui/prompter.h"

namespace tsy::fx {

void Fail(std::int32_t number, const std::string& description) {
  throw ppt::ComError(number, description);
}

int r(double v) { return plx::CLng(v); }

int rFrames(double v) {
  // std::clamp would pass a NaN on to r, so it is caught first.
  if (std::isnan(v)) return 0;
  return r(std::clamp(v, -1.0 * kMaxFrames, 1.0 * kMaxFrames));
}

namespace {

void Check(plx::HRESULT hr, const char* member) {
  if (hr < 0) Fail(hr, std::string("Method '") + member + "' of object 'IConversionModule' failed");
}

}  // namespace

void Fx::Animate(const std::string& sprite, int property, int from, int to, int frame, int frames,
                 bool relative) const {
  Check(c_.module.Animate(sprite, property, from, to, frame, std::max(frames, 1), relative ? 1 : 0),
        "Animate");
}

void Fx::AddEffect(const std::string& sprite, int id, int parameter, int frame, int frames, int x,
                   int y) const {
  Check(c_.module.AddEffect(sprite, id, parameter, frame, std::max(frames, 1), x, y), "AddEffect");
}

int Fx::Hide(const std::string& sprite, int f) const {
  // The writer turns a sprite by -rotate, so that is the rotation's own value.
  const int turn = -Rot(sprite);
  Animate(sprite, kPropX, 50000, 50000, f + 1, 1);
  Animate(sprite, kPropY, 50000, 50000, f + 1, 1);
  Animate(sprite, kPropRotation, turn, turn, f + 1, 1);
  return f + 2;
}

void Fx::Restore(const std::string& sprite, int S) const {
  if (Exited(sprite)) Animate(sprite, kPropX, X0(sprite), X0(sprite), S, 1);
  if (Exited(sprite)) Animate(sprite, kPropY, Y0(sprite), Y0(sprite), S, 1);
}

int Fx::Frames(float duration, int minimum) const {
  // Truncated, then bounded while still a double, because converting an out-of-range double to int
  // is undefined. 30 frames a second × 1.25 s = 37.5 gives 37.
  const double whole = plx::Fix(static_cast<double>(static_cast<float>(FR())) * duration);
  const double bounded =
      std::isnan(whole) ? 0 : std::clamp(whole, -1.0 * kMaxFrames, 1.0 * kMaxFrames);
  return std::max(static_cast<int>(bounded), minimum);
}

int Fx::d(float seconds) const {
  return rFrames(static_cast<double>(static_cast<float>(FR())) * seconds);
}

// The found row is kept by address, so the table must not move its rows while this Fx is in use.
// Another name searches again, and an unknown one leaves the kept row alone.
const SpriteRecord* Fx::Row(const std::string& s) const {
  if (row_ && row_->name == s) return row_;
  for (const SpriteRecord& row : c_.sprites) {
    if (row.name == s) return row_ = &row;
  }
  return nullptr;
}

// A sprite without a row reads as 0 rather than raising an error.
int Fx::Read(const std::string& s, float SpriteRecord::*field) const {
  const SpriteRecord* row = Row(s);
  return row ? r(row->*field) : 0;
}

bool Fx::Exited(const std::string& s) const {
  const SpriteRecord* row = Row(s);
  if (!row) return false;
  plx::Trace("GetSpriteState> " + s);
  return row->state == 0;
}

SlideSize Fx::ReadSlideSize() const {
  if (!c_.application) Fail(ppt::kErrFail, "No PowerPoint application");
  const ppt::PresentationPtr p = c_.application->ActivePresentation();
  const ppt::PageSetup& page = p->PageSetup();
  return {plx::ToSingle(page.SlideWidth * 16), plx::ToSingle(page.SlideHeight * 16)};
}

void Fx::Message(const std::string& text, bool titled) const {
  plx::Trace(text);
  plx::Prompter& prompter = c_.prompter ? *c_.prompter : plx::DefaultPrompter();
  plx::MessageBoxRequest box;
  box.text = text;
  if (titled)
    box.icon = plx::MessageIcon::Exclamation;
  else
    box.caption.clear();
  prompter.MessageBox(box);
}

}  // namespace tsy::fx
