// Pages 3 and 4: loading stored values, the number boxes' rules, storing.
#include <gtest/gtest.h>

#include "authoring/library/library_options_model.h"
#include "authoring/library/option_pages_model.h"
#include "authoring/library/tests/fixtures.h"

namespace authoring::library::testing {
namespace {

// Nothing is put in the store before Load, so each value here is the model's own fallback. The
// number boxes are compared as text because the model hands them out as strings, while charSet,
// delivery and bitRate are plain numbers.
TEST(OptionPages, EmptyStoreShowsTheDefaults) {
  World w;
  OptionPagesModel m;
  m.Load(w.services);
  EXPECT_EQ(m.Duration(), "5");
  EXPECT_EQ(m.Mouse(), "5");
  EXPECT_TRUE(m.savePrompt);
  EXPECT_FALSE(m.optimizeAudio);
  EXPECT_TRUE(m.resizeWindow);
  EXPECT_EQ(m.FrameRate(), "30");
  EXPECT_EQ(m.charSet, 0);
  EXPECT_EQ(m.misc, (std::array<bool, 4>{true, true, false, false}));
  EXPECT_EQ(m.delivery, OptionPagesModel::kWeb);
  EXPECT_EQ(m.bitRate, 1);
  EXPECT_FALSE(m.lossless);
  EXPECT_EQ(m.Quality(), "75");
  // The custom fields still carry values under kWeb (bit rate 1, quality 75); they are just not
  // enabled.
  EXPECT_FALSE(m.CustomEnabled());
}

// One stored value -> what the page shows -> what OK stores back.
struct LoadCase {
  const char* key;
  const char* value;  // stored
  // Turns the field under test into text, so one table can cover strings, numbers and flags. A
  // flag reads as "1" or "0" through std::to_string.
  std::function<std::string(const OptionPagesModel&)> read;
  const char* shows;
  // Differs from shows where storing applies a rule that loading does not: a silent duration of
  // "0" is shown as "0" but goes back as "5".
  const char* keeps;  // stored back by OK
};

TEST(OptionPages, StoredValuesTable) {
  const auto dur = [](const OptionPagesModel& m) { return m.Duration(); };
  const auto fps = [](const OptionPagesModel& m) { return m.FrameRate(); };
  const auto q = [](const OptionPagesModel& m) { return m.Quality(); };
  const auto rate = [](const OptionPagesModel& m) { return std::to_string(m.bitRate); };
  const auto del = [](const OptionPagesModel& m) { return std::to_string(m.delivery); };
  const auto cs = [](const OptionPagesModel& m) { return std::to_string(m.charSet); };
  const auto save = [](const OptionPagesModel& m) { return std::to_string(m.savePrompt); };
  const auto loss = [](const OptionPagesModel& m) { return std::to_string(m.lossless); };
  // Loading drops the fraction (7.5 gives 7) and the minus sign (-3 gives 3), and unusable text
  // falls back to the default. DeliveryType is stored one higher than the index the page holds, so
  // 3 shows as 2 and goes back as 3, while 4 is out of range and falls back to index 0, stored as
  // 1. The two flags read a stored "1" differently: SavePrompt comes up off, ImgNoLoss comes up on
  // and is written back as -1.
  const LoadCase cases[] = {
      {.key = "Silent duration", .value = "7.5", .read = dur, .shows = "7", .keeps = "7"},
      {.key = "Silent duration", .value = "", .read = dur, .shows = "5", .keeps = "5"},
      {.key = "Silent duration", .value = "-3", .read = dur, .shows = "3", .keeps = "3"},
      {.key = "Silent duration", .value = "0", .read = dur, .shows = "0", .keeps = "5"},
      {.key = "ImgQualityFactor", .value = "250", .read = q, .shows = "100", .keeps = "100"},
      {.key = "ImgQualityFactor", .value = "0", .read = q, .shows = "75", .keeps = "75"},
      {.key = "ImgQualityFactor", .value = "abc", .read = q, .shows = "75", .keeps = "75"},
      // the OK check bounds it
      {.key = "DefaultFrameRate", .value = "120", .read = fps, .shows = "120", .keeps = "30"},
      {.key = "DefaultFrameRate", .value = "5", .read = fps, .shows = "5", .keeps = "10"},
      {.key = "DefaultFrameRate", .value = "31", .read = fps, .shows = "31", .keeps = "31"},
      {.key = "DefaultFrameRate", .value = "12.9", .read = fps, .shows = "12", .keeps = "12"},
      {.key = "BitRate", .value = "-3", .read = rate, .shows = "3", .keeps = "3"},
      {.key = "BitRate", .value = "20", .read = rate, .shows = "1", .keeps = "1"},
      {.key = "BitRate", .value = "2.5", .read = rate, .shows = "2", .keeps = "2"},
      {.key = "DeliveryType", .value = "4", .read = del, .shows = "0", .keeps = "1"},
      {.key = "DeliveryType", .value = "3", .read = del, .shows = "2", .keeps = "3"},
      {.key = "DeliveryType", .value = "2", .read = del, .shows = "1", .keeps = "2"},
      {.key = "DeviceFontType", .value = "5", .read = cs, .shows = "0", .keeps = "0"},
      {.key = "DeviceFontType", .value = "1", .read = cs, .shows = "1", .keeps = "1"},
      {.key = "SavePrompt", .value = "1", .read = save, .shows = "0", .keeps = "0"},
      {.key = "ImgNoLoss", .value = "1", .read = loss, .shows = "1", .keeps = "-1"},
      {.key = "ImgNoLoss", .value = "0", .read = loss, .shows = "0", .keeps = "0"},
  };
  for (const LoadCase& c : cases) {
    World w;
    // The option has to be in the store before Setup, as the page is read straight after it.
    w.SetOpt(c.key, c.value);
    LibraryOptionsModel dialog(w.services, {w.logos, w.presenters, w.playlists});
    dialog.Setup();
    EXPECT_EQ(c.read(dialog.Options()), c.shows) << c.key << "=" << c.value;
    dialog.Ok();
    EXPECT_EQ(w.Opt(c.key), c.keeps) << c.key << "=" << c.value;
    // OK writes "0" under this key whichever option the row set.
    EXPECT_EQ(w.Opt("PlayerImageQuality"), "0");
  }
}

TEST(OptionPages, TypedTextTable) {
  struct Typed {
    // Setter and getter are member pointers, so one loop drives four different boxes.
    void (OptionPagesModel::*set)(std::string_view);
    const std::string& (OptionPagesModel::*get)() const;
    const char* key;
    const char* typed;
    // For frame rate rows this is the text after the box has been left, not right after typing: 5
    // becomes 9 and 45 becomes 30. The stored value can differ again, as that 9 ends up as "10".
    const char* shown;
    const char* stored;
  } cases[] = {
      {&OptionPagesModel::SetDuration, &OptionPagesModel::Duration, "Silent duration", "", "0",
       "5"},
      {&OptionPagesModel::SetDuration, &OptionPagesModel::Duration, "Silent duration", "-3", "3",
       "3"},
      {&OptionPagesModel::SetDuration, &OptionPagesModel::Duration, "Silent duration", "4x", "4",
       "4"},
      {&OptionPagesModel::SetMouse, &OptionPagesModel::Mouse, "MouseClickDelay", "2.7", "2", "2"},
      {&OptionPagesModel::SetMouse, &OptionPagesModel::Mouse, "MouseClickDelay", "", "0", "0"},
      {&OptionPagesModel::SetFrameRate, &OptionPagesModel::FrameRate, "DefaultFrameRate", "5", "9",
       "10"},
      {&OptionPagesModel::SetFrameRate, &OptionPagesModel::FrameRate, "DefaultFrameRate", "45",
       "30", "30"},
      {&OptionPagesModel::SetFrameRate, &OptionPagesModel::FrameRate, "DefaultFrameRate", "-7", "9",
       "10"},
      {&OptionPagesModel::SetFrameRate, &OptionPagesModel::FrameRate, "DefaultFrameRate", "12",
       "12", "12"},
      {&OptionPagesModel::SetQuality, &OptionPagesModel::Quality, "ImgQualityFactor", "", "1", "1"},
      {&OptionPagesModel::SetQuality, &OptionPagesModel::Quality, "ImgQualityFactor", "250", "100",
       "100"},
      {&OptionPagesModel::SetQuality, &OptionPagesModel::Quality, "ImgQualityFactor", "62.5",
       "62.5", "62.5"},
  };
  for (const Typed& c : cases) {
    World w;
    OptionPagesModel m;
    m.Load(w.services);
    (m.*c.set)(c.typed);
    // Frame rate is bounded on leaving the box, so the shown check needs this call first. The
    // other boxes already show their corrected text after the setter.
    if (c.set == &OptionPagesModel::SetFrameRate) m.FrameRateLeft();
    EXPECT_EQ((m.*c.get)(), c.shown) << c.key << " typed " << c.typed;
    // Runs for every row ahead of Save, so frame rate rows pass through it twice. The shown check
    // has to stay above it and Save to see 9 before "10" is stored.
    m.FrameRateLeft();
    m.Save(w.services);
    EXPECT_EQ(w.Opt(c.key), c.stored) << c.key << " typed " << c.typed;
  }
}

// The number boxes keep no more typed characters than their rule allows; a
// text set by code (a stored option) is not cut.
TEST(OptionPages, TypedTextIsCutAtTheBoxLimitAndCodeSetTextIsNot) {
  OptionPagesModel m;
  // The cut keeps the leading characters: three for duration and mouse, two for frame rate.
  m.TypeDuration("1234");
  EXPECT_EQ(m.Duration(), "123");
  m.TypeMouse("98765");
  EXPECT_EQ(m.Mouse(), "987");
  m.TypeFrameRate("123");
  EXPECT_EQ(m.FrameRate(), "12");
  // A three-character cut would leave "009" and so 9; getting 99 shows that all four characters
  // were used.
  m.TypeQuality("0099");
  EXPECT_EQ(m.Quality(), "99") << "no limit: the whole text, then the range";
  m.SetDuration("1234");
  EXPECT_EQ(m.Duration(), "1234");
  World w;
  w.SetOpt("MouseClickDelay", "4567");
  // Load replaces the "987" typed earlier, and the four-character stored value arrives whole.
  m.Load(w.services);
  EXPECT_EQ(m.Mouse(), "4567");
}

TEST(OptionPages, CustomEditsStayWhenDeliveryChangesBack) {
  World w;
  OptionPagesModel m;
  m.Load(w.services);
  m.SelectDelivery(OptionPagesModel::kCustom);
  EXPECT_TRUE(m.CustomEnabled());
  // These three edits are made while custom delivery is selected, each to a value other than its
  // default, so a reset on switching back would show up in the store.
  m.bitRate = 7;
  m.lossless = true;
  m.SetQuality("40");
  m.SelectDelivery(OptionPagesModel::kWeb);
  EXPECT_FALSE(m.CustomEnabled());
  // Save writes the custom fields even though CustomEnabled is now false. DeliveryType goes out as
  // "1" for kWeb.
  m.Save(w.services);
  EXPECT_EQ(w.Opt("DeliveryType"), "1");
  EXPECT_EQ(w.Opt("BitRate"), "7");
  EXPECT_EQ(w.Opt("ImgNoLoss"), "-1");
  EXPECT_EQ(w.Opt("ImgQualityFactor"), "40");
}

TEST(OptionPages, MiscBoxesStoreTheirOwnSense) {
  World w;
  OptionPagesModel m;
  m.Load(w.services);
  // Taken in order, the first two boxes are stored inverted and the last two as they are: false,
  // true, true, false becomes 1, 0, 1, 0. Mixing the values within each pair catches a box stored
  // in the wrong sense.
  m.misc = {false, true, true, false};
  m.Save(w.services);
  EXPECT_EQ(w.Opt("NoFolderExistPrompt"), "1");
  EXPECT_EQ(w.Opt("OverwriteZip"), "0");
  EXPECT_EQ(w.Opt("LaunchWithoutPrompt"), "1");
  EXPECT_EQ(w.Opt("TessalyUploader"), "0");
}

}  // namespace
}  // namespace authoring::library::testing
