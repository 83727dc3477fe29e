// The whole publish, .pptx in, folder out, published to the web with the
// engine's parts, in the benchmark's process for three decks: the sample's
// three slides (text, bullets with a hyperlink, a picture, shapes, a
// connector, a group, a table, animations) ten times over, saved as a .pptx
// (BM_Publish30Slides), a deck whose photographs, screenshots and diagrams
// dominate (BM_PublishPictureDeck) and a 28-slide deck of photographs
// (BM_PublishPhotoDeck, picture_deck.h). Reported per run (times in
// milliseconds of wall clock):
//   load        reading the .pptx into the model
//   loop        the slide movies, of which sprites (shapes to sprites, without
//               the text), text, effects and xml (presentation.xml) are
//               measured by timing the parts; writer is the rest of the loop
//               (the SWF writer and the loop's own work)
//   masters     the master movies
//   files       package name, player core copy and template
//   thumbs      thumbnails, pages, logo, trust file and the move into place
//   total       the whole run; cpu the processor time it took (all threads)
//   peak_rss_mb the process's peak resident memory (run one benchmark per
//               process, --benchmark_filter, to see each deck's own)
// Then `plexivo publish` of the deck of photographs and of the sample as
// whole processes, as an author runs it (BM_PlexivoPhotoDeck,
// BM_PlexivoSample): wall_ms, cpu_ms (user and system) and peak_mib, the
// medians of the runs.
// PLX_BENCH_DECK_DIR names a folder the decks are also saved in (to publish
// them with `plexivo publish` or to profile).
// When LibreOffice is installed, `soffice --headless --convert-to html` of the
// same deck is timed once and the ratio printed (office_ms, office_ratio;
// PLX_BENCH_NO_OFFICE leaves it out).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <map>

#include "engine/publish/bench/picture_deck.h"
#include "engine/publish/classes/ppt_conversion.h"
#include "engine/publish/outputs/archives.h"
#include "engine/publish/publish_steps.h"
#include "engine/sprites/sprite_builders.h"
#include "platform/base/paths.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/process/process.h"
#include "platform/settings/settings.h"
#include "platform/ui/progress.h"
#include "platform/ui/scripted_prompter.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Timer {
  double& total;
  Clock::time_point start = Clock::now();
  ~Timer() { total += Ms(Clock::now() - start); }
};

std::map<std::string, double> gTimes;

class TimedSprites final : public tsy::ShapeSprites {
 public:
  TimedSprites(std::unique_ptr<tsy::ShapeSprites> inner, double& text)
      : owned_(std::move(inner)), inner_(*owned_), text_(text) {}
  void CreateSprites(tsy::PublishState& s, ppt::Shape& sh, ppt::Slide& sl, ppt::Presentation& p) override {
    Timed([&] { inner_.CreateSprites(s, sh, sl, p); });
  }
  void TimelineSprites(tsy::PublishState& s, ppt::Shape& sh, ppt::Slide& sl, ppt::Presentation& p,
                       const tsy::ImageQualitySettings& q) override {
    Timed([&] { inner_.TimelineSprites(s, sh, sl, p, q); });
  }
  bool FixOrientation(ppt::Shape& sh) override { return inner_.FixOrientation(sh); }
  void CreateGroupSprite(tsy::PublishState& s, ppt::SlideBase& c, const tsy::ImageQualitySettings& q,
                         std::vector<std::string>* names) override {
    Timed([&] { inner_.CreateGroupSprite(s, c, q, names); });
  }

 private:
  template <class F>
  void Timed(F&& f) {
    const double textBefore = text_;
    const auto start = Clock::now();
    f();
    gTimes["sprites"] += Ms(Clock::now() - start) - (text_ - textBefore);
  }
  std::unique_ptr<tsy::ShapeSprites> owned_;
  tsy::ShapeSprites& inner_;
  double& text_;
};

class TimedText final : public tsy::SpriteText {
 public:
  explicit TimedText(std::unique_ptr<tsy::SpriteText> inner) : inner_(std::move(inner)) {}
  float GetTextRotation(ppt::Shape& s) override { return inner_->GetTextRotation(s); }
  void GetTextRangeString(tsy::SpriteBuild& b, ppt::Shape& s, const tsy::TextPlace& p) override {
    Timer t{gTimes["text"]};
    inner_->GetTextRangeString(b, s, p);
  }
  void GetXMLString(tsy::SpriteBuild& b, ppt::Shape& s, const tsy::TextPlace& p) override {
    Timer t{gTimes["text"]};
    inner_->GetXMLString(b, s, p);
  }

 private:
  std::unique_ptr<tsy::SpriteText> inner_;
};

class TimedEffects final : public tsy::AnimationEffects {
 public:
  explicit TimedEffects(std::unique_ptr<tsy::AnimationEffects> inner) : inner_(std::move(inner)) {}
  int ApplySpriteAnimation(const tsy::EffectContext& c, const tsy::SpriteAnimation& a) override {
    Timer t{gTimes["effects"]};
    return inner_->ApplySpriteAnimation(c, a);
  }

 private:
  std::unique_ptr<tsy::AnimationEffects> inner_;
};

// The engine's parts with timers around the sprites, the text and the effects.
std::unique_ptr<tsy::PublishSteps> TimedSteps(const tsy::PublishState& state,
                                              const tsy::PublishStepsContext& context) {
  auto steps = tsy::MakePublishSteps(state, context);
  steps->spriteText = std::make_unique<TimedText>(std::move(steps->spriteText));
  steps->sprites = std::make_unique<TimedSprites>(
      std::make_unique<tsy::SpriteBuilders>(*steps->spriteText, *steps->core), gTimes["text"]);
  steps->effects = std::make_unique<TimedEffects>(std::move(steps->effects));
  return steps;
}

class StageClock final : public plx::BasicProgress {
 protected:
  void OnText(std::string_view label, std::string_view text) override {
    if (label == "lblOverall") marks.emplace_back(std::string(text), Clock::now());
  }

 public:
  std::vector<std::pair<std::string, Clock::time_point>> marks;
  Clock::time_point At(std::string_view text) const {
    for (const auto& [t, at] : marks)
      if (t == text) return at;
    return {};
  }
};

class Form final : public tsy::PublishForm {
 public:
  plx::ProgressSink* Progress() override { return &clock; }
  StageClock clock;
};

fs::path MakeDeck(const fs::path& folder) {
  auto app = ppt::Application::Create();
  pptx::InstallFileHandler(*app);
  auto p = app->PresentationsOpen(fs::path(PLX_SOURCE_DIR) / "samples" / "sample.pptx");
  for (int round = 1; round < 10; ++round)
    for (int i = 1; i <= 3; ++i) p->Slides()(i)->Duplicate()->MoveTo(p->Slides().Count());
  const fs::path deck = folder / "deck30.pptx";
  p->SaveAs(deck);
  return deck;
}

double CpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(u.ru_utime) + ms(u.ru_stime);
}

void KeepDeck(const fs::path& deck) {
  if (const char* dir = std::getenv("PLX_BENCH_DECK_DIR")) {
    std::error_code ec;
    fs::copy_file(deck, fs::path(dir) / deck.filename(), fs::copy_options::overwrite_existing, ec);
  }
}

void OfficeBeside(benchmark::State& st, const fs::path& root, const fs::path& deck, double wall);

void Publish(benchmark::State& st, const fs::path& root, const fs::path& deck) {
  KeepDeck(deck);
  setenv("PLX_DATA_DIR", PLX_DATA_BUILD_DIR, 1);
  setenv("HOME", root.c_str(), 1);
  plx::MemorySettingsStore settings;
  settings.SaveSetting("Tessaly Plexivo", "Options", "LastPublishedFolder",
                       (root / "out").string());
  settings.SaveSetting("Tessaly Plexivo", "Options", "PublishTitle", "Deck");
  settings.SaveSetting("Tessaly Plexivo", "Options", "LaunchWithoutPrompt", "0");
  plx::ScriptedPrompter prompter;
  for (int i = 0; i < 8; ++i) prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::No));
  double wall = 0;
  for (auto _ : st) {
    gTimes.clear();
    const auto t0 = Clock::now();
    const double cpu0 = CpuMs();
    auto app = ppt::Application::Create();
    pptx::InstallFileHandler(*app);
    app->PresentationsOpen(deck);
    const auto loaded = Clock::now();
    Form form;
    tsy::ConversionArguments a;
    a.NameTag = tsy::kConversionCallerValue;
    a.PublishTitle = "Deck";
    a.PlayerTemplate = "Default";
    tsy::ConversionServices services;
    services.settings = &settings;
    services.prompter = &prompter;
    services.makeSteps = TimedSteps;
    tsy::cPPTConversion conversion;
    conversion.SetServices(services);
    conversion.SetPPTInstance(app);
    conversion.ConversionProcess(a, &form);
    const auto done = Clock::now();
    if (!conversion.LastOutcome().completed) st.SkipWithError(conversion.LastOutcome().failure.c_str());
    const auto& c = form.clock;
    const double loop = Ms(c.At("Publishing master slides...") - c.At("Initializing Tessaly publish engine..."));
    st.counters["load"] = Ms(loaded - t0);
    st.counters["loop"] = loop;
    st.counters["sprites"] = gTimes["sprites"];
    st.counters["text"] = gTimes["text"];
    st.counters["effects"] = gTimes["effects"];
    st.counters["writer"] = loop - gTimes["sprites"] - gTimes["text"] - gTimes["effects"];
    st.counters["masters"] = Ms(c.At("Compressing presentation...") - c.At("Publishing master slides..."));
    st.counters["files"] = Ms(c.At("Optimizing slides...") - c.At("Compressing presentation..."));
    st.counters["thumbs"] = Ms(done - c.At("Optimizing slides..."));
    st.counters["total"] = Ms(done - t0);
    st.counters["cpu"] = CpuMs() - cpu0;
    wall = Ms(done - t0);
  }
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  st.counters["peak_rss_mb"] = static_cast<double>(u.ru_maxrss) / 1024.0;

  OfficeBeside(st, root, deck, wall);
}

// LibreOffice's HTML export of the same deck, timed once, and how many times
// longer it took than wall milliseconds; nothing without LibreOffice (or
// with PLX_BENCH_NO_OFFICE).
void OfficeBeside(benchmark::State& st, const fs::path& root, const fs::path& deck, double wall) {
  if (!fs::exists("/usr/bin/soffice") || std::getenv("PLX_BENCH_NO_OFFICE") != nullptr) return;
  plx::ProcessRequest r;
  r.argv = {"/usr/bin/soffice",
            "--headless",
            "-env:UserInstallation=file://" + (root / "lo").string(),
            "--convert-to",
            "html",
            "--outdir",
            (root / "html").string(),
            deck.string()};
  r.timeLimit = std::chrono::minutes(5);
  const auto t = Clock::now();
  const auto res = plx::LinuxProcessRunner().Run(r);
  const double office = Ms(Clock::now() - t);
  if (res.Succeeded()) {
    st.counters["office_ms"] = office;
    st.counters["office_ratio"] = wall > 0 ? office / wall : 0;
  }
}

// `plexivo publish DECK` as a whole process, as an author runs it: its wall
// time, processor time (user and system) and peak memory, the median of the
// iterations' figures; its settings and library in the benchmark's folder.
void PublishProcess(benchmark::State& st, const fs::path& root, const fs::path& deck) {
  KeepDeck(deck);
  const fs::path home = root / "home";
  fs::create_directories(home);
  const std::vector<std::string> env = {
      "HOME=" + home.string(),
      "XDG_CONFIG_HOME=" + (home / ".config").string(),
      "XDG_DATA_HOME=" + (home / ".local/share").string(),
      "XDG_STATE_HOME=" + (home / ".local/state").string(),
      "PATH=/usr/bin:/bin",
      "CI=1",
      std::string("PLX_DATA_DIR=") + PLX_DATA_BUILD_DIR};
  const std::vector<std::string> args = {
      PLEXIVO_BIN, "publish", deck.string(), "--out", (root / "out").string(), "--yes"};
  std::vector<double> walls, cpus, peaks;
  for (auto _ : st) {
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    const auto t0 = Clock::now();
    pid_t pid = 0;
    const int started = posix_spawn(&pid, PLEXIVO_BIN, &quiet, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (started != 0) {
      st.SkipWithError("plexivo could not be started");
      return;
    }
    int status = 0;
    rusage u{};
    wait4(pid, &status, 0, &u);
    walls.push_back(Ms(Clock::now() - t0));
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    cpus.push_back(ms(u.ru_utime) + ms(u.ru_stime));
    peaks.push_back(static_cast<double>(u.ru_maxrss) / 1024.0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      st.SkipWithError("plexivo publish failed");
      return;
    }
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  st.counters["wall_ms"] = median(walls);
  st.counters["cpu_ms"] = median(cpus);
  st.counters["peak_mib"] = median(peaks);
  OfficeBeside(st, root, deck, median(walls));
}

void BM_Publish30Slides(benchmark::State& st) {
  plx::TempDir root;
  tsy::ScopedCompressor compressor{TSY_COMPRESS_BIN};
  Publish(st, root.path(), MakeDeck(root.path()));
}

// A deck made by write (picture_deck.h) as name, published in this process.
void PublishMadeDeck(benchmark::State& st, const char* name,
                     void (*write)(const std::filesystem::path&)) {
  plx::TempDir root;
  tsy::ScopedCompressor compressor{TSY_COMPRESS_BIN};
  const fs::path deck = root.path() / name;
  write(deck);
  Publish(st, root.path(), deck);
}

void BM_PublishPictureDeck(benchmark::State& st) {
  PublishMadeDeck(st, "pictures30.pptx", tsy::bench::WritePictureDeck);
}

void BM_PublishPhotoDeck(benchmark::State& st) {
  PublishMadeDeck(st, "photos28.pptx", [](const fs::path& deck) { tsy::bench::WritePhotoDeck(deck); });
}

// Runs make in a child process: the deck's pictures never enlarge this
// process, whose size a program it starts inherits as its first peak.
void InChild(const std::function<void()>& make) {
  const pid_t pid = fork();
  if (pid == 0) {
    make();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
}

void BM_PlexivoPhotoDeck(benchmark::State& st) {
  plx::TempDir root;
  const fs::path deck = root.path() / "photos28.pptx";
  InChild([&] { tsy::bench::WritePhotoDeck(deck); });
  PublishProcess(st, root.path(), deck);
}

void BM_PlexivoSample(benchmark::State& st) {
  plx::TempDir root;
  const fs::path deck = root.path() / "sample.pptx";
  fs::copy_file(fs::path(PLX_SOURCE_DIR) / "samples" / "sample.pptx", deck);
  PublishProcess(st, root.path(), deck);
}

// The whole processes first, while this process is small: a program it
// starts takes its size as the first peak.
BENCHMARK(BM_PlexivoPhotoDeck)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlexivoSample)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Publish30Slides)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PublishPictureDeck)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PublishPhotoDeck)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
