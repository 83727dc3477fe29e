// An editing run as the editor holds one after loading a project: a track
// file per slide (a tone of its own frequency each) joined into the session's
// document, the slide table (closing entry included) and a few markers. The
// session's settings are in memory and its work folder under the fixture's.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "PlayDll/tests/tone_document.h"
#include "audio/editor/core/session.h"
#include "audio/store/block_store.h"
#include "audio/store/editor_state.h"
#include "audio/store/file_utils.h"
#include "audio/store/wave_document.h"
#include "audio/store/wave_files.h"
#include "platform/base/paths.h"
#include "platform/settings/settings.h"
#include "platform/ui/scripted_prompter.h"

namespace audio::editor::testing {

namespace fs = std::filesystem;

inline void WriteWave(const fs::path& file, int channels, int rate, const std::vector<std::int16_t>& samples) {
  // The temporary stream is closed at the end of this statement, so the file is complete when the
  // function returns; binary mode keeps the bytes from newline translation.
  std::ofstream(file, std::ios::binary) << playdll::testing::WaveFile(channels, rate, samples);
}

// Interleaved tone samples: frequency hz on the left, 1.5 x hz on the right.
inline std::vector<std::int16_t> Tone(int channels, int rate, double seconds, double hz, int amplitude) {
  const auto n = static_cast<std::size_t>(std::lround(seconds * rate));
  std::vector<std::int16_t> s(n * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    s[i * channels] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * t)));
    // With two channels the line above fills the even places and this one the odd places, at half
    // the amplitude, so the channels differ in both pitch and level.
    if (channels == 2)
      s[i * 2 + 1] =
          static_cast<std::int16_t>(std::lround(amplitude / 2.0 * std::sin(2 * std::numbers::pi * 1.5 * hz * t)));
  }
  return s;
}

// The default shape is 6.5 s, 52000 samples a channel, with slides starting at positions 1, 16001
// and 40001.
struct DocShape {
  int channels = 2;
  int rate = 8000;
  std::vector<double> slideSeconds = {2.0, 3.0, 1.5};
};

class EditorDocument {
 public:
  explicit EditorDocument(const DocShape& shape = {}) : shape_(shape), root_("taeditor") {
    tracks_ = root_.path() / "narration";
    fs::create_directories(tracks_);
    editorSettings_.SaveSetting("TessalyAudio", "General", "TmpDir0", root_.path().string());
    SessionOptions options;
    options.editorSettings = &editorSettings_;
    options.sharedSettings = &sharedSettings_;
    options.prompter = &prompter_;
    options.clipFolder = root_.path();
    options.memorySizeToUse = 10'000'000;
    plx::Result<std::unique_ptr<EditorSession>> started = EditorSession::Start(std::move(options));
    if (!started) throw std::runtime_error(started.Reason());
    session_ = std::move(*started);
    store_ = &session_->Store();
    doc_ = &session_->Document();
    audio::EditorState& state_ = session_->State();
    audio::OpenSaveClass files(*store_);
    std::int32_t total = 0;
    // total counts the samples joined so far and positions start at 1, so each track goes in at
    // total + 1. With the default shape total runs 0, 16000, 40000, 52000. The tones are 200, 400
    // and 600 Hz with amplitudes 6000, 9000 and 12000, so later slides are visibly louder.
    for (std::size_t i = 0; i < shape.slideSeconds.size(); ++i) {
      const fs::path track = tracks_ / ("track" + std::to_string(i + 1) + ".wav");
      WriteWave(track, shape.channels, shape.rate,
                Tone(shape.channels, shape.rate, shape.slideSeconds[i], 200.0 * (i + 1), 6000 + 3000 * static_cast<int>(i)));
      audio::FileMemoClass part(*store_);
      part.IsTempObject(true);
      if (!files.FileLoadWave(part, track.string())) throw std::runtime_error("load failed");
      // The document takes its format from the first track, before any samples go in. The later
      // tracks are written from the same shape and need no check.
      if (i == 0) {
        doc_->WavFmtChannel(part.WavFmtChannel());
        doc_->WavFmtFreq(part.WavFmtFreq());
        doc_->WavFmtBits(part.WavFmtBits());
      }
      audio::BlockCarrBuffClass l(*store_), r(*store_);
      part.WaveCollectData(1, part.WavWaveINos(), shape.channels == 2 ? 0 : 1, l, r);
      doc_->IsTempObject(true);
      if (!doc_->WaveDataInsert(total + 1, shape.channels == 2 ? 0 : 1, std::move(l), std::move(r), "Load", true))
        throw std::runtime_error("insert failed");
      doc_->IsTempObject(false);
      state_.SlideTable.push_back({"Title" + std::to_string(i + 1), track.filename().string(), total + 1});
      total += part.WavWaveINos();
    }
    // The closing entry starts one past the last sample, so a slide's length is the next start
    // minus its own, even for the last: 52001 - 40001 = 12000.
    state_.SlideTable.push_back({"", "", total + 1});
    session_->NoteFormat();
    // The joins above are preparation, not edits: a test starts with no undo steps and with the
    // document marked unchanged.
    doc_->UndoInfoReset();
    state_.WaveChanged = false;
  }

  EditorSession& Session() { return *session_; }
  audio::FileMemoClass& Doc() { return *doc_; }
  audio::EditorState& State() { return session_->State(); }
  plx::MemorySettingsStore& SharedSettings() { return sharedSettings_; }
  audio::BlockStore& Store() { return *store_; }
  plx::ScriptedPrompter& Prompter() { return prompter_; }
  int Rate() const { return shape_.rate; }
  const fs::path& Root() const { return root_.path(); }
  const fs::path& WorkFolder() const { return session_->EditorWorkFolder(); }
  const fs::path& Tracks() const { return tracks_; }
  // Slides count from 1. The slide count plus one gives the closing entry, one past the end; other
  // values are outside the table.
  std::int32_t SlideStart(int slide) const {
    return session_->State().SlideTable[static_cast<std::size_t>(slide - 1)].StartPos;
  }

  // The marker is appended to the table without telling a window, which has to be refreshed
  // afterwards. In the default shape, 1.0 s into slide 2 is 16001 + 8000 = 24001.
  void AddMarker(int kind, int slide, double secondsIntoSlide) {
    audio::MarkerRec m;
    m.Kind = kind;
    m.SlideNo = slide;
    m.Position = SlideStart(slide) + static_cast<std::int32_t>(std::lround(secondsIntoSlide * shape_.rate));
    State().MarkerTable.push_back(m);
  }

  // Every sample of a channel, read back through the store.
  std::vector<std::int16_t> Samples(int channel) {
    // The result counts from 0 while the document counts from 1, so position p is found at index p
    // - 1.
    std::vector<std::int16_t> l, r;
    if (!doc_->QuickBuffGet(1, doc_->WavWaveINos(), channel, l, r)) throw std::runtime_error("read failed");
    return channel == 2 ? r : l;
  }

 private:
  DocShape shape_;
  plx::TempDir root_;
  fs::path tracks_;
  plx::ScriptedPrompter prompter_;
  plx::MemorySettingsStore editorSettings_, sharedSettings_;
  // Declared after the folder, settings and prompter it was given, so it is destroyed before them.
  // store_ and doc_ only borrow from it.
  std::unique_ptr<EditorSession> session_;
  audio::BlockStore* store_ = nullptr;
  audio::FileMemoClass* doc_ = nullptr;
};

}  // namespace audio::editor::testing
