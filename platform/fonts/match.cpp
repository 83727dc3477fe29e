#include "platform/fonts/match.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>
#include <tuple>

namespace plx::fonts {

namespace {

class Matcher {
 public:
  static Matcher& Get() {
    static Matcher instance;
    return instance;
  }

  FaceMatch Match(std::string_view name, int weight, bool italic) {
    std::lock_guard lock(mutex_);
    auto key = std::make_tuple(std::string(name), weight, italic);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    FaceMatch match = Ask(std::get<0>(key), weight, italic);
    cache_.emplace(std::move(key), match);
    return match;
  }

 private:
  // A configuration of our own, so that no other user of fontconfig in the
  // process is touched when ours is released.
  Matcher() : config_(FcInitLoadConfigAndFonts()) {}
  ~Matcher() {
    if (config_) FcConfigDestroy(config_);
  }

  FaceMatch Ask(const std::string& name, int weight, bool italic) const {
    FaceMatch match;
    if (!config_) return match;
    FcPattern* pattern = FcPatternCreate();
    if (!name.empty())
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* found = FcFontMatch(config_, pattern, &result)) {
      FcChar8* value = nullptr;
      if (FcPatternGetString(found, FC_FILE, 0, &value) == FcResultMatch)
        match.file = reinterpret_cast<const char*>(value);
      if (FcPatternGetString(found, FC_FAMILY, 0, &value) == FcResultMatch)
        match.family = reinterpret_cast<const char*>(value);
      FcPatternGetInteger(found, FC_INDEX, 0, &match.index);
      FcPatternDestroy(found);
    }
    FcPatternDestroy(pattern);
    return match;
  }

  std::mutex mutex_;
  FcConfig* config_ = nullptr;
  std::map<std::tuple<std::string, int, bool>, FaceMatch, std::less<>> cache_;
};

}  // namespace

FaceMatch MatchFace(std::string_view name, int weight, bool italic) {
  return Matcher::Get().Match(name, weight, italic);
}

}  // namespace plx::fonts
