// The program plexivo-audio-editor as the desktop starts it: on a narration
// project, driven by its test hook, it saves what the script did and ends
// with 0, its work folder gone and TAEState set.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "PlayDll/tests/tone_document.h"
#include "platform/base/paths.h"
#include "platform/base/textfile.h"
#include "platform/process/process.h"

namespace {

namespace fs = std::filesystem;

// A mono 16-bit WAV of a tone.
void Tone(const fs::path& file, double seconds, double hz, int rate = 8000) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(5000 * std::sin(2 * std::numbers::pi * hz * i / rate));
  std::ofstream(file, std::ios::binary) << playdll::testing::WaveFile(1, rate, samples);
}

// Three slides of 2 s each, the project file naming them, and the folders
// the program keeps its settings and work folder in.
struct Project {
  plx::TempDir dir{"editorprogram"};
  fs::path root = dir.path();
  fs::path ini = root / "narration.ini";
  fs::path temp = root / "tmp";
  Project() {
    fs::create_directories(root / "narration");
    fs::create_directories(temp);
    fs::create_directories(root / "run");
    fs::permissions(root / "run", fs::perms::owner_all);
    std::string text = "[Project]\r\nTargetFolder=" + (root / "narration").string() +
                       "/\r\nSlideCount=3\r\nBaseFrequency=8000\r\nBaseBits=16\r\n";
    for (int i = 1; i <= 3; ++i) {
      Tone(root / "narration" / ("track" + std::to_string(i) + ".wav"), 2.0, 200.0 * i);
      text += "[" + std::to_string(i) + "]\r\nSlideTitle=S" + std::to_string(i) + "\r\nSlideTrack=track" +
              std::to_string(i) + ".wav\r\nDuration=2\r\n";
    }
    std::ofstream(ini, std::ios::binary) << text;
  }
  plx::ProcessRequest Run() const {
    plx::ProcessRequest r;
    r.argv = {EDITOR_BIN, ini.string()};
    r.env = {{"XDG_CONFIG_HOME", (root / "config").string()},
             {"XDG_RUNTIME_DIR", (root / "run").string()},
             {"TMPDIR", temp.string()},
             {"QT_QPA_PLATFORM", "offscreen"},
             {"TESSALY_PLAYD_SINK", "virtual-realtime:"},
             {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0"}};
    r.timeLimit = std::chrono::minutes(2);
    return r;
  }
  // A value of the system's settings file the program wrote.
  std::string Setting(const std::string& section, const std::string& key) const {
    const std::string text = plx::ReadFileBytes(root / "config" / "tessaly-plexivo" / "tessaly plexivo.ini").value_or("");
    const std::string wanted = key + "=";
    const std::size_t s = text.find("[" + section + "]");
    if (s == std::string::npos) return "";
    const std::size_t k = text.find(wanted, s);
    if (k == std::string::npos) return "";
    return text.substr(k + wanted.size(), text.find_first_of("\r\n", k) - k - wanted.size());
  }
};

// The editor's work folders left under root.
int WorkFolders(const fs::path& root) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(root))
    if (e.is_directory() && e.path().filename().string().rfind("fm", 0) == 0) ++n;
  return n;
}

TEST(EditorProgram, SavesWhatTheScriptDidAndEndsWithItsWorkFolderGone) {
  Project p;
  std::ofstream(p.root / "robot.txt") << "expect-slides 3\ndrag-boundary 3 -0.5\nsave\nclose\n";
  plx::ProcessRequest run = p.Run();
  run.env.push_back({"PLX_EDITOR_ROBOT", (p.root / "robot.txt").string()});
  const plx::ProcessResult r = plx::LinuxProcessRunner().Run(run);
  ASSERT_EQ(r.status, plx::ProcessStatus::Exited) << r.err;
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("editor-robot: done"), std::string::npos) << r.err;
  const std::string ini = plx::ReadFileBytes(p.ini).value_or("");
  EXPECT_NE(ini.find("Duration=1.5"), std::string::npos) << ini;  // slide 2: 2 s less 0.5 s
  EXPECT_NE(ini.find("Duration=2.5"), std::string::npos) << ini;  // slide 3: 2 s and 0.5 s
  EXPECT_EQ(WorkFolders(p.temp), 0);
  EXPECT_EQ(p.Setting("Dynamic", "TAEState"), "1");
}

}  // namespace
