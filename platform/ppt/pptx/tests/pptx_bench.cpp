// Loading a 200-slide presentation made from the fixture's slides, loading a
// presentation whose pictures dominate, and saving tags into a 50 MB
// presentation.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <random>

#include "platform/base/paths.h"
#include "platform/ppt/render.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/ppt/pptx/tests/minimal_package.h"

namespace {

// PLX_SOURCE_DIR in the environment wins over the directory compiled in as PLX_PPTX_SOURCE_DIR, so
// a built binary can be pointed at another checkout.
std::string FixturePath() {
  const char* src = std::getenv("PLX_SOURCE_DIR");
  return std::string(src ? src : PLX_PPTX_SOURCE_DIR) + "/platform/ppt/pptx/tests/fixtures/deck.pptx";
}

// The fixture's parts with its slides repeated to `slides` slides.
std::map<std::string, std::string> Repeated(int slides, std::size_t extra_media_bytes = 0) {
  auto pkg = pptx::Package::Open(FixturePath());
  std::map<std::string, std::string> parts;
  // The map is a copy to edit; the loop below still reads the unedited slides from pkg.
  for (auto& name : pkg.PartNames()) parts[name] = pkg.Read(name);
  std::string ids, rels, types;
  for (int i = 1; i <= slides; ++i) {
    // Cycles through the five source slides: i = 6 gives 1, i = 10 gives 5, i = 11 gives 1 again.
    const int from = (i - 1) % 5 + 1;
    const std::string n = std::to_string(i);
    if (i > 5) {
      parts["ppt/slides/slide" + n + ".xml"] = pkg.Read("ppt/slides/slide" + std::to_string(from) + ".xml");
      auto r = pkg.Read("ppt/slides/_rels/slide" + std::to_string(from) + ".xml.rels");
      // Notes stay with the original slides.
      if (auto at = r.find("notesSlide"); at != std::string::npos) {
        // Cuts the whole element around the match, back to its opening and on past the two
        // characters of "/>".
        const auto begin = r.rfind("<Relationship ", at), end = r.find("/>", at) + 2;
        r.erase(begin, end - begin);
      }
      parts["ppt/slides/_rels/slide" + n + ".xml.rels"] = r;
      // Slides up to the fifth keep the content type entries they came with, so new entries are
      // made just for the copies.
      types += "<Override PartName=\"/ppt/slides/slide" + n + ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.presentationml.slide+xml\"/>";
    }
    // Numbering starts at 256, the lowest slide id the format allows; slide 200 gets 455.
    ids += "<p:sldId id=\"" + std::to_string(255 + i) + "\" r:id=\"rIdS" + n + "\"/>";
    rels += pptx::testing::Rel("rIdS" + n, "slide", "slides/slide" + n + ".xml");
  }
  auto& pres = parts["ppt/presentation.xml"];
  const auto a = pres.find("<p:sldIdLst>"), b = pres.find("</p:sldIdLst>");
  // The replaced range stops before the closing tag, which stays in place after the new ids.
  pres.replace(a, b - a, "<p:sldIdLst>" + ids);
  auto& prels = parts["ppt/_rels/presentation.xml.rels"];
  std::string kept;
  // Drops the old slide relationships, since rels lists slides 1 to 5 again. The space in the
  // search text passes over the enclosing Relationships element, and the quote after "/slide"
  // keeps slideMaster and slideLayout relationships.
  for (std::size_t at = 0; (at = prels.find("<Relationship ", at)) != std::string::npos; ++at) {
    const auto end = prels.find("/>", at) + 2;
    const auto rel = prels.substr(at, end - at);
    if (rel.find("/slide\"") == std::string::npos) kept += rel;
  }
  prels = pptx::testing::Rels(kept + rels);
  auto& ct = parts["[Content_Types].xml"];
  ct.insert(ct.rfind("</Types>"), types);
  if (extra_media_bytes) {
    // Random bytes do not compress, so the package keeps its size; the fixed seed gives the same
    // bytes on each run.
    std::string noise(extra_media_bytes, '\0');
    std::mt19937 rng(7);
    for (auto& c : noise) c = static_cast<char>(rng());
    parts["ppt/media/clip.bin"] = std::move(noise);
  }
  return parts;
}

// The high-water mark of the whole process, in kilobytes on Linux. It does not fall, so a
// benchmark that runs second reports at least the peak of the first.
long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// The package is built once, outside the timed loop. Each iteration loads into a fresh
// presentation, and destroying that presentation is part of the measured time.
void BM_Load200Slides(benchmark::State& state) {
  const std::string bytes = pptx::testing::Zip(Repeated(200));
  auto app = ppt::Application::Create();
  for (auto _ : state) {
    auto p = std::make_shared<ppt::Presentation>(app->ctx_ptr(), app.get());
    pptx::LoadPresentationBytes(*p, bytes, "bench.pptx");
    benchmark::DoNotOptimize(p->Slides().Count());
  }
  // Seconds per slide (shown with its unit, e.g. "80us").
  state.counters["per_slide"] = benchmark::Counter(200.0 * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["peak_rss_mb"] = static_cast<double>(PeakRssKb()) / 1024.0;
  state.counters["package_kb"] = static_cast<double>(bytes.size()) / 1024.0;
}
BENCHMARK(BM_Load200Slides)->Unit(benchmark::kMillisecond);

// Twenty slides, each with a picture of its own, and a master with six more
// (1024 x 768 PNG files): what loading costs when pictures dominate.
std::string PictureDeck() {
  using namespace pptx::testing;
  std::mt19937 rng(11);
  auto picture = [&](int seed) {
    ppt::Image img{1024, 768, {}};
    // Four bytes a pixel: opaque alpha, and in the other channels a ramp across the columns plus
    // noise of 0 to 7, which keeps the PNG from shrinking to almost nothing. The cast wraps:
    // column 1020 with seed 1 and no noise gives 255 + 17 = 272, stored as 16.
    img.rgba.resize(1024u * 768u * 4u);
    for (std::size_t i = 0; i < img.rgba.size(); ++i)
      img.rgba[i] = (i % 4 == 3) ? 255 : static_cast<std::uint8_t>((i / 4 % 1024) / 4 + seed * 17 + rng() % 8);
    return ppt::EncodePng(img);
  };
  auto pic = [](int id, const std::string& rid) {
    return "<p:pic><p:nvPicPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"P" + std::to_string(id) +
           "\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed=\"" + rid +
           "\"/></p:blipFill><p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" cy=\"685800\"/></a:xfrm>"
           "<a:prstGeom prst=\"rect\"/></p:spPr></p:pic>";
  };
  auto parts = MinimalParts();
  std::string master_pics, master_rels, ids, pres_rels;
  for (int i = 1; i <= 6; ++i) {
    parts["ppt/media/master" + std::to_string(i) + ".png"] = picture(i);
    master_pics += pic(10 + i, "rIdM" + std::to_string(i));
    master_rels += Rel("rIdM" + std::to_string(i), "image", "../media/master" + std::to_string(i) + ".png");
  }
  auto& master = parts["ppt/slideMasters/slideMaster1.xml"];
  master.insert(master.find("</p:spTree>"), master_pics);
  auto& mrels = parts["ppt/slideMasters/_rels/slideMaster1.xml.rels"];
  mrels.insert(mrels.find("</Relationships>"), master_rels);
  for (int i = 1; i <= 20; ++i) {
    const std::string n = std::to_string(i);
    // Seeds 11 to 30 stay clear of the master's 1 to 6, and each slide has a media part of its
    // own, so no decoding can be shared.
    parts["ppt/media/slide" + n + ".png"] = picture(10 + i);
    // The same relationship id serves on each slide, because it is looked up in that slide's own
    // relationships.
    parts["ppt/slides/slide" + n + ".xml"] = Slide(pic(2, "rIdP"));
    parts["ppt/slides/_rels/slide" + n + ".xml.rels"] =
        Rels(Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") + Rel("rIdP", "image", "../media/slide" + n + ".png"));
    ids += "<p:sldId id=\"" + std::to_string(300 + i) + "\" r:id=\"rIdS" + n + "\"/>";
    pres_rels += Rel("rIdS" + n, "slide", "slides/slide" + n + ".xml");
  }
  auto& pres = parts["ppt/presentation.xml"];
  const auto a = pres.find("<p:sldIdLst>"), b = pres.find("</p:sldIdLst>");
  pres.replace(a, b - a, "<p:sldIdLst>" + ids);
  // Replaces the part outright, which also removes the minimal package's own slide relationship.
  parts["ppt/_rels/presentation.xml.rels"] = Rels(Rel("rId1", "slideMaster", "slideMasters/slideMaster1.xml") + pres_rels);
  return Zip(parts);
}

void BM_LoadPictureDeck(benchmark::State& state) {
  const std::string bytes = PictureDeck();
  auto app = ppt::Application::Create();
  for (auto _ : state) {
    auto p = std::make_shared<ppt::Presentation>(app->ctx_ptr(), app.get());
    pptx::LoadPresentationBytes(*p, bytes, "pictures.pptx");
    benchmark::DoNotOptimize(p->Slides().Count());
  }
  state.counters["peak_rss_mb"] = static_cast<double>(PeakRssKb()) / 1024.0;
  state.counters["package_kb"] = static_cast<double>(bytes.size()) / 1024.0;
}
BENCHMARK(BM_LoadPictureDeck)->Unit(benchmark::kMillisecond);

void BM_SaveTagsInto50MB(benchmark::State& state) {
  plx::TempDir dir("pptx-bench");
  const auto path = dir.path() / "big.pptx";
  // 50u << 20 is 52,428,800 bytes of noise. If the write fails the function must return before the
  // loop starts.
  if (!plx::WriteFileAtomic(path, pptx::testing::Zip(Repeated(20, 50u << 20)))) {
    state.SkipWithError("cannot write the deck");
    return;
  }
  auto app = ppt::Application::Create();
  auto p = std::make_shared<ppt::Presentation>(app->ctx_ptr(), app.get());
  auto record = pptx::LoadPresentation(*p, path);
  int n = 0;
  for (auto _ : state) {
    // The counter gives both tags a new value on each pass, so that no save finds the presentation
    // unchanged. The record from loading is handed to each save and has to outlive the loop.
    p->Tags().Add("PUBLISH_TITLE", "run " + std::to_string(++n));
    p->Slides()(1)->Tags().Add("TESSALY_SLIDE_PAUSE", std::to_string(n));
    pptx::SavePresentation(*p, path, record.get());
  }
  state.counters["file_mb"] = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
}
// The fixed count stops the library from choosing its own number of passes.
BENCHMARK(BM_SaveTagsInto50MB)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
