// ConversionModule: the wrapper, the movie lifecycle, sprites and placement,
// the animation records and the per-frame timeline pass.

#include "swfwriter/conversion_module.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <system_error>

#include "platform/base/paths.h"
#include "platform/base/scope.h"
#include "platform/base/text.h"

namespace rendivex {

const char* const kSpriteNotFound =
    "Sprite not found. The sprite\thas\tnot\tbeen defined, or it\tis not a top level sprite.";

namespace {

// The header's frame count is 16-bit and counts two frames more than the
// timeline frames W: W may reach 65533.
constexpr int64_t kMaxTimelineFrames = 65533;
// Stage sizes must keep the RECT field width within 31 bits.
constexpr int kMaxStageTwips = (1 << 30) - 1;
// Colour-transform terms must fit the 4-bit field width (15 bits each).
constexpr int kMaxColorTerm = 16383;

int ClampToInt(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
}

int16_t ColorTerm(int v) {
  return static_cast<int16_t>(std::clamp(v, -kMaxColorTerm - 1, kMaxColorTerm));
}

}  // namespace

int TopLevelSprite::BaseValue(int property) const {
  switch (property) {
    case kPropX: return x;
    case kPropY: return y;
    case kPropRotation: return baseRotation;
    case kPropScaleX:
    case kPropScaleY: return 255;
    default: return -1;  // alpha and colours: untouched
  }
}

// ---- construction -----------------------------------------------------------------

MovieBuilder::MovieBuilder() {
  effectFills.Add(SolidFillStyle(SwfColor(0, 0, 0, 255)));
  effectMorphFills.push_back({SwfColor(255, 255, 255, 255), SwfColor(255, 255, 255, 255)});
  effectMorphLines.push_back({20, 20, SwfColor(255, 255, 255, 0), SwfColor(255, 255, 255, 0)});
}

MovieBuilder::~MovieBuilder() = default;

void MovieBuilder::RequireOpenMovie(const char* operation) const {
  if (!IsOpen()) {
    throw ConversionException(std::string(operation) +
                              ": no movie is open (OpenSwf has not succeeded)");
  }
}

ByteStream& MovieBuilder::Body() {
  RequireOpenMovie("Adding a definition");
  return *body_;
}

SwfTag* MovieBuilder::KeepPlacedTag(std::unique_ptr<SwfTag> tag) {
  placedTags_.push_back(std::move(tag));
  return placedTags_.back().get();
}

void MovieBuilder::DiscardMovie() {
  body_.reset();
  target_.clear();
  openSprites_.clear();
  spritesOfTopLevel_.clear();
  pending_ = {};
  topLevel_.clear();
  animates_.clear();
  effects_.clear();
  scripts_.clear();
  placedTags_.clear();
  index_.clear();
  topLevelByName_.clear();
  indexValid_ = false;
  audioStartFrame_ = -1;
  ClearEffectCaches();
}

// ---- lifecycle ----------------------------------------------------------------------

void MovieBuilder::OpenSwf(const std::string& filename, int width, int height, double frameRate,
                           int32_t compress) {
  stopList_.clear();
  seekList_.clear();
  const std::filesystem::path target(filename);
  std::error_code ec;
  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  const bool usable = !filename.empty() && target.has_filename() &&
                      std::filesystem::is_directory(folder, ec) &&
                      ::access(folder.c_str(), W_OK | X_OK) == 0 &&
                      !std::filesystem::is_directory(target, ec) &&
                      (!std::filesystem::exists(target, ec) || ::access(target.c_str(), W_OK) == 0);
  if (!usable) throw ConversionException("Could not open output file");
  if (width <= 0 || height <= 0 || width > kMaxStageTwips || height > kMaxStageTwips) {
    throw ConversionException("OpenSwf: the stage size must be positive and below 2^30 twips");
  }
  if (!(frameRate > 0 && frameRate < 256)) {
    throw ConversionException("OpenSwf: the frame rate must be above 0 and below 256");
  }
  if (IsOpen()) {
    TraceWriter("OpenSwf: the movie still open is discarded", target_.string());
    DiscardMovie();
  }
  BeginCharacterIdsOfMovie();
  target_ = target;
  compress_ = compress != 0;
  body_ = std::make_unique<ByteStream>();
  stageWidth_ = width;
  stageHeight_ = height;
  frameRate_ = frameRate;
}

int MovieBuilder::LastUsedFrame() const {
  int64_t L = -1;
  for (const auto& a : animates_) {
    if (L == -1 || a.LastFrame() > L) L = a.LastFrame();
  }
  for (const auto& e : effects_) {
    if (L == -1 || e.LastFrame() > L) L = e.LastFrame();
  }
  for (const auto& s : scripts_) {
    if (L == -1 || s.frame > L) L = int64_t{s.frame} + 1;
  }
  return ClampToInt(L);
}

namespace {

// The stop and seek pieces address a holder by its name; a name that is no
// identifier is looked up on the movie's timeline by its text instead.
constexpr const char* kTimelineAlias = "plxTimeline";

std::string Addressed(const std::string& name) {
  return IsScriptIdentifier(name)
             ? name
             : std::string(kTimelineAlias) + "[" + ScriptStringLiteral(name) + "]";
}

}  // namespace

std::string MovieBuilder::StopScriptOfHolder(const TopLevelSprite& t) const {
  const std::string& name = t.name;
  if (IsScriptIdentifier(name)) {
    return "setTarget(\"\\" + name + "\"); stop(); setTarget(\"\");";
  }
  return "this[" + ScriptStringLiteral(name) + "].stop();";
}

void MovieBuilder::CloseSwf() {
  RequireOpenMovie("CloseSwf");
  // Whatever happens below, the movie is over: a failed close leaves no file
  // and the object ready for another OpenSwf.
  auto discard = plx::ScopeExit([this] { DiscardMovie(); });

  if (!openSprites_.empty()) {
    TraceWriter("CloseSwf: sprites still open are not written",
                std::to_string(openSprites_.size()));
  }

  // 1. Fonts.
  ByteStream head;
  WriteCachedFonts(head);

  // 2. The timeline pass.
  const int L = LastUsedFrame();
  if (L > kMaxTimelineFrames - 2) {
    throw ConversionException("CloseSwf: the movie would have more than 65535 frames (last used frame " +
                              std::to_string(L) + ")");
  }
  const std::vector<ByteStream> blocks = BuildTimeline(L);
  const int64_t N = static_cast<int64_t>(blocks.size());

  // 3. Timeline audio. A negative start frame is never reached: no audio.
  std::unique_ptr<TimelineAudio> audio;
  if (audioStartFrame_ >= 0) {
    audio = LoadTimelineAudio();
  } else if (audioStartFrame_ != -1) {
    TraceWriter("CloseSwf: timeline audio with a negative start frame is left out",
                std::to_string(audioStartFrame_));
  }
  bool audioDone = audio == nullptr;

  // Scripts by frame, in insertion order.
  std::map<int64_t, std::vector<const TimelineScriptRecord*>> scriptsAt;
  for (const auto& s : scripts_) scriptsAt[s.frame].push_back(&s);

  // 4. The main timeline. Frame i is what it carries ahead of its placements
  // (scripts, sound), then block i of the pass, or a lone ShowFrame past the
  // blocks. The leading parts are kept apart; the frames are put together
  // only when the file is assembled.
  std::vector<ByteStream> leads;
  leads.reserve(static_cast<size_t>(N + 1));
  int64_t W = 0;
  for (int64_t i = 0; i <= N || !audioDone; ++i) {
    if (i >= kMaxTimelineFrames) {
      throw ConversionException(
          "CloseSwf: the movie would have more than 65535 frames (the timeline audio is too long "
          "or starts too late)");
    }
    ByteStream lead;
    if (auto it = scriptsAt.find(i); it != scriptsAt.end()) {
      for (const auto* s : it->second) WriteScriptDoAction(lead, s->script);
    }
    if (audio) {
      if (!audioLoop_) {
        if (!audio->Finished()) {
          if (i == audioStartFrame_) audio->WriteSoundStreamHead(lead);
          if (i >= audioStartFrame_) audio->WriteSoundStreamBlock(lead);
        }
        audioDone = audio->Finished();
      } else if (i == audioStartFrame_) {
        const uint16_t id = audio->WriteEventSound(lead);
        audio->WriteStartSound(lead, id);
        audioDone = true;
      }
    }
    if (i >= N) ShowFrame().Write(lead);
    leads.push_back(std::move(lead));
    W = i + 1;
  }

  // 5. Holder sprites, one per top-level sprite, after the definitions.
  ByteStream holders;
  for (auto& t : topLevel_) {
    if (!t.holder) continue;
    for (int64_t k = N; k < W; ++k) t.holder->AddTag(&showFrame_);
    t.holder->Write(holders);
    t.holder.reset();
  }

  // 6. The timeline follows the holders.

  // 7, 8. The stop and seek lists.
  bool aliasNeeded = false;
  for (const auto& t : topLevel_) {
    if (!t.effect) continue;
    const std::string& name = t.name;
    const std::string who = Addressed(name);
    aliasNeeded = aliasNeeded || who != name;
    const std::string F = std::to_string(SpriteFirstFrame(t.name));
    stopList_ += who + ".stop();";
    seekList_ += "if( frame  > " + F + ") { " + " if(!play) { " + who + "." + "gotoAndStop(frame-" +
                 F + "); " + "\t} else { " + who + "." + "gotoAndPlay(frame-" + F + "); " +
                 " } } ";
  }
  seekList_ += "\n";
  seekList_ += " if(!play) { gotoFrame(frame);\t} else { gotoAndPlay(frame); }";

  // 9, 10. The player functions and the final frame.
  std::string functions = "function spriteStop() { " + stopList_ +
                          " } function playerStop() { spriteStop(); stop(); }";
  if (aliasNeeded) functions = std::string(kTimelineAlias) + " = this; " + functions;
  WriteScriptDoAction(head, functions);
  WriteScriptDoAction(head, "function playerSeek(frame, play)\n{\t" + seekList_ + " }");
  ByteStream ending;
  WriteScriptDoAction(ending, "playerStop();");
  ShowFrame().Write(ending);
  EndTag().Write(ending);

  // 11 - 13. Header, data, compression. The body is the head (fonts and
  // functions), the definitions, the holders and the timeline frame by frame.
  auto timelinePieces = [&](auto&& put) {
    for (int64_t i = 0; i < W; ++i) {
      put(leads[static_cast<size_t>(i)]);
      if (i < N) put(blocks[static_cast<size_t>(i)]);
    }
    put(ending);
  };
  uint64_t bodyLength = uint64_t{head.size()} + body_->size() + holders.size();
  timelinePieces([&](const ByteStream& piece) { bodyLength += piece.size(); });
  if (bodyLength > std::numeric_limits<uint32_t>::max() - 64) {
    throw ConversionException("CloseSwf: the movie is larger than 4 GB");
  }
  SwfHeader header(5, static_cast<uint32_t>(bodyLength), stageWidth_, stageHeight_, frameRate_,
                   static_cast<uint16_t>(W + 2));
  header.compressed = compress_;
  ByteStream file;
  if (compress_) {
    header.Write(file);
    ByteStream frameFields;
    header.WriteFrameFields(frameFields);
    ZlibWriter packed(file);
    packed.Add(frameFields);
    packed.Add(head);
    packed.Add(*body_);
    packed.Add(holders);
    timelinePieces([&](const ByteStream& piece) { packed.Add(piece); });
    if (!packed.Finish()) throw ConversionException("CloseSwf: the movie could not be compressed");
  } else {
    // The definitions stay in their buffer; header and head go in front of them.
    file.swap(*body_);
    ByteStream front;
    header.Write(front);
    PutBytes(front, head);
    file.reserve(header.FileLength());
    file.insert(file.begin(), front.begin(), front.end());
    PutBytes(file, holders);
    timelinePieces([&](const ByteStream& piece) { PutBytes(file, piece); });
  }
  body_.reset();

  // 14. Written to a temporary name beside the target, renamed over it when complete.
  const std::string_view bytes(reinterpret_cast<const char*>(file.data()), file.size());
  if (!plx::WriteFileAtomic(target_, bytes)) {
    throw ConversionException("Could not write output file: " + std::string(std::strerror(errno)));
  }
}

// ---- sprites and placement -----------------------------------------------------------

void MovieBuilder::BeginSprite(const std::string& name, int x, int y, int width, int height,
                               int depth, int rotate) {
  RequireOpenMovie("BeginSprite");
  const int r = -rotate;
  auto sprite = std::make_unique<DefineSprite>();
  DefineSprite* s = sprite.get();
  if (!openSprites_.empty()) {
    auto place = std::make_unique<PlaceObject2>(depth, s->characterId,
                                                SwfMatrix(1.0, 1.0, r, x, y));
    place->SetName(ToAnsi(name));
    openSprites_.back()->AddTag(KeepPlacedTag(std::move(place)));
  } else {
    pending_ = {name, x, y, width, height, depth, r};
  }
  spritesOfTopLevel_.push_back(std::move(sprite));
  openSprites_.push_back(s);
}

void MovieBuilder::EndSprite() {
  RequireOpenMovie("EndSprite");
  if (openSprites_.empty()) throw ConversionException("EndSprite: no sprite is open");
  openSprites_.pop_back();
  if (!openSprites_.empty()) return;

  TopLevelSprite t;
  t.name = pending_.name;
  t.baseRotation = pending_.baseRotation;
  t.characterId = spritesOfTopLevel_.front()->characterId;
  t.depth = pending_.depth;
  t.x = pending_.x;
  t.y = pending_.y;
  t.width = pending_.width;
  t.height = pending_.height;
  for (int p = 1; p <= 9; ++p) t.current[p] = t.BaseValue(p);
  t.holder = std::make_unique<DefineSprite>();
  t.holder->AddTag(&showFrame_);
  topLevel_.push_back(std::move(t));
  indexValid_ = false;

  for (auto it = spritesOfTopLevel_.rbegin(); it != spritesOfTopLevel_.rend(); ++it) {
    (*it)->Write(*body_);
  }
  spritesOfTopLevel_.clear();
}

void MovieBuilder::PlaceInOpenSprite(const std::string& name, int characterId, int x, int y,
                                     int depth, double scale) {
  RequireOpenMovie("Placing an object");
  if (openSprites_.empty()) {
    throw ConversionException("No sprite is open: the object \"" + name +
                              "\" is defined but not placed (call BeginSprite first)");
  }
  SwfMatrix m = SwfMatrix::Translation(x, y);
  if (scale != 0.0 && scale != 1.0) {
    m.hasScale = true;
    m.scaleX = m.scaleY = SwfFixed::FromDouble(scale);
  }
  auto place = std::make_unique<PlaceObject2>(depth, static_cast<uint16_t>(characterId), m);
  place->SetName(ToAnsi(name));
  openSprites_.back()->AddTag(KeepPlacedTag(std::move(place)));
}

// ---- records --------------------------------------------------------------------------

void MovieBuilder::Animate(const std::string& ObjectName, int Property, int StartValue,
                           int EndValue, int startFrame, int Duration, int32_t Relative) {
  RequireOpenMovie("Animate");
  indexValid_ = false;
  animates_.push_back({ObjectName, Property, StartValue, EndValue, startFrame, Duration,
                       Relative != 0});
}

void MovieBuilder::AddEffect(const std::string& ObjectName, int EffectID, int EffectParam,
                             int startFrame, int Duration, int x, int y) {
  RequireOpenMovie("AddEffect");
  indexValid_ = false;
  effects_.push_back({ObjectName, EffectID, startFrame, Duration, EffectParam, x, y});
  if (EffectID < 0) {
    const int end = ClampToInt(int64_t{startFrame} + Duration);
    animates_.push_back({ObjectName, kPropX, 50000, 50000, end, 1, false});
    animates_.push_back({ObjectName, kPropY, 50000, 50000, end, 1, false});
  }
}

void MovieBuilder::AddTimelineScript(int frame, const std::string& script) {
  RequireOpenMovie("AddTimelineScript");
  scripts_.push_back({frame, script});
}

void MovieBuilder::SetTimelineAudio(int startFrame, const std::string& filePath, int32_t loop) {
  audioStartFrame_ = startFrame;
  audioPath_ = filePath;
  audioLoop_ = loop != 0;
}

// ---- lookups --------------------------------------------------------------------------

void MovieBuilder::BuildIndex() {
  indexValid_ = true;
  index_.clear();
  topLevelByName_.clear();
  for (size_t i = 0; i < topLevel_.size(); ++i) topLevelByName_.try_emplace(topLevel_[i].name, i);
  auto widen = [](RecordIndex& r, int64_t first, int64_t last) {
    if (r.first == -1 || first < r.first) r.first = ClampToInt(first);
    if (r.last == -1 || last > r.last) r.last = ClampToInt(last);
  };
  for (const auto& a : animates_) {
    RecordIndex& r = index_[a.ObjectName];
    if (a.Property >= 1 && a.Property <= 9) {
      r.byProperty[a.Property].push_back(
          {a.startFrame, a.Duration, a.StartValue, a.EndValue, a.Relative});
    }
    widen(r, a.startFrame, a.LastFrame());
  }
  for (const auto& e : effects_) widen(index_[e.ObjectName], e.startFrame, e.LastFrame());
}

const MovieBuilder::RecordIndex* MovieBuilder::IndexOf(const std::string& name) const {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : &it->second;
}

TopLevelSprite& MovieBuilder::FindTopLevelSprite(const std::string& name) {
  if (indexValid_) {
    if (auto it = topLevelByName_.find(name); it != topLevelByName_.end()) {
      return topLevel_[it->second];
    }
    throw ConversionException(kSpriteNotFound);
  }
  for (auto& t : topLevel_) {
    if (t.name == name) return t;
  }
  throw ConversionException(kSpriteNotFound);
}

int MovieBuilder::SpriteFirstFrame(const std::string& name) const {
  if (indexValid_) {
    const RecordIndex* r = IndexOf(name);
    return r ? r->first : -1;
  }
  int64_t f = -1;
  for (const auto& a : animates_) {
    if (a.ObjectName == name && (f == -1 || a.startFrame < f)) f = a.startFrame;
  }
  for (const auto& e : effects_) {
    if (e.ObjectName == name && (f == -1 || e.startFrame < f)) f = e.startFrame;
  }
  return ClampToInt(f);
}

int MovieBuilder::SpriteLastFrame(const std::string& name) const {
  if (indexValid_) {
    const RecordIndex* r = IndexOf(name);
    return r ? r->last : -1;
  }
  int64_t l = -1;
  for (const auto& a : animates_) {
    if (a.ObjectName == name && (l == -1 || a.LastFrame() > l)) l = a.LastFrame();
  }
  for (const auto& e : effects_) {
    if (e.ObjectName == name && (l == -1 || e.LastFrame() > l)) l = e.LastFrame();
  }
  return ClampToInt(l);
}

int MovieBuilder::EvaluateAnimateProperty(const std::string& name, int p, int w, bool isFirst) {
  TopLevelSprite& t = FindTopLevelSprite(name);
  if (!indexValid_) BuildIndex();
  return Evaluate(t, IndexOf(name), p, w, isFirst);
}

namespace {

// The value of a property at frame w by the first of its records that covers
// the frame; current is its value before, and takes the record's result at
// the record's last frame. Without such a record the value stays current.
template <class Records>
int FollowRecords(const Records& records, int w, int& current) {
  const typename Records::value_type* R = nullptr;
  for (const auto& a : records) {
    if (a.startFrame <= w && w <= a.LastFrame()) {
      R = &a;
      break;
    }
  }
  if (!R) return current;

  // A record of duration 0 covers its one frame, which is also its last: EndValue.
  const int64_t d = R->Duration == 0
                        ? int64_t{R->EndValue} - R->StartValue
                        : (int64_t{R->EndValue} - R->StartValue) * (int64_t{w} - R->startFrame) /
                              R->Duration;
  int64_t v = R->StartValue + d;
  if (R->Relative) v += current;
  const int result = ClampToInt(v);
  if (w == R->LastFrame()) current = result;
  return result;
}

}  // namespace

int MovieBuilder::Evaluate(TopLevelSprite& t, const RecordIndex* idx, int p, int w,
                           bool isFirst) {
  if (p < 1 || p > 9) return 0;
  if (isFirst) t.current[p] = t.BaseValue(p);
  if (!idx) return t.current[p];
  return FollowRecords(idx->byProperty[p], w, t.current[p]);
}

// ---- the timeline pass ----------------------------------------------------------------

void MovieBuilder::RunEffectGenerator(int w, const EffectRecord& effect) {
  switch (std::abs(static_cast<int64_t>(effect.EffectID))) {
    case 1: GenerateWipeFrames(w, effect); break;
    case 3: GenerateShapeRevealFrames(w, effect); break;
    case 4: GenerateStripsFrames(w, effect); break;
    case 5: GenerateSplitFrames(w, effect); break;
    case 6: GeneratePeekFrames(w, effect); break;
    default: break;
  }
}

std::vector<ByteStream> MovieBuilder::BuildTimeline(int L) {
  BuildIndex();
  // 1. Every effect names a top-level sprite, which is then shown through its holder.
  for (const auto& e : effects_) FindTopLevelSprite(e.ObjectName).effect = true;

  // 2. The frames covered.
  int64_t C = 0;
  for (const auto& a : animates_) C = std::max(C, a.LastFrame());
  for (const auto& e : effects_) C = std::max(C, e.LastFrame());
  for (const auto& s : scripts_) {
    if (s.frame > C) C = int64_t{s.frame} + 1;
  }
  std::vector<ByteStream> blocks;
  if (L < 0) return blocks;
  const int64_t last = std::min<int64_t>(L, C);
  blocks.reserve(static_cast<size_t>(last + 1));

  // Per sprite: its frame span, its records and the record that keeps its
  // current values (the first sprite of that name).
  struct Resolved {
    int first, last;
    const RecordIndex* records;
    TopLevelSprite* store;
    std::vector<uint8_t> covered;  // frames in which a record may change a value
    std::vector<int> animated;     // the properties that have records
  };
  std::vector<Resolved> resolved;
  resolved.reserve(topLevel_.size());
  for (auto& t : topLevel_) {
    Resolved r{SpriteFirstFrame(t.name), SpriteLastFrame(t.name), IndexOf(t.name),
               &FindTopLevelSprite(t.name), {}, {}};
    if (r.records) {
      r.covered.assign(static_cast<size_t>(std::max<int64_t>(0, std::min<int64_t>(r.last, last) + 1)),
                       false);
      for (int p = 1; p <= 9; ++p) {
        if (!r.records->byProperty[p].empty()) r.animated.push_back(p);
        for (const Step& a : r.records->byProperty[p]) {
          const int64_t from = std::max<int64_t>(a.startFrame, 0);
          const int64_t to = std::min<int64_t>(a.LastFrame(), int64_t(r.covered.size()) - 1);
          for (int64_t f = from; f <= to; ++f) r.covered[static_cast<size_t>(f)] = true;
        }
      }
    }
    resolved.push_back(std::move(r));
  }

  for (int w = 0; w <= last; ++w) {
    const bool isLast = w == L;
    for (const auto& e : effects_) {
      if (e.startFrame <= w) RunEffectGenerator(w, e);
    }
    // A frame is about as long as the one before it.
    ByteStream block;
    block.reserve(blocks.empty() ? 256 : blocks.back().size() + 64);
    for (size_t k = 0; k < topLevel_.size(); ++k) {
      TopLevelSprite& T = topLevel_[k];
      const Resolved& R = resolved[k];
      const int F = R.first, E = R.last;
      const bool isFirst = w == F;
      if (w < F || w > L) continue;
      // Past its records a sprite without an effect is never placed again.
      if (!T.effect && int64_t{w} > int64_t{E} + 1) continue;

      std::array<int, 10> now = T.current;
      bool changed = false;
      // Where no record covers the frame the values stay as they are; a second
      // sprite of the same name compares its own values and takes the long way.
      const bool quiet = !isFirst && R.store == &T &&
                         (static_cast<size_t>(w) >= R.covered.size() || !R.covered[static_cast<size_t>(w)]);
      if (!quiet) {
        const std::array<int, 10> before = now;
        TopLevelSprite& S = *R.store;
        if (isFirst) {
          for (int p = 1; p <= 9; ++p) S.current[p] = S.BaseValue(p);
        }
        // A property without records keeps its value; the others follow their records.
        for (int p = 1; p <= 9; ++p) now[p] = S.current[p];
        for (int p : R.animated) now[p] = FollowRecords(R.records->byProperty[p], w, S.current[p]);
        changed = now != before;
      }
      T.holdCount = changed ? 0 : T.holdCount + 1;

      if (int64_t{w} <= int64_t{E} + 1 && !(!isFirst && !changed && T.holdCount >= 2)) {
        const SwfMatrix m(now[kPropScaleX] * (1.0 / 255), now[kPropScaleY] * (1.0 / 255),
                          now[kPropRotation], now[kPropX], now[kPropY]);
        SwfColorTransform cx;
        const int a = now[kPropAlpha], r = now[kPropRed], g = now[kPropGreen], b = now[kPropBlue];
        cx.hasAddTerms = cx.hasMultTerms = a != -1 || r != -1 || g != -1 || b != -1;
        auto term = [](int v, int16_t& mult, int16_t& add) {
          mult = v == -1 ? 255 : 0;
          add = v == -1 ? 0 : ColorTerm(v);
        };
        term(r, cx.multTerms.red, cx.addTerms.red);
        term(g, cx.multTerms.green, cx.addTerms.green);
        term(b, cx.multTerms.blue, cx.addTerms.blue);
        if (T.effect || a == -1) {
          term(a, cx.multTerms.alpha, cx.addTerms.alpha);
        } else {
          cx.multTerms.alpha = ColorTerm(a);
          cx.addTerms.alpha = 0;
        }
        if (T.effect) {
          auto inner = std::make_unique<PlaceObject2>(1, T.characterId, m, cx);
          inner->move = !isFirst;
          T.holder->AddTag(KeepPlacedTag(std::move(inner)));
          if (isFirst) {
            PlaceObject2 holder(T.depth, T.holder->characterId);
            holder.SetName(ToAnsi(T.name));
            holder.Write(block);
          }
        } else {
          PlaceObject2 place(T.depth, T.characterId, m, cx);
          place.move = !isFirst;
          place.Write(block);
        }
      }
      if (T.effect) {
        if (int64_t{w} == int64_t{E} + 2 || isLast) {
          WriteScriptDoAction(block, StopScriptOfHolder(T));
        }
        T.holder->AddTag(&showFrame_);
      }
    }
    ShowFrame().Write(block);
    blocks.push_back(std::move(block));
  }
  return blocks;
}

// ---- script names ----------------------------------------------------------------------

bool IsScriptIdentifier(const std::string& s) {
  if (s.empty()) return false;
  auto letter = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
  };
  if (!letter(s[0])) return false;
  for (char c : s) {
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  }
  // Keywords, built-in functions and properties, and the names the generated
  // scripts use themselves (the seek function's parameters, the alias).
  static const char* const kReserved[] = {
      "add", "and", "break", "call", "case", "catch", "chr", "class", "continue", "default",
      "delete", "do", "duplicateMovieClip", "else", "eq", "eval", "extends", "false", "finally",
      "for", "frame", "fscommand", "function", "ge", "getProperty", "getTimer", "getURL",
      "getVersion", "gotoAndPlay", "gotoAndStop", "gotoFrame", "gt", "if", "ifFrameLoaded",
      "implements", "import", "in", "instanceof", "int", "interface", "le", "length",
      "loadMovie", "loadMovieNum", "loadVariables", "loadVariablesNum", "lt", "mbchr",
      "mblength", "mbord", "mbsubstring", "ne", "new", "newline", "nextFrame", "nextScene",
      "not", "null", "on", "onClipEvent", "or", "ord", "play", "playerSeek", "playerStop",
      "plxTimeline", "prevFrame", "prevScene", "print", "random", "removeMovieClip", "return",
      "set", "setProperty", "setTarget", "spriteStop", "startDrag", "stop", "stopAllSounds",
      "stopDrag", "substring", "super", "switch", "targetPath", "tellTarget", "this", "throw",
      "toggleHighQuality", "trace", "true", "try", "typeof", "undefined", "unloadMovie",
      "unloadMovieNum", "var", "void", "while", "with", "_global", "_parent", "_root", "NaN",
      "Infinity"};
  // Names are looked up without regard to case in version 5 movies, so "Frame"
  // would find the seek function's parameter: compare without case.
  for (const char* r : kReserved) {
    if (plx::EqualsNoCase(s, r)) return false;
  }
  return !plx::StartsWithNoCase(s, "_level");
}

std::string ScriptStringLiteral(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          static const char* const kHex = "0123456789ABCDEF";
          out += "\\x";
          out += kHex[(c >> 4) & 0xF];
          out += kHex[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += "\"";
  return out;
}

// ---- the COM class -----------------------------------------------------------------------

HRESULT ConversionModule::Fail(const std::string& text) noexcept {
  try {
    lastError_ = text;
    TraceWriter("ConversionModule", text);
  } catch (...) {
    // Keeping the text failed (no memory); the result still says S_FALSE.
  }
  return S_FALSE;
}

HRESULT ConversionModule::SetImageOversizePercent(int value) {
  builder_.SetOversizePercent(value);
  return S_OK;
}

HRESULT ConversionModule::SetJpegQualityFactor(int value) {
  builder_.SetJpegQuality(value);
  return S_OK;
}

HRESULT ConversionModule::OpenSwf(const std::string& filename, int width, int height,
                                  double frameRate, int32_t compress) {
  return Run([&] { builder_.OpenSwf(filename, width, height, frameRate, compress); });
}

HRESULT ConversionModule::CloseSwf() {
  return Run([&] { builder_.CloseSwf(); });
}

HRESULT ConversionModule::BeginSprite(const std::string& name, int x, int y, int width,
                                      int height, int depth, int rotate) {
  return Run([&] { builder_.BeginSprite(name, x, y, width, height, depth, rotate); });
}

HRESULT ConversionModule::EndSprite() {
  return Run([&] { builder_.EndSprite(); });
}

HRESULT ConversionModule::SetTimelineAudio(int startFrame, const std::string& filePath,
                                           int32_t loop) {
  return Run([&] { builder_.SetTimelineAudio(startFrame, filePath, loop); });
}

HRESULT ConversionModule::Animate(const std::string& ObjectName, int Property, int StartValue,
                                  int EndValue, int startFrame, int Duration, int32_t Relative) {
  return Run([&] {
    builder_.Animate(ObjectName, Property, StartValue, EndValue, startFrame, Duration, Relative);
  });
}

HRESULT ConversionModule::AddEffect(const std::string& ObjectName, int EffectID, int EffectParam,
                                    int startFrame, int Duration, int x, int y) {
  return Run([&] { builder_.AddEffect(ObjectName, EffectID, EffectParam, startFrame, Duration, x, y); });
}

HRESULT ConversionModule::AddTimelineScript(int frame, const std::string& script) {
  return Run([&] { builder_.AddTimelineScript(frame, script); });
}

HRESULT ConversionModule::GetLastError(std::string* error) {
  if (error == nullptr) return E_POINTER;
  try {
    *error = lastError_;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

std::shared_ptr<IConversionModule> CreateConversionModule() {
  return std::make_shared<ConversionModule>();
}

namespace {
// The class is registered while the library is loaded, under both ProgIDs.
const plx::ClassRegistrar kRegistered{registration::kVersionIndependentProgId,
                                      registration::kClsid,
                                      [] { return std::make_shared<ConversionModule>(); }};
const plx::ClassRegistrar kRegisteredVersion{registration::kProgId, "",
                                             [] { return std::make_shared<ConversionModule>(); }};
}  // namespace

}  // namespace rendivex
