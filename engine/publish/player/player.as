// The presentation player: plays the slide movies that data/presentation.xml
// lists, in order, each over its master's background movie.
//
// Every slide movie is loaded into the clip "slot" (its _parent is this root)
// and its master's movie into "back" below it. A slide calls
// tsySlideEvent("start") when it begins and tsySlideEvent("finish") at its
// end; "finish" holds the slide for tsyHoldTicks ticks (two frames each, one
// second in all) and
// goes on with the next slide. The slides' click scripts call the pptHyper
// functions below. Paths are relative to the page (the published folder).
var tsySlideStopBeforePlay = false;
// A page may hold each finished slide longer: flashvar tsyHold (ticks).
var tsyHoldTicks = 15;
if (tsyHold != undefined && Number(tsyHold) > 0) {
  tsyHoldTicks = Number(tsyHold);
}
var tsyFiles = new Array();
var tsyBacks = new Array();
var tsyIds = new Array();
var tsyCurrent = -1;
var tsyBack = "";
var tsyPending = -1;
var tsyWait = 0;

function tsyLog(text) {
  trace("player: " + text);
}

function tsyChildText(node, name) {
  for (var c = node.firstChild; c != null; c = c.nextSibling) {
    if (c.nodeName == name) {
      if (c.firstChild == null) {
        return "";
      }
      return c.firstChild.nodeValue;
    }
  }
  return "";
}

function tsyReadSlides(doc) {
  var root = doc.firstChild;
  while (root != null && root.nodeName != "Presentation") {
    root = root.nextSibling;
  }
  if (root == null) {
    tsyLog("no Presentation element");
    return;
  }
  for (var part = root.firstChild; part != null; part = part.nextSibling) {
    if (part.nodeName == "Slides") {
      tsyReadSlideList(part);
    }
  }
}

function tsyReadSlideList(list) {
  for (var s = list.firstChild; s != null; s = s.nextSibling) {
    if (s.nodeName == "Slide") {
      var file = tsyChildText(s, "Filename");
      if (file != "" && tsyChildText(s, "Hidden") != "true") {
        tsyFiles.push(file);
        tsyBacks.push(tsyChildText(s, "BackgroundFile"));
        tsyIds.push(s.attributes.id);
      }
    }
  }
}

function tsyGo(i) {
  if (i < 0 || i >= tsyFiles.length) {
    tsyLog("no slide " + (i + 1));
    return;
  }
  tsyWait = 0;
  tsyCurrent = i;
  var back = tsyBacks[i];
  if (back != tsyBack) {
    tsyBack = back;
    if (back == "") {
      _root.back.unloadMovie();
    } else {
      _root.back.loadMovie("data/swf/" + back);
    }
  }
  tsyLog("slide " + (i + 1) + " " + tsyFiles[i]);
  _root.slot.loadMovie("data/swf/" + tsyFiles[i]);
}

function tsySlideEvent(name) {
  tsyLog(name + " " + (tsyCurrent + 1));
  if (name == "finish") {
    fscommand("tsySlideFinished", String(tsyCurrent + 1));
    if (tsyCurrent + 1 < tsyFiles.length) {
      tsyPending = tsyCurrent + 1;
      tsyWait = tsyHoldTicks;
    } else {
      tsyLog("end");
      fscommand("tsyPresentationEnd", String(tsyFiles.length));
    }
  }
}

function tsyTick() {
  if (tsyWait > 0) {
    tsyWait = tsyWait - 1;
    if (tsyWait == 0) {
      tsyGo(tsyPending);
    }
  }
}

function pptHyperGotoNextSlide() {
  tsyLog("next");
  tsyGo(tsyCurrent + 1);
}
function pptHyperGotoPreviousSlide() {
  tsyLog("previous");
  tsyGo(tsyCurrent - 1);
}
function pptHyperGotoFirstSlide() {
  tsyLog("first");
  tsyGo(0);
}
function pptHyperGotoLastSlide() {
  tsyLog("last");
  tsyGo(tsyFiles.length - 1);
}
function pptHyperGotoSlide(id) {
  tsyLog("go to " + id);
  for (var k = 0; k < tsyIds.length; k++) {
    if (tsyIds[k] == String(id)) {
      tsyGo(k);
      return;
    }
  }
  tsyLog("no slide " + id);
}
function pptHyperUrl(address) {
  tsyLog("url " + address);
  getURL(address, "_blank");
}
function pptHyperMailto(address) {
  tsyLog("mailto " + address);
  getURL("mailto:" + address);
}
function pptHyperMediaObject(name) {
  tsyLog("media " + name);
}

var tsyDoc = new XML();
tsyDoc.ignoreWhite = true;
tsyDoc.onLoad = function(ok) {
  if (!ok) {
    tsyLog("cannot read data/presentation.xml");
    return;
  }
  tsyReadSlides(tsyDoc);
  tsyLog(tsyFiles.length + " slides");
  tsyGo(0);
};
tsyDoc.load("data/presentation.xml");
