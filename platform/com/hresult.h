// Result codes of the system's public classes. A method returns S_OK when it
// did its work, S_FALSE when it failed in a way its contract reports (the text
// is kept for GetLastError), and an E_ code when the call itself failed.
#pragma once

#include <cstdint>

namespace plx {

using HRESULT = std::int32_t;

inline constexpr HRESULT MakeHResult(std::uint32_t bits) { return static_cast<HRESULT>(bits); }

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = MakeHResult(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = MakeHResult(0x80004002);
inline constexpr HRESULT E_POINTER = MakeHResult(0x80004003);
inline constexpr HRESULT E_ABORT = MakeHResult(0x80004004);
inline constexpr HRESULT E_FAIL = MakeHResult(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = MakeHResult(0x8000FFFF);
inline constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHResult(0x80040154);  // no such class
inline constexpr HRESULT CO_E_CLASSSTRING = MakeHResult(0x800401F3);     // malformed class id

// Errors a class raises to its caller: the object-error base plus its number.
inline constexpr HRESULT kObjectErrorBase = MakeHResult(0x80040000);
inline constexpr HRESULT ObjectError(std::int32_t number) { return kObjectErrorBase + number; }
// An error a class raises with a plain number (below 65536, e.g. 26001)
// reaches its caller as this code, as the classes' runtime passes them.
inline constexpr HRESULT PlainError(std::int32_t number) {
  return MakeHResult(0x800A0000u | static_cast<std::uint32_t>(number & 0xFFFF));
}

inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }

}  // namespace plx
