// Sprites and placement: the stack of open sprites, nested sprites placed in
// their parent at once, top-level sprites recorded for the timeline pass, and
// the lookups of top-level sprites and their records by name.

#include "swfwriter/conversion_module.h"

namespace rendivex {

const char* const kSpriteNotFound =
    "Sprite not found. The sprite\thas\tnot\tbeen defined, or it\tis not a top level sprite.";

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

// ---- sprites and placement -----------------------------------------------------------

void MovieBuilder::BeginSprite(const std::string& name, const SpriteBox& box) {
  RequireOpenMovie("BeginSprite");
  auto sprite = std::make_unique<DefineSprite>();
  // The raw pointer is taken before ownership moves to spritesOfTopLevel_; openSprites_ only
  // refers to sprites and must not outlive that list's contents.
  DefineSprite* s = sprite.get();
  if (!openSprites_.empty()) {
    // The parent can refer to the new sprite by its character id at once, although the definition
    // is written only when the top-level sprite ends.
    auto place = std::make_unique<PlaceObject2>(box.depth, s->characterId,
                                                SwfMatrix(1.0, 1.0, -box.rotate, box.x, box.y));
    place->SetName(ToAnsi(name));
    openSprites_.back()->AddTag(KeepPlacedTag(std::move(place)));
  } else {
    // One slot is enough, since a sprite begun while another is open is always nested. EndSprite
    // reads it back.
    pending_ = {name, box};
  }
  spritesOfTopLevel_.push_back(std::move(sprite));
  openSprites_.push_back(s);
}

void MovieBuilder::EndSprite() {
  RequireOpenMovie("EndSprite");
  if (openSprites_.empty()) throw ConversionException("EndSprite: no sprite is open");
  openSprites_.pop_back();
  // A nested sprite was placed when it began, so closing it needs no more than the pop.
  if (!openSprites_.empty()) return;

  TopLevelSprite t;
  t.name = pending_.name;
  t.baseRotation = -pending_.box.rotate;
  // The front entry is the top-level sprite: it was added while the stack was empty, and the list
  // is cleared after each top-level sprite.
  t.characterId = spritesOfTopLevel_.front()->characterId;
  t.depth = pending_.box.depth;
  t.x = pending_.box.x;
  t.y = pending_.box.y;
  t.width = pending_.box.width;
  t.height = pending_.box.height;
  // Every animated property starts from its resting value, so this must follow the position and
  // rotation set above.
  for (int p = 1; p <= 9; ++p) t.current[p] = t.BaseValue(p);
  t.holder = std::make_unique<DefineSprite>();
  t.holder->AddTag(&showFrame_);
  topLevel_.push_back(std::move(t));
  // From here on lookups scan the lists until BuildIndex runs again; the old index doesn't know
  // this sprite.
  indexValid_ = false;

  // Backwards order puts children before parents, because SWF needs a character defined before a
  // tag places it. If A holds B and B holds C, they are written C, B, A.
  for (auto it = spritesOfTopLevel_.rbegin(); it != spritesOfTopLevel_.rend(); ++it) {
    (*it)->Write(*body_);
  }
  spritesOfTopLevel_.clear();
}

void MovieBuilder::PlaceInOpenSprite(const std::string& name, int characterId,
                                     const Placement& at) {
  RequireOpenMovie("Placing an object");
  if (openSprites_.empty()) {
    throw ConversionException("No sprite is open: the object \"" + name +
                              "\" is defined but not placed (call BeginSprite first)");
  }
  SwfMatrix m = SwfMatrix::Translation(at.x, at.y);
  // A scale of 0 counts as "not given" and, like 1, leaves the matrix a plain translation.
  if (at.scale != 0.0 && at.scale != 1.0) {
    m.hasScale = true;
    m.scaleX = m.scaleY = SwfFixed::FromDouble(at.scale);
  }
  auto place = std::make_unique<PlaceObject2>(at.depth, static_cast<uint16_t>(characterId), m);
  place->SetName(ToAnsi(name));
  openSprites_.back()->AddTag(KeepPlacedTag(std::move(place)));
}

// ---- lookups --------------------------------------------------------------------------

void MovieBuilder::BuildIndex() {
  indexValid_ = true;
  index_.clear();
  topLevelByName_.clear();
  // try_emplace keeps the first sprite of a repeated name, the same one the linear scan in
  // FindTopLevelSprite would return.
  for (size_t i = 0; i < topLevel_.size(); ++i) topLevelByName_.try_emplace(topLevel_[i].name, i);
  // -1 stands for "no frame yet". Records over frames 10 to 20 and 5 to 12 widen the range to 5 to
  // 20.
  auto widen = [](RecordIndex& r, int64_t first, int64_t last) {
    if (r.first == -1 || first < r.first) r.first = ClampToInt(first);
    if (r.last == -1 || last > r.last) r.last = ClampToInt(last);
  };
  for (const auto& a : animates_) {
    RecordIndex& r = index_[a.ObjectName];
    // A property outside 1 to 9 isn't listed, which keeps the array access in range, but the
    // record still widens the sprite's frame range below.
    if (a.Property >= 1 && a.Property <= 9) {
      r.byProperty[a.Property].push_back(
          {a.startFrame, a.Duration, a.StartValue, a.EndValue, a.Relative});
    }
    widen(r, a.startFrame, a.LastFrame());
  }
  for (const auto& e : effects_) widen(index_[e.ObjectName], e.startFrame, e.LastFrame());
}

// Returns null for a name without records. The pointer leads into index_, so it is good only until
// BuildIndex clears the map.
const MovieBuilder::RecordIndex* MovieBuilder::IndexOf(const std::string& name) const {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : &it->second;
}

TopLevelSprite& MovieBuilder::FindTopLevelSprite(const std::string& name) {
  // A valid index settles misses too, without a scan. The returned reference points into the
  // topLevel_ vector, so a later EndSprite may invalidate it.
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
  // The indexed answer reflects the records present at the last BuildIndex. Both paths return -1
  // for a sprite without records.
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

// Mirrors SpriteFirstFrame, but takes the largest LastFrame() over animations and effects.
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

}  // namespace rendivex
