// A clip crosses from one editor program to another through the desktop's
// clipboard: two plexivo-audio-editor processes on one X display (Xvfb, the
// test kit's), each driven by its test hook. A copies half a second of its
// narration and waits; B pastes it at its start and saves; A then closes.
// B's saved track holds A's samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <thread>

#include "PlayDll/tests/tone_document.h"
#include "platform/base/paths.h"
#include "platform/base/textfile.h"
#include "platform/process/process.h"
#include "platform/ui/qt/testing/qt_test_kit.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 8000;

std::vector<std::int16_t> Tone(double seconds, double hz) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(5000 * std::sin(2 * std::numbers::pi * hz * i / kRate));
  return samples;
}

// The samples of a 16-bit mono WAV with a 44-byte header.
std::vector<std::int16_t> Samples(const fs::path& file) {
  const std::string bytes = plx::ReadFileBytes(file).value_or("");
  std::vector<std::int16_t> out;
  for (std::size_t i = 44; i + 1 < bytes.size(); i += 2)
    out.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                            static_cast<unsigned char>(bytes[i + 1]) << 8));
  return out;
}

// A one-slide project of its own, a script for the editor's test hook.
struct Editor {
  fs::path folder;
  fs::path ini;
  Editor(const fs::path& root, const std::string& name, const std::vector<std::int16_t>& track,
         const std::string& script)
      : folder(root / name), ini(folder / "narration.ini") {
    fs::create_directories(folder / "narration");
    std::ofstream(folder / "narration" / "track1.wav", std::ios::binary)
        << playdll::testing::WaveFile(1, kRate, track);
    std::ofstream(ini, std::ios::binary)
        << "[Project]\r\nTargetFolder=" + (folder / "narration").string() +
               "/\r\nSlideCount=1\r\nBaseFrequency=8000\r\nBaseBits=16\r\n"
               "[1]\r\nSlideTitle=One\r\nSlideTrack=track1.wav\r\nDuration=2\r\n";
    std::ofstream(folder / "robot.txt") << script;
  }
  // Both editors share the user's folders: settings, runtime (the clip
  // files) and the work-folder root.
  plx::ProcessResult Run(const fs::path& root) const {
    plx::ProcessRequest r;
    r.argv = {EDITOR_BIN, ini.string()};
    r.env = {{"XDG_CONFIG_HOME", (root / "config").string()},
             {"XDG_RUNTIME_DIR", (root / "run").string()},
             {"TMPDIR", (root / "tmp").string()},
             {"QT_QPA_PLATFORM", "xcb"},
             {"TESSALY_PLAYD_SINK", "virtual-realtime:"},
             {"PLX_EDITOR_ROBOT", (folder / "robot.txt").string()},
             {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0"}};
    r.timeLimit = std::chrono::seconds(90);  // a failed step leaves the window open
    return plx::LinuxProcessRunner().Run(r);
  }
};

TEST(EditorClipboard, TwoEditorProgramsPasteFromOneIntoTheOther) {
  if (const std::string why = plx::qttest::XvfbUnavailableReason(); !why.empty())
    GTEST_SKIP() << why;
  plx::TempDir dir("editorclip");
  const fs::path root = dir.path();
  for (const char* sub : {"config", "run", "tmp"}) fs::create_directories(root / sub);
  fs::permissions(root / "run", fs::perms::owner_all);
  const fs::path copied = root / "copied", pasted = root / "pasted";
  const std::vector<std::int16_t> a440 = Tone(2, 440), b660 = Tone(2, 660);
  const Editor a(root, "a", a440,
                 "select 0.5 1.0\ncopy\ntouch " + copied.string() + "\nwait-for-file " +
                     pasted.string() + "\nclose\n");
  const Editor b(root, "b", b660,
                 "wait-for-file " + copied.string() + "\ncursor-at 0\npaste\ntouch " +
                     pasted.string() + "\nsave\nclose\n");
  plx::ProcessResult ra;
  std::thread first([&] { ra = a.Run(root); });
  const plx::ProcessResult rb = b.Run(root);
  first.join();
  ASSERT_EQ(rb.status, plx::ProcessStatus::Exited) << rb.err;
  EXPECT_EQ(rb.exitCode, 0) << rb.err;
  EXPECT_NE(rb.err.find("editor-robot: done"), std::string::npos) << rb.err;
  ASSERT_EQ(ra.status, plx::ProcessStatus::Exited) << ra.err;
  EXPECT_NE(ra.err.find("editor-robot: done"), std::string::npos) << ra.err;

  // B's track: about half a second of A's (where the drag selected it,
  // sample for sample), then B's own two seconds.
  const std::vector<std::int16_t> saved = Samples(b.folder / "narration" / "track1.wav");
  ASSERT_GT(saved.size(), b660.size());
  const std::size_t clip = saved.size() - b660.size();
  EXPECT_NEAR(static_cast<double>(clip) / kRate, 0.5, 0.05);
  const std::vector<std::int16_t> head(saved.begin(),
                                       saved.begin() + static_cast<std::ptrdiff_t>(clip));
  bool found = false;
  for (std::size_t at = kRate / 2 - 400; at <= kRate / 2 + 400 && !found; ++at)
    found = std::equal(head.begin(), head.end(), a440.begin() + static_cast<std::ptrdiff_t>(at));
  EXPECT_TRUE(found) << "B's first half second is not a piece of A's narration";
  EXPECT_TRUE(
      std::equal(b660.begin(), b660.end(), saved.begin() + static_cast<std::ptrdiff_t>(clip)));
}

}  // namespace
