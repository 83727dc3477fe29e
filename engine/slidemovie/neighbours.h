// What the slide movie loop asks of the engine's other parts: one interface
// per part, with the members that part offers the loop, and the one struct of
// references the loop receives them in.
//
// The publish run makes the real parts and hands them to CreateSWF; nothing
// here keeps a default. Every member may throw (ppt::ComError from the
// presentation model, std::exception otherwise): the loop reports the error
// as one trace line and goes on with its next step. A member that appends to
// PresentationLines appends whole lines in document order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/slidemovie/presenters.h"
#include "engine/support/publish_state.h"
#include "platform/base/result.h"
#include "platform/ppt/ppt.h"

namespace rendivex {
class IConversionModule;
}

namespace tsy {

// The six picture-quality values of a publish: the first three for pictures,
// objects and the slide background, the "NonImg" three for every other shape.
struct ImageQualitySettings {
  int ScaleFactor = 125;  // SetImageOversizePercent
  int JPEGQuality = 75;   // SetJpegQualityFactor
  int CType = 1;          // AddGraphic compression type: 0 lossless, 1 JPEG
  int NonImgScaleFactor = 125;
  int NonImgJPEGQuality = 75;
  int NonImgCType = 1;
  bool operator==(const ImageQualitySettings&) const = default;
};

// ---- Slide timing and master items ------------------------------------------------

// GetTotalTiming's answer: the slide's duration in seconds, and the start
// times of its animation steps and their next-click times, each joined by "/".
struct SlideTiming {
  float Duration = 0;
  std::string Timeline;
  std::string NextClick;
  bool operator==(const SlideTiming&) const = default;
};

// The master's slide-number, date and footer items pasted onto a slide (each
// null when not pasted); the caller deletes them once the movie is written.
struct MasterItems {
  ppt::ShapePtr slideNumber, date, footer;
};

class SlideTimingAndMasters {
 public:
  virtual ~SlideTimingAndMasters() = default;
  // The slide's duration and step times (reads EmbeddedNarrationExported).
  virtual SlideTiming GetTotalTiming(PublishState& state, ppt::Slide& slide) = 0;
  virtual MasterItems CopyMasterHeadersFooters(ppt::Presentation& presentation,
                                               ppt::Slide& slide) = 0;
  // The presenter of that GUID (case-insensitive), loaded into the list when
  // new; nullopt when it cannot be found. The GUID has passed SafeFileName.
  virtual std::optional<PresenterRecord> FindPresenter(std::string_view guid) = 0;
  // Writes the presenter's photo movie "<GUID>.swf" into state.SWFPath.
  virtual void PublishPresenterInfo(PublishState& state, std::string_view guid) = 0;
  // Writes a PNG of the slide's background alone (no shape) to file.
  virtual void CreateSlideBGJPEG(ppt::Slide& slide, const std::filesystem::path& file) = 0;
  // Builds state.AnimationList (and BuildOrderList) afresh from the slide's
  // timeline (2002 and later).
  virtual void CreateTimeLineAnimationList(PublishState& state, ppt::Slide& slide) = 0;
  // For the 97/2000 sprite and text builders: fills the next build step of an
  // animated shape; withWebObject: the step may carry the shape's web-object
  // call (the text builder's paragraph steps never do).
  virtual void AddSpriteToAnimList(PublishState& state, ppt::Shape& shape, bool withWebObject) = 0;
};

// ---- Shapes to sprites -------------------------------------------------------------

// Both builders write through state.ActiveConversionModule, add one SpriteTable
// row per top-level sprite, put their temporary files in state.TempFileList
// and use state.CurrentCType, SpriteDepthOffset, TextRotation and
// GroupTextRotation.
class ShapeSprites {
 public:
  virtual ~ShapeSprites() = default;
  // The 97/2000 rules (sprites "Shape<z>", AddSpriteToAnimList for animated shapes).
  virtual void CreateSprites(PublishState& state, ppt::Shape& shape, ppt::Slide& slide,
                             ppt::Presentation& presentation) = 0;
  // The 2002-and-later rules (sprites named after the shape).
  virtual void TimelineSprites(PublishState& state, ppt::Shape& shape, ppt::Slide& slide,
                               ppt::Presentation& presentation,
                               const ImageQualitySettings& quality) = 0;
  // Vertical text: turns it horizontal for the conversion and answers true;
  // called again on the same shape it restores the shape and answers false.
  virtual bool FixOrientation(ppt::Shape& shape) = 0;
  // The group-sprite builder: every drawn shape of the container as a sprite
  // of its own in the open movie. For a master (the background movies) they
  // are top-level sprites in slide coordinates, placeholders and the
  // slide-number shape left out, and every sprite's name is appended to
  // spriteNames; for the pieces of a group on a scratch slide they nest in the
  // open sprite (spriteNames null).
  virtual void CreateGroupSprite(PublishState& state, ppt::SlideBase& container,
                                 const ImageQualitySettings& quality,
                                 std::vector<std::string>* spriteNames) = 0;
  // Starts making, on the writer's workers, the reduced pictures the
  // 2002-and-later sprites of the deck's slides will draw (the same pixels,
  // only sooner); held while the loop runs. A builder that makes nothing
  // ahead answers nullptr (the one default here: it changes no output).
  virtual std::shared_ptr<void> PreparePictures(ppt::Presentation& /*presentation*/,
                                                const ImageQualitySettings& /*quality*/) {
    return nullptr;
  }
};

// ---- Text ------------------------------------------------------------------------------

class TextConversion {
 public:
  virtual ~TextConversion() = default;
  // The extra rotation in degrees of the shape's text box; 0 without text.
  virtual float GetTextRotation(ppt::Shape& shape) = 0;
};

// ---- Animation effects ------------------------------------------------------------------

// One effect played on one sprite.
struct SpriteAnimation {
  std::string effect;  // "Fly From Bottom", "Dim", "Hide", "Not Supported", …
  std::string sprite;
  int startFrame = 0;  // values below 1 count as 1
  bool isEntrance = true;
  float duration = 0;  // seconds; -1 for an effect without end
  bool hideAfter = false;
  std::string parameter;
  bool operator==(const SpriteAnimation&) const = default;
};

// What an effect works with: the slide's writer and sprite table, and the
// run's frame rate, Trace.log flag, PowerPoint (the slide size is read
// through it) and prompter (the effects' message boxes).
struct EffectContext {
  rendivex::IConversionModule& module;
  std::vector<SpriteRecord>& sprites;
  int frameRate = 30;
  bool traceLog = false;
  ppt::Application* application = nullptr;
  plx::Prompter* prompter = nullptr;  // null: the default prompter
};

class AnimationEffects {
 public:
  virtual ~AnimationEffects() = default;
  // Records the Animate and AddEffect calls of the effect; returns the frame
  // at which it ends.
  virtual int ApplySpriteAnimation(const EffectContext& context,
                                   const SpriteAnimation& animation) = 0;
};

// ---- Presentation data export and audio -----------------------------------------------

class PresentationExport {
 public:
  virtual ~PresentationExport() = default;
  // The document's head: declaration, <Presentation>, add-in, file name,
  // LMS and built-in properties with the presentation-level presenter, whose
  // card presenters finds.
  virtual void ExportPresentationProperties(PublishState& state, ppt::Presentation& p,
                                            SlideTimingAndMasters& presenters) = 0;
  virtual void EnumReferences(PublishState& state, ppt::Presentation& p) = 0;
  virtual void EnumPlaylists(PublishState& state, ppt::Presentation& p) = 0;
  // The complete <Slide> element of a quiz (OVERRIDE_EX "YES") or learning
  // game (OVERRIDE "INTERACTION") slide; presenters serves its presenter block.
  virtual void ExportQuizSlide(PublishState& state, ppt::Slide& slide,
                               SlideTimingAndMasters& presenters) = 0;
  virtual void ExportInteractionSlide(PublishState& state, ppt::Slide& slide,
                                      SlideTimingAndMasters& presenters) = 0;
  // The slide's web objects, inserted movies and presenter-panel movie.
  virtual void EnumWebObjects(PublishState& state, ppt::Slide& slide) = 0;
  // Writes PresentationLines to the data folder's presentation.xml and empties
  // them (also when it fails); a failure says why.
  virtual plx::Status WritePresentationXML(PublishState& state) = 0;
  // Encodes the WAV file to an MP3 of the same name beside it.
  virtual void ProcessWAVToMP3(PublishState& state, const std::filesystem::path& wav,
                               std::string_view encoderArguments) = 0;
  // The name of an entry-effect or transition code ("Appear", "Fly From
  // Left", "Wipe Down", …; 0 "None", -2 "Mixed", a code without a name "No
  // transition"). owner: the shape whose legacy entry effect it is, or null
  // for a slide transition (code 257 is "Appear" for a shape, else "Cut").
  virtual std::string GetEntryEffectName(std::int32_t effect, const ppt::Shape* owner) = 0;
};

// ---- The loop's neighbours ----------------------------------------------------------

struct SlideLoopNeighbours {
  SlideTimingAndMasters& core;
  ShapeSprites& sprites;
  TextConversion& text;
  AnimationEffects& effects;
  PresentationExport& exporter;
};

}  // namespace tsy
