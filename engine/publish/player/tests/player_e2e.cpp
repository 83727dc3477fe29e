// The player in Ruffle: published folders made by hand, played from their
// folder as the page plays them; judged by pixels at named points of the
// 576 x 432 stage and by the player's trace lines. Built twice, one browser
// each: group 1 (the player's logic alone in a test movie, panels, colours,
// stage and bad input) and group 2 (navigation: toolbar, keys, flow rules,
// per-slide modes, search).
//
// The logic movie is core.as with small fixtures: it traces "ok <name>" or
// "FAIL <name>: <got>" for each check (outline tree from levels, expand and
// lock rules of its levels, navigation rules, search, safe addresses, the
// template and colour readers with bad input).
//
// The stage in the standard view: a sidebar 200 wide at the left (logo 37
// high, the deck's title 20, the presenter panel 100 while there is a
// presenter to show, then the navigation panel: tabs 22 high, each as wide as
// its caption and a share of the rest, rows of 20), a toolbar 32 high at the
// bottom (previous, play and next buttons at x 4, 34 and 64, 26 wide; the
// seek bar from x 96), the slide in the rest, keeping its shape.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <tuple>

#include "engine/publish/player/player_movie.h"
#include "engine/publish/player/tests/site.h"
#include "platform/base/paths.h"
#include "tests/e2e/harness.h"

namespace tsy::player_tests {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

struct Case {
  int group = 1;
  std::string name;
  TestDeck deck;
  std::string templ;
  std::string presentation;
  e2e::Movie movie;
  std::function<void(const fs::path&)> prepare = {};  // more files in the folder
};

std::vector<Case>& Cases() {
  static std::vector<Case> cases;
  return cases;
}
std::vector<e2e::Result>& Results() {
  static std::vector<e2e::Result> results;
  return results;
}
std::string& Why() {
  static std::string why;
  return why;
}

e2e::Result& Logic() {
  static e2e::Result logic;
  return logic;
}

const char* const kChecks = R"AS(
var failures = 0;
function check(name, got, want) {
  if (String(got) == String(want)) {
    trace("ok " + name);
  } else {
    failures++;
    trace("FAIL " + name + ": got [" + got + "] want [" + want + "]");
  }
}
function slide(title, level, hidden, text, notes) {
  var s = new Object();
  s.title = title; s.level = level; s.hidden = hidden; s.text = text; s.notes = notes;
  return s;
}
function entries(tree, list) {
  var out = new Array();
  for (var i = 0; i < list.length; i++) { out.push(tree[list[i]].slide + 1); }
  return out.join(",");
}

// Outline tree: levels 0 1 1 2 0 (slide 4 hidden), a jump of two levels.
var deck = new Array(slide("A", 0, false, "alpha", ""), slide("B", 1, false, "beta", "zebra crossing"),
  slide("C", 1, false, "gamma", ""), slide("D", 2, true, "", ""), slide("E", 0, false, "Zebra", ""),
  slide("F", 3, false, "", ""));
var tree = tsyBuildOutline(deck);
var depths = new Array();
var parents = new Array();
for (var i = 0; i < tree.length; i++) { depths.push(tree[i].depth); parents.push(tree[i].parent); }
check("outline skips hidden", entries(tree, new Array(0,1,2,3,4)), "1,2,3,5,6");
check("outline depths", depths.join(","), "0,1,1,0,1");
check("outline parents", parents.join(","), "-1,0,0,-1,3");
check("outline children", tree[0].children + "," + tree[3].children, "2,1");
var none = new Array();
check("expandon closed before", entries(tree, tsyVisibleEntries(tree, -1, "expandon", none)), "1,5");
check("expandon opens on heading", entries(tree, tsyVisibleEntries(tree, 0, "expandon", none)), "1,2,3,5");
check("expandin closed on heading", entries(tree, tsyVisibleEntries(tree, 0, "expandin", none)), "1,5");
check("expandin open inside", entries(tree, tsyVisibleEntries(tree, 1, "expandin", none)), "1,2,3,5");
check("free stays closed", entries(tree, tsyVisibleEntries(tree, 1, "free", none)), "1,5");
var open = new Array();
open[3] = true;
check("viewer opens a level", entries(tree, tsyVisibleEntries(tree, 0, "free", open)), "1,5,6");
var reached = new Array();
check("lockin refuses outside", tsyMayToggle(tree, 3, 0, "lockin", reached), false);
check("lockin allows inside", tsyMayToggle(tree, 3, 4, "lockin", reached), true);
check("lockon refuses unreached", tsyMayToggle(tree, 3, 0, "lockon", reached), false);
reached[4] = true;
check("lockon allows reached", tsyMayToggle(tree, 3, 0, "lockon", reached), true);
check("free toggles", tsyMayToggle(tree, 3, 0, "free", new Array()), true);

// Navigation rules.
var seen = new Array();
seen[0] = true; seen[1] = true;
check("free goes anywhere", tsyMayGo("free", 5, 0, seen, false), "");
check("backonly refuses ahead", tsyMayGo("backonly", 3, 1, seen, false), "backonly");
check("backonly allows seen", tsyMayGo("backonly", 0, 1, seen, false), "");
check("backonly next before end", tsyMayGo("backonly", 2, 1, seen, false), "backonly");
check("backonly next after end", tsyMayGo("backonly", 2, 1, seen, true), "");
seen[3] = true;
check("backonly ahead once seen", tsyMayGo("backonly", 3, 1, seen, false), "");
check("locked refuses back", tsyMayGo("locked", 0, 1, seen, true), "locked");
check("locked next after end", tsyMayGo("locked", 2, 1, seen, true), "");

// Quiz rules: slide 2 asks to be attempted, slide 4 passed, slide 5 traps.
function quiz(advance, trap) {
  var q = new Object();
  q.kind = "quiz"; q.quizAdvance = advance; q.quizTrap = trap;
  return q;
}
var plain = new Object();
plain.kind = "slide";
var quizzes = new Array(plain, quiz("afterattempted", false), plain, quiz("afterpassed", false),
  quiz("advanceatwill", true), plain);
var taken = new Array();
function rule(from, to) { var r = tsyQuizRule(quizzes, from, to, taken); return r.kind + " " + r.slide; }
check("quiz before it", rule(0, 1), " -1");
check("quiz untried stops the way past", rule(0, 3), "QMTry 1");
check("quiz untried stops next", rule(1, 2), "QMTry 1");
check("quiz untried lets back", rule(1, 0), " -1");
taken[1] = "attempted";
check("quiz attempted lets on", rule(1, 2), " -1");
check("quiz to pass stops", rule(2, 5), "QMPass 3");
taken[3] = "attempted";
check("quiz attempted is not passed", rule(3, 4), "QMPass 3");
taken[3] = "passed";
check("quiz passed lets on", rule(3, 4), " -1");
check("quiz trap holds back too", rule(4, 0), "QMTrap 4");
taken[4] = "attempted";
check("quiz trap taken lets go", rule(4, 5), " -1");
// Search.
check("search text", tsySearch(deck, "zebra", true, false).join(","), "4");
check("search notes", tsySearch(deck, "ZEBRA", false, true).join(","), "1");
check("search both", tsySearch(deck, " zebra ", true, true).join(","), "1,4");
check("search blank", tsySearch(deck, "  ", true, true).length, 0);

// Addresses.
check("web address", tsySafeAddress("https://example.com/a?b=c"), true);
check("file in folder", tsySafeAddress("data/downloads/a.pdf"), true);
check("script address", tsySafeAddress(" JavaScript:alert(1)"), false);
check("data address", tsySafeAddress("data:text/html,x"), false);
check("parent path", tsySafeAddress("../x.swf"), false);
check("absolute path", tsySafeAddress("/etc/passwd"), false);
check("mail", tsySafeEmail("ann@example.com"), true);
check("mail with header", tsySafeEmail("a@b.c?bcc=x"), false);

// The movie of each game type.
check("game movie choices", tsyGameMovie("Choices"), "multiplechoice.swf");
check("game movie any case", tsyGameMovie(" word QUIZ "), "wordquiz.swf");
check("game movie sequence", tsyGameMovie("Sequence"), "sequence.swf");
check("game movie unknown", tsyGameMovie("Quiz"), "");
check("game movie none", tsyGameMovie(""), "");

// Colours and the template.
check("colour", tsyColour("0x00FF80", 1), 0x00ff80);
check("bad colour", tsyColour("red", 7), 7);
check("short colour", tsyColour("0x12345", 7), 7);
var c = tsyDefaultScheme();
tsyApplyScheme(c, "<colorscheme><backgroundColor1>0x102030</backgroundColor1><textColor1>blue</textColor1><slideEnableShadow>FALSE</slideEnableShadow></colorscheme>");
check("scheme colour", c.backgroundColor1, 0x102030);
check("scheme keeps default", c.textColor1, 0x686868);
check("scheme flag", c.slideEnableShadow, false);
var p = tsyReadTemplate("");
check("no template: tabs", p.tabs.join(","), "outline,slides,search,notes");
check("no template: panels", p.logo + "," + p.info + "," + p.nav, "true,false,true");
check("no template: flow", p.flow, "free");
p = tsyReadTemplate("<playerproperties><builtins><outlinepanel><enabled>true</enabled><expandmode>BOGUS</expandmode><lockmode>LockIn</lockmode><tabs><tab><title><![CDATA[<b>Find</b>]]></title><id>search</id></tab><tab><title><![CDATA[x]]></title><id>Outline</id></tab><defaulttab>search</defaulttab></tabs></outlinepanel><flowcontrol><mode>BackOnly</mode></flowcontrol><displaymodes><defaultmode>9</defaultmode><mode1>False</mode1></displaymodes><playerbar><messages><slideslide>Folie</slideslide></messages></playerbar></builtins></playerproperties>");
check("template tabs", p.tabs.join(","), "search");
check("tab title as written", p.tabTitles.search, "<b>Find</b>");
check("unknown expand mode", p.expandMode, "expandon");
check("lock mode", p.lockMode, "lockin");
check("flow mixed case", p.flow, "backonly");
check("default mode out of range", p.defaultMode, 3);
check("mode1 not offered", p.modes[1], false);
check("text", p.textSlide, "Folie");
check("absent text default", p.textOf, "of");
p = tsyReadTemplate("<outlinepanel><enabled>true</enabled><expandmode>free</expandmode><tabs></tabs></outlinepanel>");
check("no tabs", p.tabs.length, 0);
p = tsyReadTemplate("<playerproperties><builtins><outlinepanel><enabled>false</enabled><expandmode>free</expandmode><tabs></tabs>");
check("section not closed: defaults", p.nav + "," + p.tabs.length, "true,4");
trace("done " + failures);
fscommand("done", String(failures));
)AS";

e2e::Movie LogicMovie() {
  const auto core = plx::ReadFileBytes(
      (fs::path(PLX_SOURCE_DIR) / "engine" / "publish" / "player" / "core.as").string());
  if (!core) throw std::runtime_error("no core.as");
  player::MovieLayout options;
  options.frames = {{{*core, kChecks}, ""}};
  const fs::path movie = fs::path(e2e::ScratchDir()) / "logic.swf";
  const std::string why = player::WritePlayerMovie(movie, options);
  if (!why.empty()) throw std::runtime_error(why);
  e2e::Movie m;
  m.swfPath = movie.string();
  m.runSeconds = 10;
  m.finishOn = "done";
  return m;
}

int Index(const std::string& name) {
  for (size_t i = 0; i < Cases().size(); ++i)
    if (Cases()[i].name == name) return static_cast<int>(i);
  return -1;
}

// Times of screenshots and clicks count from the first slide's start. Cases
// that wait for the player's own lines end when it said the last of them, with
// one generous deadline for a busy machine.
constexpr double kDeadline = 120;
// Named points of the standard view with logo, title and presenter panel.
constexpr int kPrevX = 17, kPlayX = 47, kNextX = 77, kBarY = 416;
constexpr int kContentTop = 79;       // the navigation panel's rows start here (no presenter)
constexpr int kPresenterPanel = 100;  // a presenter's panel moves them down so much
int RowY(int row, bool presenter = false) {
  return kContentTop + (presenter ? kPresenterPanel : 0) + 10 + 20 * row;
}
// The middle of the tab of a tab set's default captions (Outline, Thumbnails,
// Search, Notes).
int TabX(int tab, int tabs) { return static_cast<int>((tab + 0.5) * 198 / tabs); }
constexpr int kTabY = 68;

class PlayerInRuffle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!e2e::Available(&Why())) return;
    std::vector<e2e::Movie> movies;
    if (PLX_PLAYER_GROUP == 1) movies.push_back(LogicMovie());
    for (Case& c : Cases()) {
      const fs::path dir = fs::path(e2e::ScratchDir()) / c.name;
      MakeSite(dir, c.deck, c.templ, c.presentation);
      if (c.prepare) c.prepare(dir);
      e2e::Movie m = c.movie;
      m.swfPath = (dir / "player" / "player.swf").string();
      m.siteRoot = dir.string();
      m.flashVars = "tsyHold=3" + (c.movie.flashVars.empty() ? "" : "&" + c.movie.flashVars);
      // Times count from the first slide's start ("-": from the first frame).
      m.startOn = c.movie.startOn == "-" ? "" : "tsyFirstSlide";
      movies.push_back(m);
    }
    Results() = e2e::Run(movies);
    if (PLX_PLAYER_GROUP == 1) {
      Logic() = Results().front();
      Results().erase(Results().begin());
    }
    if (std::getenv("PLX_PLAYER_TRACES"))
      for (size_t i = 0; i < Results().size(); ++i) {
        std::cerr << "== " << Cases()[i].name << " " << Results()[i].error << "\n";
        for (const auto& t : Results()[i].traces) std::cerr << t << "\n";
        for (const auto& t : Results()[i].log) std::cerr << "log: " << t << "\n";
        for (const auto& t : Results()[i].screenshots) std::cerr << "shot: " << t << "\n";
      }
  }
  void SetUp() override {
    if (!Why().empty()) GTEST_SKIP() << Why();
  }
  static const e2e::Result& R(const std::string& name) {
    const int i = Index(name);
    if (i < 0) throw std::runtime_error("no case " + name);
    return Results().at(static_cast<size_t>(i));
  }
  // The colour at (x, y) of screenshot `shot` is `rgb`.
  static void ExpectColour(const e2e::Result& r, size_t shot, int x, int y, unsigned rgb,
                           const std::string& what) {
    ASSERT_GT(r.screenshots.size(), shot) << what;
    const e2e::Rgba p = e2e::PixelAt(r.screenshots[shot], x, y);
    const e2e::Rgba want{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                         static_cast<uint8_t>(rgb), 255};
    EXPECT_TRUE(e2e::Near(p, want, 10))
        << what << " at " << x << "," << y << ": " << int(p.r) << "," << int(p.g) << "," << int(p.b)
        << " want " << std::hex << rgb << " (" << r.screenshots[shot] << ")";
  }
  // The position of the first trace equal to `line` (traces.size() when none).
  static size_t At(const e2e::Result& r, const std::string& line, size_t from = 0) {
    for (size_t i = from; i < r.traces.size(); ++i)
      if (r.traces[i] == line) return i;
    return r.traces.size();
  }
};

TestDeck Deck(int count, double seconds) {
  const unsigned colours[] = {0xc00000, 0x00c000, 0x0000c0, 0xc0c000, 0x00c0c0};
  const char* const titles[] = {"One", "Two", "Three", "Four", "Five"};
  TestDeck d;
  for (int i = 0; i < count; ++i)
    d.slides.push_back({.title = titles[i % 5], .colour = colours[i % 5], .seconds = seconds});
  return d;
}

// A scheme whose elements differ enough to be told apart by one pixel.
const char* const kScheme =
    "<colorscheme subversion=\"test\"><enabled>true</enabled><schemename>test</schemename>"
    "<backgroundColorMaster>0x203040</backgroundColorMaster>"
    "<backgroundColor1>0xe0f0d0</backgroundColor1>"
    "<backgroundColor1accent>0x808080</backgroundColor1accent>"
    "<slideEnableShadow>false</slideEnableShadow>"
    "<seekbarBarColor>0xff00ff</seekbarBarColor>"
    "<seekbarBackgroundColor>0x00ffff</seekbarBackgroundColor>"
    "<buttonFaceColor>0xa0a0ff</buttonFaceColor>"
    "<outlineEnableShade>false</outlineEnableShade>"
    "<outlineHighlightColor>0xffa000</outlineHighlightColor>"
    "<tabActiveColor1>0xc0d0f0</tabActiveColor1><tabActiveColor2>0xc0d0f0</tabActiveColor2>"
    "<gradColor1a>0x405060</gradColor1a><gradColor1b>0x405060</gradColor1b>"
    "<gradColor2a>0x909090</gradColor2a><gradColor2b>0x909090</gradColor2b>"
    "<gradColor3a>0xf0e0c0</gradColor3a><gradColor3b>0xf0e0c0</gradColor3b>"
    "<htmlBgColor>0x6c6c6c</htmlBgColor></colorscheme>";

// The tools' items of the template: exit, send link and bookmark on, with
// texts of their own; and the resume prompt on.
const char* const kTools =
    "<modules>"
    "<item><enabled>true</enabled><id> 6000 </id><title>Close Window</title>"
    "<author> Tessaly </author><authorlink> x </authorlink><file>mod_exit.swf</file>"
    "<labeltext>Leave</labeltext><messages><title>Leave now?</title>"
    "<introtext>Ends the <b>show</b></introtext><bodytext>Really.</bodytext>"
    "<btncancel>Stay</btncancel><btnsubmit>Go</btnsubmit></messages></item>\r\n"
    "<item><id> 5000 </id><enabled>true</enabled><title>Send Link</title>"
    "<author> Tessaly </author><authorlink> x </authorlink><file>mod_forward.swf</file>"
    "<labeltext>Share</labeltext><messages><title>Share it</title><introtext>By mail</introtext>"
    "<forwardpresentation>Whole show</forwardpresentation><forwardslide>This slide</forwardslide>"
    "<btncancel>No</btncancel><btnsubmit>Send</btnsubmit><thankyou>Sent.</thankyou>"
    "<emailfooter>x</emailfooter></messages></item>\r\n"
    "<item><id> 4000 </id><enabled>true</enabled><title>Bookmark</title>"
    "<author> Tessaly </author><authorlink> x </authorlink><file>mod_bookmark.swf</file>"
    "<labeltext>Mark</labeltext><messages><title>Mark it</title><introtext>Come back</introtext>"
    "<radio1text>Whole show</radio1text><radio2text>This slide</radio2text>"
    "<btncancel>No</btncancel><btnsubmit>Keep</btnsubmit><thankyou>Kept.</thankyou>"
    "</messages></item>\r\n"
    "</modules>";
const char* const kResume =
    "<resume><UseSharedObj>true</UseSharedObj><UseSuspendData>true</UseSuspendData><messages>"
    "<Title><![CDATA[Welcome back]]></Title><Body><![CDATA[Go on where you were?]]></Body>"
    "</messages></resume>";
// The tools' buttons right-aligned above the slide (exit, send link,
// bookmark) and the windows' buttons on the standard 576 x 432 stage.
constexpr int kExitX = 360, kSendLinkX = 444, kBookmarkX = 528, kToolY = 14;
constexpr int kSubmitX = 412, kCancelX = 500;

const char* const kMarkupTitle = "<b>Bold</b> \"quoted\" 'single' javascript:alert(1) &amp;";

const bool kRegistered = [] {
  {  // Panels and tabs of a template in its own colours.
    Case c;
    c.name = "panels";
    c.deck = Deck(3, 3);
    c.deck.slides[0].title = kMarkupTitle;
    c.deck.presenterName = "Ann Lee";
    c.deck.presenterTitle = "Engineer";
    c.deck.presenterPhoto = "photo.swf";
    c.deck.movies = {{"photo.swf", 0x00a0a0}};
    c.templ = TemplateWith({{"<colorscheme", kScheme},
                            {"<tabs>",
                             "<tabs><tab><title><![CDATA[Contents]]></title><id>outline</id></tab>"
                             "<tab><title><![CDATA[Find]]></title><id>search</id></tab>"
                             "<tab><title><![CDATA[Notes]]></title><id>notes</id></tab>"
                             "<defaulttab>outline</defaulttab></tabs>"}});
    // The picture a third into slide 1, held there, once the logo and the
    // presenter's photo (movies of their own) are in.
    c.deck.slides[0].holdAt = 30;
    c.movie.screenshotsOn = {
        {"slide held at frame 30", 0, {"module: logopanel", "movie photo.swf shown"}}};
    c.movie.waitFor = {"player: host callbacks", "player: presenter Ann Lee photo photo.swf"};
    c.movie.runSeconds = kDeadline;
    if (c.group == PLX_PLAYER_GROUP) Cases().push_back(c);
  }
  {  // Texts in the scripts a deck may use: the title, the outline and the
     // notes in the panels as in the slides.
    Case c;
    c.name = "scripts";
    c.deck = Deck(3, 3);
    c.deck.title = "会議の概要";
    c.deck.slides[0].title = "図形と表";
    c.deck.slides[1].title = "アニメーション";
    c.deck.slides[2].title = "Ελληνικά και кириллица";
    c.deck.slides[0].notes = "聴衆を歓迎します";
    c.deck.slides[0].holdAt = 30;
    c.templ = TemplateWith({{"<colorscheme", kScheme}});
    // The outline, then the notes tab.
    c.movie.screenshotsOn = {{"slide held at frame 30"}, {"player: notes 聴衆を歓迎します", 0.3}};
    c.movie.clicks = {{0.3, TabX(3, 4), kTabY, "", "slide held at frame 30"}};
    c.movie.runSeconds = kDeadline;
    if (c.group == PLX_PLAYER_GROUP) Cases().push_back(c);
  }
  {  // No panel enabled: no sidebar; the slide takes the width.
    Case c;
    c.name = "bare";
    c.deck = Deck(1, 3);
    c.templ = TemplateWith({{"<logopanel>", "<logopanel><enabled>false</enabled></logopanel>"},
                            {"<infopanel>", "<infopanel><enabled>false</enabled></infopanel>"},
                            {"<outlinepanel>",
                             "<outlinepanel><enabled>false</enabled><expandmode>free</expandmode>"
                             "</outlinepanel>"}});
    // The picture once the slide ended (it stays on its last frame).
    c.movie.screenshotsOn = {{"player: end"}};
    c.movie.finishOn = "player: end";
    c.movie.runSeconds = kDeadline;
    if (c.group == PLX_PLAYER_GROUP) Cases().push_back(c);
  }
  {  // The toolbar and the keys.
    Case c;
    c.group = 2;
    c.name = "toolbar";
    c.deck = Deck(3, 5);
    c.templ = DefaultTemplate();
    // Each step once the player showed the last one's effect: next, previous,
    // pause, play a second later, a seek near the slide's end, the End key.
    c.movie.clicks = {{0.3, kNextX, kBarY, "", "player: start 1"},
                      {0.3, kPrevX, kBarY, "", "player: start 2"},
                      {0.5, kPlayX, kBarY, "", "player: start 1"},
                      {1.0, kPlayX, kBarY, "", "player: pause *"},
                      {0.3, 284, 410, "", "player: play *"},
                      {0.3, 400, 200, "#End", "player: start 2"}};
    c.movie.finishOn = "player: slide 3 slide3.swf";
    c.movie.runSeconds = kDeadline;
    if (c.group == PLX_PLAYER_GROUP) Cases().push_back(c);
  }
  {  // Back-only navigation: a jump ahead is refused until the slides were seen.
    Case c;
    c.group = 2;
    c.name = "backonly";
    c.deck = Deck(4, 1);
    c.templ = TemplateWith(
        {{"<flowcontrol>",
          "<flowcontrol><mode>backonly</mode><messages><backonly><Title><![CDATA[Not yet]]>"
          "</Title><Body><![CDATA[Watch first.]]></Body></backonly></messages></flowcontrol>"}});
    // Slide 3 ahead (refused); back to slide 1 once slide 3 played; slide 3 again.
    c.movie.clicks = {{0.3, 100, RowY(2), "", "player: start 1"},
                      {0.3, 100, RowY(0), "", "player: start 3"},
                      {0.3, 100, RowY(2), "", "player: start 1"}};
    c.movie.finishOn = "player: slide 3 slide3.swf";
    c.movie.runSeconds = kDeadline;
    if (c.group == PLX_PLAYER_GROUP) Cases().push_back(c);
  }
  {  // Per slide: wait for the viewer, slide only, hidden in the outline.
    Case c;
    c.group = 2;
    c.name = "modes";
    c.deck = Deck(4, 1);
    c.deck.slides[0].wait = true;
    c.deck.slides[1].mode = "3";
    c.deck.slides[1].seconds = 2;
    c.deck.slides[2].hidden = true;
    c.deck.slides[3].seconds = 8;
    c.templ = DefaultTemplate();
    // Next once slide 1 waits; pictures while slides 2 and 4 play.
    c.movie.clicks = {{0.3, kNextX, kBarY, "", "player: wait 1"}};
    c.movie.screenshotsOn = {{"player: start 2", 0.3}, {"player: start 4", 0.5}};
    c.movie.finishOn = "player: start 4";
    c.movie.runSeconds = kDeadline;
    if (c.group == PLX_PLAYER_GROUP) Cases().push_back(c);
  }
  // A deck whose slide 2's notes hold the word searched for.
  const auto searchCase = [](const char* name) {
    Case c;
    c.group = 2;
    c.name = name;
    c.deck = Deck(3, 8);
    c.deck.slides[1].notes = "the zebra is here";
    c.templ = DefaultTemplate();
    c.movie.runSeconds = kDeadline;
    return c;
  };
  {  // Search in the notes, the result, the notes tab.
    Case c = searchCase("search");
    // The search tab, the word typed, the search button, the result, the notes tab.
    c.movie.clicks = {{0.3, TabX(2, 4), kTabY, "", "player: start 1"},
                      {0.3, 100, kContentTop + 31, "zebra", "player: tab search"},
                      {0.3, 39, kContentTop + 110},
                      {0.3, 100, kContentTop + 152, "", "player: search *"},
                      {0.3, TabX(3, 4), kTabY, "", "player: start 2"}};
    c.movie.finishOn = "player: notes the zebra is here";
    if (c.group == PLX_PLAYER_GROUP) Cases().push_back(c);
  }
  {  // Enter in the search box searches, as the button does.
    Case c = searchCase("search-enter");
    c.movie.clicks = {{0.3, TabX(2, 4), kTabY, "", "player: start 1"},
                      {0.3, 100, kContentTop + 31, "zebra", "player: tab search"},
                      {0.3, 0, 0, "#Enter", "", false}};
    c.movie.finishOn = "player: search 1 2";
    if (c.group == PLX_PLAYER_GROUP) Cases().push_back(c);
  }
  {  // A document that is not well-formed.
    Case c;
    c.name = "broken";
    c.deck = Deck(1, 1);
    c.templ = DefaultTemplate();
    c.presentation = "<?xml version=\"1.0\"?><Presentation><Slides><Slide id=\"1\"><Filename>";
    // The message is drawn with the panels; the logo comes last.
    c.movie.screenshotsOn = {{"module: logopanel", 0, {"player: cannot read data/presentation.xml"}}};
    c.movie.runSeconds = kDeadline;
    c.movie.startOn = "-";
    if (c.group == PLX_PLAYER_GROUP) Cases().push_back(c);
  }
  {  // No presentation.xml, no template.
    Case c;
    c.name = "missing";
    c.deck = Deck(1, 1);
    c.presentation = "-";
    c.movie.waitFor = {"player: no data/playerproperties.xml: defaults",
                       "player: cannot read data/presentation.xml"};
    c.movie.runSeconds = kDeadline;
    c.movie.startOn = "-";
    if (c.group == PLX_PLAYER_GROUP) Cases().push_back(c);
  }
  {  // A 16:9 slide alone on the stage; a slide whose movie is missing.
    Case c;
    c.name = "wide";
    c.deck = Deck(3, 1);
    for (auto& s : c.deck.slides) s.width = 768;
    c.deck.slides[1].movie = false;
    c.deck.slides[2].colour = c.deck.slides[0].colour;  // the slide the picture shows
    c.templ = DefaultTemplate();
    c.movie.flashVars = "slideWidth=768&slideHeight=432&tsyView=3";
    // The picture once the last slide ended (it stays on its last frame).
    c.movie.screenshotsOn = {{"player: end"}};
    c.movie.finishOn = "player: end";
    c.movie.runSeconds = kDeadline;
    if (c.group == PLX_PLAYER_GROUP) Cases().push_back(c);
  }
  {  // Web objects, attachments, a slide's own presenter, music under the slides.
    Case c;
    c.group = 2;
    c.name = "extras";
    c.deck = Deck(2, 2.5);
    c.deck.slides[0].extra =
        "<webobjects>\r\n<webobject id=\"1\">\r\n<triggerTime>0</triggerTime>\r\n"
        "<containerType>inplayer</containerType>\r\n<objectType>text/html</objectType>\r\n"
        "<url>http://example.com/</url>\r\n<browserOptions/>\r\n<position>\r\n<x>360</x>\r\n"
        "<y>270</y>\r\n<width>300</width>\r\n<height>200</height>\r\n<mode>scaleall</mode>\r\n"
        "</position>\r\n</webobject>\r\n</webobjects>\r\n";
    c.deck.slides[0].playlist = "0";
    c.deck.slides[1].playlist = "0";
    c.deck.slides[1].presenter = "Bob Stone";
    c.deck.presenterName = "Ann Lee";
    c.deck.references =
        "<Doc>\r\n<Title><![CDATA[Bad]]></Title>\r\n<Type>link</Type>\r\n"
        "<Data><![CDATA[javascript:alert(1)]]></Data>\r\n</Doc>\r\n"
        "<Doc>\r\n<Title><![CDATA[Site]]></Title>\r\n<Type>link</Type>\r\n"
        "<Data><![CDATA[https://example.com/a]]></Data>\r\n</Doc>\r\n";
    c.deck.playlists =
        "   <playlists>\r\n<playlist id=\"0\">\r\n        <loop>false</loop>\r\n"
        "        <relativevolume>50</relativevolume>\r\n"
        "      <filename>playlist1-1.swf</filename>\r\n      "
        "<filename>playlist1-2.swf</filename>\r\n"
        "   </playlist>\r\n</playlists>\r\n";
    c.deck.movies = {{"playlist1-1.swf", 0},
                     {"playlist1-2.swf", 0},
                     {"tb1.swf", 0x8000ff},
                     {"tb2.swf", 0xff8000}};
    c.templ =
        TemplateWith({{"<colorscheme", kScheme},
                      {"<item><id> 3000 </id>",
                       "<item><id> 3000 </id><enabled>true</enabled><title>Attachments</title>"
                       "<labeltext>Files</labeltext><messages><title>Files</title>"
                       "<introtext></introtext><btnsubmit>OK</btnsubmit></messages></item>"}});
    c.movie.screenshotsOn = {{"player: placeholder webobject 1 http://example.com/", 0.3},
                             {"player: tab slides", 0.5}};
    // The references button stands left of the notes button (its list under the
    // tools' strip of the default template's send-link and bookmark tools);
    // then the thumbnails tab.
    c.movie.clicks = {{0.3, 290, kBarY, "", "player: start 1"},
                      {0.3, 300, 204, "", "player: references *"},
                      {0.3, 300, 224, "", "player: refused address *"},
                      {0.3, TabX(1, 4), kTabY + kPresenterPanel, "", "player: open *"}};
    c.movie.waitFor = {"player: presenter Bob Stone", "player: playlist 0 track playlist1-2.swf"};
    c.movie.finishOn = "player: tab slides";
    c.movie.runSeconds = kDeadline;
    if (c.group == PLX_PLAYER_GROUP) Cases().push_back(c);
  }
  {  // The figure: from the player's first frame to the first slide playing, 100 slides.
    Case c;
    c.name = "hundred";
    c.deck = Deck(100, 3);
    for (size_t i = 1; i < c.deck.slides.size(); ++i) c.deck.slides[i].movie = false;
    c.templ = DefaultTemplate();
    c.movie.finishOn = "tsyFirstSlide";
    c.movie.runSeconds = kDeadline;
    Cases().push_back(c);
  }
  {  // Bad input: 1,000 slides, 300-character titles, levels out of range, all hidden.
    Case c;
    c.name = "thousand";
    c.deck = Deck(1000, 3);
    for (size_t i = 0; i < c.deck.slides.size(); ++i) {
      TestSlide& slide = c.deck.slides[i];
      slide.title = std::string(300, static_cast<char>('a' + i % 26));
      slide.level = static_cast<int>(i % 7 == 3 ? 1000 : i % 5);
      slide.hidden = true;
      slide.movie = i == 0;
    }
    c.templ = TemplateWith({{"<colorscheme",
                             "<colorscheme><backgroundColor1>red</backgroundColor1>"
                             "<textColor1>0x12345</textColor1></colorscheme>"},
                            {"<tabs>", "<tabs></tabs>"}});
    c.movie.screenshotsOn = {{"player: start 1"}};
    c.movie.waitFor = {"player: 1000 slides"};
    c.movie.runSeconds = kDeadline;
    Cases().push_back(c);
  }
  {  // A title of 100 kB (a deck's title tag from elsewhere): its entry holds a line of it.
    Case c;
    c.name = "long-title";
    c.deck = Deck(2, 1);
    c.deck.slides[0].title.clear();
    while (c.deck.slides[0].title.size() < 100 * 1024) c.deck.slides[0].title += "Long title ";
    c.templ = DefaultTemplate();
    c.movie.finishOn = "player: start 2";
    c.movie.runSeconds = kDeadline;
    if (c.group == PLX_PLAYER_GROUP) Cases().push_back(c);
  }
  {  // The default template of the data folder, with a colour scheme from the host.
    Case c;
    c.name = "preview";
    c.deck = Deck(1, 3);
    c.templ = DefaultTemplate();
    c.movie.flashVars =
        "colorXML=%3Ccolorscheme%3E%3CbackgroundColor1%3E0x123456%3C/backgroundColor1%3E"
        "%3C/colorscheme%3E";
    c.movie.screenshotsOn = {{"player: start 1", 0, {"module: logopanel"}}};
    c.movie.runSeconds = kDeadline;
    if (c.group == PLX_PLAYER_GROUP) Cases().push_back(c);
  }
  {  // Flash movies inserted on a slide: in their boxes, the second one after 3 s.
    Case c;
    c.group = 2;
    c.name = "flash";
    c.deck = Deck(2, 6);
    const auto object = [](int id, const char* file, int x, int y, int w, int h, const char* at) {
      return "<flashobject id=\"" + std::to_string(id) + "\">\r\n<triggerTime>" + at +
             "</triggerTime>\r\n<containerType>inplayer</containerType>\r\n"
             "<timelinecommand>none</timelinecommand>\r\n<filename>" + file +
             "</filename>\r\n<buffertime></buffertime>\r\n<browserOptions/>\r\n<position>\r\n<x>" +
             std::to_string(x) + "</x>\r\n<y>" + std::to_string(y) + "</y>\r\n<width>" +
             std::to_string(w) + "</width>\r\n<height>" + std::to_string(h) +
             "</height>\r\n</position>\r\n<framecount>30</framecount>\r\n<framerate>30"
             "</framerate>\r\n</flashobject>\r\n";
    };
    c.deck.slides[0].extra = "<flashobjects>\r\n" +
                             object(1, "fm_intro.swf", 360, 270, 200, 150, "0") +
                             object(2, "fm_late.swf", 40, 40, 100, 100, "3") +
                             object(3, "../x.swf", 0, 0, 10, 10, "0") + "</flashobjects>\r\n";
    c.templ = DefaultTemplate();
    c.prepare = [](const fs::path& dir) {
      // Movies of one colour filling their 400 x 300 stage; the first says it plays.
      for (const auto& [name, colour] : {std::pair<const char*, const char*>{"fm_intro", "0xff8000"},
                                         {"fm_late", "0x8000ff"}}) {
        player::MovieLayout movie;
        movie.width = 400 * 20;
        movie.height = 300 * 20;
        movie.frames.resize(2);
        movie.frames[0].scripts.push_back(std::string("this.beginFill(") + colour +
                                          ", 100);\nthis.moveTo(0, 0);\nthis.lineTo(400, 0);\n"
                                          "this.lineTo(400, 300);\nthis.lineTo(0, 300);\n"
                                          "this.lineTo(0, 0);\nthis.endFill();");
        movie.frames[1].scripts.push_back(std::string("fscommand(\"fmPlaying\", \"") + name +
                                          "\");\nstop();");
        const std::string why =
            player::WritePlayerMovie(dir / "data" / "swf" / (std::string(name) + ".swf"), movie);
        if (!why.empty()) throw std::runtime_error(why);
      }
    };
    // While the first movie plays; once the second came (at 3 s of the slide).
    c.movie.screenshotsOn = {{"fmPlaying fm_intro", 0.3},
                             {"player: flash movie fm_late.swf 1", 0.5}};
    c.movie.waitFor = {"player: refused flash movie ../x.swf"};
    c.movie.finishOn = "player: flash movie fm_late.swf 1";
    c.movie.runSeconds = kDeadline;
    if (c.group == PLX_PLAYER_GROUP) Cases().push_back(c);
  }
  {  // A quiz slide that must be passed: its movie plays, the way on opens when it passes.
    Case c;
    c.group = 2;
    c.name = "quiz";
    c.deck = Deck(3, 1);
    c.deck.slides[1].extra =
        "<quizobjects>\r\n<quizobject id=\"1\">\r\n<triggerTime>0</triggerTime>\r\n"
        "<containerType>inplayer</containerType>\r\n"
        "<filename>data/quiz_2/assessment.swf</filename>\r\n<version>1</version>\r\n"
        "<trap>false</trap>\r\n<examoraOptions>\r\n<datapath>data/quiz_2/qti</datapath>\r\n"
        "<advancemode>AfterPassed</advancemode>\r\n</examoraOptions>\r\n</quizobject>\r\n"
        "</quizobjects>\r\n";
    c.templ = DefaultTemplate();
    c.prepare = [](const fs::path& dir) {
      // The quiz: a colour, passed after two seconds, finished a second later.
      player::MovieLayout quiz;
      quiz.frames.resize(90);
      quiz.frames[0].scripts.push_back(
          "this.beginFill(0x00a0ff, 100);\nthis.moveTo(0, 0);\nthis.lineTo(576, 0);\n"
          "this.lineTo(576, 432);\nthis.lineTo(0, 432);\nthis.lineTo(0, 0);\nthis.endFill();");
      quiz.frames[1].scripts.push_back("_parent.tsySlideEvent(\"start\");");
      quiz.frames[60].scripts.push_back("_parent.tsyQuizResult(true);");
      quiz.frames.back().scripts.push_back("_parent.tsySlideEvent(\"finish\");\nstop();");
      fs::create_directories(dir / "data" / "quiz_2");
      const std::string why = player::WritePlayerMovie(dir / "data" / "quiz_2" / "assessment.swf", quiz);
      if (!why.empty()) throw std::runtime_error(why);
    };
    // The quiz drawn, next asked before it passes (at its frame 60).
    c.movie.screenshotsOn = {{"player: quiz data/quiz_2/assessment.swf 2", 0.2}};
    c.movie.clicks = {{0.4, kNextX, kBarY, "", "player: quiz data/quiz_2/assessment.swf 2"}};
    c.movie.finishOn = "player: slide 3 slide3.swf";
    c.movie.runSeconds = kDeadline;
    if (c.group == PLX_PLAYER_GROUP) Cases().push_back(c);
  }
  {  // The exit, send-link and bookmark tools with the template's texts; resume on.
    Case c;
    c.name = "tools";
    c.deck = Deck(3, 8);
    c.deck.title = "Tools deck";
    // Slides 1 and 2 wait for the viewer: the bookmark is of slide 2 however
    // long the steps take.
    c.deck.slides[0].wait = true;
    c.deck.slides[1].wait = true;
    c.templ = TemplateWith({{"<modules>", kTools}, {"<resume>", kResume}});
    // Exit, cancelled; next; the bookmark of "This slide"; send link; exit.
    // Each once the player showed the last one's effect (the radio button
    // says nothing: the submit follows it).
    c.movie.clicks = {{0.3, kExitX, kToolY, "", "player: start 1"},
                      {0.3, kCancelX, 263, "", "player: tool 6000"},
                      {0.3, kNextX, kBarY, "", "player: tool 6000 cancel"},
                      {0.3, kBookmarkX, kToolY, "", "player: start 2"},
                      {0.3, 242, 220, "", "player: tool 4000"},
                      {0.3, kSubmitX, 283},
                      {0.3, kSendLinkX, kToolY, "", "player: message Mark it"},
                      {0.3, kSubmitX, 283, "", "player: tool 5000"},
                      {0.3, kExitX, kToolY, "", "player: message Share it"},
                      {0.3, kSubmitX, 263, "", "player: tool 6000"}};
    // Slide 1 with the exit window open; the bookmark's note; the end.
    c.movie.screenshotsOn = {{"player: tool 6000"}, {"player: message Mark it"}, {"player: ended"}};
    c.movie.finishOn = "player: ended";
    c.movie.runSeconds = kDeadline;
    if (c.group == PLX_PLAYER_GROUP) Cases().push_back(c);
  }
  {  // Tooltips on: the pointer resting on an outline entry shows its whole title.
    Case c;
    c.group = 2;
    c.name = "tooltip";
    c.deck = Deck(3, 8);
    c.templ = TemplateWith({{"<tooltips>", "<tooltips><enabled>true</enabled><delay>200</delay></tooltips>"}});
    c.movie.clicks = {{.atSeconds = 0.3, .x = 150, .y = RowY(1), .on = "player: start 1", .hover = true}};
    c.movie.finishOn = "player: tooltip *";
    c.movie.runSeconds = kDeadline;
    if (c.group == PLX_PLAYER_GROUP) Cases().push_back(c);
  }
  {  // The viewer's slide-only view (the template starts in it, keys off):
     // Escape brings the controls back.
    Case c;
    c.group = 2;
    c.name = "alone-key";
    c.deck = Deck(2, 8);
    c.templ = TemplateWith(
        {{"<displaymodes>",
          "<displaymodes><defaultmode>3</defaultmode><mode1>true</mode1><mode2>true</mode2>"
          "<mode3>true</mode3></displaymodes>"},
         {"<keyboardshortcuts>",
          "<keyboardshortcuts><enabled>false</enabled></keyboardshortcuts>"}});
    c.movie.screenshotsOn = {{"player: start 1", 0.3}, {"player: view 1 key", 0.3}};
    c.movie.clicks = {{0.5, 300, 200, "#ArrowRight", "player: start 1"}, {0.5, 300, 200, "#Escape"}};
    c.movie.finishOn = "player: view 1 key";
    c.movie.runSeconds = kDeadline;
    if (c.group == PLX_PLAYER_GROUP) Cases().push_back(c);
  }
  {  // A slide shown alone by its own setting: a click inside it does nothing,
     // a click on the stage's edge brings the controls back for the slide.
    Case c;
    c.group = 2;
    c.name = "alone-edge";
    c.deck = Deck(2, 8);
    c.deck.slides[0].mode = "3";
    c.templ = DefaultTemplate();
    c.movie.screenshotsOn = {{"player: start 1", 0.3}, {"player: view 1 edge", 0.3}};
    c.movie.clicks = {{0.5, 300, 200, "", "player: start 1"}, {0.5, 2, 300}};
    c.movie.finishOn = "player: view 1 edge";
    c.movie.runSeconds = kDeadline;
    if (c.group == PLX_PLAYER_GROUP) Cases().push_back(c);
  }
  {  // Notes open at the start: a short note takes a line over the slide's
     // foot, long notes a quarter of the slide at most.
    Case c;
    c.group = 2;
    c.name = "notes";
    c.deck = Deck(2, 1.5);
    c.deck.slides[0].notes = "A short note.";
    std::string many;
    for (int i = 0; i < 40; ++i) many += "Line " + std::to_string(i) + " of the long notes. ";
    c.deck.slides[1].notes = many;
    c.templ = TemplateWith({{"<slidenotes>",
                             "<slidenotes><enabled>true</enabled><labeltext>Notes</labeltext>"
                             "<activated>true</activated></slidenotes>"}});
    c.movie.screenshotsOn = {{"player: start 1", 0.3}, {"player: start 2", 0.3}};
    c.movie.finishOn = "player: start 2";
    c.movie.runSeconds = kDeadline;
    if (c.group == PLX_PLAYER_GROUP) Cases().push_back(c);
  }
  {  // The presenter panel only while a presenter is to be shown: slide 1 has
     // none, slide 2 its own.
    Case c;
    c.name = "presenter";
    c.deck = Deck(2, 1);
    c.deck.slides[1].presenter = "Bob Stone";
    // Slide 1 waits for the viewer: its picture, then next; slide 2's at the end.
    c.deck.slides[0].wait = true;
    c.templ = TemplateWith({{"<colorscheme", kScheme}});
    c.movie.screenshotsOn = {{"player: wait 1"}, {"player: end"}};
    c.movie.clicks = {{0.3, kNextX, kBarY, "", "player: wait 1"}};
    c.movie.finishOn = "player: end";
    c.movie.runSeconds = kDeadline;
    if (c.group == PLX_PLAYER_GROUP) Cases().push_back(c);
  }
  {  // The same presentation opened again: the bookmarked slide is offered.
    Case c;
    c.name = "resume";
    c.deck = Deck(3, 8);
    c.deck.title = "Tools deck";
    c.templ = TemplateWith({{"<modules>", kTools}, {"<resume>", kResume}});
    c.movie.startOn = "-";  // nothing plays until the viewer answers
    c.movie.runSeconds = kDeadline;
    c.movie.finishOn = "tsySlide";
    c.movie.clicks = {{0.3, kSubmitX, 263, "", "player: resume offered 2"}};
    if (c.group == PLX_PLAYER_GROUP) Cases().push_back(c);
  }
  return true;
}();

#if PLX_PLAYER_GROUP == 1
TEST_F(PlayerInRuffle, LogicChecksPass) {
  const e2e::Result& r = Logic();
  ASSERT_TRUE(r.loaded) << r.error;
  int ok = 0;
  for (const auto& t : r.traces) {
    EXPECT_FALSE(t.starts_with("FAIL")) << t;
    if (t.starts_with("ok ")) ++ok;
  }
  EXPECT_THAT(r.traces, Contains("done 0"));
  EXPECT_GE(ok, 50);
}

TEST_F(PlayerInRuffle, PanelsAndTabsShowInTheTemplatesColours) {
  const auto& r = R("panels");
  ASSERT_TRUE(r.loaded) << r.error;
  EXPECT_THAT(r.traces, Contains("player: template outline,search,notes"));
  EXPECT_THAT(r.traces, Contains("module: logopanel"));
  EXPECT_THAT(r.traces, Contains("player: presenter Ann Lee photo photo.swf"));
  // A host page can set colorXML and call ReColorize (the template editor's preview).
  EXPECT_THAT(r.traces, Contains("player: host callbacks"));
  ExpectColour(r, 0, 300, 20, 0x203040, "backgroundColorMaster around the slide");
  ExpectColour(r, 0, 300, 200, 0xc00000, "the slide");
  ExpectColour(r, 0, 150, 60, 0xf0e0c0, "the presenter panel");
  ExpectColour(r, 0, 20, 80, 0x00a0a0, "the presenter's photo");
  ExpectColour(r, 0, 10, 160, 0xc0d0f0, "the active tab");
  ExpectColour(r, 0, 80, 160, 0x909090, "a tab");
  ExpectColour(r, 0, 190, RowY(0, true) - 5, 0xffa000, "the current slide's entry");
  ExpectColour(r, 0, 190, RowY(1, true) - 5, 0xe0f0d0, "another entry");
  ExpectColour(r, 0, 100, 390, 0xe0f0d0, "the navigation panel");
  ExpectColour(r, 0, 300, 403, 0x405060, "the toolbar");
  ExpectColour(r, 0, 6, 406, 0xa0a0ff, "a button");
  ExpectColour(r, 0, 290, 410, 0x00ffff, "the seek bar");
}
#endif

#if PLX_PLAYER_GROUP == 1
TEST_F(PlayerInRuffle, TextFromTheDeckShowsAsTyped) {
  const auto& r = R("panels");
  EXPECT_THAT(r.traces, Contains(std::string("player: shown 1. ") + kMarkupTitle));
}

// How many pixels of a box of a picture are text: not the box's most common
// colour (its ground).
int Ink(const e2e::Picture& p, int left, int top, int right, int bottom) {
  std::map<uint32_t, int> colours;
  auto key = [](e2e::Rgba c) { return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b; };
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) ++colours[key(p.At(x, y))];
  uint32_t ground = 0;
  int most = 0;
  for (const auto& [colour, count] : colours)
    if (count > most) std::tie(ground, most) = std::tie(colour, count);
  int ink = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const e2e::Rgba c = p.At(x, y);
      const e2e::Rgba g{uint8_t(ground >> 16), uint8_t(ground >> 8), uint8_t(ground), 255};
      if (!e2e::Near(c, g, 16)) ++ink;
    }
  return ink;
}

// Japanese, Greek and Cyrillic titles and notes are drawn in the panels, as
// the slides draw them (not only their digits and punctuation).
TEST_F(PlayerInRuffle, PanelsShowTheScriptsOfTheDecksTexts) {
  const auto& r = R("scripts");
  ASSERT_TRUE(r.loaded) << r.error;
  ASSERT_EQ(r.screenshots.size(), 2u) << r.waited << ::testing::PrintToString(r.traces);
  EXPECT_THAT(r.traces, Contains("player: shown 1. 図形と表"));
  const e2e::Picture outline = e2e::ReadPicture(r.screenshots[0]);
  const e2e::Picture notes = e2e::ReadPicture(r.screenshots[1]);
  // The logo panel is 37 high, the deck's title 20 under it; each outline
  // row's title starts after its number ("1. ").
  EXPECT_GT(Ink(outline, 4, 39, 190, 55), 40) << "the deck's title " << r.screenshots[0];
  for (int row = 0; row < 3; ++row)
    EXPECT_GT(Ink(outline, 34, RowY(row) - 7, 190, RowY(row) + 7), 40)
        << "the title of outline row " << row << " " << r.screenshots[0];
  EXPECT_GT(Ink(notes, 4, kContentTop + 2, 190, kContentTop + 20), 40)
      << "the notes " << r.screenshots[1];
}
#endif

#if PLX_PLAYER_GROUP == 1
TEST_F(PlayerInRuffle, WithoutPanelsTheSlideTakesTheWidth) {
  const auto& r = R("bare");
  ASSERT_TRUE(r.loaded) << r.error;
  EXPECT_THAT(r.traces, Not(Contains("module: logopanel")));
  ExpectColour(r, 0, 40, 200, 0xc00000, "the slide at the left");
  ExpectColour(r, 0, 5, 200, 0xffffff, "beside the slide");
}
#endif

#if PLX_PLAYER_GROUP == 2
TEST_F(PlayerInRuffle, ToolbarMovesPausesAndSeeks) {
  const auto& r = R("toolbar");
  ASSERT_TRUE(r.loaded) << r.error;
  const size_t next = At(r, "player: next");
  ASSERT_LT(next, r.traces.size()) << ::testing::PrintToString(r.traces);
  EXPECT_LT(At(r, "player: slide 2 slide2.swf", next), r.traces.size());
  EXPECT_LT(At(r, "player: counter Slide 2 of 3", next), r.traces.size());
  const size_t previous = At(r, "player: previous", next);
  EXPECT_LT(At(r, "player: slide 1 slide1.swf", previous), r.traces.size());
  // Paused, the frame stays: the play that follows starts from it, and the
  // slide does not finish in between.
  size_t pause = r.traces.size(), play = r.traces.size();
  for (size_t i = previous; i < r.traces.size(); ++i) {
    if (r.traces[i].starts_with("player: pause ") && pause == r.traces.size()) pause = i;
    if (r.traces[i].starts_with("player: play ") && play == r.traces.size()) play = i;
  }
  ASSERT_LT(play, r.traces.size()) << ::testing::PrintToString(r.traces);
  ASSERT_LT(pause, play);
  EXPECT_EQ(r.traces[pause].substr(14), r.traces[play].substr(13));
  EXPECT_GT(At(r, "player: finish 1", pause), play);
  // The seek near the end finishes the slide at once.
  bool seek = false;
  for (const auto& t : r.traces) seek = seek || t.starts_with("player: seek ");
  EXPECT_TRUE(seek) << ::testing::PrintToString(r.traces);
  EXPECT_THAT(r.traces, Contains("player: key last"));
  EXPECT_THAT(r.traces, Contains("player: slide 3 slide3.swf"));
}
#endif

#if PLX_PLAYER_GROUP == 2
TEST_F(PlayerInRuffle, BackOnlyRefusesAJumpAheadUntilSeen) {
  const auto& r = R("backonly");
  ASSERT_TRUE(r.loaded) << r.error;
  const size_t refused = At(r, "player: refused 3 backonly");
  ASSERT_LT(refused, r.traces.size()) << ::testing::PrintToString(r.traces);
  EXPECT_EQ(r.traces.at(refused + 1), "player: message Not yet");
  // The slides play on; once slide 3 was seen, the viewer goes back and jumps to it.
  const size_t seen = At(r, "player: start 3", refused);
  ASSERT_LT(seen, r.traces.size()) << ::testing::PrintToString(r.traces);
  const size_t back = At(r, "player: outline 1", seen);
  ASSERT_LT(back, r.traces.size()) << ::testing::PrintToString(r.traces);
  EXPECT_EQ(r.traces.at(back + 1), "player: slide 1 slide1.swf");
  const size_t ahead = At(r, "player: outline 3", back);
  ASSERT_LT(ahead, r.traces.size()) << ::testing::PrintToString(r.traces);
  EXPECT_EQ(r.traces.at(ahead + 1), "player: slide 3 slide3.swf");
}
#endif

#if PLX_PLAYER_GROUP == 2
TEST_F(PlayerInRuffle, SlidesWaitShowAloneAndHideFromTheOutline) {
  const auto& r = R("modes");
  ASSERT_TRUE(r.loaded) << r.error;
  const size_t wait = At(r, "player: wait 1");
  ASSERT_LT(wait, r.traces.size()) << ::testing::PrintToString(r.traces);
  const size_t next = At(r, "player: next", wait);
  ASSERT_LT(next, r.traces.size()) << "slide 1 did not wait for next";
  EXPECT_EQ(At(r, "player: slide 2 slide2.swf"), next + 1);
  // Slide 2 goes on by itself once its own 60 frames (two seconds) played.
  const size_t second = At(r, "player: frame 60 ended 2", next);
  ASSERT_LT(second, r.traces.size()) << ::testing::PrintToString(r.traces);
  EXPECT_LT(second, At(r, "player: slide 3 slide3.swf", next));
  // Slide 2 alone on the stage: no sidebar, no toolbar.
  ExpectColour(r, 0, 10, 200, 0x00c000, "slide 2 at the left edge");
  ExpectColour(r, 0, 570, 425, 0x00c000, "slide 2 at the bottom");
  // Slide 3 plays but has no entry: slide 4's entry is the third.
  EXPECT_THAT(r.traces, Contains("player: slide 3 slide3.swf"));
  EXPECT_THAT(r.traces, Contains("player: shown 4. Four"));
  ExpectColour(r, 1, 190, RowY(2) - 5, 0xdee9f2, "slide 4's entry, third");
}
#endif

#if PLX_PLAYER_GROUP == 2
// The pointer only rests on the entry (no press): the tooltip comes after the
// template's delay, with the entry's title.
TEST_F(PlayerInRuffle, ThePointerRestingOnAnEntryShowsItsTooltip) {
  const auto& r = R("tooltip");
  ASSERT_TRUE(r.loaded) << r.error;
  ASSERT_TRUE(r.waited.empty()) << r.waited;
  const auto tip = std::find_if(r.traces.begin(), r.traces.end(),
                                [](const std::string& t) { return t.starts_with("player: tooltip "); });
  ASSERT_NE(tip, r.traces.end()) << ::testing::PrintToString(r.traces);
  EXPECT_THAT(*tip, HasSubstr("Two"));
  EXPECT_THAT(r.traces, Not(Contains("player: outline 2"))) << "a hover is no click";
}

// The viewer's slide-only view hides the toolbar; Escape brings it back,
// whatever the template says of keyboard shortcuts.
TEST_F(PlayerInRuffle, EscapeLeavesTheSlideOnlyView) {
  const auto& r = R("alone-key");
  ASSERT_TRUE(r.loaded) << r.error;
  EXPECT_THAT(r.traces, Contains("player: message Slide only"));
  ExpectColour(r, 0, 300, 420, 0xc00000, "the slide where the toolbar was");
  EXPECT_THAT(r.traces, Not(Contains("player: key next")));
  const size_t left = At(r, "player: view 1 key");
  ASSERT_LT(left, r.traces.size()) << ::testing::PrintToString(r.traces);
  ExpectColour(r, 1, 10, 300, 0xf4f4f4, "the sidebar again");
  ExpectColour(r, 1, 300, 424, 0xe4e4e4, "the toolbar again");
}

// A slide shown alone by its own setting: a click on it stays the slide's,
// a click on the stage's edge brings the controls back.
TEST_F(PlayerInRuffle, AClickOnTheEdgeLeavesTheSlideOnlyView) {
  const auto& r = R("alone-edge");
  ASSERT_TRUE(r.loaded) << r.error;
  ExpectColour(r, 0, 10, 300, 0xc00000, "slide 1 alone at the left edge");
  EXPECT_THAT(r.traces, Not(Contains(::testing::StartsWith("player: view 1 key"))));
  const size_t left = At(r, "player: view 1 edge");
  ASSERT_LT(left, r.traces.size()) << ::testing::PrintToString(r.traces);
  EXPECT_EQ(At(r, "player: slide 2 slide2.swf"), r.traces.size()) << "still slide 1";
  ExpectColour(r, 1, 10, 300, 0xf4f4f4, "the sidebar again");
}

// The notes over the slide cover no more of it than they need: a line for a
// short note, a quarter of the slide for long ones.
TEST_F(PlayerInRuffle, TheNotesOverlayFitsItsText) {
  const auto& r = R("notes");
  ASSERT_TRUE(r.loaded) << r.error;
  std::vector<std::pair<int, int>> overlays;  // height, slide height
  for (const std::string& t : r.traces) {
    int h = 0, of = 0;
    if (std::sscanf(t.c_str(), "player: notes overlay %d of %d", &h, &of) == 2)
      overlays.emplace_back(h, of);
  }
  ASSERT_GE(overlays.size(), 2u) << ::testing::PrintToString(r.traces);
  EXPECT_LE(overlays.front().first, 40) << "a short note";
  EXPECT_LE(overlays.back().first * 4, overlays.back().second) << "long notes";
  // The slide sits at 73 to 355 on the stage.
  ExpectColour(r, 0, 300, 300, 0xc00000, "slide 1 above its note");
  const e2e::Rgba note = e2e::PixelAt(r.screenshots.at(0), 300, 345);
  EXPECT_FALSE(e2e::Near(note, {0xc0, 0, 0, 255}, 30)) << "the note over the slide's foot";
  ExpectColour(r, 1, 300, 280, 0x00c000, "slide 2 above its notes");
}

TEST_F(PlayerInRuffle, EnterInTheSearchBoxSearches) {
  const auto& r = R("search-enter");
  ASSERT_TRUE(r.loaded) << r.error;
  EXPECT_THAT(r.traces, Contains("player: search 1 2")) << ::testing::PrintToString(r.traces);
}

TEST_F(PlayerInRuffle, SearchFindsTheNotesAndTheNotesTabShowsThem) {
  const auto& r = R("search");
  ASSERT_TRUE(r.loaded) << r.error;
  EXPECT_THAT(r.traces, Contains("player: tab search"));
  EXPECT_THAT(r.traces, Contains("player: search 1 2"));
  const size_t result = At(r, "player: result 2");
  ASSERT_LT(result, r.traces.size()) << ::testing::PrintToString(r.traces);
  EXPECT_EQ(r.traces.at(result + 1), "player: slide 2 slide2.swf");
  EXPECT_THAT(r.traces, Contains("player: notes the zebra is here"));
}
#endif

#if PLX_PLAYER_GROUP == 1
TEST_F(PlayerInRuffle, BadOrMissingDocumentsShowAMessage) {
  const auto& broken = R("broken");
  ASSERT_TRUE(broken.loaded) << broken.error;
  EXPECT_THAT(broken.traces, Contains("player: cannot read data/presentation.xml"));
  ExpectColour(broken, 0, 400, 120, 0xf4f4f4, "the message's ground over the slide");
  const auto& missing = R("missing");
  ASSERT_TRUE(missing.loaded) << missing.error;
  EXPECT_THAT(missing.traces, Contains("player: no data/playerproperties.xml: defaults"));
  EXPECT_THAT(missing.traces, Contains("player: cannot read data/presentation.xml"));
}
#endif

#if PLX_PLAYER_GROUP == 1
TEST_F(PlayerInRuffle, WideSlideKeepsItsShapeAndAMissingMovieIsPassed) {
  const auto& r = R("wide");
  ASSERT_TRUE(r.loaded) << r.error;
  ExpectColour(r, 0, 288, 30, 0xffffff, "above the slide");
  ExpectColour(r, 0, 288, 100, 0xc00000, "the slide");
  ExpectColour(r, 0, 570, 370, 0xc00000, "the slide's far corner");
  ExpectColour(r, 0, 288, 400, 0xffffff, "below the slide");
  EXPECT_THAT(r.traces, Contains("player: cannot load data/swf/slide2.swf"));
  EXPECT_THAT(r.traces, Contains("player: start 3"));
  // Each slide goes on by itself once its own frames played: all 30 of a
  // second's slide, none of the missing one.
  const size_t first = At(r, "player: frame 30 ended 1");
  ASSERT_LT(first, r.traces.size()) << ::testing::PrintToString(r.traces);
  const size_t second = At(r, "player: slide 2 slide2.swf", first);
  const size_t passed = At(r, "player: frame 0 ended 2", second);
  ASSERT_LT(passed, r.traces.size()) << ::testing::PrintToString(r.traces);
  EXPECT_LT(At(r, "player: slide 3 slide3.swf", passed), At(r, "player: frame 30 ended 3", passed));
  EXPECT_LT(At(r, "player: frame 30 ended 3", passed), At(r, "player: end", passed));
}
#endif

#if PLX_PLAYER_GROUP == 2
TEST_F(PlayerInRuffle, WebObjectsAttachmentsPresentersAndMusic) {
  const auto& r = R("extras");
  ASSERT_TRUE(r.loaded) << r.error;
  EXPECT_THAT(r.traces, Contains("player: placeholder webobject 1 http://example.com/"));
  // The box over the slide where the web object stands (360, 270 points).
  ExpectColour(r, 0, 460, 250, 0x808080, "the web object's box");
  EXPECT_THAT(r.traces, Contains("player: references 2"));
  EXPECT_THAT(r.traces, Contains("player: refused address javascript:alert(1)"));
  EXPECT_THAT(r.traces, Contains("player: open https://example.com/a"));
  EXPECT_THAT(r.traces, Contains("player: presenter Ann Lee"));
  EXPECT_THAT(r.traces, Contains("player: presenter Bob Stone"));
  // The thumbnails tab: the slide's tb movie, 140 x 105 (one row fits here).
  EXPECT_THAT(r.traces, Contains("player: tab slides"));
  ExpectColour(r, 1, 100, kContentTop + kPresenterPanel + 50, 0x8000ff, "slide 1's thumbnail");
  const size_t first = At(r, "player: playlist 0 track playlist1-1.swf");
  ASSERT_LT(first, r.traces.size()) << ::testing::PrintToString(r.traces);
  EXPECT_LT(At(r, "player: playlist 0 track playlist1-2.swf", first), r.traces.size());
}
#endif

#if PLX_PLAYER_GROUP == 1
TEST_F(PlayerInRuffle, FirstSlidePlaysAndThePlayerIsSmall) {
  const auto& r = R("hundred");
  ASSERT_TRUE(r.loaded) << r.error;
  std::string ms;
  for (const auto& [command, args] : r.fscommands)
    if (command == "tsyFirstSlide") ms = args;
  ASSERT_FALSE(ms.empty()) << ::testing::PrintToString(r.traces);
  const auto size = fs::file_size(fs::path(PLX_DATA_BUILD_DIR) / "players 5.0" / "core" / "player" /
                                  "player.swf");
  std::printf(
      "100 slides: first slide playing %s ms after the player's first frame; player.swf %ju "
      "bytes\n",
      ms.c_str(), static_cast<uintmax_t>(size));
  EXPECT_LT(size, 150u * 1024);
  // How soon it plays is measured by plexivo_first_slide_bench (`make bench`),
  // not here: a busy machine plays later without any fault.
}

TEST_F(PlayerInRuffle, ManyLongHiddenSlidesAndABadSchemeStillPlay) {
  const auto& r = R("thousand");
  ASSERT_TRUE(r.loaded) << r.error;
  EXPECT_THAT(r.traces, Contains("player: 1000 slides"));
  EXPECT_THAT(r.traces, Contains("player: start 1"));
  // The colours not in 0xRRGGBB keep the default scheme's.
  ExpectColour(r, 0, 100, 390, 0xf4f4f4, "backgroundColor1");
}
#endif

#if PLX_PLAYER_GROUP == 1
// Each tab is at least as wide as its caption as Ruffle lays it out.
TEST_F(PlayerInRuffle, TabCaptionsFitTheirTabs) {
  for (const char* name : {"preview", "panels"}) {
    const auto& r = R(name);
    int tabs = 0;
    for (const std::string& t : r.traces) {
      int width = 0, room = 0;
      char id[32] = {};
      if (std::sscanf(t.c_str(), "player: tab caption %31s %d of %d", id, &width, &room) != 3)
        continue;
      ++tabs;
      EXPECT_LE(width, room) << name << ": " << t;
    }
    EXPECT_GE(tabs, 3) << name << ::testing::PrintToString(r.traces);
  }
}

TEST_F(PlayerInRuffle, ThePresenterPanelTakesRoomOnlyForAPresenter) {
  const auto& r = R("presenter");
  ASSERT_TRUE(r.loaded) << r.error;
  // Slide 1 has no presenter: the tabs sit under the deck's title.
  ExpectColour(r, 0, 10, kTabY, 0xc0d0f0, "the active tab under the title");
  ExpectColour(r, 0, 150, 100, 0xe0f0d0, "the navigation panel where a presenter would be");
  // Slide 1 waited for the viewer once its 30 frames played.
  const size_t ended = At(r, "player: frame 30 ended 1");
  EXPECT_EQ(At(r, "player: wait 1", ended), ended + 1) << ::testing::PrintToString(r.traces);
  // Slide 2's own presenter: the panel, and the tabs below it.
  EXPECT_THAT(r.traces, Contains("player: presenter Bob Stone"));
  ExpectColour(r, 1, 150, 100, 0xf0e0c0, "slide 2's presenter panel");
  ExpectColour(r, 1, 10, kTabY + kPresenterPanel, 0xc0d0f0, "the active tab below it");
}

TEST_F(PlayerInRuffle, DefaultTemplateShowsEveryPanelAndTheHostsColoursRepaint) {
  const auto& r = R("preview");
  ASSERT_TRUE(r.loaded) << r.error;
  EXPECT_THAT(r.traces, Contains("player: template outline,slides,search,notes"));
  EXPECT_THAT(r.traces, Contains("module: logopanel"));
  ExpectColour(r, 0, 300, 200, 0xc00000, "the slide");
  ExpectColour(r, 0, 100, 390, 0x123456, "backgroundColor1 from colorXML");
  ExpectColour(r, 0, 300, 20, 0xffffff, "the template's own backgroundColorMaster");
}
#endif
#if PLX_PLAYER_GROUP == 2
TEST_F(PlayerInRuffle, FlashMoviesOnASlidePlayInTheirBoxesAtTheirTime) {
  const auto& r = R("flash");
  ASSERT_TRUE(r.loaded) << r.error;
  EXPECT_THAT(r.traces, Contains("player: flash movie fm_intro.swf 1"));
  EXPECT_THAT(r.traces, Contains("player: flash movie fm_late.swf 1"));
  EXPECT_THAT(r.traces, Contains("player: refused flash movie ../x.swf"));
  EXPECT_THAT(r.fscommands, Contains(std::pair<std::string, std::string>("fmPlaying", "fm_intro")));
  // Stage points of the boxes: the slide at (200, 73), 0.653 of its pixels.
  ExpectColour(r, 0, 440, 253, 0xff8000, "the first movie in its box");
  ExpectColour(r, 0, 247, 120, 0xc00000, "the slide before the second movie's time");
  ExpectColour(r, 1, 247, 120, 0x8000ff, "the second movie in its box after its time");
  ExpectColour(r, 1, 560, 253, 0xc00000, "the slide right of the first box");
}
#endif

#if PLX_PLAYER_GROUP == 2
TEST_F(PlayerInRuffle, AQuizToPassPlaysItsMovieAndHoldsTheWayOnUntilPassed) {
  const auto& r = R("quiz");
  ASSERT_TRUE(r.loaded) << r.error;
  const size_t played = At(r, "player: quiz data/quiz_2/assessment.swf 2");
  ASSERT_LT(played, r.traces.size()) << ::testing::PrintToString(r.traces);
  ExpectColour(r, 0, 250, 100, 0x00a0ff, "the quiz movie in the slide's place");
  const size_t refused = At(r, "player: refused 3 QMPass 2", played);
  ASSERT_LT(refused, r.traces.size()) << ::testing::PrintToString(r.traces);
  EXPECT_EQ(r.traces.at(refused + 1), "player: message Quiz Control");
  const size_t passed = At(r, "player: quiz 2 passed", refused);
  ASSERT_LT(passed, r.traces.size()) << ::testing::PrintToString(r.traces);
  EXPECT_LT(At(r, "player: slide 3 slide3.swf", passed), r.traces.size());
}
#endif

#if PLX_PLAYER_GROUP == 1
TEST_F(PlayerInRuffle, ToolsOpenTheirWindowsAndExitBookmarkAndSendALink) {
  const auto& r = R("tools");
  ASSERT_TRUE(r.loaded) << r.error;
  const size_t opened = At(r, "player: tool 6000");
  ASSERT_LT(opened, r.traces.size()) << ::testing::PrintToString(r.traces);
  EXPECT_LT(At(r, "player: tool 6000 cancel", opened), r.traces.size());
  // The bookmark of slide 2, then its thank-you note.
  const size_t marked = At(r, "player: bookmark 2");
  ASSERT_LT(marked, r.traces.size()) << ::testing::PrintToString(r.traces);
  EXPECT_EQ(At(r, "player: message Mark it", marked), marked + 1);
  bool sent = false;
  for (const std::string& t : r.traces)
    sent = sent || (t.starts_with("player: send link http://127.0.0.1:") &&
                    t.ends_with("/player.html"));
  EXPECT_TRUE(sent) << ::testing::PrintToString(r.traces);
  EXPECT_THAT(r.traces, Contains("player: exit"));
  bool exitHeard = false;
  for (const auto& f : r.fscommands) exitHeard = exitHeard || f.first == "tsyExit";
  EXPECT_TRUE(exitHeard);
  // A tab the browser does not close keeps saying that the presentation ended.
  EXPECT_LT(At(r, "player: ended", At(r, "player: exit")), r.traces.size());
  ExpectColour(r, 2, 300, 120, 0xf4f4f4, "the end's notice over the slide");
  // The slide sits below the tools' strip.
  ExpectColour(r, 0, 300, 80, 0xc00000, "slide 1 below the strip");
}

// The entry shows the start of a 100 kB title, not the whole of it: a text
// field holding it all is laid out on every frame, and the player slowed to a
// frame a second. Both slides play.
TEST_F(PlayerInRuffle, AHundredKilobyteTitleShowsItsFirstLine) {
  const auto& r = R("long-title");
  ASSERT_TRUE(r.loaded) << r.error;
  ASSERT_TRUE(r.waited.empty()) << r.waited;
  const auto shown = std::find_if(r.traces.begin(), r.traces.end(),
                                  [](const std::string& t) { return t.starts_with("player: shown 1. "); });
  ASSERT_NE(shown, r.traces.end());
  EXPECT_TRUE(shown->starts_with("player: shown 1. Long title Long title")) << shown->substr(0, 80);
  EXPECT_LE(shown->size(), 300u);
  EXPECT_THAT(r.traces, Contains("player: start 2"));
}

TEST_F(PlayerInRuffle, TheBookmarkedSlideIsOfferedWhenThePresentationOpensAgain) {
  const auto& r = R("resume");
  ASSERT_TRUE(r.loaded) << r.error;
  const size_t offered = At(r, "player: resume offered 2");
  ASSERT_LT(offered, r.traces.size()) << ::testing::PrintToString(r.traces);
  const size_t resumed = At(r, "player: resume 2", offered);
  ASSERT_LT(resumed, r.traces.size()) << ::testing::PrintToString(r.traces);
  EXPECT_EQ(At(r, "player: slide 1 slide1.swf"), r.traces.size()) << "slide 1 never played";
  EXPECT_LT(At(r, "player: slide 2 slide2.swf", resumed), r.traces.size());
}
#endif

}  // namespace
}  // namespace tsy::player_tests
