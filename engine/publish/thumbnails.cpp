// Slide thumbnails: one movie "tb<SlideIndex>.swf" of 140 x 105 pixels per
// slide in the publish's movie folder, holding the slide's picture or the
// stock picture of a quiz or learning-game slide.
#include <cairo.h>

#include <functional>

#include "engine/publish/run.h"
#include "engine/slidemovie/movie_steps.h"
#include "engine/sprites/pictures_ahead.h"
#include "engine/support/folders.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/com/com.h"
#include "platform/ppt/render.h"
#include "platform/ppt/tags.h"
#include "swfwriter/conversion_module.h"

namespace tsy {

namespace fs = std::filesystem;

namespace {

int Whole(PublishState& state, std::string_view key, std::string_view fallback) {
  try {
    return static_cast<int>(plx::CLng(plx::Val(state.settings->GetSetting(
        plx::names::kApp, plx::names::section::kOptions, key, fallback))));
  } catch (const std::exception&) {
    return static_cast<int>(plx::CLng(plx::Val(fallback)));
  }
}

void Step(std::string_view what, const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& e) {
    plx::Trace("Create: Thumbnails Error: " + std::string(what) + " " + e.what());
  }
}

// Our own thumbnail of a quiz or learning-game slide (the slide itself shows
// nothing the player draws in its place): a card with a title bar and the
// kind's mark (answer boxes for a quiz, round buttons for multiple choice,
// letter tiles for a word quiz, steps for a sequence), 140 x 105 pixels, as a
// PNG in the run's temporary folder. Empty when it could not be drawn.
enum class GameKind { kQuiz, kChoices, kWordQuiz, kSequence };

fs::path DrawGameThumbnail(GameKind kind) {
  fs::path file;
  try {
    file = plx::MakeTempFile("game", ".png", GetTempFolder());
  } catch (const std::exception& e) {
    plx::Trace("Create: Thumbnails Error: game picture " + std::string(e.what()));
    return {};
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 140, 105);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0.93, 0.95, 0.98);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.16, 0.33, 0.62);
  cairo_rectangle(cr, 0, 0, 140, 20);
  cairo_fill(cr);
  cairo_set_line_width(cr, 2);
  for (int i = 0; i < 3; ++i) {
    const double y = 32 + 22 * i;
    cairo_set_source_rgb(cr, 0.16, 0.33, 0.62);
    switch (kind) {
      case GameKind::kQuiz:
        cairo_rectangle(cr, 12, y, 12, 12);
        cairo_stroke(cr);
        break;
      case GameKind::kChoices:
        cairo_arc(cr, 18, y + 6, 6, 0, 6.2832);
        cairo_stroke(cr);
        break;
      case GameKind::kWordQuiz:
        for (int k = 0; k < 6 - i; ++k) cairo_rectangle(cr, 12 + 18 * k, y, 14, 14);
        cairo_stroke(cr);
        continue;
      case GameKind::kSequence:
        cairo_rectangle(cr, 12 + 30 * i, y, 50, 14);
        cairo_fill(cr);
        continue;
    }
    cairo_set_source_rgb(cr, 0.55, 0.6, 0.68);
    cairo_rectangle(cr, 32, y + 3, 90 - 18 * i, 6);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  const bool written = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  std::error_code ec;
  if (!written) {
    fs::remove(file, ec);
    return {};
  }
  return file;
}

}  // namespace

void CreateThumbnails(PublishState& state, ppt::Presentation& p, const fs::path& addIn) {
  // The thumbnail's size in pixels.
  constexpr int kWidth = 140, kHeight = 105;
  plx::Trace("Create: Thumbnails");
  const int quality = Whole(state, "ThumbnailQuality", "75");
  const int oversize = Whole(state, "ThumbnailOversize", "100");
  const int compression = Whole(state, "ThumbnailImageCompression", "1");
  std::shared_ptr<rendivex::IConversionModule> writer;
  if (plx::FAILED(plx::CreateObject(rendivex::registration::kVersionIndependentProgId, writer))) {
    state.prompter->MsgBox(
        "Error: Unable to initialize the Tessaly Publish Engine for publishing thumbnails.", 0x10);
    return;
  }
  UseRunWriteOptions(state, *writer);
  const fs::path folder = GetSWFPath();
  auto* progress = state.progress;
  long count = 0;
  Step("slides", [&] { count = p.Slides().Count(); });
  if (progress) {
    if (progress->Value("prgOverAll") < progress->Max("prgOverAll")) progress->Step("prgOverAll");
    progress->SetMax("prgMinor", 2 * count);
    progress->SetValue("prgMinor", 0);
  }
  // The pictures the thumbnails are the first to draw small (photographs
  // the slide movies kept as stored) are made ahead on the writer's workers.
  std::shared_ptr<void> ahead;
  if (state.MoviesInParallel) {
    Step("pictures", [&] {
      std::vector<ppt::WantedPart> wanted;
      for (long i = 1; i <= count; ++i) {
        const ppt::SlidePtr slide = p.Slides()(i);
        if (!slide ||
            plx::EqualsNoCase(ppt::GetTag(*slide, plx::names::tag::kOverride), "INTERACTION"))
          continue;
        for (ppt::WantedPart& w : ppt::PagePartsWanted(*slide, kWidth, kHeight))
          wanted.push_back(std::move(w));
      }
      ahead = MakePartsAhead(wanted, "thumbnails");
    });
  }
  for (long i = 1; i <= count; ++i) {
    ppt::SlidePtr slide;
    Step("slide", [&] { slide = p.Slides()(i); });
    if (!slide) continue;
    // A slide whose index or id cannot be read keeps its place in the walk.
    long index = i;
    Step("index", [&] { index = slide->SlideIndex(); });
    long id = index;
    Step("id", [&] { id = slide->SlideID(); });
    const std::string of = "Slide " + std::to_string(index) + " of " + std::to_string(count) + ".";
    plx::Trace("Create: Thumbnails " + of);
    if (progress) {
      progress->SetText("lblMinor", of);
      if (progress->Value("prgMinor") < progress->Max("prgMinor")) progress->Step("prgMinor");
    }
    writer->SetJpegQualityFactor(quality);
    writer->SetImageOversizePercent(oversize);
    const fs::path movie = folder / ("tb" + std::to_string(index) + ".swf");
    writer->OpenSwf(movie.string(), 2800, 2100, state.MovieFrameRate, state.SwfCompression);
    const std::string sprite = "BG" + std::to_string(id);
    writer->BeginSprite(sprite, 1, 1, 2800, 2100, 1, 0);
    auto add = [&](const fs::path& picture) {
      writer->AddGraphic("Thumbnail", picture.string(), 1, 1, 1, 140, 105, compression);
    };
    std::error_code ec;
    std::string override, quiz, type;
    Step("tags", [&] {
      override = ppt::GetTag(*slide, plx::names::tag::kOverride);
      quiz = ppt::GetTag(*slide, plx::names::tag::kOverrideQuiz);
      type = plx::ToLowerAscii(ppt::GetTag(*slide, plx::names::tag::kInteractionType));
    });
    // The stock picture of the data folder, else one of our own drawing.
    auto stockOrOurs = [&](const char* stock, GameKind kind) {
      if (fs::exists(addIn / stock, ec)) return add(addIn / stock);
      const fs::path drawn = DrawGameThumbnail(kind);
      if (drawn.empty()) return;
      add(drawn);
      fs::remove(drawn, ec);
    };
    if (plx::EqualsNoCase(quiz, "YES")) stockOrOurs("ex.gif", GameKind::kQuiz);
    if (plx::EqualsNoCase(override, "INTERACTION")) {
      if (type == "choices") stockOrOurs("choices.gif", GameKind::kChoices);
      if (type == "word quiz") stockOrOurs("wordquiz.gif", GameKind::kWordQuiz);
      if (type == "sequence") stockOrOurs("sequence.gif", GameKind::kSequence);
    } else {
      // The slide's picture goes to the writer in memory.
      ppt::Image picture;
      Step("export", [&] { picture = slide->Draw(kWidth, kHeight); });
      const std::string label = "slide" + std::to_string(index) + ".png";
      if (!picture.empty()) {
        plx::Trace("Create: Thumbnails : Inserting " + label);
        writer->AddGraphicPixels("Thumbnail", {picture.width, picture.height, std::move(picture.rgba)},
                                 label, 1, 1, 1, 140, 105, compression);
      } else {
        plx::Trace("Create: Thumbnails : Failed to draw " + label);
      }
    }
    writer->EndSprite();
    writer->Animate(sprite, rendivex::kPropX, 0, 0, 0, 1, 1);
    if (writer->CloseSwf() != rendivex::S_OK) {
      std::string why;
      writer->GetLastError(&why);
      state.failures.push_back({movie.filename().string(), why});
    }
    plx::Trace("Create: Thumbnails Closed");
    if (progress && progress->Value("prgMinor") < progress->Max("prgMinor")) progress->Step("prgMinor");
  }
}

}  // namespace tsy
