// The player's logic without a screen: reading the template and the
// presentation, the colour scheme, the outline tree, the navigation rules,
// search and safe addresses. The player movie and its unit-test movie both
// start with this script; nothing here draws or loads.

// ---- Text lookups ----------------------------------------------------------

// The text between the first `open` of `text` and the next `close`; "" when
// either is missing.
function tsyCut(text, open, close) {
  if (text == undefined) {
    return "";
  }
  var a = text.indexOf(open);
  if (a < 0) {
    return "";
  }
  a += open.length;
  var b = text.indexOf(close, a);
  if (b < 0) {
    return "";
  }
  return text.substring(a, b);
}

// The value of element `name` in `text`, with CDATA markers taken off.
function tsyValue(text, name) {
  var v = tsyCut(text, "<" + name + ">", "</" + name + ">");
  if (v.indexOf("<![CDATA[") == 0 && v.lastIndexOf("]]>") == v.length - 3) {
    v = v.substring(9, v.length - 3);
  }
  return v;
}

function tsyHas(text, name) {
  return text != undefined && text.indexOf("<" + name + ">") >= 0;
}

function tsyTrim(s) {
  if (s == undefined) {
    return "";
  }
  var a = 0;
  var b = s.length;
  while (a < b && " \t\r\n".indexOf(s.charAt(a)) >= 0) {
    a++;
  }
  while (b > a && " \t\r\n".indexOf(s.charAt(b - 1)) >= 0) {
    b--;
  }
  return s.substring(a, b);
}

// A boolean of the template: present and "true" in any case, else `absent`
// when the element is missing, else false.
function tsyBool(text, name, absent) {
  if (!tsyHas(text, name)) {
    return absent;
  }
  return tsyTrim(tsyValue(text, name)).toLowerCase() == "true";
}

// A text of the template: its value, or `absent` when the element is missing.
function tsyText(text, name, absent) {
  if (!tsyHas(text, name)) {
    return absent;
  }
  return tsyValue(text, name);
}

// "0xRRGGBB" (or "#RRGGBB", "RRGGBB") as a number; `fallback` otherwise.
function tsyColour(value, fallback) {
  var s = tsyTrim(value).toLowerCase();
  if (s.indexOf("0x") == 0) {
    s = s.substring(2);
  } else if (s.indexOf("#") == 0) {
    s = s.substring(1);
  }
  if (s.length != 6) {
    return fallback;
  }
  for (var i = 0; i < 6; i++) {
    if ("0123456789abcdef".indexOf(s.charAt(i)) < 0) {
      return fallback;
    }
  }
  return parseInt(s, 16);
}

// ---- Colour scheme ----------------------------------------------------------

var tsySchemeNames = new Array("backgroundColorMaster", "backgroundColor1",
    "backgroundColor1accent", "textColor1", "seekbarBarColor", "seekbarTextColor",
    "seekbarBackgroundColor", "waitforuserHighlightColor", "buttonTextColor",
    "buttonFaceColor", "buttonRolloverColor", "outlineHighlightColor",
    "outlineRolloverColor", "outlineTouchColor", "outlineSeperatorColor", "outlineIconColor",
    "scrollbarColor1", "scrollbarBackgroundColor", "scrollbarArrowColor", "tabLineColor",
    "tabTextColor", "tabRolloverColor", "tabActiveColor1", "tabActiveColor2", "gradColor1a",
    "gradColor1b", "gradColor2a", "gradColor2b", "gradColor3a", "gradColor3b", "ttBgColor",
    "ttTextColor", "ttBorderColor", "htmlBgColor");
var tsySchemeDefaults = new Array(0xffffff, 0xf4f4f4, 0xd5d5d5, 0x686868, 0xdaeafd, 0x666666,
    0xe4e4e4, 0xabd5f2, 0x8e9093, 0xe4e4e4, 0xdee9f2, 0xdee9f2, 0xe6e6eb, 0x2121fc, 0xd6d6d6,
    0x686868, 0xfafaf7, 0xe6e6e6, 0x888888, 0xd6d6d6, 0x595959, 0xdee9f2, 0xf4f4f4, 0xf4f4f4,
    0xefefef, 0xe4e4e4, 0xededed, 0xf5f5f5, 0xf5f5f5, 0xf7f7f7, 0xdaeafd, 0x666666, 0xd5d5d5,
    0x6c6c6c);

// The default scheme's colours and flags.
function tsyDefaultScheme() {
  var c = new Object();
  for (var i = 0; i < tsySchemeNames.length; i++) {
    c[tsySchemeNames[i]] = tsySchemeDefaults[i];
  }
  c.slideEnableShadow = true;
  c.sidebarEnableShade = true;
  c.outlineEnableShade = true;
  return c;
}

// Applies a colour-scheme text over `c`: each element found with a colour in
// 0xRRGGBB replaces the one in `c`; anything else keeps it.
function tsyApplyScheme(c, text) {
  var s = tsyCut(text, "<colorscheme", "</colorscheme>");
  if (s == "") {
    return false;
  }
  for (var i = 0; i < tsySchemeNames.length; i++) {
    var n = tsySchemeNames[i];
    if (tsyHas(s, n)) {
      c[n] = tsyColour(tsyValue(s, n), c[n]);
    }
  }
  c.slideEnableShadow = tsyBool(s, "slideEnableShadow", c.slideEnableShadow);
  c.sidebarEnableShade = tsyBool(s, "sidebarEnableShade", c.sidebarEnableShade);
  c.outlineEnableShade = tsyBool(s, "outlineEnableShade", c.outlineEnableShade);
  return true;
}

// ---- The template -------------------------------------------------------------

// Every setting of the template the player shows, with its default where the
// document leaves it out (or there is no document).
function tsyReadTemplate(doc) {
  if (doc == undefined) {
    doc = "";
  }
  var p = new Object();
  p.scheme = tsyDefaultScheme();
  tsyApplyScheme(p.scheme, doc);
  p.loop = tsyBool(doc, "loop", false);
  p.presentationTime = tsyBool(doc, "presentationtime", false);
  var keys = tsyCut(doc, "<keyboardshortcuts>", "</keyboardshortcuts>");
  p.keys = !tsyHas(doc, "keyboardshortcuts") || keys.toLowerCase().indexOf("true") >= 0;

  var logo = tsyCut(doc, "<logopanel>", "</logopanel>");
  p.logo = logo == "" ? true : tsyBool(logo, "enabled", false);
  p.logoHeight = tsyNumber(tsyValue(logo, "height"), 37, 10, 150);

  var info = tsyCut(doc, "<infopanel>", "</infopanel>");
  p.info = tsyBool(info, "enabled", false);
  p.bio = tsyBool(info, "enablebio", false);
  p.bioLabel = tsyValue(info, "biotextlabel");
  p.email = tsyBool(info, "enableemail", false);
  p.emailLabel = tsyValue(info, "emailtextlabel");
  p.emailMessage = tsyValue(info, "emailtextmessage");
  p.photo = tsyBool(info, "enablephoto", false);

  var nav = tsyCut(doc, "<outlinepanel>", "</outlinepanel>");
  p.nav = tsyTrim(tsyCut(nav, "<enabled>", "</enabled><expandmode>")).toLowerCase() == "true";
  if (!tsyHas(nav, "expandmode")) {
    p.nav = nav == "" ? true : tsyBool(nav, "enabled", false);
  }
  p.expandMode = tsyWord(tsyValue(nav, "expandmode"), "expandin expandon free", "expandon");
  p.lockMode = tsyWord(tsyValue(nav, "lockmode"), "lockin lockon free", "free");
  p.slideNumbers = !tsyBool(nav, "hideslidenumbers", false);
  p.tabs = new Array();
  p.tabTitles = new Object();
  p.tabTitles.outline = "Outline";
  p.tabTitles.slides = "Thumbnails";
  p.tabTitles.search = "Search";
  p.tabTitles.notes = "Notes";
  var tabs = tsyCut(nav, "<tabs>", "</tabs>");
  var at = 0;
  while (true) {
    var a = tabs.indexOf("<tab>", at);
    if (a < 0) {
      break;
    }
    var b = tabs.indexOf("</tab>", a);
    if (b < 0) {
      break;
    }
    var one = tabs.substring(a, b);
    at = b + 6;
    var id = tsyTrim(tsyValue(one, "id"));
    if (id == "outline" || id == "slides" || id == "search" || id == "notes") {
      var seen = false;
      for (var k = 0; k < p.tabs.length; k++) {
        if (p.tabs[k] == id) {
          seen = true;
        }
      }
      if (!seen) {
        p.tabs.push(id);
        p.tabTitles[id] = tsyValue(one, "title");
      }
    }
  }
  if (!tsyHas(nav, "tabs")) {
    p.tabs = new Array("outline", "slides", "search", "notes");
  }
  p.defaultTab = tsyTrim(tsyValue(tabs, "defaulttab")).toLowerCase();
  var messages = tsyCut(nav, "<messages>", "</messages>");
  p.searchFor = tsyText(messages, "searchfor", "Search for:");
  p.searchIn = tsyText(messages, "searchin", "Search in:");
  p.searchSlideText = tsyText(messages, "searchslidetext", "Slide text");
  p.searchSlideNotes = tsyText(messages, "searchslidenotes", "Slide notes");
  p.searchReset = tsyText(messages, "searchbtnreset", "Reset");
  p.searchSubmit = tsyText(messages, "searchbtnsubmit", "Search");
  p.searchResults = tsyText(messages, "searchresults", "Results");
  var tips = tsyCut(doc, "<tooltips>", "</tooltips>");
  p.tooltips = tsyBool(tips, "enabled", false);
  p.tooltipDelay = tsyNumber(tsyValue(tips, "delay"), 1000, 0, 60000);
  var wrap = tsyCut(doc, "<wraptext>", "</wraptext>");
  p.wrap = tsyBool(wrap, "enabled", false);
  p.wrapMax = tsyNumber(tsyValue(wrap, "maxchar"), 100, 1, 1000);
  p.autoscroll = tsyBool(tsyCut(doc, "<autoscroll>", "</autoscroll>"), "enabled", true);

  var flow = tsyCut(doc, "<flowcontrol>", "</flowcontrol>");
  p.flow = tsyWord(tsyValue(flow, "mode"), "locked backonly free", "free");
  p.flowText = new Object();
  var kinds = new Array("backonly", "locked", "QMTry", "QMPass", "QMTrap");
  var titles = new Array("Back Only", "Navigation is locked", "Quiz Control", "Quiz Control",
      "Quiz Trapped");
  var bodies = new Array("You may only view slides that you have already viewed.",
      "You must progress through the presentation as it was designed.",
      "You must attempt the quiz at slide %slidenumber% to advance.",
      "You must pass the quiz at slide %slidenumber% to advance.",
      "You must complete the quiz in order to continue.");
  for (var m = 0; m < kinds.length; m++) {
    var t = tsyCut(flow, "<" + kinds[m] + ">", "</" + kinds[m] + ">");
    p.flowText[kinds[m] + "Title"] = tsyText(t, "Title", titles[m]);
    p.flowText[kinds[m] + "Body"] = tsyText(t, "Body", bodies[m]);
  }

  var modes = tsyCut(doc, "<displaymodes>", "</displaymodes>");
  p.modes = new Array(false, true, true, true);
  for (var d = 1; d <= 3; d++) {
    if (tsyHas(modes, "mode" + d)) {
      p.modes[d] = tsyValue(modes, "mode" + d) == "true";
    }
  }
  p.defaultMode = tsyNumber(tsyValue(modes, "defaultmode"), 1, 1, 3);
  if (!p.modes[p.defaultMode]) {
    p.modes[p.defaultMode] = true;
  }

  var notes = tsyCut(doc, "<slidenotes>", "</slidenotes>");
  p.notesButton = tsyBool(notes, "enabled", false);
  p.notesLabel = tsyText(notes, "labeltext", "Notes");
  p.notesOpen = tsyBool(notes, "activated", false);

  var bar = tsyCut(doc, "<playerbar>", "</playerbar>");
  p.audioControl = tsyBool(bar, "enableaudiocontrol", true);
  p.playControl = tsyBool(bar, "enableplaycontrol", true);
  p.seekbar = tsyBool(bar, "enableseekbar", true);
  p.seekAllowed = p.seekbar && !tsyBool(bar, "disableseekbarctrl", false);
  p.textSlide = tsyText(bar, "slideslide", "Slide");
  p.textOf = tsyText(bar, "slideof", "of");
  p.textComplete = tsyText(bar, "complete", "Complete");
  p.textPlaying = tsyText(bar, "playing", "Playing");
  p.textPaused = tsyText(bar, "paused", "Paused");
  p.textSeeking = tsyText(bar, "seeking", "Seeking");
  p.textClick = tsyText(bar, "clicktoadvance", "Click to advance");

  p.references = false;
  p.referencesLabel = "Attachments";
  p.referencesTitle = "Attachments";
  var items = tsyCut(doc, "<modules>", "</modules>");
  at = 0;
  while (true) {
    var ia = items.indexOf("<item>", at);
    if (ia < 0) {
      break;
    }
    var ib = items.indexOf("</item>", ia);
    if (ib < 0) {
      break;
    }
    var item = items.substring(ia, ib);
    at = ib + 7;
    if (tsyTrim(tsyValue(item, "id")) == "3000") {
      p.references = tsyBool(item, "enabled", false);
      p.referencesLabel = tsyValue(item, "labeltext");
      var msg = tsyCut(item, "<messages>", "</messages>");
      p.referencesTitle = tsyValue(msg, "title");
    }
  }
  return p;
}

// A whole number of `text` within [low, high]; `fallback` when none.
function tsyNumber(text, fallback, low, high) {
  var n = parseInt(tsyTrim(text), 10);
  if (isNaN(n)) {
    return fallback;
  }
  if (n < low) {
    return low;
  }
  if (n > high) {
    return high;
  }
  return n;
}

// `value` in lower case when it is one of the blank-separated `words`, else
// `fallback`.
function tsyWord(value, words, fallback) {
  var v = tsyTrim(value).toLowerCase();
  var list = words.split(" ");
  for (var i = 0; i < list.length; i++) {
    if (list[i] == v) {
      return v;
    }
  }
  return fallback;
}

// ---- The presentation ---------------------------------------------------------

function tsyNodeText(node) {
  if (node == null || node == undefined) {
    return "";
  }
  var out = "";
  for (var c = node.firstChild; c != null; c = c.nextSibling) {
    if (c.nodeType == 3) {
      out += c.nodeValue;
    }
  }
  return out;
}

function tsyChild(node, name) {
  if (node == null || node == undefined) {
    return null;
  }
  for (var c = node.firstChild; c != null; c = c.nextSibling) {
    if (c.nodeName == name) {
      return c;
    }
  }
  return null;
}

function tsyChildText(node, name) {
  return tsyNodeText(tsyChild(node, name));
}

// The element children of `node` in one pass, each name to its first element
// (the one tsyChild finds), under the key "e_" + name: a slide's dozen fields
// are then read without walking its children once per field.
function tsyChildren(node) {
  var m = new Object();
  if (node == null || node == undefined) {
    return m;
  }
  for (var c = node.firstChild; c != null; c = c.nextSibling) {
    if (c.nodeType == 1 && m["e_" + c.nodeName] == undefined) {
      m["e_" + c.nodeName] = c;
    }
  }
  return m;
}

function tsyReadPresenter(node) {
  var k = tsyChildren(node);
  var p = new Object();
  p.name = tsyNodeText(k.e_PresenterName);
  p.title = tsyNodeText(k.e_PresenterTitle);
  p.email = tsyTrim(tsyNodeText(k.e_PresenterEmail));
  p.bio = tsyNodeText(k.e_PresenterBio);
  p.photo = tsyTrim(tsyNodeText(k.e_PresenterPhoto));
  return p;
}

// The presentation document as the player uses it; null when the document
// has no Presentation element.
function tsyReadPresentation(doc) {
  var root = doc.firstChild;
  while (root != null && root.nodeName != "Presentation") {
    root = root.nextSibling;
  }
  if (root == null) {
    return null;
  }
  var d = new Object();
  d.slides = new Array();
  d.references = new Array();
  d.playlists = new Object();
  var props = tsyChild(root, "BuiltinProperties");
  d.title = tsyChildText(props, "Title");
  d.presenter = tsyReadPresenter(props);
  var refs = tsyChild(root, "References");
  if (refs != null) {
    for (var r = refs.firstChild; r != null; r = r.nextSibling) {
      if (r.nodeName == "Doc") {
        var doc1 = new Object();
        doc1.title = tsyChildText(r, "Title");
        doc1.type = tsyChildText(r, "Type");
        doc1.data = tsyTrim(tsyChildText(r, "Data"));
        if (doc1.title == "") {
          doc1.title = doc1.data;
        }
        d.references.push(doc1);
      }
    }
  }
  var lists = tsyChild(root, "playlists");
  if (lists != null) {
    for (var l = lists.firstChild; l != null; l = l.nextSibling) {
      if (l.nodeName == "playlist") {
        var pl = new Object();
        pl.loop = tsyTrim(tsyChildText(l, "loop")).toLowerCase() == "true";
        pl.volume = tsyNumber(tsyChildText(l, "relativevolume"), 100, 0, 100);
        pl.tracks = new Array();
        for (var f = l.firstChild; f != null; f = f.nextSibling) {
          if (f.nodeName == "filename" && tsyTrim(tsyNodeText(f)) != "") {
            pl.tracks.push(tsyTrim(tsyNodeText(f)));
          }
        }
        d.playlists["p" + tsyTrim(l.attributes.id)] = pl;
      }
    }
  }
  var slides = tsyChild(root, "Slides");
  if (slides != null) {
    for (var s = slides.firstChild; s != null; s = s.nextSibling) {
      if (s.nodeName == "Slide") {
        d.slides.push(tsyReadSlide(s));
      }
    }
  }
  return d;
}

// One slide's entry, its children walked once (the reading of a long deck
// grows with its slides, not with slides times fields).
function tsyReadSlide(s) {
  var k = tsyChildren(s);
  var e = new Object();
  e.id = tsyTrim(s.attributes.id);
  e.file = tsyTrim(tsyNodeText(k.e_Filename));
  e.back = tsyTrim(tsyNodeText(k.e_BackgroundFile));
  e.title = tsyNodeText(k.e_Title);
  e.text = tsyNodeText(k.e_SlideText);
  e.notes = tsyNodeText(k.e_Notes);
  e.time = Number(tsyNodeText(k.e_SlideTime));
  if (isNaN(e.time) || e.time < 0) {
    e.time = 0;
  }
  e.wait = tsyTrim(tsyNodeText(k.e_waitforuser)).toLowerCase() == "true";
  e.hidden = tsyTrim(tsyNodeText(k.e_Hidden)).toLowerCase() == "true";
  e.mode = tsyNumber(tsyNodeText(k.e_DisplayMode), 0, 0, 3);
  e.level = tsyNumber(tsyNodeText(k.e_level), 0, 0, 1000);
  e.playlist = tsyTrim(tsyNodeText(k.e_PlayListId));
  e.framerate = tsyNumber(tsyNodeText(k.e_framerate), 15, 1, 120);
  e.presenter = k.e_Presenter == undefined ? null : tsyReadPresenter(k.e_Presenter);
  e.kind = "slide";
  if (k.e_GameObject != undefined) {
    e.kind = "game";
    var specs = tsyChild(k.e_GameObject, "Gamespecs");
    e.gameType = tsyTrim(tsyChildText(specs, "type"));
    e.trap = tsyTrim(tsyChildText(specs, "trap")) == "true";
  } else if (k.e_quizobjects != undefined || k.e_quizobject != undefined) {
    e.kind = "quiz";
    var qs = k.e_quizobjects == undefined ? null : k.e_quizobjects;
    var q = qs != null ? tsyChild(qs, "quizobject") : k.e_quizobject;
    e.quizFile = q == null ? "" : tsyTrim(tsyChildText(q, "filename"));
    e.quizTrap = q != null && tsyTrim(tsyChildText(q, "trap")).toLowerCase() == "true";
    var qo = q == null ? null : tsyChild(q, "examoraOptions");
    e.quizAdvance = qo == null ? "" : tsyTrim(tsyChildText(qo, "advancemode")).toLowerCase();
  }
  // Web objects shown in the player: their place on the slide (points).
  e.webobjects = new Array();
  var wo = k.e_webobjects == undefined ? null : k.e_webobjects;
  if (wo != null) {
    for (var w = wo.firstChild; w != null; w = w.nextSibling) {
      if (w.nodeName == "webobject" && tsyTrim(tsyChildText(w, "containerType")) == "inplayer") {
        var box = new Object();
        var pos = tsyChild(w, "position");
        box.url = tsyTrim(tsyChildText(w, "url"));
        box.x = tsyPoints(tsyChildText(pos, "x"));
        box.y = tsyPoints(tsyChildText(pos, "y"));
        box.w = tsyPoints(tsyChildText(pos, "width"));
        box.h = tsyPoints(tsyChildText(pos, "height"));
        e.webobjects.push(box);
      }
    }
  }
  // Flash movies shown in the player: their file (in data/swf), place on
  // the slide (points) and the second they come in.
  e.flashobjects = new Array();
  var fo = k.e_flashobjects == undefined ? null : k.e_flashobjects;
  if (fo != null) {
    for (var x = fo.firstChild; x != null; x = x.nextSibling) {
      var kind = x.nodeName == "flashobject" ? tsyTrim(tsyChildText(x, "containerType")) : "";
      if (kind == "inplayer" || kind == "movieloader") {
        var fm = new Object();
        var at = tsyChild(x, "position");
        fm.file = tsyTrim(tsyChildText(x, "filename"));
        fm.x = tsyPoints(tsyChildText(at, "x"));
        fm.y = tsyPoints(tsyChildText(at, "y"));
        fm.w = tsyPoints(tsyChildText(at, "width"));
        fm.h = tsyPoints(tsyChildText(at, "height"));
        fm.at = Math.max(0, tsyPoints(tsyChildText(x, "triggerTime")));
        e.flashobjects.push(fm);
      }
    }
  }
  return e;
}

// The movie of the player folder that plays a game of `type` ("Choices",
// "Word Quiz", "Sequence", in any case); "" for any other type.
function tsyGameMovie(type) {
  var t = tsyTrim(type).toLowerCase();
  if (t == "choices") {
    return "multiplechoice.swf";
  }
  if (t == "word quiz") {
    return "wordquiz.swf";
  }
  if (t == "sequence") {
    return "sequence.swf";
  }
  return "";
}

// A number of points written in any locale ("12,5" or "12.5"); 0 when none.
function tsyPoints(text) {
  var n = parseFloat(tsyTrim(text).split(",").join("."));
  return isNaN(n) || n < 0 ? 0 : Math.min(n, 100000);
}

// ---- The outline tree ---------------------------------------------------------

// The outline's entries: one per slide not hidden, in order, each with its
// slide index, depth (a level deeper than its predecessor's plus one is taken
// as that plus one; levels above 8 as 8) and parent entry (-1 at the top).
function tsyBuildOutline(slides) {
  var out = new Array();
  var stack = new Array();
  for (var i = 0; i < slides.length; i++) {
    if (slides[i].hidden) {
      continue;
    }
    var depth = slides[i].level;
    if (depth > stack.length) {
      depth = stack.length;
    }
    if (depth > 8) {
      depth = 8;
    }
    while (stack.length > depth) {
      stack.pop();
    }
    var n = new Object();
    n.slide = i;
    n.depth = depth;
    n.parent = stack.length > 0 ? stack[stack.length - 1] : -1;
    n.children = 0;
    if (n.parent >= 0) {
      out[n.parent].children++;
    }
    out.push(n);
    stack.push(out.length - 1);
  }
  return out;
}

// Whether entry `e` is the entry of slide `current` or one of its ancestors.
function tsyIsOnPath(tree, e, currentEntry) {
  for (var k = currentEntry; k >= 0; k = tree[k].parent) {
    if (k == e) {
      return true;
    }
  }
  return false;
}

// Whether the level under entry `e` is open: the viewer's choice where the
// lock mode lets the viewer choose, else the expand mode's rule.
//   expandon: open once the heading is the current slide or one of its
//             ancestors; expandin: once the current slide lies inside it;
//             free: closed until the viewer opens it.
function tsyIsOpen(tree, e, currentEntry, expandMode, userOpen) {
  var inside = currentEntry != e && tsyIsOnPath(tree, e, currentEntry);
  var on = tsyIsOnPath(tree, e, currentEntry);
  var auto = expandMode == "expandin" ? inside : expandMode == "expandon" ? on : false;
  if (userOpen[e] == true) {
    return true;
  }
  if (userOpen[e] == false) {
    return false;
  }
  return auto;
}

// Whether the viewer may open or close the level under `e` now.
//   lockin: once the current slide lies inside it; lockon: once its heading
//   was reached; free: always.
function tsyMayToggle(tree, e, currentEntry, lockMode, reached) {
  if (lockMode == "lockin") {
    return currentEntry != e && tsyIsOnPath(tree, e, currentEntry);
  }
  if (lockMode == "lockon") {
    return tsyIsOnPath(tree, e, currentEntry) || reached[tree[e].slide] == true;
  }
  return true;
}

// The entries shown: those whose every ancestor is open.
function tsyVisibleEntries(tree, currentEntry, expandMode, userOpen) {
  var out = new Array();
  var open = new Array();
  for (var i = 0; i < tree.length; i++) {
    var p = tree[i].parent;
    var shown = p < 0 || (open[p] == true);
    if (shown) {
      out.push(i);
      open[i] = tsyIsOpen(tree, i, currentEntry, expandMode, userOpen);
    } else {
      open[i] = false;
    }
  }
  return out;
}

// ---- Navigation rules ---------------------------------------------------------

// Whether the viewer may go to slide `target` from `current`:
//   free: always; backonly: a slide already reached, or the next one once
//   the current slide has played to its end; locked: only on to the next
//   slide, once the current one has played to its end.
// Returns "" when allowed, else the refused rule ("backonly" or "locked").
function tsyMayGo(flow, target, current, reached, finished) {
  if (flow == "backonly") {
    if (reached[target] == true || (target == current + 1 && finished)) {
      return "";
    }
    return "backonly";
  }
  if (flow == "locked") {
    if (target == current || (target == current + 1 && finished)) {
      return "";
    }
    return "locked";
  }
  return "";
}

// ---- Search -------------------------------------------------------------------

// The indexes of the slides whose text (inText) or notes (inNotes) hold
// `word`, compared without case; nothing for a blank word.
function tsySearch(slides, word, inText, inNotes) {
  var out = new Array();
  var w = tsyTrim(word).toLowerCase();
  if (w == "") {
    return out;
  }
  for (var i = 0; i < slides.length; i++) {
    var s = slides[i];
    var hit = (inText && (s.text.toLowerCase().indexOf(w) >= 0 ||
                          s.title.toLowerCase().indexOf(w) >= 0)) ||
              (inNotes && s.notes.toLowerCase().indexOf(w) >= 0);
    if (hit) {
      out.push(i);
    }
  }
  return out;
}

// ---- Addresses ----------------------------------------------------------------

// Whether an address from the presentation may be opened: web and mail
// addresses, and relative paths inside the published folder. No script
// addresses (javascript:, vbscript:, data:), no absolute or parent paths.
function tsySafeAddress(url) {
  var u = tsyTrim(url).toLowerCase();
  if (u == "") {
    return false;
  }
  for (var i = 0; i < u.length; i++) {
    if (u.charCodeAt(i) < 32) {
      return false;
    }
  }
  if (u.indexOf("http://") == 0 || u.indexOf("https://") == 0 || u.indexOf("mailto:") == 0 ||
      u.indexOf("ftp://") == 0) {
    return true;
  }
  if (u.indexOf(":") >= 0 || u.indexOf("\\") >= 0 || u.indexOf("/") == 0 ||
      u.indexOf("..") >= 0) {
    return false;
  }
  return true;
}

// Whether a text is a plain e-mail address (no header or script tricks).
function tsySafeEmail(a) {
  var t = tsyTrim(a);
  if (t == "" || t.indexOf("@") < 1) {
    return false;
  }
  for (var i = 0; i < t.length; i++) {
    var c = t.charAt(i);
    if (t.charCodeAt(i) <= 32 || "<>\"'?&:;,()\\".indexOf(c) >= 0) {
      return false;
    }
  }
  return true;
}

// The quiz rules for a move from slide `current` to `target` (indexes), with
// `done[k]` "attempted" or "passed" for the quizzes the viewer took: a quiz
// that traps holds the viewer until taken ("QMTrap"); a quiz on the way ahead
// (the current slide included, the target not) that asks to be attempted
// ("QMTry") or passed ("QMPass") first stops the move. Returns the rule's
// name and the quiz slide's index; kind "" allows the move.
function tsyQuizRule(slides, current, target, done) {
  var r = new Object();
  r.kind = "";
  r.slide = -1;
  if (current >= 0 && current < slides.length && target != current) {
    var s = slides[current];
    if (s.kind == "quiz" && s.quizTrap && done[current] != "attempted" &&
        done[current] != "passed") {
      r.kind = "QMTrap";
      r.slide = current;
      return r;
    }
  }
  for (var k = Math.max(0, current); k < target && k < slides.length; k++) {
    var q = slides[k];
    if (q.kind == "quiz") {
      if (q.quizAdvance == "afterpassed" && done[k] != "passed") {
        r.kind = "QMPass";
        r.slide = k;
        return r;
      }
      if (q.quizAdvance == "afterattempted" && done[k] != "attempted" && done[k] != "passed") {
        r.kind = "QMTry";
        r.slide = k;
        return r;
      }
    }
  }
  return r;
}

// A title cut to `max` characters with an ellipsis.
// A title as a one-line label holds it: no label of the player shows more
// than a few hundred characters on a line, and a field that holds a whole
// 100 kB title is laid out on every frame it is drawn (the player crawls).
var tsyMostOnALine = 256;
function tsyOneLine(text) {
  return text.length <= tsyMostOnALine ? text : text.substring(0, tsyMostOnALine);
}

function tsyShorten(text, max) {
  if (text.length <= max) {
    return text;
  }
  return text.substring(0, max) + "...";
}

// Seconds as m:ss.
function tsyClock(seconds) {
  var s = Math.floor(seconds);
  if (isNaN(s) || s < 0) {
    s = 0;
  }
  var m = Math.floor(s / 60);
  var r = s % 60;
  return m + ":" + (r < 10 ? "0" : "") + r;
}
