#include "swfwriter/ascompiler/ascompiler.h"

namespace ascompiler {

// Placeholder until the compiler lands: compiles nothing.
bool CompileActionScript(int, std::string_view, std::vector<uint8_t>&, Diagnostic* diag) {
  if (diag) *diag = Diagnostic{0, 0, "the ActionScript compiler is not built yet"};
  return false;
}

}  // namespace ascompiler
