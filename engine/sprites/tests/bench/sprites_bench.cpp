// The sprite builders on a typical slide and on photos, with the real writer.
//
// Slide: 12 filled autoshapes, 4 connectors, a group of 3 and a 3 x 3 table
// into a closed movie. Counters per slide: export_ms (the pictures drawn and
// the builders' own work), png_ms (the PNG encode of those pictures and
// their decode with the bitmaps in AddGraphic), writer_ms (every other
// writer call and CloseSwf). Goal: under 30 ms on one core.
//
// Photos: two 1024 x 768 photos (shown at 768 x 576 points) through
// TimelineSprites against a bare PNG encode of the same pixels plus
// AddGraphic into the same box. Goal: at most 1.5 times.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>

#include "engine/sprites/scratch_png.h"
#include "engine/sprites/tests/sprite_doubles.h"
#include "engine/sprites/timeline_sprites.h"
#include "platform/base/paths.h"
#include "platform/ppt/render.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Forwards to the real writer and keeps the time spent in it.
class TimingWriter final : public rendivex::IConversionModule {
 public:
  using HRESULT = plx::HRESULT;
  Clock::duration total{}, graphic{};
  HRESULT SetImageOversizePercent(int v) override { return Time([&] { return m_->SetImageOversizePercent(v); }); }
  HRESULT SetJpegQualityFactor(int v) override { return Time([&] { return m_->SetJpegQualityFactor(v); }); }
  HRESULT OpenSwf(const std::string& f, int w, int h, double r, int32_t c) override {
    return Time([&] { return m_->OpenSwf(f, w, h, r, c); });
  }
  HRESULT CloseSwf() override { return Time([&] { return m_->CloseSwf(); }); }
  HRESULT BeginSprite(const std::string& n, int x, int y, int w, int h, int d, int r) override {
    return Time([&] { return m_->BeginSprite(n, x, y, w, h, d, r); });
  }
  HRESULT EndSprite() override { return Time([&] { return m_->EndSprite(); }); }
  HRESULT AddLine(const std::string& n, int x1, int y1, int x2, int y2, int d, int c, int w, int s,
                  int a, int as, int ae) override {
    return Time([&] { return m_->AddLine(n, x1, y1, x2, y2, d, c, w, s, a, as, ae); });
  }
  HRESULT AddGraphic(const std::string& n, const std::string& f, int x, int y, int d, int w, int h,
                     int c) override {
    const auto start = Clock::now();
    const HRESULT hr = Time([&] { return m_->AddGraphic(n, f, x, y, d, w, h, c); });
    graphic += Clock::now() - start;
    return hr;
  }
  HRESULT AddGraphicPixels(const std::string& n, rendivex::RgbaImage p, const std::string& l, int x,
                           int y, int d, int w, int h, int c) override {
    const auto start = Clock::now();
    const HRESULT hr =
        Time([&] { return m_->AddGraphicPixels(n, std::move(p), l, x, y, d, w, h, c); });
    graphic += Clock::now() - start;
    return hr;
  }
  HRESULT AddGraphicDiff(const std::string& n, const std::string& p, const std::string& c, int x,
                         int y, int d, int w, int h, int t) override {
    return Time([&] { return m_->AddGraphicDiff(n, p, c, x, y, d, w, h, t); });
  }
  HRESULT AddText(const std::string& n, const std::string& t, const std::string& f, int x, int y,
                  int d, int r, int g, int b, int a, int s, int32_t bo, int32_t i,
                  int32_t u) override {
    return Time([&] { return m_->AddText(n, t, f, x, y, d, r, g, b, a, s, bo, i, u); });
  }
  HRESULT AddButton(const std::string& n, int x, int y, int d, int w, int h,
                    const std::string& s) override {
    return Time([&] { return m_->AddButton(n, x, y, d, w, h, s); });
  }
  HRESULT SetTimelineAudio(int f, const std::string& p, int32_t l) override {
    return Time([&] { return m_->SetTimelineAudio(f, p, l); });
  }
  HRESULT Animate(const std::string& n, int p, int s, int e, int f, int d, int32_t r) override {
    return Time([&] { return m_->Animate(n, p, s, e, f, d, r); });
  }
  HRESULT AddEffect(const std::string& n, int e, int p, int f, int d, int x, int y) override {
    return Time([&] { return m_->AddEffect(n, e, p, f, d, x, y); });
  }
  HRESULT AddTimelineScript(int f, const std::string& s) override {
    return Time([&] { return m_->AddTimelineScript(f, s); });
  }
  HRESULT GetLastError(std::string* e) override { return m_->GetLastError(e); }
  HRESULT SetWriteOptions(const rendivex::WriteOptions& o) override { return m_->SetWriteOptions(o); }
  HRESULT WaitForMovie() override { return Time([&] { return m_->WaitForMovie(); }); }

 private:
  template <class F>
  HRESULT Time(F&& call) {
    const auto start = Clock::now();
    const HRESULT hr = call();
    total += Clock::now() - start;
    return hr;
  }
  std::shared_ptr<rendivex::IConversionModule> m_ = rendivex::CreateConversionModule();
};

// The movies on a memory file system where there is one: the disk is not
// the builders' work. Removed when the program ends.
const fs::path& Scratch() {
  static const plx::TempDir dir = [] {
    std::error_code ec;
    return plx::TempDir("sprites-bench", fs::is_directory("/dev/shm", ec) ? "/dev/shm" : "");
  }();
  return dir.path();
}

// A publish's "web" quality: JPEG at 75 for every picture, 125 percent.
constexpr ImageQualitySettings kWebQuality{125, 75, 1, 125, 75, 1};

void TypicalSlide(ppt::PresentationBuilder& d) {
  const int kinds[] = {ppt::msoShapeRectangle, ppt::msoShapeOval, ppt::msoShapeRoundedRectangle,
                       ppt::msoShapeIsoscelesTriangle, ppt::msoShapeDiamond, ppt::msoShapeHexagon};
  for (int k = 0; k < 12; ++k)
    d.AddShape(kinds[k % 6], 20 + (k % 4) * 170, 20 + (k / 4) * 110, 150, 90)
        .Fill(ppt::RGB(40 * k % 255, 120, 200));
  d.Connector(ppt::msoConnectorStraight, 20, 360, 200, 420);
  d.Connector(ppt::msoConnectorStraight, 220, 360, 400, 360);
  d.Connector(ppt::msoConnectorElbow, 20, 440, 200, 520);
  d.Connector(ppt::msoConnectorElbow, 220, 440, 400, 500);
  d.Rect(420, 360, 60, 40).Oval(490, 360, 60, 40).Rect(560, 360, 60, 40).Group(3);
  d.Table(3, 3, 420, 420, 280, 100);
}

void BM_TypicalSlide(benchmark::State& st) {
  double exportMs = 0, pngMs = 0, writerMs = 0, encodeMs = 0;
  int slides = 0;
  for (auto _ : st) {
    st.PauseTiming();
    sprite_tests::World w;
    w.build.quality = kWebQuality;
    TypicalSlide(w.deck());
    auto writer = std::make_shared<TimingWriter>();
    w.state.ActiveConversionModule = writer;
    st.ResumeTiming();
    const auto start = Clock::now();
    writer->OpenSwf((Scratch() / "slide.swf").string(), 11520, 8640, 30, 1);
    writer->SetImageOversizePercent(kWebQuality.NonImgScaleFactor);
    writer->SetJpegQualityFactor(kWebQuality.NonImgJPEGQuality);
    w.BuildSlide();
    writer->CloseSwf();
    const auto total = Clock::now() - start;
    st.PauseTiming();
    // The encode side of the PNG round trip: the same pictures encoded again.
    Clock::duration encode{};
    const fs::path again = Scratch() / "again.png";
    for (const fs::path& file : w.state.TempFileList) {
      if (file.extension() != ".png") continue;
      const auto image = ppt::LoadImageFile(file);
      if (!image) continue;
      const auto t = Clock::now();
      benchmark::DoNotOptimize(WriteScratchPng(*image, again));
      encode += Clock::now() - t;
    }
    exportMs += Ms(total - writer->total - encode);
    pngMs += Ms(encode + writer->graphic);
    encodeMs += Ms(encode);
    writerMs += Ms(writer->total - writer->graphic);
    ++slides;
    st.ResumeTiming();
  }
  st.counters["export_ms"] = exportMs / slides;
  st.counters["png_ms"] = pngMs / slides;
  st.counters["writer_ms"] = writerMs / slides;
  st.counters["png_encode_ms"] = encodeMs / slides;
  st.counters["slide_ms"] = (exportMs + pngMs + writerMs) / slides;
}
BENCHMARK(BM_TypicalSlide)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A photo-like picture: smooth colour fields with grain.
ppt::Image Photo(int seed) {
  ppt::Image image{1024, 768, std::vector<std::uint8_t>(1024 * 768 * 4)};
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> grain(-12, 12);
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x) {
      std::uint8_t* p = &image.rgba[(y * 1024 + x) * 4];
      const double u = x / 1024.0, v = y / 768.0;
      p[0] = static_cast<std::uint8_t>(std::clamp(128 + 100 * std::sin(6 * u + seed) + grain(random), 0.0, 255.0));
      p[1] = static_cast<std::uint8_t>(std::clamp(128 + 90 * std::cos(5 * v) + grain(random), 0.0, 255.0));
      p[2] = static_cast<std::uint8_t>(std::clamp(100 + 80 * std::sin(4 * (u + v)) + grain(random), 0.0, 255.0));
      p[3] = 255;
    }
  return image;
}

// Per photo: TimelineSprites of a picture shown at 1024 x 768 pixels.
void BM_PhotoSprite(benchmark::State& st) {
  const ppt::Image photos[] = {Photo(1), Photo(2)};
  for (auto _ : st) {
    st.PauseTiming();
    sprite_tests::World w;
    for (int k = 0; k < 2; ++k) w.deck().Picture(photos[k], 0, 0, 768, 576);
    auto writer = std::make_shared<TimingWriter>();
    w.state.ActiveConversionModule = writer;
    w.state.CurrentCType = 1;
    writer->OpenSwf((Scratch() / "photo.swf").string(), 11520, 8640, 30, 1);
    writer->SetImageOversizePercent(125);
    st.ResumeTiming();
    w.BuildSlide();
    st.PauseTiming();
    writer->CloseSwf();
    st.ResumeTiming();
  }
  st.SetItemsProcessed(st.iterations() * 2);
}
BENCHMARK(BM_PhotoSprite)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Per photo: the bare work, a PNG of the photo's pixels and AddGraphic of it
// into the same box as the sprite's.
void BM_PhotoBare(benchmark::State& st) {
  const ppt::Image photos[] = {Photo(1), Photo(2)};
  for (auto _ : st) {
    st.PauseTiming();
    auto writer = rendivex::CreateConversionModule();
    writer->OpenSwf((Scratch() / "bare.swf").string(), 11520, 8640, 30, 1);
    writer->SetImageOversizePercent(125);
    writer->BeginSprite("photo", 0, 0, 100, 100, 1, 0);
    st.ResumeTiming();
    for (int k = 0; k < 2; ++k) {
      const fs::path file = Scratch() / ("photo" + std::to_string(k) + ".png");
      benchmark::DoNotOptimize(WriteScratchPng(photos[k], file));
      writer->AddGraphic("image0", file.string(), -6144, -4608, 0, 614, 461, 1);
    }
    st.PauseTiming();
    writer->EndSprite();
    writer->CloseSwf();
    st.ResumeTiming();
  }
  st.SetItemsProcessed(st.iterations() * 2);
}
BENCHMARK(BM_PhotoBare)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace tsy
