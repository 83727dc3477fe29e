// What the three game movies share (after core.as, draw.as and the script
// of one game type, which sets gKind and the gType* functions).
//
// A game movie reads data/presentation.xml, takes the Slide whose id is
// tsyGameSlide (a variable of the player's root, or the movie's own flash
// variable when it plays alone) and plays that slide's GameObject: the title,
// the instructions unless ShowInstructions is "false", the custom message
// when ShowCustomMessage is "true", then each LearningInteraction with a
// countdown of its timeout (30 seconds when the timeout is not a number
// above 0), then the score in percent against PassingScore with the lesson
// message. While trap is "true" the viewer cannot skip the game.
//
// Texts from the document are shown as plain text only. Every text shown
// and every result is traced ("game: …") and sent by fscommand
// ("tsyGameShow", "tsyGameResult"); at the end the movie calls
// _parent.tsySlideEvent("finish") and sends fscommand("tsyGameEnd").
//
// The type's script provides:
//   gKind                   "choices", "word quiz" or "sequence"
//   gTypeInstructions()     the built-in instructions
//   gTypeRead(node, q)      fills question q from its LearningInteraction
//   gTypeProblem(q)         why question q cannot be played, or ""
//   gTypeShow(q, board)     draws the question's answers into `board` and
//                           calls gAnswer(right, how) once the viewer answered

var gMovie = this;
var gDesignW = 576;
var gDesignH = 432;
var gSlideId = _root.tsyGameSlide == undefined ? "" : tsyTrim(String(_root.tsyGameSlide));
var gGame = null;
var gState = "loading";
var gIndex = -1;
var gRight = 0;
var gCounted = 0;
var gStarted = 0;
var gUntil = 0;
var gShownSeconds = -1;
var gEnded = false;
var gSeed = 1;

// Colours of the game screens.
var gInk = 0x26323f;
var gGround = 0xf4f6fa;
var gBand = 0x2c4a6e;
var gFace = 0xffffff;
var gFaceOver = 0xdbe8f6;
var gEdge = 0x8a9bb0;
var gGood = 0x2e8b57;
var gBad = 0xc0392b;

function gLog(text) {
  trace("game: " + text);
}

// A text the viewer sees: traced and sent to the host.
function gShow(what, text) {
  trace("game: show " + what + " " + text);
  fscommand("tsyGameShow", what + " " + text);
}

// A result: traced and sent to the host.
function gResult(text) {
  trace("game: result " + text);
  fscommand("tsyGameResult", text);
}

// The next number of the fixed-seed sequence (Park and Miller), 0 <= n < 1.
function gRandom() {
  gSeed = (gSeed * 16807) % 2147483647;
  return gSeed / 2147483647;
}

// The positions 0 .. count-1 in shuffled order; never the given order when
// there are two or more.
function gShuffle(count) {
  var order = new Array();
  for (var i = 0; i < count; i++) {
    order.push(i);
  }
  for (var k = count - 1; k > 0; k--) {
    var j = Math.floor(gRandom() * (k + 1));
    var t = order[k];
    order[k] = order[j];
    order[j] = t;
  }
  var same = true;
  for (var m = 0; m < count; m++) {
    same = same && order[m] == m;
  }
  if (same && count > 1) {
    order.push(order.shift());
  }
  return order;
}

// Seconds of a timeout text; 30 when it is not a number above 0.
function gSeconds(text) {
  var n = Number(tsyTrim(text));
  if (isNaN(n) || n <= 0 || n > 86400) {
    return 30;
  }
  return Math.ceil(n);
}

// ---- Reading the game ------------------------------------------------------------

// The game of slide `id` in the document, or null.
function gReadGame(doc, id) {
  var root = doc.firstChild;
  while (root != null && root.nodeName != "Presentation") {
    root = root.nextSibling;
  }
  var slides = tsyChild(root, "Slides");
  if (slides == null || id == "") {
    return null;
  }
  for (var s = slides.firstChild; s != null; s = s.nextSibling) {
    if (s.nodeName == "Slide" && tsyTrim(s.attributes.id) == id) {
      var node = tsyChild(s, "GameObject");
      return node == null ? null : gReadGameObject(node);
    }
  }
  return null;
}

// The most characters of a text a screen shows (a longer one is cut, with
// "..."): a text field of a hundred thousand characters takes the player
// seconds to lay out.
var gMaxTitle = 200;
var gMaxText = 1000;
var gMaxAnswer = 200;

function gReadGameObject(node) {
  var g = new Object();
  var specs = tsyChild(node, "Gamespecs");
  g.title = tsyShorten(tsyTrim(tsyChildText(specs, "Title")), gMaxTitle);
  g.type = tsyTrim(tsyChildText(specs, "type"));
  g.trap = tsyTrim(tsyChildText(specs, "trap")) == "true";
  g.passing = Number(tsyTrim(tsyChildText(specs, "PassingScore")));
  if (isNaN(g.passing)) {
    g.passing = 0;
  }
  g.showInstructions = tsyTrim(tsyChildText(specs, "ShowInstructions")) != "false";
  g.showMessage = tsyTrim(tsyChildText(specs, "ShowCustomMessage")) == "true";
  g.message = tsyShorten(tsyTrim(tsyChildText(specs, "CustomMessage")), gMaxText);
  g.good = tsyShorten(tsyTrim(tsyChildText(specs, "GoodLessonMessage")), gMaxText);
  g.bad = tsyShorten(tsyTrim(tsyChildText(specs, "BadLessonMessage")), gMaxText);
  g.questions = new Array();
  for (var c = node.firstChild; c != null; c = c.nextSibling) {
    if (c.nodeName == "LearningInteraction") {
      var q = new Object();
      q.n = g.questions.length + 1;
      q.text = tsyShorten(tsyTrim(tsyChildText(c, "questionText")), gMaxText);
      q.timeoutText = tsyChildText(c, "timeout");
      q.seconds = gSeconds(q.timeoutText);
      q.answers = new Array();
      for (var a = c.firstChild; a != null; a = a.nextSibling) {
        if (a.nodeName == "answer") {
          var one = new Object();
          one.text = tsyShorten(tsyTrim(tsyChildText(a, "answerText")), gMaxAnswer);
          one.correct = tsyTrim(tsyChildText(a, "correct")) == "true";
          q.answers.push(one);
        }
      }
      gTypeRead(c, q);
      g.questions.push(q);
    }
  }
  return g;
}

// ---- Screens -------------------------------------------------------------------------

// A button clip with a plain-text caption; `action` runs on release.
function gButton(parent, name, depth, x, y, w, h, caption, action, size) {
  var b = parent.createEmptyMovieClip(name, depth);
  b._x = x;
  b._y = y;
  b.paint = function(face) {
    this.clear();
    tsyRect(this, 0, 0, w, h, face);
    tsyFrame(this, 0, 0, w, h, gEdge);
  };
  b.face = gFace;
  b.paint(b.face);
  var tf = tsyLabel(b, "caption", 1, 4, 0, w - 8, h, caption, gInk, size == undefined ? 14 : size,
                    false, "center");
  tf.wordWrap = true;
  // Centred in the height the text takes.
  tf._y = Math.max(0, (h - tf.textHeight - 4) / 2);
  b.onRollOver = function() {
    this.paint(gFaceOver);
  };
  b.onRollOut = function() {
    this.paint(this.face);
  };
  b.onRelease = action;
  return b;
}

// The stage of the game: ground, title band, the design area scaled to the
// slide and the clips each screen draws into.
function gStage() {
  // The player's slide size; alone, the stage's.
  var W = Number(_root.tsySlideW);
  var H = Number(_root.tsySlideH);
  if (isNaN(W) || isNaN(H) || W < 16 || H < 16) {
    W = Stage.width > 0 ? Stage.width : gDesignW;
    H = Stage.height > 0 ? Stage.height : gDesignH;
  }
  var ground = gMovie.createEmptyMovieClip("ground", 1);
  tsyRect(ground, 0, 0, W, H, gGround);
  var k = Math.min(W / gDesignW, H / gDesignH);
  var area = gMovie.createEmptyMovieClip("design", 2);
  area._xscale = k * 100;
  area._yscale = k * 100;
  area._x = (W - gDesignW * k) / 2;
  area._y = (H - gDesignH * k) / 2;
  // The title band across the whole slide.
  tsyRect(ground, 0, area._y, W, 56 * k, gBand);
  var band = area.createEmptyMovieClip("band", 1);
  tsyRect(band, 0, 0, gDesignW, 56, gBand);
  area.createEmptyMovieClip("screen", 2);
  var ticker = gMovie.createEmptyMovieClip("ticker", 3);
  ticker.onEnterFrame = function() {
    gTick();
  };
}

// Clears the screen clip and returns it.
function gScreen() {
  return gMovie.design.createEmptyMovieClip("screen", 2);
}

function gTitle(text) {
  var band = gMovie.design.band;
  tsyLabel(band, "title", 1, 14, 13, gDesignW - 190, 30, text, 0xffffff, 18, true);
  gShow("title", text);
}

// The countdown in the title band ("" hides it).
function gClock(text) {
  tsyLabel(gMovie.design.band, "clock", 2, gDesignW - 90, 14, 76, 28, text, 0xffffff, 18, true,
           "right");
}

// The Skip button in the title band, unless the game traps the viewer.
function gSkipButton(on) {
  var band = gMovie.design.band;
  if (!on || gGame == null || gGame.trap) {
    band.skip.removeMovieClip();
    return;
  }
  gButton(band, "skip", 3, gDesignW - 170, 15, 70, 26, "Skip", function() {
    gResult("skipped");
    gFinish();
  }, 12);
}

// A screen with one message; the game ends a few seconds later.
function gMessage(text) {
  var s = gScreen();
  tsyLabel(s, "message", 1, 40, 150, gDesignW - 80, 120, text, gInk, 16, true, "center").wordWrap =
      true;
  gShow("message", text);
  gClock("");
  gSkipButton(false);
  gState = "closing";
  gUntil = getTimer() + 3000;
}

// The opening screen: instructions and the custom message, and Start.
function gIntro() {
  var g = gGame;
  var s = gScreen();
  var y = 80;
  if (g.showInstructions) {
    var inst = gTypeInstructions();
    tsyLabel(s, "instructions", 1, 40, y, gDesignW - 80, 80, inst, gInk, 15).wordWrap = true;
    gShow("instructions", inst);
    y += 90;
  }
  if (g.showMessage && g.message != "") {
    var m = tsyLabel(s, "custom", 2, 40, y, gDesignW - 80, 330 - y, g.message, gInk, 14);
    m.wordWrap = true;
    m.multiline = true;
    gShow("custom", g.message);
  }
  gButton(s, "start", 3, (gDesignW - 120) / 2, 350, 120, 36, "Start", function() {
    gLog("start");
    gNext();
  });
  gState = "intro";
  fscommand("tsyGameIntro", gKind);
}

// The next playable question, or the score after the last.
function gNext() {
  while (true) {
    gIndex++;
    if (gIndex >= gGame.questions.length) {
      gScore();
      return;
    }
    var q = gGame.questions[gIndex];
    var problem = gTypeProblem(q);
    if (problem == "") {
      gAsk(q);
      return;
    }
    gLog("question " + q.n + " left out: " + problem);
    gShow("note", "Question " + q.n + ": " + problem);
  }
}

function gAsk(q) {
  var s = gScreen();
  gCounted++;
  tsyLabel(s, "count", 1, 16, 62, gDesignW - 32, 20,
           "Question " + q.n + " of " + gGame.questions.length, gEdge, 11);
  var t = tsyLabel(s, "question", 2, 16, 84, gDesignW - 32, 84, q.text, gInk, 16, true);
  t.wordWrap = true;
  t.multiline = true;
  gShow("question " + q.n, q.text);
  gLog("time " + q.n + " " + q.seconds);
  var board = s.createEmptyMovieClip("board", 10);
  board._y = 172;
  // Each question shuffles from a seed of its own: the same order every time.
  gSeed = q.n * 7919;
  gTypeShow(q, board);
  gSkipButton(true);
  gStarted = getTimer();
  gShownSeconds = -1;
  gState = "question";
  gTick();
}

// The viewer's answer to the current question (how: "right", "wrong",
// "timeout"); feedback, then the next question.
function gAnswer(right, how) {
  if (gState != "question") {
    return;
  }
  var q = gGame.questions[gIndex];
  if (right) {
    gRight++;
  }
  gResult("answer " + q.n + " " + how);
  var s = gMovie.design.screen;
  s.board.enabled = false;
  var text = right ? "Right!" : how == "timeout" ? "Time is up." : "Wrong.";
  tsyLabel(s, "feedback", 20, 16, 400, gDesignW - 32, 26, text, right ? gGood : gBad, 16, true,
           "center");
  gShow("feedback", text);
  gState = "feedback";
  gUntil = getTimer() + 1200;
}

// The score against the passing score, the lesson message and Continue.
function gScore() {
  var g = gGame;
  gClock("");
  gSkipButton(false);
  if (gCounted == 0) {
    gMessage("This learning game has no questions to play.");
    return;
  }
  var score = Math.round(gRight * 100 / gCounted);
  var passed = score >= g.passing;
  gResult("score " + score + " " + (passed ? "passed" : "failed"));
  var s = gScreen();
  var line = "Your score: " + score + "%";
  tsyLabel(s, "score", 1, 16, 90, gDesignW - 32, 36, line, gInk, 24, true, "center");
  gShow("score", line);
  var need = "Passing score: " + g.passing + "%";
  tsyLabel(s, "passing", 2, 16, 130, gDesignW - 32, 24, need, gEdge, 14, false, "center");
  gShow("passing", need);
  var lesson = passed ? g.good : g.bad;
  if (lesson == "") {
    lesson = passed ? "Congratulations, you have passed." : "You did not pass.";
  }
  var m = tsyLabel(s, "lesson", 3, 40, 180, gDesignW - 80, 150, lesson, passed ? gGood : gBad,
                   16, true, "center");
  m.wordWrap = true;
  m.multiline = true;
  gShow("lesson", lesson);
  gButton(s, "continue", 4, (gDesignW - 120) / 2, 350, 120, 36, "Continue", function() {
    gLog("continue");
    gFinish();
  });
  gState = "result";
  gUntil = getTimer() + 15000;
}

// The game is over: the player goes on.
function gFinish() {
  if (gEnded) {
    return;
  }
  gEnded = true;
  gState = "done";
  gClock("");
  gLog("finish");
  fscommand("tsyGameEnd", gKind);
  gMovie._parent.tsySlideEvent("finish");
}

function gTick() {
  var now = getTimer();
  if (gState == "question") {
    var q = gGame.questions[gIndex];
    var left = Math.max(0, q.seconds - Math.floor((now - gStarted) / 1000));
    if (left != gShownSeconds) {
      gShownSeconds = left;
      gClock(tsyClock(left));
    }
    if (now - gStarted >= q.seconds * 1000) {
      gAnswer(false, "timeout");
    }
  } else if (gState == "feedback" && now >= gUntil) {
    gNext();
  } else if ((gState == "result" || gState == "closing") && now >= gUntil) {
    gFinish();
  }
}

// ---- Start ------------------------------------------------------------------------

// Once only, and only while this movie's screen is there: a movie loaded
// into the same clip after this one plays instead.
function gBegin(doc) {
  if (gState != "loading" || gMovie.design == undefined) {
    gLog("document ignored");
    return;
  }
  gGame = doc == null ? null : gReadGame(doc, gSlideId);
  if (gGame == null) {
    gLog("no game for slide [" + gSlideId + "]");
    gTitle("");
    gMessage("The learning game could not be found.");
    return;
  }
  gLog("slide " + gSlideId + " type " + gGame.type + " questions " + gGame.questions.length);
  gTitle(gGame.title);
  gLog(gGame.trap ? "trap" : "skip allowed");
  if (gGame.questions.length == 0) {
    gMessage("This learning game has no questions.");
    return;
  }
  if (gGame.showInstructions || (gGame.showMessage && gGame.message != "")) {
    gIntro();
  } else {
    gNext();
  }
}

gStage();
gMovie._parent.tsySlideEvent("start");
var gDoc = new XML();
gDoc.ignoreWhite = true;
gDoc.onData = function(text) {
  if (text == undefined || String(text).indexOf("</Presentation>") < 0) {
    gLog("cannot read data/presentation.xml");
    gBegin(null);
    return;
  }
  this.parseXML(String(text));
  gBegin(this.status == undefined || this.status == 0 ? this : null);
};
gDoc.load("data/presentation.xml");
stop();
