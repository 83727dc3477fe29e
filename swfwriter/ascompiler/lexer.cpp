// Lexer: script text to tokens.

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/base/text.h"
#include "swfwriter/ascompiler/syntax.h"

namespace ascompiler {
namespace {

// Longest first, so the first match is the longest one.
constexpr const char* kPuncts[] = {
    ">>>=", "===", "!==", ">>>", "<<=", ">>=", "==", "!=", "<=", ">=", "&&", "||", "++",
    "--",   "+=",  "-=",  "*=",  "/=",  "%=",  "&=", "|=", "^=", "<<", ">>", "{",  "}",
    "(",    ")",   "[",   "]",   ";",   ",",   "<",  ">",  "+",  "-",  "*",  "/",  "%",
    "&",    "|",   "^",   "!",   "~",   "?",   ":",  "=",  ".",
};

// The punctuators that begin with character c, longest first.
const std::vector<std::string_view>& PunctsStartingWith(unsigned char c) {
  // Built on the first call and kept. Filling it in kPuncts order keeps each list longest first:
  // for '>' that is >>>=, >>>, >>=, >=, >>, >.
  static const auto table = [] {
    std::vector<std::vector<std::string_view>> t(128);
    for (const char* p : kPuncts) t[static_cast<unsigned char>(p[0])].emplace_back(p);
    return t;
  }();
  // The mask keeps the index inside the 128 lists; Run asks only for characters below 0x80.
  return table[c & 0x7F];
}

// Bytes from 0x80 up count as letters, so a multi-byte name is scanned byte by byte here and
// decoded afterwards by ToMovieText.
bool IsIdentStart(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || c >= 0x80;
}
bool IsIdentPart(unsigned char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends code point `cp` to `out` as UTF-8.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
    return;
  }
  // tail is the number of continuation bytes. U+20AC gives tail 2: the lead is 0xE0 | 0x2 = 0xE2,
  // then follow 0x82 and 0xAC.
  const int tail = cp < 0x800 ? 1 : cp < 0x10000 ? 2 : 3;
  static constexpr uint8_t kLead[] = {0, 0xC0, 0xE0, 0xF0};
  out += static_cast<char>(kLead[tail] | (cp >> (6 * tail)));
  for (int k = tail - 1; k >= 0; --k) out += static_cast<char>(0x80 | ((cp >> (6 * k)) & 0x3F));
}

bool IsSurrogate(uint32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

// One cursor, pos_, moves forward through the bytes. Each reader starts at the first byte of its
// token and leaves pos_ just behind the last one it took; errors leave by throwing CompileError.
class Lexer {
 public:
  Lexer(std::string_view s, Encoding encoding) : s_(s), encoding_(encoding) {}

  std::vector<Token> Run() {
    std::vector<Token> out;
    out.reserve(s_.size() / 4 + 2);
    bool newline = false;
    for (;;) {
      // SkipBlanks stands on the left of || so that it runs in every round.
      newline = SkipBlanks() || newline;
      Token t;
      t.line = line_;
      t.column = Column();
      t.newlineBefore = newline;
      newline = false;
      if (pos_ >= s_.size()) {
        // The closing token keeps the kind a new Token has. The parser takes it as Tok::End and
        // needs it as the stop for its loops and lookahead.
        out.push_back(std::move(t));
        return out;
      }
      const unsigned char c = static_cast<unsigned char>(s_[pos_]);
      if (IsIdentStart(c)) {
        t.kind = Tok::Ident;
        const size_t start = pos_;
        while (pos_ < s_.size() && IsIdentPart(static_cast<unsigned char>(s_[pos_]))) ++pos_;
        t.text = ToMovieText(s_.substr(start, pos_ - start));
      } else if ((c >= '0' && c <= '9') ||
                 (c == '.' && pos_ + 1 < s_.size() && s_[pos_ + 1] >= '0' && s_[pos_ + 1] <= '9')) {
        t.kind = Tok::Number;
        t.number = ReadNumber(t);
      } else if (c == '"' || c == '\'') {
        t.kind = Tok::String;
        t.text = ReadString(t);
      } else {
        t.kind = Tok::Punct;
        if (c < 0x80) {
          for (const std::string_view p : PunctsStartingWith(c)) {
            // compare cuts the slice at the end of the text, so a punctuator longer than the rest
            // fails to match instead of reading past it.
            if (s_.compare(pos_, p.size(), p) == 0) {
              t.text = p;
              pos_ += p.size();
              break;
            }
          }
        }
        if (t.text.empty()) Fail(t, "unexpected character '" + Printable(c) + "'");
      }
      out.push_back(std::move(t));
    }
  }

 private:
  [[noreturn]] void Fail(const Token& at, std::string message) {
    throw CompileError{at.line, at.column, std::move(message)};
  }

  static std::string Printable(unsigned char c) {
    if (c >= 0x20 && c < 0x7F) return std::string(1, static_cast<char>(c));
    static const char* hex = "0123456789ABCDEF";
    return std::string("\\x") + hex[c >> 4] + hex[c & 15];
  }

  // 1-based column in characters: UTF-8 continuation bytes do not count.
  int Column() {
    // Counts only the bytes passed since the last call, so the work over a whole line stays
    // linear. For '=' in "é = 1", é is two bytes but one character and the blank is another, which
    // gives column 3.
    while (colPos_ < pos_) {
      if ((static_cast<unsigned char>(s_[colPos_]) & 0xC0) != 0x80) ++col_;
      ++colPos_;
    }
    return col_ + 1;
  }

  // Call it once pos_ is behind the line break, because the columns of the new line are counted
  // from pos_.
  void NewLine() {
    ++line_;
    col_ = 0;
    colPos_ = pos_;
  }

  // Skips white space and comments; true when a line break was passed.
  bool SkipBlanks() {
    bool newline = false;
    while (pos_ < s_.size()) {
      const unsigned char c = static_cast<unsigned char>(s_[pos_]);
      if (c == '\n' || c == '\r') {
        ++pos_;
        if (c == '\r' && pos_ < s_.size() && s_[pos_] == '\n') ++pos_;
        NewLine();
        newline = true;
      } else if (c == ' ' || c == '\t' || c == '\v' || c == '\f') {
        ++pos_;
      } else if (c == 0xC2 && pos_ + 1 < s_.size() && static_cast<unsigned char>(s_[pos_ + 1]) == 0xA0) {
        pos_ += 2;  // no-break space
      } else if (c == 0xEF && s_.compare(pos_, 3, "\xEF\xBB\xBF") == 0) {
        pos_ += 3;  // byte-order mark
      } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
        while (pos_ < s_.size() && s_[pos_] != '\n' && s_[pos_] != '\r') ++pos_;
      } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '*') {
        // The position is taken before pos_ moves, so an unterminated comment is reported where it
        // opens.
        Token at;
        at.line = line_;
        at.column = Column();
        pos_ += 2;
        for (;;) {
          if (pos_ >= s_.size()) Fail(at, "unterminated comment");
          const char d = s_[pos_];
          if (d == '*' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
            pos_ += 2;
            break;
          }
          ++pos_;
          // In "\r\n" the '\r' is passed over and the '\n' counts, so the pair makes one line.
          if (d == '\n' || (d == '\r' && (pos_ >= s_.size() || s_[pos_] != '\n'))) {
            NewLine();
            newline = true;
          }
        }
      } else {
        break;
      }
    }
    return newline;
  }

  double ReadNumber(const Token& at) {
    const size_t start = pos_;
    // Hexadecimal and octal digits accumulate in a double, so a long number loses low digits
    // rather than wrapping round. 0x1F runs 0, 1, 31.
    double value = 0;
    if (s_[pos_] == '0' && pos_ + 1 < s_.size() && (s_[pos_ + 1] == 'x' || s_[pos_ + 1] == 'X')) {
      pos_ += 2;
      if (pos_ >= s_.size() || HexValue(s_[pos_]) < 0) Fail(at, "hexadecimal number without digits");
      while (pos_ < s_.size() && HexValue(s_[pos_]) >= 0) value = value * 16 + HexValue(s_[pos_++]);
    } else {
      while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
      // A leading zero makes 017 octal, value 15. A decimal point, an exponent or a digit 8 or 9
      // turns it back to decimal: 010.5 is 10.5 and 089 is 89.
      bool octal = s_[start] == '0' && pos_ - start > 1;
      if (pos_ < s_.size() && s_[pos_] == '.') {
        octal = false;
        ++pos_;
        while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
      }
      if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
        // The exponent is taken only when a digit follows. In "1e+" pos_ stays at the 'e', and the
        // check after the number then rejects it.
        size_t p = pos_ + 1;
        if (p < s_.size() && (s_[p] == '+' || s_[p] == '-')) ++p;
        if (p < s_.size() && s_[p] >= '0' && s_[p] <= '9') {
          octal = false;
          pos_ = p;
          while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
        }
      }
      const std::string digits(s_.substr(start, pos_ - start));
      if (octal && digits.find_first_of("89") == std::string::npos) {
        for (char d : digits) value = value * 8 + (d - '0');
      } else {
        // Read in the "C" locale: "." is the decimal point whatever the process locale.
        static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
        value = strtod_l(digits.c_str(), nullptr, c);
      }
    }
    if (pos_ < s_.size() && IsIdentPart(static_cast<unsigned char>(s_[pos_])))
      Fail(at, "invalid number");
    return value;
  }

  // Decodes one UTF-8 character at pos_ (advancing) to its code point; a byte
  // that does not start a valid sequence is read as a Windows-1252 character.
  uint32_t ReadChar() {
    const unsigned char c = static_cast<unsigned char>(s_[pos_]);
    ++pos_;
    if (c < 0x80) return c;
    // 0 marks a byte that cannot lead a sequence: a stray continuation byte, 0xC0, 0xC1, or
    // anything above 0xF4.
    const size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (len == 0 || pos_ + len - 1 > s_.size()) return plx::UnitOfAnsi(c);
    // Keeps the payload bits of the lead byte: 5, 4 or 3 of them for length 2, 3 or 4. C3 A9 gives
    // 3, then (3 << 6) | 0x29 = 0xE9.
    uint32_t cp = c & (0xFF >> (len + 1));
    for (size_t i = 0; i + 1 < len; ++i) {
      const unsigned char d = static_cast<unsigned char>(s_[pos_ + i]);
      // pos_ is only one byte on at this point, so the bytes after a broken lead are decoded again
      // on their own.
      if ((d & 0xC0) != 0x80) return plx::UnitOfAnsi(c);
      cp = (cp << 6) | (d & 0x3F);
    }
    // Refuses overlong forms, surrogates and values above U+10FFFF, which have the right bit
    // pattern but are not valid UTF-8.
    if ((len == 3 && (cp < 0x800 || IsSurrogate(cp))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
      return plx::UnitOfAnsi(c);
    pos_ += len - 1;
    return cp;
  }

  // Appends one character in the movie's encoding.
  void Append(std::string& out, uint32_t cp) const {
    if (encoding_ == Encoding::Utf8) {
      AppendUtf8(out, IsSurrogate(cp) ? 0xFFFD : cp);  // a lone surrogate has no UTF-8 form
      return;
    }
    // The cast to char16_t would cut a code point above U+FFFF down to some other character, so
    // those go straight to '?'.
    const int code = cp <= 0xFFFF ? plx::AnsiCodeOf(static_cast<char16_t>(cp)) : -1;
    out += static_cast<char>(code < 0 ? '?' : code);
  }

  std::string ToMovieText(std::string_view utf8) const {
    std::string out;
    out.reserve(utf8.size());
    // A second Lexer over just the name lends its ReadChar and cursor; this one's pos_ stays
    // untouched.
    Lexer sub(utf8, encoding_);
    while (sub.pos_ < utf8.size()) Append(out, sub.ReadChar());
    return out;
  }

  // The value of the `n` hexadecimal digits at `at`, or -1.
  long HexAt(size_t at, size_t n) const {
    // Too few characters count as a failure like a wrong digit. Nothing is consumed, so the caller
    // can still read the text another way.
    if (at + n > s_.size()) return -1;
    long v = 0;
    for (size_t i = 0; i < n; ++i) {
      const int h = HexValue(s_[at + i]);
      if (h < 0) return -1;
      v = v * 16 + h;
    }
    return v;
  }

  std::string ReadString(const Token& at) {
    // The opening quote is remembered so that the other kind of quote is plain text inside the
    // string.
    const char quote = s_[pos_++];
    std::string out;
    for (;;) {
      if (pos_ >= s_.size() || s_[pos_] == '\n' || s_[pos_] == '\r') Fail(at, "unterminated string");
      const char c = s_[pos_];
      if (c == quote) {
        ++pos_;
        break;
      }
      uint32_t ch;
      if (c != '\\') {
        ch = ReadChar();
      } else {
        ++pos_;
        if (pos_ >= s_.size()) Fail(at, "unterminated string");
        const char e = s_[pos_];
        if (e == '\r' || e == '\n') {  // line continuation
          // The continuation adds nothing to the string, but the line must still be counted for
          // the positions of later tokens.
          ++pos_;
          if (e == '\r' && pos_ < s_.size() && s_[pos_] == '\n') ++pos_;
          NewLine();
          continue;
        }
        ch = Escape(e);
      }
      if (ch == 0) Fail(at, "a string of a SWF movie cannot hold the character 0");
      Append(out, ch);
    }
    return out;
  }

  // The character of the escape whose letter `e` is at pos_ (advancing past it).
  uint32_t Escape(char e) {
    switch (e) {
      case 'n': ++pos_; return '\n';
      case 't': ++pos_; return '\t';
      case 'r': ++pos_; return '\r';
      case 'b': ++pos_; return '\b';
      case 'f': ++pos_; return '\f';
      case 'x':
        if (const long v = HexAt(pos_ + 1, 2); v >= 0) {
          pos_ += 3;
          // A code-page byte in SWF 5 text; the character U+00NN in UTF-8 text.
          return encoding_ == Encoding::Utf8 ? static_cast<uint32_t>(v) : plx::UnitOfAnsi(static_cast<unsigned char>(v));
        }
        // Without two hexadecimal digits the escape falls through to ReadChar, so \xZZ reads as
        // the text xZZ.
        break;
      case 'u':
        if (const long u = HexAt(pos_ + 1, 4); u >= 0) {
          pos_ += 5;
          // In UTF-8 text a surrogate pair written as two escapes is one character.
          if (encoding_ == Encoding::Utf8 && u >= 0xD800 && u <= 0xDBFF && s_.compare(pos_, 2, "\\u") == 0) {
            if (const long low = HexAt(pos_ + 2, 4); low >= 0xDC00 && low <= 0xDFFF) {
              pos_ += 6;
              return 0x10000 + ((static_cast<uint32_t>(u) - 0xD800) << 10) + (static_cast<uint32_t>(low) - 0xDC00);
            }
          }
          return static_cast<uint32_t>(u);
        }
        break;
      default: break;
    }
    return ReadChar();  // any other escaped character stands for itself
  }

  // Not owned: the text must outlive the Lexer. The tokens hold their own strings and do not
  // depend on it.
  std::string_view s_;
  Encoding encoding_;
  size_t pos_ = 0;
  int line_ = 1;
  // Characters of the current line that lie before colPos_, the byte up to which Column has
  // counted.
  int col_ = 0;
  size_t colPos_ = 0;
};

}  // namespace

std::vector<Token> Tokenize(std::string_view text, Encoding encoding) { return Lexer(text, encoding).Run(); }

}  // namespace ascompiler
