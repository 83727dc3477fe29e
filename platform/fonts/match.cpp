/*
 * Turns a face name and style into an installed font file by asking fontconfig, and remembers each
 * answer. Both public functions go to one shared Matcher: MatchFace takes fontconfig's best match,
 * while MatchFaceFor walks its sorted substitutes until one covers the character. Both build their
 * query with the same Pattern and read the result with the same Describe. One mutex covers the
 * caches and the fontconfig calls made while matching.
 */
#include "platform/fonts/match.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include "platform/base/text.h"

namespace plx::fonts {

namespace {

// Faces decks name most that no free system carries, and the free faces made
// with their metrics: text set in them wraps and fits as where the deck was
// made. Asked for first; without them installed the name is matched as given.
struct MetricTwin {
  std::string_view name, twin;
};
// Names are compared whole, without regard to case, so the Light face needs a row of its own. The
// twins must stay string literals: MetricTwinOf hands out their data as a C string, which needs
// the closing zero.
constexpr std::array<MetricTwin, 3> kMetricTwins = {{
    {"Calibri", "Carlito"},
    {"Calibri Light", "Carlito"},
    {"Cambria", "Caladea"},
}};

const char* MetricTwinOf(std::string_view name) {
  for (const MetricTwin& t : kMetricTwins)
    if (plx::EqualsNoCase(name, t.name)) return t.twin.data();
  return nullptr;
}

class Matcher {
 public:
  // Built on the first call, and only once even when threads race for it. The environment
  // fontconfig reads its configuration from must therefore be set before that call.
  static Matcher& Get() {
    static Matcher instance;
    return instance;
  }

  FaceMatch Match(std::string_view name, int weight, bool italic) {
    std::lock_guard lock(mutex_);
    auto key = std::make_tuple(std::string(name), weight, italic);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    FaceMatch match = Ask(std::get<0>(key), weight, italic);
    // The key is moved only here, after Ask has read the name out of it. An empty match is kept
    // too, so a failed lookup is not repeated.
    cache_.emplace(std::move(key), match);
    return match;
  }

 private:
  // A configuration of our own, so that no other user of fontconfig in the
  // process is touched when ours is released.
  Matcher() : config_(FcInitLoadConfigAndFonts()) {}
  ~Matcher() {
    // The sorted sets are released before the configuration they came from; a set is null where
    // sorting gave nothing.
    for (auto& [key, set] : sorted_)
      if (set) FcFontSetDestroy(set);
    if (config_) FcConfigDestroy(config_);
  }

 public:
  FaceMatch MatchFor(std::string_view name, int weight, bool italic, char32_t c) {
    std::lock_guard lock(mutex_);
    auto key = std::make_tuple(std::string(name), weight, italic);
    auto& answers = covering_[key];
    if (auto it = answers.find(c); it != answers.end()) return it->second;
    FaceMatch match;
    // Sorted takes no lock itself and relies on the one held here, since the mutex cannot be
    // locked twice by one thread. The set stays owned by sorted_ and is not destroyed after use.
    if (FcFontSet* set = Sorted(key)) {
      for (int i = 0; i < set->nfont; ++i) {
        FcCharSet* chars = nullptr;
        if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch ||
            !FcCharSetHasChar(chars, c))
          continue;
        match = Describe(set->fonts[i]);
        break;
      }
    }
    answers.emplace(c, match);
    return match;
  }

 private:
  // fontconfig's substitutes for a name and style, best first (kept).
  FcFontSet* Sorted(const std::tuple<std::string, int, bool>& key) {
    if (auto it = sorted_.find(key); it != sorted_.end()) return it->second;
    FcFontSet* set = nullptr;
    if (config_) {
      FcPattern* pattern = Pattern(std::get<0>(key), std::get<1>(key), std::get<2>(key));
      FcResult result = FcResultNoMatch;
      // FcFalse leaves the list untrimmed, so faces that add no new characters stay in it.
      set = FcFontSort(config_, pattern, FcFalse, nullptr, &result);
      FcPatternDestroy(pattern);
    }
    sorted_.emplace(key, set);
    return set;
  }

  FcPattern* Pattern(const std::string& name, int weight, bool italic) const {
    FcPattern* pattern = FcPatternCreate();
    // Families added earlier are preferred, so the twin goes in before the name itself: Calibri
    // asks for Carlito, then Calibri. The caller destroys the returned pattern.
    if (const char* twin = MetricTwinOf(name))
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(twin));
    if (!name.empty())
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
  }

  static FaceMatch Describe(FcPattern* found) {
    // The strings read below belong to the pattern; copying them into the match lets Ask destroy
    // the pattern afterwards. A property that is absent leaves its default.
    FaceMatch match;
    FcChar8* value = nullptr;
    if (FcPatternGetString(found, FC_FILE, 0, &value) == FcResultMatch)
      match.file = reinterpret_cast<const char*>(value);
    if (FcPatternGetString(found, FC_FAMILY, 0, &value) == FcResultMatch)
      match.family = reinterpret_cast<const char*>(value);
    FcPatternGetInteger(found, FC_INDEX, 0, &match.index);
    return match;
  }

  FaceMatch Ask(const std::string& name, int weight, bool italic) const {
    FaceMatch match;
    if (!config_) return match;
    FcPattern* pattern = Pattern(name, weight, italic);
    FcResult result = FcResultNoMatch;
    if (FcPattern* found = FcFontMatch(config_, pattern, &result)) {
      match = Describe(found);
      FcPatternDestroy(found);
    }
    FcPatternDestroy(pattern);
    return match;
  }

  std::mutex mutex_;
  FcConfig* config_ = nullptr;
  std::map<std::tuple<std::string, int, bool>, FaceMatch, std::less<>> cache_;
  std::map<std::tuple<std::string, int, bool>, FcFontSet*> sorted_;
  // Kept apart from cache_, since the answer for one name and style differs from character to
  // character.
  std::map<std::tuple<std::string, int, bool>, std::unordered_map<char32_t, FaceMatch>> covering_;
};

}  // namespace

FaceMatch MatchFaceFor(std::string_view name, int weight, bool italic, char32_t c) {
  return Matcher::Get().MatchFor(name, weight, italic, c);
}

FaceMatch MatchFace(std::string_view name, int weight, bool italic) {
  return Matcher::Get().Match(name, weight, italic);
}

}  // namespace plx::fonts
