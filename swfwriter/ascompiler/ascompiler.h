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

// Compiles `text` for SWF `version` and appends the action records, without
// the closing end-of-actions byte, to `out`. On a compile error nothing is
// appended, `diag` (when given) says why and where, and the result is false.
//
// The version chooses the actions and the text encoding:
//   4        the Flash 4 subset (SWF 4 actions only), names and strings in Windows-1252;
//   5        SWF 5 actions, names and strings in Windows-1252 (what the system writes);
//   6 and up SWF 5 actions, names and strings in UTF-8, the text of SWF 6+ movies.
// Versions below 4 fail. The text is UTF-8 (a byte that is not valid UTF-8 is
// taken as a Windows-1252 character); in Windows-1252 output a character the
// code page lacks becomes "?".
// The compiled script is at most 65535 bytes, one action record.
bool CompileActionScript(int version, std::string_view text, std::vector<uint8_t>& out,
                         Diagnostic* diag = nullptr);

}  // namespace ascompiler
