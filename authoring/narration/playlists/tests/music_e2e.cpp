// Narration and music as the author sets them up, published by `plexivo
// publish` and heard in the published page's own Ruffle: a three-slide deck
// whose slides 1 and 2 carry narration tracks (a 2.0 s WAV of 440 Hz, a 3.5 s
// MP3 of 660 Hz), and the playlist "Theme" (two 330 Hz tones, loop, volume 40)
// made through the playlists page and set on slide 3. Each slide must finish
// at the frame its narration gives, and an analyser before Web Audio's
// destination must hear 440, 660 and 330 Hz, the music quieter.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "authoring/core/library_folders.h"
#include "platform/ppt/tags.h"
#include "authoring/narration/playlists/tests/fixtures.h"
#include "engine/support/folders.h"
#include "engine/support/slide_timing.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/pptx/pptx.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/host/host_movie.h"
#include "tests/swf/swf_reader.h"

namespace authoring::narration::playlists::testing {
namespace {

using ::testing::Contains;
using ::testing::Pair;

constexpr int kSlides = 3;
constexpr double kNarration[] = {2.0, 3.5};
constexpr double kHz[] = {440, 660, 330};

// The frame (1-based, as _currentframe counts) whose script says "finish".
int FinishFrameOf(const fs::path& swf) {
  const swftest::Movie m = swftest::ParseFile(swf);
  int frame = 1;
  for (const swftest::Tag& t : m.tags) {
    if (t.code == 1) ++frame;  // ShowFrame
    const std::string body(t.body.begin(), t.body.end());
    if (t.code == 12 && body.find("finish") != std::string::npos) return frame;
  }
  return -1;
}

class MusicInRuffle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!e2e::Available(&why)) return;
    // Kept with PLX_E2E_OUTPUT, else removed when the binary ends.
    const fs::path r = fs::path(e2e::ScratchDir()) / "music";
    fs::remove_all(r);
    fs::create_directories(r);
    // One author: this process and the publish see the same settings and library.
    setenv("XDG_CONFIG_HOME", (r / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (r / "data").c_str(), 1);
    setenv("HOME", r.c_str(), 1);
    plx::SettingsStore& settings = plx::DefaultSettings();
    settings.SaveSetting("Tessaly Plexivo", "Options", "Silent duration", "4");
    MakePlaylist(r, settings);
    if (!failure.empty()) return;
    MakeDeck(r / "deck" / "Music.pptx");
    if (!failure.empty()) return;

    plx::ProcessRequest publish;
    publish.argv = {PLEXIVO_BIN,
                    "publish",
                    (r / "deck" / "Music.pptx").string(),
                    "--out",
                    (r / "out").string(),
                    "--title",
                    "Music",
                    "--yes"};
    publish.workingDir = r;
    publish.timeLimit = std::chrono::minutes(3);
    const plx::ProcessResult p = plx::LinuxProcessRunner().Run(publish);
    if (!p.Succeeded()) {
      failure = "publish failed: " + p.err + p.out;
      return;
    }
    folder = r / "out" / "Music";
    e2e::Movie m;
    m.swfPath = "player.html";
    m.serveCommand = {PLEXIVO_BIN, "view", folder.string(), "--no-open"};
    m.runSeconds = 60;
    m.finishOn = "tsyPresentationEnd";
    m.listen = true;
    result = e2e::Run({m}).front();
    if (std::getenv("PLX_MUSIC_TRACES")) {
      for (const auto& t : result.traces) std::fprintf(stderr, "%s\n", t.c_str());
      for (const auto& a : result.audio)
        std::fprintf(stderr, "audio %.4f %.1f after %zu\n", a.level, a.hz, a.afterCommands);
    }
  }
  void SetUp() override {
    if (!why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(failure.empty()) << failure;
  }

  // "Theme" through the playlists page: New, two tones added, loop, volume
  // 40, and OK's re-encode marks.
  static void MakePlaylist(const fs::path& r, plx::SettingsStore& settings) {
    const LibraryFolders library;
    library.EnsureWritableLibrary();
    const fs::path playlists = library.GetPlaylistLibrary();
    fs::create_directories(playlists);
    fs::create_directories(r / "music");
    Tone(r / "music" / "theme-a.wav", 2.0, 330);
    Tone(r / "music" / "theme-b.mp3", 2.0, 330);
    plx::ScriptedPrompter prompter;
    PlaylistsServices s;
    s.settings = &settings;
    s.prompter = &prompter;
    s.askName = [](const std::string&) { return std::optional<std::string>("Theme"); };
    PlaylistsPageModel page(s, playlists);
    page.Setup("");
    page.New();
    prompter.Queue(
        plx::PromptAnswer::Paths({r / "music" / "theme-a.wav", r / "music" / "theme-b.mp3"}));
    page.Add();
    page.ClickLoop(true);
    page.ChangeVolume("40");
    page.ValidateVolume();
    page.WriteReencodeMarks();
    if (settings.GetSetting("Tessaly Plexivo", "Playlists", "Theme") != "1")
      failure += "OK did not mark the playlist\n";
    for (const auto& q : prompter.Questions())
      if (q.kind == plx::PromptQuestion::Kind::Message) failure += q.text + "\n";
    if (page.Rows().size() != 2) failure += "the playlist has not its two tracks";
  }

  // Three slides; narration tracks for slides 1 and 2 where the engine finds
  // them (the project's narration folder, named by the slide's id), the
  // playlist on slide 3 by the tags the slide grid's Save writes.
  static void MakeDeck(const fs::path& file) {
    fs::create_directories(file.parent_path());
    auto app = ppt::Application::Create();
    pptx::InstallFileHandler(*app);
    ppt::PresentationPtr p = ppt::PresentationBuilder(*app).Slide().Slide().Slide().Build();
    p->SaveAs(file);
    const fs::path narration = tsy::GetAudioPath(p.get());
    fs::create_directories(narration);
    for (int i = 1; i <= kSlides; ++i) {
      ppt::SlidePtr slide = p->Slides().Item(i);
      const std::string id = std::to_string(slide->SlideID());
      const bool music = i == 3;
      SetTag(*slide, "TESSALY_PLAYLIST", music ? "Theme" : "");
      SetTag(*slide, "TESSALY_PLAYLIST_ID", music ? "0" : "-1");
      if (music) continue;
      const fs::path track = narration / ("track" + id + (i == 1 ? ".wav" : ".mp3"));
      published[i - 1] = narration / ("track" + id + ".mp3");
      Tone(track, kNarration[i - 1], static_cast<int>(kHz[i - 1]));
      SetTag(*slide, "AUDIO_ID", id);
      SetTag(*slide, "AUDIO_IMPORT", track.string());
      SetTag(*slide, "ELAPSEDTIME", i == 1 ? "2.0" : "3.5");
    }
    SetTag(*p, "PRESENTATION_PLAYLIST_COUNT", "1");
    SetTag(*p, "PRESENTATION_PLAYLIST_1", "Theme");
    p->Save();
  }

  // The samples heard while slide i played: after its "tsySlide" command,
  // before its "tsySlideFinished".
  static std::vector<e2e::AudioSample> Heard(int i) {
    size_t from = 0, to = 0;
    for (size_t k = 0; k < result.fscommands.size(); ++k) {
      const auto& [command, args] = result.fscommands[k];
      if (args != std::to_string(i)) continue;
      if (command == "tsySlide") from = k + 1;
      if (command == "tsySlideFinished") to = k + 1;
    }
    std::vector<e2e::AudioSample> out;
    for (const e2e::AudioSample& a : result.audio)
      if (a.afterCommands >= from && a.afterCommands < to && a.level > 0.005) out.push_back(a);
    return out;
  }
  static double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }

  static inline std::string why, failure;
  static inline fs::path folder;
  static inline fs::path published[2];  // the narration MP3s the slides play
  static inline e2e::Result result;
};

TEST_F(MusicInRuffle, EverySlidePlaysAndFinishesInOrder) {
  ASSERT_TRUE(result.loaded) << result.error;
  for (int i = 1; i <= kSlides; ++i) {
    EXPECT_THAT(result.traces, Contains("player: finish " + std::to_string(i)))
        << ::testing::PrintToString(result.traces);
  }
  EXPECT_THAT(result.fscommands, Contains(Pair("tsyPresentationEnd", std::to_string(kSlides))));
  EXPECT_THAT(result.traces, Contains("player: playlist 0 track playlist1-1.swf"));
  EXPECT_THAT(result.traces, Contains("player: playlist 0 track playlist1-2.swf"));
  const std::vector<std::string> complaints = e2e::Complaints(result);
  EXPECT_TRUE(complaints.empty()) << ::testing::PrintToString(complaints);
}

TEST_F(MusicInRuffle, ThePublishTookTheReencodeMarkOfLibraryAndOptions) {
  // OK marked "Theme" "1"; the publish made its MP3s again and cleared it.
  EXPECT_EQ(plx::DefaultSettings().GetSetting("Tessaly Plexivo", "Playlists", "Theme"), "0");
}

TEST_F(MusicInRuffle, NarratedSlidesFinishAtTheFrameTheirNarrationGives) {
  const fs::path swf = folder / "data" / "swf";
  for (int i = 1; i <= 2; ++i) {
    const fs::path movie = swf / ("slide" + std::to_string(i) + ".swf");
    ASSERT_TRUE(fs::exists(movie)) << movie;
    const swftest::Movie m = swftest::ParseFile(movie);
    const double fps = m.frameRate / 256.0;
    // The frame the published narration's length gives (the encoder pads a
    // track a little), and the one the movie says it at (frames from 1).
    const std::optional<long long> ms = tsy::AudioLengthMs(published[i - 1]);
    ASSERT_TRUE(ms) << published[i - 1];
    const int expected = static_cast<int>(std::lround(*ms / 1000.0 * fps)) + 1;
    const int written = FinishFrameOf(movie);
    EXPECT_NEAR(written, expected, 1) << movie << ": " << *ms << " ms";
    // In Ruffle the slide ends at that very frame of its movie.
    const std::string line =
        "player: frame " + std::to_string(written) + " ended " + std::to_string(i);
    EXPECT_THAT(result.traces, Contains(line)) << ::testing::PrintToString(result.traces);
    std::printf("slide %d: %lld ms of narration at %.0f fps, finish at frame %d\n", i, *ms, fps,
                written);
  }
}

TEST_F(MusicInRuffle, EachSlideIsHeardAtItsFrequencyTheMusicQuieter) {
  double levels[kSlides] = {};
  for (int i = 1; i <= kSlides; ++i) {
    const auto heard = Heard(i);
    ASSERT_GE(heard.size(), 5u) << "slide " << i << ": " << result.audio.size() << " samples";
    std::vector<double> hz, level;
    for (const auto& a : heard) {
      hz.push_back(a.hz);
      level.push_back(a.level);
    }
    const double f = Median(hz);
    levels[i - 1] = Median(level);
    std::printf("slide %d: %zu samples, dominant %.1f Hz, level %.4f\n", i, heard.size(), f,
                levels[i - 1]);
    EXPECT_NEAR(f, kHz[i - 1], 25) << "slide " << i;
  }
  EXPECT_LT(levels[2], 0.7 * std::min(levels[0], levels[1]));
}

}  // namespace
}  // namespace authoring::narration::playlists::testing
