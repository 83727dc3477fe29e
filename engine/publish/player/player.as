// The presentation player (after core.as, which holds its logic, and
// draw.as, its drawing helpers): reads data/playerproperties.xml and
// data/presentation.xml, lays out the stage (sidebar with logo, presenter
// and navigation panels, toolbar, the slide scaled to its area keeping its
// shape) and plays the slide movies.
//
// Each slide movie is loaded into area.slot and its master's movie into
// area.back; the slide calls _parent.tsySlideEvent("start"/"finish"), which
// the clip "area" passes on. A learning-game slide plays its type's game
// movie from the player folder in area.slot, told its slide by the root's
// tsyGameSlide, with the slide's narration movie in the clip "voice"; while
// a game that traps the viewer plays, no other slide is shown. The slides'
// click scripts call the pptHyper
// functions on the root. Addresses are relative to the page. Every text from
// the deck or the template is shown as plain text.
//
// Flash variables: slideWidth, slideHeight (the slide movie's size in
// pixels, default 576 x 432), tsyHold (ticks a finished slide stays, 15 a
// second), tsyView (1 standard, 2 no sidebar, 3 slide only: forces the view),
// colorXML (a colour scheme over the template's).
//
// The player fills the stage the page gives it (the window), the slide
// scaled to its area keeping its shape. In the slide-only view Escape, or a
// click on an edge of the stage, brings the controls back.
Stage.scaleMode = "noScale";
Stage.align = "TL";
var tsySlideStopBeforePlay = false;
var tsyHoldTicks = 15;
if (tsyHold != undefined && Number(tsyHold) > 0) {
  tsyHoldTicks = Number(tsyHold);
}
var tsySlideW = tsyNumber(slideWidth, 576, 16, 4000);
var tsySlideH = tsyNumber(slideHeight, 432, 16, 4000);
var tsyForcedView = tsyNumber(tsyView, 0, 0, 3);

var P = tsyReadTemplate("");
// Nothing but the stage until the template is read.
P.logo = false;
P.info = false;
P.nav = false;
var tsyTemplateText = "";
var D = null;
var tsySlides = new Array();
var tsyTree = new Array();
var tsyEntryOf = new Array();
var tsyCurrent = -1;
var tsyReached = new Array();
var tsyFinished = false;
var tsyWaiting = false;
var tsyPlaying = true;
var tsyWait = 0;
var tsyPending = -1;
var tsyUserMode = 1;
var tsyModeBefore = 0;       // the viewer's view before slide only (0 none)
var tsySlideModeLeft = false;  // the viewer left the current slide's own slide-only view
var tsyTab = "";
var tsyUserOpen = new Array();
var tsyScroll = 0;
var tsySearchHits = null;
var tsySearchWord = "";
var tsySearchText = true;
var tsySearchNotes = true;
var tsyVolume = 100;
var tsyMuted = false;
var tsyMusicId = "";
var tsyMusicTrack = 0;
var tsyMusicPlaying = false;  // a track was started and has not ended
var tsyMusicLoaded = false;   // that track's movie is loaded
var tsyMusicFailures = 0;     // tracks in a row that could not be loaded
var tsyMusicSerial = 0;       // loads of an earlier track or playlist are ignored
var tsyNotesOpen = false;
var tsyMessageTicks = 0;
var tsyTipTicks = -1;
var tsyTipText = "";
var tsyStarted = false;
var tsyLoadedTemplate = false;
var tsyLoadedPresentation = false;
var tsyMessage = "";
var tsyL = new Object();  // the layout
var tsySound = new Sound();

function tsyLog(text) {
  trace("player: " + text);
}

// ---- Drawing helpers ------------------------------------------------------------

// A button clip: face, rollover face and a caption or glyph drawn by `glyph`.
function tsyButton(parent, name, depth, x, y, w, h, caption, action, glyph, face) {
  var C = P.scheme;
  var b = parent.createEmptyMovieClip(name, depth);
  b._x = x;
  b._y = y;
  b.face = face == undefined ? C.buttonFaceColor : face;
  b.paint = function(over) {
    this.clear();
    tsyRect(this, 0, 0, w, h, over ? C.buttonRolloverColor : this.face);
    tsyFrame(this, 0, 0, w, h, C.backgroundColor1accent);
    if (glyph != undefined) {
      glyph(this, w, h, C.buttonTextColor);
    }
  };
  b.paint(false);
  if (caption != undefined && caption != "") {
    tsyLabel(b, "caption", 1, 0, (h - 16) / 2, w, 18, caption, C.buttonTextColor, 10, false,
             "center");
  }
  b.onRollOver = function() {
    this.paint(true);
  };
  b.onRollOut = function() {
    this.paint(false);
  };
  b.onRelease = action;
  return b;
}

function tsyTriangle(mc, x1, y1, x2, y2, x3, y3, colour) {
  mc.beginFill(colour, 100);
  mc.moveTo(x1, y1);
  mc.lineTo(x2, y2);
  mc.lineTo(x3, y3);
  mc.lineTo(x1, y1);
  mc.endFill();
}

function tsyGlyphPrev(mc, w, h, c) {
  tsyRect(mc, w / 2 - 7, h / 2 - 6, 2, 12, c);
  tsyTriangle(mc, w / 2 + 6, h / 2 - 6, w / 2 + 6, h / 2 + 6, w / 2 - 4, h / 2, c);
}
function tsyGlyphNext(mc, w, h, c) {
  tsyRect(mc, w / 2 + 5, h / 2 - 6, 2, 12, c);
  tsyTriangle(mc, w / 2 - 6, h / 2 - 6, w / 2 - 6, h / 2 + 6, w / 2 + 4, h / 2, c);
}
function tsyGlyphPlay(mc, w, h, c) {
  if (tsyPlaying && !tsyWaiting) {
    tsyRect(mc, w / 2 - 5, h / 2 - 6, 3, 12, c);
    tsyRect(mc, w / 2 + 2, h / 2 - 6, 3, 12, c);
  } else {
    tsyTriangle(mc, w / 2 - 4, h / 2 - 6, w / 2 - 4, h / 2 + 6, w / 2 + 6, h / 2, c);
  }
}
function tsyGlyphSound(mc, w, h, c) {
  tsyRect(mc, w / 2 - 7, h / 2 - 3, 4, 6, c);
  tsyTriangle(mc, w / 2 - 4, h / 2, w / 2 + 2, h / 2 - 7, w / 2 + 2, h / 2 + 7, c);
  if (tsyMuted) {
    tsyRect(mc, w / 2 + 4, h / 2 - 1, 6, 2, c);
  } else {
    tsyRect(mc, w / 2 + 4, h / 2 - 4, 2, 8, c);
    tsyRect(mc, w / 2 + 7, h / 2 - 6, 2, 12, c);
  }
}
function tsyGlyphView(mc, w, h, c) {
  tsyFrame(mc, w / 2 - 7, h / 2 - 5, 14, 10, c);
  if (tsyUserMode == 1) {
    tsyRect(mc, w / 2 - 7, h / 2 - 5, 4, 10, c);
  }
}

// ---- Layout -------------------------------------------------------------------

// The view of the current slide: forced, the slide's own, else the viewer's.
function tsyViewMode() {
  if (tsyForcedView > 0) {
    return tsyForcedView;
  }
  if (tsyCurrent >= 0 && tsySlides[tsyCurrent].mode > 0 && !tsySlideModeLeft) {
    return tsySlides[tsyCurrent].mode;
  }
  return tsyUserMode;
}

// Out of the slide-only view (Escape, or a click on an edge): back to the
// view the viewer had before it, else the first other view offered, else the
// standard view; a slide shown alone by its own setting shows the viewer's
// view until the next slide.
function tsyLeaveSlideOnly(how) {
  if (tsyForcedView > 0 || tsyViewMode() != 3) {
    return false;
  }
  var m = tsyModeBefore;
  if (m == 0 || m == 3) {
    m = P.modes[1] ? 1 : P.modes[2] ? 2 : 1;
  }
  if (tsyUserMode == 3) {
    tsyUserMode = m;
  }
  tsySlideModeLeft = tsyCurrent >= 0 && tsySlides[tsyCurrent].mode == 3;
  tsyModeBefore = 0;
  tsyLog("view " + tsyViewMode() + " " + how);
  tsyRedraw();
  return true;
}

// Whether a point of the stage lies on its edge (where a click leaves the
// slide-only view): within 16 pixels of a side.
function tsyOnEdge(x, y) {
  var e = 16;
  return x < e || y < e || x >= tsyL.W - e || y >= tsyL.H - e;
}

function tsyLayout() {
  var W = Stage.width;
  var H = Stage.height;
  if (W == undefined || W <= 0 || H <= 0) {
    W = 576;
    H = 432;
  }
  var L = new Object();
  var mode = tsyViewMode();
  L.mode = mode;
  L.bar = mode != 3 ? 32 : 0;
  L.side = mode == 1 && (P.logo || P.info || P.nav) ? Math.min(200, Math.floor(W * 0.35)) : 0;
  // The slide's area; a locked size keeps the slide at its own size.
  // The tools' strip above the slide's column, when the template has tools.
  L.top = mode != 3 && tsyTools.length > 0 ? 28 : 0;
  var aw = W - L.side;
  var ah = H - L.bar - L.top;
  var k = Math.min(aw / tsySlideW, ah / tsySlideH);
  if (k <= 0) {
    k = 0.01;
  }
  L.k = k;
  L.sw = tsySlideW * k;
  L.sh = tsySlideH * k;
  L.sx = L.side + (aw - L.sw) / 2;
  L.sy = L.top + (ah - L.sh) / 2;
  L.W = W;
  L.H = H;
  var shown = "stage " + W + "x" + H + " view " + mode + " slide " + Math.round(L.sw) + "x" +
      Math.round(L.sh) + " at " + Math.round(L.sx) + "," + Math.round(L.sy);
  if (shown != tsyLayoutShown) {
    tsyLayoutShown = shown;
    tsyLog(shown);
  }
  tsyL = L;
}
var tsyLayoutShown = "";
var tsyTimeBefore = new Array();  // seconds of the slides before each slide
var tsyTimeAll = 0;               // and of them all

// Draws everything again: the layout, colours and texts of the moment.
function tsyRedraw() {
  tsyDrawAllDue = false;
  tsyDrawStage();
  tsyDrawSidebar();
  tsyDrawBar();
  tsyDrawTools();
  tsyDrawOverlay();
}

// The stage alone: the layout, the ground and the slide's place.
function tsyDrawStage() {
  tsyLayout();
  var L = tsyL;
  var C = P.scheme;
  var bg = _root.createEmptyMovieClip("bg", 1);
  tsyRect(bg, 0, 0, L.W, L.H, C.backgroundColorMaster);
  if (C.slideEnableShadow && L.mode != 3) {
    tsyRect(bg, L.sx + 4, L.sy + 4, L.sw, L.sh, 0x000000, 30);
  }
  tsyPlaceSlide();
}

// Nothing but the stage is drawn yet: the next slide draws everything.
var tsyDrawAllDue = true;

function tsyPlaceSlide() {
  var L = tsyL;
  var a = _root.area;
  a._x = L.sx;
  a._y = L.sy;
  a._xscale = L.k * 100;
  a._yscale = L.k * 100;
  var m = _root.createEmptyMovieClip("areaMask", 3);
  tsyRect(m, L.sx, L.sy, L.sw, L.sh, 0xffffff);
  a.setMask(m);
  var cover = _root.createEmptyMovieClip("cover", 4);
  cover._x = L.sx;
  cover._y = L.sy;
  // Web objects: our player cannot show outside pages; a box says where.
  if (tsyCurrent >= 0) {
    var boxes = tsySlides[tsyCurrent].webobjects;
    var k = L.k * 0.8;
    for (var b = 0; b < boxes.length; b++) {
      var bx = cover.createEmptyMovieClip("web" + b, 10 + b);
      var o = boxes[b];
      bx._x = o.x * k;
      bx._y = o.y * k;
      tsyRect(bx, 0, 0, o.w * k, o.h * k, P.scheme.backgroundColor1accent);
      tsyFrame(bx, 0, 0, o.w * k, o.h * k, P.scheme.textColor1);
      tsyLabel(bx, "text", 1, 4, 4, Math.max(10, o.w * k - 8), Math.max(18, o.h * k - 8),
               "Web content: " + o.url, P.scheme.textColor1, 10).wordWrap = true;
    }
  }
  if (tsyMessage != "") {
    tsyRect(cover, 0, 0, L.sw, L.sh, P.scheme.backgroundColor1);
    tsyLabel(cover, "text", 1, 10, L.sh / 2 - 30, L.sw - 20, 60, tsyMessage,
             P.scheme.textColor1, 14, true, "center").wordWrap = true;
  }
}

// ---- The sidebar ---------------------------------------------------------------

function tsyDrawSidebar() {
  var L = tsyL;
  var C = P.scheme;
  var s = _root.createEmptyMovieClip("side", 5);
  _root.logoPanel._visible = false;
  _root.photoPanel._visible = false;
  tsyHideThumbs();
  if (L.side <= 0) {
    return;
  }
  var w = L.side;
  var h = L.H - L.bar;
  tsyRect(s, 0, 0, w, h, C.backgroundColor1);
  if (C.sidebarEnableShade) {
    tsyRect(s, w - 2, 0, 2, h, C.backgroundColor1accent);
  }
  var y = 0;
  _root.logoPanel._visible = P.logo;
  if (P.logo) {
    tsyShowLogo(w - 2);
    y += P.logoHeight;
  }
  if (D != null && D.title != "") {
    tsyRect(s, 0, y, w - 2, 20, C.backgroundColor1accent);
    tsyLabel(s, "title", 11, 4, y + 2, w - 10, 18, D.title, C.textColor1, 11, true);
    y += 20;
  }
  // The presenter panel takes its room only while there is a presenter to show.
  var who = tsyPresenter();
  if (P.info && who != null && who.name != "") {
    tsyDrawPresenter(s, y, w - 2);
    y += 100;
  }
  if (P.nav) {
    tsyDrawNav(s, y, w - 2, h - y);
  }
}

// The presenter of the current slide (its own, else the presentation's).
function tsyPresenter() {
  if (tsyCurrent >= 0) {
    var own = tsySlides[tsyCurrent].presenter;
    if (own != null && own.name != "") {
      return own;
    }
  }
  return D == null ? null : D.presenter;
}

function tsyDrawPresenter(s, y, w) {
  var C = P.scheme;
  var p = s.createEmptyMovieClip("presenter", 20);
  p._y = y;
  tsyGradient(p, 0, 0, w, 100, C.gradColor3a, C.gradColor3b);
  var who = tsyPresenter();
  if (who == null || who.name == "") {
    return;
  }
  var x = 6;
  if (P.photo && who.photo != "" && tsySafeAddress(who.photo)) {
    tsyRect(p, 6, 6, 60, 75, C.backgroundColor1accent);
    tsyShowPhoto(who.photo, 6, y + 6);
    x = 72;
  }
  tsyLabel(p, "name", 3, x, 6, w - x - 4, 18, who.name, C.textColor1, 12, true);
  tsyLabel(p, "job", 4, x, 24, w - x - 4, 32, who.title, C.textColor1, 10).wordWrap = true;
  var bx = x;
  if (P.bio && who.bio != "") {
    tsyButton(p, "bio", 5, bx, 70, 56, 20, P.bioLabel, function() {
      tsyShowBox(tsyPresenter().name, tsyPresenter().bio);
    });
    bx += 60;
  }
  if (P.email && tsySafeEmail(who.email)) {
    tsyButton(p, "email", 6, bx, 70, 56, 20, P.emailLabel, function() {
      var a = tsyPresenter().email;
      tsyLog("mail " + a);
      getURL("mailto:" + a + "?subject=" + escape(P.emailMessage));
    });
  }
  tsyLog("presenter " + who.name + (x > 6 ? " photo " + who.photo : ""));
}

// The logo movie, loaded once into a clip of its own over the sidebar.
var tsyLogoLoaded = false;
function tsyShowLogo(w) {
  var holder = _root.logoPanel;
  holder._visible = true;
  holder.fit = w;
  if (!tsyLogoLoaded) {
    tsyLogoLoaded = true;
    tsyLoad(holder.movie, "player/logopanel.swf", function(mc) {
      tsyFitLogo();
    });
  }
  tsyFitLogo();
}
function tsyFitLogo() {
  var mc = _root.logoPanel.movie;
  if (mc._width > 0 && mc._height > 0) {
    var k = Math.min(_root.logoPanel.fit / (mc._width / mc._xscale * 100),
                     P.logoHeight / (mc._height / mc._yscale * 100));
    k = Math.min(1, k);
    mc._xscale = k * 100;
    mc._yscale = k * 100;
  }
}

// The presenter's photo movie, loaded again only when it changes.
var tsyPhotoFile = "";
function tsyShowPhoto(file, x, y) {
  var holder = _root.photoPanel;
  holder._x = x;
  holder._y = y;
  holder._visible = true;
  if (file == tsyPhotoFile) {
    return;
  }
  tsyPhotoFile = file;
  holder.createEmptyMovieClip("movie", 1);
  tsyLoad(holder.movie, "data/swf/" + file, function(mc) {
    var k = Math.min(60 / mc._width, 75 / mc._height);
    if (k > 0) {
      mc._xscale = k * 100;
      mc._yscale = k * 100;
    }
  });
}

function tsyTabs() {
  if (P.tabs.length == 0) {
    return new Array("outline");
  }
  return P.tabs;
}

function tsyDrawNav(s, y, w, h) {
  var C = P.scheme;
  var n = s.createEmptyMovieClip("nav", 30);
  n._y = y;
  var tabs = tsyTabs();
  if (tsyTab == "") {
    tsyTab = tabs[0];
    for (var d = 0; d < tabs.length; d++) {
      if (tabs[d] == P.defaultTab) {
        tsyTab = tabs[d];
      }
    }
  }
  var edges = tsyTabEdges(n, tabs, w);
  for (var i = 0; i < tabs.length; i++) {
    var t = n.createEmptyMovieClip("tab" + i, 10 + i);
    t._x = edges[i];
    t.id = tabs[i];
    t.w = edges[i + 1] - edges[i];
    t.paint = function(over) {
      this.clear();
      if (this.id == tsyTab) {
        tsyGradient(this, 0, 0, this.w, 22, C.tabActiveColor1, C.tabActiveColor2);
      } else {
        tsyGradient(this, 0, 0, this.w, 22, over ? C.tabRolloverColor : C.gradColor2a,
                    over ? C.tabRolloverColor : C.gradColor2b);
      }
      tsyFrame(this, 0, 0, this.w - 1, 22, C.tabLineColor);
    };
    t.paint(false);
    var title = P.tabTitles[tabs[i]];
    var caption = tsyLabel(t, "caption", 1, 0, 3, t.w, 18, title, C.tabTextColor, edges.size,
                           tabs[i] == tsyTab, "center");
    if (tsyTabsShown != tabs.join(",") + " " + w) {
      tsyLog("tab caption " + tabs[i] + " " + Math.ceil(caption.textWidth) + " of " + t.w);
    }
    t.onRollOver = function() {
      this.paint(true);
    };
    t.onRollOut = function() {
      this.paint(false);
    };
    t.onRelease = function() {
      tsyLog("tab " + this.id);
      tsyTab = this.id;
      tsyScroll = 0;
      tsyDrawSidebar();
    };
  }
  tsyTabsShown = tabs.join(",") + " " + w;
  var c = n.createEmptyMovieClip("content", 50);
  c._y = 22;
  var ch = h - 22;
  tsyRect(c, 0, 0, w, ch, C.backgroundColor1);
  if (tsyTab == "outline") {
    tsyDrawOutline(c, w, ch);
  } else if (tsyTab == "slides") {
    tsyDrawThumbs(c, w, ch);
  } else if (tsyTab == "search") {
    tsyDrawSearch(c, w, ch);
  } else if (tsyTab == "notes") {
    tsyDrawNotes(c, w, ch);
  }
}

// The tabs' left edges and the right end (edges[n]) across the width w, and
// the captions' size (edges.size): each tab as wide as its caption and a
// margin, the room left shared out evenly; captions that do not fit at 10
// points get a smaller size (down to 7), and where even that is too wide each
// tab gets a share of the width in proportion to its caption. Measured once
// for a set of tabs and a width.
var tsyTabsShown = "";
var tsyTabEdgesFor = "";  // the tabs and width the edges below were measured for
var tsyTabEdgesMeasured = null;
function tsyTabEdges(n, tabs, w) {
  if (tsyTabEdgesFor == tabs.join(",") + " " + w) {
    return tsyTabEdgesMeasured;
  }
  var widths = new Array();
  var size = 10;
  var total = 0;
  for (; size >= 7; size--) {
    total = 0;
    for (var i = 0; i < tabs.length; i++) {
      var probe = tsyLabel(n, "measure", 99, 0, 0, 200, 18, P.tabTitles[tabs[i]], 0, size);
      widths[i] = Math.ceil(probe.textWidth) + 8;
      total += widths[i];
    }
    if (total <= w) {
      break;
    }
  }
  n.measure.removeTextField();
  var edges = new Array();
  var x = 0;
  var extra = total <= w ? (w - total) / tabs.length : 0;
  for (var k = 0; k < tabs.length; k++) {
    edges.push(Math.floor(x));
    x += total <= w ? widths[k] + extra : w * widths[k] / total;
  }
  edges.push(w);
  edges.size = Math.max(size, 7);
  tsyTabEdgesFor = tabs.join(",") + " " + w;
  tsyTabEdgesMeasured = edges;
  return edges;
}

// Rows of a list with a scroll bar: `count` rows of `rowH`, `draw(mc, i,
// width)` for each row shown from the scroll position on.
function tsyDrawList(c, w, h, top, count, rowH, draw) {
  var C = P.scheme;
  var fits = Math.max(1, Math.floor((h - top) / rowH));
  var most = Math.max(0, count - fits);
  if (tsyScroll > most) {
    tsyScroll = most;
  }
  if (tsyScroll < 0) {
    tsyScroll = 0;
  }
  var rw = count > fits ? w - 12 : w;
  var list = c.createEmptyMovieClip("list", 20);
  list._y = top;
  for (var i = tsyScroll; i < count && i < tsyScroll + fits; i++) {
    var row = list.createEmptyMovieClip("row" + i, i - tsyScroll + 1);
    row._y = (i - tsyScroll) * rowH;
    draw(row, i, rw, rowH);
  }
  if (count > fits) {
    var sb = c.createEmptyMovieClip("scroll", 30);
    sb._x = w - 12;
    sb._y = top;
    var sh = h - top;
    tsyRect(sb, 0, 0, 12, sh, C.scrollbarBackgroundColor);
    var thumb = Math.max(16, (sh - 24) * fits / count);
    var ty = 12 + (sh - 24 - thumb) * tsyScroll / most;
    tsyRect(sb, 1, ty, 10, thumb, C.scrollbarColor1);
    tsyTriangle(sb, 2, 9, 10, 9, 6, 3, C.scrollbarArrowColor);
    tsyTriangle(sb, 2, sh - 9, 10, sh - 9, 6, sh - 3, C.scrollbarArrowColor);
    sb.onRelease = function() {
      var step = this._ymouse < this._height / 2 ? -fits : fits;
      tsyScroll += step;
      tsyDrawSidebar();
    };
  }
  list.fits = fits;
}

function tsyOutlineRows() {
  var e = tsyCurrent >= 0 ? tsyEntryOf[tsyCurrent] : -1;
  return tsyVisibleEntries(tsyTree, e == undefined ? -1 : e, P.expandMode, tsyUserOpen);
}

function tsyDrawOutline(c, w, h) {
  var C = P.scheme;
  var rows = tsyOutlineRows();
  var rowH = P.wrap ? 34 : 20;
  var currentEntry = tsyCurrent >= 0 ? tsyEntryOf[tsyCurrent] : -1;
  tsyDrawList(c, w, h, 0, rows.length, rowH, function(row, i, rw, rh) {
    var e = rows[i];
    var node = tsyTree[e];
    var slide = tsySlides[node.slide];
    var current = node.slide == tsyCurrent;
    row.paint = function(over) {
      this.clear();
      var colour = current ? C.outlineHighlightColor : over ? C.outlineRolloverColor : C.backgroundColor1;
      if (current && C.outlineEnableShade) {
        tsyGradient(this, 0, 0, rw, rh, C.outlineHighlightColor, C.backgroundColor1);
        tsyRect(this, 0, 0, rw, rh - 4, C.outlineHighlightColor);
      } else {
        tsyRect(this, 0, 0, rw, rh, colour);
      }
      tsyRect(this, 0, rh - 1, rw, 1, C.outlineSeperatorColor);
    };
    row.paint(false);
    var x = 4 + node.depth * 12;
    if (node.children > 0) {
      var open = tsyIsOpen(tsyTree, e, currentEntry, P.expandMode, tsyUserOpen);
      var icon = row.createEmptyMovieClip("icon", 5);
      icon._x = x;
      icon._y = 4;
      if (open) {
        tsyTriangle(icon, 0, 3, 10, 3, 5, 9, C.outlineIconColor);
      } else {
        tsyTriangle(icon, 2, 0, 2, 10, 8, 5, C.outlineIconColor);
      }
      icon.entry = e;
      icon.isOpen = open;
      icon.onRelease = function() {
        if (!tsyMayToggle(tsyTree, this.entry, currentEntry, P.lockMode, tsyReached)) {
          tsyLog("level locked " + (tsyTree[this.entry].slide + 1));
          return;
        }
        tsyUserOpen[this.entry] = !this.isOpen;
        tsyDrawSidebar();
      };
    }
    x += 14;
    var title = tsyOneLine(slide.title);
    var shown = P.wrap ? tsyShorten(title, P.wrapMax) : title;
    if (P.slideNumbers) {
      shown = (node.slide + 1) + ". " + shown;
    }
    var colour = tsyReached[node.slide] == true && !current ? C.outlineTouchColor : C.textColor1;
    var tf = tsyLabel(row, "title", 6, x, 2, rw - x - 2, rh - 2, shown, colour, 11, current);
    if (P.wrap) {
      tf.wordWrap = true;
      tf.multiline = true;
    }
    if (current) {
      tsyLog("shown " + tf.text);
    }
    row.slide = node.slide;
    row.fullTitle = title;
    row.onRollOver = function() {
      this.paint(true);
      if (P.tooltips && !P.wrap) {
        tsyTipText = this.fullTitle;
        tsyTipTicks = Math.ceil(P.tooltipDelay / 66);
      }
    };
    row.onRollOut = function() {
      this.paint(false);
      tsyHideTip();
    };
    row.onRelease = function() {
      tsyHideTip();
      tsyLog("outline " + (this.slide + 1));
      tsyUserGo(this.slide);
    };
  });
}

// The clip of slide s's thumbnail, loaded the first time.
function tsyThumb(s) {
  var name = "t" + s;
  var holder = _root.thumbs[name];
  if (holder == undefined) {
    holder = _root.thumbs.createEmptyMovieClip(name, s + 1);
    holder.createEmptyMovieClip("movie", 1);
    if (tsySafeAddress(tsySlides[s].id)) {
      tsyLoad(holder.movie, "data/swf/tb" + tsySlides[s].id + ".swf");
    }
  }
  return holder;
}

function tsyHideThumbs() {
  for (var k in _root.thumbs) {
    _root.thumbs[k]._visible = false;
  }
}

function tsyDrawThumbs(c, w, h) {
  var C = P.scheme;
  var shown = new Array();
  for (var i = 0; i < tsySlides.length; i++) {
    if (!tsySlides[i].hidden) {
      shown.push(i);
    }
  }
  var tw = Math.min(140, w - 24);
  var th = Math.round(tw * 105 / 140);
  tsyDrawList(c, w, h, 0, shown.length, th + 22, function(row, i, rw, rh) {
    var s = shown[i];
    var current = s == tsyCurrent;
    tsyRect(row, 0, 0, rw, rh, current ? C.outlineHighlightColor : C.backgroundColor1);
    tsyRect(row, (rw - tw) / 2 - 1, 3, tw + 2, th + 2, C.outlineSeperatorColor);
    // The thumbnail movies stay loaded in clips of their own over the rows.
    var pt = new Object();
    pt.x = (rw - tw) / 2;
    pt.y = 4;
    row.localToGlobal(pt);
    var holder = tsyThumb(s);
    holder._x = pt.x;
    holder._y = pt.y;
    holder._xscale = tw / 140 * 100;
    holder._yscale = th / 105 * 100;
    holder._visible = true;
    var caption = (P.slideNumbers ? (s + 1) + ". " : "") + tsyOneLine(tsySlides[s].title);
    tsyLabel(row, "caption", 3, 4, th + 5, rw - 8, 16, caption, C.textColor1, 10, current, "center");
    row.slide = s;
    row.onRelease = function() {
      tsyLog("thumbnail " + (this.slide + 1));
      tsyUserGo(this.slide);
    };
  });
}

function tsyDrawSearch(c, w, h) {
  var C = P.scheme;
  tsyLabel(c, "for", 1, 4, 4, w - 8, 16, P.searchFor, C.textColor1, 10);
  c.createTextField("word", 2, 4, 22, w - 8, 18);
  var f = c.word;
  f.type = "input";
  f.border = true;
  f.borderColor = C.backgroundColor1accent;
  f.background = true;
  f.backgroundColor = 0xffffff;
  var fmt = new TextFormat();
  fmt.font = tsyFace;
  fmt.size = 11;
  fmt.color = 0x000000;
  f.setNewTextFormat(fmt);
  f.text = tsySearchWord;
  f.onChanged = function(tf) {
    tsySearchWord = tf.text;
  };
  tsyLabel(c, "in", 3, 4, 44, w - 8, 16, P.searchIn, C.textColor1, 10);
  tsyCheck(c, "inText", 4, 4, 62, w - 8, P.searchSlideText, tsySearchText, function(on) {
    tsySearchText = on;
  });
  tsyCheck(c, "inNotes", 5, 4, 80, w - 8, P.searchSlideNotes, tsySearchNotes, function(on) {
    tsySearchNotes = on;
  });
  tsyButton(c, "go", 6, 4, 100, 70, 20, P.searchSubmit, function() {
    tsyRunSearch(tsySearchWord);
  });
  tsyButton(c, "reset", 7, 80, 100, 70, 20, P.searchReset, function() {
    tsySearchWord = "";
    tsySearchHits = null;
    tsyScroll = 0;
    tsyDrawSidebar();
  });
  if (tsySearchHits == null) {
    return;
  }
  tsyLabel(c, "results", 8, 4, 124, w - 8, 16, P.searchResults + " (" + tsySearchHits.length + ")",
           C.textColor1, 10, true);
  var hits = tsySearchHits;
  tsyDrawList(c, w, h, 142, hits.length, 20, function(row, i, rw, rh) {
    var s = hits[i];
    tsyRect(row, 0, 0, rw, rh, s == tsyCurrent ? C.outlineHighlightColor : C.backgroundColor1);
    tsyRect(row, 0, rh - 1, rw, 1, C.outlineSeperatorColor);
    tsyLabel(row, "title", 2, 4, 2, rw - 8, 18, (s + 1) + ". " + tsyOneLine(tsySlides[s].title), C.textColor1,
             11);
    row.slide = s;
    row.onRelease = function() {
      tsyLog("result " + (this.slide + 1));
      tsyUserGo(this.slide);
    };
  });
}

function tsyRunSearch(word) {
  tsySearchWord = word;
  tsySearchHits = tsySearch(tsySlides, word, tsySearchText, tsySearchNotes);
  var list = "";
  for (var i = 0; i < tsySearchHits.length; i++) {
    list += " " + (tsySearchHits[i] + 1);
  }
  tsyLog("search " + tsySearchHits.length + list);
  tsyScroll = 0;
  tsyDrawSidebar();
}

function tsyCheck(parent, name, depth, x, y, w, caption, on, changed) {
  var C = P.scheme;
  var b = parent.createEmptyMovieClip(name, depth);
  b._x = x;
  b._y = y;
  b.on = on;
  b.paint = function() {
    this.clear();
    tsyRect(this, 0, 2, 12, 12, 0xffffff);
    tsyFrame(this, 0, 2, 12, 12, C.backgroundColor1accent);
    if (this.on) {
      tsyRect(this, 3, 5, 6, 6, C.textColor1);
    }
  };
  b.paint();
  tsyLabel(b, "caption", 1, 16, 0, w - 16, 16, caption, C.textColor1, 10);
  b.onRelease = function() {
    this.on = !this.on;
    this.paint();
    changed(this.on);
  };
}

function tsyDrawNotes(c, w, h) {
  var C = P.scheme;
  var text = tsyCurrent >= 0 ? tsySlides[tsyCurrent].notes : "";
  var tf = tsyLabel(c, "notes", 1, 4, 4, w - 8, h - 8, text, C.textColor1, 11);
  tf.wordWrap = true;
  tf.multiline = true;
  tf.mouseWheelEnabled = true;
  tsyLog("notes " + tf.text);
}

// ---- The toolbar ---------------------------------------------------------------

var tsyCounter = "";
function tsyDrawBar() {
  var L = tsyL;
  var C = P.scheme;
  var b = _root.createEmptyMovieClip("bar", 6);
  if (L.bar <= 0) {
    return;
  }
  b._y = L.H - L.bar;
  tsyGradient(b, 0, 0, L.W, L.bar, C.gradColor1a, C.gradColor1b);
  tsyRect(b, 0, 0, L.W, 1, C.backgroundColor1accent);
  var x = 4;
  if (P.playControl) {
    tsyButton(b, "prev", 1, 4, 4, 26, 24, "", function() {
      tsyLog("previous");
      tsyUserGo(tsyCurrent - 1);
    }, tsyGlyphPrev);
    tsyButton(b, "play", 2, 34, 4, 26, 24, "", function() {
      tsyTogglePlay();
    }, tsyGlyphPlay);
    tsyButton(b, "next", 3, 64, 4, 26, 24, "", function() {
      tsyLog("next");
      tsyUserGo(tsyCurrent + 1);
    }, tsyGlyphNext, tsyWaiting ? C.waitforuserHighlightColor : undefined);
    x = 96;
  }
  var right = L.W - 4;
  right -= 96;
  var counter = "";
  if (tsySlides.length > 0 && tsyCurrent >= 0) {
    counter = P.textSlide + " " + (tsyCurrent + 1) + " " + P.textOf + " " + tsySlides.length;
  }
  tsyLabel(b, "counter", 4, right, 8, 96, 18, counter, C.seekbarTextColor, 11, false, "right");
  if (counter != tsyCounter) {
    tsyCounter = counter;
    tsyLog("counter " + counter);
  }
  if (P.audioControl) {
    right -= 50;
    var v = b.createEmptyMovieClip("volume", 5);
    v._x = right;
    v._y = 12;
    tsyRect(v, 0, 0, 44, 8, C.seekbarBackgroundColor);
    tsyRect(v, 0, 0, 44 * (tsyMuted ? 0 : tsyVolume) / 100, 8, C.seekbarBarColor);
    v.onRelease = function() {
      tsySetVolume(Math.round(Math.max(0, Math.min(44, this._xmouse)) * 100 / 44));
    };
    right -= 30;
    tsyButton(b, "mute", 6, right, 4, 26, 24, "", function() {
      tsyMuted = !tsyMuted;
      tsyLog(tsyMuted ? "mute" : "unmute");
      tsyApplyVolume();
      tsyDrawBar();
    }, tsyGlyphSound);
  }
  if (P.notesButton) {
    right -= 64;
    tsyButton(b, "notes", 7, right, 4, 60, 24, P.notesLabel, function() {
      tsyNotesOpen = !tsyNotesOpen;
      tsyLog(tsyNotesOpen ? "notes open" : "notes closed");
      tsyDrawOverlay();
    });
  }
  if (P.references && D != null && D.references.length > 0) {
    right -= 84;
    tsyButton(b, "references", 8, right, 4, 80, 24, P.referencesLabel, function() {
      tsyShowReferences();
    });
  }
  var offered = 0;
  for (var m = 1; m <= 3; m++) {
    if (P.modes[m]) {
      offered++;
    }
  }
  if (offered > 1 && tsyForcedView == 0) {
    right -= 30;
    tsyButton(b, "view", 9, right, 4, 26, 24, "", function() {
      tsyNextMode();
    }, tsyGlyphView);
  }
  if (P.seekbar) {
    var sw = right - 8 - x;
    if (sw > 20) {
      var s = b.createEmptyMovieClip("seek", 10);
      s._x = x;
      s._y = 6;
      s.w = sw;
      s.onRelease = function() {
        if (!P.seekAllowed) {
          return;
        }
        tsySeek(Math.max(0, Math.min(1, this._xmouse / this.w)));
      };
      tsyLabel(b, "status", 11, x, 16, sw / 2, 16, "", C.seekbarTextColor, 10);
      tsyLabel(b, "time", 12, x + sw / 2, 16, sw / 2, 16, "", C.seekbarTextColor, 10, false, "right");
    }
  }
  tsyUpdateBar();
}

// The seek bar, status and times of the moment.
function tsyUpdateBar() {
  var b = _root.bar;
  var C = P.scheme;
  var slot = _root.area.slot;
  var now = 0;
  var total = 0;
  if (tsyCurrent >= 0) {
    var rate = tsySlides[tsyCurrent].framerate;
    total = slot._totalframes > 1 ? slot._totalframes / rate : tsySlides[tsyCurrent].time;
    now = slot._currentframe > 0 ? slot._currentframe / rate : 0;
    if (tsyFinished) {
      now = total;
    }
  }
  if (b.seek != undefined) {
    var s = b.seek;
    s.clear();
    tsyRect(s, 0, 0, s.w, 8, C.seekbarBackgroundColor);
    var f = total > 0 ? Math.min(1, now / total) : 0;
    tsyRect(s, 0, 0, s.w * f, 8, C.seekbarBarColor);
  }
  var status = tsyWaiting ? P.textClick : tsyPlaying ? P.textPlaying : P.textPaused;
  if (tsyEnded) {
    status = P.textComplete;
  }
  if (b.status != undefined && b.status.text != status) {
    b.status.text = status;
  }
  if (P.presentationTime) {
    now += tsyCurrent >= 0 ? tsyTimeBefore[tsyCurrent] : 0;
    total = tsyTimeAll;
  }
  var t = tsyClock(now) + " / " + tsyClock(total);
  if (b.time != undefined && b.time.text != t) {
    b.time.text = t;
  }
}

function tsyNextMode() {
  var m = tsyUserMode;
  for (var k = 0; k < 3; k++) {
    m = m % 3 + 1;
    if (P.modes[m]) {
      break;
    }
  }
  if (m == 3 && tsyUserMode != 3) {
    tsyModeBefore = tsyUserMode;
  }
  tsyUserMode = m;
  tsyLog("view " + m);
  tsyRedraw();
  if (tsyViewMode() == 3) {
    tsyShowBox("Slide only", "Press Esc, or click an edge of the window, to show the controls again.");
  }
}

// ---- Overlays: notes, messages, references, tooltips ---------------------------------

var tsyBoxTitle = "";
var tsyBoxBody = "";
var tsyRefsOpen = false;

function tsyDrawOverlay() {
  var L = tsyL;
  var C = P.scheme;
  var o = _root.createEmptyMovieClip("over", 19);
  // The notes over the slide's foot: as high as their text, at most a quarter
  // of the slide (longer notes scroll with the wheel); none without notes.
  if (tsyNotesOpen && tsyCurrent >= 0 && tsyTrim(tsySlides[tsyCurrent].notes) != "") {
    var n = o.createEmptyMovieClip("notes", 1);
    var tf = tsyLabel(n, "text", 2, 6, 4, L.sw - 12, 20, tsySlides[tsyCurrent].notes, C.ttTextColor, 11);
    tf.wordWrap = true;
    tf.multiline = true;
    tf.mouseWheelEnabled = true;
    var nh = Math.max(24, Math.min(Math.ceil(tf.textHeight) + 12, Math.floor(L.sh / 4)));
    tf._height = nh - 8;
    n._x = L.sx;
    n._y = L.sy + L.sh - nh;
    tsyRect(n, 0, 0, L.sw, nh, C.ttBgColor, 92);
    tsyFrame(n, 0, 0, L.sw, nh, C.ttBorderColor);
    tsyLog("notes overlay " + nh + " of " + Math.round(L.sh));
  }
  if (tsyBoxTitle != "" || tsyBoxBody != "") {
    var bw = Math.min(300, L.sw - 20);
    var bx = o.createEmptyMovieClip("box", 2);
    bx._x = L.sx + (L.sw - bw) / 2;
    bx._y = L.sy + L.sh / 2 - 60;
    tsyRect(bx, 0, 0, bw, 120, C.ttBgColor);
    tsyFrame(bx, 0, 0, bw, 120, C.ttBorderColor);
    tsyLabel(bx, "title", 1, 8, 6, bw - 16, 18, tsyBoxTitle, C.ttTextColor, 12, true);
    var body = tsyLabel(bx, "body", 2, 8, 26, bw - 16, 90, tsyBoxBody, C.ttTextColor, 11);
    body.wordWrap = true;
    body.multiline = true;
    bx.onRelease = function() {
      tsyBoxTitle = "";
      tsyBoxBody = "";
      tsyDrawOverlay();
    };
  }
  if (tsyRefsOpen && D != null) {
    var rw = Math.min(320, L.sw - 20);
    var refs = D.references;
    var rh = 30 + refs.length * 20 + 30;
    var r = o.createEmptyMovieClip("refs", 3);
    r._x = L.sx + (L.sw - rw) / 2;
    r._y = L.sy + Math.max(4, (L.sh - rh) / 2);
    tsyRect(r, 0, 0, rw, rh, C.backgroundColor1);
    tsyFrame(r, 0, 0, rw, rh, C.backgroundColor1accent);
    tsyLabel(r, "title", 1, 8, 6, rw - 16, 18, P.referencesTitle, C.textColor1, 12, true);
    for (var i = 0; i < refs.length; i++) {
      var row = r.createEmptyMovieClip("doc" + i, 10 + i);
      row._x = 8;
      row._y = 30 + i * 20;
      tsyRect(row, 0, 0, rw - 16, 19, C.backgroundColor1);
      tsyLabel(row, "title", 1, 2, 1, rw - 20, 18, refs[i].title, C.outlineTouchColor, 11);
      row.doc = refs[i];
      row.onRelease = function() {
        tsyOpenReference(this.doc);
      };
    }
    tsyButton(r, "close", 5, rw - 68, rh - 26, 60, 20, "OK", function() {
      tsyRefsOpen = false;
      tsyDrawOverlay();
    });
  }
  tsyDrawTool(o);
  var tip = _root.createEmptyMovieClip("tip", 20);
  tip._visible = false;
}

function tsyShowBox(title, body) {
  tsyLog("message " + title);
  tsyBoxTitle = title;
  tsyBoxBody = body;
  tsyMessageTicks = 60;
  tsyDrawOverlay();
}

function tsyShowReferences() {
  tsyRefsOpen = !tsyRefsOpen;
  tsyLog("references " + (D == null ? 0 : D.references.length));
  tsyDrawOverlay();
}

function tsyOpenReference(doc) {
  var address = doc.data;
  if (doc.type == "file") {
    address = "data/downloads/" + doc.data;
  }
  if (!tsySafeAddress(address)) {
    tsyLog("refused address " + address);
    return;
  }
  tsyLog("open " + address);
  getURL(address, "_blank");
}

function tsyShowTip() {
  var t = _root.tip;
  t.clear();
  var C = P.scheme;
  var tf = tsyLabel(t, "text", 1, 3, 1, 10, 18, tsyTipText, C.ttTextColor, 10);
  tf.autoSize = "left";
  var w = Math.min(tf._width + 6, tsyL.W - 4);
  tsyRect(t, 0, 0, w, 20, C.ttBgColor);
  tsyFrame(t, 0, 0, w, 20, C.ttBorderColor);
  t._x = Math.min(_root._xmouse + 8, tsyL.W - w - 2);
  t._y = _root._ymouse + 16;
  t._visible = true;
  tsyLog("tooltip " + tsyTipText);
}

function tsyHideTip() {
  tsyTipTicks = -1;
  _root.tip._visible = false;
}

// ---- Loading movies -------------------------------------------------------------

// Loads `url` into `mc`; `done(mc)` once it is there; `failed()` when it
// cannot be loaded.
function tsyLoad(mc, url, done, failed) {
  var loader = new MovieClipLoader();
  var l = new Object();
  l.onLoadInit = function(target) {
    if (done != undefined) {
      done(target);
    }
  };
  l.onLoadError = function(target, why) {
    tsyLog("cannot load " + url);
    if (failed != undefined) {
      failed();
    }
  };
  loader.addListener(l);
  loader.loadClip(url, mc);
}

// ---- Playback -------------------------------------------------------------------

var tsyEnded = false;
var tsyBack = "";
var tsyLoadSerial = 0;
var tsyGameInSlot = false;
var tsySlotLoading = 0;

// The viewer asks for slide `i`: refused by the flow rule with its notice.
function tsyUserGo(i) {
  if (i < 0 || i >= tsySlides.length) {
    tsyLog("no slide " + (i + 1));
    return;
  }
  if (tsyCurrent >= 0 && i != tsyCurrent && tsySlides[tsyCurrent].kind == "game" &&
      tsySlides[tsyCurrent].trap && !tsyFinished) {
    tsyLog("refused " + (i + 1) + " game");
    tsyShowBox("Learning game", "Finish the learning game to go on.");
    return;
  }
  var quiz = tsyQuizRule(tsySlides, tsyCurrent, i, tsyQuizDone);
  if (quiz.kind != "") {
    tsyLog("refused " + (i + 1) + " " + quiz.kind + " " + (quiz.slide + 1));
    tsyShowBox(P.flowText[quiz.kind + "Title"],
               P.flowText[quiz.kind + "Body"].split("%slidenumber%").join(String(quiz.slide + 1)));
    return;
  }
  var refused = tsyMayGo(P.flow, i, tsyCurrent, tsyReached, tsyFinished);
  if (refused != "") {
    tsyLog("refused " + (i + 1) + " " + refused);
    tsyShowBox(P.flowText[refused + "Title"], P.flowText[refused + "Body"]);
    return;
  }
  tsyGo(i);
}

function tsyGo(i) {
  if (i < 0 || i >= tsySlides.length) {
    tsyLog("no slide " + (i + 1));
    return;
  }
  var before = tsyViewMode();
  tsyWait = 0;
  tsySlideModeLeft = false;
  tsyCurrent = i;
  tsyReached[i] = true;
  tsyRememberSlide(i);
  tsyFinished = false;
  tsyWaiting = false;
  tsyEnded = false;
  tsyPlaying = true;
  tsyMessage = "";
  var slide = tsySlides[i];
  var a = _root.area;
  if (slide.back != tsyBack) {
    tsyBack = slide.back;
    if (slide.back == "" || !tsySafeAddress(slide.back)) {
      a.back.unloadMovie();
    } else {
      tsyLoad(a.back, "data/swf/" + slide.back);
    }
  }
  tsyLog("slide " + (i + 1) + " " + slide.file);
  tsyLoadSerial++;
  var serial = tsyLoadSerial;
  _root.voice.track.unloadMovie();
  // A game or a quiz, and whatever follows one, gets a fresh clip, so nothing
  // of theirs is left in the next slide's; not while a load into the clip is on
  // its way (the new movie replaces that one, and a game movie plays once).
  if ((slide.kind == "game" || tsyIsQuizMovie(slide) || tsyGameInSlot) && tsySlotLoading == 0) {
    a.createEmptyMovieClip("slot", 2);
  }
  tsyGameInSlot = slide.kind == "game" || tsyIsQuizMovie(slide);
  if (slide.kind == "quiz" && !tsyIsQuizMovie(slide)) {
    tsyMessage = "Quiz: " + slide.title;
    tsyLog("placeholder " + slide.kind + " " + (i + 1));
  } else if (slide.webobjects.length > 0) {
    tsyLog("placeholder webobject " + (i + 1) + " " + slide.webobjects[0].url);
  }
  if (slide.kind == "game") {
    tsyPlayGame(i, serial);
  } else if (tsyIsQuizMovie(slide)) {
    tsyPlayQuiz(i, serial);
  } else if (slide.file == "" || !tsySafeAddress(slide.file)) {
    a.slot.unloadMovie();
    if (tsyMessage == "") {
      tsyMessage = "This slide could not be shown.";
    }
    tsyNoMovie(serial);
  } else {
    tsyLoadSlot("data/swf/" + slide.file, serial, function() {
      if (serial != tsyLoadSerial) {
        return;
      }
      tsyMessage = "This slide could not be shown.";
      tsyPlaceSlide();
      tsyNoMovie(serial);
    });
  }
  tsyStartObjects(i);
  tsyMusicFor(slide);
  if (tsyDrawAllDue || before != tsyViewMode()) {
    tsyRedraw();
  } else {
    tsyPlaceSlide();
    tsyDrawSidebar();
    tsyDrawBar();
    tsyDrawOverlay();
  }
  tsyKeepInView();
  fscommand("tsySlide", String(i + 1));
}

// A learning game: the movie of its type from the player folder in the
// slide's place, told the slide by tsyGameSlide; the slide's own movie, which
// carries only its narration, in a clip of its own. A game of an unknown
// type, or whose movie cannot be loaded, is passed.
function tsyPlayGame(i, serial) {
  var slide = tsySlides[i];
  var a = _root.area;
  if (slide.file != "" && tsySafeAddress(slide.file)) {
    tsyLog("narration " + slide.file);
    tsyLoad(_root.voice.track, "data/swf/" + slide.file);
  }
  var movie = tsyGameMovie(slide.gameType);
  if (movie == "") {
    tsyLog("game of unknown type " + slide.gameType + " on slide " + (i + 1) + " passed");
    a.slot.unloadMovie();
    tsyPassSlide();
    return;
  }
  _root.tsyGameSlide = slide.id;
  tsyLog("game " + movie + " " + (i + 1));
  tsyLoadSlot("player/" + movie, serial, function() {
    if (serial == tsyLoadSerial) {
      tsyPassSlide();
    }
  });
}

// A quiz slide whose quiz movie the entry names: the quiz plays in the
// slide's place, the slide's own movie (its narration) in a clip of its own.
// The quiz movie tells its result through _parent.tsyQuizResult(passed[, score]) and
// ends with _parent.tsySlideEvent("finish"); a quiz movie that cannot be
// loaded leaves the quiz's notice and the slide ends after its time.
var tsyQuizDone = new Array();
function tsyIsQuizMovie(slide) {
  return slide.kind == "quiz" && slide.quizFile != "" && tsySafeAddress(slide.quizFile);
}

function tsyPlayQuiz(i, serial) {
  var slide = tsySlides[i];
  if (slide.file != "" && tsySafeAddress(slide.file)) {
    tsyLog("narration " + slide.file);
    tsyLoad(_root.voice.track, "data/swf/" + slide.file);
  }
  tsyLog("quiz " + slide.quizFile + " " + (i + 1));
  tsyLoadSlot(slide.quizFile, serial, function() {
    if (serial != tsyLoadSerial) {
      return;
    }
    tsyMessage = "Quiz: " + slide.title;
    tsyPlaceSlide();
    tsyNoMovie(serial);
  });
}

// The result goes on to the page (fscommand "tsyQuizResult": the slide, passed
// or failed, and the score in percent when the quiz gives one), for the LMS.
function tsyQuizResult(passed, score) {
  if (tsyCurrent < 0 || tsySlides[tsyCurrent].kind != "quiz") {
    return;
  }
  var ok = passed == true || String(passed).toLowerCase() == "true";
  tsyQuizDone[tsyCurrent] = ok ? "passed" : "attempted";
  tsyLog("quiz " + (tsyCurrent + 1) + " " + (ok ? "passed" : "attempted"));
  var points = Number(score);
  var scored = score != undefined && String(score) != "" && !isNaN(points) && points >= 0 &&
      points <= 100;
  fscommand("tsyQuizResult", (tsyCurrent + 1) + " " + (ok ? "passed" : "failed") +
      (scored ? " " + points : ""));
  // A viewer waiting on a quiz now passed goes on as from any finished slide.
  if (tsyFinished && tsyWaiting && !tsySlides[tsyCurrent].wait &&
      tsyQuizRule(tsySlides, tsyCurrent, tsyCurrent + 1, tsyQuizDone).kind == "") {
    tsyWaiting = false;
    tsyAdvance();
  }
}

// Flash movies inserted on the slide: each in a clip of its own over the
// slide, its drawing fitted to its box, loaded once the slide has played its
// trigger time (ticks, 15 a second, counted from the slide's start while it
// plays).
var tsyObjectsDue = new Array();
var tsySlideTicks = 0;
var tsySlideStarted = false;
function tsyStartObjects(i) {
  _root.area.createEmptyMovieClip("objects", 3);
  tsySlideTicks = 0;
  tsySlideStarted = false;
  tsyObjectsDue = new Array();
  var list = tsySlides[i].flashobjects;
  for (var n = 0; n < list.length; n++) {
    if (list[n].file != "" && tsySafeAddress(list[n].file)) {
      list[n].n = n;
      tsyObjectsDue.push(list[n]);
    } else {
      tsyLog("refused flash movie " + list[n].file);
    }
  }
  tsyObjectsTick();
}

function tsyObjectsTick() {
  var left = new Array();
  for (var k = 0; k < tsyObjectsDue.length; k++) {
    var o = tsyObjectsDue[k];
    if (tsySlideTicks >= Math.round(o.at * 15)) {
      tsyShowObject(o);
    } else {
      left.push(o);
    }
  }
  tsyObjectsDue = left;
}

function tsyShowObject(o) {
  var holder = _root.area.objects.createEmptyMovieClip("fm" + o.n, o.n + 1);
  holder._x = o.x * 0.8;
  holder._y = o.y * 0.8;
  var mc = holder.createEmptyMovieClip("movie", 1);
  tsyLog("flash movie " + o.file + " " + (tsyCurrent + 1));
  tsyLoad(mc, "data/swf/" + o.file, function(target) {
    if (o.w > 0 && o.h > 0 && target._width > 0 && target._height > 0) {
      target._width = o.w * 0.8;
      target._height = o.h * 0.8;
    }
  });
}

// Loads a slide's movie into the slide's clip; tsySlotLoading holds the
// serial of the load on its way (0: none).
function tsyLoadSlot(url, serial, failed) {
  tsySlotLoading = serial;
  tsyLoad(_root.area.slot, url, function(mc) {
    if (tsySlotLoading == serial) {
      tsySlotLoading = 0;
    }
  }, function() {
    if (tsySlotLoading == serial) {
      tsySlotLoading = 0;
    }
    failed();
  });
}

// A slide that cannot play: it starts and finishes at the next tick.
function tsyPassSlide() {
  tsySlideEvent("start");
  tsyPending = -2;
  tsyWait = 1;
}

// A slide without a movie: it counts as started and ends after its time.
function tsyNoMovie(serial) {
  tsySlideEvent("start");
  tsyPending = -2;
  tsyWait = Math.max(1, Math.round(tsySlides[tsyCurrent].time * 15));
}

function tsyKeepInView() {
  if (!P.autoscroll || tsyTab != "outline" || _root.side.nav == undefined) {
    return;
  }
  var rows = tsyOutlineRows();
  var fits = _root.side.nav.content.list.fits;
  for (var k = 0; k < rows.length; k++) {
    if (tsyTree[rows[k]].slide == tsyCurrent) {
      if (k < tsyScroll || k >= tsyScroll + fits) {
        tsyScroll = Math.max(0, k - Math.floor(fits / 2));
        tsyDrawSidebar();
      }
    }
  }
}

function tsySlideEvent(name) {
  tsyLog(name + " " + (tsyCurrent + 1));
  if (name == "start") {
    tsySlideStarted = true;
    if (!tsyStarted) {
      tsyStarted = true;
      fscommand("tsyFirstSlide", String(getTimer()));
    }
    return;
  }
  if (name != "finish" || tsyFinished) {
    return;
  }
  tsyFinished = true;
  // The slide movie's own frame, so a check can hold its timing to frames.
  tsyLog("frame " + _root.area.slot._currentframe + " ended " + (tsyCurrent + 1));
  fscommand("tsySlideFinished", String(tsyCurrent + 1));
  if (tsySlides[tsyCurrent].kind == "quiz" && tsyQuizDone[tsyCurrent] != "passed") {
    tsyQuizDone[tsyCurrent] = "attempted";
  }
  // A quiz the viewer must still pass holds the presentation on its slide.
  if (tsySlides[tsyCurrent].wait ||
      tsyQuizRule(tsySlides, tsyCurrent, tsyCurrent + 1, tsyQuizDone).kind != "") {
    tsyWaiting = true;
    tsyLog("wait " + (tsyCurrent + 1));
    fscommand("tsyWaiting", String(tsyCurrent + 1));
    tsyDrawBar();
    return;
  }
  tsyAdvance();
}

// On from a finished slide: the next, the first again when looping, or the end.
function tsyAdvance() {
  if (tsyCurrent + 1 < tsySlides.length) {
    tsyPending = tsyCurrent + 1;
    tsyWait = tsyHoldTicks;
  } else if (P.loop && tsySlides.length > 0) {
    tsyPending = 0;
    tsyWait = tsyHoldTicks;
  } else {
    tsyEnded = true;
    tsyLog("end");
    fscommand("tsyPresentationEnd", String(tsySlides.length));
    tsyUpdateBar();
  }
}

function tsyTogglePlay() {
  if (tsyWaiting) {
    tsyLog("next");
    tsyUserGo(tsyCurrent + 1);
    return;
  }
  var slot = _root.area.slot;
  if (tsyPlaying) {
    tsyPlaying = false;
    if (typeof slot.playerStop == "function") {
      slot.playerStop();
    } else {
      slot.stop();
    }
    tsyLog("pause " + slot._currentframe);
  } else {
    tsyPlaying = true;
    if (typeof slot.playerSeek == "function") {
      slot.playerSeek(slot._currentframe, true);
    } else {
      slot.play();
    }
    tsyLog("play " + slot._currentframe);
  }
  tsyDrawBar();
}

function tsySeek(fraction) {
  var slot = _root.area.slot;
  if (tsyCurrent < 0 || !(slot._totalframes > 1)) {
    return;
  }
  var frame = Math.max(1, Math.min(slot._totalframes - 1, Math.round(fraction * slot._totalframes)));
  tsyLog("seek " + frame);
  if (typeof slot.playerSeek == "function") {
    slot.playerSeek(frame, tsyPlaying);
  } else if (tsyPlaying) {
    slot.gotoAndPlay(frame);
  } else {
    slot.gotoAndStop(frame);
  }
  tsyFinished = false;
  tsyWaiting = false;
  tsyWait = 0;
  tsyUpdateBar();
}

function tsySetVolume(v) {
  tsyVolume = v;
  tsyMuted = false;
  tsyLog("volume " + v);
  tsyApplyVolume();
  tsyDrawBar();
}

function tsyApplyVolume() {
  tsySound.setVolume(tsyMuted ? 0 : tsyVolume);
}

// ---- Music under the slides ---------------------------------------------------------

function tsyMusicFor(slide) {
  var id = slide.playlist;
  if (id == tsyMusicId) {
    return;
  }
  var holder = _root.music;
  holder.track.unloadMovie();
  tsyMusicId = id;
  tsyMusicTrack = 0;
  tsyMusicPlaying = false;
  tsyMusicFailures = 0;
  tsyMusicSerial++;
  if (D == null || D.playlists["p" + id] == undefined || id == "-1" || id == "") {
    return;
  }
  tsyPlayTrack();
}

function tsyPlayTrack() {
  var list = D.playlists["p" + tsyMusicId];
  if (list == undefined || list.tracks.length == 0) {
    return;
  }
  if (tsyMusicTrack >= list.tracks.length) {
    // A looping playlist whose every track failed to load stops trying.
    if (!list.loop || tsyMusicFailures >= list.tracks.length) {
      tsyLog("playlist " + tsyMusicId + " end");
      return;
    }
    tsyMusicTrack = 0;
    tsyMusicFailures = 0;
  }
  var file = list.tracks[tsyMusicTrack];
  if (!tsySafeAddress(file)) {
    tsyMusicFailures++;
    tsyMusicTrack++;
    tsyPlayTrack();
    return;
  }
  tsyLog("playlist " + tsyMusicId + " track " + file);
  tsyMusicPlaying = true;
  tsyMusicLoaded = false;
  var serial = ++tsyMusicSerial;
  tsyLoad(_root.music.track, "data/swf/" + file, function(mc) {
    if (serial != tsyMusicSerial) {
      return;
    }
    tsyMusicLoaded = true;
    tsyMusicFailures = 0;
    new Sound(mc).setVolume(list.volume);
  }, function() {
    if (serial == tsyMusicSerial) {
      tsyMusicFailures++;
      tsyMusicEnd();
    }
  });
}

// The track playing came to its end (its finish call, or its last frames
// reached): the next one plays. Only once per track.
function tsyMusicEnd() {
  if (!tsyMusicPlaying) {
    return;
  }
  tsyMusicPlaying = false;
  tsyMusicTrack++;
  tsyPlayTrack();
}

// A track movie's finish call does not always reach the music clip (in
// Ruffle a loaded version-5 movie's calls to it get lost), so its frames are
// watched too: a track that stands at its last frames has ended.
function tsyWatchMusic() {
  var t = _root.music.track;
  if (tsyMusicPlaying && tsyMusicLoaded && t._totalframes > 1 &&
      t._currentframe >= t._totalframes - 1) {
    tsyMusicEnd();
  }
}

// ---- Ticks ----------------------------------------------------------------------

function tsyTick() {
  tsyWatchMusic();
  if (tsySlideStarted && tsyPlaying && !tsyFinished) {
    tsySlideTicks++;
    if (tsyObjectsDue.length > 0) {
      tsyObjectsTick();
    }
  }
  if (tsyWait > 0) {
    tsyWait = tsyWait - 1;
    if (tsyWait == 0) {
      if (tsyPending == -2) {
        tsySlideEvent("finish");
      } else {
        tsyGo(tsyPending);
      }
    }
  }
  if (tsyTipTicks > 0) {
    tsyTipTicks--;
    if (tsyTipTicks == 0) {
      tsyShowTip();
    }
  }
  if (tsyMessageTicks > 0) {
    tsyMessageTicks--;
    if (tsyMessageTicks == 0 && tsyBoxTitle != "") {
      tsyBoxTitle = "";
      tsyBoxBody = "";
      tsyDrawOverlay();
    }
  }
  tsyUpdateBar();
}

// ---- The slides' calls ------------------------------------------------------------------

function pptHyperGotoNextSlide() {
  tsyLog("next");
  tsyUserGo(tsyCurrent + 1);
}
function pptHyperGotoPreviousSlide() {
  tsyLog("previous");
  tsyUserGo(tsyCurrent - 1);
}
function pptHyperGotoFirstSlide() {
  tsyLog("first");
  tsyUserGo(0);
}
function pptHyperGotoLastSlide() {
  tsyLog("last");
  tsyUserGo(tsySlides.length - 1);
}
function pptHyperGotoSlide(id) {
  tsyLog("go to " + id);
  for (var k = 0; k < tsySlides.length; k++) {
    if (tsySlides[k].id == String(id)) {
      tsyUserGo(k);
      return;
    }
  }
  tsyLog("no slide " + id);
}
function pptHyperUrl(address) {
  if (!tsySafeAddress(address)) {
    tsyLog("refused address " + address);
    return;
  }
  tsyLog("url " + address);
  getURL(address, "_blank");
}
function pptHyperMailto(address) {
  if (!tsySafeEmail(address)) {
    tsyLog("refused mailto " + address);
    return;
  }
  tsyLog("mailto " + address);
  getURL("mailto:" + address);
}
function pptHyperMediaObject(name) {
  tsyLog("media " + name);
}

// ---- Keys -----------------------------------------------------------------------

var tsyKeys = new Object();
tsyKeys.onKeyDown = function() {
  var code = Key.getCode();
  // A tool's window or the resume prompt takes Enter and Escape, and holds
  // the other keys back.
  if (tsyToolOpen != null || tsyResumeAsked >= 0) {
    if (code == 13) {
      tsySubmitTool();
    } else if (code == 27) {
      tsyCancelTool();
    }
    return;
  }
  if (code == 27 && tsyLeaveSlideOnly("key")) {
    return;
  }
  // Enter in the search box (the search tab's one field) searches, as its button does.
  if (code == 13 && tsyTab == "search" && Selection.getFocus() != null) {
    tsyRunSearch(tsySearchWord);
    return;
  }
  if (!P.keys || Selection.getFocus() != null) {
    return;
  }
  if (code == 39 || code == 34) {
    tsyLog("key next");
    tsyUserGo(tsyCurrent + 1);
  } else if (code == 37 || code == 33) {
    tsyLog("key previous");
    tsyUserGo(tsyCurrent - 1);
  } else if (code == 32) {
    tsyTogglePlay();
  } else if (code == 36) {
    tsyLog("key first");
    tsyUserGo(0);
  } else if (code == 35) {
    tsyLog("key last");
    tsyUserGo(tsySlides.length - 1);
  }
};
Key.addListener(tsyKeys);

var tsyWheel = new Object();
tsyWheel.onMouseDown = function() {
  if (tsyViewMode() == 3 && tsyOnEdge(_root._xmouse, _root._ymouse)) {
    tsyLeaveSlideOnly("edge");
  }
};
tsyWheel.onMouseWheel = function(delta) {
  if (_root._xmouse < tsyL.side && (tsyTab == "outline" || tsyTab == "slides" || tsyTab == "search")) {
    tsyScroll -= delta > 0 ? 3 : -3;
    tsyDrawSidebar();
  }
};
Mouse.addListener(tsyWheel);

var tsyResize = new Object();
tsyResize.onResize = function() {
  tsyRedraw();
};
Stage.addListener(tsyResize);

// ---- The colour preview -------------------------------------------------------------

// The template's colours, then the ones the host gave (flash variable or
// plxSetVariable "colorXML"), on every element drawn again.
function tsyReColorize() {
  P.scheme = tsyDefaultScheme();
  tsyApplyScheme(P.scheme, tsyTemplateText);
  if (_root.colorXML != undefined && _root.colorXML != "") {
    tsyApplyScheme(P.scheme, String(_root.colorXML));
  }
  tsyLog("colours " + P.scheme.backgroundColor1.toString(16));
  tsyRedraw();
}

if (flash.external.ExternalInterface.available) {
  flash.external.ExternalInterface.addCallback("plxSetVariable", null, function(name, value) {
    _root[String(name)] = value;
    tsyLog("variable " + name);
  });
  flash.external.ExternalInterface.addCallback("plxGetVariable", null, function(name) {
    var v = _root[String(name)];
    return v == undefined ? "" : String(v);
  });
  flash.external.ExternalInterface.addCallback("plxCallLabel", null, function(label) {
    tsyLog("label " + label);
    if (String(label) == "ReColorize") {
      tsyReColorize();
    }
  });
  tsyLog("host callbacks");
}

// ---- Start ------------------------------------------------------------------------

_root.createEmptyMovieClip("area", 2);
_root.area.createEmptyMovieClip("back", 1);
_root.area.createEmptyMovieClip("slot", 2);
_root.area.tsySlideStopBeforePlay = false;
_root.area.tsySlideEvent = function(name) {
  tsySlideEvent(name);
};
_root.area.tsyQuizResult = function(passed, score) {
  tsyQuizResult(passed, score);
};
_root.createEmptyMovieClip("logoPanel", 10);
_root.logoPanel.createEmptyMovieClip("movie", 1);
_root.createEmptyMovieClip("photoPanel", 11);
_root.createEmptyMovieClip("thumbs", 12);
// A game slide's narration: heard, not seen; its events are not the slide's.
_root.createEmptyMovieClip("voice", 8);
_root.voice._visible = false;
_root.voice.createEmptyMovieClip("track", 1);
_root.voice.tsySlideStopBeforePlay = false;
_root.voice.tsySlideEvent = function(name) {
  tsyLog("narration " + name);
};
_root.createEmptyMovieClip("music", 9);
_root.music._visible = false;  // heard, not seen
_root.music.createEmptyMovieClip("track", 1);
_root.music.tsySlideStopBeforePlay = false;
_root.music.tsySlideEvent = function(name) {
  if (name == "finish") {
    tsyMusicEnd();
  }
};
// Until the documents are read only the stage's ground shows (the panels
// would be drawn with the defaults and again with the template).
tsyDrawStage();

function tsyBothLoaded() {
  if (!tsyLoadedTemplate || !tsyLoadedPresentation) {
    return;
  }
  tsyUserMode = P.defaultMode;
  tsyNotesOpen = P.notesOpen;
  var startsAlone = P.defaultMode == 3 && tsyForcedView == 0;
  if (_root.colorXML != undefined && _root.colorXML != "") {
    tsyApplyScheme(P.scheme, String(_root.colorXML));
  }
  tsyApplyVolume();
  if (D == null) {
    tsyRedraw();
    return;
  }
  tsyLog(tsySlides.length + " slides");
  if (tsySlides.length == 0) {
    tsyMessage = "This presentation has no slides.";
    tsyRedraw();
    return;
  }
  // The first slide draws everything once (or, when the resume prompt waits
  // for the viewer, the prompt does).
  if (!tsyOfferResume()) {
    tsyGo(0);
  } else if (tsyDrawAllDue) {
    tsyRedraw();
  }
  if (startsAlone) {
    tsyShowBox("Slide only", "Press Esc, or click an edge of the window, to show the controls again.");
  }
}

var tsyTemplateDoc = new XML();
tsyTemplateDoc.onData = function(text) {
  if (text == undefined) {
    tsyLog("no data/playerproperties.xml: defaults");
  } else {
    tsyTemplateText = String(text);
    P = tsyReadTemplate(tsyTemplateText);
    tsyReadTools(tsyTemplateText);
    tsyLog("template " + P.tabs.join(","));
  }
  tsyLoadedTemplate = true;
  tsyBothLoaded();
};
tsyTemplateDoc.load("data/playerproperties.xml");

var tsyDoc = new XML();
tsyDoc.ignoreWhite = true;
// The raw text first: a document cut short (no closing Presentation) is
// damaged, however much of it a lenient parser would take.
tsyDoc.onData = function(text) {
  if (text == undefined) {
    this.onLoad(false);
    return;
  }
  if (String(text).indexOf("</Presentation>") < 0) {
    tsyLog("data/presentation.xml is cut short");
    this.onLoad(false);
    return;
  }
  this.parseXML(String(text));
  this.loaded = true;
  this.onLoad(true);
};
tsyDoc.onLoad = function(ok) {
  // A document that is not well-formed counts as unreadable (status 0: parsed).
  if (ok && (tsyDoc.status == undefined || tsyDoc.status == 0)) {
    D = tsyReadPresentation(tsyDoc);
  } else if (ok) {
    tsyLog("data/presentation.xml is not well-formed (" + tsyDoc.status + ")");
  }
  if (D == null) {
    tsyLog("cannot read data/presentation.xml");
    tsyMessage = "The presentation could not be loaded (data/presentation.xml is missing or damaged).";
  } else {
    tsySlides = D.slides;
    tsyTree = tsyBuildOutline(tsySlides);
    var entries = new Array();
    for (var e = 0; e < tsyTree.length; e++) {
      tsyEntryOf[tsyTree[e].slide] = e;
      entries.push((tsyTree[e].slide + 1) + "/" + tsyTree[e].depth);
    }
    // The outline as slide/depth pairs; hidden slides have no entry.
    tsyLog("entries" + (entries.length > 0 ? " " + entries.join(" ") : ""));
    // The slides' times before each slide and in all, for the presentation's clock.
    tsyTimeBefore = new Array();
    tsyTimeAll = 0;
    for (var s = 0; s < tsySlides.length; s++) {
      tsyTimeBefore.push(tsyTimeAll);
      tsyTimeAll += tsySlides[s].time;
    }
  }
  tsyLoadedPresentation = true;
  tsyBothLoaded();
};
tsyDoc.load("data/presentation.xml");
