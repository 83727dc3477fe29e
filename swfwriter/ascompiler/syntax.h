#pragma once
// Tokens and syntax tree of the ActionScript 1 front end.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace ascompiler {

// Thrown inside the compiler; CompileActionScript turns it into a Diagnostic.
struct CompileError {
  int line = 0;
  int column = 0;
  std::string message;
};

enum class Tok : uint8_t { End, Ident, Number, String, Punct };

struct Token {
  Tok kind = Tok::End;
  bool newlineBefore = false;  // a line break separates it from the token before
  int line = 1;
  int column = 1;
  std::string text;  // identifier, punctuator, or the string's value (in the movie's encoding)
  double number = 0;
};

// How names and strings are written into the movie: SWF 5 and below hold
// Windows-1252 text, SWF 6 and above UTF-8.
enum class Encoding : uint8_t { CodePage, Utf8 };

inline Encoding EncodingOf(int version) { return version >= 6 ? Encoding::Utf8 : Encoding::CodePage; }

// Splits the script into tokens; the last one is Tok::End. The text is read as
// UTF-8, a byte that is not part of valid UTF-8 being taken as a Windows-1252
// character; identifiers and string values come out in `encoding` (a character
// Windows-1252 lacks becomes "?").
std::vector<Token> Tokenize(std::string_view text, Encoding encoding);

enum class NodeKind : uint8_t {
  // expressions
  Number, String, Bool, Null, Undefined, Ident, Member, Index, Call, New, Unary, Binary,
  Logical, Conditional, Assign, Update, Comma, Array, Object, Function,
  // statements
  Block, Var, ExprStmt, If, While, DoWhile, For, ForIn, Break, Continue, Return, Switch,
  Case, With, FuncDecl, Empty, TellTarget, IfFrameLoaded,
};

// One node of the tree. `kids` holds the operands in source order; a null kid
// stands for an omitted part (for(;;), return;, default:).
struct Node {
  NodeKind kind;
  int line = 0;
  int column = 0;
  std::string text;     // identifier, member name, string value, operator, function name
  double number = 0;    // Number value; Bool: 0/1; Update: 1 = prefix; ForIn: 1 = var
  std::vector<std::string> names;  // function parameters; object literal keys
  std::vector<Node*> kids;
};

// Owns the nodes of one parse.
struct Tree {
  std::deque<Node> nodes;
  Node* root = nullptr;  // a Block
  Node* Make(NodeKind kind, const Token& at) {
    Node& n = nodes.emplace_back();
    n.kind = kind;
    n.line = at.line;
    n.column = at.column;
    return &n;
  }
};

// Parses a whole script, its names and strings in `encoding`; throws CompileError.
void Parse(std::string_view text, Encoding encoding, Tree& tree);

}  // namespace ascompiler
