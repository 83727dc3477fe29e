#pragma once
// Code generator: syntax tree to SWF action records.

#include <cstdint>
#include <vector>

#include "swfwriter/ascompiler/syntax.h"

namespace ascompiler {

// Largest byte count of one action record, and so of one compiled script.
constexpr size_t kMaxScriptBytes = 65535;

// Compiles the tree for SWF `version` (4: the Flash 4 subset; 5 and above: SWF 5
// actions) into `out` (replaced). Throws CompileError.
void Generate(int version, const Node* program, std::vector<uint8_t>& out);

}  // namespace ascompiler
