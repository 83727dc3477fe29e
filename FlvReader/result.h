// Result codes of the reader's methods. Stand-in until the class registry's
// own definitions are available to this library.
#pragma once

#include <cstdint>

namespace vidsift {

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;

}  // namespace vidsift
