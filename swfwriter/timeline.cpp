// The records of the timeline (Animate, AddEffect, AddTimelineScript, the
// timeline audio), the property evaluation, the per-frame timeline pass, and
// the names the generated scripts give the sprites.

#include <algorithm>
#include <cmath>

#include "platform/base/text.h"
#include "swfwriter/conversion_module.h"

namespace rendivex {

namespace {

// Colour-transform terms must fit the 4-bit field width (15 bits each).
constexpr int kMaxColorTerm = 16383;

int16_t ColorTerm(int v) {
  return static_cast<int16_t>(std::clamp(v, -kMaxColorTerm - 1, kMaxColorTerm));
}

}  // namespace

// ---- records --------------------------------------------------------------------------

void MovieBuilder::Animate(const AnimateRecord& record) {
  RequireOpenMovie("Animate");
  indexValid_ = false;
  animates_.push_back(record);
}

void MovieBuilder::AddEffect(const EffectRecord& record) {
  RequireOpenMovie("AddEffect");
  indexValid_ = false;
  effects_.push_back(record);
  if (record.EffectID < 0) {
    const int end = ClampToInt(record.LastFrame());
    animates_.push_back({record.ObjectName, kPropX, 50000, 50000, end, 1, false});
    animates_.push_back({record.ObjectName, kPropY, 50000, 50000, end, 1, false});
  }
}

void MovieBuilder::AddTimelineScript(int frame, const std::string& script) {
  RequireOpenMovie("AddTimelineScript");
  scripts_.push_back({frame, script});
}

void MovieBuilder::SetTimelineAudio(std::optional<TimelineAudioSpec> audio) {
  audio_ = std::move(audio);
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

// ---- property evaluation -------------------------------------------------------------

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
    bool placed = false;           // placed on its depth in an earlier frame
  };
  std::vector<Resolved> resolved;
  resolved.reserve(topLevel_.size());
  for (auto& t : topLevel_) {
    Resolved r{SpriteFirstFrame(t.name), SpriteLastFrame(t.name), IndexOf(t.name),
               &FindTopLevelSprite(t.name), {}, {}, false};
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
      Resolved& R = resolved[k];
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

      // The first placement puts the sprite on its empty depth; later ones move
      // it. A sprite without records, or whose records start before the movie,
      // is first placed in a frame other than its first record's.
      const bool firstPlacement = !R.placed;
      if (int64_t{w} <= int64_t{E} + 1 && !(!firstPlacement && !changed && T.holdCount >= 2)) {
        R.placed = true;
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
          inner->move = !firstPlacement;
          T.holder->AddTag(KeepPlacedTag(std::move(inner)));
          if (firstPlacement) {
            PlaceObject2 holder(T.depth, T.holder->characterId);
            holder.SetName(ToAnsi(T.name));
            holder.Write(block);
          }
        } else {
          PlaceObject2 place(T.depth, T.characterId, m, cx);
          place.move = !firstPlacement;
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

// The holder is looked up on the movie's timeline by its name as a string, so
// that no name is read as anything else (a name in a path string would lose a
// leading "t", "n", "r", "b" or "f" to an escape).
std::string MovieBuilder::StopScriptOfHolder(const TopLevelSprite& t) const {
  return "this[" + ScriptStringLiteral(t.name) + "].stop();";
}

std::string ScriptAddress(const std::string& name) {
  return IsScriptIdentifier(name)
             ? name
             : std::string(kTimelineAlias) + "[" + ScriptStringLiteral(name) + "]";
}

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

}  // namespace rendivex
