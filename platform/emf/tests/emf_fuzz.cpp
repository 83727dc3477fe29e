#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/emf/emf.h"
#include "platform/emf/player.h"

// Cairo keeps the fonts of drawn text (its scaled-font caches, with
// fontconfig's and FreeType's objects) for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libcairo.so\nleak:libfontconfig.so\nleak:libfreetype.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto picture =
      plx::emf::DecodeEmf(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!picture && picture.Reason().empty()) __builtin_trap();
  if (picture && picture->rgba.size() !=
                     static_cast<std::size_t>(picture->width) * picture->height * 4)
    __builtin_trap();
  // The player draws any metafile at a small size.
  const auto played =
      plx::emf::PlayMetafile(std::string_view(reinterpret_cast<const char*>(data), size), 1, 64);
  if (played && played->rgba.size() != static_cast<std::size_t>(played->width) * played->height * 4)
    __builtin_trap();
  return 0;
}
