// The Word Quiz game: each question's answer word masked, and a pad holding
// its letters in shuffled order. The viewer fills the word letter by letter;
// once every place is filled, the word is right or wrong. Blanks in the
// answer stay shown; every other character is a letter of the pad.
var gKind = "word quiz";
var gMaxLetters = 36;

function gTypeInstructions() {
  return "Spell the missing word with the letters below before the time runs out.";
}

function gTypeRead(node, q) {
  q.word = tsyTrim(tsyChildText(node, "answerText"));
}

function gTypeProblem(q) {
  if (q.word == "") {
    return "it has no answer.";
  }
  var letters = 0;
  for (var i = 0; i < q.word.length; i++) {
    if (q.word.charAt(i) != " ") {
      letters++;
    }
  }
  return letters > gMaxLetters ? "its answer is too long to play." : "";
}

// The word as shown: each place filled or "_", blanks kept.
function gMasked(word, filled) {
  var out = new Array();
  var n = 0;
  for (var i = 0; i < word.length; i++) {
    var c = word.charAt(i);
    if (c == " ") {
      out.push(" ");
    } else {
      out.push(n < filled.length ? filled[n] : "_");
      n++;
    }
  }
  return out.join(" ");
}

function gTypeShow(q, board) {
  var letters = new Array();
  for (var i = 0; i < q.word.length; i++) {
    if (q.word.charAt(i) != " ") {
      letters.push(q.word.charAt(i));
    }
  }
  board.answer = q.word;
  board.letters = letters;
  board.filled = new Array();
  var shown = tsyLabel(board, "shownWord", 1, 16, 0, gDesignW - 32, 44, gMasked(q.word, board.filled),
                       gInk, 26, true, "center");
  shown.setTextFormat(gWordFormat());
  gShow("word " + q.n, shown.text);
  var order = gShuffle(letters.length);
  var pad = new Array();
  var perRow = 12;
  var rowW = Math.min(letters.length, perRow) * 44 - 4;
  for (var k = 0; k < order.length; k++) {
    var x = (gDesignW - rowW) / 2 + (k % perRow) * 44;
    var y = 60 + Math.floor(k / perRow) * 46;
    var c = letters[order[k]];
    pad.push(c);
    var b = gButton(board, "key" + k, 10 + k, x, y, 40, 40, c, function() {
      var box = this._parent;
      gLog("letter " + this.letter);
      box.filled.push(this.letter);
      this._visible = false;
      gWordShown(box);
      if (box.filled.length == box.letters.length) {
        var right = box.filled.join("") == box.letters.join("");
        gAnswer(right, right ? "right" : "wrong");
      }
    }, 18);
    b.letter = c;
  }
  gShow("letters " + q.n, pad.join(" "));
  gButton(board, "clear", 100, (gDesignW - 100) / 2, 200, 100, 26, "Clear", function() {
    var box = this._parent;
    gLog("clear");
    box.filled = new Array();
    for (var j = 0; j < box.letters.length; j++) {
      box["key" + j]._visible = true;
    }
    gWordShown(box);
  }, 12);
}

function gWordFormat() {
  var f = new TextFormat();
  f.font = "_typewriter";
  return f;
}

// The masked word again after a change.
function gWordShown(box) {
  var tf = box.shownWord;
  tf.text = gMasked(box.answer, box.filled);
  tf.setTextFormat(gWordFormat());
}
