/*
 * Puts each escaped text between quotes in a one-line script, compiles it and searches the
 * bytecode for the string. The table thus checks both halves: the exact escaping, and the value
 * that comes out of compiling.
 */
#include "swfwriter/conversion_module.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/text.h"
#include "swfwriter/ascompiler/ascompiler.h"

namespace rendivex {
namespace {

struct EscapeCase {
  std::string text;
  std::string content;  // between the quotes
  std::string value;    // what the movie's string holds
};

TEST(ScriptStringTest, EscapedTextCompilesToTheSameOneString) {
  // Built by length, because a string made from a plain literal stops at its first NUL.
  const std::string nul(1, '\0');
  const EscapeCase cases[] = {
      {"plain", "plain", "plain"},
      {"say \"hi\"", "say \\\"hi\\\"", "say \"hi\""},
      {"it's", "it\\'s", "it's"},
      {"C:\\dir\\", "C:\\\\dir\\\\", "C:\\dir\\"},
      {"a\nb\r\tc", "a\\nb\\r\\tc", "a\nb\r\tc"},
      {"bell\x07", "bell\\x07", "bell\x07"},
      {"cut" + nul + "here", "cuthere", "cuthere"},
      {"\");trace(\"x", "\\\");trace(\\\"x", "\");trace(\"x"},
      {"caf\u00e9 \u20ac", "caf\u00e9 \u20ac", "caf\u00e9 \u20ac"},
      {"", "", ""},
  };
  for (const EscapeCase& c : cases) {
    EXPECT_EQ(ScriptStringContent(c.text), c.content) << c.text;
    std::vector<std::uint8_t> code;
    ascompiler::Diagnostic diag;
    const std::string script = "s = \"" + ScriptStringContent(c.text) + "\";";
    ASSERT_TRUE(ascompiler::CompileActionScript(5, script, code, &diag))
        << c.text << ": " << diag.message;
    const std::string bytes(code.begin(), code.end());
    // The zero bytes on both sides make the match a whole string: for it's, a value that kept the
    // backslash or was cut short would not be found.
    EXPECT_NE(bytes.find(nul + plx::ToAnsi(c.value) + nul), std::string::npos) << c.text;
  }
}

}  // namespace
}  // namespace rendivex
