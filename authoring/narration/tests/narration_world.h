// What the narration tests share: a saved deck of n slides with its
// narration folder, audio made by sox and lame, the in-memory settings and
// the scripted prompter, and conversions that can be told to fail.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/ppt/tags.h"
#include "authoring/core/testing/author_world.h"
#include "authoring/narration/track_import.h"
#include "engine/support/folders.h"
#include "platform/base/paths.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/process/process.h"
#include "platform/settings/settings.h"
#include "platform/ui/scripted_prompter.h"

namespace authoring::narration::testing {

namespace fs = std::filesystem;

inline void RunTool(std::vector<std::string> argv) {
  plx::ProcessRequest request;
  request.argv = std::move(argv);
  request.timeLimit = std::chrono::seconds(60);
  const plx::ProcessResult r = plx::LinuxProcessRunner().Run(request);
  ASSERT_TRUE(r.Succeeded()) << request.argv[0] << ": " << r.err << r.error;
}

// A sine WAV made by sox.
inline fs::path MakeWav(const fs::path& file, double seconds, int hz = 440, int rate = 44100) {
  RunTool({"sox", "-n", "-r", std::to_string(rate), "-c", "1", "-b", "16", file.string(), "synth",
           std::to_string(seconds), "sine", std::to_string(hz), "vol", "0.5"});
  return file;
}

// An MP3 of a sox WAV, encoded by lame at that rate.
inline fs::path MakeMp3(const fs::path& file, double seconds, int hz = 660, int rate = 44100) {
  const fs::path wav = file.parent_path() / (".src-" + file.filename().string() + ".wav");
  MakeWav(wav, seconds, hz, rate);
  RunTool({"lame", "--quiet", "-b", "64", "--resample",
           rate == 48000   ? "48"
           : rate == 22050 ? "22.05"
                           : "44.1",
           wav.string(), file.string()});
  fs::remove(wav);
  return file;
}

inline void Write(const fs::path& file, const std::string& bytes) {
  ASSERT_TRUE(plx::WriteFileAtomic(file, bytes));
}

// The engine's conversions, with failures on demand by the file's name.
class TestConversions : public AudioConversions {
 public:
  plx::Status Decode(const fs::path& mp3, const fs::path& wav) override {
    calls.push_back("decode " + wav.filename().string());
    if (failDecode) return plx::Failure{"the decoder mpg123 was not found"};
    return engine.Decode(mp3, wav);
  }
  plx::Status Encode(const fs::path& wav, TrackKind kind, EncoderPreset preset) override {
    calls.push_back("encode " + wav.filename().string() + " " + std::to_string(preset.type) + "/" +
                    std::to_string(preset.rate));
    if (failEncode) return plx::Failure{"the encoder lame was not found"};
    return engine.Encode(wav, kind, preset);
  }
  std::optional<long long> LengthMs(const fs::path& file) override { return engine.LengthMs(file); }
  int Mp3SampleRate(const fs::path& mp3) override { return engine.Mp3SampleRate(mp3); }

  EngineConversions engine;
  bool failDecode = false, failEncode = false;
  std::vector<std::string> calls;
};

// A deck of n slides saved as deck.pptx, its narration folder made.
struct World : authoring::testing::DeckWorld {
  TestConversions conversions;
  fs::path file, narration, sources;

  explicit World(int slides) : DeckWorld("narration") {
    ppt::PresentationBuilder b(*app);
    for (int i = 0; i < slides; ++i) b.Slide();
    file = dir.path() / "deck.pptx";
    UseDeck(b.Build(), file);
    narration = tsy::GetAudioPath(deck.get());
    sources = dir.path() / "sources";
    fs::create_directories(sources);
  }
  ppt::Slide& Slide(int i) { return *deck->Slides().Item(i); }
  std::int32_t Id(int i) { return Slide(i).SlideID(); }
  fs::path Track(int i, const char* ext) {
    return narration / ("track" + std::to_string(Id(i)) + ext);
  }
  // The deck saved and read back, for the tags as they are stored.
  ppt::PresentationPtr Reloaded() {
    deck->Save();
    auto other = ppt::Application::Create();
    pptx::InstallFileHandler(*other);
    keep.push_back(other);
    return other->PresentationsOpen(file);
  }
  std::vector<std::shared_ptr<ppt::Application>> keep;
};

}  // namespace authoring::narration::testing
