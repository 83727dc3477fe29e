/*
 * Encodes the tags that place, remove and group characters and that close frames, sprites and the
 * movie. A sprite is a tag of tags: between its own fields and a closing End it calls Write on
 * each child in the order added. Placements write a field only when its flag is set.
 */
#include "swfwriter/model/display.h"

namespace rendivex {

void ShowFrame::Write(ByteStream& out) { TagHeader{kTagShowFrame, 0}.Write(out); }

void EndTag::Write(ByteStream& out) { TagHeader{kTagEnd, 0}.Write(out); }

DefineSprite::DefineSprite() : characterId(NextCharacterId()) {}

void DefineSprite::AddTag(SwfTag* tag) {
  // Frames are counted here, so a ShowFrame pushed straight into children would be missing from
  // frameCount.
  children.push_back(tag);
  if (tag->IsShowFrame()) ++frameCount;
}

void DefineSprite::Write(ByteStream& out) {
  // start is an offset rather than an iterator, because the children grow out and may reallocate
  // it.
  const size_t start = BeginTagBody(out);
  PutU16(out, characterId);
  PutU16(out, frameCount);
  for (SwfTag* child : children) child->Write(out);
  EndTag().Write(out);
  FinishTag(out, kTagDefineSprite, start);
}

PlaceObject::PlaceObject(uint16_t d, uint16_t id, const SwfMatrix& m)
    : characterId(id), depth(d), matrix(m) {}

void PlaceObject::Write(ByteStream& out) {
  ByteStream body;
  PutU16(body, characterId);
  PutU16(body, depth);
  matrix.Write(body);
  if (hasColorTransform) {
    colorTransform.SetVersion(1);
    colorTransform.Write(body);
  }
  WriteTag(out, kTagPlaceObject, body);
}

PlaceObject2::PlaceObject2(int32_t d, uint16_t id, const SwfMatrix& m)
    : hasMatrix(true), depth(d), characterId(id), matrix(m) {}

PlaceObject2::PlaceObject2(int32_t d, uint16_t id) : depth(d), characterId(id) {}

PlaceObject2::PlaceObject2(int32_t d, uint16_t id, const SwfMatrix& m,
                           const SwfColorTransform& cx)
    : hasMatrix(true), hasColorTransform(true), depth(d), characterId(id), matrix(m),
      colorTransform(cx) {}

void PlaceObject2::Write(ByteStream& out) {
  const size_t start = BeginTagBody(out);
  ByteStream& body = out;
  // A placement with matrix and character gives 0x06, and a name makes it 0x26. The fields below
  // must keep their order, since the flags tell a reader only which are present.
  PutU8(body, (hasClipDepth << 6) | (hasName << 5) | (hasRatio << 4) | (hasColorTransform << 3) |
                  (hasMatrix << 2) | (hasCharacter << 1) | static_cast<int>(move));
  PutU16(body, static_cast<uint32_t>(depth));
  if (hasCharacter) PutU16(body, characterId);
  if (hasMatrix) matrix.Write(body);
  if (hasColorTransform) {
    colorTransform.SetVersion(2);
    colorTransform.Write(body);
  }
  if (hasRatio) PutU16(body, ratio);
  if (hasName) PutString(body, name);
  if (hasClipDepth) PutU16(body, clipDepth);
  FinishTag(out, kTagPlaceObject2, start);
}

void RemoveObject2::Write(ByteStream& out) {
  ByteStream body;
  PutU16(body, depth);
  WriteTag(out, kTagRemoveObject2, body);
}

}  // namespace rendivex
