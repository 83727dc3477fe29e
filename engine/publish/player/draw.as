// Drawing helpers shared by the player and the game movies: filled and framed
// rectangles, a vertical gradient and plain-text labels, drawn into the clip
// they are given.

function tsyRect(mc, x, y, w, h, colour, alpha) {
  if (w <= 0 || h <= 0) {
    return;
  }
  mc.beginFill(colour, alpha == undefined ? 100 : alpha);
  mc.moveTo(x, y);
  mc.lineTo(x + w, y);
  mc.lineTo(x + w, y + h);
  mc.lineTo(x, y + h);
  mc.lineTo(x, y);
  mc.endFill();
}

// A vertical gradient from `top` to `bottom`.
function tsyGradient(mc, x, y, w, h, top, bottom) {
  if (w <= 0 || h <= 0) {
    return;
  }
  var m = {matrixType: "box", x: x, y: y, w: w, h: h, r: Math.PI / 2};
  mc.beginGradientFill("linear", [top, bottom], [100, 100], [0, 255], m);
  mc.moveTo(x, y);
  mc.lineTo(x + w, y);
  mc.lineTo(x + w, y + h);
  mc.lineTo(x, y + h);
  mc.lineTo(x, y);
  mc.endFill();
}

function tsyFrame(mc, x, y, w, h, colour) {
  mc.lineStyle(1, colour, 100);
  mc.moveTo(x, y);
  mc.lineTo(x + w, y);
  mc.lineTo(x + w, y + h);
  mc.lineTo(x, y + h);
  mc.lineTo(x, y);
  mc.lineStyle();
}

// The device face of the player's own texts. Named, not "_sans": a browser's
// player draws a named face with the browser's fonts, which take every
// script the deck's texts use (Japanese, Chinese, Greek, Cyrillic) from the
// system's other fonts where the face has no glyph; "_sans" is its own small
// built-in face there, which has only Latin letters and leaves the rest out.
var tsyFace = "Arial";

// A text field of plain text (never HTML), in the player's device face.
// `bold` is drawn in the regular weight, so emphasis comes from size, colour
// and the panels' shading.
function tsyLabel(mc, name, depth, x, y, w, h, text, colour, size, bold, align) {
  mc.createTextField(name, depth, x, y, w, h);
  var tf = mc[name];
  tf.selectable = false;
  tf.html = false;
  var f = new TextFormat();
  f.font = tsyFace;
  f.size = size == undefined ? 11 : size;
  f.color = colour;
  f.align = align == undefined ? "left" : align;
  tf.setNewTextFormat(f);
  tf.text = text == undefined ? "" : String(text);
  return tf;
}

