// The engine's state: what it keeps while it is loaded (EngineState) and what
// one publish carries from step to step (PublishState).
//
// Only two things outlive a publish: PowerPoint's Application handed over by
// SetPPTInstance and the publish folder GetXML remembers between calls. Every
// other variable the engine's routines share lives in the PublishState that
// the publish run makes and hands down to the slide loop and its neighbours.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ppt/ppt.h"
#include "platform/settings/settings.h"
#include "platform/ui/progress.h"
#include "platform/ui/prompter.h"

namespace rendivex {
class IConversionModule;
}

namespace tsy {

// What the engine keeps while it is loaded in the process.
struct EngineState {
  // PowerPoint's Application, from SetPPTInstance; the active presentation is
  // reached through it afresh for every call.
  std::shared_ptr<ppt::Application> application;
  // The publish folder GetXML remembers from call to call (empty at load).
  std::filesystem::path rememberedPublishFolder;
};

// The loaded engine's state (one per process, as the engine is loaded once).
EngineState& Engine();

// One top-level sprite of the slide movie being written (a row of SpriteTable).
// Coordinates are SWF units (points × 16); width and height in points.
struct SpriteRecord {
  std::string name;
  float x = 0, y = 0;
  float currentX = 0, currentY = 0;
  int state = 0;  // visibility state kept by the animation pass
  float width = 0, height = 0;
  float rotation = 0;
};

// One animation step of the slide (a row of AnimationList): every field has a
// value, so no column can fall out of step with the others.
struct AnimationStep {
  std::string sprite;       // sprite name ("~name~" when the shape builds by paragraph)
  std::string effect;       // effect name; a trailing "~" marks an exit; "Not Supported"
  std::string time;         // start time in seconds, as ClickTimeList holds it
  std::string script;       // web-object script of the step, or ""
  int paragraphCount = 0;
  std::string parameter;    // effect parameter
  float speed = 0;          // effect duration in seconds; -1 for "until the end"
  int afterEffect = 0;      // 0 none, 1 dim, 2 hide, 3 hide on next click
  std::int32_t dimColor = 0;  // RGB of the dim after-effect
};

// A movie (slide, master, logo, photo) that was not written, with the writer's text.
struct MovieFailure {
  std::string movie;   // file name, e.g. "slide3.swf"
  std::string reason;
};

// Something the run did otherwise than the deck or the options asked (an
// object not drawn or simplified, a track not encoded, a file taken from
// outside the deck's folder), for the author; the run goes on.
struct PublishWarning {
  long slide = 0;       // 1-based slide index; 0 when not a slide's
  std::string object;   // the shape, track or file it is about; may be empty
  std::string text;     // what happened, e.g. "chart drawn without its 3-D look"
};

// Everything one publish carries between its steps.
struct PublishState {
  // Services of the run.
  plx::SettingsStore* settings = &plx::DefaultSettings();
  plx::Prompter* prompter = &plx::DefaultPrompter();
  plx::ProgressSink* progress = nullptr;  // prgOverAll, prgMinor, lblOverall, lblMinor

  // Set by the publish run before the slide loop.
  int MovieFrameRate = 30;
  int SwfCompression = 1;
  int PresenterType = 0;  // pxPresenterPublishType
  std::filesystem::path stagingFolder;  // this run's staging publish folder
  // How the run's movies are written. Movies going into the staging folder are
  // not flushed to disk (the run moves them into place or removes them). With
  // MoviesInParallel the writer's workers encode the slide movies' pictures
  // and write their files while the loop builds the next slide; the loop
  // joins them in slide order (pendingMovies). With KeepJpegPictures a JPEG
  // picture the movie can carry as it is goes in as stored, not encoded again.
  bool MoviesInParallel = false;
  bool KeepJpegPictures = false;

  // Folders of the run.
  std::filesystem::path AudioPath;  // narration folder
  std::filesystem::path SWFPath;    // the staging output's swf folder

  // The slide being written.
  std::shared_ptr<rendivex::IConversionModule> ActiveConversionModule;
  std::vector<SpriteRecord> SpriteTable;
  std::vector<AnimationStep> AnimationList;
  std::vector<std::string> BuildOrderList;
  std::vector<std::string> ClickTimeList, NextClickList;
  long CurrentSlideIndex = 0;
  long SpriteDepthOffset = 0;
  float TextRotation = 0, GroupTextRotation = 0;
  int CurrentCType = 0;
  bool EmbeddedNarrationExported = false;
  std::vector<std::filesystem::path> TempFileList;

  // The shape sprite builders' bookkeeping. ChildObjectCounter numbers the
  // children (pictures, buttons, lines, text objects) of the shape being
  // built and gives their depths; OpenSprites counts the sprites the builders
  // have open on ActiveConversionModule, so each is ended exactly once;
  // SpriteNames holds each shape's sprite name by shape id (a second shape of
  // one name gets a name of its own), for its paragraph sprites and its
  // animation steps.
  long ChildObjectCounter = 0;
  int OpenSprites = 0;
  std::map<std::int64_t, std::string> SpriteNames;

  // The lines of presentation.xml, in document order.
  std::vector<std::string> PresentationLines;

  // What the document holds, for the publish run after the loop: the game
  // types of learning-game slides (unused game movies are left out of the
  // output) and whether a web object is shown in the player's slide area.
  bool HasChoices = false, HasWordQuiz = false, HasSequence = false;
  bool HasWebObjectInPlayer = false;

  // Movies (and presentation.xml) that were not written, for the publish run
  // to report.
  std::vector<MovieFailure> failures;

  // Slide movies closed and still being written by the writer's workers, in
  // slide order: each with its writer, its slide, the text of a failed
  // opening and whether its close succeeded.
  struct PendingMovie {
    std::shared_ptr<rendivex::IConversionModule> writer;
    long slide = 0;
    std::string openError;
    bool closed = false;
  };
  std::vector<PendingMovie> pendingMovies;

  // What the author is told after the run, in the order it happened.
  std::vector<PublishWarning> warnings;
};

// Adds a warning to the run (and traces it).
void Warn(PublishState& state, PublishWarning warning);

// A warning as the author reads it: "slide 3: Chart 2: drawn without its
// 3-D look" (the slide and the object only when it has them).
std::string DescribeWarning(const PublishWarning& warning);

// The losses the presentation model recorded while reading the deck, per
// slide (the slide's own, then its shapes' and their group members'), as
// warnings.
void WarnModelLosses(PublishState& state, ppt::Presentation& presentation);

}  // namespace tsy
