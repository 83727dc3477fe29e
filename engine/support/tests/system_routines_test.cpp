/*
 * Checks free helper functions for PowerPoint version lookup, string work, time formatting, unit
 * conversion and running a child process. Several tests run a table of inputs against exact
 * results. The window finder and the screen resolution are process-wide state, so the tests that
 * change them put the defaults back at their end. The process test uses a real runner for exit
 * codes and time limits, and a fake one that records the request for command-line splitting.
 */
#include "engine/support/system_routines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ppt/constants.h"
#include "platform/ppt/ppt.h"
#include "platform/process/fake_process.h"

namespace tsy {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

TEST(SystemRoutinesTest, FrameWindowClassByVersion) {
  EXPECT_EQ(PowerPointFrameClass(8), "PP97FrameClass");
  EXPECT_EQ(PowerPointFrameClass(9), "PP9FrameClass");
  EXPECT_EQ(PowerPointFrameClass(10), "PP10FrameClass");
  EXPECT_EQ(PowerPointFrameClass(11), "PP11FrameClass");
  EXPECT_EQ(PowerPointFrameClass(12), "PP12FrameClass");

  auto app = ppt::Application::Create();
  EXPECT_EQ(GetPPTWndHandle(*app), 0) << "no finder: no window";
  std::vector<std::string> asked;
  // The finder knows one window and notes each class it is asked for, so the handle and the list
  // together show which class name came from the version.
  SetWindowFinder([&](std::string_view cls) {
    asked.emplace_back(cls);
    return cls == "PP11FrameClass" ? 4242 : 0;
  });
  app->SetVersion("11.0");
  EXPECT_EQ(GetPPTWndHandle(*app), 4242);
  app->SetVersion("12.0");
  EXPECT_EQ(GetPPTWndHandle(*app), 0);
  // An empty version gives no class to look for: the result is 0 and the finder is not called,
  // which is why the list below holds two names and not three.
  app->SetVersion("");
  EXPECT_EQ(GetPPTWndHandle(*app), 0);
  EXPECT_THAT(asked, ElementsAre("PP11FrameClass", "PP12FrameClass"));
  // The finder holds a reference to the local list, so it must be removed before the test returns.
  SetWindowFinder({});
}

TEST(SystemRoutinesTest, AnimationModelChoice) {
  auto app = ppt::Application::Create();
  auto autoshape = std::make_shared<ppt::Shape>(app->ctx_ptr(), ppt::msoAutoShape);
  auto picture = std::make_shared<ppt::Shape>(app->ctx_ptr(), ppt::msoPicture);
  auto linked = std::make_shared<ppt::Shape>(app->ctx_ptr(), ppt::msoLinkedPicture);
  auto plain_picture = std::make_shared<ppt::Shape>(app->ctx_ptr(), ppt::msoPicture);
  // Only a picture or linked picture with a visible shadow turns the answer to false at version
  // 10. plain_picture has the same type as picture but no shadow set, which shows that the type
  // alone does not decide.
  picture->Shadow().Visible = true;
  linked->Shadow().Visible = true;
  app->SetVersion("10.0");
  EXPECT_TRUE(IsXPOrLater(*app, nullptr));
  EXPECT_TRUE(IsXPOrLater(*app, autoshape.get()));
  EXPECT_FALSE(IsXPOrLater(*app, picture.get()));
  EXPECT_FALSE(IsXPOrLater(*app, linked.get()));
  EXPECT_TRUE(IsXPOrLater(*app, plain_picture.get()));
  app->SetVersion("9.0");
  EXPECT_FALSE(IsXPOrLater(*app, nullptr));
  EXPECT_FALSE(IsXPOrLater(*app, autoshape.get()));
}

TEST(SystemRoutinesTest, SplitString) {
  struct Case {
    const char* text;
    const char* delimiter;
    std::vector<std::string> parts;
  };
  // A delimiter ends a part: "a|b||c|" gives four parts, one of them empty, and no fifth after the
  // last delimiter. So "|" gives one empty part and an empty text gives none.
  const std::vector<Case> cases = {
      {"a|b||c|", "|", {"a", "b", "", "c"}},
      {"", "|", {}},
      {"|a", "|", {"", "a"}},
      {"abc", "|", {"abc"}},
      {"|", "|", {""}},
      {"a<>b<>", "<>", {"a", "b"}},
      {"abc", "", {"abc"}},
  };
  for (const Case& c : cases) {
    // The old element must be gone afterwards: the result replaces the vector's content and is not
    // appended to it.
    std::vector<std::string> parts{"stale"};
    EXPECT_TRUE(SplitString(c.text, c.delimiter, parts));
    EXPECT_EQ(parts, c.parts) << c.text;
  }
  // No length limit on where a delimiter may stand.
  std::vector<std::string> parts;
  SplitString(std::string(40000, 'x') + "|y", "|", parts);
  EXPECT_EQ(parts.size(), 2u);
}

TEST(SystemRoutinesTest, ReplaceAllRescanningAndRemoveChar) {
  // Text made by a replacement is searched again. One pass over "aXXXb" would stop at "aXXb"; the
  // next finds the new "XX" and gives "aXb".
  struct Case {
    const char* text;
    const char* search;
    const char* replacement;
    const char* expected;
  } cases[] = {
      {"aXXXb", "XX", "X", "aXb"},
      {"__TITLE__ - __TITLE__", "__TITLE__", "Deck", "Deck - Deck"},
      {"abc", "", "z", "abc"},
      {"aXa", "a", "aa", "aaXaa"},  // would never settle: one pass
      {"none", "q", "r", "none"},
      {"aaaa", "aa", "a", "a"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReplaceAllRescanning(c.text, c.search, c.replacement), c.expected) << c.text;

  struct CharCase {
    const char* what;
    std::string text, character, expected;
  };
  // The character must be exactly one UTF-16 unit, however many UTF-8 bytes it takes. The accented
  // letter is the bytes C3 A9 but one unit, so it is removed; taking out a lone A9 would leave
  // half a letter.
  const std::vector<CharCase> chars = {
      {"ASCII", "a,b,,c", ",", "abc"},
      {"two characters match nothing", "a,b", ",b", "a,b"},
      {"no character matches nothing", "a,b", "", "a,b"},
      {"accented letter", "caf\u00e9 \u00e9t\u00e9", "\u00e9", "caf t"},
      {"a character of two UTF-16 units is two characters", "a\U0001F600b", "\U0001F600", "a\U0001F600b"},
      {"a stray byte is no character: letters are not cut", "caf\u00e9", "\xA9", "caf\u00e9"},
  };
  for (const CharCase& c : chars) EXPECT_EQ(RemoveChar(c.text, c.character), c.expected) << c.what;
}

TEST(SystemRoutinesTest, FormatTime) {
  // Rounding comes before the split into fields, so 59.5 becomes 60 and carries to 00:01:00 and
  // never shows 60 seconds. Hours do not wrap: 360000 / 3600 gives 100. Negative and NaN input
  // give zero, NaN without a tenths digit even when tenths are asked for.
  struct Case {
    double seconds;
    bool tenths;
    const char* expected;
  } cases[] = {
      {3725.4, false, "01:02:05"}, {3725.4, true, "01:02:05.4"}, {0, false, "00:00:00"},
      {59.4, false, "00:00:59"},   {59.5, false, "00:01:00"},    {59.6, false, "00:01:00"},
      {59.96, true, "00:01:00.0"}, {3599.7, false, "01:00:00"},  {360000, false, "100:00:00"},
      {-3, false, "00:00:00"},     {std::nan(""), true, "00:00:00"}, {12.25, true, "00:00:12.3"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatTime(c.seconds, c.tenths), c.expected) << c.seconds;
}

TEST(SystemRoutinesTest, TwipsToPixels) {
  float x = 1440, y = 720;
  TwipsToPixels(x, y);
  EXPECT_FLOAT_EQ(x, 96);
  EXPECT_FLOAT_EQ(y, 48);
  // Each axis has its own resolution. With 1440 twips to the inch, 1440 * 120 / 1440 is 120 across
  // and 10 * 144 / 1440 is 1 down.
  SetScreenPixelsPerInch(120, 144);
  x = 1440, y = 10;
  TwipsToPixels(x, y);
  EXPECT_FLOAT_EQ(x, 120);
  EXPECT_FLOAT_EQ(y, 1);
  SetScreenPixelsPerInch(96, 96);
}

TEST(SystemRoutinesTest, RunAndWait) {
  // The child's exit code is passed through; -1 stands for a program that cannot be started, an
  // empty command and a run over its time limit.
  plx::LinuxProcessRunner real;
  EXPECT_EQ(RunAndWait("sh -c \"exit 3\"", {}, std::chrono::seconds(20), real), 3);
  EXPECT_EQ(RunAndWait("/nonexistent/tsy_compress -r x .", {}, std::chrono::seconds(20), real), -1);
  EXPECT_EQ(RunAndWait("", {}, std::chrono::seconds(20), real), -1);
  EXPECT_EQ(RunAndWait("sleep 30", {}, std::chrono::milliseconds(200), real), -1);

  plx::FakeProcessRunner fake;
  fake.QueueResult(plx::ExitedWith(0));
  // Quotes group words with blanks and are dropped, a backslash inside them stays, and *.wav
  // reaches the program unexpanded.
  EXPECT_EQ(RunAndWait(R"("/opt/t/tsy-compress" -r "__px__My Deck" "deck\narration" -x *.wav)", "/pres",
                       std::chrono::minutes(1), fake),
            0);
  ASSERT_EQ(fake.Calls().size(), 1u);
  EXPECT_THAT(fake.Calls()[0].request.argv,
              ElementsAreArray({"/opt/t/tsy-compress", "-r", "__px__My Deck", "deck\\narration", "-x", "*.wav"}));
  EXPECT_EQ(fake.Calls()[0].request.workingDir, "/pres");
}

}  // namespace
}  // namespace tsy
