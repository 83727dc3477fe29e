/*
 * Serializes a button into a side buffer, records before actions, and hands the finished body to
 * WriteTag.
 */
#include "swfwriter/media/button.h"

namespace rendivex {

void ButtonRecord::Write(ByteStream& out) const {
  // A zero byte ends the record list, so a record needs at least one state.
  PutU8(out, states & 0x0F);
  PutU16(out, characterId);
  PutU16(out, depth);
  matrix.Write(out);
}

DefineButton::DefineButton() : characterId(NextCharacterId()) {}

void DefineButton::Write(ByteStream& out) {
  ByteStream body;
  PutU16(body, characterId);
  for (const ButtonRecord& r : records) r.Write(body);
  PutU8(body, 0);
  for (const ByteStream& block : actionBlocks) PutBytes(body, block);
  PutU8(body, 0);
  WriteTag(out, kTagDefineButton, body);
}

}  // namespace rendivex
