x = 1
y = x eq "1"
if (x == 1) { trace("one") } else trace(x add y)
gotoAndPlay(2)
