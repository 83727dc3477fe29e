// The Choices game: each question's answers as buttons; the one marked
// correct scores.
var gKind = "choices";

function gTypeInstructions() {
  return "Read each question and click the right answer before the time runs out.";
}

function gTypeRead(node, q) {
}

// A question without answers, or whose key names none of them, cannot be
// answered right: it is left out rather than counted against the viewer.
function gTypeProblem(q) {
  if (q.answers.length == 0) {
    return "it has no answers.";
  }
  for (var k = 0; k < q.answers.length; k++) {
    if (q.answers[k].correct) {
      return "";
    }
  }
  return "it has no right answer.";
}

function gTypeShow(q, board) {
  for (var k = 0; k < q.answers.length; k++) {
    var a = q.answers[k];
    gShow("answer " + q.n + "." + (k + 1), a.text);
    var b = gButton(board, "answer" + k, k + 1, 40, k * 44, gDesignW - 80, 38, a.text, function() {
      gLog("click " + this.text);
      this.face = this.correct ? 0xd4f0dc : 0xf6d6d2;
      this.paint(this.face);
      gAnswer(this.correct, this.correct ? "right" : "wrong");
    });
    b.correct = a.correct;
    b.text = a.text;
  }
}
