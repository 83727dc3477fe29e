// The texts of the "Tessaly Plexivo" menu: the items the localisation
// library names take its text (a translated library translates them), the
// others keep the program's own; no two items share an access key.
#pragma once

#include <string>
#include <vector>

#include "localres/resource_class.h"

namespace desktop {

// The library's text for an item known by its built-in text, else that text.
std::string MenuText(localres::IResourceClass* resources, const std::string& builtIn);

// Moves every access key ("&x") that an earlier item already uses to the next
// letter of the same text that no item uses yet (after the old key first,
// then from the start); a text with no free letter loses its key. "&&" is a
// literal "&".
void UniqueAccessKeys(std::vector<std::string>& texts);

}  // namespace desktop
