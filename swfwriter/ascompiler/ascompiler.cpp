/*
 * Parses script text in the encoding its SWF version calls for, generates action code from the
 * tree, and turns errors thrown on the way into a Diagnostic and a false result.
 */
#include "swfwriter/ascompiler/ascompiler.h"

#include <new>

#include "swfwriter/ascompiler/codegen.h"
#include "swfwriter/ascompiler/syntax.h"

namespace ascompiler {

bool CompileActionScript(int version, std::string_view text, std::vector<uint8_t>& out, Diagnostic* diag) {
  Diagnostic d;
  try {
    if (version < 4) {
      d.message = "SWF version " + std::to_string(version) + " has no ActionScript; use 4 or above";
    } else {
      Tree tree;
      Parse(text, EncodingOf(version), tree);
      // The code is generated into its own buffer and appended once its size is known to fit, so a
      // failure leaves `out` as it was.
      std::vector<uint8_t> code;
      Generate(version, tree.root, code);
      if (code.size() > kMaxScriptBytes) {
        d.message = "the script compiles to " + std::to_string(code.size()) +
                    " bytes; one action record holds at most 65535";
      } else {
        out.insert(out.end(), code.begin(), code.end());
        return true;
      }
    }
  } catch (const CompileError& e) {
    d = Diagnostic{e.line, e.column, e.message};
  } catch (const std::bad_alloc&) {
    d = Diagnostic{0, 0, "out of memory while compiling the script"};
  }
  if (diag) *diag = std::move(d);
  return false;
}

}  // namespace ascompiler
