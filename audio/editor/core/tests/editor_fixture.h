// What the editor core's tests share: a temporary folder with a narration
// folder and a work-folder root, settings in memory, a scripted prompter,
// WAV tone files made in the test, narration projects written as text, and
// the samples a document holds.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/editor/core/clipboard.h"
#include "audio/editor/core/project.h"
#include "audio/editor/core/session.h"
#include "audio/store/tests/store_fixture.h"
#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/settings/settings.h"
#include "platform/ui/scripted_prompter.h"

namespace audio::editor::testing {

namespace fs = std::filesystem;
using audio::testing::ReadAll;
using audio::testing::Wave;
using audio::testing::WriteAll;

// n samples of a sine tone (mono), or of two tones (stereo, interleaved).
inline std::vector<std::int16_t> Tone(std::size_t frames, int rate, double hz, int channels = 1,
                                      double amplitude = 12000) {
  std::vector<std::int16_t> v;
  v.reserve(frames * static_cast<std::size_t>(channels));
  // Samples are interleaved by frame, and channel c carries hz * (c + 1), so a stereo tone at 500
  // Hz has 500 Hz on the left and 1,000 Hz on the right, which lets a test tell the channels
  // apart. Frame 0 is 0 in both channels, as sin(0) is 0.
  for (std::size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      v.push_back(static_cast<std::int16_t>(std::lround(
          amplitude * std::sin(2 * M_PI * hz * (c + 1) * static_cast<double>(i) / rate))));
  return v;
}

// Every sample of one channel (1 left, 2 right) of a document.
inline std::vector<std::int16_t> Channel(FileMemoClass& doc, int channel) {
  std::vector<std::int16_t> l, r;
  const std::int32_t n = channel == 1 ? doc.WaveINosL() : doc.WaveINosR();
  // An empty channel returns here, before a read that would ask for the positions 1 to 0.
  // Positions in a document count from 1, so element k of the result is position k + 1.
  if (n == 0) return {};
  EXPECT_TRUE(doc.QuickBuffGet(1, n, channel, l, r));
  return channel == 1 ? l : r;
}

// The 16-bit samples of a PCM WAV file (interleaved), and its channel count
// and rate; empty when it holds no data chunk.
struct WaveFile {
  int channels = 0;
  int rate = 0;
  int bits = 0;
  std::vector<std::int16_t> samples;
};
// Walks the RIFF chunks in file order and takes the format from "fmt " and the samples from
// "data"; chunks with other names are stepped over. Data bytes are paired into 16-bit values
// whatever bits says, so samples is meaningful for 16-bit files.
inline WaveFile ReadWave(const fs::path& p) {
  const std::string b = ReadAll(p);
  // Little-endian and built from unsigned bytes: a plain char of 0x80 or more could be negative
  // and would spread its sign over the upper bits. The shift binds tighter than the |, so just the
  // second byte is moved up.
  auto u16 = [&](std::size_t i) {
    return static_cast<int>(static_cast<unsigned char>(b[i]) | static_cast<unsigned char>(b[i + 1])
                                                                   << 8);
  };
  auto u32 = [&](std::size_t i) {
    return static_cast<std::size_t>(u16(i)) | static_cast<std::size_t>(u16(i + 2)) << 16;
  };
  WaveFile w;
  // A file too short for the 12-byte RIFF header, or without its mark, gives the zeroed WaveFile.
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0) return w;
  // The first chunk follows the 12 header bytes. A chunk is a 4-byte name, a 4-byte size and then
  // its body, so the body begins at at + 8 and the loop ends when no whole chunk header is left.
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    const std::size_t size = u32(at + 4);
    if (id == "fmt ") {
      w.channels = u16(at + 10);
      w.rate = static_cast<int>(u32(at + 12));
      w.bits = u16(at + 22);
    } else if (id == "data") {
      // Bounded both by the size the chunk declares and by the real end of the file, so a data
      // size larger than the file yields the samples that are there.
      for (std::size_t i = 0; i + 1 < size && at + 8 + i + 1 < b.size(); i += 2)
        w.samples.push_back(static_cast<std::int16_t>(u16(at + 8 + i)));
    }
    // Chunk bodies are padded to an even length and the pad byte is not counted in size: a body of
    // 5 bytes moves at by 8 + 5 + 1 = 14.
    at += 8 + size + (size % 2);
  }
  return w;
}

// from counts from 0, unlike document positions, and from + count must not exceed v.size(),
// because the iterators are not checked.
inline std::vector<std::int16_t> Slice(const std::vector<std::int16_t>& v, std::size_t from,
                                       std::size_t count) {
  return std::vector<std::int16_t>(v.begin() + static_cast<std::ptrdiff_t>(from),
                                   v.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// One slide section of a project.
struct SlideKeys {
  std::string track;
  std::string duration;  // "" leaves the key out
  // "*" leaves the key out of the project, while "" writes the key with an empty value;
  // WriteProject keeps the two cases apart.
  std::string clicks = "*";
  std::string autos = "*";
  std::string title;
};

inline SlideKeys Slide(std::string track, std::string duration = "", std::string clicks = "*",
                       std::string autos = "*") {
  SlideKeys k;
  k.track = std::move(track);
  k.duration = std::move(duration);
  k.clicks = std::move(clicks);
  k.autos = std::move(autos);
  return k;
}

// Tests write tracks into narration(), then the project that names them, and then open a session
// on it. Sessions get raw pointers to the settings, prompter and clipboard below, so a session
// must not outlive the fixture; one held in a local of the test body is gone before that.
class EditorTest : public ::testing::Test {
 public:
  void SetUp() override {
    fs::create_directories(narration());
    fs::create_directories(root());
    // Saved before a session starts, so that its work folder is made under this test's own
    // temporary folder.
    settings_.SaveSetting(kEditorSettingsApp, "General", "TmpDir0", root().string());
  }

  // Sessions made from these options share one clipboard, one clip folder and one settings store,
  // so what one session leaves there is seen by the next one in the same test.
  SessionOptions Options() {
    SessionOptions o;
    o.editorSettings = &settings_;
    o.sharedSettings = &shared_;
    o.prompter = &prompter_;
    o.clipboard = &clipboard_;
    o.clipFolder = dir_.path() / "clip";
    o.memorySizeToUse = 10'000'000;
    return o;
  }

  // A failed start is reported with its reason and gives null, so a caller that goes on has to
  // check the pointer.
  std::unique_ptr<EditorSession> NewSession() {
    plx::Result<std::unique_ptr<EditorSession>> s = EditorSession::Start(Options());
    EXPECT_TRUE(s) << s.Reason();
    return s ? std::move(*s) : nullptr;
  }

  fs::path narration() const { return dir_.path() / "narration"; }
  fs::path root() const { return dir_.path() / "work-root"; }
  fs::path project() const { return dir_.path() / "project.ini"; }

  fs::path WriteWave(const std::string& name, int channels, int rate, int bits,
                     const std::vector<std::int16_t>& values) const {
    const fs::path p = narration() / name;
    // The track lies in narration(), which WriteProject names as TargetFolder; a slide can
    // therefore refer to it by its bare name.
    WriteAll(p, Wave(channels, rate, bits, values));
    return p;
  }

  // A project with the given slides; extra lines go into section Project.
  void WriteProject(const std::vector<SlideKeys>& slides,
                    const std::string& baseFrequency = "22050", const std::string& baseBits = "16",
                    const std::string& extra = "") const {
    std::string text =
        "[Project]\r\nPresentationName=Deck\r\nTargetFolder=" + narration().string() +
        "\r\nSlideCount=" + std::to_string(slides.size()) + "\r\n";
    if (!baseFrequency.empty()) text += "BaseFrequency=" + baseFrequency + "\r\n";
    if (!baseBits.empty()) text += "BaseBits=" + baseBits + "\r\n";
    // Has to come before the first slide heading to count as part of section Project. Each extra
    // line needs its own "\r\n", or the next heading would be joined to it.
    text += extra;
    for (std::size_t i = 0; i < slides.size(); ++i) {
      const SlideKeys& s = slides[i];
      // Sections are numbered from 1, so slides[0] becomes [1].
      text += "[" + std::to_string(i + 1) + "]\r\n";
      if (!s.title.empty()) text += "SlideTitle=" + s.title + "\r\n";
      text += "SlideTrack=" + s.track + "\r\n";
      if (!s.duration.empty()) text += "Duration=" + s.duration + "\r\n";
      if (s.clicks != "*") text += "ClickMarkerTimes=" + s.clicks + "\r\n";
      if (s.autos != "*") text += "AutoMarkerTimes=" + s.autos + "\r\n";
    }
    WriteAll(project(), text);
  }

  // The value of a key of the project file as written.
  std::string ProjectValue(const std::string& section, const std::string& key) const {
    const std::string text = ReadAll(project());
    // With the closing bracket in the search text, section 1 does not match [10].
    const std::string heading = "[" + section + "]";
    std::size_t at = text.find(heading);
    if (at == std::string::npos) return "<no section>";
    const std::size_t end = text.find("\n[", at + 1);
    const std::string body =
        text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // The newline in front ties the key to the start of a line, so a key that is merely the tail
    // of a longer one is not found. The search stays within body, so the same key in a later
    // section is not picked up.
    const std::size_t k = body.find("\n" + key + "=");
    if (k == std::string::npos) return "<no key>";
    // Steps over the newline, the key and the "=".
    const std::size_t from = k + key.size() + 2;
    std::string value = body.substr(from, body.find('\n', from) - from);
    if (!value.empty() && value.back() == '\r') value.pop_back();
    return value;
  }

  // A session on a project of mono 22,050 Hz tone tracks of the given
  // lengths in samples, with the given marker times per slide.
  std::unique_ptr<EditorSession> Opened(const std::vector<std::size_t>& lengths,
                                        const std::vector<std::string>& clicks = {},
                                        int channels = 1) {
    // Slide i + 1 plays a tone of 200 * (i + 1) Hz, so samples of different slides can be told
    // apart. Lengths {1000, 1000} put slide 1 at positions 1 to 1000 and slide 2 at 1001 to 2000.
    // Slides past the end of clicks get no marker key.
    std::vector<SlideKeys> slides;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
      const std::string name = "t" + std::to_string(i + 1) + ".wav";
      WriteWave(name, channels, 22050, 16, Tone(lengths[i], 22050, 200.0 * (i + 1), channels));
      slides.push_back(Slide(name, "", i < clicks.size() ? clicks[i] : "*"));
    }
    WriteProject(slides);
    auto s = NewSession();
    // Tests s first, since NewSession can give null. A failed opening is reported, but the session
    // is still returned.
    EXPECT_TRUE(s && OpenProject(*s, project().string()));
    return s;
  }

  // The questions asked so far, oldest first, so back() is the latest.
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& q : prompter_.Questions()) texts.push_back(q.text);
    return texts;
  }

  plx::TempDir dir_{"audio-editor"};
  plx::MemorySettingsStore settings_;
  plx::MemorySettingsStore shared_;
  plx::ScriptedPrompter prompter_;
  MemoryClipboard clipboard_;
};

}  // namespace audio::editor::testing
