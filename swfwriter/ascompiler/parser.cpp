// Parser: tokens to the syntax tree (recursive descent, precedence climbing for
// binary operators). Nesting is bounded so that no input can exhaust the stack.

#include <charconv>
#include <unordered_set>

#include "swfwriter/ascompiler/syntax.h"

namespace ascompiler {
namespace {

// Each pair of parentheses costs two levels, one in Assignment and one in Unary. With the
// statement and the innermost operand counted, 126 nested pairs reach 255 and pass; 127 reach 257
// and fail.
constexpr int kMaxNesting = 256;   // parser recursion (brackets, blocks, unary chains)
constexpr int kMaxChain = 2000;    // operands of one flat operator chain (a+b+c+...)
constexpr int kMaxTreeDepth = 1000;  // depth of the syntax tree the generator walks

// A larger prec binds tighter. Levels 1 and 2 must stay reserved for the logical operators, since
// Binary picks the node kind by them, and 0 means "not an operator" in PrecOf.
struct BinOp {
  const char* text;
  int prec;
};
// Binary operators by precedence; && and || (and the Flash 4 words and/or) are
// the logical ones, compiled with short-circuit jumps.
constexpr BinOp kBinOps[] = {
    {"||", 1}, {"or", 1}, {"&&", 2}, {"and", 2}, {"|", 3}, {"^", 4}, {"&", 5},
    {"==", 6}, {"!=", 6}, {"eq", 6}, {"ne", 6}, {"===", 6}, {"!==", 6},
    {"<", 7},  {">", 7},  {"<=", 7}, {">=", 7}, {"lt", 7}, {"gt", 7}, {"le", 7}, {"ge", 7},
    {"<<", 8}, {">>", 8}, {">>>", 8}, {"+", 9}, {"-", 9}, {"add", 9},
    {"*", 10}, {"/", 10}, {"%", 10},
};

// All of these share one level, below the conditional operator, and group to the right.
constexpr const char* kAssignOps[] = {"=",  "+=", "-=",  "*=",  "/=",   "%=",
                                      "&=", "|=", "^=", "<<=", ">>=", ">>>="};

// Equality that rejects on the first character before comparing the rest.
inline bool Is(const std::string& s, const char* word) { return !s.empty() && s[0] == word[0] && s == word; }

bool IsReserved(const std::string& s) {
  // The views point at string literals, so the set never dangles. Words such as tellTarget are
  // left out on purpose of the grammar: they stay usable as names, and Statement recognises them
  // by the "(" behind them.
  static const std::unordered_set<std::string_view> kWords = {
      "break", "case",   "continue", "default", "delete", "do",    "else",  "for",
      "function", "if",  "in",       "new",     "return", "switch", "this", "typeof",
      "var",   "void",   "while",    "with",    "true",   "false", "null",  "undefined",
      "add",   "and",    "or",       "not",     "eq",     "ne",    "lt",    "gt",
      "le",    "ge",     "newline"};
  return kWords.count(s) != 0;
}

// Each parsing method starts at the first token of its construct and leaves pos_ behind the last
// one. There is no backtracking: decisions rest on the current token or the one after it, and the
// first error ends the parse by throwing.
class Parser {
 public:
  Parser(std::vector<Token> toks, Tree& tree) : t_(std::move(toks)), tree_(tree) {}

  void Program() {
    // The loop ends because Statement either consumes at least one token or throws. The root is
    // set only after the whole text has been parsed.
    Node* block = tree_.Make(NodeKind::Block, Peek());
    while (Peek().kind != Tok::End) block->kids.push_back(Statement());
    tree_.root = block;
  }

 private:
  // ---- token helpers ----
  const Token& Peek(size_t ahead = 0) const {
    const size_t i = pos_ + ahead;
    // Looking past the end yields the last token, the end marker, so lookahead needs no bounds
    // check by the caller.
    return i < t_.size() ? t_[i] : t_.back();
  }
  const Token& Next() {
    const Token& t = t_[pos_];
    // The end marker is never passed, so repeated calls return it again. The returned reference
    // stays valid because t_ does not change during the parse; callers hold such references across
    // many more calls.
    if (pos_ + 1 < t_.size()) ++pos_;
    return t;
  }
  bool IsPunct(const char* p, size_t ahead = 0) const {
    const Token& t = Peek(ahead);
    // The kind is compared too, so that the string "(" is not mistaken for the punctuator.
    return t.kind == Tok::Punct && Is(t.text, p);
  }
  bool IsWord(const char* w, size_t ahead = 0) const {
    const Token& t = Peek(ahead);
    return t.kind == Tok::Ident && Is(t.text, w);
  }
  bool Accept(const char* p) {
    if (!IsPunct(p)) return false;
    Next();
    return true;
  }
  [[noreturn]] void Fail(const Token& at, const std::string& message) {
    throw CompileError{at.line, at.column, message};
  }
  static std::string Describe(const Token& t) {
    switch (t.kind) {
      case Tok::End: return "the end of the script";
      case Tok::String: return "a string";
      case Tok::Number: return "a number";
      default: return "'" + t.text + "'";
    }
  }
  void Expect(const char* p) {
    if (!Accept(p)) Fail(Peek(), std::string("expected '") + p + "' but found " + Describe(Peek()));
  }
  std::string ExpectName(const char* what) {
    const Token& t = Peek();
    if (t.kind != Tok::Ident || IsReserved(t.text))
      Fail(t, std::string("expected ") + what + " but found " + Describe(t));
    return Next().text;
  }
  // A statement ends with ';', or before '}', the end, or a line break.
  void EndStatement() {
    if (Accept(";")) return;
    const Token& t = Peek();
    // The '}' is left for the enclosing block to consume. In "a = 1", line break, "b = 2", the
    // break before b ends the first statement.
    if (t.kind == Tok::End || IsPunct("}") || t.newlineBefore) return;
    Fail(t, "expected ';' but found " + Describe(t));
  }

  // Counts one level of recursion for as long as the guard lives. When the constructor throws, the
  // destructor does not run and depth_ stays raised, which no longer matters because the exception
  // ends the parse.
  struct Depth {
    Parser& p;
    explicit Depth(Parser& parser, const Token& at) : p(parser) {
      if (++p.depth_ > kMaxNesting) p.Fail(at, "the script is nested too deeply");
    }
    ~Depth() { --p.depth_; }
  };

  Node* Make(NodeKind k, const Token& at) { return tree_.Make(k, at); }

  // ---- statements ----
  Node* Statement() {
    const Token& at = Peek();
    Depth guard(*this, at);
    if (at.kind == Tok::Punct) {
      // A '{' at the start of a statement is a block; an object literal can begin a statement only
      // inside parentheses.
      if (at.text == "{") return BlockStatement();
      if (at.text == ";") {
        Next();
        return Make(NodeKind::Empty, at);
      }
    }
    if (at.kind == Tok::Ident) {
      const std::string& w = at.text;
      if (Is(w, "var")) {
        Next();
        Node* n = VarList(at);
        EndStatement();
        return n;
      }
      if (Is(w, "if")) return IfStatement();
      if (Is(w, "while")) {
        Next();
        Node* n = Make(NodeKind::While, at);
        n->kids.push_back(ParenExpression());
        n->kids.push_back(Statement());
        return n;
      }
      if (Is(w, "do")) {
        Next();
        Node* n = Make(NodeKind::DoWhile, at);
        n->kids.push_back(Statement());
        if (!IsWord("while")) Fail(Peek(), "expected 'while' after the body of 'do'");
        Next();
        n->kids.push_back(ParenExpression());
        if (!Accept(";")) {
          // the ';' after do-while may be left out
        }
        return n;
      }
      if (Is(w, "for")) return ForStatement();
      if (Is(w, "break") || Is(w, "continue")) {
        Next();
        EndStatement();
        // Whether a loop or switch encloses the statement is not checked during parsing.
        return Make(Is(w, "break") ? NodeKind::Break : NodeKind::Continue, at);
      }
      if (Is(w, "return")) {
        Next();
        Node* n = Make(NodeKind::Return, at);
        const Token& t = Peek();
        // A line break right after return ends the statement, so a value on the next line becomes
        // a statement of its own. The node has one child in either case, null when there is no
        // value.
        if (t.kind == Tok::End || IsPunct(";") || IsPunct("}") || t.newlineBefore) {
          n->kids.push_back(nullptr);
        } else {
          n->kids.push_back(Expression());
        }
        EndStatement();
        return n;
      }
      if (Is(w, "switch")) return SwitchStatement();
      if (Is(w, "with")) {
        Next();
        Node* n = Make(NodeKind::With, at);
        n->kids.push_back(ParenExpression());
        n->kids.push_back(Statement());
        return n;
      }
      // Without a name behind it, 'function' falls through to the expression case, where Primary
      // parses it as a function value.
      if (Is(w, "function") && Peek(1).kind == Tok::Ident) {
        Next();
        Node* n = FunctionRest(at, NodeKind::FuncDecl);
        return n;
      }
      if ((Is(w, "tellTarget") || Is(w, "ifFrameLoaded")) && IsPunct("(", 1)) {
        Next();
        Next();
        Node* n = Make(Is(w, "tellTarget") ? NodeKind::TellTarget : NodeKind::IfFrameLoaded, at);
        // Assignment stops at a comma, which leaves it to separate scene and frame. The body is
        // the last child, so ifFrameLoaded has two or three children and tellTarget two.
        n->kids.push_back(Assignment());
        if (Is(w, "ifFrameLoaded") && Accept(",")) n->kids.push_back(Assignment());  // (scene, frame)
        Expect(")");
        n->kids.push_back(Statement());
        return n;
      }
      // IfStatement consumes the 'else' that belongs to it, so one met here has no partner.
      if (Is(w, "else")) Fail(at, "'else' without 'if'");
      if (Is(w, "case") || Is(w, "default")) Fail(at, "'" + w + "' outside 'switch'");
    }
    Node* n = Make(NodeKind::ExprStmt, at);
    n->kids.push_back(Expression());
    EndStatement();
    return n;
  }

  Node* BlockStatement() {
    // Takes the '{' without checking it; the caller must have seen it.
    Node* n = Make(NodeKind::Block, Next());
    while (!IsPunct("}")) {
      // Stops here so that the message names the missing brace instead of a missing expression.
      if (Peek().kind == Tok::End) Fail(Peek(), "expected '}' before the end of the script");
      n->kids.push_back(Statement());
    }
    Next();
    return n;
  }

  // After 'var': name [= value] {, name [= value]}.
  Node* VarList(const Token& at) {
    Node* n = Make(NodeKind::Var, at);
    do {
      const Token& nameTok = Peek();
      Node* decl = Make(NodeKind::Ident, nameTok);
      decl->text = ExpectName("a variable name");
      // Assignment rather than Expression, because the comma has to start the next variable. Each
      // declaration gets one child, null when it has no initial value.
      decl->kids.push_back(Accept("=") ? Assignment() : nullptr);
      n->kids.push_back(decl);
    } while (Accept(","));
    return n;
  }

  Node* ParenExpression() {
    Expect("(");
    Node* e = Expression();
    Expect(")");
    return e;
  }

  // if / else if / ... / else as one node: condition and statement pairs, then
  // the final else when there is one. A long chain so needs no deep recursion.
  Node* IfStatement() {
    // An odd number of children means a final else. "if (a) x; else if (b) y; else z;" gives a, x,
    // b, y, z.
    Node* n = Make(NodeKind::If, Next());
    for (;;) {
      n->kids.push_back(ParenExpression());
      // A nested if parsed here takes any following else for itself, so an else belongs to the
      // nearest if.
      n->kids.push_back(Statement());
      if (!IsWord("else")) break;
      Next();
      if (!IsWord("if")) {
        n->kids.push_back(Statement());
        break;
      }
      Next();
    }
    return n;
  }

  Node* ForStatement() {
    const Token& at = Next();
    Expect("(");
    // for ([var] target in object) body
    Node* init = nullptr;
    if (IsWord("var")) {
      const Token& varTok = Next();
      // Two tokens decide between the forms: a name followed by 'in' is the for-in loop, anything
      // else is a list of declarations.
      if (Peek().kind == Tok::Ident && IsWord("in", 1)) {
        Node* target = Make(NodeKind::Ident, Peek());
        target->text = ExpectName("a variable name");
        return ForInRest(at, target, true);
      }
      init = VarList(varTok);
    } else if (!IsPunct(";")) {
      Node* e = Expression();
      // 'in' is not in the operator table, so Expression stops in front of it and the whole
      // target, such as a.b, is already parsed.
      if (IsWord("in")) return ForInRest(at, e, false);
      init = Make(NodeKind::ExprStmt, at);
      init->kids.push_back(e);
    }
    Node* n = Make(NodeKind::For, at);
    Expect(";");
    // A For node has four children in fixed order: start, condition, step and body. The first
    // three are null when left out.
    n->kids.push_back(init);
    n->kids.push_back(IsPunct(";") ? nullptr : Expression());
    Expect(";");
    n->kids.push_back(IsPunct(")") ? nullptr : Expression());
    Expect(")");
    n->kids.push_back(Statement());
    return n;
  }

  Node* ForInRest(const Token& at, Node* target, bool isVar) {
    Next();  // in
    Node* n = Make(NodeKind::ForIn, at);
    // 1 when the target was declared with var. The children are target, object and body.
    n->number = isVar ? 1 : 0;
    n->kids.push_back(target);
    n->kids.push_back(Expression());
    Expect(")");
    n->kids.push_back(Statement());
    return n;
  }

  Node* SwitchStatement() {
    // The first child is the tested value and the rest are Case nodes. In each Case the first
    // child is its value, null for default, followed by its statements.
    Node* n = Make(NodeKind::Switch, Next());
    n->kids.push_back(ParenExpression());
    Expect("{");
    bool seenDefault = false;
    while (!Accept("}")) {
      const Token& at = Peek();
      Node* c = Make(NodeKind::Case, at);
      if (IsWord("case")) {
        Next();
        c->kids.push_back(Expression());
      } else if (IsWord("default")) {
        if (seenDefault) Fail(at, "more than one 'default' in a 'switch'");
        seenDefault = true;
        Next();
        c->kids.push_back(nullptr);
      } else {
        Fail(at, "expected 'case', 'default' or '}' but found " + Describe(at));
      }
      Expect(":");
      // Both words are reserved, so they cannot begin a statement. "case 1: case 2: x;" therefore
      // gives the first Case no statements at all.
      while (!IsWord("case") && !IsWord("default") && !IsPunct("}")) {
        if (Peek().kind == Tok::End) Fail(Peek(), "expected '}' before the end of the script");
        c->kids.push_back(Statement());
      }
      n->kids.push_back(c);
    }
    return n;
  }

  // After 'function' (and for a declaration, at its name).
  Node* FunctionRest(const Token& at, NodeKind kind) {
    Node* n = Make(kind, at);
    // A declaration must have a name; a function value may go without.
    if (kind == NodeKind::FuncDecl || Peek().kind == Tok::Ident) n->text = ExpectName("a function name");
    Expect("(");
    if (!IsPunct(")")) {
      do {
        n->names.push_back(ExpectName("a parameter name"));
      } while (Accept(","));
    }
    Expect(")");
    // Checked here because BlockStatement consumes the brace unseen.
    if (!IsPunct("{")) Fail(Peek(), "expected '{' to begin the function body");
    Node* body = BlockStatement();
    n->kids.push_back(body);
    return n;
  }

  // ---- expressions ----
  Node* Expression() {
    Node* e = Assignment();
    // Groups to the left: a, b, c becomes ((a, b), c). Being a loop, it adds nothing to depth_;
    // the tree it builds is measured in Parse.
    while (IsPunct(",")) {
      Node* c = Make(NodeKind::Comma, Next());
      c->kids = {e, Assignment()};
      e = c;
    }
    return e;
  }

  Node* Assignment() {
    Depth guard(*this, Peek());
    Node* left = Conditional();
    const Token& t = Peek();
    if (t.kind == Tok::Punct) {
      for (const char* op : kAssignOps) {
        if (Is(t.text, op)) {
          Next();
          Node* n = Make(NodeKind::Assign, t);
          n->text = op;
          // The recursion makes a = b = c group as a = (b = c). Whether the left side can be
          // assigned to is not checked here.
          n->kids = {left, Assignment()};
          return n;
        }
      }
    }
    return left;
  }

  Node* Conditional() {
    Node* c = Binary(1);
    if (!IsPunct("?")) return c;
    Node* n = Make(NodeKind::Conditional, Next());
    Node* a = Assignment();
    Expect(":");
    // Both branches are read by Assignment, so a ? b : c ? d : e nests in its last branch, and
    // either branch may hold an assignment.
    n->kids = {c, a, Assignment()};
    return n;
  }

  int PrecOf(const Token& t) const {
    // The word operators have at most three letters, so longer names skip the table search.
    // Strings and numbers are never operators, whatever their text.
    if (t.kind == Tok::Ident ? t.text.size() > 3 : t.kind != Tok::Punct) return 0;
    for (const BinOp& b : kBinOps)
      if (Is(t.text, b.text)) return b.prec;
    return 0;
  }

  // Precedence climbing: every binary operator is left-associative.
  Node* Binary(int minPrec) {
    Node* left = Unary();
    int chain = 0;
    for (;;) {
      const Token& t = Peek();
      const int prec = PrecOf(t);
      // In a + b * c the right side is read with minPrec 10, so it takes b * c. In a - b - c the
      // second '-' has 9, below 10, and returns to the outer loop, giving (a - b) - c.
      if (prec == 0 || prec < minPrec) return left;
      Next();
      // Counts the operators joined by this call alone; the operands parsed deeper have counters
      // of their own.
      if (++chain > kMaxChain) Fail(t, "the expression is too long");
      Node* right = Binary(prec + 1);
      Node* n = Make(prec <= 2 ? NodeKind::Logical : NodeKind::Binary, t);
      // The words or and and become the symbols, so each logical operator reaches the generator in
      // one spelling. Words such as eq and add keep their own text beside == and +.
      n->text = t.text == "or" ? "||" : t.text == "and" ? "&&" : t.text;
      n->kids = {left, right};
      left = n;
    }
  }

  Node* Unary() {
    const Token& t = Peek();
    Depth guard(*this, t);
    if ((t.kind == Tok::Punct &&
         (t.text == "!" || t.text == "~" || t.text == "-" || t.text == "+")) ||
        (t.kind == Tok::Ident &&
         (t.text == "not" || t.text == "typeof" || t.text == "void" || t.text == "delete"))) {
      Next();
      Node* n = Make(NodeKind::Unary, t);
      n->text = t.text == "not" ? "!" : t.text;
      // Recurses into Unary rather than Binary, so a prefix operator binds tighter than any binary
      // one: -a + b is (-a) + b.
      n->kids.push_back(Unary());
      return n;
    }
    if (t.kind == Tok::Punct && (t.text == "++" || t.text == "--")) {
      Next();
      Node* n = Make(NodeKind::Update, t);
      n->text = t.text;
      // Marks the prefix form. The postfix form below leaves number at the value a new node has.
      n->number = 1;
      n->kids.push_back(Unary());
      return n;
    }
    Node* e = Postfix();
    const Token& p = Peek();
    // After a line break the operator belongs to what follows, so "a", line break, "++b" is two
    // statements.
    if (p.kind == Tok::Punct && (p.text == "++" || p.text == "--") && !p.newlineBefore) {
      Next();
      Node* n = Make(NodeKind::Update, p);
      n->text = p.text;
      n->kids.push_back(e);
      return n;
    }
    return e;
  }

  std::vector<Node*> Arguments() {
    std::vector<Node*> args;
    Expect("(");
    if (!IsPunct(")")) {
      do {
        // Assignment leaves the commas to separate the arguments. An expression must follow each
        // comma, so f(a,) is an error.
        args.push_back(Assignment());
      } while (Accept(","));
    }
    Expect(")");
    return args;
  }

  Node* Postfix() {
    Node* e;
    if (IsWord("new")) {
      const Token& at = Next();
      Depth guard(*this, at);
      // Calls are kept out of the callee so that the first argument list belongs to new. In new
      // a.b(1).c the class is a.b, 1 is its argument, and .c is applied to the new object by the
      // last line.
      Node* callee = IsWord("new") ? Postfix() : MemberChain(Primary(), false);
      e = Make(NodeKind::New, at);
      e->kids.push_back(callee);
      if (IsPunct("(")) {
        for (Node* a : Arguments()) e->kids.push_back(a);
      }
    } else {
      e = Primary();
    }
    return MemberChain(e, true);
  }

  // .name, [index] and, when calls are allowed, (arguments).
  Node* MemberChain(Node* e, bool calls) {
    // Each step wraps the expression so far, so a.b[0](1) becomes a call of the index of the
    // member. The loop uses no parser recursion for this, which is why it needs its own limit.
    int chain = 0;
    for (;;) {
      const Token& t = Peek();
      if (++chain > kMaxChain) Fail(t, "the expression is too long");
      if (IsPunct(".")) {
        Next();
        const Token& nameTok = Peek();
        if (nameTok.kind != Tok::Ident) Fail(nameTok, "expected a member name after '.'");
        Node* n = Make(NodeKind::Member, nameTok);
        n->text = Next().text;  // any word, reserved ones included, names a member
        n->kids.push_back(e);
        e = n;
      } else if (IsPunct("[")) {
        Next();
        Node* n = Make(NodeKind::Index, t);
        n->kids.push_back(e);
        n->kids.push_back(Expression());
        Expect("]");
        e = n;
      } else if (calls && IsPunct("(")) {
        Node* n = Make(NodeKind::Call, t);
        // The first child is what is called; the arguments follow in order.
        n->kids.push_back(e);
        for (Node* a : Arguments()) n->kids.push_back(a);
        e = n;
      } else {
        return e;
      }
    }
  }

  Node* Primary() {
    const Token& t = Peek();
    switch (t.kind) {
      case Tok::Number: {
        Node* n = Make(NodeKind::Number, Next());
        n->number = t.number;
        return n;
      }
      case Tok::String: {
        Node* n = Make(NodeKind::String, Next());
        n->text = t.text;
        return n;
      }
      case Tok::Punct:
        if (t.text == "(") {
          Next();
          Node* e = Expression();
          Expect(")");
          // Parentheses leave no node of their own; grouping survives only in the shape of the
          // tree.
          return e;
        }
        // Where an operand is expected, '/' cannot be a division, so it can start a path.
        if (t.text == "/") return SlashPath();
        if (t.text == "[") {
          Node* n = Make(NodeKind::Array, Next());
          // A comma before the closing bracket is allowed, but a gap is not: [1,,2] fails because
          // Assignment finds no expression.
          while (!IsPunct("]")) {
            n->kids.push_back(Assignment());
            if (!Accept(",")) break;
          }
          Expect("]");
          return n;
        }
        if (t.text == "{") {
          Node* n = Make(NodeKind::Object, Next());
          // names and kids grow together, so the key and the value of a property share an index.
          // Reserved words are accepted as keys.
          while (!IsPunct("}")) {
            const Token& k = Peek();
            if (k.kind == Tok::Ident || k.kind == Tok::String) {
              n->names.push_back(Next().text);
            } else if (k.kind == Tok::Number) {
              n->names.push_back(NumberKey(Next().number));
            } else {
              Fail(k, "expected a property name but found " + Describe(k));
            }
            Expect(":");
            n->kids.push_back(Assignment());
            if (!Accept(",")) break;
          }
          Expect("}");
          return n;
        }
        break;
      case Tok::Ident: {
        const std::string& w = t.text;
        if (w == "function") {
          Next();
          return FunctionRest(t, NodeKind::Function);
        }
        if (w == "true" || w == "false") {
          Node* n = Make(NodeKind::Bool, Next());
          n->number = w == "true" ? 1 : 0;
          return n;
        }
        if (w == "null") return Make(NodeKind::Null, Next());
        if (w == "undefined") return Make(NodeKind::Undefined, Next());
        if (w == "newline") {
          Node* n = Make(NodeKind::String, Next());
          n->text = "\n";
          return n;
        }
        if (w == "this") {
          Node* n = Make(NodeKind::Ident, Next());
          n->text = w;
          return n;
        }
        // The reserved words that can begin an operand have been dealt with above, and the prefix
        // operators in Unary; any other is an error here.
        if (IsReserved(w)) Fail(t, "unexpected '" + w + "'");
        Node* n = Make(NodeKind::Ident, Next());
        n->text = t.text;
        return n;
      }
      case Tok::End:
        break;
    }
    Fail(t, "expected an expression but found " + Describe(t));
  }

  // A Flash 4 slash path such as /:score or /menu/item:label, written without
  // blanks. It names a variable, which the player looks up by the path.
  Node* SlashPath() {
    const Token& first = Peek();
    Node* n = Make(NodeKind::Ident, first);
    // end is the column where the next piece must start, so a blank ends the path.
    // /menu/item:label from column 1 moves it through 2, 6, 7, 11, 12 and 17.
    int line = first.line, end = first.column;
    for (;;) {
      const Token& t = Peek();
      const bool part = (t.kind == Tok::Ident || (t.kind == Tok::Punct && (t.text == "/" || t.text == ":" ||
                                                                            t.text == ".")));
      if (!part || t.line != line || t.column != end || t.newlineBefore) break;
      n->text += t.text;
      end += static_cast<int>(t.text.size());
      Next();
    }
    // A lone '/' names nothing and is rejected, while /a and /: pass.
    if (n->text.find(':') == std::string::npos && n->text.size() < 2)
      Fail(first, "expected an expression but found '/'");
    return n;
  }

  // A numeric property name as text, "." as the decimal point whatever the locale.
  static std::string NumberKey(double v) {
    char buf[64];
    // Without a format, to_chars writes the shortest text that reads back as the same double, far
    // less than 64 characters. It adds no closing zero, hence the use of r.ptr. 0.5 gives "0.5".
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
  }

  // Must end with the end marker and stay unchanged after construction: Peek and Next rely on the
  // first, the token references held by the methods on the second.
  std::vector<Token> t_;
  size_t pos_ = 0;
  // The number of Depth guards now alive.
  int depth_ = 0;
  Tree& tree_;
};

}  // namespace

void Parse(std::string_view text, Encoding encoding, Tree& tree) {
  // The whole text is turned into tokens first, so a lexical error anywhere is reported before any
  // syntax error.
  Parser p(Tokenize(text, encoding), tree);
  p.Program();
  // Flat operator and member chains build deep trees without deep parsing; the
  // code generator walks the tree recursively, so its depth is bounded here.
  std::vector<std::pair<const Node*, int>> todo{{tree.root, 1}};
  // The walk keeps its own stack, so measuring a deep tree does not itself recurse. The order of
  // visits does not matter for the limit.
  while (!todo.empty()) {
    // Copied, not referenced, because pop_back destroys the entry and emplace_back may move the
    // others.
    const auto [n, depth] = todo.back();
    todo.pop_back();
    // The root block is level 1. For a + b + c as a statement the levels are block 1, statement 2,
    // outer + 3, inner + 4 and a 5. A plain sum at top level may thus have 997 operators, fewer
    // than kMaxChain lets through.
    if (depth > kMaxTreeDepth)
      throw CompileError{n->line, n->column, "the expression is nested too deeply"};
    // Null children stand for omitted parts, such as a missing loop condition or return value.
    for (const Node* kid : n->kids)
      if (kid) todo.emplace_back(kid, depth + 1);
  }
}

}  // namespace ascompiler
