duplicateMovieClip("mc", "c1", 5); duplicateMovieClip(mc, "c" + i, i + 1); duplicateMovieClip(_root.mc, n, "7");
o = new Object(); o.toString = function () { return "mc"; };
tellTarget(o) { gotoAndStop(2); } tellTarget("/m" + n) { stop(); } tellTarget(_root.mc) { play(); }
function f(t) { tellTarget(t) { return _target; } }
while (a) { tellTarget(o) { if (b) break; continue; } }
setTarget(o); stop(); setTarget("");
