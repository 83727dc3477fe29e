// Slide thumbnails: one movie "tb<SlideIndex>.swf" of 140 x 105 pixels per
// slide in the publish's movie folder, holding the slide's picture or the
// stock picture of a quiz or learning-game slide.
#include <functional>

#include "authoring/core/tags.h"
#include "engine/publish/run.h"
#include "engine/support/folders.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/com/com.h"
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

}  // namespace

void CreateThumbnails(PublishState& state, ppt::Presentation& p, const fs::path& addIn) {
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
  const fs::path folder = GetSWFPath();
  auto* progress = state.progress;
  long count = 0;
  Step("slides", [&] { count = p.Slides().Count(); });
  if (progress) {
    if (progress->Value("prgOverAll") < progress->Max("prgOverAll")) progress->Step("prgOverAll");
    progress->SetMax("prgMinor", 2 * count);
    progress->SetValue("prgMinor", 0);
  }
  for (long i = 1; i <= count; ++i) {
    ppt::SlidePtr slide;
    Step("slide", [&] { slide = p.Slides()(i); });
    if (!slide) continue;
    const long index = slide->SlideIndex();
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
    const std::string sprite = "BG" + std::to_string(slide->SlideID());
    writer->BeginSprite(sprite, 1, 1, 2800, 2100, 1, 0);
    auto add = [&](const fs::path& picture) {
      writer->AddGraphic("Thumbnail", picture.string(), 1, 1, 1, 140, 105, compression);
    };
    std::error_code ec;
    const std::string override = authoring::GetTag(*slide, "OVERRIDE");
    if (plx::EqualsNoCase(authoring::GetTag(*slide, "OVERRIDE_EX"), "YES") &&
        fs::exists(addIn / "ex.gif", ec))
      add(addIn / "ex.gif");
    if (plx::EqualsNoCase(override, "INTERACTION")) {
      const std::string type = plx::ToLowerAscii(authoring::GetTag(*slide, "INTERACTION_TYPE"));
      const char* stock = type == "choices"     ? "choices.gif"
                          : type == "word quiz" ? "wordquiz.gif"
                          : type == "sequence"  ? "sequence.gif"
                                                : nullptr;
      if (stock && fs::exists(addIn / stock, ec)) add(addIn / stock);
    } else {
      fs::path picture;
      Step("export", [&] {
        picture = plx::MakeTempFile("slide" + std::to_string(index), "bg.png", GetTempFolder());
        slide->Export(picture, "PNG", 140, 105, ppt::PngCompression::kStored);
      });
      if (!picture.empty() && fs::file_size(picture, ec) > 0) {
        plx::Trace("Create: Thumbnails : Inserting " + picture.string());
        add(picture);
      } else {
        plx::Trace("Create: Thumbnails : Failed to locate " + picture.string());
      }
      if (!picture.empty()) fs::remove(picture, ec);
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
