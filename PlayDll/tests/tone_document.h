// The document the listener tests play, built as the narration editor builds
// its play copy: a stereo track file (440 Hz on the left, 660 Hz on the
// right) loaded with the store, a stretch of silence inserted into it and a
// few samples changed (a block the copy puts on a block file), collected for
// play and exported as block list arrays. What a listener should hear is the
// document's own samples, read back through the store.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "audio/store/block_list_array.h"
#include "audio/store/block_store.h"
#include "audio/store/file_utils.h"
#include "audio/store/wave_document.h"
#include "audio/store/wave_files.h"
#include "platform/base/paths.h"

namespace playdll::testing {

namespace fs = std::filesystem;

inline void PutLe(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A canonical 16-bit PCM WAV of interleaved samples.
inline std::string WaveFile(int channels, int rate, const std::vector<std::int16_t>& samples) {
  std::string fmt, data;
  PutLe(fmt, 1, 2);
  PutLe(fmt, static_cast<std::uint32_t>(channels), 2);
  PutLe(fmt, static_cast<std::uint32_t>(rate), 4);
  PutLe(fmt, static_cast<std::uint32_t>(rate * channels * 2), 4);
  PutLe(fmt, static_cast<std::uint32_t>(channels * 2), 2);
  PutLe(fmt, 16, 2);
  for (std::int16_t v : samples) PutLe(data, static_cast<std::uint16_t>(v), 2);
  std::string out = "RIFF";
  PutLe(out, static_cast<std::uint32_t>(4 + 8 + fmt.size() + 8 + data.size()), 4);
  out += "WAVEfmt ";
  PutLe(out, static_cast<std::uint32_t>(fmt.size()), 4);
  out += fmt + "data";
  PutLe(out, static_cast<std::uint32_t>(data.size()), 4);
  out += data;
  return out;
}

struct ToneSpec {
  int rate = 44100;
  int channels = 2;
  double toneSeconds = 9.0;  // the track file
  double gapAt = 3.0;        // the silence starts here (seconds into the document)
  double gapSeconds = 1.0;   // 0: no gap
  double leftHz = 440.0;
  double rightHz = 660.0;
  int amplitude = 8000;
};

class ToneDocument {
 public:
  explicit ToneDocument(const ToneSpec& spec = {}) : spec_(spec), root_("playdll") {
    plx::Result<audio::WorkFolder> work = audio::WorkFolder::Make(root_.path());
    if (!work) throw std::runtime_error(work.Reason());
    work_ = std::move(*work);
    tracks_ = root_.path() / "narration";
    fs::create_directories(tracks_);
    audio::StoreOptions options;
    options.workFolder = work_.Path();
    store_ = std::make_unique<audio::BlockStore>(options);
    doc_ = std::make_unique<audio::FileMemoClass>(*store_);

    const auto n = static_cast<std::int32_t>(std::lround(spec.toneSeconds * spec.rate));
    std::vector<std::int16_t> samples(static_cast<std::size_t>(n) * spec.channels);
    for (std::int32_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / spec.rate;
      samples[static_cast<std::size_t>(i) * spec.channels] = static_cast<std::int16_t>(
          std::lround(spec.amplitude * std::sin(2 * std::numbers::pi * spec.leftHz * t)));
      if (spec.channels == 2)
        samples[static_cast<std::size_t>(i) * 2 + 1] = static_cast<std::int16_t>(
            std::lround(spec.amplitude * std::sin(2 * std::numbers::pi * spec.rightHz * t)));
    }
    track_ = tracks_ / "track1.wav";
    std::ofstream(track_, std::ios::binary) << WaveFile(spec.channels, spec.rate, samples);
    audio::OpenSaveClass files(*store_);
    if (!files.FileLoadWave(*doc_, track_.string())) throw std::runtime_error("load failed");

    if (spec.gapSeconds > 0) {
      const auto at = static_cast<std::int32_t>(std::lround(spec.gapAt * spec.rate)) + 1;
      const auto len = static_cast<std::int32_t>(std::lround(spec.gapSeconds * spec.rate));
      audio::BlockCarrBuffClass quietL(*store_), quietR(*store_);
      quietL.ReDimSize(len);
      quietR.ReDimSize(len);
      if (!doc_->WaveDataInsert(at, spec.channels == 2 ? 0 : 1, quietL, quietR, "Insert Silence",
                                true))
        throw std::runtime_error("insert failed");
      gapFirst_ = at;
      gapLast_ = at + len - 1;
    }
    // A few samples made softer: that block is the editor's own (memory),
    // and the play copy writes it to a block file of the work folder.
    audio::BlockCarrBuffClass changed(*store_), changedR(*store_);
    doc_->WaveCollectData(1, 2000, spec.channels == 2 ? 0 : 1, changed, changedR);
    for (std::int32_t p = 1; p <= 2000; ++p) {
      changed.WaveLR(p, static_cast<std::int16_t>(changed.WaveLR(p) / 2));
      if (spec.channels == 2) changedR.WaveLR(p, static_cast<std::int16_t>(changedR.WaveLR(p) / 2));
    }
    if (!doc_->WaveDataReplace(1, spec.channels == 2 ? 0 : 1, changed, changedR, "Softer", true))
      throw std::runtime_error("replace failed");

    frames_ = doc_->WavWaveINos();
    left_ = Read(1);
    if (spec.channels == 2) right_ = Read(2);

    playL_ = std::make_unique<audio::BlockCarrBuffClass>(*store_);
    playR_ = std::make_unique<audio::BlockCarrBuffClass>(*store_);
    if (!doc_->WaveCollectData_ForPlay(1, frames_, spec.channels == 2 ? 0 : 1, *playL_, *playR_))
      throw std::runtime_error("play copy failed");
    arrayL_ = *audio::BlockListToLongArray(*store_, playL_->BuffBlocksGet());
    arrayR_ = spec.channels == 2 ? *audio::BlockListToLongArray(*store_, playR_->BuffBlocksGet())
                                 : audio::BlockListArray{0};
  }

  const ToneSpec& Spec() const { return spec_; }
  std::int32_t Frames() const { return frames_; }
  int Rate() const { return spec_.rate; }
  int Channels() const { return spec_.channels; }
  // 1-based sample range of the silence.
  std::int32_t GapFirst() const { return gapFirst_; }
  std::int32_t GapLast() const { return gapLast_; }
  // Sample p (1-based) of a channel (1 left, 2 right).
  std::int16_t At(int channel, std::int32_t p) const {
    return (channel == 1 ? left_ : right_)[static_cast<std::size_t>(p - 1)];
  }
  const audio::BlockListArray& ArrayL() const { return arrayL_; }
  const audio::BlockListArray& ArrayR() const { return arrayR_; }
  const fs::path& WorkFolder() const { return work_.Path(); }
  const fs::path& TrackFolder() const { return tracks_; }
  const fs::path& TrackFile() const { return track_; }
  const fs::path& Root() const { return root_.path(); }
  // The kinds of blocks the copy sends (3, 4, 5), to show the test covers them.
  std::vector<int> KindsSent() const {
    std::vector<int> kinds;
    const plx::Result<std::vector<audio::BlockListEntry>> entries =
        audio::ParseBlockListArray(arrayL_);
    for (const auto& e : *entries) kinds.push_back(e.Kind);
    return kinds;
  }

 private:
  std::vector<std::int16_t> Read(int channel) {
    std::vector<std::int16_t> l, r;
    if (!doc_->QuickBuffGet(1, frames_, channel, l, r)) throw std::runtime_error("read failed");
    return channel == 1 ? l : r;
  }

  ToneSpec spec_;
  plx::TempDir root_;
  audio::WorkFolder work_;
  fs::path tracks_;
  fs::path track_;
  std::unique_ptr<audio::BlockStore> store_;
  std::unique_ptr<audio::FileMemoClass> doc_;
  std::int32_t frames_ = 0;
  std::int32_t gapFirst_ = 0, gapLast_ = -1;
  std::vector<std::int16_t> left_, right_;
  std::unique_ptr<audio::BlockCarrBuffClass> playL_, playR_;
  audio::BlockListArray arrayL_, arrayR_;
};

// What a listener measures in a stretch of sound: the power of one
// frequency (Goertzel) relative to the stretch's whole power, and its level.
struct Listen {
  static double Power(const std::vector<std::int16_t>& x, double hz, int rate) {
    const double w = 2 * std::numbers::pi * hz / rate, c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (std::int16_t v : x) {
      const double s0 = v + c * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    const double p = s1 * s1 + s2 * s2 - c * s1 * s2;
    return p / (static_cast<double>(x.size()) * x.size() / 4.0);
  }
  static double Rms(const std::vector<std::int16_t>& x) {
    double sum = 0;
    for (std::int16_t v : x) sum += static_cast<double>(v) * v;
    return x.empty() ? 0 : std::sqrt(sum / x.size());
  }
};

}  // namespace playdll::testing
