// Bytecode tests of the ActionScript compiler: a table of programs with the
// actions they must compile to, exact bytes for the encodings that matter, the
// system's own scripts, and the errors with their places.

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "swfwriter/ascompiler/ascompiler.h"
#include "swfwriter/ascompiler/tests/disasm.h"

namespace ascompiler {
namespace {

using testing::Disassemble;
using testing::Listing;

// Version 5 is the default because the tables pin SWF 5 listings; tests for other versions pass
// their own number. The check inside is non-fatal, so after a failed compile the caller still gets
// a vector and its own comparison runs too.
std::vector<uint8_t> Compile(const std::string& text, int version = 5) {
  std::vector<uint8_t> out;
  Diagnostic d;
  // The streamed text is built only when the check fails, after the call has filled in the
  // diagnostic, so it shows the script together with the line, column and message that were
  // reported.
  EXPECT_TRUE(CompileActionScript(version, text, out, &d))
      << text << "\n  at " << d.line << ":" << d.column << ": " << d.message;
  return out;
}

// One row pairs a script with the complete text of its disassembly. The comparison is exact, so a
// change in action order, in how pushes are merged or in a jump target shows up as a failure of
// that row.
struct Case {
  const char* script;
  // The number after "->" is a byte offset from the start of the whole compiled code, also inside
  // functions, and the number after DefineFunction is the size of the body in bytes. For trace(a
  // || b), Push "a" takes 6 bytes, GetVariable and PushDuplicate 1 each, If 5, Pop 1, Push "b" 6
  // and GetVariable 1, so the branch lands on Trace at 21. An "@" marks a string taken from the
  // constant pool, "r0" register 0 and a trailing "d" a double.
  const char* listing;
};

// Several rows pin an order that matters at run time. a > b becomes b < a with the operands pushed
// in reverse, but f() > g() keeps the calls in source order and uses StackSwap, so side effects
// happen as written. A return inside a switch parks its value in register 0, pops the switch value
// and pushes the result again. Leaving a for-in loop early first pops the remaining names until
// the null that ends the enumeration, otherwise they would stay on the stack.
const Case kPrograms[] = {
        // timeline control and frames
    Case{"stop(); play(); nextFrame(); prevFrame(); stopAllSounds(); toggleHighQuality();",
         "Stop; Play; NextFrame; PrevFrame; StopSounds; ToggleQuality"},
    Case{"gotoAndPlay(5);", "GotoFrame 4; Play"},
    Case{"gotoAndStop(\"intro\");", "GotoLabel \"intro\""},
    Case{"gotoAndPlay(n);", "Push \"n\"; GetVariable; GotoFrame2 1"},
    Case{"gotoAndStop(\"Scene 1\", 3);", "GotoFrame 2"},
    Case{"gotoFrame(f);", "Push \"f\"; GetVariable; GotoFrame2 0"},
    Case{"ifFrameLoaded(5) { play(); }", "WaitForFrame 4 1; Jump ->16; Jump ->17; Play"},
    Case{"tellTarget(\"/mc\") { stop(); }", "SetTarget \"/mc\"; Stop; SetTarget \"\""},
    // any other target is a value for SetTarget2, which targets a clip as it is and
    // anything else by its text, as SetTarget does
    Case{"tellTarget(o) { stop(); }", "Push \"o\"; GetVariable; SetTarget2; Stop; SetTarget \"\""},
    Case{"tellTarget(\"/m\" + n) { stop(); } setTarget(_root.mc);",
         "Push \"/m\" \"n\"; GetVariable; Add2; SetTarget2; Stop; SetTarget \"\"; Push \"_root\"; "
         "GetVariable; Push \"mc\"; GetMember; SetTarget2"},
    Case{"function f(t) { tellTarget(t) { return _target; } }",
         "DefineFunction f(t) 40; Push \"t\"; GetVariable; SetTarget2; Push \"_target\"; GetVariable; "
         "StoreRegister 0; Pop; SetTarget \"\"; Push r0; Return; SetTarget \"\""},
    Case{"call(\"f\");", "Push \"f\"; Call"},
        // push types
    Case{"trace(1); trace(-2147483648); trace(2147483648); trace(1.5); trace(-0);",
         "Push 1; Trace; Push -2147483648; Trace; Push 2147483648d; Trace; Push 1.5d; Trace; "
         "Push -0d; Trace"},
    Case{"trace(true); trace(null); trace(undefined); trace(0x1F); trace(010); trace(1e3);",
         "Push true; Trace; Push null; Trace; Push undefined; Trace; Push 31; Trace; Push 8; "
         "Trace; Push 1000; Trace"},
        // operators
    Case{"trace(a > b);", "Push \"b\"; GetVariable; Push \"a\"; GetVariable; Less2; Trace"},
    Case{"trace(f() > g());",
         "Push 0 \"f\"; CallFunction; Push 0 \"g\"; CallFunction; StackSwap; Less2; Trace"},
    Case{"trace(a <= b && c >= d);",
         "Push \"b\"; GetVariable; Push \"a\"; GetVariable; Less2; Not; PushDuplicate; Not; "
         "If ->40; Pop; Push \"c\"; GetVariable; Push \"d\"; GetVariable; Less2; Not; Trace"},
    Case{"trace(a || b);",
         "Push \"a\"; GetVariable; PushDuplicate; If ->21; Pop; Push \"b\"; GetVariable; Trace"},
    Case{"trace(a ? b : c);",
         "Push \"a\"; GetVariable; Not; If ->25; Push \"b\"; GetVariable; Jump ->32; Push \"c\"; "
         "GetVariable; Trace"},
    Case{"trace(~x); trace(-x); trace(+x); trace(!x);",
         "ConstantPool \"x\"; Push @\"x\"; GetVariable; Push -1; BitXor; Trace; Push 0 @\"x\"; "
         "GetVariable; Subtract; Trace; Push @\"x\"; GetVariable; ToNumber; Trace; Push @\"x\"; "
         "GetVariable; Not; Trace"},
    Case{"trace(\"a\" add \"b\"); trace(a eq b); trace(a gt b);",
         "ConstantPool \"a\" \"b\"; Push @\"a\" @\"b\"; StringAdd; Trace; Push @\"a\"; "
         "GetVariable; Push @\"b\"; GetVariable; StringEquals; Trace; Push @\"b\"; GetVariable; "
         "Push @\"a\"; GetVariable; StringLess; Trace"},
    Case{"trace(typeof x); void 0;", "Push \"x\"; GetVariable; TypeOf; Trace"},
        // assignment, increment and decrement
    Case{"x = y = 3;", "Push \"x\" \"y\" 3; StoreRegister 0; SetVariable; Push r0; SetVariable"},
    Case{"i++;", "Push \"i\"; PushDuplicate; GetVariable; Increment; SetVariable"},
    Case{"trace(i++);",
         "Push \"i\"; PushDuplicate; GetVariable; ToNumber; StoreRegister 0; Increment; "
         "SetVariable; Push r0; Trace"},
    Case{"trace(++i);",
         "Push \"i\"; PushDuplicate; GetVariable; Increment; StoreRegister 0; SetVariable; "
         "Push r0; Trace"},
    Case{"o.p += 2;",
         "Push \"o\"; GetVariable; PushDuplicate; Push \"p\"; GetMember; Push \"p\"; StackSwap; "
         "Push 2; Add2; SetMember"},
    Case{"trace(o[k]--);",
         "Push \"o\"; GetVariable; PushDuplicate; Push \"k\"; GetVariable; StoreRegister 0; "
         "GetMember; Push r0; StackSwap; ToNumber; StoreRegister 0; Decrement; SetMember; "
         "Push r0; Trace"},
    Case{"x = eval(\"a\" + i); eval(\"b\") = 1;",
         "Push \"x\" \"a\" \"i\"; GetVariable; Add2; GetVariable; SetVariable; Push \"b\" 1; "
         "SetVariable"},
    Case{"delete o.p; delete x;",
         "Push \"o\"; GetVariable; Push \"p\"; Delete; Pop; Push \"x\"; Delete2; Pop"},
        // objects, arrays, functions
    Case{"x = new Array(1, 2); y = new a.B();",
         "Push \"x\" 2 1 2 \"Array\"; NewObject; SetVariable; Push \"y\" 0 \"a\"; GetVariable; "
         "Push \"B\"; NewMethod; SetVariable"},
    Case{"x = [1, 2]; y = {a: 1, \"b c\": 2};",
         "Push \"x\" 2 1 2; InitArray; SetVariable; Push \"y\" \"a\" 1 \"b c\" 2 2; InitObject; "
         "SetVariable"},
    Case{"function f(a) { return a * 2; }",
         "DefineFunction f(a) 17; Push \"a\"; GetVariable; Push 2; Multiply; Return"},
    Case{"f = function (a, b) { return a + b; };",
         "Push \"f\"; DefineFunction (a,b) 16; Push \"a\"; GetVariable; Push \"b\"; "
         "GetVariable; Add2; Return; SetVariable"},
    Case{"f(); function f() { }", "DefineFunction f() 0; Push 0 \"f\"; CallFunction; Pop"},
    Case{"_root.mc.gotoAndPlay(3);",
         "Push 3 1 \"_root\"; GetVariable; Push \"mc\"; GetMember; Push \"gotoAndPlay\"; "
         "CallMethod; Pop"},
        // statements
    Case{"if (a) b(); else c();",
         "Push \"a\"; GetVariable; Not; If ->31; Push 0 \"b\"; CallFunction; Pop; Jump ->44; "
         "Push 0 \"c\"; CallFunction; Pop"},
    Case{"while (i < 3) { if (i == 1) break; i++; }",
         "ConstantPool \"i\"; Push @\"i\"; GetVariable; Push 3; Less2; Not; If ->68; "
         "Push @\"i\"; GetVariable; Push 1; Equals2; Not; If ->54; Jump ->68; Push @\"i\"; "
         "PushDuplicate; GetVariable; Increment; SetVariable; Jump ->7"},
    Case{"do { x--; } while (x);",
         "Push \"x\"; PushDuplicate; GetVariable; Decrement; SetVariable; Push \"x\"; "
         "GetVariable; If ->0"},
    Case{"with (o) { x = 1; }", "Push \"o\"; GetVariable; With 12; Push \"x\" 1; SetVariable"},
    Case{"switch (x) { case 1: trace(\"one\"); break; default: trace(\"other\"); }",
         "Push \"x\"; GetVariable; PushDuplicate; TypeOf; Push 1; StoreRegister 0; TypeOf; "
         "Equals2; Not; If ->41; PushDuplicate; Push r0; Equals2; If ->46; Jump ->60; "
         "Push \"one\"; Trace; Jump ->71; Push \"other\"; Trace; Pop"},
    Case{"for (k in o) { if (k == \"a\") break; }",
         "Push \"o\"; Enumerate; StoreRegister 0; Push null; Equals2; If ->71; Push \"k\" r0; "
         "SetVariable; Push \"k\"; GetVariable; Push \"a\"; Equals2; Not; If ->55; Jump ->60; "
         "Jump ->7; Push null; Equals2; Not; If ->60"},
    Case{"for (var k in _root.o) trace(k);",
         "Push \"_root.o\"; Enumerate; StoreRegister 0; Push null; Equals2; If ->49; "
         "Push \"k\" r0; DefineLocal; Push \"k\"; GetVariable; Trace; Jump ->13"},
        // leaving a construct that keeps something on the stack or a target set
    Case{"function f(x) { switch (x) { case 1: return 2; } }",
         "DefineFunction f(x) 67; Push \"x\"; GetVariable; PushDuplicate; TypeOf; Push 1; StoreRegister 0; "
         "TypeOf; Equals2; Not; If ->52; PushDuplicate; Push r0; Equals2; If ->57; Jump ->77; Push 2; "
         "StoreRegister 0; Pop; Pop; Push r0; Return; Pop"},
    Case{"while (a) { switch (b) { default: continue; } }",
         "Push \"a\"; GetVariable; Not; If ->37; Push \"b\"; GetVariable; Jump ->25; Pop; Jump ->0; Pop; "
         "Jump ->0"},
    Case{"while (a) { tellTarget(\"mc\") { break; } }",
         "Push \"a\"; GetVariable; Not; If ->37; SetTarget \"mc\"; SetTarget \"\"; Jump ->37; "
         "SetTarget \"\"; Jump ->0"},
    Case{"function g() { for (k in o) { return k; } }",
         "DefineFunction g() 64; Push \"o\"; Enumerate; StoreRegister 0; Push null; Equals2; If ->73; "
         "Push \"k\" r0; SetVariable; Push \"k\"; GetVariable; StoreRegister 0; Pop; Push null; Equals2; "
         "Not; If ->51; Push r0; Return; Jump ->16"},
    // built-in functions
    Case{"getURL(\"http://a\", \"_blank\"); getURL(u, \"_self\", \"POST\");",
         "GetURL \"http://a\" \"_blank\"; Push \"u\"; GetVariable; Push \"_self\"; GetURL2 2"},
    Case{"fscommand(\"quit\"); fscommand(c, a);",
         "GetURL \"FSCommand:quit\" \"\"; Push \"FSCommand:\" \"c\"; GetVariable; StringAdd; "
         "Push \"a\"; GetVariable; GetURL2 0"},
    Case{"loadMovieNum(\"a.swf\", 2); loadVariables(\"v.txt\", \"_root\");",
         "Push \"a.swf\" \"_level2\"; GetURL2 0; Push \"v.txt\" \"_root\"; GetURL2 192"},
    Case{"loadMovie(\"a.swf\", _root.mc, \"GET\");",
         "Push \"a.swf\" \"_root\"; GetVariable; Push \"mc\"; GetMember; GetURL2 65"},
    Case{"unloadMovie(mc); unloadMovieNum(1);",
         "Push \"\" \"mc\"; GetVariable; GetURL2 64; Push \"\" \"_level1\"; GetURL2 0"},
    // the clone's depth counts from 16384, added as numbers whatever the depth's type
    Case{"duplicateMovieClip(\"a\", \"b\", 1); removeMovieClip(\"b\");",
         "Push \"a\" \"b\" 1 16384; Add; CloneSprite; Push \"b\"; RemoveSprite"},
    Case{"duplicateMovieClip(mc, \"c\" + i, i + 1);",
         "Push \"mc\"; GetVariable; Push \"c\" \"i\"; GetVariable; Add2; Push \"i\"; GetVariable; Push 1; "
         "Add2; Push 16384; Add; CloneSprite"},
    Case{"startDrag(\"mc\", true); startDrag(\"mc\", false, 1, 2, 3, 4); stopDrag();",
         "ConstantPool \"mc\"; Push 0 true @\"mc\"; StartDrag; Push 1 2 3 4 1 false @\"mc\"; "
         "StartDrag; EndDrag"},
    Case{"trace(getProperty(\"mc\", _x)); setProperty(\"mc\", _alpha, 50);",
         "ConstantPool \"mc\"; Push @\"mc\" 0; GetProperty; Trace; Push @\"mc\" 6 50; SetProperty"},
    Case{"trace(substring(s, 1, 2) + chr(65) + ord(\"A\") + int(1.5) + random(5) + getTimer());",
         "Push \"s\"; GetVariable; Push 1 2; StringExtract; Push 65; AsciiToChar; Add2; "
         "Push \"A\"; CharToAscii; Add2; Push 1.5d; ToInteger; Add2; Push 5; RandomNumber; "
         "Add2; GetTime; Add2; Trace"},
    Case{"trace(Number(\"1\") + String(2) + targetPath(this));",
         "Push \"1\"; ToNumber; Push 2; ToString; Add2; Push \"this\"; GetVariable; "
         "TargetPath; Add2; Trace"},
        Case{"x = /mc/sub:v + 1; /:n++; y = 4 /2;",
         "Push \"x\" \"/mc/sub:v\"; GetVariable; Push 1; Add2; SetVariable; Push \"/:n\"; PushDuplicate; "
         "GetVariable; Increment; SetVariable; Push \"y\" 4 2; Divide; SetVariable"},
    // strings: escapes, and text taken as UTF-8 into the SWF 5 code page
    Case{"trace(\"\\x41\\u0042\\q\\\\\\\"\\'\");", "Push \"AB" "q\\\"'\"; Trace"},
    Case{"trace(\"caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD\");",
         "Push \"caf\xE9 \x80 ?\"; Trace"}};

// The listings also fix when a string goes to the constant pool. "mc" pushed twice is pooled while
// "k" pushed twice stays inline, which fits the byte count: an inline string costs its length plus
// 2 and a pooled one 2 per push plus one stored copy with its end zero. Two inline "k" take 6
// bytes, the same as pooled, but two inline "mc" take 8 against 7.
TEST(AsCompilerPrograms, CompileToTheseActions) {
  // The check is non-fatal and prints the script, so one run reports each row that differs instead
  // of stopping at the first.
  for (const Case& c : kPrograms) EXPECT_EQ(Listing(Compile(c.script)), c.listing) << c.script;
}

// The scripts the movie writer and the engine generate, exactly as they write them.
struct SystemScript {
  // Goes into the scoped trace, so a failure names the script; the text alone would be hard to
  // tell apart, since several rows differ by little.
  const char* name;
  // The script as the compiler receives it, after C++ has removed its own level of escapes.
  // "\\Box" in a literal here is \Box in the script, and the script's unknown escape \B then
  // yields just "B", so the target becomes "Box".
  std::string text;
  const char* listing;  // nullptr: must compile, listing not pinned here
};

// Add new rows at the end or after the fourth: the SeekJumpsOfAnEffectSprite test picks its script
// by index 3. The last row shows that a bare name used as a statement is valid and produces no
// actions, hence its empty listing, which is still compared because it is not null. In the seek
// rows if(!play) needs no Not before its If, as the branch to the else part is taken when play is
// true.
const SystemScript kSystemScripts[] = {
    {"player functions, no effect sprites",
     "function spriteStop() {  } function playerStop() { spriteStop(); stop(); }",
     "DefineFunction spriteStop() 0; DefineFunction playerStop() 23; Push 0 \"spriteStop\"; "
     "CallFunction; Pop; Stop"},
    {"player functions, two effect sprites",
     "function spriteStop() { Box.stop();Pic.stop(); } function playerStop() { spriteStop(); stop(); }",
     "DefineFunction spriteStop() 50; Push 0 \"Box\"; GetVariable; Push \"stop\"; CallMethod; Pop; "
     "Push 0 \"Pic\"; GetVariable; Push \"stop\"; CallMethod; Pop; DefineFunction playerStop() 23; "
     "Push 0 \"spriteStop\"; CallFunction; Pop; Stop"},
    {"seek, no effect sprites",
     "function playerSeek(frame, play)\n{\t\n if(!play) { gotoFrame(frame);\t} else { gotoAndPlay(frame); } }",
     "DefineFunction playerSeek(frame,play) 50; Push \"play\"; GetVariable; If ->64; "
     "Push \"frame\"; GetVariable; GotoFrame2 0; Jump ->79; Push \"frame\"; GetVariable; GotoFrame2 1"},
    {"seek, one effect sprite",
     "function playerSeek(frame, play)\n{\tif( frame  > 10) {  if(!play) { Box.gotoAndStop(frame-10); "
     "\t} else { Box.gotoAndPlay(frame-10);  } } \n if(!play) { gotoFrame(frame);\t} else { "
     "gotoAndPlay(frame); } }",
     nullptr},
    {"last frame", "playerStop();", "Push 0 \"playerStop\"; CallFunction; Pop"},
    {"holder stop", "setTarget(\"\\Box\"); stop(); setTarget(\"\");",
     "SetTarget \"Box\"; Stop; SetTarget \"\""},
    {"slide version", "var Tessaly_SlideVersion = \"4.1\";",
     "Push \"Tessaly_SlideVersion\" \"4.1\"; DefineLocal"},
    {"slide frame rate", "var Tessaly_SlideFramerate = 15;",
     "Push \"Tessaly_SlideFramerate\" 15; DefineLocal"},
    {"slide frame rate, fractional", "var Tessaly_SlideFramerate = 12.5;",
     "Push \"Tessaly_SlideFramerate\" 12.5d; DefineLocal"},
    {"first-frame block",
     "if (Tessaly_SlideIsLoaded != true) \r\n{ \r\n   var Tessaly_SlideIsLoaded = true;\r\n"
     "   if (_parent.tsySlideStopBeforePlay == true) \r\n   {\r\n     playerStop();\r\n   };\r\n}\r\n",
     "ConstantPool \"Tessaly_SlideIsLoaded\"; Push @\"Tessaly_SlideIsLoaded\"; GetVariable; "
     "Push true; Equals2; If ->127; Push @\"Tessaly_SlideIsLoaded\" true; DefineLocal; "
     "Push \"_parent\"; GetVariable; Push \"tsySlideStopBeforePlay\"; GetMember; Push true; "
     "Equals2; Not; If ->127; Push 0 \"playerStop\"; CallFunction; Pop"},
    {"start event", "_parent.tsySlideEvent(\"start\");",
     "Push \"start\" 1 \"_parent\"; GetVariable; Push \"tsySlideEvent\"; CallMethod; Pop"},
    {"finish event", "_parent.tsySlideEvent(\"finish\");", nullptr},
    {"web object",
     "_root.pptHyperMediaObject(\"http://x.com/\", \"width=800,height=600,menubar=yes,status=yes,"
     "location=yes,toolbar=yes,resizable=yes,scrollbars=yes\", \"resume\");",
     nullptr},
    {"web object, no size or features",
     "_root.pptHyperMediaObject(\"page.htm\", \"width=,height=,menubar=,status=,location=,toolbar=,"
     "resizable=,scrollbars=\", \"\");",
     nullptr},
    {"next slide", "_root.pptHyperGotoNextSlide();",
     "Push 0 \"_root\"; GetVariable; Push \"pptHyperGotoNextSlide\"; CallMethod; Pop"},
    {"previous slide", "_root.pptHyperGotoPreviousSlide();", nullptr},
    {"first slide", "_root.pptHyperGotoFirstSlide();", nullptr},
    {"last slide", "_root.pptHyperGotoLastSlide();", nullptr},
    {"slide 3", "_root.pptHyperGotoSlide(3);",
     "Push 3 1 \"_root\"; GetVariable; Push \"pptHyperGotoSlide\"; CallMethod; Pop"},
    {"mail", "_root.pptHyperMailto(\"someone\");", nullptr},
    {"web address with sub-address", "_root.pptHyperUrl(\"http://a.com/x.htm#part2\");", nullptr},
    {"escaped address", "_root.pptHyperUrl(\"C:\\\\dir\\\\a \\\"b\\\".htm\");",
     "Push \"C:\\dir\\a \"b\".htm\" 1 \"_root\"; GetVariable; Push \"pptHyperUrl\"; CallMethod; Pop"},
    {"mixed action", "Mixed", ""},
};

// Scripts without a pinned listing still have to compile, which the Compile helper checks, and to
// disassemble without an error mark.
TEST(AsCompilerSystemScripts, CompileExactly) {
  for (const SystemScript& s : kSystemScripts) {
    // Adds the row's name to each failure in this iteration, including one raised inside the
    // Compile helper.
    SCOPED_TRACE(s.name);
    const std::vector<uint8_t> code = Compile(s.text);
    const std::string listing = Listing(code);
    // For rows with a null listing this search is the only look at the generated code. For the
    // others it comes before the exact comparison, so a decoding problem is reported as such.
    EXPECT_EQ(listing.find("ERROR"), std::string::npos) << listing;
    // Null means there is nothing to compare, while an empty string is a real expectation: no
    // actions at all.
    if (s.listing) {
      EXPECT_EQ(listing, s.listing);
    }
  }
}

// Row 3 has no full listing, so this test pins only the fragments that carry its meaning. The row
// must stay at that index, or the searches below run against another script.
TEST(AsCompilerSystemScripts, SeekJumpsOfAnEffectSprite) {
  const std::string listing = Listing(Compile(kSystemScripts[3].text));
  // frame > 10 is 10 < frame; each sprite jump is a method call on the clip.
  EXPECT_NE(listing.find("Push 10 \"frame\"; GetVariable; Less2; Not; If"), std::string::npos) << listing;
  // Arguments go on the stack before their count, then the object and the method name. The result
  // of Subtract is therefore the single argument, and the 1 pushed after it is the count.
  EXPECT_NE(listing.find("Subtract; Push 1 \"Box\"; GetVariable; Push \"gotoAndStop\"; CallMethod"),
            std::string::npos);
  EXPECT_NE(listing.find("Push \"gotoAndPlay\"; CallMethod"), std::string::npos);
  // The operand tells the two main timeline branches apart: 0 for gotoFrame, which goes to the
  // frame without starting play, and 1 for gotoAndPlay. Both must be present, as the value of play
  // is known only at run time.
  EXPECT_NE(listing.find("GotoFrame2 0"), std::string::npos);
  EXPECT_NE(listing.find("GotoFrame2 1"), std::string::npos);
}

// ---- exact bytes ----

TEST(AsCompilerEncoding, ExactBytes) {
  // The other tests read the code through the disassembler; these rows compare the raw bytes
  // without it, so a mistake made alike in writing and in reading an action cannot cancel out
  // here.
  const struct {
    const char* script;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"stop();", {0x07}},
      {"trace(1);", {0x96, 0x05, 0x00, 0x07, 0x01, 0x00, 0x00, 0x00, 0x26}},
      // a double is stored high word first, each word little-endian
      {"trace(1.5);", {0x96, 0x09, 0x00, 0x06, 0x00, 0x00, 0xF8, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x26}},
      {"trace(\"a\");", {0x96, 0x03, 0x00, 0x00, 'a', 0x00, 0x26}},
      {"call(1);", {0x96, 0x05, 0x00, 0x07, 0x01, 0x00, 0x00, 0x00, 0x9E, 0x00, 0x00}},
      {"gotoAndPlay(1);", {0x81, 0x02, 0x00, 0x00, 0x00, 0x06}},
      {"duplicateMovieClip(\"a\", \"b\", 2);",
       {0x96, 0x10, 0x00, 0x00, 'a', 0x00, 0x00, 'b', 0x00, 0x07, 0x02, 0x00, 0x00, 0x00, 0x07, 0x00, 0x40,
        0x00, 0x00, 0x0A, 0x24}},
      {"tellTarget(o) { stop(); }",
       {0x96, 0x03, 0x00, 0x00, 'o', 0x00, 0x1C, 0x20, 0x07, 0x8B, 0x01, 0x00, 0x00}},
      {"function f(a) {}", {0x9B, 0x08, 0x00, 'f', 0x00, 0x01, 0x00, 'a', 0x00, 0x00, 0x00}},
      // pooled strings: "xy" is pushed four times
      {"xy = xy; xy = xy;",
       {0x88, 0x05, 0x00, 0x01, 0x00, 'x', 'y', 0x00, 0x96, 0x04, 0x00, 0x08, 0x00, 0x08, 0x00, 0x1C,
        0x1D, 0x96, 0x04, 0x00, 0x08, 0x00, 0x08, 0x00, 0x1C, 0x1D}},
      // while (a) {}: the If skips the backward Jump; the Jump returns to the start
      {"while (a) {}",
       {0x96, 0x03, 0x00, 0x00, 'a', 0x00, 0x1C, 0x12, 0x9D, 0x02, 0x00, 0x05, 0x00, 0x99, 0x02,
        0x00, 0xEE, 0xFF}},
  };
  // Comparing whole vectors checks the length too, so a stray byte after the expected actions
  // fails the row.
  for (const auto& c : cases) EXPECT_EQ(Compile(c.script), c.bytes) << c.script;
}

// A one-byte index reaches constants 0 to 255. With 300 pooled names, the ones from 256 to 299
// need the wider form.
TEST(AsCompilerEncoding, PoolBeyond256StringsUsesSixteenBitIndices) {
  std::string script;
  for (int i = 0; i < 300; ++i) {
    const std::string name = "name" + std::to_string(i);
    // Each name is pushed twice, once as the target and once as the value. A name pushed a single
    // time gains nothing from the pool, and the pool would then not grow past 256 entries.
    script += name + " = " + name + ";\n";
  }
  const std::string listing = Listing(Compile(script));
  EXPECT_EQ(listing.find("ERROR"), std::string::npos);
  // The last name is looked up through its index, so this fails if the index was cut to one byte:
  // 299 would become 43 and the listing would show another name.
  EXPECT_NE(listing.find("Push @\"name299\" @\"name299\""), std::string::npos);
  // 300 constants: the later ones need the 16-bit constant form.
  const std::vector<uint8_t> code = Compile(script);
  bool sixteen = false;
  // A wide constant is the type byte 0x09 followed by the index, low byte first. Index 299 is
  // 0x012B, so its bytes are 09 2B 01, and each index from 256 to 299 has 01 as its high byte.
  // Writing the bound as i + 3 < size keeps the subtraction out of unsigned arithmetic, so an
  // empty vector simply skips the loop.
  for (size_t i = 0; i + 3 < code.size(); ++i) sixteen = sixteen || (code[i] == 0x09 && code[i + 2] == 0x01);
  EXPECT_TRUE(sixteen);
}

// Pooling is decided separately for function bodies: the same name can be inline in a body and
// pooled around it.
TEST(AsCompilerEncoding, FunctionBodiesPushTheirStringsInline) {
  // "tsyName" is pushed three times at the top level and three times inside
  // the function: only the top-level pushes use the pool.
  const std::string listing = Listing(
      Compile("tsyName = 1; tsyName = 2; tsyName = 3; function f() { tsyName = 1; tsyName = 2; tsyName = 3; }"));
  // The body size of 54 shows the inline form: each statement takes 3 bytes of push header, 9 for
  // "tsyName" with its type and end zero, 5 for the number and 1 for SetVariable, which makes 18,
  // three times over. The definition also comes ahead of the assignments although the script
  // declares f last, so that code earlier in the script can call it.
  EXPECT_EQ(listing,
            "ConstantPool \"tsyName\"; DefineFunction f() 54; Push \"tsyName\" 1; SetVariable; "
            "Push \"tsyName\" 2; SetVariable; Push \"tsyName\" 3; SetVariable; Push @\"tsyName\" 1; "
            "SetVariable; Push @\"tsyName\" 2; SetVariable; Push @\"tsyName\" 3; SetVariable");
}

// Number parsing and formatting in the C library follow LC_NUMERIC, where a German or French
// locale uses a comma. The compiler has to read "1.5" and write "2.5" with a point whatever the
// host process has set.
TEST(AsCompilerEncoding, NumbersIgnoreTheProcessLocale) {
  const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
  // Copied into a string because a later setlocale call may overwrite the text that the returned
  // pointer refers to.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  const char* set = nullptr;
  // Locale names differ between systems, so several spellings are tried and the first that is
  // accepted stays in force. A refused name returns null and leaves the current locale as it was.
  for (const char* n : names)
    if ((set = std::setlocale(LC_NUMERIC, n))) break;
  // Nothing has to be restored before skipping, since each attempt failed and the locale is
  // unchanged.
  if (!set) GTEST_SKIP() << "no locale with a decimal comma installed";
  // The script covers both directions: 1.5 is turned from text into a double, and the object key
  // 2.5 goes from a number back to text, as keys are pushed as strings.
  const std::vector<uint8_t> code = Compile("trace(1.5); o = {2.5: 1};");
  std::setlocale(LC_NUMERIC, before.c_str());  // the listing itself prints with "."
  EXPECT_EQ(Listing(code), "Push 1.5d; Trace; Push \"o\" \"2.5\" 1 1; InitObject; SetVariable");
}

// The compiler adds to the caller's buffer and must keep what is already there, so several scripts
// can be collected in one stream.
TEST(AsCompilerEncoding, AppendsToWhatTheStreamHolds) {
  std::vector<uint8_t> out = {0xAA};
  ASSERT_TRUE(CompileActionScript(5, "stop();", out));
  EXPECT_EQ(out, (std::vector<uint8_t>{0xAA, 0x07}));
  // An empty script and one with nothing but blanks and comments both succeed and add no bytes, so
  // the size stays at 2.
  ASSERT_TRUE(CompileActionScript(5, "", out));
  ASSERT_TRUE(CompileActionScript(5, "  // nothing\r\n/* at all */", out));
  EXPECT_EQ(out.size(), 2u);
}

// ---- Flash 4 ----

TEST(AsCompilerFlash4, UsesOnlySwf4Actions) {
  // SWF 4 has no typed pushes, so number literals become strings such as "1", and the actions are
  // Add and Equals in place of Add2 and Equals2. There is no Increment either, so x++ is written
  // out as a read, an addition of "1" and a store. No constant pool appears, although "x" is
  // pushed several times.
  const std::string listing = Listing(Compile(
      "x = 1; if (x == 1) { trace(\"one\"); } y = x + 2; gotoAndPlay(3); x++; z = a && b;", 4));
  // Without PushDuplicate, a && b cannot keep the value of a as its result. If a is false, the
  // branch to 109 pushes "0"; otherwise b is pushed and the Jump to 115 skips that "0". Both paths
  // leave exactly one value for SetVariable. As in SWF 5, gotoAndPlay(3) is stored as frame 2,
  // because scripts count frames from 1 and the action from 0.
  EXPECT_EQ(listing,
            "Push \"x\" \"1\"; SetVariable; Push \"x\"; GetVariable; Push \"1\"; Equals; Not; "
            "If ->39; Push \"one\"; Trace; Push \"y\" \"x\"; GetVariable; Push \"2\"; Add; "
            "SetVariable; GotoFrame 2; Play; Push \"x\" \"x\"; GetVariable; Push \"1\"; Add; "
            "SetVariable; Push \"z\" \"a\"; GetVariable; Not; If ->109; Push \"b\"; GetVariable; "
            "Jump ->115; Push \"0\"; SetVariable");
  // a clone's depth and a computed target take SWF 4 actions too
  EXPECT_EQ(Listing(Compile("duplicateMovieClip(\"a\", \"b\", d); tellTarget(t) { stop(); }", 4)),
            "Push \"a\" \"b\" \"d\"; GetVariable; Push \"16384\"; Add; CloneSprite; Push \"t\"; GetVariable; "
            "SetTarget2; Stop; SetTarget \"\"");
}

// Each script is valid at version 5 and uses one construct that SWF 4 has no action for. The
// compile must fail instead of writing an action that a version 4 movie does not know.
TEST(AsCompilerFlash4, RejectsSwf5Constructs) {
  for (const char* script : {"function f() {}", "o.p = 1;", "x = new Object();", "a = [1];",
                             "trace(typeof x);", "x = a % b;", "f();", "for (k in o) {}"}) {
    std::vector<uint8_t> out;
    Diagnostic d;
    EXPECT_FALSE(CompileActionScript(4, script, out, &d)) << script;
    // The message has to name the version that is needed, so an ordinary syntax error would not
    // satisfy this check.
    EXPECT_NE(d.message.find("SWF 5"), std::string::npos) << script << ": " << d.message;
    EXPECT_TRUE(out.empty());
  }
}

// ---- text encoding by version ----

// What `trace("...")` compiles to: one Push of the string's bytes, then Trace.
std::vector<uint8_t> TraceOf(const std::string& bytes) {
  // The record's length covers the type byte and the closing zero as well as the text. For "a"
  // that is 1 + 2 = 3, the same length as in the trace("a") row of the exact byte test.
  const size_t length = bytes.size() + 2;
  // The length is written as two bytes with the low one first, so texts of more than 253 bytes
  // work too.
  std::vector<uint8_t> out = {0x96, static_cast<uint8_t>(length & 0xFF), static_cast<uint8_t>(length >> 8), 0x00};
  out.insert(out.end(), bytes.begin(), bytes.end());
  out.push_back(0x00);
  out.push_back(0x26);
  return out;
}

// Versions 5 and 6 sit on either side of the switch made in EncodingOf; 4 and 7 check that it
// holds further out.
TEST(AsCompilerTextEncoding, StringsAreWindows1252UpToVersion5AndUtf8From6) {
  const struct {
    // One backslash in the C++ source puts a raw byte into the script, two put an escape there for
    // the compiler to read, and the results differ. A raw 0x80 is taken as the euro sign and
    // becomes E2 82 AC in UTF-8, while the escape \x80 means U+0080 and becomes C2 80.
    const char* text;  // between the quotes of trace("...")
    const char* cp1252;
    // Expected at versions 6 and 7. A surrogate escape without its partner is replaced by EF BF
    // BD, the UTF-8 form of U+FFFD, so the output stays valid UTF-8.
    const char* utf8;
  } cases[] = {
      // UTF-8 text: what the code page holds, and what it lacks
      {"caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD", "caf\xE9 \x80 ?", "caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD"},
      {"\xF0\x9F\x98\x80", "?", "\xF0\x9F\x98\x80"},
      // bytes that are not UTF-8 are Windows-1252 characters (0xFF y-diaeresis,
      // 0x80 euro, 0x82 low quote); 0xF5 starts no UTF-8 sequence
      {"x\xFFy\x80", "x\xFFy\x80", "x\xC3\xBFy\xE2\x82\xAC"},
      {"\xE2\x82", "\xE2\x82", "\xC3\xA2\xE2\x80\x9A"},
      {"\xF5\x80\x80", "\xF5\x80\x80", "\xC3\xB5\xE2\x82\xAC\xE2\x82\xAC"},
      // \xNN is a code-page byte in Windows-1252 text and U+00NN in UTF-8
      {"\\x80\\xE9", "\x80\xE9", "\xC2\x80\xC3\xA9"},
      {"\\u20AC\\u4E2D", "\x80?", "\xE2\x82\xAC\xE4\xB8\xAD"},
      // a surrogate pair written as two escapes is one character; a lone one has no UTF-8 form
      {"\\uD83D\\uDE00", "??", "\xF0\x9F\x98\x80"},
      {"\\uD83Dx", "?x", "\xEF\xBF\xBDx"},
  };
  for (const auto& c : cases) {
    const std::string script = std::string("trace(\"") + c.text + "\");";
    for (int version : {4, 5}) EXPECT_EQ(Compile(script, version), TraceOf(c.cp1252)) << script << " at " << version;
    for (int version : {6, 7}) EXPECT_EQ(Compile(script, version), TraceOf(c.utf8)) << script << " at " << version;
  }
}

// Variable names travel through the pool or a Push, while the literal target, label and address
// are stored inside their own actions. The script uses each of these ways, so an encoding applied
// in only one of them would be noticed.
TEST(AsCompilerTextEncoding, NamesAndActionStringsFollowTheVersion) {
  const std::string script =
      "caf\xC3\xA9 = caf\xC3\xA9; tellTarget(\"\xC3\xA0\") { gotoAndStop(\"\xC3\xA8\"); } getURL(\"\xC3\xB9\");";
  EXPECT_EQ(Listing(Compile(script, 5)),
            "ConstantPool \"caf\xE9\"; Push @\"caf\xE9\" @\"caf\xE9\"; GetVariable; SetVariable; SetTarget \"\xE0\"; "
            "GotoLabel \"\xE8\"; SetTarget \"\"; GetURL \"\xF9\" \"\"");
  EXPECT_EQ(Listing(Compile(script, 6)),
            "ConstantPool \"caf\xC3\xA9\"; Push @\"caf\xC3\xA9\" @\"caf\xC3\xA9\"; GetVariable; SetVariable; "
            "SetTarget \"\xC3\xA0\"; GotoLabel \"\xC3\xA8\"; SetTarget \"\"; GetURL \"\xC3\xB9\" \"\"");
  // Function and parameter names are written into the DefineFunction header, another place for
  // text that the script above does not reach.
  EXPECT_EQ(Listing(Compile("function \xC3\xA9(\xC3\xA0) {}", 6)), "DefineFunction \xC3\xA9(\xC3\xA0) 0");
}

// The encoding and the choice of actions depend on the version separately: version 6 changes only
// the text and keeps Add2 and the typed 1, while version 4 keeps the code page but falls back to
// Add and the string "1".
TEST(AsCompilerTextEncoding, Version6KeepsSwf5ActionsAndVersion4TheSwf4Subset) {
  const std::string script = "x = a + 1; trace(\"\xC3\xA9\");";
  EXPECT_EQ(Listing(Compile(script, 6)),
            "Push \"x\" \"a\"; GetVariable; Push 1; Add2; SetVariable; Push \"\xC3\xA9\"; Trace");
  EXPECT_EQ(Listing(Compile(script, 4)),
            "Push \"x\" \"a\"; GetVariable; Push \"1\"; Add; SetVariable; Push \"\xE9\"; Trace");
  // The same two constructs are refused at version 4, so this shows that the limit does not return
  // above version 5.
  EXPECT_EQ(Listing(Compile("function f() {} o.p = 1;", 6)),
            "DefineFunction f() 0; Push \"o\"; GetVariable; Push \"p\" 1; SetMember");
}

// ---- errors ----

struct ErrorCase {
  const char* script;
  int line;
  // Counted from 1 in characters, not bytes. In the last row of the table "é" takes two bytes but
  // one column, which puts the semicolon at 11 instead of 12. A tab also counts as one column.
  int column;
  const char* message;  // a part of the message
};

// Places point at the token that cannot be accepted, so input that ends too early is reported just
// past its last character: "stop(" has five characters and fails at column 6. A "\r\n" pair counts
// as one line break. Break may leave a switch or a tellTarget, where cleanup code is emitted, but
// not a with block, which is an error here.
const ErrorCase kErrors[] = {
    ErrorCase{"stop(", 1, 6, "expected an expression but found the end"},
    ErrorCase{"x = ;", 1, 5, "expected an expression"},
    ErrorCase{"a = 1;\r\nb = = 2;", 2, 5, "expected an expression"},
    ErrorCase{"a = 1;\nif (a) {\n\tb = 2;\n", 4, 1, "expected '}'"},
    ErrorCase{"x = a === b;", 1, 7, "needs SWF 6"},
    ErrorCase{"break;", 1, 1, "'break' outside"},
    ErrorCase{"function f() { continue; }", 1, 16, "'continue' outside"},
    ErrorCase{"while (1) { with (o) { break; } }", 1, 24, "cannot leave a 'with'"},
    ErrorCase{"x = \"abc;", 1, 5, "unterminated string"},
    ErrorCase{"x = 1; /* open", 1, 8, "unterminated comment"},
    ErrorCase{"x = 'a\\x00';", 1, 5, "character 0"},
    ErrorCase{"trace();", 1, 1, "'trace' takes 1 argument"},
    ErrorCase{"gotoAndPlay(1, 2, 3);", 1, 1, "takes 1 to 2 arguments"},
    ErrorCase{"1 = 2;", 1, 1, "cannot assign"},
    ErrorCase{"f() = 2;", 1, 2, "cannot assign"},
    ErrorCase{"getURL(\"a\", \"b\", \"PUT\");", 1, 18, "\"GET\" or \"POST\""},
    ErrorCase{"x = getProperty(mc, _bogus);", 1, 21, "unknown property"},
    ErrorCase{"for (o.k in o) {}", 1, 8, "plain name"},
    ErrorCase{"for (k in f()) {}", 1, 12, "dot path"},
    ErrorCase{"x = 1 # 2;", 1, 7, "unexpected character '#'"},
    ErrorCase{"x = 12abc;", 1, 5, "invalid number"},
    ErrorCase{"var 5 = 1;", 1, 5, "expected a variable name"},
    ErrorCase{"else x = 1;", 1, 1, "'else' without 'if'"},
    ErrorCase{"switch (x) { default: a(); default: b(); }", 1, 28, "more than one 'default'"},
    ErrorCase{"x = 1 y = 2;", 1, 7, "expected ';'"},
    ErrorCase{"caf\xC3\xA9 = 1 +;", 1, 11, "expected an expression"}};

TEST(AsCompilerErrors, ReportPlaceAndAppendNothing) {
  for (const ErrorCase& c : kErrors) {
    // The buffer starts with two bytes, so the test can tell an untouched buffer from one that was
    // cleared or partly written by the failed compile.
    std::vector<uint8_t> out = {0x01, 0x02};
    Diagnostic d;
    EXPECT_FALSE(CompileActionScript(5, c.script, out, &d)) << c.script;
    EXPECT_EQ(out, (std::vector<uint8_t>{0x01, 0x02})) << c.script;
    EXPECT_EQ(d.line, c.line) << c.script << ": " << d.message;
    EXPECT_EQ(d.column, c.column) << c.script << ": " << d.message;
    // Only a part of the message is compared, so the wording around it may change without touching
    // the table.
    EXPECT_NE(d.message.find(c.message), std::string::npos) << c.script << ": " << d.message;
    // The diagnostic is optional. Without it the same script must still fail, and without a null
    // pointer being written through.
    EXPECT_FALSE(CompileActionScript(5, c.script, out)) << "no diagnostic asked for";
  }
}

// A bad version is no fault at a place in the script, so the line stays 0, which no script
// position uses, and the message alone explains the failure.
TEST(AsCompilerErrors, UnsupportedVersion) {
  std::vector<uint8_t> out;
  Diagnostic d;
  EXPECT_FALSE(CompileActionScript(3, "stop();", out, &d));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(d.line, 0);
  EXPECT_FALSE(d.message.empty());
}

// Very deep input must end in an error, because recursion that follows the nesting would otherwise
// exhaust the stack and take the whole process down.
TEST(AsCompilerErrors, NestingIsBoundedNotCrashing) {
  // Each entry nests by another route: parentheses, prefix operators, array literals, blocks, an
  // operator chain, a member chain and nested if statements. A depth limit kept in only one of
  // these places would let the others through.
  const std::string deep[] = {
      std::string(100000, '(') + "1" + std::string(100000, ')'),
      "x = " + std::string(100000, '!') + "y;",
      "x = " + std::string(100000, '[') + std::string(100000, ']') + ";",
      std::string(50000, '{') + std::string(50000, '}'),
      [] {
        // No bracket is nested here, yet the chain is deep: + groups to the left, so each sum is
        // the left operand of the next, and anything that walks the operands recursively goes
        // 50000 levels down.
        std::string s = "x = a";
        for (int i = 0; i < 50000; ++i) s += "+a";
        return s + ";";
      }(),
      [] {
        std::string s = "x = a";
        for (int i = 0; i < 50000; ++i) s += ".b";
        return s + ";";
      }(),
      [] {
        std::string s;
        // Each if is the body of the one before it, so this is statement nesting without braces.
        // At 3000 levels it is far shallower than the other entries but must still be refused.
        for (int i = 0; i < 3000; ++i) s += "if (a) ";
        return s + "x = 2;";
      }(),
  };
  for (const std::string& s : deep) {
    std::vector<uint8_t> out;
    Diagnostic d;
    // The scripts run to 200000 characters and more, so only the first 40 are printed.
    EXPECT_FALSE(CompileActionScript(5, s, out, &d)) << s.substr(0, 40);
    EXPECT_TRUE(out.empty());
    EXPECT_NE(d.message.find("too"), std::string::npos) << d.message;
  }
}

// The counterpart of the test above: whoever lowers the limits must keep 60 parentheses, a chain
// of 501 operands and 50 nested blocks working.
TEST(AsCompilerErrors, ModerateNestingCompiles) {
  std::string s = "x = " + std::string(60, '(') + "1" + std::string(60, ')') + ";";
  std::string chain = "x = a";
  for (int i = 0; i < 500; ++i) chain += "+a";
  chain += ";";
  std::string blocks;
  for (int i = 0; i < 50; ++i) blocks += "if (a) { ";
  blocks += "x = 1;" + std::string(50, '}');
  // a long else-if chain is flat, not nested
  std::string elseIfs = "if (x == 0) y = 0;";
  // Although each else holds the next if, a chain of 500 branches must compile, where 3000 ifs
  // nested in one another are refused. Long generated chains rely on this difference.
  for (int i = 1; i < 500; ++i) elseIfs += "\nelse if (x == " + std::to_string(i) + ") y = " + std::to_string(i) + ";";
  elseIfs += "\nelse y = -1;";
  // The results are dropped on purpose; the expectation inside Compile is the test.
  for (const std::string& script : {s, chain, blocks, elseIfs}) Compile(script);
  // Both taken branches jump straight to the common end at 76. The first ends with a Jump of 5
  // bytes, which places the second condition at 36, and the second does the same, which places the
  // last else at 65.
  EXPECT_EQ(Listing(Compile("if (a) b = 1; else if (c) b = 2; else b = 3;")),
            "ConstantPool \"b\"; Push \"a\"; GetVariable; Not; If ->36; Push @\"b\" 1; SetVariable; "
            "Jump ->76; Push \"c\"; GetVariable; Not; If ->65; Push @\"b\" 2; SetVariable; Jump ->76; "
            "Push @\"b\" 3; SetVariable");
}

TEST(AsCompilerErrors, ScriptOverOneActionRecordIsRejected) {
  // Each statement pushes a distinct 60-character string once: no pooling helps.
  std::string script;
  // Starting from 10000 keeps the number at five digits, so each statement has the same size: 3
  // bytes of push header, a type byte, 57 characters, the end zero and 1 for Trace, 63 in all.
  // 1200 of them make 75600 bytes, above the 65535 that a 16-bit length can hold.
  for (int i = 0; i < 1200; ++i) script += "trace(\"" + std::string(52, 'a') + std::to_string(10000 + i) + "\");\n";
  std::vector<uint8_t> out;
  Diagnostic d;
  EXPECT_FALSE(CompileActionScript(5, script, out, &d));
  EXPECT_TRUE(out.empty());
  EXPECT_NE(d.message.find("65535"), std::string::npos) << d.message;

  // Just below the limit it compiles.
  script.clear();
  // 1000 statements of 63 bytes make 63000, which still fits.
  for (int i = 0; i < 1000; ++i) script += "trace(\"" + std::string(52, 'a') + std::to_string(10000 + i) + "\");\n";
  EXPECT_LE(Compile(script).size(), 65535u);
}

// Branch offsets are signed 16-bit values. A longer distance stored without a check would wrap to
// a negative number and send the player backwards.
TEST(AsCompilerErrors, LongJumpIsRejectedNotWrapped) {
  // The body of the if is more than 32767 bytes away from its branch.
  std::string script = "if (a) {\n";
  // 700 statements of 63 bytes make 44100, too far for one branch but below the 65535 limit on the
  // whole script, so only the jump can be the cause of the error.
  for (int i = 0; i < 700; ++i) script += "trace(\"" + std::string(52, 'b') + std::to_string(10000 + i) + "\");\n";
  script += "}";
  std::vector<uint8_t> out;
  Diagnostic d;
  EXPECT_FALSE(CompileActionScript(5, script, out, &d));
  EXPECT_TRUE(out.empty());
  // Looks for the word "jump" so that the error about total size does not pass for this one.
  EXPECT_NE(d.message.find("jump"), std::string::npos) << d.message;
}

TEST(AsCompilerSyntax, SemicolonsMayBeLeftOutAtLineEnds) {
  // Comparing the two listings states the rule directly: a line break ends a statement just as a
  // semicolon does, with "\r\n" working like "\n", and so does the end of the script.
  EXPECT_EQ(Listing(Compile("x = 1\ny = 2\r\nstop()")), Listing(Compile("x = 1; y = 2; stop();")));
  // a line break ends a return without value, and ++ after a break belongs to the next line
  EXPECT_EQ(Listing(Compile("function f() { return\n1 }")),
            "DefineFunction f() 5; Push undefined; Return");
  // Read without regard to the line break, this would be a++ followed by b. Token::newlineBefore
  // records the break, which is what makes the two readings distinguishable.
  EXPECT_EQ(Listing(Compile("a\n++b")), Listing(Compile("a; ++b;")));
}

}  // namespace
}  // namespace ascompiler
