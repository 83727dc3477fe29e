// The player's tools (after core.as and draw.as, before player.as, whose
// drawing calls them): the exit, send-link and bookmark buttons of the
// template's modules, each opening a small window with the template's texts,
// and the resume prompt of a presentation the viewer left part-way. Positions
// are kept in the viewer's local shared object "tsyplayer" under the
// presentation's title and slide count (bookmark and last slide seen).
//
// Traces: "tool <id>" when a window opens, "tool <id> cancel", "exit",
// "send link <address>", "bookmark <slide>" (1 for the presentation),
// "resume offered <slide>", "resume <slide>", "resume declined", "lms resume
// <slide>" (the LMS's slide, started without the prompt). The exit
// tool sends the fscommand tsyExit for the page around the player.

var tsyTools = new Array();  // the enabled tools in toolbar order: exit, send link, bookmark
var tsyResume = new Object();
var tsyToolOpen = null;      // the tool whose window shows
var tsyToolChoice = 1;       // the window's choice: 1 the presentation, 2 the slide
var tsyResumeAsked = -1;     // the slide the resume prompt offers (-1 none)

// The modules 6000 (exit), 5000 (send link) and 4000 (bookmark) and the resume
// section of the template's text.
function tsyReadTools(doc) {
  var found = new Object();
  var items = tsyCut(doc, "<modules>", "</modules>");
  var at = 0;
  while (true) {
    var a = items.indexOf("<item>", at);
    if (a < 0) {
      break;
    }
    var b = items.indexOf("</item>", a);
    if (b < 0) {
      break;
    }
    var item = items.substring(a, b);
    at = b + 7;
    var id = tsyTrim(tsyValue(item, "id"));
    if ((id == "6000" || id == "5000" || id == "4000") && found[id] == undefined) {
      found[id] = tsyReadTool(id, item);
    }
  }
  if (found["6000"] == undefined) {
    // The exit tool's texts when the template names no exit module; off.
    found["6000"] = tsyReadTool("6000", "<enabled>false</enabled><labeltext>EXIT</labeltext>" +
        "<messages><title>EXIT PRESENTATION</title>" +
        "<introtext>Use this tool to exit the presentation</introtext>" +
        "<bodytext>Click 'Exit now' to end and close this presentation.</bodytext>" +
        "<btncancel>Cancel</btncancel><btnsubmit>Exit now</btnsubmit></messages>");
  }
  tsyTools = new Array();
  var order = new Array("6000", "5000", "4000");
  for (var i = 0; i < order.length; i++) {
    var t = found[order[i]];
    if (t != undefined && t.on) {
      tsyTools.push(t);
    }
  }

  tsyResume = new Object();
  tsyResume.on = false;
  tsyResume.title = "Resume presentation";
  tsyResume.body = "Would you like to resume your presentation where you left off?";
  if (tsyHas(doc, "resume")) {
    var r = tsyCut(doc, "<resume>", "</resume>");
    tsyResume.on = tsyBool(r, "UseSharedObj", false) && tsyBool(r, "UseSuspendData", false);
    var m = tsyCut(r, "<messages>", "</messages>");
    tsyResume.title = tsyCut(m, "<Title><![CDATA[", "]]></Title>");
    tsyResume.body = tsyCut(m, "<Body><![CDATA[", "]]></Body>");
  }
}

function tsyReadTool(id, item) {
  var t = new Object();
  t.id = id;
  t.on = tsyBool(item, "enabled", false);
  t.label = tsyValue(item, "labeltext");
  var m = tsyCut(item, "<messages>", "</messages>");
  t.title = tsyValue(m, "title");
  t.intro = tsyValue(m, "introtext");
  t.body = tsyValue(m, "bodytext");
  t.choice1 = tsyValue(m, id == "5000" ? "forwardpresentation" : "radio1text");
  t.choice2 = tsyValue(m, id == "5000" ? "forwardslide" : "radio2text");
  t.cancel = tsyValue(m, "btncancel");
  t.submit = tsyValue(m, "btnsubmit");
  t.thanks = tsyValue(m, "thankyou");
  return t;
}

// The tools' buttons, right-aligned in the strip above the slide's column
// (clip "tools" of the root; none in the slide-only view).
function tsyDrawTools() {
  var L = tsyL;
  var t = _root.createEmptyMovieClip("tools", 7);
  if (L.top <= 0) {
    return;
  }
  var right = L.W - 4;
  for (var i = tsyTools.length - 1; i >= 0; i--) {
    right -= 84;
    var button = tsyButton(t, "tool" + tsyTools[i].id, 1 + i, right, 3, 80, 22, tsyTools[i].label,
        function() {
      tsyOpenTool(this.tool);
    });
    button.tool = tsyTools[i];
  }
}

function tsyOpenTool(t) {
  tsyToolOpen = tsyToolOpen == t ? null : t;
  tsyToolChoice = 1;
  if (tsyToolOpen != null) {
    tsyLog("tool " + t.id);
  }
  tsyDrawOverlay();
}

// The window of the open tool, or the resume prompt, on the overlay `o`.
function tsyDrawTool(o) {
  var L = tsyL;
  var C = P.scheme;
  var t = tsyToolOpen;
  var resume = tsyResumeAsked >= 0;
  if (t == null && !resume) {
    return;
  }
  var w = Math.min(320, L.sw - 20);
  var choices = t != null && (t.id == "5000" || t.id == "4000");
  var h = 136 + (choices ? 40 : 0);
  var x = o.createEmptyMovieClip("tool", 4);
  x._x = L.sx + (L.sw - w) / 2;
  x._y = L.sy + Math.max(4, (L.sh - h) / 2);
  tsyRect(x, 0, 0, w, h, C.backgroundColor1);
  tsyFrame(x, 0, 0, w, h, C.backgroundColor1accent);
  var title = resume ? tsyResume.title : t.title;
  var intro = resume ? tsyResume.body : t.intro;
  tsyLabel(x, "title", 1, 8, 6, w - 16, 18, title, C.textColor1, 12, true);
  var tf = tsyLabel(x, "intro", 2, 8, 28, w - 16, 36, intro, C.textColor1, 11);
  tf.wordWrap = true;
  tf.multiline = true;
  var y = 66;
  if (t != null && t.id == "6000") {
    var body = tsyLabel(x, "body", 3, 8, y, w - 16, 36, t.body, C.textColor1, 11);
    body.wordWrap = true;
    body.multiline = true;
  }
  if (choices) {
    tsyCheck(x, "choice1", 5, 8, y, w - 16, t.choice1, tsyToolChoice == 1, function() {
      tsyToolChoice = 1;
      tsyDrawOverlay();
    });
    tsyCheck(x, "choice2", 6, 8, y + 20, w - 16, t.choice2, tsyToolChoice == 2, function() {
      tsyToolChoice = 2;
      tsyDrawOverlay();
    });
  }
  var cancel = resume ? "No" : t.cancel;
  var submit = resume ? "Yes" : t.submit;
  tsyButton(x, "submit", 7, w - 176, h - 30, 80, 22, submit, function() {
    tsySubmitTool();
  });
  tsyButton(x, "cancel", 8, w - 88, h - 30, 80, 22, cancel, function() {
    tsyCancelTool();
  });
}

function tsyCancelTool() {
  if (tsyResumeAsked >= 0) {
    tsyLog("resume declined");
    tsyResumeAsked = -1;
    tsyDrawOverlay();
    tsyGo(0);
    return;
  }
  if (tsyToolOpen != null) {
    tsyLog("tool " + tsyToolOpen.id + " cancel");
  }
  tsyToolOpen = null;
  tsyDrawOverlay();
}

function tsySubmitTool() {
  if (tsyResumeAsked >= 0) {
    var slide = tsyResumeAsked;
    tsyResumeAsked = -1;
    tsyLog("resume " + (slide + 1));
    tsyDrawOverlay();
    tsyGo(slide);
    return;
  }
  var t = tsyToolOpen;
  tsyToolOpen = null;
  tsyDrawOverlay();
  if (t == null) {
    return;
  }
  if (t.id == "6000") {
    tsyExit();
  } else if (t.id == "5000") {
    tsySendLink(tsyToolChoice == 2);
    if (t.thanks != "") {
      tsyShowBox(t.title, t.thanks);
    }
  } else if (t.id == "4000") {
    var slide = tsyToolChoice == 2 ? Math.max(0, tsyCurrent) : 0;
    tsyStore("bookmark", slide);
    tsyLog("bookmark " + (slide + 1));
    if (t.thanks != "") {
      tsyShowBox(t.title, t.thanks);
    }
  }
}

// Ends the presentation: playback, music and the stage stop, the stage says
// so (a browser closes only a window a page opened: a tab stays), and the
// page around the player hears tsyExit.
function tsyExit() {
  tsyLog("exit");
  tsyEnded = true;
  tsyWait = 0;
  var slot = _root.area.slot;
  if (typeof slot.playerStop == "function") {
    slot.playerStop();
  } else {
    slot.stop();
  }
  stopAllSounds();
  _root.music.track.unloadMovie();
  tsyMessage = "The presentation has ended. You can close this window now.";
  tsyPlaceSlide();
  tsyUpdateBar();
  tsyLog("ended");
  fscommand("tsyExit", "");
}

// The page's address: the player movie's own address without "player/player.swf".
function tsyPageAddress() {
  var u = String(_root._url);
  var q = u.indexOf("?");
  if (q >= 0) {
    u = u.substring(0, q);
  }
  var cut = u.lastIndexOf("/player/");
  return (cut >= 0 ? u.substring(0, cut + 1) : u) + "player.html";
}

// A message that names the presentation (or the slide) and its address, in
// the viewer's mail program.
function tsySendLink(slide) {
  var address = tsyPageAddress();
  var title = D != null && D.title != undefined ? D.title : "";
  var text = title;
  if (slide && tsyCurrent >= 0) {
    text = text + (text == "" ? "" : " - ") + P.textSlide + " " + (tsyCurrent + 1) + ": " +
        tsySlides[tsyCurrent].title;
  }
  tsyLog("send link " + address);
  getURL("mailto:?subject=" + escape(title) + "&body=" + escape(text + "\r\n" + address));
}

// ---- Positions kept between visits -------------------------------------------------

function tsyStore(name, slide) {
  var so = SharedObject.getLocal("tsyplayer", "/");
  if (so == null) {
    return;
  }
  var key = tsyStoreKey();
  if (so.data[key] == undefined) {
    so.data[key] = new Object();
  }
  so.data[key][name] = slide;
  so.flush();
}

function tsyStored(name) {
  var so = SharedObject.getLocal("tsyplayer", "/");
  if (so == null || so.data[tsyStoreKey()] == undefined) {
    return -1;
  }
  var v = Number(so.data[tsyStoreKey()][name]);
  return isNaN(v) ? -1 : Math.floor(v);
}

function tsyStoreKey() {
  return "p" + (D != null && D.title != undefined ? D.title : "") + "|" + tsySlides.length;
}

// Called as a slide starts: the last slide seen, for the resume prompt.
function tsyRememberSlide(i) {
  if (tsyResume.on && i > 0) {
    tsyStore("last", i);
  }
}

// The slide where the LMS says the learner left (0-based), -1 none: the
// page of an LMS package answers tsyLmsResumeSlide (1-based, 0 none).
function tsyLmsSlide() {
  if (!flash.external.ExternalInterface.available) {
    return -1;
  }
  var n = Number(flash.external.ExternalInterface.call("tsyLmsResumeSlide"));
  if (isNaN(n) || n < 1 || n > tsySlides.length) {
    return -1;
  }
  return Math.floor(n) - 1;
}

// At the start: the slide where the LMS says the learner left, else the
// bookmarked or last slide seen when the template asks to resume. The
// template's prompt offers it; without the prompt an LMS's slide starts at
// once. True when playback started or the prompt shows (its answer starts
// playback).
function tsyOfferResume() {
  var lms = tsyLmsSlide();
  if (lms > 0 && !tsyResume.on) {
    tsyLog("lms resume " + (lms + 1));
    tsyGo(lms);
    return true;
  }
  if (lms > 0) {
    tsyResumeAsked = lms;
    tsyLog("resume offered " + (lms + 1));
    tsyDrawOverlay();
    return true;
  }
  if (!tsyResume.on) {
    return false;
  }
  var slide = tsyStored("bookmark");
  if (slide <= 0) {
    slide = tsyStored("last");
  }
  if (slide <= 0 || slide >= tsySlides.length) {
    return false;
  }
  tsyResumeAsked = slide;
  tsyLog("resume offered " + (slide + 1));
  tsyDrawOverlay();
  return true;
}
