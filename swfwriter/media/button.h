#pragma once
// Buttons: DefineButton with its button records and compiled actions.

#include <cstdint>
#include <vector>

#include "swfwriter/model/format.h"

namespace rendivex {

// One character of a button and the states it shows in.
struct ButtonRecord {
  enum State : uint8_t { kUp = 0x01, kOver = 0x02, kDown = 0x04, kHitTest = 0x08 };
  uint8_t states = kHitTest;
  uint16_t characterId = 0;
  uint16_t depth = 0;
  SwfMatrix matrix;
  // Flags, character id, depth and matrix (the DefineButton form: no colour transform).
  void Write(ByteStream& out) const;
};

// DefineButton (code 7).
class DefineButton : public SwfTag {
 public:
  DefineButton();  // takes the next character id
  // Id, the records, CharacterEndFlag, the action blocks, ActionEndFlag.
  void Write(ByteStream& out) override;

  uint16_t characterId;
  std::vector<ButtonRecord> records;
  std::vector<ByteStream> actionBlocks;  // compiled actions without their end byte
};

}  // namespace rendivex
