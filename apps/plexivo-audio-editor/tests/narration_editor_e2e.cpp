// The narration editor end to end, as the author uses it: a three-slide deck
// with narration (4 s tones of 300, 500 and 700 Hz; slide 3's box flies in
// on a click) opened in the author's window; "Edit Timings..." starts
// plexivo-audio-editor, which a script drives through its real widgets
// (PLX_EDITOR_ROBOT): slide 2's boundary moved 1.5 s later, a Click marker
// 1 s into slide 3, 2 s recorded at slide 1's start from the recorder's test
// source (a 1000 Hz tone in place of a microphone), saved, closed. The window
// takes the narration back, the deck is saved and published with `plexivo
// publish`, and the result is judged in presentation.xml, in the published
// tracks' samples and in Ruffle: the published page's own (the frame each
// slide ends at, and the tone heard while slide 1 plays) and a host movie
// playing slide 3's movie as the player does (the frame its step starts at).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <regex>

#include "PlayDll/tests/tone_document.h"
#include "apps/plexivo-desktop/main_window.h"
#include "authoring/core/host.h"
#include "platform/ppt/tags.h"
#include "engine/support/folders.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/process/process.h"
#include "platform/settings/settings.h"
#include "platform/ui/scripted_prompter.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/host/host_movie.h"
#include "tests/swf/swf_reader.h"

namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;

constexpr int kRate = 22050;
constexpr double kTrackSeconds = 4.0;
constexpr double kHz[] = {300, 500, 700};
constexpr double kRecordedHz = 1000;
constexpr double kMoved = 1.5;     // slide 2's start, later
constexpr double kClickAt = 1.0;   // into slide 3
constexpr double kRecorded = 2.0;  // at slide 1's start

void WriteTone(const fs::path& file, double seconds, double hz) {
  const auto n = static_cast<std::size_t>(std::lround(seconds * kRate));
  std::vector<std::int16_t> samples(n);
  for (std::size_t i = 0; i < n; ++i)
    samples[i] = static_cast<std::int16_t>(std::lround(9000 * std::sin(2 * std::numbers::pi * hz * i / kRate)));
  std::ofstream(file, std::ios::binary) << playdll::testing::WaveFile(1, kRate, samples);
}

// The samples of a WAV or MP3 as mono 16-bit at kRate (sox decodes).
std::vector<std::int16_t> Samples(const fs::path& file) {
  const fs::path raw = file.string() + ".raw";
  plx::ProcessRequest r;
  r.argv = {"sox", file.string(), "-r", std::to_string(kRate), "-c", "1", "-b", "16", "-e", "signed-integer",
            "-t", "raw", raw.string()};
  if (!plx::LinuxProcessRunner().Run(r).Succeeded()) return {};
  const std::string bytes = plx::ReadFileBytes(raw).value_or("");
  fs::remove(raw);
  std::vector<std::int16_t> out(bytes.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  return out;
}

// The strongest of the candidate frequencies in samples [from, to) seconds
// (Goertzel); 0 when that stretch is silent.
double Dominant(const std::vector<std::int16_t>& s, double from, double to) {
  const auto a = static_cast<std::size_t>(from * kRate), b = std::min(s.size(), static_cast<std::size_t>(to * kRate));
  if (b <= a) return 0;
  double best = 0, bestHz = 0;
  for (double hz : {kHz[0], kHz[1], kHz[2], kRecordedHz}) {
    const double w = 2 * std::numbers::pi * hz / kRate, c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (std::size_t i = a; i < b; ++i) {
      const double s0 = s[i] + c * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    const double p = s1 * s1 + s2 * s2 - c * s1 * s2;
    if (p > best) {
      best = p;
      bestHz = hz;
    }
  }
  return best / ((b - a) * (b - a) / 4.0) > 1000 ? bestHz : 0;
}

double Seconds(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

class NarrationEditorEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!e2e::Available(&why)) return;
    r = fs::path(e2e::ScratchDir()) / "narration-editor";
    fs::remove_all(r);
    fs::create_directories(r / "run");
    fs::permissions(r / "run", fs::perms::owner_all);
    // One author: this process, the editor and the publish share settings.
    setenv("XDG_CONFIG_HOME", (r / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (r / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (r / "run").c_str(), 1);
    setenv("HOME", r.c_str(), 1);
    MakeDeck();
    if (!failure.empty()) return;
    EditInTheEditor();
    if (!failure.empty()) return;
    Publish();
  }

  void SetUp() override {
    if (!why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(failure.empty()) << failure;
  }

  static void MakeDeck() {
    deck = r / "deck" / "Narrated.pptx";
    fs::create_directories(deck.parent_path());
    // Three slides with a box each; slide 3's box flies in on a click.
    fs::copy_file(fs::path(std::getenv("PLX_SOURCE_DIR")) / "apps/plexivo-audio-editor/tests/fixtures/narrated.pptx",
                  deck);
    fs::permissions(deck, fs::perms::owner_read | fs::perms::owner_write);
    auto app = ppt::Application::Create();
    pptx::InstallFileHandler(*app);
    ppt::PresentationPtr p = app->PresentationsOpen(deck);
    if (p->Slides().Count() != 3 || p->Slides().Item(3)->TimeLine().MainSequence.Count() != 1) {
      failure = "the fixture deck is not three slides with one step on the third";
      return;
    }
    const fs::path narration = tsy::GetAudioPath(p.get());
    fs::create_directories(narration);
    for (int i = 1; i <= 3; ++i) {
      ppt::Slide& slide = *p->Slides().Item(i);
      const std::string id = std::to_string(slide.SlideID());
      const fs::path track = narration / ("track" + id + ".wav");
      WriteTone(track, kTrackSeconds, kHz[i - 1]);
      ppt::SetTag(slide, "AUDIO_ID", id);
      ppt::SetTag(slide, "AUDIO_IMPORT", track.string());
      ppt::SetTag(slide, "ELAPSEDTIME", "4.0");
      tracks[i - 1] = track;
    }
    p->Save();
    WriteTone(r / "microphone.wav", 5.0, kRecordedHz);
  }

  // The author's window: "Edit Timings..." with the editor's script.
  static void EditInTheEditor() {
    const fs::path script = r / "robot.txt";
    std::ofstream(script) << "expect-slides 3\n"
                          << "drag-boundary 2 " << kMoved << "\n"
                          << "select-slide 3\n"
                          << "add-marker click " << kClickAt << "\n"
                          << "cursor-at-slide-start 1\n"
                          << "record " << kRecorded << "\n"
                          << "save\n"
                          << "close\n";
    setenv("PLX_EDITOR_ROBOT", script.c_str(), 1);
    setenv("TESSALY_RECORD_SOURCE", ("file:" + (r / "microphone.wav").string()).c_str(), 1);
    setenv("TESSALY_PLAYD_SINK", "virtual-realtime:", 1);
    // The editor's leak report would end it with another code than 0.
    setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0", 1);

    plx::ScriptedPrompter prompter;
    authoring::Host host;
    host.settings = &plx::DefaultSettings();
    host.prompter = &prompter;
    authoring::ScopedDefaultHost scoped(host);
    desktop::MainWindow w(host);
    w.SetNarrationEditorProgram(EDITOR_BIN);
    w.show();
    if (!w.Open(deck)) {
      failure = "the deck did not open";
      return;
    }
    QAction* edit = w.CommandAction("Edit &Timings...");
    if (!edit || !edit->isEnabled()) {
      failure = "\"Edit Timings...\" is not there or not enabled";
      return;
    }
    // The editor's standard error (the script's report) into a file.
    const fs::path log = r / "editor.log";
    const int saved = ::dup(2);
    const int file = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, 2);
    edit->trigger();  // returns when the editor has closed
    ::dup2(saved, 2);
    ::close(file);
    ::close(saved);
    unsetenv("PLX_EDITOR_ROBOT");
    editorLog = plx::ReadFileBytes(log).value_or("");
    std::fprintf(stderr, "%s", editorLog.c_str());
    for (const auto& q : prompter.Questions()) failure += "the window said: " + q.text + "\n";
    if (!failure.empty()) return;
    ppt::PresentationPtr p = w.Presentation();
    for (int i = 1; i <= 3; ++i) {
      ppt::Slide& slide = *p->Slides().Item(i);
      elapsed[i - 1] = ppt::GetTag(slide, "ELAPSEDTIME");
      clicks[i - 1] = ppt::GetTag(slide, "TIMELINEEDIT");
    }
    if (!w.Save()) {
      failure = "the deck was not saved";
      return;
    }
    w.close();
    // What the desktop saved, read again as the publish reads it.
    auto app = ppt::Application::Create();
    pptx::InstallFileHandler(*app);
    const ppt::PresentationPtr reread = app->PresentationsOpen(deck, true);
    for (int i = 1; i <= 3; ++i) savedSteps[i - 1] = reread->Slides().Item(i)->TimeLine().MainSequence.Count();
  }

  static void Publish() {
    plx::ProcessRequest publish;
    publish.argv = {PLEXIVO_BIN, "publish", deck.string(), "--out", (r / "out").string(), "--title", "Narrated",
                    "--yes"};
    publish.workingDir = r;
    publish.timeLimit = std::chrono::minutes(3);
    const plx::ProcessResult p = plx::LinuxProcessRunner().Run(publish);
    if (!p.Succeeded()) {
      failure = "publish failed: " + p.err + p.out;
      return;
    }
    folder = r / "out" / "Narrated";
    const std::optional<std::string> xml = plx::ReadTextFile(folder / "data" / "presentation.xml");
    presentationXml = xml.value_or("");
    e2e::Movie m;
    m.swfPath = "player.html";
    m.serveCommand = {PLEXIVO_BIN, "view", folder.string(), "--no-open"};
    m.runSeconds = 60;
    m.finishOn = "tsyPresentationEnd";
    m.listen = true;
    // Slide 3's movie played as the player plays it, in a host that says at
    // which of the slide's frames what it shows first changes (its only box
    // flies in at the step). The bounds of the slide clip are read on every
    // frame with its frame number, so the two always belong together.
    const fs::path hostDir = r / "host";
    fs::create_directories(hostDir);
    fs::copy_file(folder / "data" / "swf" / "slide3.swf", hostDir / "slide3.swf",
                  fs::copy_options::overwrite_existing);
    const swftest::Movie three = swftest::ParseFile(hostDir / "slide3.swf");
    e2e::HostMovie host;
    host.slideFile = "slide3.swf";
    host.width = three.xmax;
    host.height = three.ymax;
    host.frameRate = three.frameRate / 256.0;
    host.onEvent =
        "if (name == \"start\") { started = true; }\n"
        "if (name == \"finish\") { fscommand(\"done\", \"\"); }";
    // The host loops over its frames 1 and 2 (a goto runs the script of the
    // frame it goes to), so the look is taken once a frame (a version 5
    // movie has no frame event handlers), from the slide's start on: what
    // the slide shows then is the picture its changes are told against.
    host.scripts = {{0, "var started = false;\nvar shown = null;"},
                    {1,
                     "if (started) {\n"
                     "  var b = slot.getBounds(slot);\n"
                     "  var now = b.xMin + \" \" + b.yMin + \" \" + b.xMax + \" \" + b.yMax;\n"
                     "  if (shown != null && now != shown) {\n"
                     "    trace(\"slide changes at frame \" + (slot._currentframe - 1));\n"
                     "  }\n"
                     "  shown = now;\n"
                     "}\n"},
                    {2, "gotoAndPlay(2);"}};
    std::string hostError;
    if (!e2e::WriteHostMovie((hostDir / "host3.swf").string(), host, &hostError)) {
      failure = "the host movie: " + hostError;
      return;
    }
    e2e::Movie h;
    h.swfPath = (hostDir / "host3.swf").string();
    h.runSeconds = 120;
    h.finishOn = "done";
    const std::vector<e2e::Result> results = e2e::Run({m, h});
    result = results.at(0);
    hostResult = results.at(1);
    stepFps = host.frameRate;
    if (std::getenv("PLX_NARRATION_TRACES")) {
      for (const auto& t : result.traces) std::fprintf(stderr, "%s\n", t.c_str());
      for (std::size_t k = 0; k < result.fscommands.size(); ++k)
        std::fprintf(stderr, "fscommand %s %s at %.0f\n", result.fscommands[k].first.c_str(),
                     result.fscommands[k].second.c_str(), k < result.fscommandAt.size() ? result.fscommandAt[k] : -1.0);
    }
  }

  // The time, in the page's clock, of an fscommand with these arguments.
  static std::optional<double> At(const std::string& command, const std::string& args) {
    for (std::size_t k = 0; k < result.fscommands.size(); ++k)
      if (result.fscommands[k] == std::pair(command, args) && k < result.fscommandAt.size())
        return result.fscommandAt[k];
    return std::nullopt;
  }

  static inline std::string why, failure, editorLog, presentationXml;
  static inline fs::path r, deck, folder;
  static inline fs::path tracks[3];
  static inline std::string elapsed[3], clicks[3];
  static inline int savedSteps[3] = {-1, -1, -1};
  static inline e2e::Result result, hostResult;
  static inline double stepFps = 0;
};

TEST_F(NarrationEditorEndToEnd, TheScriptRanEveryStepInTheEditor) {
  EXPECT_THAT(editorLog, HasSubstr("editor-robot: done"));
  EXPECT_THAT(editorLog, ::testing::Not(HasSubstr("FAILED")));
}

TEST_F(NarrationEditorEndToEnd, TheDeckTookBackDurationsAndTheClick) {
  // Slide 1: its 4 s, slide 2's first 1.5 s and the 2 s recording.
  EXPECT_NEAR(Seconds(elapsed[0]), kTrackSeconds + kMoved + kRecorded, 0.15) << elapsed[0];
  EXPECT_NEAR(Seconds(elapsed[1]), kTrackSeconds - kMoved, 0.02) << elapsed[1];
  EXPECT_NEAR(Seconds(elapsed[2]), kTrackSeconds, 0.02) << elapsed[2];
  EXPECT_NEAR(Seconds(clicks[2]), kClickAt, 0.02) << clicks[2];
  EXPECT_EQ(clicks[0], "");
  EXPECT_EQ(clicks[1], "");
}

// The desktop's save keeps what it did not change: slide 3's step, which the
// Click marker times.
TEST_F(NarrationEditorEndToEnd, TheSavedDeckKeepsSlide3sStep) {
  EXPECT_EQ(savedSteps[0], 0);
  EXPECT_EQ(savedSteps[1], 0);
  EXPECT_EQ(savedSteps[2], 1);
}

TEST_F(NarrationEditorEndToEnd, TheTracksHoldTheRecordingAndTheMovedNarration) {
  const std::vector<std::int16_t> one = Samples(tracks[0]);
  const double len = one.size() / static_cast<double>(kRate);
  EXPECT_NEAR(len, Seconds(elapsed[0]), 0.01);
  EXPECT_EQ(Dominant(one, 0.1, 1.9), kRecordedHz) << "the recording at slide 1's start";
  EXPECT_EQ(Dominant(one, 2.3, 5.8), kHz[0]) << "slide 1's own narration after it";
  EXPECT_EQ(Dominant(one, len - 1.3, len - 0.1), kHz[1]) << "slide 2's first 1.5 s, now slide 1's";
  const std::vector<std::int16_t> two = Samples(tracks[1]);
  EXPECT_NEAR(two.size() / static_cast<double>(kRate), kTrackSeconds - kMoved, 0.01);
  EXPECT_EQ(Dominant(two, 0.1, 2.4), kHz[1]);
}

TEST_F(NarrationEditorEndToEnd, PresentationXmlFollows) {
  ASSERT_FALSE(presentationXml.empty());
  std::vector<std::string> times;
  const std::regex slideTime("<SlideTime>([0-9.]+)</SlideTime>");
  for (std::sregex_iterator it(presentationXml.begin(), presentationXml.end(), slideTime), end; it != end; ++it)
    times.push_back((*it)[1]);
  ASSERT_EQ(times.size(), 3u) << presentationXml;
  EXPECT_NEAR(Seconds(times[0]), kTrackSeconds + kMoved + kRecorded, 0.6);
  EXPECT_NEAR(Seconds(times[1]), kTrackSeconds - kMoved, 0.6);
  EXPECT_NEAR(Seconds(times[2]), kTrackSeconds, 0.6);
  std::printf("presentation.xml slide times: %s %s %s\n", times[0].c_str(), times[1].c_str(), times[2].c_str());
}

TEST_F(NarrationEditorEndToEnd, RuffleTimesTheSlidesAsEditedAndPlaysTheRecording) {
  ASSERT_TRUE(result.loaded) << result.error;
  EXPECT_THAT(result.fscommands, Contains(std::pair<std::string, std::string>("tsyPresentationEnd", "3")));
  // Each slide ended in Ruffle at the frame its edited length gives (the
  // published MP3 pads a track by a few frames).
  const double want[] = {Seconds(elapsed[0]), Seconds(elapsed[1]), Seconds(elapsed[2])};
  for (int i = 1; i <= 3; ++i) {
    const swftest::Movie m = swftest::ParseFile(folder / "data" / "swf" / ("slide" + std::to_string(i) + ".swf"));
    const double fps = m.frameRate / 256.0;
    const std::regex ended("player: frame ([0-9]+) ended " + std::to_string(i));
    std::smatch hit;
    int frame = -1;
    for (const std::string& t : result.traces)
      if (std::regex_match(t, hit, ended)) frame = std::stoi(hit[1]);
    ASSERT_GT(frame, 0) << "slide " << i << ": " << ::testing::PrintToString(result.traces);
    const double seconds = (frame - 1) / fps;
    std::printf("slide %d ended at frame %d in Ruffle: %.2f s (edited %.2f s)\n", i, frame, seconds, want[i - 1]);
    EXPECT_GE(seconds, want[i - 1] - 1 / fps) << "slide " << i;
    EXPECT_LE(seconds, want[i - 1] + 0.2) << "slide " << i;
  }
  // Played in that order, one after the other, to the end.
  for (int i = 1; i <= 3; ++i) {
    const std::optional<double> start = At("tsySlide", std::to_string(i));
    const std::optional<double> end = At("tsySlideFinished", std::to_string(i));
    ASSERT_TRUE(start && end && *start < *end) << "slide " << i;
  }
  // What the analyser heard while slide 1 played: the recording's tone, then
  // slide 1's own.
  std::vector<double> heard;
  std::size_t from = 0, to = 0;
  for (std::size_t k = 0; k < result.fscommands.size(); ++k) {
    if (result.fscommands[k] == std::pair<std::string, std::string>("tsySlide", "1")) from = k + 1;
    if (result.fscommands[k] == std::pair<std::string, std::string>("tsySlideFinished", "1")) to = k + 1;
  }
  for (const e2e::AudioSample& a : result.audio)
    if (a.afterCommands >= from && a.afterCommands < to && a.level > 0.005) heard.push_back(a.hz);
  ASSERT_GE(heard.size(), 10u) << result.audio.size() << " samples";
  auto near = [&](double hz) {
    return std::count_if(heard.begin(), heard.end(), [hz](double f) { return std::fabs(f - hz) < 25; });
  };
  EXPECT_GE(near(kRecordedHz), 3) << ::testing::PrintToString(heard);
  EXPECT_GE(near(kHz[0]), 3) << ::testing::PrintToString(heard);
  // The recording comes first.
  const auto firstRecorded = std::find_if(heard.begin(), heard.end(), [](double f) { return std::fabs(f - kRecordedHz) < 25; });
  const auto firstOwn = std::find_if(heard.begin(), heard.end(), [](double f) { return std::fabs(f - kHz[0]) < 25; });
  EXPECT_LT(firstRecorded - heard.begin(), firstOwn - heard.begin());
  const std::vector<std::string> complaints = e2e::Complaints(result);
  EXPECT_TRUE(complaints.empty()) << ::testing::PrintToString(complaints);
}

// In Ruffle, slide 3's step starts at the frame of the Click marker, 1 s into
// the slide (presentation.xml holds no step times: the slide movie carries
// them). The first change is the box appearing; later ones are its flight.
TEST_F(NarrationEditorEndToEnd, RuffleStartsSlide3sStepAtTheClickMarker) {
  ASSERT_TRUE(hostResult.loaded) << hostResult.error;
  EXPECT_THAT(hostResult.traces, Contains(HasSubstr("tsySlideEvent finish"))) << hostResult.waited;
  const std::regex changes("slide changes at frame ([0-9]+)");
  std::vector<int> frames;
  std::smatch hit;
  for (const std::string& t : hostResult.traces)
    if (std::regex_match(t, hit, changes)) frames.push_back(std::stoi(hit[1]));
  ASSERT_FALSE(frames.empty()) << ::testing::PrintToString(hostResult.traces);
  ASSERT_GT(stepFps, 0);
  const double seconds = frames.front() / stepFps;
  std::printf("slide 3's step starts at frame %d in Ruffle: %.3f s (Click marker %s s)\n", frames.front(), seconds,
              clicks[2].c_str());
  // The step waits for the marker and comes within a frame of it.
  EXPECT_NEAR(seconds, Seconds(clicks[2]), 1 / stepFps + 0.005);
  EXPECT_NEAR(seconds, kClickAt, 1 / stepFps + 0.03);
  const std::vector<std::string> complaints = e2e::Complaints(hostResult);
  EXPECT_TRUE(complaints.empty()) << ::testing::PrintToString(complaints);
}

}  // namespace
