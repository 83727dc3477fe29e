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

// Gives every item an access key ("&x") of its own: a key that an earlier
// item already uses moves to the next letter of the same text that no item
// uses yet (after the old key first, then from the start); then each text
// without a key takes its first letter that no item uses; a text with no free
// letter has none. "&&" is a literal "&".
void UniqueAccessKeys(std::vector<std::string>& texts);

}  // namespace desktop
