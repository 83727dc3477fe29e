/*
 * Stands in for what surrounds the slide loop: timings, sprites, text rotation, effects and the
 * presentation export. The doubles do just enough for a movie to be written and note their calls
 * as text lines in one log, so a test can check both order and arguments. They work together
 * through PublishState: the click times feed the animation list, whose sprite names must equal
 * those the sprite double creates. LoopWorld wires everything up; a test calls Use with a
 * presentation, then Publish, and reads the log through MovieCalls. ModelSnapshot and TraceCapture
 * let it compare the presentation's contents and read the trace lines.
 */
#include "engine/slidemovie/tests/loop_doubles.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "engine/slidemovie/slide_loop.h"
#include "engine/slidemovie/slide_movie.h"
#include "engine/support/folders.h"
#include "engine/support/slide_helpers.h"
#include "engine/support/trace_log.h"
#include "platform/base/numbers.h"
#include "platform/base/textfile.h"
#include "platform/base/trace.h"
#include "platform/ppt/render.h"
#include "platform/process/process.h"

namespace tsy::testing {

namespace {
// The doubles' own files: a write that fails leaves the test nothing to read,
// so it ends the test's step at once, naming why.
void WriteOrThrow(const std::filesystem::path& file, std::string_view bytes) {
  if (const plx::Status written = plx::WriteFileAtomic(file, bytes); !written)
    throw std::runtime_error(written.Reason());
}
}  // namespace


namespace fs = std::filesystem;

namespace {

// The timeline list and the sprite calls both go through here, which keeps their names equal:
// "Title 1" is "Title_1" in both. Changing it in one place only would leave animation steps
// pointing at sprites that do not exist.
std::string SpriteName(const std::string& shapeName) {
  std::string name = shapeName;
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

}  // namespace

// ---- FixedTimings -----------------------------------------------------------------

SlideTiming FixedTimings::GetTotalTiming(PublishState& state, ppt::Slide& slide) {
  const long S = slide.SlideIndex();
  // The narration flag is logged as it stands at the time of the call, so a test can tell whether
  // the narration was exported before the timing was asked for.
  log_->Add(Call("GetTotalTiming", S, state.EmbeddedNarrationExported));
  // A test lists just the slides whose timing matters; the others get 5 and two empty strings.
  const auto it = timings.find(S);
  return it == timings.end() ? SlideTiming{5, "", ""} : it->second;
}

// Copies the master's placeholders onto the slide for those of footer, slide number and date that
// the slide shows. Each goes through copy and paste, and the returned item is the new shape on the
// slide, not the master's. An item that is visible but has no placeholder on the master comes back
// null.
MasterItems FixedTimings::CopyMasterHeadersFooters(ppt::Presentation&, ppt::Slide& slide) {
  log_->Add(Call("CopyMasterHeadersFooters", static_cast<long>(slide.SlideIndex())));
  MasterItems items;
  auto paste = [&](int placeholderType) -> ppt::ShapePtr {
    for (const auto& shape : slide.MasterOf()->Shapes().Placeholders()) {
      if (shape->PlaceholderFormat().Type != placeholderType) continue;
      // Copy and Paste must stay next to each other, as the paste takes whatever was copied last.
      shape->Copy();
      return slide.Shapes().Paste().Item(1);
    }
    return nullptr;
  };
  if (slide.HeadersFooters().Footer.Visible) items.footer = paste(ppt::ppPlaceholderFooter);
  if (slide.HeadersFooters().SlideNumber.Visible)
    items.slideNumber = paste(ppt::ppPlaceholderSlideNumber);
  if (slide.HeadersFooters().DateAndTime.Visible) items.date = paste(ppt::ppPlaceholderDate);
  return items;
}

std::optional<PresenterRecord> FixedTimings::FindPresenter(std::string_view guid) {
  log_->Add(Call("FindPresenter", guid));
  const auto it = presenters.find(std::string(guid));
  if (it == presenters.end()) return std::nullopt;
  return it->second;
}

void FixedTimings::PublishPresenterInfo(PublishState& state, std::string_view guid) {
  log_->Add(Call("PublishPresenterInfo", guid));
  // Photos are written on request only; without the flag the logged call is the sole sign that the
  // presenter was published.
  if (writePhotos) WriteOrThrow(state.SWFPath / (std::string(guid) + ".swf"), "photo");
}

void FixedTimings::CreateSlideBGJPEG(ppt::Slide& slide, const fs::path& file) {
  log_->Add(
      Call("CreateSlideBGJPEG", static_cast<long>(slide.SlideIndex()), file.filename().string()));
  // The picture is one flat area in the slide's effective background colour, four bytes per pixel
  // with full alpha. The bytes are PNG whatever extension the given file name has.
  ppt::Image picture;
  picture.width = ppt::PixelsFor(slide.Width());
  picture.height = ppt::PixelsFor(slide.Height());
  const std::int32_t rgb = slide.EffectiveBackground().ForeColor.RGB;
  picture.rgba.reserve(static_cast<size_t>(picture.width) * picture.height * 4);
  for (int i = 0; i < picture.width * picture.height; ++i) {
    picture.rgba.insert(picture.rgba.end(), {static_cast<uint8_t>(ppt::RedOf(rgb)),
                                             static_cast<uint8_t>(ppt::GreenOf(rgb)),
                                             static_cast<uint8_t>(ppt::BlueOf(rgb)), 255});
  }
  WriteOrThrow(file, ppt::EncodePng(picture));
}

std::string FixedTimings::EffectName(int effectType) {
  switch (effectType) {
    case ppt::msoAnimEffectAppear:
      return "Appear";
    case ppt::msoAnimEffectFly:
      return "Fly From Bottom";
    case ppt::msoAnimEffectSpin:
      return "Emphasis Spin";
    case ppt::msoAnimEffectPathCircle:
      return "Motion Circle";
    default:
      return "Not Supported";
  }
}

// Rebuilds both lists from the slide's main sequence, one entry per effect, so that index i - 1 in
// either list belongs to sequence item i. They are cleared first because the state is carried from
// slide to slide.
void FixedTimings::CreateTimeLineAnimationList(PublishState& state, ppt::Slide& slide) {
  log_->Add(Call("CreateTimeLineAnimationList", static_cast<long>(slide.SlideIndex())));
  state.AnimationList.clear();
  state.BuildOrderList.clear();
  auto& sequence = slide.TimeLine().MainSequence;
  for (int i = 1; i <= sequence.Count(); ++i) {
    const auto effect = sequence.Item(i);
    const auto shape = effect->Shape();
    AnimationStep step;
    const std::string name = SpriteName(shape->Name());
    // Tildes carry the flags inside the strings: a paragraph effect on "Title 1" gives the sprite
    // "~Title_1~", and an exit with the fly effect gives "Fly From Bottom~". The build order
    // further down gets the plain name.
    step.sprite = effect->IsParagraphEffect() ? "~" + name + "~" : name;
    step.effect = EffectName(effect->EffectType()) + (effect->Exit ? "~" : "");
    // The sequence counts from 1 and the click times from 0. With fewer click times than effects,
    // the remaining steps keep their default time.
    if (static_cast<size_t>(i - 1) < state.ClickTimeList.size())
      step.time = state.ClickTimeList[i - 1];
    step.speed = static_cast<float>(effect->Timing().Duration);
    step.afterEffect = effect->EffectInformation().AfterEffect;
    step.dimColor = effect->EffectInformation().Dim.RGB;
    if (effect->IsParagraphEffect())
      step.paragraphCount = shape->TextFrame()->TextRange().CountParagraphs();
    // A trigger of "0" ties the web object to this step, so its script travels with the step;
    // other values leave the script empty.
    if (shape->Tags().Item("WOTRIGGER") == "0") step.script = GetWebObjectScript(*shape, false);
    state.BuildOrderList.push_back(name);
    state.AnimationList.push_back(std::move(step));
  }
}

// Takes the first entry that still carries the shape's name and marks it "*", so a shape with
// several steps gets the next one on each call. Both lists bound the search, and a shape without
// an entry changes nothing.
void FixedTimings::AddSpriteToAnimList(PublishState& state, ppt::Shape& shape, bool) {
  log_->Add(Call("AddSpriteToAnimList", shape.Name()));
  for (size_t i = 0; i < state.BuildOrderList.size() && i < state.AnimationList.size(); ++i) {
    if (state.BuildOrderList[i] != shape.Name()) continue;
    state.BuildOrderList[i] = "*";
    AnimationStep& step = state.AnimationList[i];
    // Must be the same sum as in CreateSprites, where the sprite gets its name: z 2 and offset 0
    // make 12 in both.
    step.sprite = "Shape" + std::to_string(shape.ZOrderPosition() + 10 + state.SpriteDepthOffset);
    step.time = i >= 1 && i - 1 < state.ClickTimeList.size() && !state.ClickTimeList[i - 1].empty()
                    ? state.ClickTimeList[i - 1]
                    : "0";
    step.effect = "Fly From Bottom";
    return;
  }
}

// ---- PictureSprites -----------------------------------------------------------------

void PictureSprites::Sprite(PublishState& state, ppt::Shape& shape, const std::string& name) {
  // Sprites are placed by their centre, at 16 units to the point: left 10 and width 20 put the
  // centre at 20 and x at 320. The active conversion module must be set before this is called,
  // since it is used without a check.
  rendivex::IConversionModule& m = *state.ActiveConversionModule;
  const double l = shape.Left(), t = shape.Top(), w = shape.Width(), h = shape.Height();
  SpriteRecord row;
  row.name = name;
  row.x = static_cast<float>((l + w / 2) * 16);
  row.y = static_cast<float>((t + h / 2) * 16);
  row.width = static_cast<float>(w);
  row.height = static_cast<float>(h);
  // The text rotation is added to the shape's own, so a shape turned by FixOrientation is recorded
  // with both parts.
  row.rotation = static_cast<float>(shape.Rotation()) + state.TextRotation;
  // The same number as in the Shape name made by CreateSprites, so a sprite's name and its depth
  // move together when the offset changes.
  const int depth = shape.ZOrderPosition() + 10 + static_cast<int>(state.SpriteDepthOffset);
  // The picture first: a shape that cannot be drawn leaves no sprite half made.
  fs::path png;
  if (!light) {
    png = plx::RunTempDir() / (name + ".png");
    // Listed before the export, so the path is already known for clean-up if the export fails
    // halfway.
    state.TempFileList.push_back(png);
    shape.Export(png);
  }
  m.BeginSprite(name, plx::CLng(row.x), plx::CLng(row.y), plx::CLng(w), plx::CLng(h), depth, 0);
  // The light variant draws a line across the sprite's width instead of exporting a picture. The
  // sprite keeps its name, place and depth, which is enough for tests that look at calls, and no
  // file is written.
  if (light) {
    m.AddLine(name + "Line", plx::CLng(-w * 8), 0, plx::CLng(w * 8), 0, 1, 0, 20, 0, 0, 0, 0);
  } else {
    // The offsets are half the size at 16 units to the point, which centres the picture on the
    // sprite's origin: a width of 50 starts at -400 and spans 800 units, passed as 800 / 20 = 40.
    m.AddGraphic(name + "Img", png.string(), plx::CLng(-w * 8), plx::CLng(-h * 8), 1,
                 plx::CLng(w * 16 / 20), plx::CLng(h * 16 / 20), state.CurrentCType);
  }
  m.EndSprite();
  state.SpriteTable.push_back(row);
}

void PictureSprites::CreateSprites(PublishState& state, ppt::Shape& shape, ppt::Slide&,
                                   ppt::Presentation&) {
  log_->Add(Call("CreateSprites", shape.Name(), state.CurrentCType));
  Sprite(state, shape,
         "Shape" + std::to_string(shape.ZOrderPosition() + 10 + state.SpriteDepthOffset));
  // The sprite exists before its step is filled in. Both calls derive the name from the z-order
  // and the current offset, so nothing may change the offset between them.
  if (shape.AnimationSettings().Animate) core_.AddSpriteToAnimList(state, shape, true);
}

// Names the sprite after its shape, to match the list that CreateTimeLineAnimationList builds. The
// steps already carry that name, so nothing is added to the list here, unlike in CreateSprites.
void PictureSprites::TimelineSprites(PublishState& state, ppt::Shape& shape, ppt::Slide&,
                                     ppt::Presentation&, const ImageQualitySettings&) {
  log_->Add(Call("TimelineSprites", shape.Name(), state.CurrentCType, state.TextRotation));
  Sprite(state, shape, SpriteName(shape.Name()));
}

// Works as a switch: the first call for a shape turns its text horizontal and returns true, the
// next restores it and returns false. Calls must therefore come in pairs, or the presentation
// stays changed. Shapes are remembered by address, so a shape has to stay alive between its two
// calls.
bool PictureSprites::FixOrientation(ppt::Shape& shape) {
  auto frame = shape.TextFrame();
  const auto it = turned_.find(&shape);
  if (it == turned_.end()) {
    log_->Add(Call("FixOrientation", shape.Name(), "turn"));
    // Both old values are saved before either is changed; the second call has nothing else to
    // restore from.
    turned_[&shape] = {frame->Orientation, shape.Rotation()};
    frame->Orientation = ppt::msoTextOrientationHorizontal;
    // fmod keeps the angle below a full turn: 0 becomes 270, and 100 becomes 370 and then 10.
    shape.SetRotation(std::fmod(shape.Rotation() + 270, 360));
    return true;
  }
  log_->Add(Call("FixOrientation", shape.Name(), "restore"));
  frame->Orientation = it->second.first;
  shape.SetRotation(it->second.second);
  turned_.erase(it);
  return false;
}

void PictureSprites::CreateGroupSprite(PublishState& state, ppt::SlideBase& container,
                                       const ImageQualitySettings& quality,
                                       std::vector<std::string>* spriteNames) {
  log_->Add(Call("CreateGroupSprite", container.Name()));
  rendivex::IConversionModule& m = *state.ActiveConversionModule;
  // Raised before use, so the first sprite sits at depth 2. Skipped placeholders take no depth,
  // which leaves no gaps.
  int depth = 1;
  for (const ppt::ShapePtr& shape : container.Shapes().list()) {
    // Placeholders on the container get neither a sprite nor a name in the returned list.
    if (shape->Type() == ppt::msoPlaceholder) continue;
    const std::string name = SpriteName(shape->Name());
    const fs::path png = plx::RunTempDir() / (name + ".png");
    shape->Export(png);
    const double l = shape->Left(), t = shape->Top(), w = shape->Width(), h = shape->Height();
    m.BeginSprite(name, plx::CLng((l + w / 2) * 16), plx::CLng((t + h / 2) * 16), plx::CLng(w),
                  plx::CLng(h), ++depth, 0);
    m.AddGraphic(name + "Img", png.string(), plx::CLng(-w * 8), plx::CLng(-h * 8), 1,
                 plx::CLng(w * 16 / 20), plx::CLng(h * 16 / 20), quality.NonImgCType);
    m.EndSprite();
    // The list is optional. Names are added behind what it already holds, in shape order, which is
    // also the depth order.
    if (spriteNames != nullptr) spriteNames->push_back(name);
  }
}

float FixedTextRotation::GetTextRotation(ppt::Shape& shape) {
  log_->Add(Call("GetTextRotation", shape.Name()));
  // Rotations are looked up by shape name, so shapes sharing a name share an entry; a shape
  // without one counts as not rotated.
  const auto it = rotations.find(shape.Name());
  return it == rotations.end() ? 0.0f : it->second;
}

// ---- ShowHideEffects ------------------------------------------------------------------

int ShowHideEffects::ApplySpriteAnimation(const EffectContext& context, const SpriteAnimation& a) {
  rendivex::IConversionModule& m = context.module;
  log_->Add(Call("ApplySpriteAnimation", a.effect, a.sprite, a.startFrame, a.isEntrance, a.duration,
                 a.hideAfter, a.parameter));
  // Movie frames start at 1 here, so an earlier start is moved up to the first frame.
  const int frame = std::max(a.startFrame, 1);
  // "Hide" and all exits, whatever their effect, go to the alpha property. Entrances go to the X
  // property, except "Dim", which makes no call and is visible in the log alone.
  if (a.effect == "Hide" || !a.isEntrance) {
    m.Animate(a.sprite, rendivex::kPropAlpha, 0, 0, frame, 1, 0);
  } else if (a.effect != "Dim") {
    m.Animate(a.sprite, rendivex::kPropX, 0, 0, frame, 1, 1);
  }
  // Returns the frame on which the effect ends: start 10 with 0.5 seconds at 30 frames per second
  // gives 25. A negative duration, such as the -2 used as a placeholder elsewhere, takes no time
  // and returns the start frame.
  return a.duration < 0 ? frame : frame + plx::CLng(a.duration * static_cast<float>(frameRate_));
}

// ---- MinimalExport -----------------------------------------------------------------------

std::string MinimalExport::GetEntryEffectName(std::int32_t effect, const ppt::Shape* owner) {
  switch (effect) {
    case ppt::ppEffectCut:
      // The same effect has two names: with a shape as owner it is that shape's entrance, without
      // one it is a slide transition.
      return owner ? "Appear" : "Cut";
    case ppt::ppEffectAppear:
      return "Appear";
    case ppt::ppEffectFlyFromLeft:
      return "Fly From Left";
    case ppt::ppEffectFlyFromBottom:
      return "Fly From Bottom";
    case ppt::ppEffectDissolve:
      return "Dissolve";
    default:
      return "No transition";
  }
}

void MinimalExport::ExportPresentationProperties(PublishState& state, ppt::Presentation&,
                                                 SlideTimingAndMasters&) {
  log_->Add("ExportPresentationProperties()");
  // The declared encoding has to agree with the Utf16LE that WritePresentationXML uses. These
  // lines must come before those of the slides, as the lines are written in the order they were
  // added.
  state.PresentationLines.push_back("<?xml version=\"1.0\" encoding=\"UTF-16\"?>");
  state.PresentationLines.push_back("<Presentation>");
}
void MinimalExport::EnumReferences(PublishState&, ppt::Presentation&) {
  log_->Add("EnumReferences()");
}
void MinimalExport::EnumPlaylists(PublishState&, ppt::Presentation&) {
  log_->Add("EnumPlaylists()");
}

void MinimalExport::ExportQuizSlide(PublishState& state, ppt::Slide& slide,
                                    SlideTimingAndMasters&) {
  const std::string S = std::to_string(slide.SlideIndex());
  log_->Add(Call("ExportQuizSlide", S));
  state.PresentationLines.push_back("<Slide id=\"" + S + "\">");
  // The quiz entry names its movie file and the interaction entry below does not, so the two kinds
  // can be told apart in the written XML.
  state.PresentationLines.push_back("<Filename>" + SlideMovieName(slide.SlideIndex()) +
                                    "</Filename>");
  state.PresentationLines.push_back("<quiz/>");
  state.PresentationLines.push_back("</Slide>");
}

void MinimalExport::ExportInteractionSlide(PublishState& state, ppt::Slide& slide,
                                           SlideTimingAndMasters&) {
  const std::string S = std::to_string(slide.SlideIndex());
  log_->Add(Call("ExportInteractionSlide", S));
  state.PresentationLines.push_back("<Slide id=\"" + S + "\">");
  state.PresentationLines.push_back("<game/>");
  state.PresentationLines.push_back("</Slide>");
}

void MinimalExport::EnumWebObjects(PublishState& state, ppt::Slide& slide) {
  log_->Add(Call("EnumWebObjects", static_cast<long>(slide.SlideIndex())));
  state.PresentationLines.push_back("<webobjects></webobjects>");
}

plx::Status MinimalExport::WritePresentationXML(PublishState& state) {
  log_->Add("WritePresentationXML()");
  std::string text;
  for (const auto& line : state.PresentationLines) text += line + "\r\n";
  // The file goes into the parent of the movie folder.
  plx::WriteTextFile(state.SWFPath.parent_path() / "presentation.xml", text,
                     plx::TextEncoding::Utf16LE);
  // The lines are kept for the test to look at after the run. A moved-from vector has no promised
  // contents, so the clear that follows is what guarantees an empty list for the next export.
  written = std::move(state.PresentationLines);
  state.PresentationLines.clear();
  return {};
}

void MinimalExport::ProcessWAVToMP3(PublishState&, const fs::path& wav, std::string_view args) {
  log_->Add(Call("ProcessWAVToMP3", wav.filename().string(), args));
  // The result lands beside the source under the same stem: "a.wav" gives "a.mp3".
  fs::path mp3 = wav;
  mp3.replace_extension(".mp3");
  plx::ProcessRequest request;
  request.argv = {"lame", "--quiet"};
  // The caller's options arrive as one string and must become separate arguments, placed before
  // the input and output file names.
  for (auto& a : plx::SplitCommandLine(args)) request.argv.push_back(std::move(a));
  request.argv.push_back(wav.string());
  request.argv.push_back(mp3.string());
  plx::LinuxProcessRunner().Run(request);
}

// ---- ModelSnapshot -----------------------------------------------------------------------

namespace {

void Describe(std::ostringstream& out, const ppt::Tags& tags) {
  for (const auto& [name, value] : tags.items()) out << " [" << name << "=" << value << "]";
}

// Writes one line per shape and goes into groups with two more spaces of indent, so a change deep
// inside a group shows up in its place. The text is read only from shapes that have a text frame.
void Describe(std::ostringstream& out, ppt::Shapes& shapes, const std::string& indent) {
  for (const auto& shape : shapes.list()) {
    ppt::Shape& s = *shape;
    out << indent << s.Name() << " type " << s.Type() << " box " << s.Left() << "," << s.Top()
        << "," << s.Width() << "," << s.Height() << " rot " << s.Rotation() << " visible "
        << s.Visible() << " animate " << s.AnimationSettings().Animate;
    if (s.HasTextFrame()) {
      out << " orientation " << s.TextFrame()->Orientation << " text \""
          << s.TextFrame()->TextRange().Text() << "\"";
    }
    Describe(out, s.Tags());
    out << "\n";
    if (s.Type() == ppt::msoGroup) Describe(out, s.GroupItems(), indent + "  ");
  }
}

}  // namespace

// Turns the presentation into text, so that a test can take it before and after a publish and
// compare the two strings. It covers tags, master shapes, slides and notes; a property not written
// here can change without the comparison noticing, so new ones that publishing touches belong
// here.
std::string ModelSnapshot(ppt::Presentation& p) {
  std::ostringstream out;
  out << "presentation";
  Describe(out, p.Tags());
  out << "\n";
  // Designs count from 1, hence the inclusive upper bound.
  for (int d = 1; d <= p.DesignCount(); ++d) {
    out << "design " << d << "\n";
    Describe(out, p.Designs(d)->SlideMaster()->Shapes(), "  ");
  }
  for (const auto& slide : p.Slides().list()) {
    out << "slide " << slide->SlideID() << " layout " << slide->Layout() << " follow "
        << slide->FollowMasterBackground << " display " << slide->DisplayMasterShapes;
    Describe(out, slide->Tags());
    out << "\n";
    Describe(out, slide->Shapes(), "  ");
    out << " notes\n";
    Describe(out, slide->NotesPage()->Shapes(), "  ");
  }
  return out.str();
}

// ---- TraceCapture -----------------------------------------------------------------------

struct TraceCapture::Shared {
  // Guards the lines between the tap, which runs wherever a trace is written, and the test that
  // reads them.
  std::mutex mutex;
  std::vector<std::string> lines;
};

TraceCapture::TraceCapture() : shared_(std::make_shared<Shared>()) {
  // The tap holds its own share of the lines rather than a pointer to this object, so a trace
  // still being delivered while the capture goes away writes to memory that exists.
  plx::SetTraceTap([shared = shared_](std::string_view, std::string_view fields) {
    std::lock_guard lock(shared->mutex);
    shared->lines.emplace_back(fields);
  });
}

TraceCapture::~TraceCapture() { plx::SetTraceTap({}); }

// Hands out a copy made under the lock. Has and Count search such a copy, so later traces cannot
// disturb them.
std::vector<std::string> TraceCapture::lines() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->lines;
}

// Compares whole lines, whereas Count below accepts a matching beginning; text that varies at the
// end needs Count.
bool TraceCapture::Has(std::string_view line) const {
  const auto all = lines();
  return std::find(all.begin(), all.end(), line) != all.end();
}

size_t TraceCapture::Count(std::string_view prefix) const {
  const auto all = lines();
  return static_cast<size_t>(std::count_if(
      all.begin(), all.end(), [&](const std::string& l) { return l.starts_with(prefix); }));
}

// ---- LoopWorld ------------------------------------------------------------------------

LoopWorld::LoopWorld(const Options& options)
    : app(ppt::Application::Create()),
      effects(log, options.frameRate),
      keepStaging_(options.keepStaging),
      writer_(log, options.forward) {
  if (options.captureTraces) traces.emplace();
  // The engine's globals outlive a test, so the application is replaced and the remembered folder
  // emptied; a folder left from an earlier test could otherwise stand in for the one set here.
  Engine().application = app;
  Engine().rememberedPublishFolder.clear();
  settings.SaveSetting("Tessaly Plexivo", "Options", "LastPublishedFolder",
                       (dir.path() / "out").string());
  // The state points at members of this object, so a LoopWorld must stay where it was built as
  // long as its state is in use.
  state.settings = &settings;
  state.prompter = &prompter;
  state.progress = &progress;
  state.MovieFrameRate = options.frameRate;
  state.SwfCompression = 1;
  // Comes last, when the settings, the prompter and the progress are in place. Test fixtures read
  // the staging folder as soon as the constructor is done.
  BeginStaging(state);
}

LoopWorld::~LoopWorld() {
  // Drops the application from the globals, so the next test starts without this one's
  // presentations.
  Engine().application.reset();
  Engine().rememberedPublishFolder.clear();
  std::error_code ec;
  // The error code version keeps remove_all from throwing inside a destructor. The check for an
  // empty path skips the removal when no staging folder was set.
  if (!keepStaging_ && !state.stagingFolder.empty()) fs::remove_all(state.stagingFolder, ec);
}

// Has to run before Publish, which reads the presentation. The full name places the deck in the
// test's own folder, where files stored beside it are looked up under "deck".
void LoopWorld::Use(const ppt::PresentationPtr& p) {
  presentation = p;
  p->SetFullName(dir.path() / "deck.pptx");
}

SlideLoopNeighbours LoopWorld::Neighbours() { return {core, sprites, text, effects, exporter}; }

void LoopWorld::Publish(const ImageQualitySettings& quality) {
  // Two steps per slide plus 20 for the rest: three slides make 26.
  progress.SetMax("prgOverAll", 2 * presentation->Slides().Count() + 20);
  CreateSWF(state, Neighbours(), quality);
}

// Cuts one slide's movie out of the log, from its OpenSwf line up to and including the next
// CloseSwf. The comma after the name makes it match in full. A movie that was never opened gives
// an empty list, and of several runs in one log the first is returned.
std::vector<std::string> LoopWorld::MovieCalls(long slideIndex) const {
  const std::string name = SlideMovieName(slideIndex);
  std::vector<std::string> out;
  bool in = false;
  for (const auto& c : log->calls) {
    if (c.starts_with("OpenSwf(" + name + ",")) in = true;
    if (in) out.push_back(c);
    if (in && c == "CloseSwf()") break;
  }
  return out;
}

fs::path LoopWorld::Movie(long slideIndex) const {
  return state.SWFPath / SlideMovieName(slideIndex);
}

}  // namespace tsy::testing
