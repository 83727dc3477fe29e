/*
 * Chooses the wording of menu items and settles their access keys. MenuText swaps a built-in text
 * for the one the resource library holds under its id; UniqueAccessKeys takes a whole list of
 * texts and edits it in place. A library text can bring its own "&", so the keys have to be
 * settled after the wording. Nothing is kept between calls.
 */
#include "apps/plexivo-desktop/menu_texts.h"

#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string_view>

namespace desktop {
namespace {

using namespace localres;

// The built-in texts of the items the library carries, with its ids.
const std::map<std::string_view, std::int16_t> kLibraryIds = {
    {"&Record Narration...", kRecordNarration},
    {"Pre&view Show...", kPreviewShow},
    {"&Publish...", kPublish},
    {"Edit &Timings...", kEditTimings},
    {"Slide &Properties...", kSlideProperties},
    {"Add &Interactions...", kAddInteractions},
    {"Insert &Web Object...", kInsertWebObject},
    {"Insert &Flash Movie...", kInsertFlashMovie},
    {"Import &Audio...", kImportAudio},
    {"&Options...", kOptions},
    {"&Help", kHelp},
    {"&About", kAbout},
};

// Where the access key's "&" stands, if the text has one.
std::optional<std::size_t> KeyMark(const std::string& text) {
  // Stopping one short of the end means a trailing "&" is no mark, so a caller may read the
  // character after the mark. In "A && &B" the pair is skipped and the result is 5.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return i;
  }
  return std::nullopt;
}

// The casts are needed because tolower and isalnum are undefined for negative char values.
char Folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
bool IsKeyLetter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::string MenuText(IResourceClass* resources, const std::string& builtIn) {
  // The match is exact, "&" and dots included: a built-in text changed without its table entry is
  // no longer looked up in the library.
  const auto found = kLibraryIds.find(builtIn);
  if (resources == nullptr || found == kLibraryIds.end()) return builtIn;
  std::int16_t id = found->second;
  std::string text = resources->GetTessalyString(id);
  return text.empty() ? builtIn : text;
}

void UniqueAccessKeys(std::vector<std::string>& texts) {
  std::set<char> taken;
  // The texts with a key first, in their order; then those without one.
  std::vector<std::string*> keyed, keyless;
  // The pointers refer into texts, which must not grow or shrink while they are in use.
  for (std::string& text : texts) (KeyMark(text) ? keyed : keyless).push_back(&text);
  keyed.insert(keyed.end(), keyless.begin(), keyless.end());
  for (std::string* item : keyed) {
    std::string& text = *item;
    std::optional<std::size_t> mark = KeyMark(text);
    if (mark) {
      if (taken.insert(Folded(text[*mark + 1])).second) continue;
      // With the mark gone, its index points at the old key letter. If P is taken, "&Publish"
      // becomes "Publish" with mark 0 and ends as "P&ublish".
      text.erase(*mark, 1);
    } else {
      mark = 0;  // no key yet: the first free letter
    }
    // Letters that stand for themselves ("&&" marks none).
    std::vector<std::size_t> letters;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') {
        ++i;
        continue;
      }
      if (IsKeyLetter(text[i])) letters.push_back(i);
    }
    std::optional<std::size_t> chosen;
    for (int pass = 0; pass < 2 && !chosen; ++pass) {
      for (std::size_t i : letters) {
        // Pass 0 takes letters from the mark onward, pass 1 those before it. "Sa&ve" with v and e
        // taken finds nothing in pass 0 and becomes "&Save" in pass 1.
        if ((pass == 0) != (i >= *mark)) continue;
        if (taken.count(Folded(text[i])) == 0) {
          chosen = i;
          break;
        }
      }
    }
    if (!chosen) continue;
    // Recorded before the insertion, after which this index would hold the "&".
    taken.insert(Folded(text[*chosen]));
    text.insert(*chosen, 1, '&');
  }
}

}  // namespace desktop
