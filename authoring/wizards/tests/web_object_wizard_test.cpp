// The web object wizard's model: flow and header by display, the address and
// size checks, Browse, the presets carried over, the edit prefill, and
// Finish's placeholder, tags, slide tag and folder copy.
#include <gtest/gtest.h>

#include "authoring/core/scramble.h"
#include "authoring/wizards/tests/wizard_world.h"
#include "authoring/wizards/web_object_insertion.h"
#include "authoring/wizards/web_object_wizard.h"

namespace authoring::wizards::testing {
namespace {

using plx::PromptAnswer;
using Tags = std::vector<std::pair<std::string, std::string>>;

// Reads in binary so that the bytes are compared as they lie on disk. A file that cannot be opened
// gives an empty string, so a page missing from a copy fails the comparison with its expected
// text.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A local web site with its index page.
fs::path Site(WizardWorld& w, const std::string& name, const std::string& index = "index.html") {
  // The second page lies one folder down, so the copy tests can tell a copy of the whole tree from
  // one of the top level. The index name is a parameter because the address check accepts both
  // index.html and index.htm.
  const fs::path site = w.Root() / name;
  WriteBytes(site / index, "<html><body>site</body></html>");
  WriteBytes(site / "pages" / "two.html", "two");
  return site;
}

// One model is walked along both routes. For a new window the pages run 0, 1, 2, 3, 4 and the
// header counts three steps; in the player page 3 drops out, so they run 0, 1, 2, 4 with two
// steps. Page 0 is the welcome page and is not counted.
TEST(WebObjectWizard, FlowAndHeaderFollowTheDisplay) {
  WizardWorld w;
  w.Deck();
  WebObjectWizardModel m(w.Services());
  EXPECT_EQ(m.Frame().Header().title, "Web Object Wizard");
  EXPECT_EQ(m.Frame().Header().steps, "START");
  EXPECT_EQ(m.Frame().Header().instructions, "Welcome to the Web Object Wizard.");
  m.Next();
  EXPECT_EQ(m.Frame().Header().steps, "1 of 2");
  m.ChooseDisplay(kInNewWindow);
  EXPECT_EQ(m.Frame().Header().steps, "1 of 3");  // at once
  // No address has been typed, so the one the model starts with must already pass the check on
  // page 1.
  m.Next();
  EXPECT_EQ(m.Frame().CurrentPage(), 2);
  EXPECT_EQ(m.SizeCaptions()[0], "Full Screen");
  EXPECT_EQ(m.Frame().Header().steps, "2 of 3");
  m.Next();
  EXPECT_EQ(m.Frame().CurrentPage(), 3);
  EXPECT_EQ(m.Frame().Header().steps, "3 of 3");
  m.Next();
  EXPECT_EQ(m.Frame().CurrentPage(), 4);
  EXPECT_EQ(m.Frame().NextCaption(), "Finish");
  // Nothing is inserted before Finish: the last page says what Finish does.
  EXPECT_EQ(m.Frame().Header().instructions, "Click Finish to insert the web object.");
  m.Back();
  EXPECT_EQ(m.Frame().CurrentPage(), 3);
  m.Back();
  // Two more steps back, 3 to 2 and 2 to 1. There Back is disabled, so the welcome page cannot be
  // reached again.
  m.Back();
  EXPECT_EQ(m.Frame().CurrentPage(), 1);
  EXPECT_FALSE(m.Frame().BackEnabled());
  m.ChooseDisplay(kInPlayer);
  m.Next();
  EXPECT_EQ(m.SizeCaptions()[0], "Full Slide");
  // Captions are indexed from 0 while size options count from 1, so index 3 is option 4.
  EXPECT_EQ(m.SizeCaptions()[3], "");  // 1024 x 768 hidden in the player
  m.Next();
  EXPECT_EQ(m.Frame().CurrentPage(), 4);  // no browser page in the player
  // Back has to skip the browser page too: it goes from 4 straight to 2, not to 3.
  m.Back();
  EXPECT_EQ(m.Frame().CurrentPage(), 2);
}

TEST(WebObjectWizard, AddressChecks) {
  WizardWorld w;
  w.Deck();
  const fs::path site = Site(w, "site");
  const fs::path htm = Site(w, "htm", "index.htm");
  fs::create_directories(w.Root() / "empty");
  // The link points to a site that passes when named directly, so the refusal can only come from
  // its being a link.
  fs::create_symlink(site, w.Root() / "linked");
  const std::string kEnter = "Please enter a web address";
  const std::string kNoFolder = "Folder does not exist.";
  // Returned for a folder that exists but has neither index file; a folder that does not exist
  // gets the other message.
  const std::string kNoIndex =
      "Could not locate 'index.html' or 'index.htm' in the specified folder.";
  struct Case {
    std::string typed;
    std::string message;  // "" passes
    // The address is written back whether or not the check passes, so refused rows have a kept
    // value as well.
    std::string kept;     // the address after the check
  };
  const Case cases[] = {
      {"", kEnter, ""},
      {"   ", kEnter, ""},
      {"http://", "", "http://"},
      {"  http://example.com/a  ", "", "http://example.com/a"},
      {"HTTPS://example.com", "", "HTTPS://example.com"},
      {"www.example.com/page", "", "http://www.example.com/page"},
      {"repository://key-12", "", "repository://key-12"},
      {"//server/share/site", "", "//server/share/site"},
      {"\\\\server\\share\\site", "", "\\\\server\\share\\site"},
      {"javascript:alert(1)", kEnter, "javascript:alert(1)"},
      {"JavaScript:alert(1)//http://x", kEnter, "JavaScript:alert(1)//http://x"},
      {"java\tscript:alert(1)", kEnter, "java\tscript:alert(1)"},
      {" vbscript:msgbox", kEnter, "vbscript:msgbox"},
      {"data:text/html,<b>x</b>", kEnter, "data:text/html,<b>x</b>"},
      {(w.Root() / "missing").string(), kNoFolder, (w.Root() / "missing").string()},
      {"C:\\no\\such\\site", kNoFolder, "C:\\no\\such\\site"},
      {(w.Root() / "linked").string(), kNoFolder, (w.Root() / "linked").string()},
      {(w.Root() / "empty").string(), kNoIndex, (w.Root() / "empty").string()},
      {site.string(), "", site.string()},
      {htm.string(), "", htm.string()},
  };
  for (const Case& c : cases) {
    // A new model for each row, so that neither a refused address nor the focus carries over into
    // the next one.
    WebObjectWizardModel m(w.Services());
    m.Next();
    m.SetUrl(c.typed);
    // The rows share one world and its messages pile up, so each row compares with the count taken
    // just before its own Next.
    const std::size_t asked = w.Messages().size();
    const NextStep step = m.Next();
    EXPECT_EQ(m.Choice().url, c.kept) << c.typed;
    if (c.message.empty()) {
      EXPECT_EQ(step, NextStep::kMoved) << c.typed;
      EXPECT_EQ(w.Messages().size(), asked) << c.typed;
      continue;
    }
    EXPECT_EQ(step, NextStep::kStayed) << c.typed;
    // Asserted, not just expected: the next lines read the last message and the last question,
    // which must exist and belong to this row.
    ASSERT_EQ(w.Messages().size(), asked + 1) << c.typed;
    EXPECT_EQ(w.Messages().back(), c.message);
    EXPECT_EQ(w.prompter.Questions().back().caption, "Tessaly Plexivo");
    // A refusal also names the field at fault, here the address on page 1.
    EXPECT_EQ(m.Focus(), "urlEdit");
  }
}

// The limits are inclusive and depend on the display: 720 x 540 passes in the player and 1600 x
// 1200 in a window, while one pixel more is refused. Each refused row has a single wrong measure,
// so the message and the focus both point to it. Text that is no number, such as "abc", is treated
// like 0.
TEST(WebObjectWizard, CustomSizeChecks) {
  WizardWorld w;
  w.Deck();
  // The messages are compared whole, so the two blanks after the first sentence count as well.
  const std::string kPlayerWide =
      "Web objects with width greater than 720 pixels cannot be displayed in the Tessaly "
      "Player.  For widths greater than 720 pixels, click the Back button and then select the "
      "option to display the movie in its own window.";
  const std::string kPlayerHigh =
      "Web objects with height greater than 540 pixels cannot be displayed in the Tessaly "
      "Player.  For heights greater than 540 pixels, click the Back button and then select the "
      "option to display the movie in its own window.";
  const std::string kNoWidth = "A Web object must have a width greater than 0 pixels.";
  const std::string kNoHeight = "A Web object must have a height greater than 0 pixels.";
  struct Case {
    int display, option;
    // Width and height are text, as typed into the fields; that is how "abc" and "-1" can reach
    // the check. An empty message means that the row passes, and its focus is then not looked at.
    std::string width, height, message, focus;
  };
  const Case cases[] = {
      {kInPlayer, kCustomSize, "720", "540", "", ""},
      {kInPlayer, kCustomSize, "721", "540", kPlayerWide, "widthEdit"},
      {kInPlayer, kCustomSize, "720", "541", kPlayerHigh, "heightEdit"},
      {kInPlayer, kCustomSize, "0", "240", kNoWidth, "widthEdit"},
      {kInPlayer, kCustomSize, "abc", "240", kNoWidth, "widthEdit"},
      {kInPlayer, kCustomSize, "320", "-1", kNoHeight, "heightEdit"},
      {kInPlayer, 2, "9999", "0", "", ""},  // the presets are not checked
      {kInNewWindow, kCustomSize, "1600", "1200", "", ""},
      {kInNewWindow, kCustomSize, "1601", "1200",
       "A Web object cannot have width greater than 1600 pixels.", "widthEdit"},
      {kInNewWindow, kCustomSize, "1600", "1201",
       "A Web object cannot have height greater than 1200 pixels.", "heightEdit"},
  };
  for (const Case& c : cases) {
    WebObjectWizardModel m(w.Services());
    m.Next();
    // The display is chosen before the size page because it decides which limits apply there.
    m.ChooseDisplay(c.display);
    m.Next();
    m.ChooseSize(c.option);
    m.SetWidth(c.width);
    m.SetHeight(c.height);
    const std::size_t asked = w.Messages().size();
    const NextStep step = m.Next();
    if (c.message.empty()) {
      EXPECT_EQ(step, NextStep::kMoved) << c.width << "x" << c.height;
      // A passed check leads to the finish page in the player and to the browser page for a
      // window.
      EXPECT_EQ(m.Frame().CurrentPage(), c.display == kInPlayer ? 4 : 3);
      continue;
    }
    EXPECT_EQ(step, NextStep::kStayed) << c.width << "x" << c.height;
    ASSERT_EQ(w.Messages().size(), asked + 1);
    EXPECT_EQ(w.Messages().back(), c.message);
    EXPECT_EQ(m.Focus(), c.focus);
  }
}

// A size option is only a number, and its meaning depends on the display: option 3 is 800 x 600
// for a window but 320 x 240 in the player, and option 4 exists for a window only. When the
// display changes to the player, such a choice must therefore become a custom size with the same
// pixels, or it would silently turn into another size.
TEST(WebObjectWizard, APresetThePlayerLacksBecomesCustom) {
  WizardWorld w;
  w.Deck();
  // A new object: 1024 x 768 chosen for a window, then the player.
  WebObjectWizardModel m(w.Services());
  m.Next();
  m.ChooseDisplay(kInNewWindow);
  m.Next();
  m.ChooseSize(4);
  m.Back();
  // The display changes after the size was chosen; the size page has to be entered again for the
  // conversion to show.
  m.ChooseDisplay(kInPlayer);
  m.Next();
  EXPECT_EQ(m.Choice().sizeOption, kCustomSize);
  EXPECT_EQ(m.Choice().width, "1024");
  EXPECT_EQ(m.Choice().height, "768");
  // The custom size now holds 1024, which is more than the player's 720.
  EXPECT_EQ(m.Next(), NextStep::kStayed);  // refused by the width check
  // The third option means 800 x 600 only when it was chosen for a window.
  WebObjectWizardModel third(w.Services());
  third.Next();
  third.ChooseDisplay(kInNewWindow);
  third.Next();
  third.ChooseSize(3);
  third.Back();
  third.ChooseDisplay(kInPlayer);
  third.Next();
  EXPECT_EQ(third.Choice().sizeOption, kCustomSize);
  EXPECT_EQ(third.Choice().width, "800");
  WebObjectWizardModel player(w.Services());
  player.Next();
  // No display is chosen here, since a new object starts with the player. The second Next
  // therefore opens the size page with the player's own presets.
  player.Next();
  player.ChooseSize(3);
  player.Back();
  // Entering the size page again without a change of display must leave option 3 alone; a
  // conversion on every entry would make it custom.
  player.Next();
  EXPECT_EQ(player.Choice().sizeOption, 3);
}

TEST(WebObjectWizard, BrowseSourcesAndTheirSetting) {
  {
    // Each block has a world of its own, so settings and messages from one do not reach the other.
    WizardWorld w;
    w.Deck();
    // The stored source is the repository, but nothing enables it here. The model falls back to
    // local folders as it is built and writes the corrected value "0" back.
    w.Set("LastWOLinkTypeState", "1");
    WebObjectWizardModel m(w.Services());
    EXPECT_FALSE(m.RepositoryEnabled());
    EXPECT_EQ(m.BrowseSources(), std::vector<std::string>{"Local folders"});
    EXPECT_EQ(m.BrowseSource(), 0);
    EXPECT_EQ(w.Setting("LastWOLinkTypeState"), "0");
    const fs::path site = Site(w, "site");
    // Answers are queued before the call because Browse asks for the folder while it runs.
    w.prompter.Queue(PromptAnswer::Path(site));
    m.Browse();
    EXPECT_EQ(m.Choice().url, site.string());
    EXPECT_EQ(w.prompter.Questions().back().caption,
              "Please select the folder containing the web object");
    // A cancelled folder prompt leaves the address from the first Browse in place.
    w.prompter.Queue(PromptAnswer::Cancel());
    m.Browse();
    EXPECT_EQ(m.Choice().url, site.string());
  }
  {
    WizardWorld w;
    w.Deck();
    // This setting makes the repository available, so the stored source "1" is now kept.
    w.Set("EnableServerPLX7", "1");
    w.Set("LastWOLinkTypeState", "1");
    w.Set("Username", "ann");
    // The password is saved through the same store that Browse reads from. The recorded login
    // "ann:s3cret" shows that it comes back unchanged and is paired with the Username setting.
    ASSERT_TRUE(SaveStoredPassword(StoredPassword::Repository, "s3cret", w.settings, w.secrets));
    std::vector<std::string> logins;
    bool accept = true;
    RepositoryAccess access;
    // Both locals are captured by reference, so changing accept later changes the answer the same
    // model gets. They are declared before the model and so outlive it.
    access.authenticate = [&](const std::string& u, const std::string& p) {
      logins.push_back(u + ":" + p);
      return accept;
    };
    access.choose = [](const std::string&, const std::string&) { return std::string("DOC-7"); };
    WebObjectWizardModel m(w.Services(), access);
    EXPECT_TRUE(m.RepositoryEnabled());
    EXPECT_EQ(m.BrowseSource(), 1);
    m.Browse();
    EXPECT_EQ(m.Choice().url, "repository://DOC-7");
    EXPECT_EQ(logins, std::vector<std::string>{"ann:s3cret"});
    // From here the login fails. The address set next must survive the failed Browse, and the user
    // is told why nothing was chosen.
    accept = false;
    m.SetUrl("http://kept");
    m.Browse();
    EXPECT_EQ(m.Choice().url, "http://kept");
    EXPECT_EQ(w.Messages().back(),
              "Unable to authenticate user login.\r\n\r\nPlease double check your login "
              "information and your connection to the Internet.");
    // Choosing a source stores it at once, without waiting for Browse or Finish.
    m.ChooseBrowseSource(0);
    EXPECT_EQ(w.Setting("LastWOLinkTypeState"), "0");
  }
}

// Only 0 and 1 are entries in the source list. Out of range numbers (7, -1) and text (abc) become
// 0, while " 1 " is trimmed and read as 1.
TEST(WebObjectWizard, AStoredSourceThatIsNoEntryStartsOnLocalFolders) {
  for (std::string stored : {"7", "-1", "abc", " 1 "}) {
    WizardWorld w;
    w.Deck();
    // The repository must be enabled, or " 1 " would fall back to 0 as well and the rows could not
    // be told apart.
    w.Set("EnableServerPLX7", "1");
    w.Set("LastWOLinkTypeState", stored);
    WebObjectWizardModel m(w.Services());
    const int expected = stored == " 1 " ? 1 : 0;
    EXPECT_EQ(m.BrowseSource(), expected) << stored;
    // The setting is rewritten in plain form too, so " 1 " is stored as "1".
    EXPECT_EQ(w.Setting("LastWOLinkTypeState"), std::to_string(expected)) << stored;
  }
}

// Tags are text and may hold anything, so the prefill has to cope with blanks, empty values and
// values out of range. The two rows cover a window with a custom size and a player object with odd
// values.
TEST(WebObjectWizard, EditPrefillReadsTheTagsBack) {
  struct Case {
    std::string name;
    Tags tags;
    // The pause is a tag of the slide, not of the shape, so it is kept apart from the other tags.
    std::string pause;
    std::function<void(const WebObjectChoice&)> check;
  };
  const Case cases[] = {
      {"window custom",
       {{"WOURL", "http://a"},
        {"TSY_PLAYER", "NO"},
        {"WOSIZE", " 5 "},
        {"WOHRES", "1000"},
        {"WOVRES", "700"},
        {"WOMBAR", "-1"},
        {"WOSCROLL", "1"},
        {"TESSALY_SCALE_MODE", ""}},
       "0",
       [](const WebObjectChoice& c) {
         EXPECT_EQ(c.url, "http://a");
         EXPECT_EQ(c.display, kInNewWindow);
         // " 5 " is trimmed before it is read, and 5 is the custom size.
         EXPECT_EQ(c.sizeOption, kCustomSize);
         EXPECT_EQ(c.width, "1000");
         EXPECT_EQ(c.height, "700");
         // A bar counts as on only for the value -1 among those tried: the first bar holds "-1"
         // and is on, while the last, WOSCROLL, holds "1" and is off.
         EXPECT_TRUE(c.bars[0]);
         EXPECT_FALSE(c.bars[5]);
         EXPECT_FALSE(c.manual);
         // An empty scale mode is read as 0.
         EXPECT_EQ(c.scaleMode, 0);
       }},
      {"player",
       {{"WOURL", ""},
        {"TSY_PLAYER", "YES"},
        {"WOSIZE", "7"},
        {"TESSALY_SCALE_MODE", " 2 "},
        {"TESSALY_LAYER_TIMING", "abc"}},
       " 1 ",
       [](const WebObjectChoice& c) {
         EXPECT_EQ(c.url, "");
         EXPECT_EQ(c.display, kInPlayer);
         // 7 is no size option, so the first one is taken.
         EXPECT_EQ(c.sizeOption, 1);
         EXPECT_EQ(c.scaleMode, 2);
         // The timing is kept as text and is not checked, unlike the size option and the scale
         // mode.
         EXPECT_EQ(c.timing, "abc");
         // The slide's " 1 " is trimmed and read as manual; the other row's "0" gives false.
         EXPECT_TRUE(c.manual);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WizardWorld w;
    w.Deck();
    auto shape = w.SlideAt(1).Shapes().AddShape(ppt::msoShapeRectangle, 5, 5, 200, 100);
    // This tag marks the shape as a web object. Without it the model would offer a new object in
    // place of editing the shape.
    SetTag(*shape, "OVERRIDE_WO", "YES");
    for (const auto& [name, value] : c.tags) SetTag(*shape, name, value);
    SetTag(w.SlideAt(1), "TESSALY_SLIDE_PAUSE", c.pause);
    // Selection and tags must be in place before the model is built, because it reads both in its
    // constructor.
    w.Select(shape);
    WebObjectWizardModel m(w.Services(true));
    EXPECT_EQ(m.Edited(), shape);
    // Editing opens on page 1, past the welcome page, and there is nothing to go back to.
    EXPECT_EQ(m.Frame().CurrentPage(), 1);
    EXPECT_FALSE(m.Frame().BackEnabled());
    c.check(m.Choice());
  }
}

// ---- Finish -------------------------------------------------------------------------

ppt::ShapePtr Last(ppt::Slide& slide) { return slide.Shapes().Item(slide.Shapes().Count()); }

// The display, the size and the presence of the picture file decide the kind of placeholder and
// its box. Player boxes are centred: 320 x 240 on 720 x 540 gives left (720 - 320) / 2 = 200 and
// top (540 - 240) / 2 = 150. A window without a picture leaves 50 points on every side, so 720
// becomes 620. With the picture, the window's icon sits 6 points from the lower right corner: 720
// - 36 - 6 = 678.
TEST(WebObjectInsertion, PlaceholderBySizeDisplayAndPicture) {
  struct Case {
    std::string name;
    double slideWidth;
    int display, option;
    bool picture;
    int type;
    double left, top, width, height;
    // Empty for the placeholder that is only a picture, since it has no text to check.
    std::string lastLine;  // of the description ("" none)
  };
  const Case cases[] = {
      {.name = "player full slide",
       .slideWidth = 720,
       .display = kInPlayer,
       .option = 1,
       .picture = false,
       .type = ppt::msoAutoShape,
       .left = 0,
       .top = 0,
       .width = 720,
       .height = 540,
       .lastLine = "Window size:720 X 540"},
      {.name = "player full slide, wide slide",
       .slideWidth = 960,
       .display = kInPlayer,
       .option = 1,
       .picture = false,
       .type = ppt::msoAutoShape,
       .left = 120,
       .top = 0,
       .width = 720,
       .height = 540,
       .lastLine = "Window size:720 X 540"},
      {.name = "player 320x240",
       .slideWidth = 720,
       .display = kInPlayer,
       .option = 3,
       .picture = false,
       .type = ppt::msoAutoShape,
       .left = 200,
       .top = 150,
       .width = 320,
       .height = 240,
       .lastLine = "Window size:320 X 240"},
      {.name = "window full screen",
       .slideWidth = 720,
       .display = kInNewWindow,
       .option = 1,
       .picture = false,
       .type = ppt::msoAutoShape,
       .left = 50,
       .top = 50,
       .width = 620,
       .height = 440,
       .lastLine = "Window size:720 X 540"},
      {.name = "window with picture",
       .slideWidth = 720,
       .display = kInNewWindow,
       .option = 2,
       .picture = true,
       .type = ppt::msoPicture,
       .left = 678,
       .top = 498,
       .width = 36,
       .height = 36,
       .lastLine = ""},
      {.name = "player with picture",
       .slideWidth = 720,
       .display = kInPlayer,
       .option = 2,
       .picture = true,
       .type = ppt::msoGroup,
       .left = 40,
       .top = 30,
       .width = 640,
       .height = 480,
       .lastLine = "Window size:640 X 480"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WizardWorld w;
    w.Deck(1, c.slideWidth, 540);
    // The file must exist before the insertion, as its presence alone separates a plain shape from
    // a picture or a group.
    if (c.picture) w.Picture("web object.png");
    WebObjectChoice choice;
    choice.url = "http://example.com";
    choice.display = c.display;
    choice.sizeOption = c.option;
    // The insertion is called directly, without the model, so the address and size checks of the
    // pages play no part here.
    ASSERT_EQ(InsertWebObject(w.Services(), {.choice = choice, .edited = nullptr}),
              InsertOutcome::kInserted);
    // A new shape goes to the end of the slide's collection, so the last one is the placeholder
    // just made.
    ppt::ShapePtr shape = Last(w.SlideAt(1));
    EXPECT_EQ(shape->Type(), c.type);
    EXPECT_DOUBLE_EQ(shape->Left(), c.left);
    EXPECT_DOUBLE_EQ(shape->Top(), c.top);
    EXPECT_DOUBLE_EQ(shape->Width(), c.width);
    EXPECT_DOUBLE_EQ(shape->Height(), c.height);
    EXPECT_EQ(GetTag(*shape, "OVERRIDE_WO"), "YES");
    ppt::ShapePtr text = shape;
    // The order within the group matters: item 1 carries the description and item 2 is the corner
    // picture. The mark for editing is on the group, while the picture has a tag of its own.
    if (c.type == ppt::msoGroup) {
      ASSERT_EQ(shape->GroupItems().Count(), 2);
      text = shape->GroupItems().Item(1);
      ppt::ShapePtr corner = shape->GroupItems().Item(2);
      EXPECT_EQ(GetTag(*corner, "OVERRIDE"), "YES");
      // The corner picture starts 51 points in from the right and bottom edges of the 640 x 480
      // box at 40, 30, which gives 629 and 459.
      EXPECT_DOUBLE_EQ(corner->Left(), 40 + 640 - 51);
      EXPECT_DOUBLE_EQ(corner->Top(), 30 + 480 - 51);
    }
    if (!c.lastLine.empty()) {
      ppt::TextRange all = text->TextFrame()->TextRange();
      EXPECT_EQ(all.Paragraphs(4).Text(), c.lastLine);
      // Every paragraph but the last ends with a carriage return, which belongs to its text. That
      // is why the address line needs "\r" and the size line above does not.
      EXPECT_EQ(all.Paragraphs(2).Text(), "Address:http://example.com\r");
      // PowerPoint colour values hold red in the low byte, so this is blue.
      EXPECT_EQ(all.Paragraphs(2).Font().Color.RGB, 0xFF0000);
      EXPECT_DOUBLE_EQ(all.Paragraphs(1).Font().Size, 20);
    }
  }
}

// The whole list is compared, so a missing, extra or moved tag fails the test.
TEST(WebObjectInsertion, DefaultsGiveTheTagFamilyInOrder) {
  WizardWorld w;
  w.Deck();
  ASSERT_EQ(InsertWebObject(w.Services(), {.choice = WebObjectChoice{}, .edited = nullptr}),
            InsertOutcome::kInserted);
  // WOHRES and WOVRES carry the choice's width and height fields as they stand. With option 1 they
  // still read 320 and 240, although the full slide box is 720 x 540.
  EXPECT_EQ(TagsOf(*Last(w.SlideAt(1))), (Tags{{"WOTITLE", ""},
                                               {"WOURL", "http://"},
                                               {"OVERRIDE_WO", "YES"},
                                               {"TSY_PLAYER", "YES"},
                                               {"TESSALY_LAYER_TIMING", "0"},
                                               {"WOHRES", "320"},
                                               {"WOVRES", "240"},
                                               {"WOVERB", "0"},
                                               {"WOSIZE", "1"},
                                               {"WOMBAR", "0"},
                                               {"WOSBAR", "0"},
                                               {"WOABAR", "0"},
                                               {"WOTBAR", "0"},
                                               {"WORESIZE", "0"},
                                               {"WOSCROLL", "0"},
                                               {"TESSALY_SCALE_MODE", "0"}}));
  // Manual is on by default and goes to the slide as "1", not to the shape.
  EXPECT_EQ(GetTag(w.SlideAt(1), "TESSALY_SLIDE_PAUSE"), "1");
  WebObjectChoice window;
  window.display = kInNewWindow;
  // The six flags follow the order of the tags from WOMBAR to WOSCROLL, so index 2 is WOABAR. On
  // is written as "-1", the value the edit prefill reads back as true.
  window.bars = {true, false, true, false, true, false};
  window.manual = false;
  InsertWebObject(w.Services(), {.choice = window, .edited = nullptr});
  // The scale mode reads as empty for a window, which the edit prefill takes as 0.
  EXPECT_EQ(GetTag(*Last(w.SlideAt(1)), "TESSALY_SCALE_MODE"), "");
  EXPECT_EQ(GetTag(*Last(w.SlideAt(1)), "WOABAR"), "-1");
  EXPECT_EQ(GetTag(*Last(w.SlideAt(1)), "TSY_PLAYER"), "NO");
  // The pause is shared by the whole slide, so this insertion overwrites the "1" left by the
  // first.
  EXPECT_EQ(GetTag(w.SlideAt(1), "TESSALY_SLIDE_PAUSE"), "0");
}

TEST(WebObjectInsertion, LocalFolderIsCopiedWholeAndReplacedWhole) {
  WizardWorld w;
  w.Deck();
  const fs::path site = Site(w, "site");
  WebObjectChoice c;
  c.url = site.string();
  ASSERT_EQ(InsertWebObject(w.Services(), {.choice = c, .edited = nullptr}),
            InsertOutcome::kInserted);
  // The copy's folder is named by the slide's ID, which does not change when slides are moved,
  // unlike the index. There is one folder per slide, so a later copy for the same slide lands in
  // the same place.
  const fs::path copy =
      w.ProjectFolder() / ("webobject_slide_" + std::to_string(w.SlideAt(1).SlideID()));
  EXPECT_EQ(Read(copy / "index.html"), "<html><body>site</body></html>");
  EXPECT_EQ(Read(copy / "pages" / "two.html"), "two");
  // The tag keeps the folder the user gave, not the copy, so a later edit can copy from the source
  // again.
  EXPECT_EQ(GetTag(*Last(w.SlideAt(1)), "WOURL"), site.string());
  // A second copy replaces the first whole: what the site dropped is gone.
  WriteBytes(copy / "stale.html", "old");
  // The source loses a folder and the copy has gained a file. Copying over the old files without
  // clearing them would leave both behind.
  fs::remove_all(site / "pages");
  InsertWebObject(w.Services(), {.choice = c, .edited = nullptr});
  EXPECT_TRUE(fs::exists(copy / "index.html"));
  EXPECT_FALSE(fs::exists(copy / "stale.html"));
  EXPECT_FALSE(fs::exists(copy / "pages"));
  // No folder or file with ".new" in its name may be left beside the finished copy.
  for (const auto& entry : fs::directory_iterator(w.ProjectFolder()))
    EXPECT_EQ(entry.path().filename().string().find(".new"), std::string::npos);
  // Web and repository addresses make no copy.
  fs::remove_all(copy);
  // The copy was removed just before, so if the folder exists again, one of these insertions made
  // it.
  for (std::string url : {"http://example.com", "repository://K"}) {
    c.url = url;
    InsertWebObject(w.Services(), {.choice = c, .edited = nullptr});
    EXPECT_FALSE(fs::exists(copy)) << url;
  }
}

// The chosen folder contains the project folder, which is where the copy would go, so copying it
// would mean copying into itself.
TEST(WebObjectInsertion, AFolderHoldingTheProjectFolderIsRefusedAndTheTagsKept) {
  WizardWorld w;
  w.Deck();
  // The index page makes the folder a valid site, which leaves its position around the project
  // folder as the reason for the refusal.
  WriteBytes(w.Root() / "deck" / "index.html", "deck site");
  WebObjectChoice c;
  c.url = (w.Root() / "deck").string();
  // A failed copy does not undo the insertion: the object stays with its address and the user gets
  // one message.
  ASSERT_EQ(InsertWebObject(w.Services(), {.choice = c, .edited = nullptr}),
            InsertOutcome::kInserted);
  EXPECT_EQ(GetTag(*Last(w.SlideAt(1)), "WOURL"), c.url);
  EXPECT_FALSE(fs::exists(w.ProjectFolder() /
                          ("webobject_slide_" + std::to_string(w.SlideAt(1).SlideID()))));
  ASSERT_EQ(w.Messages().size(), 1u);
  EXPECT_NE(w.Messages()[0].find("could not be copied"), std::string::npos);
}

TEST(WebObjectInsertion, EditReplacesOnlyAMarkedObjectAndOnlyOnceTheNewOneExists) {
  WizardWorld w;
  w.Deck();
  // With the picture present the object is a group, which lets the test select a part of it.
  w.Picture("web object.png");
  ASSERT_EQ(InsertWebObject(w.Services(), {.choice = WebObjectChoice{}, .edited = nullptr}),
            InsertOutcome::kInserted);
  ppt::ShapePtr group = Last(w.SlideAt(1));
  ASSERT_EQ(group->Type(), ppt::msoGroup);
  // The corner picture selected: its group is edited.
  w.Select(group->GroupItems().Item(2));
  {
    WebObjectWizardModel m(w.Services(true));
    // The selected picture is only a part, so the model has to climb to the group that carries the
    // mark and the tags.
    EXPECT_EQ(m.Edited(), group);
    // A failing placeholder keeps the object, its tags and the slide tag.
    SetTag(w.SlideAt(1), "TESSALY_SLIDE_PAUSE", "0");
    // Manual would write "1" to the slide, while the tag was just set to "0". If it is still "0"
    // after the failed Finish, the slide tag is not touched until the placeholder exists.
    m.SetManual(true);
    m.Next();
    // Two steps reach page 4 because the object is shown in the player, which has no browser page.
    m.Next();
    ASSERT_EQ(m.Frame().CurrentPage(), 4);
    w.app->Faults().Fail("Shapes.AddShape");
    // Finish closes the wizard even when the placeholder fails; the message is the only sign of
    // it.
    EXPECT_EQ(m.Next(), NextStep::kFinished);
    // The fault must be cleared here, or the insertion further down would fail too.
    w.app->Faults().Clear();
    EXPECT_EQ(Last(w.SlideAt(1)), group);
    EXPECT_EQ(GetTag(w.SlideAt(1), "TESSALY_SLIDE_PAUSE"), "0");
    EXPECT_EQ(w.Messages().back(), "Unable to add the web object's placeholder to the slide.");
  }
  // Finishing again replaces it.
  w.Select(group);
  // A new model is needed because the selection and the tags are read only when it is built.
  WebObjectWizardModel again(w.Services(true));
  again.SetUrl("http://example.org");
  while (again.Frame().CurrentPage() < 4) ASSERT_EQ(again.Next(), NextStep::kMoved);
  EXPECT_EQ(again.Next(), NextStep::kFinished);
  // The local pointer still owns the old group, so its address cannot be reused and comparing
  // pointers is enough to tell new from old.
  EXPECT_NE(Last(w.SlideAt(1)), group);
  EXPECT_EQ(again.Edited(), group);
  // A group already on the slide does not stop the new one being grouped.
  ASSERT_EQ(w.SlideAt(1).Shapes().Count(), 2);
  EXPECT_EQ(Last(w.SlideAt(1))->Type(), ppt::msoGroup);
  EXPECT_EQ(GetTag(*Last(w.SlideAt(1)), "WOURL"), "http://example.org");
  // A plain shape is never edited: a new object, the shape kept.
  ppt::ShapePtr plain = w.SlideAt(1).Shapes().Item(1);
  w.Select(plain);
  WebObjectWizardModel insert(w.Services(true));
  // The plain shape lacks the mark, so although the model is asked to edit it falls back to
  // inserting, with an empty address.
  EXPECT_EQ(insert.Edited(), nullptr);
  EXPECT_EQ(insert.Choice().url, "");
  // An empty address would be refused on page 1, so one must be set to reach the last page.
  insert.SetUrl("http://x");
  while (insert.Frame().CurrentPage() < 4) ASSERT_EQ(insert.Next(), NextStep::kMoved);
  insert.Next();
  // Two shapes were on the slide and the new object makes three; the selected shape is still the
  // first.
  EXPECT_EQ(w.SlideAt(1).Shapes().Count(), 3);
  EXPECT_EQ(w.SlideAt(1).Shapes().Item(1), plain);
}

// An edit that changes nothing must write the same tags and the same box. This catches values that
// are read back differently from how they were written, after a real save and load in between.
TEST(WebObjectInsertion, InsertSaveReopenEditUnchangedKeepsTagsAndBox) {
  WizardWorld w;
  w.Deck();
  WebObjectChoice c;
  c.url = "http://example.com/x";
  c.display = kInPlayer;
  c.sizeOption = kCustomSize;
  c.width = "400";
  c.height = "300";
  c.timing = "2";
  c.scaleMode = 1;
  ASSERT_EQ(InsertWebObject(w.Services(), {.choice = c, .edited = nullptr}),
            InsertOutcome::kInserted);
  ppt::PresentationPtr reread = w.SavedAndReread();
  ppt::Slide& slide = *reread->Slides().Item(1);
  ppt::ShapePtr saved = Last(slide);
  // Taken before the edit, which replaces the object these tags belong to.
  const Tags tags = TagsOf(*saved);
  EXPECT_EQ(GetTag(*saved, "WOHRES"), "400");
  EXPECT_DOUBLE_EQ(saved->Width(), 400);
  // The slide has to be shown in the window before a shape on it is selected.
  reread->Parent()->ActiveWindow()->View().GotoSlide(1);
  reread->Parent()->ActiveWindow()->Selection().SelectShapes({saved}, true);
  WizardServices s = w.Services(true);
  // The services must point to the application holding the reread file; otherwise the model would
  // look at the selection in the first deck.
  s.app = reread->Parent()->shared_from_this();
  WebObjectWizardModel m(s);
  ASSERT_EQ(m.Edited(), saved);
  while (m.Frame().CurrentPage() < 4) ASSERT_EQ(m.Next(), NextStep::kMoved);
  EXPECT_EQ(m.Next(), NextStep::kFinished);
  ppt::ShapePtr edited = Last(slide);
  // Even an unchanged edit builds a new object and removes the old one, so the pointers differ
  // while tags and box agree.
  EXPECT_NE(edited, saved);
  EXPECT_EQ(TagsOf(*edited), tags);
  EXPECT_DOUBLE_EQ(edited->Left(), saved->Left());
  EXPECT_DOUBLE_EQ(edited->Top(), saved->Top());
  EXPECT_DOUBLE_EQ(edited->Height(), 300);
}

TEST(WebObjectWizard, ScriptAddressesAndNormalisation) {
  // Blanks and tabs are ignored even inside the word, so " \tjava script:x" counts as javascript.
  // The name must match in full up to the colon, so "javascripts:x" does not.
  const std::pair<std::string, bool> scripts[] = {{"javascript:x", true},
                                                  {"VBScript:x", true},
                                                  {"data:,x", true},
                                                  {" \tjava script:x", true},
                                                  {"http://x", false},
                                                  {"javascripts:x", false},
                                                  {"", false}};
  for (const auto& [address, script] : scripts)
    EXPECT_EQ(IsScriptAddress(address), script) << address;
  const std::pair<std::string, std::string> normalised[] = {
      {"http://x", "http://x"},
      {"HTTPS://x", "HTTPS://x"},
      {"https://x", "https://x"},
      {"www.x.com", "http://www.x.com"},
      {"javascript:a//http://b", "http://javascript:a//http://b"}};
  for (const auto& [in, out] : normalised) EXPECT_EQ(NormaliseWebAddress(in), out) << in;
}

}  // namespace
}  // namespace authoring::wizards::testing
