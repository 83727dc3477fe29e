// The Sequence game: each question's steps in shuffled order; the viewer
// clicks them in their right order. A step out of order ends the question.
var gKind = "sequence";

function gTypeInstructions() {
  return "Click the steps of each sequence in their right order before the time runs out.";
}

function gTypeRead(node, q) {
}

function gTypeProblem(q) {
  return q.answers.length == 0 ? "it has no steps." : "";
}

function gTypeShow(q, board) {
  var order = gShuffle(q.answers.length);
  var shown = new Array();
  board.next = 0;
  for (var k = 0; k < order.length; k++) {
    var step = q.answers[order[k]].text;
    shown.push(step);
    var b = gButton(board, "step" + k, k + 1, 40, k * 32, gDesignW - 80, 28, step, function() {
      var box = this._parent;
      gLog("click " + this.text);
      if (this.place != box.next) {
        this.face = 0xf6d6d2;
        this.paint(this.face);
        gAnswer(false, "wrong");
        return;
      }
      box.next++;
      this.face = 0xd4f0dc;
      this.paint(this.face);
      this.enabled = false;
      this.caption.text = box.next + ". " + this.text;
      if (box.next == box.count) {
        gAnswer(true, "right");
      }
    }, 13);
    b.place = order[k];
    b.text = step;
  }
  board.count = order.length;
  gShow("steps " + q.n, shown.join(" | "));
}
