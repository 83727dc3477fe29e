#pragma once
// ActionScript compiler: turns ActionScript 1 source text into SWF action bytecode.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ascompiler {

struct Diagnostic {
  int line = 0;    // 1-based; 0 when not tied to a place in the text
  int column = 0;  // 1-based
  std::string message;
};

// Compiles `text` for SWF `version` (5, or 4 for the Flash 4 subset) and appends
// the action records, without the closing end-of-actions byte, to `out`.
// On a compile error nothing is appended, `diag` (when given) says why and
// where, and the result is false.
//
// The text is UTF-8 (a byte that is not valid UTF-8 is taken as a Windows-1252
// byte); names and strings reach the movie in Windows-1252, the code page of
// SWF 5 text. Versions above 5 get SWF 5 actions; versions below 4 fail.
// The compiled script is at most 65535 bytes, one action record.
bool CompileActionScript(int version, std::string_view text, std::vector<uint8_t>& out,
                         Diagnostic* diag = nullptr);

}  // namespace ascompiler
