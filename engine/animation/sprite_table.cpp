/*
 * Finds a sprite's row by a linear scan over its name and reads or changes one field of it. The
 * number getters share one reader, which takes the field as a member pointer and rounds it; the
 * setters write straight into the found row. The caller owns the table, and nothing here adds or
 * removes a row.
 */
#include "engine/animation/sprite_table.h"

#include <algorithm>

#include "platform/base/numbers.h"
#include "platform/base/trace.h"

namespace tsy {

namespace {

// A const table yields a pointer to const, a mutable one a writable row. The pointer aims into the
// vector, so it must not be kept across an insertion.
template <class Table>
auto* Find(Table& table, std::string_view name) {
  auto it = std::find_if(table.begin(), table.end(),
                         [&](const SpriteRecord& row) { return row.name == name; });
  return it == table.end() ? nullptr : &*it;
}

template <class Field>
int Read(const SpriteTable& table, std::string_view name, Field field) {
  const SpriteRecord* row = Find(table, name);
  return row ? plx::CLng((*row).*field) : 0;
}

}  // namespace

int GetSpriteX(const SpriteTable& t, std::string_view n) { return Read(t, n, &SpriteRecord::x); }
int GetSpriteCurrentX(const SpriteTable& t, std::string_view n) {
  return Read(t, n, &SpriteRecord::currentX);
}
int GetSpriteCurrentY(const SpriteTable& t, std::string_view n) {
  return Read(t, n, &SpriteRecord::currentY);
}
int GetSpriteWidth(const SpriteTable& t, std::string_view n) {
  return Read(t, n, &SpriteRecord::width);
}

void SetSpriteCurrentX(SpriteTable& table, std::string_view name, float value) {
  if (SpriteRecord* row = Find(table, name)) row->currentX = value;
}

void SetSpriteCurrentY(SpriteTable& table, std::string_view name, float value) {
  if (SpriteRecord* row = Find(table, name)) row->currentY = value;
}

void SetSpriteState(SpriteTable& table, std::string_view name, std::string_view state) {
  SpriteRecord* row = Find(table, name);
  if (!row) return;
  // Only the exact text "0" means gone; anything else, even an empty text, counts as on stage.
  row->state = state == "0" ? 0 : 1;
  plx::Trace("SetSpriteState> " + std::string(state) + " " + std::string(name));
}

std::string GetSpriteState(const SpriteTable& table, std::string_view name) {
  const SpriteRecord* row = Find(table, name);
  if (!row) return "1";
  plx::Trace("GetSpriteState> " + std::string(name));
  return row->state == 0 ? "0" : "1";
}

void RemoveFromCollection(std::string_view value, std::vector<std::string>& list) {
  std::erase_if(list, [&](const std::string& e) { return e == value; });
}

}  // namespace tsy
