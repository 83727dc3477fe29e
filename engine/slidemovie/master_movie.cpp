/*
 * Builds one background movie per master through a single SWF writer, and can also save the same
 * background pictures as PNG files. AllMasters gathers the masters and their numbered file names,
 * DrawScratchSlide renders a background on a temporary slide, and MasterMovies::Write joins
 * picture, shape sprites and holds into a movie. CreateMasterSWF drives this in order: slide size,
 * masters, writer, then for each entry the title master before the slide master. Steps wrapped in
 * RunStep or Holds are traced and skipped when they fail, so one bad title master or picture
 * leaves the rest to be written.
 */
#include "engine/slidemovie/master_movie.h"

#include <system_error>

#include "engine/slidemovie/movie_steps.h"
#include "engine/support/folders.h"
#include "engine/support/system_routines.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/scope.h"
#include "platform/base/trace.h"
#include "platform/ppt/render.h"
#include "swfwriter/conversion_module.h"

namespace tsy {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kCreate = "CreateMasterSWF";
constexpr std::string_view kExport = "ExportMasterImages";

// The masters of one design (before version 10: of the presentation).
struct DesignMasters {
  int d = 1;
  ppt::Design* design = nullptr;  // null before version 10
  std::shared_ptr<ppt::Master> slideMaster;
  std::shared_ptr<ppt::Master> titleMaster;  // null without one

  // These names must agree with GetBackgroundSWFName, which works out a slide's movie from the
  // same index: design 3 gives bgsm3.swf and bgtm3.swf in both.
  std::string SlideMovie() const { return "bgsm" + std::to_string(d) + ".swf"; }
  std::string TitleMovie() const { return "bgtm" + std::to_string(d) + ".swf"; }
  std::string SlidePicture() const { return "SWFSM" + std::to_string(d) + ".PNG"; }
  std::string TitlePicture() const { return "SWFTM" + std::to_string(d) + ".PNG"; }
};

bool HasDesigns(ppt::Presentation& presentation) {
  // A null application or a version test that throws counts as having no designs, which sends the
  // caller down the single-master path with d = 1.
  return Holds(kCreate, [&] {
    return presentation.Parent() != nullptr && IsXPOrLater(*presentation.Parent(), nullptr);
  });
}

// Every design's masters in order; a design whose masters cannot be read is
// left out, a title master that cannot be read counts as none.
std::vector<DesignMasters> AllMasters(ppt::Presentation& presentation, bool designs,
                                      std::string_view routine) {
  std::vector<DesignMasters> all;
  if (!designs) {
    // If the slide master cannot be read, the step ends before push_back and the list stays empty.
    RunStep(routine, [&] {
      DesignMasters m;
      m.slideMaster = presentation.SlideMaster();
      // A step within the step: when reading the title master fails, only the inner step is
      // dropped, titleMaster stays null and the entry is still added.
      if (Holds(routine, [&] { return presentation.HasTitleMaster(); }))
        RunStep(routine, [&] { m.titleMaster = presentation.TitleMaster(); });
      all.push_back(std::move(m));
    });
    return all;
  }
  const int count = presentation.DesignCount();
  for (int d = 1; d <= count; ++d) {
    RunStep(routine, [&] {
      const std::shared_ptr<ppt::Design> design = presentation.Designs(d);
      DesignMasters m;
      // The presentation's own index is kept, not the position in the list. With design 2 left
      // out, design 3 is the second entry but still writes bgsm3.swf, the name its slides ask for.
      m.d = d;
      m.design = design.get();
      m.slideMaster = design->SlideMaster();
      if (Holds(routine, [&] { return design->HasTitleMaster(); }))
        RunStep(routine, [&] { m.titleMaster = design->TitleMaster(); });
      all.push_back(std::move(m));
    });
  }
  return all;
}

// Draws a scratch slide of that layout, showing none of the master's shapes;
// the scratch slide is removed on every path. Empty when it could not be drawn.
ppt::Image DrawScratchSlide(ppt::Presentation& presentation, ppt::Design* design, int layout) {
  ppt::SlidePtr scratch;
  RunStep(kExport, [&] {
    ppt::Slides& slides = presentation.Slides();
    // Appended after the last slide, so the deck's own slides keep their indexes: with 12 slides
    // the scratch slide is number 13.
    scratch = slides.Add(slides.Count() + 1, layout);
  });
  if (!scratch) return {};
  // Set up as soon as the slide exists and before SetDesign, which runs outside any step, so the
  // slide is also removed when SetDesign throws. The deletion is itself a step, so its own failure
  // is traced and does not leave the guard.
  const auto remove = plx::ScopeExit([&] { RunStep(kExport, [&] { scratch->Delete(); }); });
  if (design != nullptr) scratch->SetDesign(design);
  // A new slide draws in its master's colours, as the deck's own slides do.
  RunStep(kExport, [&] {
    // Read after SetDesign, so that the colours come from the chosen design's master.
    if (ppt::Master* master = scratch->MasterOf()) scratch->ColorScheme() = master->ColorScheme();
  });
  scratch->DisplayMasterShapes = false;
  // The title layout brings placeholders that would be drawn into the picture; the blank layout
  // has none to delete.
  if (layout == ppt::ppLayoutTitle) RunStep(kExport, [&] { scratch->Shapes().Range().Delete(); });
  ppt::Image picture;
  // When drawing throws, picture stays empty, which both callers take as no picture.
  RunStep(kExport, [&] { picture = scratch->Draw(); });
  return picture;
}

// Writes the background movies of one publish through one writer.
class MasterMovies {
 public:
  // Keeps references only: the state, writer, quality settings, sprites and presentation must
  // outlive this object, as they do in CreateMasterSWF.
  MasterMovies(PublishState& state, rendivex::IConversionModule& module,
               const ImageQualitySettings& quality, ShapeSprites& sprites, float width,
               float height, ppt::Presentation& presentation)
      : state_(state),
        module_(module),
        quality_(quality),
        sprites_(sprites),
        width_(width),
        height_(height),
        presentation_(presentation) {}

  struct Movie {
    // Not owned; the DesignMasters entry that the movie is built from keeps the master alive
    // during Write.
    ppt::Master* master;
    std::string file;     // "bgsm1.swf"
    std::string picture;  // "SWFSM1.PNG", the background picture's name
    std::string sprite;   // "BGSMaster"
    bool traced;          // a design's slide master: its steps are traced
    ppt::Design* design;  // the scratch slide's design and layout
    int layout;
  };

  // Opens the movie, defines the background sprite, has CreateGroupSprite add the shape sprites,
  // places each name with a hold and closes. A failed opening ends early, yet still through
  // CloseMovie, so that the writer is closed and the failure recorded.
  void Write(const Movie& movie) {
    const auto trace = [&](std::string_view text) {
      if (movie.traced) plx::Trace(text);
    };
    trace("Creating Slide Master SWF...");
    // The stage has 16 units to the point: a slide of 720 by 540 points gives 11520 by 8640.
    const std::string openError = OpenMovie(state_, module_, state_.SWFPath / movie.file,
                                            plx::CInt(width_ * 16), plx::CInt(height_ * 16));
    trace("Creating Slide Master SWF 1...");
    if (!openError.empty()) {
      if (movie.traced) plx::Trace("CreateMasterSWFs SWF Engine error: " + openError);
      CloseMovie(state_, module_, movie.file, openError);
      return;
    }
    trace("Creating Slide Master SWF 2...");
    // Drawn for its movie and handed to the writer in memory.
    ppt::Image picture = DrawScratchSlide(presentation_, movie.design, movie.layout);
    // Without a picture the background sprite is not defined, and the movie goes on with the
    // master's shapes.
    if (!picture.empty()) {
      trace("Creating Slide Master SWF 3...");
      // The sprite sits at the centre of the stage and the picture is shifted back by the same
      // half, so the two offsets cancel at the stage's corner. For a width of 720 points they are
      // 5760 and -5760, and the picture is 11520 / 20 = 576 wide.
      module_.BeginSprite(movie.sprite, plx::CInt(width_ / 2 * 16), plx::CInt(height_ / 2 * 16),
                          plx::CInt(width_ * 16), plx::CInt(height_ * 16), 1, 0);
      trace("Creating Slide Master SWF 3a...");
      // The pixels are moved into the call, so picture must not be drawn from again after this.
      module_.AddGraphicPixels(movie.sprite + "Img",
                               {picture.width, picture.height, std::move(picture.rgba)},
                               movie.picture, plx::CInt(-(width_ / 2 * 16)),
                               plx::CInt(-(height_ / 2 * 16)), 1, plx::CInt(width_ * 16 / 20),
                               plx::CInt(height_ * 16 / 20), quality_.CType);
      trace("Creating Slide Master SWF 3b...");
      module_.EndSprite();
      trace("Creating Slide Master SWF 4...");
    }
    trace("Creating Slide Master SWF 5...");
    // One list serves all movies of the run; names left from the previous master would otherwise
    // be held again in this movie.
    spriteNames_.clear();
    trace("Creating group sprite for master designs...");
    // Run as a step so that a failure in the shapes still leads on to the holds and to CloseMovie;
    // names added to the list before the failure are held too.
    RunStep(kCreate,
            [&] { sprites_.CreateGroupSprite(state_, *movie.master, quality_, &spriteNames_); });
    spriteNames_.push_back(movie.sprite);
    for (const std::string& name : spriteNames_) AddHold(module_, name);
    CloseMovie(state_, module_, movie.file, openError);
  }

 private:
  PublishState& state_;
  rendivex::IConversionModule& module_;
  const ImageQualitySettings& quality_;
  ShapeSprites& sprites_;
  float width_, height_;
  ppt::Presentation& presentation_;
  std::vector<std::string> spriteNames_;
};

// Before version 10: the title master's movie, then the slide master's.
void WriteSingleMasters(PublishState& state, MasterMovies& movies, const DesignMasters& m) {
  if (m.titleMaster) {
    SetLabel(state, "lblMinor", "Publishing title master...");
    StepBar(state, "prgMinor");
    // Set before Write, so that code reading the state during the movie can tell a title master
    // (-2) from a slide master (-1).
    state.CurrentSlideIndex = -2;
    movies.Write({m.titleMaster.get(), m.TitleMovie(), m.TitlePicture(), "BGTMaster", false,
                  m.design, ppt::ppLayoutTitle});
  }
  state.CurrentSlideIndex = -1;
  movies.Write({m.slideMaster.get(), m.SlideMovie(), m.SlidePicture(), "BGSMaster", false,
                m.design, ppt::ppLayoutBlank});
}

// From version 10 on: per design its title master's movie, then its slide master's.
void WriteDesignMasters(PublishState& state, MasterMovies& movies, const DesignMasters& m,
                        int count) {
  plx::Trace("Publishing design " + std::to_string(m.d) + " of " + std::to_string(count) + ".");
  if (m.titleMaster) {
    state.CurrentSlideIndex = -2;
    StepBar(state, "prgMinor");
    movies.Write({m.titleMaster.get(), m.TitleMovie(), m.TitlePicture(), "BGTMaster", false,
                  m.design, ppt::ppLayoutTitle});
    StepBar(state, "prgMinor");
  }
  state.CurrentSlideIndex = -1;
  movies.Write({m.slideMaster.get(), m.SlideMovie(), m.SlidePicture(), "BGSMaster", true,
                m.design, ppt::ppLayoutBlank});
}

}  // namespace

// Needs neither a writer nor a PublishState: each picture goes from its scratch slide straight to
// a PNG file.
void ExportMasterImages(ppt::Presentation& presentation, const fs::path& folder) {
  const auto write = [&](ppt::Design* design, int layout, const fs::path& file) {
    const ppt::Image picture = DrawScratchSlide(presentation, design, layout);
    if (picture.empty()) return;
    // A failed write is raised as an error inside the step, so its reason is traced and the next
    // picture is still tried.
    RunStep(kExport, [&] {
      if (const plx::Status written = plx::WriteScratchFileAtomic(
              file, ppt::EncodePng(picture, ppt::PngCompression::kStored));
          !written)
        ppt::Raise(ppt::kErrFail, "Export: " + written.Reason());
    });
  };
  const bool designs = HasDesigns(presentation);
  for (const DesignMasters& m : AllMasters(presentation, designs, kExport)) {
    write(m.design, ppt::ppLayoutBlank, folder / m.SlidePicture());
    if (m.titleMaster) write(m.design, ppt::ppLayoutTitle, folder / m.TitlePicture());
  }
}

void CreateMasterSWF(PublishState& state, ppt::Presentation& presentation,
                     const ImageQualitySettings& quality, ShapeSprites& sprites) {
  RunStep(kCreate, [&] { state.SWFPath = GetSWFPath(); });
  plx::Trace("CreateMasterSWF: " + std::to_string(quality.JPEGQuality) + ", " +
             std::to_string(quality.CType) + ", " + std::to_string(quality.NonImgJPEGQuality) +
             ", " + std::to_string(quality.NonImgCType));
  float width = 0, height = 0;
  RunStep(kCreate, [&] {
    width = static_cast<float>(presentation.PageSetup().SlideWidth);
    height = static_cast<float>(presentation.PageSetup().SlideHeight);
  });
  const bool designs = HasDesigns(presentation);
  // Read before the writer is created, so that a missing writer can still be reported movie by
  // movie.
  const std::vector<DesignMasters> masters = AllMasters(presentation, designs, kCreate);
  const auto module = NewWriter(
      state, "Error: Unable to initialize Tessaly Publish Engine while publishing master slides.");
  if (!module) {
    // One failure entry per expected movie, so state.failures names the same files that a run with
    // a writer would have tried to write.
    for (const DesignMasters& m : masters) {
      if (m.titleMaster)
        RecordFailure(state, m.TitleMovie(), "The SWF writer could not be created.");
      RecordFailure(state, m.SlideMovie(), "The SWF writer could not be created.");
    }
    plx::Trace("CreateMasterSWFs: Exit...");
    return;
  }
  // Puts the writer within reach of code that is handed only the state, as CreateGroupSprite is.
  // The guard clears it again on a normal return and on an exception.
  state.ActiveConversionModule = module;
  const auto release = plx::ScopeExit([&] { state.ActiveConversionModule.reset(); });
  plx::Trace("Creating background swfs...");
  // Set once, ahead of the first OpenMovie; Write does not set them again for each movie.
  module->SetJpegQualityFactor(quality.JPEGQuality);
  module->SetImageOversizePercent(quality.ScaleFactor);
  MasterMovies movies(state, *module, quality, sprites, width, height, presentation);
  if (!designs) {
    for (const DesignMasters& m : masters) WriteSingleMasters(state, movies, m);
    StepBar(state, "prgMinor");
  } else {
    const int count = static_cast<int>(masters.size());
    ResetBar(state, "prgMinor", 4LL * count);
    plx::Trace("Creating background designs...");
    for (const DesignMasters& m : masters) {
      WriteDesignMasters(state, movies, m, count);
      StepBar(state, "prgMinor");
    }
    plx::Trace("Creating background designs complete...");
  }
  plx::Trace("CreateMasterSWFs: Exit...");
}

}  // namespace tsy
