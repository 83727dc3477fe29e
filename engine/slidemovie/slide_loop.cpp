/*
 * Walks the active presentation slide by slide, turning each into a movie and an entry in the
 * presentation document. CreateSWF writes the document's frame around a loop that makes one
 * SlideConversion per slide; that object creates a conversion module, then either hands a quiz or
 * interaction slide to the exporter or converts a normal slide itself. A normal slide is changed
 * while it is worked on: artwork and master items are pasted in, converted with its own shapes and
 * deleted again. The steps share the PublishState, whose active module, sprite table and animation
 * list are valid for the current slide only, so their order matters.
 */
#include "engine/slidemovie/slide_loop.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/slidemovie/animation_list.h"
#include "engine/slidemovie/error_report.h"
#include "engine/slidemovie/master_lookup.h"
#include "engine/slidemovie/movie_steps.h"
#include "engine/slidemovie/narration.h"
#include "engine/slidemovie/slide_entry.h"
#include "engine/slidemovie/slide_movie.h"
#include "engine/slidemovie/slide_scripts.h"
#include "engine/support/folders.h"
#include "engine/support/slide_helpers.h"
#include "engine/support/slide_timing.h"
#include "engine/support/system_routines.h"
#include "engine/support/trace_log.h"
#include "platform/base/clock.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/scope.h"
#include "platform/base/trace.h"
#include "platform/com/com.h"
#include "platform/ppt/fields.h"
#include "platform/ppt/tags.h"
#include "swfwriter/conversion_module.h"

namespace tsy {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kOverall = "prgOverAll", kMinor = "prgMinor";
constexpr std::string_view kOverallLabel = "lblOverall", kMinorLabel = "lblMinor";

void Log(const std::string& line) {
  if (gTraceToFile) WriteTraceLog(line, false);
}

// Whether the author pressed Cancel: the loop stops between slides and
// between shapes, and the publish run ends as cancelled.
bool Cancelled(const PublishState& state) { return state.progress && state.progress->Cancelled(); }

// The publish form's bars and labels; nothing when the run has none.
class Progress {
 public:
  // A null sink is allowed: every method then does nothing, so the callers need no check of their
  // own.
  explicit Progress(plx::ProgressSink* sink) : sink_(sink) {}
  void Text(std::string_view label, std::string_view text) {
    if (sink_) sink_->SetText(label, text);
  }
  void Yield() {
    if (sink_) sink_->DoEvents();
  }
  // Adds 1 while the bar is below its maximum.
  void Step(std::string_view bar) {
    if (sink_ && sink_->Value(bar) < sink_->Max(bar)) sink_->Step(bar);
  }
  void Fill(std::string_view bar) {
    if (sink_) sink_->SetValue(bar, sink_->Max(bar));
  }
  void Reset(std::string_view bar, long long max) {
    if (!sink_) return;
    sink_->SetMax(bar, max);
    sink_->SetValue(bar, 0);
  }

 private:
  plx::ProgressSink* sink_;
};

// Picture values for a shape: the picture trio or the other one.
struct ShapeQuality {
  int scale, jpeg, ctype;
};

// OLE objects, embedded or linked, count as pictures here. An object placeholder reports the
// placeholder type instead, so ChooseQuality deals with it separately.
bool IsPictureKind(int type) {
  return type == ppt::msoPicture || type == ppt::msoLinkedPicture ||
         type == ppt::msoEmbeddedOLEObject || type == ppt::msoLinkedOLEObject;
}

// M/D/YYYY, the short date of the 97 version's date field.
std::string ShortDate() {
  // Numbers are not padded: month 3 and day 5 give "3/5/" followed by the year.
  const plx::LocalDateTime now = plx::DefaultClock().LocalNow();
  return std::to_string(now.month) + "/" + std::to_string(now.day) + "/" + std::to_string(now.year);
}

// The pointer is dropped even when the deletion fails, so a second call for the same item does
// nothing. RemovePastedItems relies on this, since it runs twice for a normal slide.
void DeleteShape(ppt::ShapePtr& shape) {
  if (shape) Guarded([&] { shape->Delete(); });
  shape.reset();
}

// One slide of the loop.
class SlideConversion {
 public:
  struct Deck {
    ppt::Presentation& presentation;
    int count;
    float width, height;  // points
    bool processHiddenShapes;
  };

  // Everything but the index is held by reference, so the state, neighbours, settings, deck and
  // slide must outlive the object. CreateSWF uses it as a temporary for a single Run.
  SlideConversion(PublishState& state, const SlideLoopNeighbours& n, const ImageQualitySettings& q,
                  const Deck& deck, ppt::Slide& slide, int i)
      : state_(state), n_(n), q_(q), deck_(deck), slide_(slide), i_(i), progress_(state.progress) {}

  void Run() {
    // A slide whose index cannot be read keeps its place in the walk.
    S_ = ReadOr(static_cast<long>(i_), [&] { return static_cast<long>(slide_.SlideIndex()); });
    progress_.Step(kOverall);
    const std::string publishing =
        "Publishing slide " + std::to_string(S_) + " of " + std::to_string(deck_.count) + ".";
    progress_.Text(kOverallLabel, publishing);
    progress_.Text(kMinorLabel, "Processing slide items..");
    progress_.Yield();
    plx::Trace(publishing);
    const int shapes = ReadOr(0, [&] { return slide_.Shapes().Count(); });
    // Room for four steps a shape and four more: 5 shapes give 24. ConvertShape takes two steps at
    // most, so the bar does not get there by itself and NormalSlide fills it after the shapes.
    progress_.Reset(kMinor, (static_cast<long long>(shapes) + 1) * 4);

    state_.CurrentSlideIndex = S_;
    // Drops the previous slide's module first. CreateModule stores a new one only on success, so
    // after a failure the state holds none rather than an old one.
    state_.ActiveConversionModule.reset();
    Log("Initializing conversion object for slide:" + std::to_string(i_));
    if (CreateModule()) {
      plx::Trace("------------------------------------------------------");
      Route();
    }
    state_.ActiveConversionModule.reset();
    // The second of two overall steps for each slide; it is taken even when no module could be
    // created, so the bar keeps pace with the walk.
    progress_.Step(kOverall);
  }

 private:
  // On failure the user is told and the failure is recorded under the slide's movie name. Run then
  // skips Route, so this slide gets neither movie nor entry, and the loop goes on to the next one.
  bool CreateModule() {
    std::shared_ptr<rendivex::IConversionModule> module;
    if (plx::FAILED(plx::CreateObject("ConversionModule.ConversionModule", module)) || !module) {
      const std::string text = "Error: Unable to initialize Tessaly Publish Engine.";
      state_.prompter->MsgBox(text, static_cast<int>(plx::MessageIcon::Critical),
                              std::string(plx::names::kMessageTitle));
      state_.failures.push_back({SlideMovieName(S_), text});
      return false;
    }
    UseRunWriteOptions(state_, *module, state_.MoviesInParallel);
    state_.ActiveConversionModule = std::move(module);
    return true;
  }

  // Dereferences without a check: call it only after CreateModule has returned true and before Run
  // resets the module.
  rendivex::IConversionModule& Module() { return *state_.ActiveConversionModule; }

  // Points times 16, rounded to whole numbers: a slide of 720 by 540 points gives 11520 by 8640.
  SlideStage Stage() const {
    return {plx::CLng(deck_.width * 16.0f), plx::CLng(deck_.height * 16.0f)};
  }

  // The quiz tag is tested first, so it wins on a slide that carries both tags. Quiz and
  // interaction slides get their entry from the exporter and a movie with audio only; their shapes
  // do not go through ShapePass.
  void Route() {
    if (ppt::GetTag(slide_, plx::names::tag::kOverrideQuiz) == "YES") {
      plx::Trace("Initializing Tessaly Examora XML", false);
      Guarded([&] { n_.exporter.ExportQuizSlide(state_, slide_, n_.core); });
      WriteAudioOnlyMovie(state_, slide_, S_, Stage());
    } else if (ppt::GetTag(slide_, plx::names::tag::kOverride) == "INTERACTION") {
      Log("Initializing interation");
      Guarded([&] { n_.exporter.ExportInteractionSlide(state_, slide_, n_.core); });
      WriteAudioOnlyMovie(state_, slide_, S_, Stage());
    } else {
      NormalSlide();
    }
  }

  void NormalSlide() {
    Log("Checking: Slide background behaviour.");
    // Read once, so that the movie's background and the entry's BackgroundFile agree.
    MasterUse master;
    // A flag that cannot be read counts as true, which is the case without a background picture of
    // the slide's own.
    master.FollowMasterBackground = ReadOr(true, [&] { return slide_.FollowMasterBackground; });
    master.DisplayMasterShapes = ReadOr(true, [&] { return slide_.ShowsMasterShapes(); });
    // Fields (slide number, date) show what they show on this slide now.
    Guarded([&] { ppt::UpdateFields(slide_); });
    // What the slide gets pasted for its movie goes again on every path.
    auto undo = plx::ScopeExit([&] { RemovePastedItems(); });
    // Must come before OwnBackground. Both send their group to the back, and the later one ends up
    // lowest, so this order puts the master's artwork beneath the layout's; swapped, the master's
    // would cover it.
    PasteLayoutArtwork();
    std::optional<fs::path> background;
    auto removeBackground = plx::ScopeExit([&] {
      std::error_code ec;
      if (background) fs::remove(*background, ec);
    });
    if (master.OwnBackground()) background = OwnBackground(master);

    // Whether there is narration also decides, further down, if the slide needs an empty sprite to
    // last its duration.
    const std::optional<fs::path> mp3 = PrepareNarration(state_, slide_, n_.exporter);
    if (mp3) {
      progress_.Step(kMinor);
      Log("Set: Audio timeline.");
      Guarded([&] { Module().SetTimelineAudio(1, mp3->string(), 0); });
    }

    Log("Checking: PowerPoint version.");
    // Without an application object, or when the version cannot be read, this is false and the
    // slide takes the older path for its animation list and its sprites.
    const bool xp = Met([&] {
      const ppt::Application* app = deck_.presentation.Parent();
      return app && IsXPOrLater(*app, nullptr);
    });
    if (!xp) {
      // Left without a value when the order cannot be read, so that PrepareLegacyAnimationList
      // still runs and can tell that case from an empty order.
      std::optional<std::vector<BuildStep>> order;
      Guarded([&] { order = GetAnimationOrder(slide_); });
      PrepareLegacyAnimationList(state_, order);
    }
    // Has to run before the animation steps: it fills the click lists for this slide, and the
    // duration it returns sets the timing sprite and the finish frame.
    const float duration = AddSlideEntryHead(state_, slide_, S_, master, n_);

    state_.SpriteDepthOffset = 0;
    // An error here does not stop the slide. The text is kept and handed to CloseSlideMovie, while
    // the steps between run on and the entry is still completed.
    const std::string openError = OpenSlideMovie(state_, S_, Stage());
    if (background) BackgroundSprite(*background);
    // Pasted only now, after AddSlideEntryHead has read the slide's text, so that number, footer
    // and date stay out of SlideText. It must also precede ShapePass, which converts them along
    // with whatever else lies on the slide.
    if (master.DisplayMasterShapes) PasteMasterItems();
    Guarded([&] { AddFirstFrameScripts(Module(), state_); });

    ShapePass(xp);

    progress_.Fill(kMinor);
    PopQuiz();
    const bool dummy = ApplyAnimationList(state_, slide_, n_, xp, duration);
    // A slide without narration lasts its duration through an empty sprite;
    // "Dummy" of a slide without steps does that already, and a second sprite
    // at its depth would be refused by the player.
    if (!mp3 && !dummy) AddTimingSprite(state_, "DummyAudio", duration);
    Guarded(
        [&] { AddFinishScript(Module(), state_, FinishFrame(duration, state_.MovieFrameRate)); });
    // Done before saving, so the author's slide is restored before the slow step. The scope guard
    // calls it again at the end and finds nothing left.
    RemovePastedItems();

    progress_.Text(kMinorLabel, "Saving to disk. This could take a few moments...");
    plx::Trace("Saving SWF to disk", false);
    progress_.Step(kMinor);
    progress_.Yield();
    CloseSlideMovie(state_, S_, openError);
    // Only after the movie is closed, because this deletes the temporary pictures and empties the
    // tables the steps above worked with.
    CleanUp();
    AddSlideEntryTail(state_, slide_, n_.exporter);
  }

  // The slide's own background as a picture; the master's artwork pasted onto
  // the slide as one group behind its shapes when the slide shows it.
  std::optional<fs::path> OwnBackground(const MasterUse& master) {
    // Called only when at least one of the two flags is false. If master shapes are shown, the
    // slide therefore has a background of its own, and the master's artwork must be pasted
    // separately to appear over it.
    progress_.Step(kMinor);
    if (master.DisplayMasterShapes) {
      Guarded([&] {
        const auto behind = GetMasterObject(slide_);
        masterArtwork_ = NonPHMasterShapes(slide_, behind.get());
        if (masterArtwork_.Count() > 0) masterArtwork_.ZOrder(ppt::msoSendToBack);
      });
    }
    const fs::path temp = GetTempFolder();
    if (temp.empty()) {
      // Never a picture beside whatever the current folder is.
      ReportCreateError(ppt::kErrFail, "No temporary folder for the background picture.");
      // With no path returned, BackgroundSprite is not called; the movie is still made, without
      // the picture.
      return std::nullopt;
    }
    Log("Creating background slide image...");
    const fs::path file = temp / ("slide" + std::to_string(S_) + ".png");
    // The path is returned even if the export fails, so a path does not prove that the file
    // exists.
    Guarded([&] { n_.core.CreateSlideBGJPEG(slide_, file); });
    Log("Creating background slide image: Done");
    return file;
  }

  // Places the picture around its centre. For 720 by 540 points the sprite sits at 5760, 4320 and
  // the image at -5760, -4320 inside it, so its top left corner falls on the stage's origin. The
  // image size is points times 16 / 20, here 576 by 432.
  void BackgroundSprite(const fs::path& picture) {
    Log("Insert: Slide background.");
    const float W = deck_.width, H = deck_.height;
    rendivex::IConversionModule& m = Module();
    Guarded([&] { m.SetImageOversizePercent(q_.ScaleFactor); });
    Guarded([&] { m.SetJpegQualityFactor(q_.JPEGQuality); });
    // Repeats the position and size given to BeginSprite below; keep the two in step.
    SpriteRecord row;
    row.name = "BGSlide";
    row.x = W / 2 * 16;
    row.y = H / 2 * 16;
    row.width = W;
    row.height = H;
    state_.SpriteTable.push_back(row);
    Guarded([&] {
      m.BeginSprite("BGSlide", plx::CLng(W / 2 * 16), plx::CLng(H / 2 * 16), plx::CLng(W),
                    plx::CLng(H), 1, 0);
    });
    Guarded([&] {
      m.AddGraphic("BGSlideImg", picture.string(), plx::CLng(-W / 2 * 16), plx::CLng(-H / 2 * 16),
                   1, plx::CLng(W * 16 / 20), plx::CLng(H * 16 / 20), q_.CType);
    });
    // Guarded apart from AddGraphic, so that the sprite is ended even when the picture cannot be
    // added. Otherwise later sprites would start inside an open one.
    Guarded([&] { m.EndSprite(); });
    std::error_code ec;
    fs::remove(picture, ec);
  }

  // The layout's own shapes, pasted as one group behind the slide's shapes
  // (and above the master's), when the slide shows its background graphics.
  void PasteLayoutArtwork() {
    // If either property cannot be read the condition is not met and nothing is pasted.
    if (!Met([&] { return slide_.DisplayMasterShapes && slide_.CustomLayout(); })) return;
    Guarded([&] {
      layoutArtwork_ = NonPHMasterShapes(slide_, slide_.CustomLayout().get());
      if (layoutArtwork_.Count() > 0) layoutArtwork_.ZOrder(ppt::msoSendToBack);
    });
  }

  // The items are kept in masterItems_, which makes this object responsible for deleting them.
  // Under major version 8 the date's text is replaced by the plain short date before the shapes
  // are converted.
  void PasteMasterItems() {
    Guarded([&] { masterItems_ = n_.core.CopyMasterHeadersFooters(deck_.presentation, slide_); });
    if (masterItems_.date && Met([&] {
          const ppt::Application* app = deck_.presentation.Parent();
          return app && app->MajorVersion() == 8;
        })) {
      Guarded([&] { masterItems_.date->TextFrame()->TextRange().SetText(ShortDate()); });
    }
  }

  // Can be called repeatedly: each item is dropped and each range replaced by an empty one, so
  // nothing is deleted twice. Anything new that gets pasted onto the slide has to be added here.
  void RemovePastedItems() {
    DeleteShape(masterItems_.slideNumber);
    DeleteShape(masterItems_.footer);
    DeleteShape(masterItems_.date);
    if (masterArtwork_.Count() > 0) Guarded([&] { masterArtwork_.Delete(); });
    masterArtwork_ = ppt::ShapeRange();
    if (layoutArtwork_.Count() > 0) Guarded([&] { layoutArtwork_.Delete(); });
    layoutArtwork_ = ppt::ShapeRange();
  }

  void ShapePass(bool xp) {
    std::vector<ppt::ShapePtr> shapes;
    // The list is taken once, so it holds the pasted items too and is not disturbed by changes to
    // the slide during the pass. If it cannot be read, the movie is made without shapes.
    Guarded([&] { shapes = slide_.Shapes().list(); });
    const std::string m = std::to_string(shapes.size());
    for (const auto& shape : shapes) {
      // Leaves only this pass: NormalSlide still removes the pasted items, closes the movie and
      // completes the entry. CreateSWF then sees the cancel before the next slide.
      if (Cancelled(state_)) break;  // Cancel is polled between shapes
      ConvertShape(*shape, m, xp);
    }
  }

  void ConvertShape(ppt::Shape& shape, const std::string& count, bool xp) {
    const int z = ReadOr(0, [&] { return shape.ZOrderPosition(); });
    progress_.Text(kMinorLabel, "Processing item " + std::to_string(z) + " of " + count + ".");
    progress_.Yield();
    progress_.Step(kMinor);

    // Has three states. Comparing with false holds only for a shape known to be hidden; one whose
    // visibility cannot be read is converted like a visible one and its visibility is left alone.
    const std::optional<bool> visible =
        ReadOr<std::optional<bool>>(std::nullopt, [&] { return shape.Visible(); });
    if (visible == false && !deck_.processHiddenShapes) return;
    for (std::string_view tag : {plx::names::tag::kOverride, plx::names::tag::kOverrideSwf,
                                 plx::names::tag::kOverrideWebObject}) {
      // A tagged shape is left out altogether: no sprite, no web object script and no second
      // progress step.
      if (ppt::GetTag(shape, tag) == "YES") return;
    }
    // Shown for the build, hidden again whatever happens.
    if (visible == false) shape.SetVisible(true);
    auto hideAgain = plx::ScopeExit([&] {
      if (visible == false) shape.SetVisible(false);
    });
    state_.TextRotation = 0;
    // Must come before the sprites are built, since it sets the quality on the module and in the
    // state.
    ChooseQuality(shape);

    {
      // Vertical text is turned for the build and back afterwards, whatever happens.
      bool turned = false;
      if (Met([&] {
            return shape.HasTextFrame() && shape.TextFrame()->HasText() &&
                   shape.TextFrame()->Orientation == ppt::msoTextOrientationVerticalFarEast;
          })) {
        Guarded([&] { turned = n_.sprites.FixOrientation(shape); });
      }
      auto turnBack = plx::ScopeExit([&] {
        if (turned) Guarded([&] { n_.sprites.FixOrientation(shape); });
      });
      // Read after the turn, so that the angle describes the shape as it is about to be built.
      state_.TextRotation = ReadOr(0.0f, [&] { return n_.text.GetTextRotation(shape); });
      state_.GroupTextRotation = 0;
      if (xp) {
        Log("Createsprite: 2002/2003.");
        Guarded([&] { n_.sprites.TimelineSprites(state_, shape, slide_, deck_.presentation, q_); });
      } else {
        Log("Createsprite: 97/2000.");
        Guarded([&] { n_.sprites.CreateSprites(state_, shape, slide_, deck_.presentation); });
        Log("Createsprite: Complete.");
      }
    }
    // The inner block has ended, so the text is already turned back; a hidden shape is still shown
    // until the method returns.
    WebObjectTrigger(shape);
    progress_.Step(kMinor);
  }

  void ChooseQuality(ppt::Shape& shape) {
    plx::Trace("Setting image quality for the imported shapes...");
    const int type = ReadOr(0, [&] { return shape.Type(); });
    const ShapeQuality picture{q_.ScaleFactor, q_.JPEGQuality, q_.CType};
    const ShapeQuality other{q_.NonImgScaleFactor, q_.NonImgJPEGQuality, q_.NonImgCType};
    if (IsPictureKind(type)) {
      Apply(picture);
      plx::Trace("Image settings... ");
      plx::Trace("JPEG quality:" + std::to_string(picture.jpeg));
      plx::Trace("Oversize: " + std::to_string(picture.scale));
    } else {
      Apply(other);
      plx::Trace("Non-image settings...");
      plx::Trace("JPEG quality" + std::to_string(other.jpeg));
      plx::Trace("Oversize: " + std::to_string(other.scale));
    }
    // Such a placeholder has just been given the non-picture values, because its type is not a
    // picture kind. Applying the picture values now replaces them, so this test has to stay last.
    if (type == ppt::msoPlaceholder &&
        Met([&] { return shape.PlaceholderFormat().Type == ppt::ppPlaceholderObject; })) {
      Apply(picture);
    }
  }

  // The values stay on the module until the next call, so each shape has to set its own. The two
  // module calls are guarded separately: one failing does not keep the other from being made.
  void Apply(const ShapeQuality& quality) {
    state_.CurrentCType = quality.ctype;
    Guarded([&] { Module().SetJpegQualityFactor(quality.jpeg); });
    Guarded([&] { Module().SetImageOversizePercent(quality.scale); });
  }

  // A web object opened by a shape without animation opens at frame 1;
  // animated shapes carry theirs in the animation list.
  void WebObjectTrigger(ppt::Shape& shape) {
    if (state_.SwfCompression != 1) return;
    // If the animation setting cannot be read, the condition counts as not met and no script is
    // added.
    if (!Met([&] {
          return !shape.AnimationSettings().Animate &&
                 ppt::GetTag(shape, plx::names::tag::kWebObjectTrigger) == "0";
        })) {
      return;
    }
    Guarded([&] {
      const std::string script = GetWebObjectScript(shape, false);
      if (!script.empty()) Module().AddTimelineScript(1, script);
    });
  }

  void PopQuiz() {
    if (state_.SwfCompression != 1) return;
    const std::string quiz = ppt::GetTag(slide_, "POP_QUIZ");
    if (quiz.empty()) return;
    Guarded([&] {
      bool narrated = false;
      // The time comes from the slide again, not from the duration in the entry; the narrated flag
      // is required by the call and not used here.
      const std::string T = GetSlideTime(slide_, narrated, *state_.settings);
      const int frame =
          PopQuizFrame(ppt::GetTag(slide_, "POP_QUIZ_EVENT_TIME"), T, state_.MovieFrameRate);
      Module().AddTimelineScript(frame, quiz);
    });
  }

  // After the movie: temporary pictures go, the tables are emptied. Nothing
  // here is reported.
  void CleanUp() {
    plx::Trace("CreateSWF: Cleaning up...");
    for (const fs::path& file : state_.TempFileList) {
      std::error_code ec;
      fs::remove(file, ec);
    }
    state_.TempFileList.clear();
    state_.AnimationList.clear();
    state_.SpriteTable.clear();
    plx::Trace("CreateSWF: Collection cleanup complete.");
  }

  PublishState& state_;
  const SlideLoopNeighbours& n_;
  const ImageQualitySettings& q_;
  const Deck& deck_;
  ppt::Slide& slide_;
  const int i_;
  Progress progress_;
  // The slide's own index, used for file names, the entry and messages. It differs from i_, the
  // place in the walk, only if the two disagree in the presentation; i_ stands in when the index
  // cannot be read.
  long S_ = 0;
  MasterItems masterItems_;
  ppt::ShapeRange masterArtwork_;
  ppt::ShapeRange layoutArtwork_;
};

void TraceSettings(const PublishState& state, const ImageQualitySettings& q) {
  if (!gTraceToFile) return;
  plx::Trace("Publish engine settings...", false);
  plx::Trace("ScaleFactor:" + std::to_string(q.ScaleFactor) + " JPEGQuality:" +
                 std::to_string(q.JPEGQuality) + " CType:" + std::to_string(q.CType) +
                 " NonImgScaleFactor:" + std::to_string(q.NonImgScaleFactor) +
                 " NonImgJPEGQuality:" + std::to_string(q.NonImgJPEGQuality) +
                 " NonImgCType:" + std::to_string(q.NonImgCType) +
                 " FrameRate:" + std::to_string(state.MovieFrameRate),
             false);
}

}  // namespace

// Each part is guarded on its own, so a failing one costs its own output and not the run. The
// pending movies are joined by the scope guard, that is, after the document has been written.
void CreateSWF(PublishState& state, const SlideLoopNeighbours& n,
               const ImageQualitySettings& quality) {
  // The movies the writer's workers finish are waited for, in slide order,
  // on every way out.
  auto join = plx::ScopeExit([&] { FinishPendingMovies(state); });
  Progress progress(state.progress);
  state.AudioPath = GetAudioPath();
  state.SWFPath = GetSWFPath();
  const std::shared_ptr<ppt::Presentation> presentation = ActivePresentation();
  // Reported, but the run goes on: the tests of presentation below skip the work and an empty
  // slide list is still written.
  if (!presentation) ReportCreateError(ppt::kErrFail, "No presentation is active.");
  state.PresentationLines.clear();

  progress.Text(kOverallLabel, "Parsing presentation properties...");
  progress.Text(kMinorLabel, "Reading presentation properties...");
  if (state.progress) {
    state.progress->SetValue(kOverall, 1);
    state.progress->SetValue(kMinor, 1);
  }
  progress.Yield();
  if (presentation) {
    Guarded([&] { n.exporter.ExportPresentationProperties(state, *presentation, n.core); });
    progress.Text(kMinorLabel, "Reading attachment information...");
    progress.Yield();
    Guarded([&] { n.exporter.EnumReferences(state, *presentation); });
    progress.Text(kMinorLabel, "Creating playlists...");
    progress.Yield();
    Guarded([&] { n.exporter.EnumPlaylists(state, *presentation); });
  }
  TraceSettings(state, quality);

  state.SpriteTable.clear();
  state.AnimationList.clear();
  state.BuildOrderList.clear();
  state.TempFileList.clear();
  state.PresentationLines.push_back("<Slides>");
  if (presentation) {
    // The sizes start at zero and stay so if the page setup cannot be read; the loop still runs.
    SlideConversion::Deck deck{*presentation, 0, 0, 0, false};
    Guarded([&] {
      deck.width = plx::ToSingle(presentation->PageSetup().SlideWidth);
      deck.height = plx::ToSingle(presentation->PageSetup().SlideHeight);
    });
    deck.count = ReadOr(0, [&] { return presentation->Slides().Count(); });
    // Any stored value other than "0" turns this on; without a setting, hidden shapes are skipped.
    deck.processHiddenShapes =
        state.settings->GetSetting(plx::names::kApp, plx::names::section::kOptions,
                                   plx::names::key::kProcessHiddenShapes, "0") != "0";
    Log("Initializing sprite creation for slides...");
    // With the writer's workers, they make the slides' reduced pictures
    // while the loop goes on.
    std::shared_ptr<void> ahead;
    // The handle is held until the end of the enclosing block, so what it owns is released after
    // the last slide and not during the loop.
    if (state.MoviesInParallel)
      Guarded([&] { ahead = n.sprites.PreparePictures(*presentation, quality); });
    // Slides are counted from 1 and the count is read once, before the loop. Cancel is tested
    // before each slide, so one that has begun is finished.
    for (int i = 1; i <= deck.count && !Cancelled(state); ++i) {
      const ppt::SlidePtr slide =
          ReadOr(ppt::SlidePtr(), [&] { return presentation->Slides()(i); });
      // A slide that cannot be fetched is passed over, without an entry and without a step of the
      // overall bar.
      if (slide) SlideConversion(state, n, quality, deck, *slide, i).Run();
    }
  }
  state.BuildOrderList.clear();
  state.AnimationList.clear();
  state.SpriteTable.clear();
  // Written after a cancel too, so that the list opened before the loop is closed whatever number
  // of slides was done.
  state.PresentationLines.push_back("</Slides>");
  state.PresentationLines.push_back("</Presentation>");
  Guarded([&] {
    // A document that was not written fails the publish: the run reports it.
    if (const plx::Status written = n.exporter.WritePresentationXML(state); !written) {
      plx::Trace("Create SWF > " + written.Reason());
      state.failures.push_back({"presentation.xml", written.Reason()});
    }
  });
  state.ActiveConversionModule.reset();
  plx::Trace("Create SWF: Exit");
}

}  // namespace tsy
