/*
 * Builds a one-picture movie for the player's logo, or copies a stored movie when the picture file
 * is missing. CreateLogoSWF chooses the route, drives the progress bars and records failures, and
 * WriteLogoMovie does the drawing. Both the size measurement and the stage scaling rest on
 * PixelsPerInch, so they agree on the screen's resolution.
 */
#include "engine/slidemovie/logo_movie.h"

#include <system_error>

#include "engine/slidemovie/movie_steps.h"
#include "engine/support/folders.h"
#include "engine/support/system_routines.h"
#include "engine/support/trace_log.h"
#include "platform/base/numbers.h"
#include "platform/base/trace.h"
#include "platform/ppt/tags.h"
#include "swfwriter/conversion_module.h"
#include "swfwriter/media/image_decode.h"

namespace tsy {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMovie = "logopanel.swf";

void LogStep(const std::string& text) {
  if (gTraceToFile) WriteTraceLog(text, false);
}

// The screen's pixels per inch, as TwipsToPixels converts.
TwipsSize PixelsPerInch() {
  // One inch is 1440 twips, so converting that length in place leaves the pixels per inch.
  TwipsSize ppi{1440, 1440};
  TwipsToPixels(ppi.width, ppi.height);
  return ppi;
}

// Writes the movie; the picture's pixel size goes into the presentation's tags.
void WriteLogoMovie(PublishState& state, ppt::Presentation& presentation,
                    rendivex::IConversionModule& module, const fs::path& logo, TwipsSize twips,
                    const fs::path& file) {
  // The stage is W × 1.33 at 96 pixels per inch and grows with the screen's
  // pixels per inch as the picture does.
  const TwipsSize ppi = PixelsPerInch();
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  // At 96 pixels per inch a logo 1440 twips wide gets a stage width of 1915; at 120 the factor
  // 1.25 makes it 2394. An error from opening is kept and handed to CloseMovie at the end.
  const std::string openError =
      OpenMovie(state, module, file, plx::CInt(twips.width * 1.33 * (ppi.width / 96.0)),
                plx::CInt(twips.height * 1.33 * (ppi.height / 96.0)));
  // TwipsToPixels overwrites its arguments, so it works on copies; the sprite below still needs
  // the size in twips.
  float w = twips.width, h = twips.height;
  TwipsToPixels(w, h);
  if (!ppt::SetTag(presentation, "PlayerLogoHeight", plx::SingleToText(h)) ||
      !ppt::SetTag(presentation, "PlayerLogoWidth", plx::SingleToText(w))) {
    plx::Trace("CreateLogoSWF: the logo size tags could not be set");
  }
  module.SetJpegQualityFactor(100);
  module.BeginSprite("BG", 0, 0, plx::CInt(twips.width), plx::CInt(twips.height), 1, 0);
  // A picture that cannot be added costs only itself: the reason is traced and the movie is still
  // finished and closed.
  if (module.AddGraphic("Thumbnail", logo.string(), 0, 0, 1, plx::CInt(w), plx::CInt(h), 1) !=
      rendivex::S_OK) {
    std::string error;
    module.GetLastError(&error);
    plx::Trace("CreateLogoSWF: the logo picture was left out - " + error);
  }
  module.EndSprite();
  AddHold(module, "BG");
  CloseMovie(state, module, kMovie, openError);
}

}  // namespace

std::optional<TwipsSize> LogoSizeTwips(const fs::path& logo) {
  const plx::Result<rendivex::RgbaImage> picture = rendivex::LoadPicture(logo);
  if (!picture) return std::nullopt;
  const TwipsSize ppi = PixelsPerInch();
  // This is the reverse of the pixel conversion: 200 pixels at 96 per inch are 3000 twips.
  return TwipsSize{static_cast<float>(picture->width * 1440.0 / ppi.width),
                   static_cast<float>(picture->height * 1440.0 / ppi.height)};
}

void CreateLogoSWF(PublishState& state, ppt::Presentation& presentation, const fs::path& logo,
                   TwipsSize twips) {
  StepBar(state, "prgOverAll");
  ResetBar(state, "prgMinor", 3);
  StepBar(state, "prgMinor");
  LogStep("CreateLogoSWF: Entry.");
  const fs::path data = GetXML(true, *state.settings);
  // The player folder lies beside the data folder, hence the parent path. An empty data path has
  // to stay empty here, as the test below recognises a missing publish folder by it.
  const fs::path target = data.empty() ? fs::path() : data.parent_path() / "player" / kMovie;
  std::error_code ec;
  if (target.empty()) {
    RecordFailure(state, kMovie, "There is no publish folder.");
  } else if (!fs::is_regular_file(logo, ec)) {
    LogStep("CreateLogoSWF: Cache loaded " + logo.string() + " not found.");
    // The copy the publish run keeps with the presentation.
    fs::path stored;
    // If the base path cannot be found, stored stays empty and the test below records the failure.
    RunStep("CreateLogoSWF",
            [&] { stored = GetBasePath(&presentation) / "objects" / "logos" / kMovie; });
    // The checks run left to right, so a copy is attempted only for an existing file.
    if (stored.empty() || !fs::is_regular_file(stored, ec) || !CopyIntoPlace(stored, target))
      RecordFailure(state, kMovie, "The logo " + logo.filename().string() + " was not found.");
  } else {
    LogStep("CreateLogoSWF: " + logo.string() + "," + plx::SingleToText(twips.width) + "," +
            plx::SingleToText(twips.height));
    SetLabel(state, "lblMinor", "Processing logo...");
    // A null writer is recorded as a failure, and the closing progress steps still run.
    const auto module = NewWriter(
        state,
        "Error: Unable to initialize Tessaly Publish Engine while publishing logo information.");
    if (!module) {
      RecordFailure(state, kMovie, "The SWF writer could not be created.");
    } else {
      StepBar(state, "prgMinor");
      StepBar(state, "prgMinor");
      WriteLogoMovie(state, presentation, *module, logo, twips, target);
    }
    SetLabel(state, "lblMinor", "Processing logo complete.");
    StepBar(state, "prgMinor");
  }
  // No branch above returns early, so the minor bar and its label are reset on success and failure
  // alike.
  SetBarValue(state, "prgMinor", 0);
  StepBar(state, "prgOverAll");
  SetLabel(state, "lblMinor", "");
  LogStep("CreateLogoSWF: Exit.");
}

}  // namespace tsy
