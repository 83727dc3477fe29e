var a = 1, b, s = 'x\n\t\\\"\x41\u00e9';
function fact(n) { if (n <= 1) return 1; return n * fact(n - 1); }
var f = function (x, y) { return x > y ? x : y; };
for (var i = 0; i < 10; i++) { if (i % 2) continue; a += i; if (a > 20) break; }
while (a > 0) { a -= 3; } do { b++; } while (b < 5);
o = {p: 1, "q": [1, 2, 3]}; o.p++; --o["p"]; delete o.q; o.r = new Array(3);
for (k in o) { trace(k); }
switch (typeof a) { case "number": trace("n"); case "string": break; default: trace(void 0); }
with (o) { p = 2; }
tellTarget("/mc") { gotoAndStop(2); }
ifFrameLoaded("Scene 1", 10) { nextFrame(); }
x = a && b || !c; y = (a, b); z = ~a << 2 >>> 1 >> 1 & 7 | 8 ^ 9;
trace(substring("abc", 1, 2) add chr(65) add mbchr(66) + ord("A") + mbord("B") + length(s) + mblength(s));
getURL("http://a", "_blank", "POST"); loadMovie("a.swf", "mc"); loadVariablesNum("v.txt", 0);
fscommand("fullscreen", "true"); duplicateMovieClip("mc", "mc2", 2); setProperty("mc2", _x, 10);
startDrag("mc2", true, 0, 0, 100, 100); stopDrag(); removeMovieClip("mc2"); trace(getTimer() + random(10));
trace(eval("a") + int(2.5) + Number("3") + String(4) + targetPath(_root) + getProperty("", _currentframe));
set("v", 1); call(3); unloadMovie("mc"); unloadMovieNum(2); prevScene(); nextScene(); stopAllSounds(); toggleHighQuality();
