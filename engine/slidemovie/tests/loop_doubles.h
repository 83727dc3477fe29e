// Test doubles for the slide movie loop: the loop's neighbours as small
// stand-ins that log every call, and a world that sets up one publish with
// the recording writer (engine/testing) in front of the SWF writer's class.
//
// Every call, the writer's and the neighbours', goes into one CallLog, in the
// order it was made, as "Member(value, value, …)" with file paths cut to their
// file names.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/slidemovie/neighbours.h"
#include "engine/support/publish_state.h"
#include "engine/testing/recording_writer.h"
#include "platform/base/paths.h"
#include "platform/com/com.h"
#include "platform/ppt/ppt.h"
#include "platform/settings/settings.h"
#include "platform/ui/progress.h"
#include "platform/ui/scripted_prompter.h"
#include "swfwriter/conversion_module.h"

namespace tsy::testing {

// ---- neighbours ------------------------------------------------------------------

// Fixed timings per SlideIndex (5 s without steps unless set), the master's
// footer and slide-number placeholders pasted when the slide's header and
// footer settings show them, presenters from a table, a background picture of
// the slide's background colour, an animation list made from the slide's
// main sequence.
class FixedTimings final : public SlideTimingAndMasters {
 public:
  explicit FixedTimings(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  std::map<long, SlideTiming> timings;
  std::map<std::string, PresenterRecord> presenters;
  bool writePhotos = true;

  SlideTiming GetTotalTiming(PublishState& state, ppt::Slide& slide) override;
  MasterItems CopyMasterHeadersFooters(ppt::Presentation& presentation, ppt::Slide& slide) override;
  std::optional<PresenterRecord> FindPresenter(std::string_view guid) override;
  void PublishPresenterInfo(PublishState& state, std::string_view guid) override;
  void CreateSlideBGJPEG(ppt::Slide& slide, const std::filesystem::path& file) override;
  void CreateTimeLineAnimationList(PublishState& state, ppt::Slide& slide) override;
  void AddSpriteToAnimList(PublishState& state, ppt::Shape& shape, bool withWebObject) override;

  // The effect names the doubles give a timeline effect type.
  static std::string EffectName(int effectType);

 private:
  std::shared_ptr<CallLog> log_;
};

// One picture per shape through Shape.Export (light: one line per shape),
// centred on the shape; vertical text turned by 270 degrees and back. The
// group-sprite builder: one picture per drawn shape of the container (not its
// placeholders), each a sprite named after the shape at depth 2, 3, …, not
// registered in SpriteTable.
class PictureSprites final : public ShapeSprites {
 public:
  PictureSprites(std::shared_ptr<CallLog> log, SlideTimingAndMasters& core)
      : log_(std::move(log)), core_(core) {}
  bool light = false;
  void CreateSprites(PublishState& state, ppt::Shape& shape, ppt::Slide& slide,
                     ppt::Presentation& presentation) override;
  void TimelineSprites(PublishState& state, ppt::Shape& shape, ppt::Slide& slide,
                       ppt::Presentation& presentation,
                       const ImageQualitySettings& quality) override;
  bool FixOrientation(ppt::Shape& shape) override;
  void CreateGroupSprite(PublishState& state, ppt::SlideBase& container,
                         const ImageQualitySettings& quality,
                         std::vector<std::string>* spriteNames) override;

 private:
  void Sprite(PublishState& state, ppt::Shape& shape, const std::string& name);
  std::shared_ptr<CallLog> log_;
  SlideTimingAndMasters& core_;
  std::map<const ppt::Shape*, std::pair<int, double>> turned_;  // orientation, rotation
};

class FixedTextRotation final : public TextConversion {
 public:
  explicit FixedTextRotation(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  std::map<std::string, float> rotations;  // by shape name
  float GetTextRotation(ppt::Shape& shape) override;

 private:
  std::shared_ptr<CallLog> log_;
};

// An entrance shows its sprite at its frame (an empty move), an exit or
// "Hide" makes it transparent there; "Dim" only logs. Returns the frame plus
// the duration's frames at the rate given.
class ShowHideEffects final : public AnimationEffects {
 public:
  ShowHideEffects(std::shared_ptr<CallLog> log, int frameRate)
      : log_(std::move(log)), frameRate_(frameRate) {}
  int ApplySpriteAnimation(const EffectContext& context, const SpriteAnimation& animation) override;

 private:
  std::shared_ptr<CallLog> log_;
  int frameRate_;
};

// A minimal document: declaration and <Presentation> for the head, a
// complete <Slide> element for quiz and game slides, an empty <webobjects>
// element; presentation.xml (UTF-16) in the data folder; WAV to MP3 with lame.
class MinimalExport final : public PresentationExport {
 public:
  explicit MinimalExport(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  void ExportPresentationProperties(PublishState& state, ppt::Presentation& p,
                                    SlideTimingAndMasters& presenters) override;
  void EnumReferences(PublishState& state, ppt::Presentation& p) override;
  void EnumPlaylists(PublishState& state, ppt::Presentation& p) override;
  void ExportQuizSlide(PublishState& state, ppt::Slide& slide,
                       SlideTimingAndMasters& presenters) override;
  void ExportInteractionSlide(PublishState& state, ppt::Slide& slide,
                              SlideTimingAndMasters& presenters) override;
  void EnumWebObjects(PublishState& state, ppt::Slide& slide) override;
  plx::Status WritePresentationXML(PublishState& state) override;
  void ProcessWAVToMP3(PublishState& state, const std::filesystem::path& wav,
                       std::string_view encoderArguments) override;
  // A few entry effects by name ("Appear", "Fly From Left", "Fly From Bottom",
  // "Dissolve"), "No transition" for the others.
  std::string GetEntryEffectName(std::int32_t effect, const ppt::Shape* owner) override;
  // The lines WritePresentationXML wrote last.
  std::vector<std::string> written;

 private:
  std::shared_ptr<CallLog> log_;
};

// Neighbours that do nothing, for passes that do not reach them.
struct UnusedNeighbours : SlideTimingAndMasters, ShapeSprites, TextConversion, PresentationExport {
  SlideTiming GetTotalTiming(PublishState&, ppt::Slide&) override { return {}; }
  MasterItems CopyMasterHeadersFooters(ppt::Presentation&, ppt::Slide&) override { return {}; }
  std::optional<PresenterRecord> FindPresenter(std::string_view) override { return {}; }
  void PublishPresenterInfo(PublishState&, std::string_view) override {}
  void CreateSlideBGJPEG(ppt::Slide&, const std::filesystem::path&) override {}
  void CreateTimeLineAnimationList(PublishState&, ppt::Slide&) override {}
  void AddSpriteToAnimList(PublishState&, ppt::Shape&, bool) override {}
  void CreateSprites(PublishState&, ppt::Shape&, ppt::Slide&, ppt::Presentation&) override {}
  void TimelineSprites(PublishState&, ppt::Shape&, ppt::Slide&, ppt::Presentation&,
                       const ImageQualitySettings&) override {}
  bool FixOrientation(ppt::Shape&) override { return false; }
  void CreateGroupSprite(PublishState&, ppt::SlideBase&, const ImageQualitySettings&,
                         std::vector<std::string>*) override {}
  float GetTextRotation(ppt::Shape&) override { return 0; }
  void ExportPresentationProperties(PublishState&, ppt::Presentation&,
                                    SlideTimingAndMasters&) override {}
  void EnumReferences(PublishState&, ppt::Presentation&) override {}
  void EnumPlaylists(PublishState&, ppt::Presentation&) override {}
  void ExportQuizSlide(PublishState&, ppt::Slide&, SlideTimingAndMasters&) override {}
  void ExportInteractionSlide(PublishState&, ppt::Slide&, SlideTimingAndMasters&) override {}
  void EnumWebObjects(PublishState&, ppt::Slide&) override {}
  plx::Status WritePresentationXML(PublishState&) override { return {}; }
  void ProcessWAVToMP3(PublishState&, const std::filesystem::path&, std::string_view) override {}
  std::string GetEntryEffectName(std::int32_t, const ppt::Shape*) override { return {}; }
};

// What a run could change in a presentation, as text: slides (id, layout,
// master use, tags, notes) and their shapes with their groups (name, kind,
// box, rotation, visibility, text and orientation, tags, build settings),
// the masters' shapes and the presentation's tags. Read with no fault planned.
std::string ModelSnapshot(ppt::Presentation& p);

// Every traced line (its fields, "v1\tv2\t") while the object lives.
class TraceCapture {
 public:
  TraceCapture();
  ~TraceCapture();
  std::vector<std::string> lines() const;
  bool Has(std::string_view line) const;
  size_t Count(std::string_view prefix) const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

// One publish: an application with a saved presentation in a temporary
// folder, memory settings, a scripted prompter, recorded progress, a fresh
// staging folder, the doubles and the recording writer.
class LoopWorld {
 public:
  struct Options {
    bool forward = true;  // the recording writer writes the movies
    int frameRate = 30;   // MovieFrameRate
    bool captureTraces = true;
    bool keepStaging = false;  // the staging folder (the movies) outlives the world
  };
  LoopWorld() : LoopWorld(Options{}) {}
  explicit LoopWorld(const Options& options);
  ~LoopWorld();
  LoopWorld(const LoopWorld&) = delete;
  LoopWorld& operator=(const LoopWorld&) = delete;

  // Makes p the active presentation saved as deck.pptx in the temporary folder.
  void Use(const ppt::PresentationPtr& p);
  // Runs the loop with the publish's default quality.
  void Publish(const ImageQualitySettings& quality = {});
  SlideLoopNeighbours Neighbours();
  // Writer calls logged for the movie "slide<S>.swf" (OpenSwf to CloseSwf).
  std::vector<std::string> MovieCalls(long slideIndex) const;
  std::filesystem::path Movie(long slideIndex) const;

  plx::TempDir dir{"loop"};
  plx::MemorySettingsStore settings;
  plx::ScriptedPrompter prompter;
  plx::RecordingProgress progress;
  std::shared_ptr<ppt::Application> app;
  ppt::PresentationPtr presentation;
  std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
  FixedTimings core{log};
  PictureSprites sprites{log, core};
  FixedTextRotation text{log};
  ShowHideEffects effects;
  MinimalExport exporter{log};
  PublishState state;
  std::optional<TraceCapture> traces;

 private:
  bool keepStaging_;
  plx::ScopedDefaultSettings scopedSettings_{settings};
  plx::ScopedDefaultPrompter scopedPrompter_{prompter};
  ScopedRecordingWriter writer_;
};

}  // namespace tsy::testing
