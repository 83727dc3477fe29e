#pragma once
// Display-list and sprite tags: DefineSprite, PlaceObject, PlaceObject2,
// RemoveObject2, ShowFrame and End.
//
// A DefineSprite refers to its child tags without owning them: whoever creates
// a tag keeps it alive (the movie builder keeps placements in its placed-tags
// list) until the sprite has been written.

#include <string>
#include <vector>

#include "swfwriter/model/format.h"

namespace rendivex {

class ShowFrame : public SwfTag {
 public:
  bool IsShowFrame() const override { return true; }
  void Write(ByteStream& out) override;  // 40 00
};

class EndTag : public SwfTag {
 public:
  void Write(ByteStream& out) override;  // 00 00
};

// DefineSprite (code 39): a movie clip with its own tag stream.
class DefineSprite : public SwfTag {
 public:
  DefineSprite();  // takes the next character id
  // Appends a child (not owned); a ShowFrame adds one to the frame count.
  void AddTag(SwfTag* tag);
  // Header (code 39), id, frame count, the children and a closing End.
  void Write(ByteStream& out) override;

  uint16_t characterId;
  uint16_t frameCount = 0;
  std::vector<SwfTag*> children;
};

// PlaceObject (code 4): id, depth, matrix (and a version-1 colour transform when set).
class PlaceObject : public SwfTag {
 public:
  PlaceObject(uint16_t depth, uint16_t characterId, const SwfMatrix& matrix);
  void Write(ByteStream& out) override;

  uint16_t characterId;
  uint16_t depth;
  SwfMatrix matrix;
  bool hasColorTransform = false;
  SwfColorTransform colorTransform;
};

// PlaceObject2 (code 26).
class PlaceObject2 : public SwfTag {
 public:
  PlaceObject2(int32_t depth, uint16_t characterId, const SwfMatrix& matrix);
  PlaceObject2(int32_t depth, uint16_t characterId);
  PlaceObject2(int32_t depth, uint16_t characterId, const SwfMatrix& matrix,
               const SwfColorTransform& cxform);

  void SetName(std::string ansiName) { name = std::move(ansiName), hasName = true; }
  void SetRatio(uint16_t r) { ratio = r, hasRatio = true; }
  void SetClipDepth(uint16_t d) { clipDepth = d, hasClipDepth = true; }
  // Flags byte (clip actions 0, clip depth, name, ratio, colour transform,
  // matrix, character, move), depth, then the fields that are present; the
  // colour transform is written with alpha terms.
  void Write(ByteStream& out) override;

  bool move = false;
  bool hasCharacter = true;
  bool hasMatrix = false;
  bool hasColorTransform = false;
  bool hasRatio = false;
  bool hasName = false;
  bool hasClipDepth = false;
  int32_t depth;  // written as 16 bits
  uint16_t characterId;
  SwfMatrix matrix;
  SwfColorTransform colorTransform;
  uint16_t ratio = 0;
  std::string name;  // single-byte text
  uint16_t clipDepth = 0;
};

// RemoveObject2 (code 28).
class RemoveObject2 : public SwfTag {
 public:
  explicit RemoveObject2(uint16_t d) : depth(d) {}
  void Write(ByteStream& out) override;
  uint16_t depth;
};

}  // namespace rendivex
