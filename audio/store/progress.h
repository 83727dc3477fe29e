// The progress display long operations drive (the editor's bar under the wave
// view): shown, coloured, and filled from 0 to 1.
#pragma once

#include <cstdint>

namespace audio {

// Colours as red + 256 x green + 65536 x blue.
inline constexpr std::uint32_t kLoadingColour = 25600;  // dark green
inline constexpr std::uint32_t kWritingColour = 255;    // red
inline constexpr std::uint32_t kUndoColour = 16711680;  // blue

class ProgressShower {
 public:
  virtual ~ProgressShower() = default;
  virtual void SetVisible(bool visible) = 0;
  virtual bool IsVisible() const = 0;
  virtual void SetBarColor(std::uint32_t colour) = 0;
  virtual std::uint32_t BarColor() const = 0;
  // 0 shows the wait text, values up to 1 fill the bar.
  virtual void SetCurrentProgress(float value) = 0;
  virtual float CurrentProgress() const = 0;
};

// Keeps the values and shows nothing: the display of scratch work and tests.
class SilentProgress final : public ProgressShower {
 public:
  void SetVisible(bool visible) override { visible_ = visible; }
  bool IsVisible() const override { return visible_; }
  void SetBarColor(std::uint32_t colour) override { colour_ = colour; }
  std::uint32_t BarColor() const override { return colour_; }
  void SetCurrentProgress(float value) override { value_ = value; }
  float CurrentProgress() const override { return value_; }

 private:
  bool visible_ = false;
  std::uint32_t colour_ = 0;
  float value_ = 0;
};

// Shows the display for the life of the scope (colour set, progress 0) and
// hides it again on every path.
class ProgressScope {
 public:
  ProgressScope(ProgressShower& progress, std::uint32_t colour) : progress_(progress) {
    progress_.SetVisible(true);
    progress_.SetBarColor(colour);
    progress_.SetCurrentProgress(0);
  }
  ~ProgressScope() { progress_.SetVisible(false); }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;
  void Set(float value) { progress_.SetCurrentProgress(value); }

 private:
  ProgressShower& progress_;
};

}  // namespace audio
