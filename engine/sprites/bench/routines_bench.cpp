// The routines' share of a slide movie: a slide of 12 filled autoshapes, 4
// connectors, a group of 3 and a 3 x 3 table written into a closed movie, the
// time split into the pictures the presentation model draws (export, PNG
// encode and file) and the writer's work (PNG decode, bitmaps, lines, closing),
// with the PNG round trip inside both estimated apart.
// And one 1024 x 768 photo through CopyShapeImage against a bare PNG encode
// plus AddGraphic of the same pixels.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/sprites/shape_routines.h"
#include "platform/base/paths.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/render.h"
#include "swfwriter/conversion_module.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Movies on a memory file system where there is one: the disk is not our work.
const fs::path& Folder() {
  static const fs::path dir = [] {
    std::error_code ec;
    return plx::MakeTempDir("sprites-bench", fs::is_directory("/dev/shm", ec) ? "/dev/shm" : "");
  }();
  return dir;
}

ppt::Image Photo() {
  ppt::Image image{1024, 768, std::vector<std::uint8_t>(1024 * 768 * 4)};
  std::uint32_t seed = 12345;
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    seed = seed * 1664525 + 1013904223;
    const std::size_t px = i / 4, x = px % 1024, y = px / 1024;
    image.rgba[i] = static_cast<std::uint8_t>((x / 4 + (seed >> 28)) & 255);
    image.rgba[i + 1] = static_cast<std::uint8_t>((y / 3 + (seed >> 26)) & 255);
    image.rgba[i + 2] = static_cast<std::uint8_t>(((x + y) / 8) & 255);
    image.rgba[i + 3] = 255;
  }
  return image;
}

struct Deck {
  std::shared_ptr<ppt::Application> app = ppt::Application::Create();
  ppt::PresentationPtr presentation;
  ppt::ShapePtr photo;
  Deck() {
    ppt::PresentationBuilder b(*app);
    b.Slide();
    const int kinds[] = {ppt::msoShapeRectangle, ppt::msoShapeOval, ppt::msoShapeIsoscelesTriangle,
                         ppt::msoShapeRoundedRectangle};
    for (int i = 0; i < 12; ++i)
      b.AddShape(kinds[i % 4], 20 + (i % 6) * 110, 20 + (i / 6) * 90, 90, 60)
          .Fill(ppt::RGB(20 * i, 100, 200 - 10 * i));
    b.Line(20, 250, 200, 300)
        .Line(220, 250, 400, 260)
        .Connector(ppt::msoConnectorElbow, 420, 250, 600, 320)
        .Connector(ppt::msoConnectorCurve, 20, 330, 200, 400);
    b.Rect(250, 340, 60, 40).Oval(320, 340, 60, 40).TextBox(250, 390, 120, 20, "group").Group(3);
    b.Table(3, 3, 420, 340, 240, 150);
    b.Picture(Photo(), 0, 0, 768, 576);  // 1024 x 768 pixels at 96 dpi
    photo = b.last_shape();
    photo->SetVisible(false);  // not part of the slide's pictures
    presentation = b.Build();
  }
};

Deck& TheDeck() {
  static Deck deck;
  return deck;
}

struct Split {
  Clock::duration export_{}, writer{};
  // An estimate of the PNG round trip inside both: each picture decoded and
  // encoded once more, outside the slide's time.
  Clock::duration png{};
  benchmark::State* state = nullptr;
};

template <class F>
auto Timed(Clock::duration& into, F&& f) {
  const auto start = Clock::now();
  struct Add {
    Clock::duration& into;
    Clock::time_point start;
    ~Add() { into += Clock::now() - start; }
  } add{into, start};
  return f();
}

// A picture's sprite as the builders write it.
void PictureSprite(rendivex::ConversionModule& m, Split& split, const std::string& name,
                   const fs::path& file, double w, double h) {
  const int pw = static_cast<int>(w * 16 / 20), ph = static_cast<int>(h * 16 / 20);
  split.state->PauseTiming();
  Timed(split.png, [&] {
    const auto image = ppt::ReadPng(file);
    return image ? ppt::EncodePng(*image).size() : 0;
  });
  split.state->ResumeTiming();
  Timed(split.writer, [&] {
    m.BeginSprite(name, 1000, 1000, pw * 20, ph * 20, 10, 0);
    m.AddGraphic("image0", file.string(), -pw * 10, -ph * 10, 0, pw, ph, 0);
    return m.EndSprite();
  });
  fs::remove(file);
}

void Convert(rendivex::ConversionModule& m, Split& split, ppt::Shape& shape) {
  const int type = shape.Type();
  const double w = shape.Width(), h = shape.Height();
  if (type == ppt::msoLine || tsy::IsConnector(shape)) {
    if (tsy::IsConnector(shape) && shape.ConnectorFormat().Type == ppt::msoConnectorCurve) {
      const fs::path file = tsy::NewShapePictureFile();
      Timed(split.export_, [&] { return tsy::ConvertCurveConnector(shape, file, 0, 0); });
      PictureSprite(m, split, shape.Name(), file, w, h);
      return;
    }
    Timed(split.writer, [&] {
      m.BeginSprite(shape.Name(), 1000, 1000, 100, 100, 10, 0);
      if (tsy::IsConnector(shape))
        tsy::DrawElbowConnector(m, shape, static_cast<float>(w * 16), static_cast<float>(h * 16),
                                0);
      else
        tsy::DrawStraightConnector(m, shape, static_cast<float>(w * 16), static_cast<float>(h * 16),
                                   0);
      return m.EndSprite();
    });
    return;
  }
  if (type == ppt::msoGroup || type == ppt::msoTable) {
    Timed(split.writer, [&] { return m.BeginSprite(shape.Name(), 1000, 1000, 100, 100, 10, 0); });
    tsy::UngroupShape(shape, [&](ppt::Slide& scratch) {
      const auto pieces = scratch.Shapes().list();
      for (const auto& piece : pieces) Convert(m, split, *piece);
    });
    Timed(split.writer, [&] { return m.EndSprite(); });
    return;
  }
  fs::path file;
  Timed(split.export_, [&] {
    auto duplicate = shape.Duplicate().Item(1);
    const bool made = tsy::CopyShapeImage(*duplicate, file);
    duplicate->Delete();
    return made;
  });
  PictureSprite(m, split, shape.Name(), file, w, h);
}

void BM_SlideOfShapes(benchmark::State& state) {
  Deck& deck = TheDeck();
  const auto shapes = deck.presentation->Slides()(1)->Shapes().list();
  const std::string movie = (Folder() / "slide.swf").string();
  Split split;
  split.state = &state;
  for (auto _ : state) {
    rendivex::ConversionModule m;
    Timed(split.writer, [&] { return m.OpenSwf(movie, 11520, 8640, 30, 1); });
    for (const auto& shape : shapes)
      if (shape->visible_geom()) Convert(m, split, *shape);
    Timed(split.writer, [&] { return m.CloseSwf(); });
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["export_ms"] =
      std::chrono::duration<double, std::milli>(split.export_).count() / n;
  state.counters["writer_ms"] = std::chrono::duration<double, std::milli>(split.writer).count() / n;
  state.counters["png_roundtrip_ms"] =
      std::chrono::duration<double, std::milli>(split.png).count() / n;
}
BENCHMARK(BM_SlideOfShapes)->Unit(benchmark::kMillisecond);

// One photo through CopyShapeImage and AddGraphic.
void BM_PhotoThroughCopyShapeImage(benchmark::State& state) {
  Deck& deck = TheDeck();
  deck.photo->SetVisible(true);
  const std::string movie = (Folder() / "photo.swf").string();
  for (auto _ : state) {
    rendivex::ConversionModule m;
    m.OpenSwf(movie, 11520, 8640, 30, 1);
    fs::path file;
    tsy::CopyShapeImage(*deck.photo, file);
    m.BeginSprite("Photo", 5760, 4320, 11520, 8640, 10, 0);
    m.AddGraphic("image0", file.string(), -5760, -4320, 0, 1024, 768, 0);
    m.EndSprite();
    fs::remove(file);
  }
  deck.photo->SetVisible(false);
}
BENCHMARK(BM_PhotoThroughCopyShapeImage)->Unit(benchmark::kMillisecond);

// The same pixels as a bare PNG and AddGraphic.
void BM_PhotoBare(benchmark::State& state) {
  const ppt::Image photo = Photo();
  const std::string movie = (Folder() / "bare.swf").string();
  const fs::path file = Folder() / "bare.png";
  for (auto _ : state) {
    rendivex::ConversionModule m;
    m.OpenSwf(movie, 11520, 8640, 30, 1);
    if (!plx::WriteFileAtomic(file, ppt::EncodePng(photo))) {
      state.SkipWithError("cannot write the picture");
      return;
    }
    m.BeginSprite("Photo", 5760, 4320, 11520, 8640, 10, 0);
    m.AddGraphic("image0", file.string(), -5760, -4320, 0, 1024, 768, 0);
    m.EndSprite();
  }
}
BENCHMARK(BM_PhotoBare)->Unit(benchmark::kMillisecond);

}  // namespace
