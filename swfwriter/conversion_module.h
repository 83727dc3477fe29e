#pragma once
// ConversionModule: the one door into the SWF writer. A caller builds one SWF 5
// movie by calls (OpenSwf ... CloseSwf); every method returns S_OK, or S_FALSE
// with a text for GetLastError. Nothing throws across this class.
//
// Inside, every method turns its arguments into the small structs below once
// and forwards them to MovieBuilder, which throws ConversionException on
// failure. Definitions (bitmaps, shapes, texts, buttons, sprites) go to the
// in-memory movie body as soon as their call completes; placements,
// animations, effects, scripts and audio are recorded and turned into the main
// timeline by CloseSwf.
//
// The classes are defined over several files:
//   conversion_module.cpp   the COM class and its registration
//   lifecycle.cpp           construction, OpenSwf, CloseSwf and its steps
//   sprites.cpp             BeginSprite/EndSprite, placement, the sprite lookups
//   timeline.cpp            the records, the per-frame timeline pass, script names
//   media/media_calls.cpp   AddGraphic, AddGraphicDiff, AddLine, AddButton, the
//                           timeline audio track
//   media/text_calls.cpp    AddText and the font cache's flush
//   effects/                the mask effects' generators
// Units: positions, sizes and widths in twips (20 per pixel), never scaled;
// rotations in degrees; frame numbers 0-based; texts are UTF-8.

#include <algorithm>
#include <array>
#include <cstdint>
#include <compare>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/result.h"
#include "platform/com/com.h"
#include "swfwriter/model/actions.h"
#include "swfwriter/model/display.h"
#include "swfwriter/model/format.h"
#include "swfwriter/model/shapes.h"
#include "swfwriter/media/bitmap.h"
#include "swfwriter/media/lines.h"

namespace rendivex {

// ---- result codes and registration --------------------------------------------

using plx::HRESULT;
using plx::S_OK;
using plx::S_FALSE;
using plx::E_OUTOFMEMORY;
using plx::E_POINTER;
using plx::E_UNEXPECTED;

namespace registration {
inline constexpr const char* kClsid = "{2E20DB75-F8DE-4A8F-8EC1-251ECABD87AE}";
inline constexpr const char* kProgId = "ConversionModule.ConversionModule.1";
inline constexpr const char* kVersionIndependentProgId = "ConversionModule.ConversionModule";
}  // namespace registration

// ---- the interface ------------------------------------------------------------

// How an object's movies are made, beyond what they hold.
struct WriteOptions {
  // The file is flushed to disk before its close is over. Off for a file that
  // need not survive a crash (a publish's staging folder, replaced whole).
  bool durable = true;
  // Pictures decoded and encoded, the file compressed and written by the
  // writer's workers (workers.h) while the caller builds on.
  bool background = false;
  // A JPEG file the movie can carry as it is and that needs no reduction
  // (KeptAsStored) is stored as it is (DefineBitsJPEG2), not decoded and
  // encoded again.
  bool keepJpeg = false;
};

// Created through the class registry by kVersionIndependentProgId, kProgId or kClsid:
//   std::shared_ptr<rendivex::IConversionModule> m;
//   plx::CreateObject("ConversionModule.ConversionModule", m);
class IConversionModule : public plx::ComObject {
 public:
  virtual HRESULT SetImageOversizePercent(int value) = 0;
  virtual HRESULT SetJpegQualityFactor(int value) = 0;
  virtual HRESULT OpenSwf(const std::string& filename, int width, int height, double frameRate,
                          int32_t compress) = 0;
  virtual HRESULT CloseSwf() = 0;
  virtual HRESULT BeginSprite(const std::string& name, int x, int y, int width, int height,
                              int depth, int rotate) = 0;
  virtual HRESULT EndSprite() = 0;
  virtual HRESULT AddLine(const std::string& name, int x1, int y1, int x2, int y2, int depth,
                          int color, int width, int style, int arrowWidth, int arrowStyleStart,
                          int arrowStyleEnd) = 0;
  virtual HRESULT AddGraphic(const std::string& name, const std::string& filename, int x, int y,
                             int depth, int width, int height, int compressionType) = 0;
  virtual HRESULT AddGraphicDiff(const std::string& name, const std::string& previous,
                                 const std::string& current, int x, int y, int depth, int width,
                                 int height, int compressionType) = 0;
  // Our addition: AddGraphic of a picture drawn in memory (straight RGBA),
  // handed over in place of its PNG file; the movie is the one the file
  // gives. label names the picture in error texts as a file name would.
  virtual HRESULT AddGraphicPixels(const std::string& name, RgbaImage pixels,
                                   const std::string& label, int x, int y, int depth, int width,
                                   int height, int compressionType) = 0;
  virtual HRESULT AddText(const std::string& name, const std::string& text,
                          const std::string& fontName, int x, int y, int depth, int r, int g,
                          int b, int a, int fontSize, int32_t bold, int32_t italic,
                          int32_t underline) = 0;
  virtual HRESULT AddButton(const std::string& name, int x, int y, int depth, int width,
                            int height, const std::string& actionScript) = 0;
  virtual HRESULT SetTimelineAudio(int startFrame, const std::string& filePath, int32_t loop) = 0;
  virtual HRESULT Animate(const std::string& ObjectName, int Property, int StartValue,
                          int EndValue, int startFrame, int Duration, int32_t Relative) = 0;
  virtual HRESULT AddEffect(const std::string& ObjectName, int EffectID, int EffectParam,
                            int startFrame, int Duration, int x, int y) = 0;
  virtual HRESULT AddTimelineScript(int frame, const std::string& script) = 0;
  // The last error text (empty when no method of this object has failed yet).
  virtual HRESULT GetLastError(std::string* error) = 0;

  // Our additions: how the movies of this object are made (WriteOptions),
  // and the wait for a movie closed with background work. With background
  // work CloseSwf answers once the movie is complete in memory (S_FALSE when
  // it is not); WaitForMovie then waits for its file and answers what CloseSwf
  // would have answered without background work. It answers S_OK at once when
  // no movie is waiting; a picture that could not be decoded after all leaves
  // its text as the last error, as AddGraphic would have. Call it before the
  // object opens its next movie.
  virtual HRESULT SetWriteOptions(const WriteOptions& options) = 0;
  virtual HRESULT WaitForMovie() = 0;
};


// ---- what the calls carry inward ------------------------------------------------

struct MovieOptions {
  std::string filename;
  int width = 0, height = 0;  // stage, twips
  double frameRate = 0;       // frames per second
  bool compress = false;      // "CWS" when set
};

// A sprite's place: top-left corner in its parent, size, depth and rotation
// (degrees; the sprite is turned by -rotate).
struct SpriteBox {
  int x = 0, y = 0, width = 0, height = 0;
  int depth = 0;
  int rotate = 0;
};

// Where a content call puts its character in the innermost open sprite; scale
// 0 or 1 means none.
struct Placement {
  int x = 0, y = 0;
  int depth = 0;
  double scale = 0;
};

struct LineOptions {
  LineRequest line;
  int depth = 0;
};

// A picture file drawn at width x height pixels.
struct GraphicOptions {
  int x = 0, y = 0, depth = 0;
  int width = 0, height = 0;  // pixels
  int compressionType = 0;    // 0 lossless, 1 JPEG; anything else is refused
};

// A picture AddGraphic encodes: a file's bytes (decoded on the way) or
// pixels handed over, and its name in error texts.
struct PictureSource {
  std::string bytes;
  std::optional<RgbaImage> pixels;
  std::string name;
};

struct ButtonOptions {
  int x = 0, y = 0, depth = 0;
  int width = 0, height = 0;
  std::string actionScript;  // run when the button is released
};

struct TextOptions {
  std::string text, fontName;
  int x = 0, y = 0, depth = 0;
  SwfColor color;
  int fontSize = 0;
  bool bold = false, italic = false, underline = false;
};

// The movie's one MP3 track: streamed frame by frame, or (loop) one event sound.
struct TimelineAudioTrack {
  int startFrame = 0;  // a negative frame is never reached
  std::string path;
  bool loop = false;
};

// ---- records of the timeline ----------------------------------------------------

// The animatable properties of a top-level sprite.
enum AnimateProperty : int {
  kPropX = 1,
  kPropY = 2,
  kPropRotation = 3,
  kPropScaleX = 4,  // 255 = 100 %
  kPropScaleY = 5,
  kPropAlpha = 6,  // -1 = untouched
  kPropRed = 7,
  kPropGreen = 8,
  kPropBlue = 9,
};

struct AnimateRecord {
  std::string ObjectName;
  int Property = 0;
  int StartValue = 0;
  int EndValue = 0;
  int startFrame = 0;
  int Duration = 0;  // covers startFrame ... startFrame + Duration
  bool Relative = false;
  int64_t LastFrame() const { return int64_t{startFrame} + Duration; }
};

struct EffectRecord {
  std::string ObjectName;
  int EffectID = 0;  // negative: the exit form
  int startFrame = 0;
  int Duration = 0;
  int EffectParam = 0;
  int x = 0, y = 0;  // twips, the point the effect is centred on
  int64_t LastFrame() const { return int64_t{startFrame} + Duration; }
};

struct TimelineScriptRecord {
  int frame = 0;
  std::string script;  // ActionScript source
};

// A frame number or value computed in 64 bits, saturated to int.
inline int ClampToInt(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
}

// One top-level sprite, recorded by its EndSprite and placed by the timeline pass.
struct TopLevelSprite {
  std::string name;
  int baseRotation = 0;  // -rotate
  uint16_t characterId = 0;
  int depth = 0;
  int x = 0, y = 0;
  int width = 0, height = 0;
  int holdCount = 0;
  // Current values of the AnimateProperty values 1 ... 9 (index 0 unused).
  std::array<int, 10> current{};
  bool effect = false;
  std::unique_ptr<DefineSprite> holder;  // the sprite an effect sprite is shown through

  // The property's value at the sprite's first frame.
  int BaseValue(int property) const;
};

// Timeline audio as CloseSwf drives it frame by frame (made by the audio area).
class TimelineAudio {
 public:
  virtual ~TimelineAudio() = default;
  virtual bool Finished() const = 0;
  virtual void WriteSoundStreamHead(ByteStream& out) = 0;
  virtual void WriteSoundStreamBlock(ByteStream& out) = 0;
  // Writes the whole track as one DefineSound and returns its character id.
  virtual uint16_t WriteEventSound(ByteStream& out) = 0;
  // Writes a StartSound for the id that plays the sound once.
  virtual void WriteStartSound(ByteStream& out, uint16_t soundId) = 0;
};

// ---- the engine object ------------------------------------------------------------

class MovieBuilder {
 public:
  // The header's frame count is 16-bit and counts two frames more than the
  // timeline frames W: W may reach 65533.
  static constexpr int64_t kMaxTimelineFrames = 65533;

  MovieBuilder();
  ~MovieBuilder();
  MovieBuilder(const MovieBuilder&) = delete;
  MovieBuilder& operator=(const MovieBuilder&) = delete;

  // Lifecycle. CloseSwf writes the movie or throws; a part it had to leave out
  // of the written movie (timeline audio it cannot use) comes back as the
  // failure's reason.
  void OpenSwf(const MovieOptions& movie);
  plx::Status CloseSwf();
  bool IsOpen() const { return body_ != nullptr; }
  // With background work, CloseSwf leaves the file to a worker: this waits
  // for it and throws as CloseSwf would have when it was not written. It
  // returns the text of a picture that could not be decoded after all ("" for
  // none); nothing to wait for returns "".
  std::string WaitForFile();
  void SetWriteOptions(const WriteOptions& options) { options_ = options; }
  const WriteOptions& Options() const { return options_; }

  // Sprites and placement.
  void BeginSprite(const std::string& name, const SpriteBox& box);
  void EndSprite();
  // Places a character in the innermost open sprite, named.
  void PlaceInOpenSprite(const std::string& name, int characterId, const Placement& at);

  // Records.
  void Animate(const AnimateRecord& record);
  void AddEffect(const EffectRecord& record);
  void AddTimelineScript(int frame, const std::string& script);
  // nullopt: no timeline audio.
  void SetTimelineAudio(std::optional<TimelineAudioTrack> audio);

  // Content (media area).
  void AddLine(const std::string& name, const LineOptions& line);
  void AddGraphic(const std::string& name, const std::string& filename, const GraphicOptions& at);
  // The picture in memory (label: its name in error texts).
  void AddGraphicPixels(const std::string& name, RgbaImage pixels, const std::string& label,
                        const GraphicOptions& at);
  // The changed regions between two pictures, as one sprite.
  void AddGraphicDiff(const std::string& name, const std::string& previous,
                      const std::string& current, const GraphicOptions& at);
  void AddButton(const std::string& name, const ButtonOptions& button);
  // Content (text area).
  void AddText(const std::string& name, const TextOptions& text);

  // ---- services for the content builders and effect generators ----
  // The movie body; throws ConversionException when no movie is open.
  ByteStream& Body();
  // Keeps a tag alive until the movie is closed (placements inside sprites).
  SwfTag* KeepPlacedTag(std::unique_ptr<SwfTag> tag);
  // The first top-level sprite of that name; throws the sprite-lookup error.
  TopLevelSprite& FindTopLevelSprite(const std::string& name);
  // Smallest start and largest end frame of the sprite's animate and effect records; -1 for none.
  int SpriteFirstFrame(const std::string& name) const;
  int SpriteLastFrame(const std::string& name) const;
  // The property's value for the sprite at frame w (isFirst: restore the base value first).
  int EvaluateAnimateProperty(const std::string& name, int property, int w, bool isFirst);
  // The last frame any record uses; -1 when nothing is recorded.
  int LastUsedFrame() const;

  // Settings and state read by the content builders and tests.
  int OversizePercent() const { return oversizePercent_; }
  int JpegQuality() const { return jpegQuality_; }
  void SetOversizePercent(int v) { oversizePercent_ = v; }
  void SetJpegQuality(int v) { jpegQuality_ = v; }
  double FrameRate() const { return frameRate_; }
  const std::vector<TopLevelSprite>& TopLevelSprites() const { return topLevel_; }
  const std::vector<AnimateRecord>& AnimateRecords() const { return animates_; }
  const std::string& StopList() const { return stopList_; }
  const std::string& SeekList() const { return seekList_; }
  const std::optional<TimelineAudioTrack>& Audio() const { return audio_; }

  // The per-frame pass: one byte block per frame 0 ... N-1, each ending with a ShowFrame.
  std::vector<ByteStream> BuildTimeline(int L);

  // ---- hooks defined by the media area ----
  // The track of the timeline audio; throws ConversionException with a text
  // naming the file when it cannot be used.
  std::unique_ptr<TimelineAudio> LoadTimelineAudio(const TimelineAudioTrack& audio);
  // Mask generators, one per EffectId (1 Wipe, 3 ShapeReveal, 4 Strips, 5 Split, 6 Peek).
  bool GenerateWipeFrames(int w, EffectRecord effect);
  bool GenerateShapeRevealFrames(int w, EffectRecord effect);
  bool GenerateStripsFrames(int w, EffectRecord effect);
  bool GenerateSplitFrames(int w, EffectRecord effect);
  bool GeneratePeekFrames(int w, EffectRecord effect);
  // Empties the mask-shape caches of the effect generators.
  void ClearEffectCaches();

  // ---- hooks defined by the text area ----
  // Writes a DefineFont2 for every cached font into out and empties the cache.
  void WriteCachedFonts(ByteStream& out);

  // Effect material shared by the generators: one black solid fill, one white
  // morph fill, one 20-twip morph line of transparent white.
  FillStyleArray effectFills;
  std::vector<MorphFillStyle> effectMorphFills;
  std::vector<MorphLineStyle> effectMorphLines;

  // ---- media area: members ----
  // Mask shapes of the effect generators, keyed by everything that shapes
  // them: generator, direction (+1 entrance, -1 exit), sprite and the variant
  // (0 where the outline does not depend on EffectParam).
  struct MaskKey {
    int generator = 0, direction = 0;
    uint16_t sprite = 0;
    int variant = 0;
    auto operator<=>(const MaskKey&) const = default;
  };
  std::map<MaskKey, uint16_t> maskShapes_;
  // The cached mask of that key, or a new DefineShape (DefineMorphShape) of the
  // outline written to the body; *fresh tells which.
  uint16_t MaskShape(const MaskKey& key, const std::function<SwfShape()>& outline, bool* fresh);
  uint16_t MorphMaskShape(const MaskKey& key,
                          const std::function<std::pair<SwfShape, SwfShape>()>& edges,
                          bool* fresh);
  // Mask tags in the sprite's holder, at depth 0 clipping depths up to 10000;
  // ratio -1 for none.
  void PlaceMask(TopLevelSprite& t, uint16_t mask, const SwfMatrix& m, bool move, int ratio = -1);
  void RemoveMask(TopLevelSprite& t);
  void HolderShowFrame(TopLevelSprite& t);

  // ---- text area: members ----
  // (added by the text area)

 private:
  // The main timeline as CloseSwf assembles it: frame i is leads[i] (scripts
  // and sound ahead of its placements), then blocks[i] of the pass while
  // i < blocks.size(); leads past the blocks end with their own ShowFrame.
  struct MainTimeline {
    std::vector<ByteStream> leads;
    std::vector<ByteStream> blocks;
    int64_t Frames() const { return static_cast<int64_t>(leads.size()); }  // W
    template <class Put>
    void ForEachPiece(Put&& put) const;
  };

  void RequireOpenMovie(const char* operation) const;
  void DiscardMovie();
  void RunEffectGenerator(int w, const EffectRecord& effect);
  std::string StopScriptOfHolder(const TopLevelSprite& t) const;

  // A definition whose bytes a worker is making, and the body offset they go to.
  struct DeferredDefinition {
    size_t at = 0;
    std::future<std::pair<ByteStream, std::string>> bytes;  // the tag, and why a fallback stands in
  };
  // A closed movie as its file is made from it: the parts in file order (the
  // body with its deferred definitions), the header's values and the target.
  struct ClosedMovie {
    std::filesystem::path target;
    bool compress = false, durable = true;
    int stageWidth = 0, stageHeight = 0;
    double frameRate = 0;
    ByteStream head, body, holders, ending;
    std::vector<DeferredDefinition> deferred;
    MainTimeline timeline;
  };

  // The steps of CloseSwf, in their order.
  void TraceOpenSprites() const;
  std::vector<ByteStream> RunTimelinePass();
  plx::Result<std::unique_ptr<TimelineAudio>> OpenTimelineAudio();
  MainTimeline BuildMainTimeline(std::vector<ByteStream> blocks, TimelineAudio* audio) const;
  ByteStream WriteHolderSprites(const MainTimeline& timeline);
  void WritePlayerFunctions(ByteStream& head);
  static ByteStream FinalFrame();
  // The file assembled (deferred definitions awaited), compressed and written;
  // throws when it is not written, returns the first fallback's reason.
  static std::string WriteClosedMovie(ClosedMovie& movie);
  static ByteStream AssembleFile(ClosedMovie& movie, const std::vector<ByteStream>& deferred);

  // AddGraphic's pictures, each a bitmap and the rectangle that shows it
  // (returned): a JPEG kept as stored, or the picture's raster encoded (by a
  // worker with background work).
  uint16_t StoredJpegPicture(const std::string& bytes, const RasterPlan& plan);
  uint16_t EncodedPicture(PictureSource source, const RasterPlan& plan, int compressionType);
  // The checks of AddGraphic before any picture is read: false for a picture
  // of no size (nothing is added).
  bool GraphicWanted(const GraphicOptions& at);

  WriteOptions options_;
  std::vector<DeferredDefinition> deferred_;  // of the open movie
  std::future<std::string> pendingFile_;      // the movie closed last, being written

  // Output target and body.
  std::filesystem::path target_;
  std::unique_ptr<ByteStream> body_;
  int stageWidth_ = 0, stageHeight_ = 0;
  double frameRate_ = 0;
  bool compress_ = false;
  int oversizePercent_ = 100;
  int jpegQuality_ = 75;
  std::optional<TimelineAudioTrack> audio_;
  // Sprites.
  std::vector<DefineSprite*> openSprites_;
  std::vector<std::unique_ptr<DefineSprite>> spritesOfTopLevel_;
  struct PendingTopLevel {
    std::string name;
    SpriteBox box;
  } pending_;
  std::vector<TopLevelSprite> topLevel_;
  // Records.
  std::vector<AnimateRecord> animates_;
  std::vector<EffectRecord> effects_;
  std::vector<TimelineScriptRecord> scripts_;
  std::vector<std::unique_ptr<SwfTag>> placedTags_;
  // The one ShowFrame the holder sprites share (it has no state of its own).
  ShowFrame showFrame_;
  // Generated script pieces.
  std::string stopList_, seekList_;

  // Per-name index of the records, built for the timeline pass.
  // An animate record as the timeline pass follows it, kept beside the others of its sprite.
  struct Step {
    int startFrame, Duration, StartValue, EndValue;
    bool Relative;
    int64_t LastFrame() const { return int64_t{startFrame} + Duration; }
  };
  struct RecordIndex {
    std::array<std::vector<Step>, 10> byProperty;  // in record order
    int first = -1, last = -1;
  };
  std::unordered_map<std::string, RecordIndex> index_;
  std::unordered_map<std::string, size_t> topLevelByName_;
  bool indexValid_ = false;  // records or sprites added since the index was built
  void BuildIndex();
  const RecordIndex* IndexOf(const std::string& name) const;
  int Evaluate(TopLevelSprite& t, const RecordIndex* records, int property, int w, bool isFirst);
};

// The error text of a failed sprite lookup.
extern const char* const kSpriteNotFound;

// Whether a sprite name can stand in a script as it is (an ASCII identifier
// that is no keyword, built-in or name the generated scripts use themselves).
bool IsScriptIdentifier(const std::string& name);
// The text as the content of a double-quoted ActionScript string: a double
// quote, a single quote and a backslash get a backslash before them, line
// feed, carriage return and TAB become \n, \r and \t, other control
// characters \xHH; NUL is left out, as no string of a movie can hold it. Other
// characters (UTF-8) stay; the compiler converts them. Whatever the text
// holds, the result stays one string.
std::string ScriptStringContent(std::string_view text);
// The same between double quotes: a string literal holding the text.
std::string ScriptStringLiteral(const std::string& text);
// The name the generated scripts give the movie's own timeline.
inline constexpr const char* kTimelineAlias = "plxTimeline";
// How the generated scripts address a holder sprite on the movie's timeline:
// by its name when that is an identifier, else as kTimelineAlias["name"].
std::string ScriptAddress(const std::string& name);

// ---- the COM class ---------------------------------------------------------------

class ConversionModule final : public IConversionModule {
 public:
  ConversionModule() = default;

  HRESULT SetImageOversizePercent(int value) override;
  HRESULT SetJpegQualityFactor(int value) override;
  HRESULT OpenSwf(const std::string& filename, int width, int height, double frameRate,
                  int32_t compress) override;
  HRESULT CloseSwf() override;
  HRESULT BeginSprite(const std::string& name, int x, int y, int width, int height, int depth,
                      int rotate) override;
  HRESULT EndSprite() override;
  HRESULT AddLine(const std::string& name, int x1, int y1, int x2, int y2, int depth, int color,
                  int width, int style, int arrowWidth, int arrowStyleStart,
                  int arrowStyleEnd) override;
  HRESULT AddGraphic(const std::string& name, const std::string& filename, int x, int y,
                     int depth, int width, int height, int compressionType) override;
  HRESULT AddGraphicDiff(const std::string& name, const std::string& previous,
                         const std::string& current, int x, int y, int depth, int width,
                         int height, int compressionType) override;
  HRESULT AddGraphicPixels(const std::string& name, RgbaImage pixels, const std::string& label,
                           int x, int y, int depth, int width, int height,
                           int compressionType) override;
  HRESULT AddText(const std::string& name, const std::string& text, const std::string& fontName,
                  int x, int y, int depth, int r, int g, int b, int a, int fontSize,
                  int32_t bold, int32_t italic, int32_t underline) override;
  HRESULT AddButton(const std::string& name, int x, int y, int depth, int width, int height,
                    const std::string& actionScript) override;
  HRESULT SetTimelineAudio(int startFrame, const std::string& filePath, int32_t loop) override;
  HRESULT Animate(const std::string& ObjectName, int Property, int StartValue, int EndValue,
                  int startFrame, int Duration, int32_t Relative) override;
  HRESULT AddEffect(const std::string& ObjectName, int EffectID, int EffectParam, int startFrame,
                    int Duration, int x, int y) override;
  HRESULT AddTimelineScript(int frame, const std::string& script) override;
  HRESULT GetLastError(std::string* error) override;
  HRESULT SetWriteOptions(const WriteOptions& options) override;
  HRESULT WaitForMovie() override;

  MovieBuilder& Builder() { return builder_; }

 private:
  // Runs one builder operation: S_OK, or S_FALSE with the failure's text kept
  // as the last error. Nothing escapes: other exceptions become S_FALSE too.
  template <class F>
  HRESULT Run(F&& operation) noexcept;
  HRESULT Fail(const std::string& text) noexcept;

  MovieBuilder builder_;
  std::string lastError_;
  bool idsExhausted_ = false;  // the open movie has used every character id
  // What CloseSwf found of a movie whose file a worker writes, for WaitForMovie.
  struct PendingClose {
    bool incomplete = false;  // it ran out of character ids
    plx::Status part;         // a part left out (timeline audio)
  };
  std::optional<PendingClose> pendingClose_;
};

template <class F>
HRESULT ConversionModule::Run(F&& operation) noexcept {
  try {
    operation();
    return S_OK;
  } catch (const CharacterIdsExhausted& e) {
    // Told once per movie: every later definition fails the same way, at
    // once and untraced, with the first text kept as the last error.
    if (idsExhausted_) return S_FALSE;
    idsExhausted_ = true;
    return Fail(e.Text() + "; what the movie was still to hold was left out");
  } catch (const ConversionException& e) {
    // What follows from the characters left out (a sprite never begun that
    // is ended, a placement of a text never defined) fails quietly too.
    if (idsExhausted_) return S_FALSE;
    return Fail(e.Text());
  } catch (const std::bad_alloc&) {
    return Fail("Out of memory");
  } catch (const std::exception& e) {
    return Fail(std::string("Unexpected error: ") + e.what());
  } catch (...) {
    return Fail("Unexpected error");
  }
}

// A new ConversionModule, as the class registry creates it.
std::shared_ptr<IConversionModule> CreateConversionModule();

}  // namespace rendivex
