// The slide's sprite table as the effects read and change it: every lookup
// finds the first row whose name equals the given one (case-sensitive).
// Positions and sizes come back rounded to whole numbers (halves to even); an
// unregistered name reads 0 (state "1") and setters leave the table alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/support/publish_state.h"

namespace tsy {

using SpriteTable = std::vector<SpriteRecord>;

int GetSpriteX(const SpriteTable& table, std::string_view name);
int GetSpriteCurrentX(const SpriteTable& table, std::string_view name);
int GetSpriteCurrentY(const SpriteTable& table, std::string_view name);
int GetSpriteWidth(const SpriteTable& table, std::string_view name);
void SetSpriteCurrentX(SpriteTable& table, std::string_view name, float value);
void SetSpriteCurrentY(SpriteTable& table, std::string_view name, float value);

// "1" on stage, "0" after an exit. Both trace their line ("SetSpriteState> 0
// name", "GetSpriteState> name") for a registered sprite only.
void SetSpriteState(SpriteTable& table, std::string_view name, std::string_view state);
std::string GetSpriteState(const SpriteTable& table, std::string_view name);

// Removes every element equal to value (case-sensitive).
void RemoveFromCollection(std::string_view value, std::vector<std::string>& list);

}  // namespace tsy
