// Code generator: walks the syntax tree and writes SWF 5 (or SWF 4) actions.
//
// Conventions of the generated code:
// - Every expression leaves exactly one value on the stack when its value is
//   wanted and none otherwise.
// - Register 0 is scratch: it is only ever held across a few actions that run
//   no script code (never across a call or a nested expression).
// - Strings pushed more than once outside function bodies go into a constant
//   pool at the start of the script. Function bodies push their strings inline,
//   so they do not depend on whichever pool is current when they are called.

#include "swfwriter/ascompiler/codegen.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace ascompiler {
namespace {

enum Op : uint8_t {
  kNextFrame = 0x04, kPrevFrame = 0x05, kPlay = 0x06, kStop = 0x07, kToggleQuality = 0x08,
  kStopSounds = 0x09, kAdd = 0x0A, kSubtract = 0x0B, kMultiply = 0x0C, kDivide = 0x0D,
  kEquals = 0x0E, kLess = 0x0F, kNot = 0x12, kStringEquals = 0x13, kStringLength = 0x14,
  kStringExtract = 0x15, kPop = 0x17, kToInteger = 0x18, kGetVariable = 0x1C,
  kSetVariable = 0x1D, kSetTarget2 = 0x20, kStringAdd = 0x21, kGetProperty = 0x22,
  kSetProperty = 0x23, kCloneSprite = 0x24, kRemoveSprite = 0x25, kTrace = 0x26,
  kStartDrag = 0x27, kEndDrag = 0x28, kStringLess = 0x29, kRandomNumber = 0x30,
  kMBStringLength = 0x31, kCharToAscii = 0x32, kAsciiToChar = 0x33, kGetTime = 0x34,
  kMBStringExtract = 0x35, kMBCharToAscii = 0x36, kMBAsciiToChar = 0x37, kDelete = 0x3A,
  kDelete2 = 0x3B, kDefineLocal = 0x3C, kCallFunction = 0x3D, kReturn = 0x3E, kModulo = 0x3F,
  kNewObject = 0x40, kDefineLocal2 = 0x41, kInitArray = 0x42, kInitObject = 0x43,
  kTypeOf = 0x44, kTargetPath = 0x45, kEnumerate = 0x46, kAdd2 = 0x47, kLess2 = 0x48,
  kEquals2 = 0x49, kToNumber = 0x4A, kToString = 0x4B, kPushDuplicate = 0x4C,
  kStackSwap = 0x4D, kGetMember = 0x4E, kSetMember = 0x4F, kIncrement = 0x50,
  kDecrement = 0x51, kCallMethod = 0x52, kNewMethod = 0x53, kBitAnd = 0x60, kBitOr = 0x61,
  kBitXor = 0x62, kBitLShift = 0x63, kBitRShift = 0x64, kBitURShift = 0x65,
  kGotoFrame = 0x81, kGetURL = 0x83, kStoreRegister = 0x87, kConstantPool = 0x88,
  kWaitForFrame = 0x8A, kSetTarget = 0x8B, kGotoLabel = 0x8C, kWaitForFrame2 = 0x8D,
  kWith = 0x94, kPush = 0x96, kJump = 0x99, kGetURL2 = 0x9A, kDefineFunction = 0x9B,
  kIf = 0x9D, kCall = 0x9E, kGotoFrame2 = 0x9F,
};

// Actions that SWF 4 players do not know.
bool IsSwf5Only(uint8_t code) {
  return (code >= 0x3A && code <= 0x65) || code == kStoreRegister || code == kConstantPool ||
         code == kWith || code == kDefineFunction;
}

// The position in this table is the property number that GetProperty and SetProperty take, so the
// order is fixed: "_x" is 0, "_alpha" is 6 and "_ymouse" is 21. PropertyIndex searches it.
constexpr const char* kProperties[] = {
    "_x",        "_y",          "_xscale",    "_yscale",       "_currentframe", "_totalframes",
    "_alpha",    "_visible",    "_width",     "_height",       "_rotation",     "_target",
    "_framesloaded", "_name",   "_droptarget", "_url",         "_highquality",  "_focusrect",
    "_soundbuftime", "_quality", "_xmouse",   "_ymouse"};

bool IsLiteralInt(const Node* n, double lo, double hi) {
  return n && n->kind == NodeKind::Number && n->number >= lo && n->number <= hi &&
         n->number == std::floor(n->number);
}

// Byte buffer with labels, branch fix-ups and merging of adjacent pushes.
class Emitter {
 public:
  std::vector<uint8_t> b;

  void U8(uint8_t v) { b.push_back(v); }
  void U16(unsigned v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>(v >> 8));
  }
  void Bytes(const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
  void Patch16(size_t at, size_t v) {
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
  }

  // A code-only action (below 0x80), or one of 0x80 and above with no data.
  void Op(uint8_t code) {
    b.push_back(code);
    if (code >= 0x80) U16(0);
    // An open Push must end here: a value appended to it later would be pushed before this action
    // runs instead of after it.
    pushStart_ = kNone;
  }
  // Starts an action with data; returns the offset of its length field.
  size_t Begin(uint8_t code) {
    b.push_back(code);
    const size_t at = b.size();
    U16(0);
    pushStart_ = kNone;
    return at;
  }
  // Ends the action begun at `lengthAt`; false when its data is too long.
  bool End(size_t lengthAt) {
    const size_t n = b.size() - lengthAt - 2;
    Patch16(lengthAt, n);
    return n <= 0xFFFF;
  }

  // Opens room for one more value of `size` bytes in a Push action.
  void PushValue(size_t size) {
    // A value joins the Push before it when nothing came between; pushStart_ is the offset of that
    // action's length field, or kNone. A new Push starts when none is open or when its data would
    // pass 65535 bytes, the most a 16-bit length can hold. Pushing "a" (3 bytes) and then 1 (5
    // bytes) gives one action of length 8.
    if (pushStart_ == kNone || b.size() + size - pushStart_ - 2 > 0xFFFF) {
      b.push_back(kPush);
      pushStart_ = b.size();
      U16(0);
    }
  }
  void PushDone() { Patch16(pushStart_, b.size() - pushStart_ - 2); }

  int NewLabel() {
    labels_.push_back(-1);
    return static_cast<int>(labels_.size()) - 1;
  }
  void Place(int label) {
    labels_[label] = static_cast<long>(b.size());
    // A branch may land here, so the next value needs a Push of its own. Joined to the one before,
    // it would lie in front of the label and the branch would jump past it.
    pushStart_ = kNone;
  }
  void Barrier() { pushStart_ = kNone; }
  void Branch(uint8_t code, int label) {
    b.push_back(code);
    U16(2);
    // The offset stays zero until Resolve, because a label further on has no place yet.
    fixups_.push_back({b.size(), label});
    U16(0);
    pushStart_ = kNone;
  }
  // Writes the branch offsets; false when one does not fit in 16 bits.
  bool Resolve() {
    for (const auto& [at, label] : fixups_) {
      // An offset counts from the end of the branch, which is the end of its 2-byte field. A field
      // at 10 with its label at 20 gets 8; with the label at 4 it gets -8, stored as 0xFFF8.
      const long offset = labels_[label] - static_cast<long>(at + 2);
      if (offset < -32768 || offset > 32767) return false;
      Patch16(at, static_cast<size_t>(offset) & 0xFFFF);
    }
    return true;
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);
  size_t pushStart_ = kNone;
  std::vector<long> labels_;
  std::vector<std::pair<size_t, int>> fixups_;
};

// Turns the tree into actions in `e`, one pass per object. With counting_ set it tallies the
// strings and pushes them inline; with a pool it replaces pooled strings by their index.
// Statements and expressions call each other recursively, while ctl_ records the structures around
// the current statement so that break, continue and return can undo them.
class Generator {
 public:
  Generator(int version, bool counting, const std::unordered_map<std::string, int>* pool)
      : v5_(version >= 5), counting_(counting), pool_(pool) {}

  std::unordered_map<std::string, int> counts;  // pushes per string, outside functions
  Emitter e;

  void Program(const Node* root) {
    at_ = root;
    Body(root->kids);
  }
  void Resolve() {
    if (!e.Resolve()) Fail(nullptr, "a jump in the script is too long; split the script");
  }

 private:
  enum class Ctl : uint8_t { Loop, ForIn, Switch, With, Tell };
  // One enclosing structure. A label is -1 where the kind cannot be the goal of that jump: both
  // for With and Tell, continueLabel for Switch. breakUsed tells ForIn whether its draining code
  // is needed.
  struct Control {
    Ctl kind;
    int breakLabel;
    int continueLabel;
    bool breakUsed = false;
  };

  [[noreturn]] void Fail(const Node* n, const std::string& message) {
    throw CompileError{n ? n->line : 0, n ? n->column : 0, message};
  }

  // ---- emitting ----
  void Op(uint8_t code) {
    // With the same test in Begin, this lets the code below ask for an action without looking at
    // the version first: a Flash 4 script that needs a SWF 5 action fails here, at the place held
    // in at_.
    if (!v5_ && IsSwf5Only(code)) Fail(at_, "this needs a SWF 5 movie; Flash 4 scripts cannot use it");
    e.Op(code);
  }
  size_t Begin(uint8_t code) {
    if (!v5_ && IsSwf5Only(code)) Fail(at_, "this needs a SWF 5 movie; Flash 4 scripts cannot use it");
    return e.Begin(code);
  }
  void End(size_t lengthAt) {
    if (!e.End(lengthAt)) Fail(at_, "an action of the script is too long");
  }

  void PushStr(const std::string& s) {
    // Pool indexes are used outside function bodies, where fnDepth_ is 0. The counting pass
    // tallies the string and then goes on to push it inline, so its output can be used as it is
    // when no pool pays off.
    if (v5_ && fnDepth_ == 0) {
      if (counting_) {
        ++counts[s];
      } else if (pool_) {
        const auto it = pool_->find(s);
        if (it != pool_->end()) {
          const int i = it->second;
          // A pooled string costs a type byte and its index, which takes one byte up to 255 and
          // two from 256: index 5 is written 08 05, index 300 is 09 2C 01.
          e.PushValue(i < 256 ? 2 : 3);
          if (i < 256) {
            e.U8(0x08);
            e.U8(static_cast<uint8_t>(i));
          } else {
            e.U8(0x09);
            e.U16(static_cast<unsigned>(i));
          }
          e.PushDone();
          return;
        }
      }
    }
    e.PushValue(s.size() + 2);
    e.U8(0x00);
    e.Bytes(s);
    e.U8(0);
    e.PushDone();
  }

  static std::string NumberText(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
  }

  void PushNum(double v) {
    if (!v5_) {  // Flash 4 pushes numbers as their text
      PushStr(NumberText(v));
      return;
    }
    // Whole numbers in the signed 32-bit range take 5 bytes instead of 9; 300 becomes 07 2C 01 00
    // 00. Negative zero goes to the double form, since an integer cannot hold its sign. NaN fails
    // the floor comparison and the infinities fail the range.
    if (v == std::floor(v) && v >= -2147483648.0 && v <= 2147483647.0 && !(v == 0 && std::signbit(v))) {
      const uint32_t i = static_cast<uint32_t>(static_cast<int32_t>(v));
      e.PushValue(5);
      e.U8(0x07);
      for (int k = 0; k < 4; ++k) e.U8(static_cast<uint8_t>(i >> (8 * k)));
    } else {
      uint64_t bits;
      std::memcpy(&bits, &v, sizeof bits);
      e.PushValue(9);
      e.U8(0x06);
      // SWF stores a double as its high 32-bit word first, each word little-endian.
      const uint32_t hi = static_cast<uint32_t>(bits >> 32), lo = static_cast<uint32_t>(bits);
      for (int k = 0; k < 4; ++k) e.U8(static_cast<uint8_t>(hi >> (8 * k)));
      for (int k = 0; k < 4; ++k) e.U8(static_cast<uint8_t>(lo >> (8 * k)));
    }
    e.PushDone();
  }
  void PushType(uint8_t type) {
    e.PushValue(1);
    e.U8(type);
    e.PushDone();
  }
  void PushBool(bool v) {
    if (!v5_) return PushStr(v ? "1" : "0");
    e.PushValue(2);
    e.U8(0x05);
    e.U8(v ? 1 : 0);
    e.PushDone();
  }
  void PushNull() { v5_ ? PushType(0x02) : PushStr(""); }
  void PushUndef() { v5_ ? PushType(0x03) : PushStr(""); }
  void PushReg0() {
    // Push itself is a SWF 4 action and does not pass through the version test in Op or Begin, but
    // its register value needs SWF 5, so the version is tested here.
    if (!v5_) Fail(at_, "this needs a SWF 5 movie; Flash 4 scripts cannot use it");
    e.PushValue(2);
    e.U8(0x04);
    e.U8(0);
    e.PushDone();
  }
  // StoreRegister copies the top of the stack and leaves it there. Code that wants the value off
  // the stack must pop it afterwards, as Return does.
  void StoreReg0() {
    const size_t at = Begin(kStoreRegister);
    e.U8(0);
    End(at);
  }
  void ActionString(uint8_t code, const std::string& s) {
    const size_t at = Begin(code);
    e.Bytes(s);
    e.U8(0);
    End(at);
  }
  void ActionByte(uint8_t code, uint8_t v) {
    const size_t at = Begin(code);
    e.U8(v);
    End(at);
  }

  // ---- statements ----
  void Body(const std::vector<Node*>& stmts) {
    // Functions declared in a script or function body exist from its start.
    for (const Node* s : stmts)
      if (s->kind == NodeKind::FuncDecl) Function(s);
    // The declarations among stmts were emitted by the loop above. One nested in a block is
    // emitted where Stmt meets it, so it exists from that point on.
    for (const Node* s : stmts)
      if (s->kind != NodeKind::FuncDecl) Stmt(s);
  }

  // Branches to `label` when `cond` is false. A condition whose code ends in
  // Not (!x, a != b, a >= b, ...) branches on the value before that Not.
  void JumpIfFalse(const Node* cond, int label) {
    // The If action jumps on true, so the condition must be inverted. For !x, testing x does that.
    // For a != b, BinaryExpr emits the equality test without its Not, and the branch is taken when
    // the two are equal. When BinaryExpr answers false here it has emitted nothing, so the
    // condition is compiled in full and a Not added.
    if (cond->kind == NodeKind::Unary && cond->text == "!") {
      Expr(cond->kids[0], true);
    } else if (!(cond->kind == NodeKind::Binary && BinaryExpr(cond, true))) {
      Expr(cond, true);
      Op(kNot);
    }
    e.Branch(kIf, label);
  }

  void Stmt(const Node* n) {
    at_ = n;
    switch (n->kind) {
      case NodeKind::Block:
        for (const Node* s : n->kids) Stmt(s);
        break;
      case NodeKind::Empty:
        break;
      case NodeKind::FuncDecl:
        Function(n);
        break;
      case NodeKind::ExprStmt:
        Expr(n->kids[0], false);
        break;
      case NodeKind::Var:
        for (const Node* d : n->kids) {
          at_ = d;
          // SWF 5 declares a local, with a value by DefineLocal or without one by DefineLocal2. In
          // Flash 4 an initialised name becomes an ordinary SetVariable and a bare `var x;` emits
          // nothing.
          if (v5_) {
            PushStr(d->text);
            if (d->kids[0]) {
              Expr(d->kids[0], true);
              Op(kDefineLocal);
            } else {
              Op(kDefineLocal2);
            }
          } else if (d->kids[0]) {
            PushStr(d->text);
            Expr(d->kids[0], true);
            Op(kSetVariable);
          }
        }
        break;
      case NodeKind::If: {  // condition and statement pairs, then the else part if any
        const size_t count = n->kids.size();
        const int end = e.NewLabel();
        // An odd number of kids means a closing else: if (a) x; else y; has three, the pair a and
        // x and then y. The jump to end is emitted when another part follows; after the last part
        // there is nothing to jump over.
        for (size_t i = 0; i + 1 < count; i += 2) {
          const int next = e.NewLabel();
          JumpIfFalse(n->kids[i], next);
          Stmt(n->kids[i + 1]);
          if (i + 2 < count) e.Branch(kJump, end);
          e.Place(next);
        }
        if (count % 2) Stmt(n->kids.back());
        e.Place(end);
        break;
      }
      case NodeKind::While: {
        const int top = e.NewLabel(), end = e.NewLabel();
        e.Place(top);
        JumpIfFalse(n->kids[0], end);
        Loop(n->kids[1], Ctl::Loop, end, top);
        e.Branch(kJump, top);
        e.Place(end);
        break;
      }
      case NodeKind::DoWhile: {
        const int top = e.NewLabel(), next = e.NewLabel(), end = e.NewLabel();
        e.Place(top);
        // continue must still test the condition, which stands after the body, so it goes to next
        // and not to top. The If below jumps on true, so that condition needs no Not.
        Loop(n->kids[0], Ctl::Loop, end, next);
        e.Place(next);
        at_ = n;
        Expr(n->kids[1], true);
        e.Branch(kIf, top);
        e.Place(end);
        break;
      }
      case NodeKind::For: {
        // The kids are the start, the condition, the step and the body; the first three may be
        // null. continue goes to next so that the step still runs before the condition is tested
        // again.
        if (n->kids[0]) Stmt(n->kids[0]);
        const int top = e.NewLabel(), next = e.NewLabel(), end = e.NewLabel();
        e.Place(top);
        if (n->kids[1]) JumpIfFalse(n->kids[1], end);
        Loop(n->kids[3], Ctl::Loop, end, next);
        e.Place(next);
        if (n->kids[2]) Expr(n->kids[2], false);
        e.Branch(kJump, top);
        e.Place(end);
        break;
      }
      case NodeKind::ForIn:
        ForIn(n);
        break;
      case NodeKind::Break:
      case NodeKind::Continue:
        BreakContinue(n);
        break;
      case NodeKind::Return:
        Return(n);
        break;
      case NodeKind::Switch:
        Switch(n);
        break;
      case NodeKind::With: {
        Expr(n->kids[0], true);
        at_ = n;
        // The action's own length covers just the 2-byte size field. The body follows as ordinary
        // actions, and its byte count is patched in at sizeAt once it is known.
        const size_t lengthAt = Begin(kWith);
        const size_t sizeAt = e.b.size();
        e.U16(0);
        End(lengthAt);
        ctl_.push_back({Ctl::With, -1, -1});
        Stmt(n->kids[1]);
        ctl_.pop_back();
        const size_t size = e.b.size() - sizeAt - 2;
        if (size > 0xFFFF) Fail(n, "the body of 'with' is too long");
        e.Patch16(sizeAt, size);
        // The size is fixed now. Without the barrier, the next value could join a Push at the end
        // of the body and make the body longer than the size just written.
        e.Barrier();
        break;
      }
      case NodeKind::TellTarget: {
        SetTarget(n->kids[0]);
        // A break, continue or return that leaves the body early skips the closing SetTarget
        // below; this entry makes LeaveControl emit one on that path.
        ctl_.push_back({Ctl::Tell, -1, -1});
        Stmt(n->kids[1]);
        ctl_.pop_back();
        ActionString(kSetTarget, "");
        break;
      }
      case NodeKind::IfFrameLoaded: {
        const bool withScene = n->kids.size() == 3;
        if (withScene) Scene(n->kids[0]);
        const Node* frame = n->kids[withScene ? 1 : 0];
        // Wait-for-frame skips one action when the frame is not loaded: the jump
        // into the body. The action after it jumps past the body.
        if (IsLiteralInt(frame, 1, 65536)) {
          // Script frames count from 1 and the action's from 0: frame 1 is written as 0, and 65536
          // as 65535, the largest value the field holds. The byte after it is the number of
          // actions to skip.
          const size_t at = Begin(kWaitForFrame);
          e.U16(static_cast<unsigned>(frame->number - 1));
          e.U8(1);
          End(at);
        } else {
          Expr(frame, true);
          at_ = n;
          ActionByte(kWaitForFrame2, 1);
        }
        const int body = e.NewLabel(), end = e.NewLabel();
        // These two jumps must stay side by side, directly after the wait action and one action
        // each, because the skip count of 1 chooses between them.
        e.Branch(kJump, body);
        e.Branch(kJump, end);
        e.Place(body);
        Stmt(n->kids.back());
        e.Place(end);
        break;
      }
      default:
        Fail(n, "unexpected statement");
    }
  }

  void Loop(const Node* body, Ctl kind, int breakLabel, int continueLabel) {
    ctl_.push_back({kind, breakLabel, continueLabel});
    Stmt(body);
    ctl_.pop_back();
  }

  // Pops the names that an interrupted for...in left on the stack, up to and
  // including its null end marker.
  void DrainForIn() {
    // Each round compares the top of the stack with null, which removes it, and the loop ends once
    // the null itself has gone. With two names left it runs three rounds; what lies below the
    // marker stays.
    const int top = e.NewLabel();
    e.Place(top);
    PushNull();
    Op(kEquals2);
    Op(kNot);
    e.Branch(kIf, top);
  }

  // Undoes what the control structure `c` keeps while its body runs.
  void LeaveControl(const Control& c, const Node* n) {
    // A switch keeps its value on the stack, a for...in its remaining names, and a tellTarget the
    // changed target; a plain loop keeps nothing. The body of a 'with' is a block of counted size,
    // and a jump out of it is refused.
    switch (c.kind) {
      case Ctl::Switch: Op(kPop); break;
      case Ctl::ForIn: DrainForIn(); break;
      case Ctl::Tell: ActionString(kSetTarget, ""); break;
      case Ctl::With: Fail(n, "'break' and 'continue' cannot leave a 'with' block"); break;
      case Ctl::Loop: break;
    }
  }

  void BreakContinue(const Node* n) {
    const bool isBreak = n->kind == NodeKind::Break;
    for (size_t i = ctl_.size(); i-- > 0;) {
      Control& c = ctl_[i];
      // A switch is a goal for break but not for continue, which passes on to the loop around it.
      const bool target = c.kind == Ctl::Loop || c.kind == Ctl::ForIn || (isBreak && c.kind == Ctl::Switch);
      if (!target) continue;
      // Undoes the structures between the jump and its goal, innermost first, as their values lie
      // on the stack. The goal itself is left alone, since the code at its label cleans up. A
      // continue in a switch inside a while pops the switch value and then jumps to the top of the
      // loop.
      for (size_t j = ctl_.size(); --j > i;) LeaveControl(ctl_[j], n);
      if (!isBreak) {
        e.Branch(kJump, c.continueLabel);
      } else {
        c.breakUsed = true;
        e.Branch(kJump, c.breakLabel);
      }
      return;
    }
    Fail(n, isBreak ? "'break' outside a loop or 'switch'" : "'continue' outside a loop");
  }

  void Return(const Node* n) {
    if (n->kids[0]) {
      Expr(n->kids[0], true);
    } else {
      PushUndef();
    }
    at_ = n;
    bool cleanup = false;
    for (const Control& c : ctl_) cleanup = cleanup || c.kind == Ctl::ForIn || c.kind == Ctl::Switch || c.kind == Ctl::Tell;
    // The return value lies on top of what the enclosing structures keep on the stack, so it waits
    // in register 0 while they are undone and is pushed back afterwards. The cleanup runs no
    // script code that could change the register. With entries are passed over, as LeaveControl
    // would refuse them.
    if (cleanup) {
      StoreReg0();
      Op(kPop);
      for (size_t i = ctl_.size(); i-- > 0;)
        if (ctl_[i].kind != Ctl::With) LeaveControl(ctl_[i], n);
      PushReg0();
    }
    Op(kReturn);
  }

  // The enumerated object is named by its path, as SWF 5 enumeration requires.
  static bool PathOf(const Node* n, std::string& path) {
    if (n->kind == NodeKind::Ident) {
      path = n->text;
      return true;
    }
    if (n->kind == NodeKind::Member && PathOf(n->kids[0], path)) {
      path += '.';
      path += n->text;
      return true;
    }
    return false;
  }

  void ForIn(const Node* n) {
    const Node* target = n->kids[0];
    if (target->kind != NodeKind::Ident)
      Fail(target, "the variable of 'for...in' must be a plain name");
    std::string path;
    if (!PathOf(n->kids[1], path))
      Fail(n->kids[1], "'for...in' in a SWF 5 movie needs a variable or a dot path to enumerate");
    PushStr(path);
    Op(kEnumerate);
    const int top = e.NewLabel(), end = e.NewLabel(), drain = e.NewLabel();
    e.Place(top);
    // Enumerate leaves a null on the stack with the names above it. The comparison below uses up
    // the name, so register 0 keeps it for the assignment. When the null comes up, the comparison
    // has removed the marker too, so the normal exit goes to end, past the draining code.
    StoreReg0();
    PushNull();
    Op(kEquals2);
    e.Branch(kIf, end);
    PushStr(target->text);
    PushReg0();
    Op(n->number != 0 ? kDefineLocal : kSetVariable);
    // break goes to drain, because names may still be on the stack. continue goes to top, which
    // takes the next name from there.
    ctl_.push_back({Ctl::ForIn, drain, top});
    Stmt(n->kids[2]);
    const bool drained = ctl_.back().breakUsed;
    ctl_.pop_back();
    e.Branch(kJump, top);
    e.Place(drain);
    if (drained) DrainForIn();
    e.Place(end);
  }

  // switch compares with strict equality: same type (TypeOf) and equal (Equals2).
  // The switch value stays on the stack while the cases run and is popped at the end.
  void Switch(const Node* n) {
    Expr(n->kids[0], true);
    at_ = n;
    const int end = e.NewLabel();
    std::vector<int> bodies;
    int defaultLabel = end;
    for (size_t i = 1; i < n->kids.size(); ++i) {
      const Node* c = n->kids[i];
      // The tests come first, in source order, and the bodies after them. A default has no test:
      // its label is noted and used once the tests have failed, so it may stand between other
      // cases.
      bodies.push_back(e.NewLabel());
      if (!c->kids[0]) {
        defaultLabel = bodies.back();
        continue;
      }
      const int next = e.NewLabel();
      // The types are compared first: in switch (1), case "1" is passed over because number
      // differs from string, though Equals2 alone would find the two equal. The case value is
      // evaluated once and kept in register 0 for the second comparison. Whatever the outcome,
      // just the switch value is left on the stack.
      Op(kPushDuplicate);
      Op(kTypeOf);
      Expr(c->kids[0], true);
      at_ = c;
      StoreReg0();
      Op(kTypeOf);
      Op(kEquals2);
      Op(kNot);
      e.Branch(kIf, next);
      Op(kPushDuplicate);
      PushReg0();
      Op(kEquals2);
      e.Branch(kIf, bodies.back());
      e.Place(next);
    }
    e.Branch(kJump, defaultLabel);
    ctl_.push_back({Ctl::Switch, end, -1});
    for (size_t i = 1; i < n->kids.size(); ++i) {
      // The bodies follow one another without a jump between them, so a case without break runs on
      // into the next. The kids of the switch start with its value, hence i - 1; those of a case
      // start with its test, so its statements begin at 1.
      e.Place(bodies[i - 1]);
      const Node* c = n->kids[i];
      for (size_t k = 1; k < c->kids.size(); ++k) Stmt(c->kids[k]);
    }
    ctl_.pop_back();
    e.Place(end);
    at_ = n;
    // Reached from the last body, by a break, and when no case matches and there is no default, as
    // defaultLabel is then end. The value is still on the stack on these paths.
    Op(kPop);
  }

  void Function(const Node* n) {
    at_ = n;
    const size_t lengthAt = Begin(kDefineFunction);
    e.Bytes(n->text);
    e.U8(0);
    e.U16(static_cast<unsigned>(std::min<size_t>(n->names.size(), 0xFFFF)));
    if (n->names.size() > 0xFFFF) Fail(n, "too many parameters");
    for (const std::string& p : n->names) {
      e.Bytes(p);
      e.U8(0);
    }
    const size_t sizeAt = e.b.size();
    e.U16(0);
    End(lengthAt);
    std::vector<Control> outer;
    // The body starts with no structures around it: a break in it must not reach a loop outside
    // the function, and a return must not clean up what the code around the definition keeps on
    // the stack.
    outer.swap(ctl_);
    ++fnDepth_;
    Body(n->kids[0]->kids);
    --fnDepth_;
    ctl_.swap(outer);
    const size_t size = e.b.size() - sizeAt - 2;
    if (size > 0xFFFF) Fail(n, "the function body is too long");
    e.Patch16(sizeAt, size);
    // As after 'with', the next value must not extend a Push that is already counted in the body's
    // size.
    e.Barrier();
  }

  // ---- expressions ----
  static bool IsPure(const Node* n) {
    // Tells Swapped whether two operands may be evaluated in either order. Calls, assignments and
    // ++ fall under the default, and so do logical and conditional expressions even when their
    // parts are plain; for those, Swapped spends a StackSwap in SWF 5.
    switch (n->kind) {
      case NodeKind::Number: case NodeKind::String: case NodeKind::Bool: case NodeKind::Null:
      case NodeKind::Undefined: case NodeKind::Ident:
        return true;
      case NodeKind::Member:
        return IsPure(n->kids[0]);
      case NodeKind::Unary:
        return n->text != "delete" && IsPure(n->kids[0]);
      case NodeKind::Index: case NodeKind::Binary:
        return IsPure(n->kids[0]) && IsPure(n->kids[1]);
      default:
        return false;
    }
  }

  // Pushes a and b, then runs `code` on (b, a): for a > b as b < a. SWF 4 has
  // no StackSwap, so there b is evaluated before a.
  void Swapped(const Node* a, const Node* b, uint8_t code) {
    // For f() > g() in SWF 5, f must run first, so both are pushed in source order and then
    // exchanged. For a > 3 the order makes no difference: 3 and then a are pushed, which saves the
    // StackSwap.
    if ((IsPure(a) && IsPure(b)) || !v5_) {
      Expr(b, true);
      Expr(a, true);
    } else {
      Expr(a, true);
      Expr(b, true);
      Op(kStackSwap);
    }
    Op(code);
  }

  // The action of a binary operator (and of the compound assignments).
  uint8_t ArithmeticOp(const std::string& op) {
    if (op == "+") return v5_ ? kAdd2 : kAdd;
    if (op == "-") return kSubtract;
    if (op == "*") return kMultiply;
    if (op == "/") return kDivide;
    if (op == "%") return kModulo;
    if (op == "&") return kBitAnd;
    if (op == "|") return kBitOr;
    if (op == "^") return kBitXor;
    if (op == "<<") return kBitLShift;
    if (op == ">>") return kBitRShift;
    if (op == ">>>") return kBitURShift;
    if (op == "add") return kStringAdd;
    return 0;
  }

  // Compiles a binary operator. With `dropNot`, an operator whose code would
  // end in Not leaves that Not out and answers true; otherwise it emits nothing
  // and answers false.
  bool BinaryExpr(const Node* n, bool dropNot = false) {
    const std::string& op = n->text;
    // Op has no codes for these comparisons, so they are built from the opposite one: a != b is
    // Not(a == b), a >= b is Not(a < b) and a <= b is Not(b < a).
    const bool endsInNot = op == "!=" || op == "ne" || op == ">=" || op == "ge" || op == "<=" || op == "le";
    if (dropNot && !endsInNot) return false;
    const Node* a = n->kids[0];
    const Node* b = n->kids[1];
    if (const uint8_t code = ArithmeticOp(op)) {
      Expr(a, true);
      Expr(b, true);
      at_ = n;
      Op(code);
      return false;
    }
    const uint8_t less = v5_ ? kLess2 : kLess;
    const uint8_t equals = v5_ ? kEquals2 : kEquals;
    const uint8_t stringLess = kStringLess, stringEquals = kStringEquals;
    if (op == "===" || op == "!==")
      Fail(n, "'" + op + "' needs SWF 6; use '" + op.substr(0, 2) + "' in a SWF 5 movie");
    if (op == "==" || op == "!=" || op == "eq" || op == "ne" || op == "<" || op == "lt" ||
        op == ">=" || op == "ge") {
      Expr(a, true);
      Expr(b, true);
      at_ = n;
      const bool str = op == "eq" || op == "ne" || op == "lt" || op == "ge";
      const bool eq = op == "==" || op == "!=" || op == "eq" || op == "ne";
      // The word forms compare as text, the signs by the rules of the version. "10" lt "9" is true
      // because "1" sorts before "9", while 10 < 9 is false.
      Op(eq ? (str ? stringEquals : equals) : (str ? stringLess : less));
      if (endsInNot && !dropNot) Op(kNot);
      // dropNot is also the right answer: if it is set, the operator ends in Not, as the others
      // returned at the top.
      return dropNot;
    }
    if (op == ">" || op == "gt" || op == "<=" || op == "le") {
      const bool str = op == "gt" || op == "le";
      Swapped(a, b, str ? stringLess : less);
      if (endsInNot && !dropNot) Op(kNot);
      return dropNot;
    }
    Fail(n, "unknown operator '" + op + "'");
  }

  void LogicalExpr(const Node* n, bool want) {
    const bool isAnd = n->text == "&&";
    const int end = e.NewLabel();
    // With no value wanted, the left side serves as a condition and the right side runs for its
    // effects, as in ok && play(). Neither path leaves anything on the stack.
    if (!want) {
      if (isAnd) {
        JumpIfFalse(n->kids[0], end);
      } else {
        Expr(n->kids[0], true);
        e.Branch(kIf, end);
      }
      Expr(n->kids[1], false);
      e.Place(end);
      return;
    }
    if (v5_) {  // the value of a && b is a when a is false, else b (and || the reverse)
      Expr(n->kids[0], true);
      // The branch uses up the copy. When it is taken, the original stays as the result; otherwise
      // it is popped to make room for the right side. 0 || "x" gives "x", and 7 || "x" gives 7.
      Op(kPushDuplicate);
      if (isAnd) Op(kNot);
      e.Branch(kIf, end);
      Op(kPop);
      Expr(n->kids[1], true);
      e.Place(end);
      return;
    }
    // PushDuplicate is a SWF 5 action, so here the branch uses up the left value itself. The
    // shortcut path pushes a truth value in its place, 0 for && and 1 for ||, so 7 || "x" gives 1.
    const int shortcut = e.NewLabel();
    Expr(n->kids[0], true);
    if (isAnd) Op(kNot);
    e.Branch(kIf, shortcut);
    Expr(n->kids[1], true);
    e.Branch(kJump, end);
    e.Place(shortcut);
    PushBool(!isAnd);
    e.Place(end);
  }

  // Assignment targets: a variable (by name, or by eval(name)), or a member.
  enum class Target { Variable, Member };
  Target CheckTarget(const Node* t) {
    if (t->kind == NodeKind::Ident) {
      if (t->text == "this") Fail(t, "cannot assign to 'this'");
      return Target::Variable;
    }
    if (t->kind == NodeKind::Call && t->kids.size() == 2 && t->kids[0]->kind == NodeKind::Ident &&
        t->kids[0]->text == "eval")
      return Target::Variable;
    if (t->kind == NodeKind::Member || t->kind == NodeKind::Index) return Target::Member;
    Fail(t, "cannot assign to this expression");
  }
  void PushVariableName(const Node* t) {
    if (t->kind == NodeKind::Ident) {
      PushStr(t->text);
    } else {
      Expr(t->kids[1], true);  // eval(name)
    }
  }
  // Pushes the object and the member name (or index) of a member target.
  void PushObjectAndKey(const Node* t) {
    Expr(t->kids[0], true);
    if (t->kind == NodeKind::Member) {
      PushStr(t->text);
    } else {
      Expr(t->kids[1], true);
    }
  }
  // For a read-modify-write of a member: leaves object, key and the old value.
  void PushMemberForUpdate(const Node* t) {
    Expr(t->kids[0], true);
    // The object is evaluated once and duplicated, one copy for GetMember and one for the later
    // SetMember. An index goes through register 0 so that it too is evaluated once: a[i++] += 1
    // raises i by one. The closing StackSwap turns object, old value, key into object, key, old
    // value.
    Op(kPushDuplicate);
    if (t->kind == NodeKind::Member) {
      PushStr(t->text);
      Op(kGetMember);
      PushStr(t->text);
    } else {
      Expr(t->kids[1], true);
      StoreReg0();
      Op(kGetMember);
      PushReg0();
    }
    Op(kStackSwap);
  }

  void AssignExpr(const Node* n, bool want) {
    const Node* t = n->kids[0];
    const Node* v = n->kids[1];
    const Target kind = CheckTarget(t);
    const uint8_t store = kind == Target::Variable ? kSetVariable : kSetMember;
    const bool plain = n->text == "=";
    const uint8_t code = plain ? 0 : ArithmeticOp(n->text.substr(0, n->text.size() - 1));
    if (!v5_) {  // Flash 4: variables only; the value is read back when wanted
      if (kind != Target::Variable) Fail(t, "this needs a SWF 5 movie; Flash 4 scripts cannot use it");
      PushVariableName(t);
      if (!plain) {
        PushVariableName(t);
        Op(kGetVariable);
      }
      Expr(v, true);
      at_ = n;
      if (!plain) Op(code);
      Op(kSetVariable);
      if (want) {
        PushVariableName(t);
        Op(kGetVariable);
      }
      return;
    }
    if (plain) {
      kind == Target::Variable ? PushVariableName(t) : PushObjectAndKey(t);
    } else if (kind == Target::Variable) {
      PushVariableName(t);
      Op(kPushDuplicate);
      Op(kGetVariable);
    } else {
      PushMemberForUpdate(t);
    }
    Expr(v, true);
    at_ = n;
    if (!plain) Op(code);
    // SetVariable and SetMember consume the value, so register 0 keeps it when the expression's
    // result is used. x = y = 3 stores 3 in y, pushes it back from the register and then stores it
    // in x.
    if (want) StoreReg0();
    Op(store);
    if (want) PushReg0();
  }

  void UpdateExpr(const Node* n, bool want) {
    const Node* t = n->kids[0];
    const Target kind = CheckTarget(t);
    const bool prefix = n->number != 0;
    const bool inc = n->text == "++";
    if (!v5_) {
      if (kind != Target::Variable) Fail(t, "this needs a SWF 5 movie; Flash 4 scripts cannot use it");
      // The old value that i++ yields is read before the update and stays on the stack beneath it;
      // the new value that ++i yields is read back after the store.
      if (want && !prefix) {
        PushVariableName(t);
        Op(kGetVariable);
      }
      PushVariableName(t);
      PushVariableName(t);
      Op(kGetVariable);
      PushNum(1);
      Op(inc ? kAdd : kSubtract);
      Op(kSetVariable);
      if (want && prefix) {
        PushVariableName(t);
        Op(kGetVariable);
      }
      return;
    }
    if (kind == Target::Variable) {
      PushVariableName(t);
      Op(kPushDuplicate);
      Op(kGetVariable);
    } else {
      PushMemberForUpdate(t);
    }
    at_ = n;
    // i++ yields the old value as a number, so it is converted before it is kept: with "5" in i,
    // the result is 5 and i becomes 6. For ++i the register is filled after the increment below.
    if (want && !prefix) {
      Op(kToNumber);
      StoreReg0();
    }
    Op(inc ? kIncrement : kDecrement);
    if (want && prefix) StoreReg0();
    Op(kind == Target::Variable ? kSetVariable : kSetMember);
    if (want) PushReg0();
  }

  void Arguments(const Node* call) {
    // Arguments go on the stack last first, so the first is on top.
    for (size_t i = call->kids.size(); i-- > 1;) Expr(call->kids[i], true);
    // kids[0] is the callee, so the count is one less than the kids. f(1, 2) pushes 2, 1 and the
    // count 2; CallExpr then adds the name.
    PushNum(static_cast<double>(call->kids.size() - 1));
  }

  void CallExpr(const Node* n, bool want) {
    const Node* callee = n->kids[0];
    // Built-ins are recognised by a plain name, so clip.play() compiles as a method call on clip
    // and not as the Play action.
    if (callee->kind == NodeKind::Ident && Builtin(n, want)) return;
    Arguments(n);
    at_ = n;
    switch (callee->kind) {
      case NodeKind::Ident:
        PushStr(callee->text);
        Op(kCallFunction);
        break;
      case NodeKind::Member:
      case NodeKind::Index:
        PushObjectAndKey(callee);
        at_ = n;
        Op(kCallMethod);
        break;
      default:  // any other value is called as a function
        Expr(callee, true);
        at_ = n;
        // An undefined method name makes CallMethod call the value itself, which is what
        // (function() { ... })() needs.
        PushUndef();
        Op(kCallMethod);
        break;
    }
    if (!want) Op(kPop);
  }

  void NewExpr(const Node* n, bool want) {
    const Node* callee = n->kids[0];
    Arguments(n);
    at_ = n;
    if (callee->kind == NodeKind::Ident) {
      PushStr(callee->text);
      Op(kNewObject);
    } else if (callee->kind == NodeKind::Member || callee->kind == NodeKind::Index) {
      PushObjectAndKey(callee);
      at_ = n;
      Op(kNewMethod);
    } else {
      Expr(callee, true);
      at_ = n;
      PushUndef();
      Op(kNewMethod);
    }
    if (!want) Op(kPop);
  }

  void UnaryExpr(const Node* n, bool want) {
    const std::string& op = n->text;
    const Node* x = n->kids[0];
    if (op == "-" && x->kind == NodeKind::Number) {
      if (want) PushNum(-x->number);
      return;
    }
    if (op == "void") {
      Expr(x, false);
      if (want) PushUndef();
      return;
    }
    if (op == "delete") {
      at_ = n;
      // Delete takes an object and a member name, Delete2 a variable name. Other operands are run
      // for their effects, and the result is true.
      if (x->kind == NodeKind::Member || x->kind == NodeKind::Index) {
        PushObjectAndKey(x);
        at_ = n;
        Op(kDelete);
      } else if (x->kind == NodeKind::Ident) {
        PushStr(x->text);
        Op(kDelete2);
      } else {
        Expr(x, false);
        PushBool(true);
      }
      if (!want) Op(kPop);
      return;
    }
    if (op == "-") {
      PushNum(0);
      Expr(x, true);
      at_ = n;
      Op(kSubtract);
    } else if (op == "+") {
      Expr(x, true);
      at_ = n;
      if (v5_) {
        Op(kToNumber);
      } else {
        PushNum(0);
        Op(kAdd);
      }
    } else if (op == "!") {
      Expr(x, true);
      Op(kNot);
    } else if (op == "~") {
      Expr(x, true);
      at_ = n;
      // An exclusive or with -1 flips the bits of x, since Op has no complement action: ~5 gives
      // -6.
      PushNum(-1);
      Op(kBitXor);
    } else if (op == "typeof") {
      Expr(x, true);
      at_ = n;
      Op(kTypeOf);
    } else {
      Fail(n, "unknown operator '" + op + "'");
    }
    if (!want) Op(kPop);
  }

  void Expr(const Node* n, bool want) {
    at_ = n;
    // The cases that return have dealt with `want` themselves. Those that break have pushed one
    // value, which the line after the switch pops when it is not wanted. An unwanted literal or
    // variable emits nothing, while an unwanted member read is still carried out.
    switch (n->kind) {
      case NodeKind::Number:
        if (want) PushNum(n->number);
        return;
      case NodeKind::String:
        if (want) PushStr(n->text);
        return;
      case NodeKind::Bool:
        if (want) PushBool(n->number != 0);
        return;
      case NodeKind::Null:
        if (want) PushNull();
        return;
      case NodeKind::Undefined:
        if (want) PushUndef();
        return;
      case NodeKind::Ident:
        if (want) {
          PushStr(n->text);
          Op(kGetVariable);
        }
        return;
      case NodeKind::Member:
      case NodeKind::Index:
        PushObjectAndKey(n);
        at_ = n;
        Op(kGetMember);
        break;
      case NodeKind::Call:
        return CallExpr(n, want);
      case NodeKind::New:
        return NewExpr(n, want);
      case NodeKind::Unary:
        return UnaryExpr(n, want);
      case NodeKind::Binary:
        BinaryExpr(n);
        break;
      case NodeKind::Logical:
        return LogicalExpr(n, want);
      case NodeKind::Conditional: {
        const int other = e.NewLabel(), end = e.NewLabel();
        JumpIfFalse(n->kids[0], other);
        Expr(n->kids[1], want);
        e.Branch(kJump, end);
        e.Place(other);
        Expr(n->kids[2], want);
        e.Place(end);
        return;
      }
      case NodeKind::Assign:
        return AssignExpr(n, want);
      case NodeKind::Update:
        return UpdateExpr(n, want);
      case NodeKind::Comma:
        Expr(n->kids[0], false);
        return Expr(n->kids[1], want);
      case NodeKind::Array:
        // The first element must be on top, so the elements are pushed from the last: [7, 8]
        // pushes 8, 7 and the count 2.
        for (size_t i = n->kids.size(); i-- > 0;) Expr(n->kids[i], true);
        at_ = n;
        PushNum(static_cast<double>(n->kids.size()));
        Op(kInitArray);
        break;
      case NodeKind::Object:
        for (size_t i = 0; i < n->kids.size(); ++i) {
          PushStr(n->names[i]);
          Expr(n->kids[i], true);
        }
        at_ = n;
        PushNum(static_cast<double>(n->kids.size()));
        Op(kInitObject);
        break;
      case NodeKind::Function:
        Function(n);
        break;
      default:
        Fail(n, "unexpected expression");
    }
    if (!want) Op(kPop);
  }

  // ---- built-in functions compiled to actions ----
  void Scene(const Node* scene) {
    // Movies have one scene, so a scene name adds nothing to the frame.
    if (scene->kind != NodeKind::String) Fail(scene, "the scene must be given as a string");
  }

  void Goto(const Node* frame, bool play) {
    // A literal frame number goes into the action counting from 0, so 5 is written as 4. A literal
    // string is taken as a frame label, even "5". Other expressions are left to GotoFrame2, which
    // looks at the value at run time and carries the play flag in its data byte; the two literal
    // forms need a separate Play.
    if (IsLiteralInt(frame, 1, 65536)) {
      const size_t at = Begin(kGotoFrame);
      e.U16(static_cast<unsigned>(frame->number - 1));
      End(at);
      if (play) Op(kPlay);
    } else if (frame->kind == NodeKind::String) {
      ActionString(kGotoLabel, frame->text);
      if (play) Op(kPlay);
    } else {
      Expr(frame, true);
      ActionByte(kGotoFrame2, play ? 1 : 0);
    }
  }

  int Method(const Node* m) {
    if (m->kind == NodeKind::String) {
      std::string s = m->text;
      // Taking 32 from a small ASCII letter gives its capital, so "post" is accepted. The answers
      // 1 and 2 are the method bits of GetURL2; callers use 0 when no method is given.
      for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
      if (s == "GET") return 1;
      if (s == "POST") return 2;
    }
    Fail(m, "the method must be \"GET\" or \"POST\"");
  }

  void Level(const Node* level) {
    if (IsLiteralInt(level, 0, 2147483647)) {
      PushStr("_level" + NumberText(level->number));
    } else {
      PushStr("_level");
      Expr(level, true);
      Op(kStringAdd);
    }
  }

  void PropertyIndex(const Node* p) {
    // A bare name with an underscore is looked up while compiling, so _alpha becomes 6 and is not
    // read as a variable; an unknown one is an error. Other expressions must give the property
    // number at run time.
    if (p->kind == NodeKind::Ident && !p->text.empty() && p->text[0] == '_') {
      for (size_t i = 0; i < std::size(kProperties); ++i) {
        if (p->text == kProperties[i]) {
          PushNum(static_cast<double>(i));
          return;
        }
      }
      Fail(p, "unknown property '" + p->text + "'");
    }
    Expr(p, true);
  }

  void SetTarget(const Node* t) {
    if (t->kind == NodeKind::String) {
      ActionString(kSetTarget, t->text);
    } else {
      Expr(t, true);
      Op(kSetTarget2);
    }
  }

  // Compiles a call of a built-in function; false when `call` is an ordinary call.
  static bool IsBuiltinName(const std::string& name) {
    // Builtin asks this set before it looks at its own handlers, so a new built-in needs an entry
    // here as well as a handler there.
    static const std::unordered_set<std::string_view> kNames = {
        "play", "stop", "nextFrame", "prevFrame", "stopAllSounds", "toggleHighQuality", "stopDrag",
        "trace", "removeMovieClip", "call", "set", "getTimer", "random", "int", "chr", "ord",
        "mbchr", "mbord", "length", "mblength", "substring", "mbsubstring", "eval", "targetPath",
        "Number", "String", "nextScene", "prevScene", "gotoAndPlay", "gotoAndStop", "gotoFrame",
        "getURL", "loadMovie", "loadVariables", "loadMovieNum", "loadVariablesNum", "unloadMovie",
        "unloadMovieNum", "fscommand", "setTarget", "getProperty", "setProperty",
        "duplicateMovieClip", "startDrag"};
    return kNames.count(name) != 0;
  }

  bool Builtin(const Node* call, bool want) {
    const std::string& name = call->kids[0]->text;
    if (!IsBuiltinName(name)) return false;
    const size_t argc = call->kids.size() - 1;
    auto arg = [&](size_t i) { return call->kids[i + 1]; };
    auto needs = [&](size_t lo, size_t hi) {
      if (argc < lo || argc > hi) {
        std::string count = lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi);
        Fail(call->kids[0], "'" + name + "' takes " + count + (hi == 1 ? " argument" : " arguments"));
      }
    };
    // A function that is one action, run after its arguments are pushed in source order. `args` is
    // the exact number of arguments. `value` says whether the action leaves a result, and the end
    // of Builtin relies on it to keep the stack level.
    struct Simple {
      const char* name;
      uint8_t code;
      uint8_t args;
      bool value;
    };
    static constexpr Simple kSimple[] = {
        {"play", kPlay, 0, false},          {"stop", kStop, 0, false},
        {"nextFrame", kNextFrame, 0, false}, {"prevFrame", kPrevFrame, 0, false},
        {"stopAllSounds", kStopSounds, 0, false}, {"toggleHighQuality", kToggleQuality, 0, false},
        {"stopDrag", kEndDrag, 0, false},   {"trace", kTrace, 1, false},
        {"removeMovieClip", kRemoveSprite, 1, false}, {"call", kCall, 1, false},
        {"set", kSetVariable, 2, false},    {"getTimer", kGetTime, 0, true},
        {"random", kRandomNumber, 1, true}, {"int", kToInteger, 1, true},
        {"chr", kAsciiToChar, 1, true},     {"ord", kCharToAscii, 1, true},
        {"mbchr", kMBAsciiToChar, 1, true}, {"mbord", kMBCharToAscii, 1, true},
        {"length", kStringLength, 1, true}, {"mblength", kMBStringLength, 1, true},
        {"substring", kStringExtract, 3, true}, {"mbsubstring", kMBStringExtract, 3, true},
        {"eval", kGetVariable, 1, true},    {"targetPath", kTargetPath, 1, true},
        {"Number", kToNumber, 1, true},     {"String", kToString, 1, true},
    };
    bool value = false;
    bool found = false;
    for (const Simple& s : kSimple) {
      if (name != s.name) continue;
      if ((s.code == kToNumber || s.code == kToString) && argc != 1) return false;  // the constructors' own call
      needs(s.args, s.args);
      for (size_t i = 0; i < argc; ++i) Expr(arg(i), true);
      at_ = call;
      Op(s.code);
      value = s.value;
      found = true;
      break;
    }
    if (!found) {
      at_ = call;
      if (name == "nextScene" || name == "prevScene") {
        needs(0, 0);  // a movie of one scene has no other scene to go to
      } else if (name == "gotoAndPlay" || name == "gotoAndStop") {
        needs(1, 2);
        if (argc == 2) Scene(arg(0));
        Goto(arg(argc - 1), name == "gotoAndPlay");
      } else if (name == "gotoFrame") {
        needs(1, 1);
        Goto(arg(0), false);
      } else if (name == "getURL") {
        needs(1, 3);
        const int method = argc == 3 ? Method(arg(2)) : 0;
        // GetURL can hold both strings itself when they are literals and no variables are sent.
        // Method returns 1 or 2 or fails, so a method of 0 also means at most two arguments.
        // Otherwise the strings go on the stack for GetURL2.
        if (method == 0 && arg(0)->kind == NodeKind::String && (argc == 1 || arg(1)->kind == NodeKind::String)) {
          const size_t at = Begin(kGetURL);
          e.Bytes(arg(0)->text);
          e.U8(0);
          e.Bytes(argc == 2 ? arg(1)->text : std::string());
          e.U8(0);
          End(at);
        } else {
          Expr(arg(0), true);
          argc >= 2 ? Expr(arg(1), true) : PushStr("");
          ActionByte(kGetURL2, static_cast<uint8_t>(method));
        }
      } else if (name == "loadMovie" || name == "loadVariables") {
        needs(2, 3);
        const int method = argc == 3 ? Method(arg(2)) : 0;
        // In the data byte of GetURL2, 0x80 loads variables instead of a movie, 0x40 marks the
        // target as a clip path, and the low two bits are the method. loadVariables(u, "clip",
        // "POST") gives 0x80 + 0x40 + 2 = 0xC2.
        const int vars = name == "loadVariables" ? 0x80 : 0;
        Expr(arg(0), true);
        if (IsLiteralInt(arg(1), 0, 2147483647)) {
          Level(arg(1));  // a level number instead of a target
          ActionByte(kGetURL2, static_cast<uint8_t>(vars | method));
        } else {
          Expr(arg(1), true);
          ActionByte(kGetURL2, static_cast<uint8_t>(vars | 0x40 | method));
        }
      } else if (name == "loadMovieNum" || name == "loadVariablesNum") {
        needs(2, 3);
        const int method = argc == 3 ? Method(arg(2)) : 0;
        Expr(arg(0), true);
        Level(arg(1));
        ActionByte(kGetURL2, static_cast<uint8_t>((name == "loadVariablesNum" ? 0x80 : 0) | method));
      } else if (name == "unloadMovie") {
        needs(1, 1);
        PushStr("");
        // As in loadMovie, a literal number means a level, and other arguments are taken as a clip
        // path, marked by 0x40.
        if (IsLiteralInt(arg(0), 0, 2147483647)) {
          Level(arg(0));
          ActionByte(kGetURL2, 0);
        } else {
          Expr(arg(0), true);
          ActionByte(kGetURL2, 0x40);
        }
      } else if (name == "unloadMovieNum") {
        needs(1, 1);
        PushStr("");
        Level(arg(0));
        ActionByte(kGetURL2, 0);
      } else if (name == "fscommand") {
        needs(1, 2);
        // The command travels as a URL with the prefix FSCommand: and its argument takes the place
        // of the target. fscommand("quit") becomes one GetURL of FSCommand:quit; computed parts
        // are joined at run time for GetURL2.
        const bool literal = arg(0)->kind == NodeKind::String && (argc == 1 || arg(1)->kind == NodeKind::String);
        if (literal) {
          const size_t at = Begin(kGetURL);
          e.Bytes("FSCommand:" + arg(0)->text);
          e.U8(0);
          e.Bytes(argc == 2 ? arg(1)->text : std::string());
          e.U8(0);
          End(at);
        } else {
          PushStr("FSCommand:");
          Expr(arg(0), true);
          Op(kStringAdd);
          argc == 2 ? Expr(arg(1), true) : PushStr("");
          ActionByte(kGetURL2, 0);
        }
      } else if (name == "setTarget") {
        needs(1, 1);
        SetTarget(arg(0));
      } else if (name == "getProperty") {
        needs(2, 2);
        Expr(arg(0), true);
        PropertyIndex(arg(1));
        at_ = call;
        Op(kGetProperty);
        value = true;
      } else if (name == "setProperty") {
        needs(3, 3);
        Expr(arg(0), true);
        PropertyIndex(arg(1));
        Expr(arg(2), true);
        at_ = call;
        Op(kSetProperty);
      } else if (name == "duplicateMovieClip") {
        needs(3, 3);
        Expr(arg(0), true);
        Expr(arg(1), true);
        // The script's depth counts from 16384, where the depths of clones
        // begin, above the authored ones; CloneSprite takes the depth as it
        // stands. The numeric Add (SWF 4 and 5 alike) makes a depth given as
        // text count as its number.
        Expr(arg(2), true);
        at_ = call;
        PushNum(16384);
        Op(kAdd);
        Op(kCloneSprite);
      } else if (name == "startDrag") {
        if (argc != 1 && argc != 2 && argc != 6) Fail(call->kids[0], "'startDrag' takes 1, 2 or 6 arguments");
        // StartDrag takes from the top of the stack the target, the flag that locks the clip to
        // the pointer, the flag for limits and, if that is 1, the four limits. The script names
        // the target first, so the groups are pushed from the back, with 0 for a flag not given.
        if (argc == 6) {
          for (size_t i = 2; i < 6; ++i) Expr(arg(i), true);  // left, top, right, bottom
          PushNum(1);
        } else {
          PushNum(0);
        }
        argc >= 2 ? Expr(arg(1), true) : PushNum(0);
        Expr(arg(0), true);
        at_ = call;
        Op(kStartDrag);
      } else {
        return false;
      }
    }
    // Keeps the stack level whether or not the call's result is used: x = stop() needs something
    // to store, so undefined is supplied, and the result of a bare getTimer() is dropped.
    if (want && !value) PushUndef();
    if (!want && value) Op(kPop);
    return true;
  }

  bool v5_;
  bool counting_;
  // Null in the first pass. The map belongs to Generate and must outlive the Generator.
  const std::unordered_map<std::string, int>* pool_;
  int fnDepth_ = 0;
  // The node blamed when Op, Begin or End fails. Stmt and Expr move it to the node they compile,
  // so callers set it back before they emit an action of their own.
  const Node* at_ = nullptr;
  std::vector<Control> ctl_;
};

// Chooses the pooled strings: those that save bytes, most used first.
std::vector<std::string> ChoosePool(const std::unordered_map<std::string, int>& counts) {
  std::vector<std::pair<std::string, int>> pick;
  for (const auto& [s, uses] : counts) {
    const size_t len = s.size();
    // Inline, a use costs len + 2 bytes. Pooled, it costs 2 with a one-byte index, plus len + 1
    // once for the entry; taking 2 per use off both sides leaves this test. "ab" used twice gives
    // 4 > 3 and is pooled, 7 bytes instead of 8. "x" used twice gives 2 > 2 and stays inline.
    if (uses >= 2 && static_cast<size_t>(uses) * len > len + 1) pick.emplace_back(s, uses);
  }
  std::sort(pick.begin(), pick.end(), [](const auto& a, const auto& b) {
    // The most used strings come first because the first 256 indexes are a byte shorter. Ties go
    // by text, so the output does not depend on the order of the map.
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  std::vector<std::string> pool;
  // Data length of the pool action: 2 bytes for the count, then the strings with their closing
  // zeros. The loop stops at the first string that would take it past 65535; that one and those
  // after it are pushed inline.
  size_t bytes = 2;
  for (auto& [s, uses] : pick) {
    if (pool.size() == 0xFFFF || bytes + s.size() + 1 > 0xFFFF) break;
    bytes += s.size() + 1;
    pool.push_back(std::move(s));
  }
  return pool;
}

}  // namespace

void Generate(int version, const Node* program, std::vector<uint8_t>& out) {
  // The pool must be known before code that refers to it can be written, so a script with a pool
  // is generated twice. For SWF 4 the first pass does not count and is final.
  Generator first(version, version >= 5, nullptr);
  first.Program(program);
  std::vector<std::string> pool = version >= 5 ? ChoosePool(first.counts) : std::vector<std::string>{};
  if (pool.empty()) {
    first.Resolve();
    out = std::move(first.e.b);
    return;
  }
  std::unordered_map<std::string, int> index;
  for (size_t i = 0; i < pool.size(); ++i) index.emplace(pool[i], static_cast<int>(i));
  Generator second(version, false, &index);
  second.Program(program);
  second.Resolve();
  out.clear();
  out.push_back(kConstantPool);
  // ChoosePool kept this same sum within 65535, so it fits the 16-bit length field.
  size_t length = 2;
  for (const std::string& s : pool) length += s.size() + 1;
  out.push_back(static_cast<uint8_t>(length & 0xFF));
  out.push_back(static_cast<uint8_t>(length >> 8));
  out.push_back(static_cast<uint8_t>(pool.size() & 0xFF));
  out.push_back(static_cast<uint8_t>(pool.size() >> 8));
  for (const std::string& s : pool) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
  }
  // Branch offsets are relative, so putting the pool in front does not disturb those already
  // resolved.
  out.insert(out.end(), second.e.b.begin(), second.e.b.end());
}

}  // namespace ascompiler
