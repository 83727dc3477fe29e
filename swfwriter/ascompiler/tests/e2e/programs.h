/*
 * Builds the movies for an end-to-end test of the script compiler, each paired with the output a
 * player must trace. Scripts are compiled into action bytes, SwfBuilder appends these to a tag
 * list frame by frame, and SwfBuilder::Movie wraps the list into a whole file. AllMovies joins
 * everything: a one-frame movie for each row of the Programs table, then hand-built movies for
 * timelines, clips, clone depths and targets. The order of the tag calls matters, because it
 * decides which clips and variables exist when a script runs.
 */
#pragma once
// The execution table: programs compiled into movies and the trace output a
// player must give for them. A program is compiled at its version and played
// in a movie of that version (5 unless it says otherwise).

#include <string>
#include <vector>

#include "swfwriter/ascompiler/ascompiler.h"
#include "swfwriter/ascompiler/tests/e2e/movie.h"

namespace ascompiler::testing {

struct Program {
  // Becomes the name of the movie case. AllMovies also compares it with "fscommand" to choose the
  // ending of that movie, so renaming that row means changing the comparison too.
  std::string name;
  std::string script;    // compiled into one DoAction of the first frame
  std::string expected;  // the trace lines, joined by '\n'
  // Used both to compile the script and as the version byte in the movie header, so the two cannot
  // differ.
  int version = 5;
};

inline const std::vector<Program>& Programs() {
  // An expected text holds the traces that run, in order. In the row on evaluation order, v(2) >
  // v(1) appends 2 then 1 and v(1) <= v(2) appends 1 then 2, which gives 2112; evaluating the
  // operands in swapped order would show there. In the bitwise row, 3 & 4 is 0, 2 ^ 0 is 2 and 1 |
  // 2 is 3.
  static const std::vector<Program> programs = {
      {"precedence",
       "trace(1 + 2 * 3); trace((1 + 2) * 3); trace(10 - 4 - 3); trace(2 * 3 % 4); trace(7 / 2);\n"
       "trace(-3 + 5); trace(2 + 3 > 4 == true); trace(1 + 2 + \"a\"); trace(\"a\" + 1 + 2);",
       "7\n9\n3\n2\n3.5\n2\ntrue\n3a\na12"},
      {"comparisons",
       "trace(3 > 2); trace(2 > 3); trace(2 >= 2); trace(1 <= 0); trace(1 == 1); trace(1 != 2);\n"
       "trace(\"b\" > \"a\"); trace(\"abc\" lt \"abd\"); trace(\"x\" eq \"x\"); trace(\"x\" ne \"x\");\n"
       "if (2 >= 3) trace(\"no\"); if (2 <= 1) trace(\"no\"); if (1 != 1) trace(\"no\"); if (\"a\" ne \"a\") trace(\"no\");\n"
       "if (3 >= 3 && 1 != 2) trace(\"yes\"); while (!(1 <= 0)) { trace(\"loop\"); break; }",
       "true\nfalse\ntrue\nfalse\ntrue\ntrue\ntrue\ntrue\ntrue\nfalse\nyes\nloop"},
      {"evaluation order of >",
       "s = \"\"; function v(x) { s += x; return x; } trace(v(2) > v(1)); trace(v(1) <= v(2)); trace(s);",
       "true\ntrue\n2112"},
      {"short-circuit",
       "function t(x) { trace(\"t\" + x); return x; }\n"
       "trace(t(0) && t(1)); trace(t(1) || t(2)); trace(t(1) && t(2)); trace(t(0) || t(\"\"));\n"
       "if (t(0) and t(9)) trace(\"no\"); t(3) || t(4);",
       "t0\n0\nt1\n1\nt1\nt2\n2\nt0\nt\n\nt0\nt3"},
      {"conditional and assignment chains",
       "x = 1 ? 2 ? \"a\" : \"b\" : \"c\"; trace(x); a = b = 5; trace(a + b); y = 0 ? 1 : 0 ? 2 : 3; trace(y);\n"
       "c = (a = 2, a + 1); trace(c);",
       "a\n10\n3\n3"},
      {"bitwise",
       "trace(5 & 3); trace(5 | 3); trace(5 ^ 3); trace(~5); trace(1 << 4); trace(-16 >> 2); "
       "trace(-16 >>> 28); trace(1 | 2 ^ 3 & 4);",
       "1\n7\n6\n-6\n16\n-4\n15\n3"},
      {"increment and decrement",
       "i = 5; trace(i++); trace(i); trace(++i); trace(i--); trace(--i); s = \"4\"; trace(s++); trace(s);",
       "5\n6\n7\n7\n5\n4\n5"},
      {"compound assignment",
       "x = 10; x += 5; x -= 3; x *= 2; x /= 4; x %= 4; trace(x); s = \"a\"; s += \"b\"; trace(s);\n"
       "n = 1; n <<= 3; n |= 1; n ^= 3; n &= 14; n >>= 1; trace(n); m = -8; m >>>= 29; trace(m);",
       "2\nab\n5\n7"},
      {"members",
       "o = new Object(); o.n = 1; o.n += 2; o[\"n\"] *= 3; trace(o.n); trace(o.n++); trace(o.n); "
       "trace(--o[\"n\"]);\n"
       "k = \"n\"; o[k] += 1; trace(o.n); o.inner = {v: 1}; o.inner.v -= 3; trace(o.inner.v); "
       "trace(o.missing);",
       "9\n9\n10\n9\n10\n-2\nundefined"},
      {"loops with break and continue",
       "s = \"\"; for (i = 0; i < 10; i++) { if (i == 2) continue; if (i == 5) break; s += i; } trace(s);\n"
       "n = 0; while (true) { n++; if (n >= 3) break; } trace(n);\n"
       "k = 0; do { k += 2; if (k == 4) continue; } while (k < 5); trace(k);\n"
       "t = \"\"; for (var a = 0; a < 3; a++) for (var b = 0; b < 3; b++) { if (b > a) break; t += a + \"\" + b + \" \"; } "
       "trace(t);\n"
       "for (;;) { trace(\"once\"); break; }",
       "0134\n3\n6\n00 10 11 20 21 22 \nonce"},
      {"recursion",
       "function fact(n) { if (n <= 1) return 1; return n * fact(n - 1); } trace(fact(5));\n"
       "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); } trace(fib(15));",
       "120\n610"},
      {"functions",
       "var f = function (a, b) { return a + b; }; trace(f(2, 3)); function g() { return; } trace(typeof g());\n"
       "trace(h()); function h() { return \"hoisted\"; }\n"
       "function args() { return arguments.length; } trace(args(1, 2, 3));\n"
       "function outer(x) { function inner(y) { return y * 2; } return inner(x) + 1; } trace(outer(4));\n"
       "trace((function (x) { return x + 1; })(1));",
       "5\nundefined\nhoisted\n3\n9\n2"},
      {"timeline variables from functions",
       "counter = 0; function inc() { counter++; return counter; } inc(); inc(); trace(counter);\n"
       "base = 10; function addBase(x) { return x + base; } base = 20; trace(addBase(1));\n"
       "function loc() { var v = 1; v++; return v; } v = 100; trace(loc()); trace(v);\n"
       "function setG() { g2 = \"set\"; } setG(); trace(g2);",
       "2\n21\n2\n100\nset"},
      {"objects and arrays",
       "a = [1, 2, 3]; trace(a.length); trace(a[1]); a.push(4); trace(a.join(\"-\"));\n"
       "o = {x: 1, y: \"two\", 3: \"three\"}; trace(o.x + o.y + o[3]); trace(new Array(3).length);\n"
       "e = []; trace(e.length); nested = [[1, 2], {k: [3]}]; trace(nested[1].k[0] + nested[0][1]);\n"
       "function P(n) { this.n = n; } P.prototype.get = function () { return this.n * 2; }; p = new P(4); "
       "trace(p.get());\n"
       "d = new Date(2000, 0, 1); trace(d.getFullYear());",
       "3\n2\n1-2-3-4\n1twothree\n3\n0\n5\n8\n2000"},
      {"for...in",
       "o = {a: 1}; o.b = 2; n = 0; for (k in o) { n += o[k]; } trace(n);\n"
       "cnt = 0; for (var k2 in o) { cnt++; break; } trace(cnt);\n"
       "function f() { for (var q in o) { return \"early\"; } } trace(f());\n"
       "m = 0; for (k in o) { if (k == \"zz\") continue; m++; } trace(m); trace(\"after\");",
       "3\n1\nearly\n2\nafter"},
      {"switch",
       "function sw(v) { switch (v) { case 1: return \"one\"; case \"1\": return \"string one\"; "
       "case 2: case 3: return \"two or three\"; default: return \"other\"; } }\n"
       "trace(sw(1)); trace(sw(\"1\")); trace(sw(3)); trace(sw(9));\n"
       "s = \"\"; switch (2) { case 1: s += \"a\"; case 2: s += \"b\"; case 3: s += \"c\"; break; case 4: s += \"d\"; } "
       "trace(s);\n"
       "s = \"\"; for (i = 0; i < 4; i++) { switch (i) { case 1: continue; default: s += i; } } trace(s);\n"
       "switch (5) { default: trace(\"default first\"); case 1: trace(\"falls\"); }",
       "one\nstring one\ntwo or three\nother\nbc\n023\ndefault first\nfalls"},
      {"with",
       "o = {p: 1}; with (o) { p = 5; q = p + 1; } trace(o.p); trace(q);",
       "5\n6"},
      {"typeof, delete, void",
       "trace(typeof 1); trace(typeof \"s\"); trace(typeof nothingHere); trace(typeof {}); "
       "trace(typeof function () {});\n"
       "o = {a: 1}; trace(delete o.a); trace(typeof o.a); trace(typeof void 0); x = 1; delete x; trace(typeof x);\n"
       "trace(typeof null); trace(typeof true); trace(typeof _root);",
       "number\nstring\nundefined\nobject\nfunction\ntrue\nundefined\nundefined\nundefined\nnull\nboolean\n"
       "movieclip"},
      {"string built-ins",
       "trace(length(\"hello\")); trace(substring(\"hello\", 2, 3)); trace(chr(65) + ord(\"B\")); "
       "trace(int(3.7)); trace(int(-3.7));\n"
       "trace(Number(\"12\") + 1); trace(String(12) + 1); trace(mblength(\"abc\")); trace(mbsubstring(\"abcd\", 2, 2)); "
       "trace(mbchr(67) + mbord(\"D\"));\n"
       "trace(\"Hello\".toUpperCase()); trace(\"a,b\".split(\",\").length); trace(\"abc\".charAt(1));",
       "5\nell\nA66\n3\n-3\n13\n121\n3\nbc\nC68\nHELLO\n2\nb"},
      {"string literals",
       "trace(\"a\\tb\"); trace(\"q\\\"q\"); trace('s\\'s'); trace(\"\\x41\\u0042\"); trace(\"back\\\\slash\");\n"
       "trace(\"caf\xC3\xA9\"); trace(\"two\\nlines\"); trace(\"x\" add newline add \"y\");",
       "a\tb\nq\"q\ns's\nAB\nback\\slash\ncaf\xC3\xA9\ntwo\nlines\nx\ny"},
      {"eval and set",
       "set(\"dyn\" + 1, 42); trace(dyn1); trace(eval(\"dyn\" + 1)); eval(\"dyn2\") = 7; trace(dyn2);\n"
       "o = {p: 3}; trace(eval(\"o.p\"));",
       "42\n42\n7\n3"},
      {"slash paths",
       "/:slashVar = 5; trace(/:slashVar); trace(_root.slashVar); /:slashVar += 2; trace(eval(\"/:slashVar\"));\n"
       "trace(typeof /:nothing); trace(10 /2);",
       "5\n5\n7\nundefined\n5"},
      {"numbers",
       "trace(0x10); trace(1e3); trace(.5); trace(1 / 0); trace(-1 / 0); trace(0.1 + 0.2); trace(010); "
       "trace(2147483648 + 1); trace(-2147483648 - 1); trace(1.5e-7 * 2);",
       "16\n1000\n0.5\nInfinity\n-Infinity\n0.3\n8\n2147483649\n-2147483649\n3e-7"},
      {"getTimer and random",
       "r = random(5); trace(r >= 0 && r < 5 && r == int(r)); t = getTimer(); trace(typeof t); trace(t >= 0);",
       "true\nnumber\ntrue"},
      {"properties",
       "setProperty(\"\", _alpha, 50); trace(getProperty(\"\", _alpha)); trace(getProperty(\"\", _currentframe)); "
       "trace(_root._totalframes); trace(targetPath(_root));",
       "50\n1\n1\n_level0"},
      {"button and web-object scripts",
       "_root.pptHyperGotoNextSlide = function () { trace(\"next\"); };\n"
       "_root.pptHyperGotoPreviousSlide = function () { trace(\"previous\"); };\n"
       "_root.pptHyperGotoFirstSlide = function () { trace(\"first\"); };\n"
       "_root.pptHyperGotoLastSlide = function () { trace(\"last\"); };\n"
       "_root.pptHyperGotoSlide = function (n) { trace(\"slide \" + n + \" \" + typeof n); };\n"
       "_root.pptHyperMailto = function (a) { trace(\"mail \" + a); };\n"
       "_root.pptHyperUrl = function (u) { trace(\"url \" + u); };\n"
       "_root.pptHyperMediaObject = function (u, f, v) { trace(\"media \" + u + \" | \" + f + \" | \" + v); };\n"
       "_root.pptHyperGotoNextSlide();_root.pptHyperGotoPreviousSlide();_root.pptHyperGotoFirstSlide();"
       "_root.pptHyperGotoLastSlide();\n_root.pptHyperGotoSlide(3);\n_root.pptHyperMailto(\"someone\");\n"
       "_root.pptHyperUrl(\"http://a.com/x.htm#part2\");\n_root.pptHyperUrl(\"C:\\\\dir\\\\a \\\"b\\\".htm\");\n"
       "_root.pptHyperMediaObject(\"http://x.com/\", \"width=800,height=600,menubar=yes,status=yes,location=yes,"
       "toolbar=yes,resizable=yes,scrollbars=yes\", \"resume\");\nMixed",
       "next\nprevious\nfirst\nlast\nslide 3 number\nmail someone\nurl http://a.com/x.htm#part2\n"
       "url C:\\dir\\a \"b\".htm\nmedia http://x.com/ | width=800,height=600,menubar=yes,status=yes,"
       "location=yes,toolbar=yes,resizable=yes,scrollbars=yes | resume"},
      {"constant pool past 256 strings",
       [] {
         std::string script;  // 300 strings pushed twice each: the later ones get 16-bit indices
         for (int i = 0; i < 300; ++i) {
           const std::string n = std::to_string(i);
           script += "v" + n + " = \"s" + n + "\" + \"s" + n + "\";\n";
         }
         // Each variable holds its own text twice, so v255 must be s255s255 and v256 s256s256.
         // Reading the first, the last and the two beside the 256 limit makes a wrong index show
         // as wrong text.
         return script + "trace(v0 + v255 + v256 + v299);";
       }(),
       "s0s0s255s255s256s256s299s299"},
      {"fscommand",
       "fscommand(\"hello\", \"world\"); c = \"dyn\"; fscommand(c, 1 + 1); trace(\"done\");",
       "done"},
      {"semicolons left out",
       "x = 1\ny = x + 1\ntrace(y)\nfunction f() {\n  return\n}\ntrace(typeof f())",
       "2\nundefined"},
      // SWF 5 text is Windows-1252: the euro sign is byte 0x80, and a character
      // the code page lacks arrives as "?".
      {"Windows-1252 text of a SWF 5 movie",
       "trace(\"\xE2\x82\xAC\".charCodeAt(0) + \" \" + \"\\x80\".charCodeAt(0) + \" \" + \"\xE4\xB8\xAD\" + \" \" + "
       "\"x\xFFy\".charCodeAt(1));",
       "8364 8364 ? 255"},
      // SWF 6 text is UTF-8: every character arrives, names included.
      {"UTF-8 text of a SWF 6 movie",
       "s = \"caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD\"; trace(s); trace(length(s) + \" \" + s.charCodeAt(5) + \" \" + "
       "s.charCodeAt(7));\n"
       "caf\xC3\xA9 = \"named\"; trace(caf\xC3\xA9); trace(eval(\"caf\xC3\xA9\"));\n"
       "trace(\"\\u4e2d\\uD83D\\uDE00\".length + \" \" + \"\\x80\".charCodeAt(0) + \" \" + \"x\xFFy\".charCodeAt(1));",
       "caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD\n8 8364 20013\nnamed\nnamed\n3 128 255",
       6},
  };
  return programs;
}

// Compiles `script` at `version`; a script that does not compile yields no actions.
inline std::vector<uint8_t> CompileOrEmpty(const std::string& script, int version = 5) {
  std::vector<uint8_t> out;
  // A failure is not reported here: the movie is still built, and the failure shows as missing
  // trace lines when it is played.
  CompileActionScript(version, script, out);
  return out;
}

// What a test needs to play one movie and judge it. An initializer that leaves out the last member
// gives an empty endLine, so no trace line ends that run early.
struct MovieCase {
  std::string name;
  std::vector<uint8_t> swf;
  std::string expected;    // the trace lines, joined by '\n'
  std::string fscommands;  // the fscommand calls as "command|arguments", joined by '\n'
  // A trace line the movie gives once it has said everything (not part of
  // `expected`): its run ends there instead of playing out its time.
  std::string endLine = {};
};

// The line a one-frame program's movie traces after the program's own script.
inline constexpr const char* kProgramEnd = "plx: program end";

// The scripts the writer puts into every movie, and the slide contract, played
// in a sprite "slide" under a root timeline that acts as the presentation
// player: it sets tsySlideStopBeforePlay and answers tsySlideEvent.
inline MovieCase SlideMovie(bool stopBeforePlay) {
  // A frame above 10 also moves the clip Box, so 12 would send it to 2. The test seeks to 3, which
  // skips that part and, with play false, takes the gotoFrame branch.
  const std::string seek =
      "function playerSeek(frame, play)\n{\tif( frame  > 10) {  if(!play) { Box.gotoAndStop(frame-10); "
      "\t} else { Box.gotoAndPlay(frame-10);  } } \n if(!play) { gotoFrame(frame);\t} else { "
      "gotoAndPlay(frame); } }";
  // Each inner list is one frame and each entry in it one DoAction. The order in the first frame
  // matters: playerStop must be defined before the load script, which calls it when the parent
  // asks for a stop. Tessaly_SlideIsLoaded makes that script act only on its first run. Frame 3
  // stops after reporting the finish, so the slide does not loop and report again.
  const std::vector<std::vector<std::vector<uint8_t>>> frames = {
      {CompileOrEmpty("function spriteStop() { Box.stop(); } function playerStop() { spriteStop(); stop(); }"),
       CompileOrEmpty(seek), CompileOrEmpty("var Tessaly_SlideVersion = \"4.1\";"),
       CompileOrEmpty("var Tessaly_SlideFramerate = 15;"),
       CompileOrEmpty("if (Tessaly_SlideIsLoaded != true) \r\n{ \r\n   var Tessaly_SlideIsLoaded = true;\r\n"
                      "   if (_parent.tsySlideStopBeforePlay == true) \r\n   {\r\n     playerStop();\r\n"
                      "   };\r\n}\r\n"),
       CompileOrEmpty("trace(\"loaded \" + Tessaly_SlideIsLoaded);")},
      {CompileOrEmpty("_parent.tsySlideEvent(\"start\");")},
      {CompileOrEmpty("_parent.tsySlideEvent(\"finish\");"), CompileOrEmpty("playerStop();")},
  };
  std::vector<uint8_t> tags;
  // The flag and the handler go into the first root frame and the slide is placed in the second,
  // so both exist when the slide's scripts look them up through _parent. The handler reads version
  // and frame rate back from the slide, which checks that they were set on the slide's own
  // timeline.
  SwfBuilder::DoAction(tags, CompileOrEmpty(std::string("tsySlideStopBeforePlay = ") +
                                            (stopBeforePlay ? "true" : "false") +
                                            "; function tsySlideEvent(e) { trace(\"event \" + e + \" \" + "
                                            "slide.Tessaly_SlideVersion + \" \" + slide.Tessaly_SlideFramerate); }"));
  SwfBuilder::ShowFrame(tags);
  SwfBuilder::Sprite(tags, frames, "slide");
  SwfBuilder::ShowFrame(tags);
  // The player seeks a held slide to its third frame without playing it.
  SwfBuilder::DoAction(tags, CompileOrEmpty(stopBeforePlay ? "slide.playerSeek(3, false); stop();" : "stop();"));
  // In both cases the script just added stops the root in frame 3. Otherwise the root would loop
  // to frame 1 and run its scripts again.
  SwfBuilder::ShowFrame(tags);
  // When held, the slide stops in its frame 1 and the seek jumps straight to frame 3, so there is
  // a finish event but no start event. When playing through, frame 2 reports the start first. The
  // count 3 is the number of ShowFrame calls on the root.
  return {stopBeforePlay ? "slide held by the player, then sought" : "slide playing through",
          SwfBuilder::Movie(tags, 3),
          stopBeforePlay ? "loaded true\nevent finish 4.1 15" : "loaded true\nevent start 4.1 15\nevent finish 4.1 15",
          ""};
}

// The holder stop script stops the sprite named in it.
inline MovieCase HolderStopMovie() {
  std::vector<uint8_t> tags;
  // Each frame of Box traces its number, so a stop that missed the clip would show as "box 3" in
  // the output.
  SwfBuilder::Sprite(tags, {{CompileOrEmpty("trace(\"box 1\");")}, {CompileOrEmpty("trace(\"box 2\");")},
                            {CompileOrEmpty("trace(\"box 3\");")}}, "Box");
  // Closes the root frame in which Box shows its frame 1. Box has moved on to frame 2 when the
  // next root frame runs its scripts, which is why the expected stop is at 2.
  SwfBuilder::ShowFrame(tags);
  // The script text holds \Box with one backslash, and the expected output needs that literal to
  // reach the clip named Box. The second setTarget gives the target back to the root.
  SwfBuilder::DoAction(tags, CompileOrEmpty("setTarget(\"\\Box\"); stop(); setTarget(\"\");"));
  // This stop() acts on the root, so the movie does not loop and add lines.
  SwfBuilder::DoAction(tags, CompileOrEmpty("trace(\"stopped at \" + Box._currentframe); stop();"));
  SwfBuilder::ShowFrame(tags);
  return {"holder stop script", SwfBuilder::Movie(tags, 2), "box 1\nbox 2\nstopped at 2", ""};
}

// Frames, labels, calls and clips on a timeline of four frames, the fourth
// labelled "four", with a sprite "mc" of three frames that stops in its first.
inline MovieCase TimelineMovie() {
  // The root is played through twice, and the variable visits, which outlives the jump back to
  // frame 1, tells the passes apart. Pass 1 goes from frame 1 to 3 by number, on to 4 by label and
  // back to 1, so it traces no f2. Pass 2 plays frames 1 to 4 in order and ends there.
  std::vector<uint8_t> tags;
  // An empty entry is a frame with no scripts, only its ShowFrame. mc needs frames 2 and 3 as
  // targets for the later gotoAndStop calls.
  SwfBuilder::Sprite(tags, {{CompileOrEmpty("stop();")}, {}, {}}, "mc");
  SwfBuilder::DoAction(tags, CompileOrEmpty(
      "if (visits == undefined) visits = 0; visits++; trace(\"f1 \" + visits);\n"
      "if (visits == 1) { ifFrameLoaded(4) { trace(\"loaded 4\"); } gotoAndPlay(3); }"));
  SwfBuilder::ShowFrame(tags);
  // Runs twice in the second pass: once when the frame is played and once through call(2) from
  // frame 4.
  SwfBuilder::DoAction(tags, CompileOrEmpty("trace(\"f2\");"));
  SwfBuilder::ShowFrame(tags);
  SwfBuilder::DoAction(tags, CompileOrEmpty("trace(\"f3\"); if (visits == 1) gotoAndPlay(\"four\");"));
  SwfBuilder::ShowFrame(tags);
  // The label belongs to the frame that the next ShowFrame closes, so it has to be added after the
  // third ShowFrame and before the fourth.
  SwfBuilder::FrameLabel(tags, "four");
  // call(2) runs the script of frame 2 without moving the playhead, hence "f2" and then "end 4".
  // mc is moved to 3 by tellTarget and to 2 by its method, and its position is read once as a
  // member and once through getProperty. The clone mc2 must be gone after removeMovieClip, so the
  // last typeof gives undefined.
  SwfBuilder::DoAction(tags, CompileOrEmpty(
      "trace(\"f4 \" + _currentframe);\n"
      "if (visits < 2) {\n  gotoAndPlay(1);\n} else {\n  stop(); call(2); trace(\"end \" + _currentframe);\n"
      "  tellTarget(\"mc\") { gotoAndStop(3); } trace(\"mc at \" + mc._currentframe);\n"
      "  mc.gotoAndStop(2); trace(\"mc at \" + getProperty(\"mc\", _currentframe));\n"
      "  duplicateMovieClip(\"mc\", \"mc2\", 5); trace(typeof mc2); setProperty(\"mc2\", _x, 40); trace(mc2._x);\n"
      "  removeMovieClip(\"mc2\"); trace(typeof mc2);\n}"));
  SwfBuilder::ShowFrame(tags);
  return {"timeline control", SwfBuilder::Movie(tags, 4),
          "f1 1\nloaded 4\nf3\nf4 4\nf1 2\nf2\nf3\nf4 4\nf2\nend 4\nmc at 3\nmc at 2\nmovieclip\n40\nundefined",
          ""};
}

// A movie of `version` whose root holds the sprite "mc" (three frames, stopped
// in its first) and runs `script`, compiled at that version, in its one frame.
inline MovieCase ClipMovie(std::string name, int version, const std::string& script, std::string expected) {
  // The clip comes first in the tag list, so mc exists when the script runs.
  std::vector<uint8_t> tags;
  SwfBuilder::Sprite(tags, {{CompileOrEmpty("stop();", version)}, {}, {}}, "mc");
  SwfBuilder::DoAction(tags, CompileOrEmpty(script, version));
  SwfBuilder::ShowFrame(tags);
  // The header gets the same version as both compile calls, since a player chooses its script
  // behaviour by the header's version.
  return {std::move(name), SwfBuilder::Movie(tags, 1, static_cast<uint8_t>(version)), std::move(expected), ""};
}

// duplicateMovieClip puts the clone at the script's depth + 16384, where the
// method form clip.duplicateMovieClip puts it too. getDepth() (SWF 6) reports
// a depth less 16384: the authored clip, placed at depth 1, reports -16383, so a
// clone that reports the script's depth sits at that depth + 16384.
inline std::vector<MovieCase> CloneDepthMovies() {
  // Each movie checks the depth in a way its version allows. Version 6 reads it: mc gives 1 -
  // 16384 = -16383, and d + 1 and the text "8" give 7 and 8. Version 5 puts a second clone at the
  // same depth by the other form; if the forms used different depths, typeof would give movieclip
  // for both. Version 4 reads _name, which is empty text once a clip has been replaced or removed,
  // hence "|b".
  return {
      ClipMovie("clone depths reported by getDepth", 6,
                "trace(mc.getDepth()); duplicateMovieClip(\"mc\", \"c1\", 5); trace(typeof c1 + \" \" + c1.getDepth());\n"
                "d = 6; duplicateMovieClip(mc, \"c2\", d + 1); trace(c2.getDepth());\n"
                "duplicateMovieClip(\"mc\", \"c3\", \"8\"); trace(c3.getDepth()); mc.duplicateMovieClip(\"c4\", 9); "
                "trace(c4.getDepth());",
                "-16383\nmovieclip 5\n7\n8\n9"),
      // At the same depth a later clone replaces an earlier one; only clones in
      // the dynamic range (16384 and up) can be removed.
      ClipMovie("clone depths shared with the method form", 5,
                "duplicateMovieClip(\"mc\", \"a\", 5); trace(typeof a); mc.duplicateMovieClip(\"b\", 5); "
                "trace(typeof a + \" \" + typeof b);\n"
                "duplicateMovieClip(\"mc\", \"c\", \"6\"); trace(typeof c); mc.duplicateMovieClip(\"e\", 6); "
                "trace(typeof c + \" \" + typeof e);\n"
                "duplicateMovieClip(\"mc\", \"f\", 7); removeMovieClip(\"f\"); trace(typeof f);",
                "movieclip\nundefined movieclip\nmovieclip\nundefined movieclip\nundefined"),
      ClipMovie("clone depths in the Flash 4 subset", 4,
                "duplicateMovieClip(\"mc\", \"a\", 5); trace(getProperty(\"a\", _name));\n"
                "duplicateMovieClip(\"mc\", \"b\", \"5\"); trace(getProperty(\"a\", _name) add \"|\" add getProperty(\"b\", _name));\n"
                "removeMovieClip(\"b\"); trace(getProperty(\"b\", _name) add \"|\");",
                "a\n|b\n|"),
  };
}

// tellTarget (and setTarget) with a value other than a string literal gives
// that value to SetTarget2: a clip is targeted as it is, anything else by its
// text. Each object form must act as the text it converts to, a missing
// target included (the block's variables then land on the root timeline and
// its frame actions go nowhere).
inline MovieCase TellTargetMovie() {
  // The function seen traces the target recorded in _root.r and the frame of mc, then sets r to
  // "none", so a block that did not run would show. The blocks ask for different frames to make a
  // move visible: the text goes to 2, the object to 3. The missing targets ask for 1, yet mc stays
  // at 3. A plain object converts to "[object Object]", which names no clip. After setTarget(o),
  // setTarget("") has to restore the root, so the last _target is /.
  return ClipMovie(
      "tellTarget with objects and texts", 5,
      "function seen(how) { trace(how + \": \" + _root.r + \", mc at \" + mc._currentframe); _root.r = \"none\"; }\n"
      "tellTarget(\"mc\") { _root.r = _target; gotoAndStop(2); } seen(\"text\");\n"
      "o = new Object(); o.toString = function () { return \"mc\"; };\n"
      "tellTarget(o) { _root.r = _target; gotoAndStop(3); } seen(\"object\");\n"
      "tellTarget(\"nothere\") { _root.r = _target; gotoAndStop(1); v = \"text\"; } seen(\"missing, text\");\n"
      "p = new Object(); p.toString = function () { return \"nothere\"; };\n"
      "tellTarget(p) { _root.r = _target; gotoAndStop(1); w = \"object\"; } seen(\"missing, object\");\n"
      "trace(v + \" \" + w + \" \" + typeof mc.v + \" \" + typeof mc.w);\n"
      "tellTarget(\"[object Object]\") { _root.r = _target; } seen(\"plain object, text\");\n"
      "tellTarget(new Object()) { _root.r = _target; } seen(\"plain object\");\n"
      "tellTarget(\"\") { _root.r = _target; } seen(\"empty text\");\n"
      "tellTarget(noSuchName) { _root.r = _target; } seen(\"undefined\");\n"
      "tellTarget(_root.mc) { _root.r = _target; gotoAndStop(1); } seen(\"clip\");\n"
      "setTarget(o); _root.r = _target; setTarget(\"\"); seen(\"setTarget, object\"); trace(_target);",
      "text: /mc, mc at 2\nobject: /mc, mc at 3\nmissing, text: /, mc at 3\nmissing, object: /, mc at 3\n"
      "text object undefined undefined\nplain object, text: /, mc at 3\nplain object: /, mc at 3\n"
      "empty text: /, mc at 3\nundefined: /, mc at 3\nclip: /mc, mc at 1\nsetTarget, object: /mc, mc at 1\n/");
}

// A Flash 4 movie with a script compiled at version 4.
inline MovieCase Flash4Movie() {
  std::vector<uint8_t> out;
  // Version 4 has no boolean values, so the && line traces 1 rather than true. Substring positions
  // count from 1, so substring("hello", 2, 3) is "ell". gotoAndStop(1) names the frame that is
  // already playing, and the trace after it must still run.
  CompileActionScript(4,
                      "s = \"a\" add \"b\"; trace(s); n = 2 + 3; trace(n); if (n > 4) trace(\"gt\");\n"
                      "i = 0; while (i < 3) { i++; } trace(i); trace(n == 5 && s eq \"ab\"); x = -n; trace(x);\n"
                      "if (!(n < 5) and n <= 5) trace(\"five\"); gotoAndStop(1); trace(substring(\"hello\", 2, 3));",
                      out);
  std::vector<uint8_t> tags;
  SwfBuilder::DoAction(tags, out);
  SwfBuilder::ShowFrame(tags);
  return {"Flash 4 subset", SwfBuilder::Movie(tags, 1, 4), "ab\n5\ngt\n3\n1\n-5\nfive\nell", ""};
}

// Puts the table rows first, in table order, then the hand-built movies. The movies are compiled
// and built anew on each call.
inline std::vector<MovieCase> AllMovies() {
  std::vector<MovieCase> movies;
  for (const Program& p : Programs()) {
    const bool fscommands = p.name == "fscommand";
    std::vector<uint8_t> tags;
    SwfBuilder::DoAction(tags, CompileOrEmpty(p.script, p.version));
    // The marker is a block of its own after the program's, so the program's text is compiled
    // unchanged, even where it ends without a semicolon.
    if (!fscommands)
      SwfBuilder::DoAction(tags, CompileOrEmpty(std::string("trace(\"") + kProgramEnd + "\");", p.version));
    SwfBuilder::ShowFrame(tags);
    // In the second call of the fscommand program both arguments are computed: c holds "dyn" and 1
    // + 1 is 2, hence "dyn|2".
    movies.push_back({p.name, SwfBuilder::Movie(tags, 1, static_cast<uint8_t>(p.version)), p.expected,
                      fscommands ? "hello|world\ndyn|2" : "",
                      // fscommands reach the harness by another road than
                      // trace lines, so the fscommand program plays out its time.
                      fscommands ? "" : kProgramEnd});
  }
  movies.push_back(TimelineMovie());
  movies.push_back(Flash4Movie());
  movies.push_back(SlideMovie(false));
  movies.push_back(SlideMovie(true));
  movies.push_back(HolderStopMovie());
  // The temporary vector lives until the loop ends, so its elements can be moved out of it.
  for (MovieCase& m : CloneDepthMovies()) movies.push_back(std::move(m));
  movies.push_back(TellTargetMovie());
  return movies;
}

}  // namespace ascompiler::testing
