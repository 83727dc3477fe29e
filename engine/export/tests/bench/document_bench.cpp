// presentation.xml of a 500-slide deck (title, text, notes and a web object a
// slide): the head, the attachments, every slide's entry with its web
// objects, and the file written. Target: at most 20 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/export/presentation_exporter.h"
#include "engine/slidemovie/slide_entry.h"
#include "engine/slidemovie/tests/loop_doubles.h"
#include "engine/support/folders.h"
#include "platform/ppt/builder.h"

namespace {

constexpr int kSlides = 500;

// The deck, the exporter and the slide pointers are made before the timed loop, so only the
// writing of the document is measured. The deck is given no attachment or playlist tags, which
// keeps those two steps to little more than tag reading.
void Document(benchmark::State& run) {
  tsy::testing::LoopWorld w({.forward = false, .frameRate = 30, .captureTraces = false});
  ppt::PresentationBuilder b(*w.app);
  for (int s = 1; s <= kSlides; ++s) {
    const std::string n = std::to_string(s);
    b.Slide()
        .Tag("TESSALY_TITLE_TAG", "Slide title " + n)
        .TextBox(20, 20, 400, 100, "The text of slide " + n + " with a second sentence.")
        .Rect(120.5, 40, 200, 100)
        .Tag("OVERRIDE_WO", "YES")
        .Tag("TSY_PLAYER", "YES")
        .Tag("WOURL", "http://example.org/page" + n + ".html")
        .Tag("TESSALY_LAYER_TIMING", "2");
    b.slide().NotesPage()->Shapes()(1)->TextFrame()->TextRange().SetText("Notes of slide " + n);
  }
  w.Use(b.Build());
  ppt::Presentation& p = *w.presentation;
  w.state.SWFPath = tsy::GetSWFPath();
  tsy::PresentationExporter exporter({});
  const tsy::SlideLoopNeighbours n{w.core, w.sprites, w.text, w.effects, exporter};
  std::vector<ppt::SlidePtr> slides;
  for (int s = 1; s <= kSlides; ++s) slides.push_back(p.Slides()(s));
  for (auto _ : run) {
    // Also frees the published names, so names from one pass do not pile up in the next.
    exporter.ExportPresentationProperties(w.state, p, w.core);
    exporter.EnumReferences(w.state, p);
    exporter.EnumPlaylists(w.state, p);
    // The slide loop is not run here, so the lines around the entries, and the closing one of the
    // document, are added by hand.
    w.state.PresentationLines.push_back("<Slides>");
    for (int s = 1; s <= kSlides; ++s) {
      tsy::AddSlideEntryHead(w.state, *slides[s - 1], s, tsy::MasterUse{}, n);
      tsy::AddSlideEntryTail(w.state, *slides[s - 1], exporter);
    }
    w.state.PresentationLines.push_back("</Slides>");
    w.state.PresentationLines.push_back("</Presentation>");
    // Writing empties PresentationLines, so each pass starts with no lines from the one before.
    if (!exporter.WritePresentationXML(w.state)) run.SkipWithError("not written");
  }
  std::error_code ec;
  // Read after the timing ends and reported beside it, so a change in time can be set against a
  // change in document size.
  run.counters["bytes"] = static_cast<double>(
      std::filesystem::file_size(tsy::GetXML(true, w.settings) / "presentation.xml", ec));
}
BENCHMARK(Document)->Unit(benchmark::kMillisecond);

}  // namespace
