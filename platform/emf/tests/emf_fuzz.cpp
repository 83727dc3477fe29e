#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/emf/emf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto picture =
      plx::emf::DecodeEmf(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!picture && picture.Reason().empty()) __builtin_trap();
  if (picture && picture->rgba.size() !=
                     static_cast<std::size_t>(picture->width) * picture->height * 4)
    __builtin_trap();
  return 0;
}
