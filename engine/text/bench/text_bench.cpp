// A text-heavy slide into its movie: a title and eight bulleted paragraphs
// (about 600 characters, two faces, one justified paragraph) through the
// text conversion into a real SWF writer, the movie closed each time. The
// first slide (fonts matched, outlines read) is reported apart, as
// "first_slide_ms"; the loop measures later slides with the fonts cached,
// with the model's layout kept (nothing measured changed) or laid out anew.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "engine/sprites/sprite_build.h"
#include "engine/text/text_converter.h"
#include "platform/base/paths.h"
#include "platform/ppt/builder.h"
#include "swfwriter/conversion_module.h"

namespace {

namespace fs = std::filesystem;

struct Slide {
  std::shared_ptr<ppt::Application> app = ppt::Application::Create();
  ppt::PresentationPtr deck;
  ppt::ShapePtr title, body;

  Slide() {
    ppt::PresentationBuilder b(*app);
    b.Slide().TextBox(40, 20, 640, 60, "Quarterly results at a glance").Font("Times New Roman", 36);
    title = b.last_shape();
    const char* lines[] = {
        "Revenue grew in every region, led by the north",
        "Costs held flat while volume rose by a fifth",
        "Two new products reached the market on time",
        "Customer satisfaction stands at its best mark yet",
        "Hiring\tcontinues in engineering and support",
        "The justified paragraph spreads its words across the whole width of the box so each one stands apart",
        "Cash reserves cover eighteen months of work",
        "Next quarter: the platform release and two launches",
    };
    std::string text;
    for (const char* l : lines) text += std::string(text.empty() ? "" : "\r") + l;
    b.TextBox(40, 100, 640, 420, text).Font("Arial", 20);
    body = b.last_shape();
    auto range = body->TextFrame()->TextRange();
    range.ModifyParagraphFormat([](ppt::ParagraphFormat& p) {
      p.Bullet.Visible = true;
      p.Bullet.Type = ppt::ppBulletUnnumbered;
    });
    range.Paragraphs(6).ModifyParagraphFormat([](ppt::ParagraphFormat& p) { p.Alignment = ppt::ppAlignJustify; });
    deck = b.Build();
  }

  void IntoMovie(const fs::path& file) {
    tsy::PublishState state;
    auto writer = std::make_shared<rendivex::ConversionModule>();
    state.ActiveConversionModule = writer;
    tsy::TextConverter text;
    tsy::SpriteBuild build{state, text, {}, {}};
    writer->OpenSwf(file.string(), 11520, 8640, 12, 0);
    text.GetTextRangeString(build, *title, {5760, 800, 10240, 960});
    text.GetTextRangeString(build, *body, {5760, 4960, 10240, 6720});
    writer->CloseSwf();
  }
};

fs::path MovieFile() { return plx::RunTempDir() / "text_bench.swf"; }

void BM_TextHeavySlide(benchmark::State& state) {
  Slide slide;
  const fs::path file = MovieFile();
  const auto start = std::chrono::steady_clock::now();
  slide.IntoMovie(file);
  const double first = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const bool relayout = state.range(0) != 0;
  for (auto _ : state) {
    if (relayout) {
      state.PauseTiming();
      slide.title->TextFrame()->Changed();
      slide.body->TextFrame()->Changed();
      state.ResumeTiming();
    }
    slide.IntoMovie(file);
  }
  state.counters["first_slide_ms"] = first;
  state.counters["layouts"] = static_cast<double>(slide.body->TextFrame()->layout_count());
  std::error_code ec;
  fs::remove(file, ec);
}
BENCHMARK(BM_TextHeavySlide)->Arg(0)->Arg(1)->ArgName("relayout")->Unit(benchmark::kMillisecond);

}  // namespace
