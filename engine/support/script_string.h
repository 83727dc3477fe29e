// Text placed inside the ActionScript the engine writes into movies.
#pragma once

#include <string>
#include <string_view>

namespace tsy {

// The text as the content of a double-quoted ActionScript string (the quotes
// are the caller's): a double quote, a single quote and a backslash get a
// backslash before them, line feed, carriage return and TAB become \n, \r and
// \t, other control characters \xHH. NUL is left out, as no string of a movie
// can hold it. Every other character (UTF-8) stays as it is; the script
// compiler converts it. Whatever the text holds, the result stays one string.
std::string ScriptStringContent(std::string_view text);

}  // namespace tsy
