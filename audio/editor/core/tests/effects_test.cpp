// The volume effects, judged by the samples of the range afterwards, and
// their dialogs' logic.
#include "audio/editor/core/effects.h"
#include "audio/editor/core/edit_commands.h"
#include "audio/editor/core/tests/editor_fixture.h"

namespace audio::editor::testing {
namespace {

class EffectsTest : public EditorTest {
 public:
  // A session whose document holds exactly these mono samples.
  std::unique_ptr<EditorSession> With(const std::vector<std::int16_t>& values, int bits = 16,
                                      int channels = 1) {
    WriteWave("v.wav", channels, 22050, bits, values);
    // The project's base format is that of the track, in rate and bits, so the values need no
    // conversion on the way into the document.
    WriteProject({Slide("v.wav")}, "22050", std::to_string(bits));
    auto s = NewSession();
    EXPECT_TRUE(OpenProject(*s, project().string()));
    return s;
  }
  // The member hides the free function of the same name; without the qualification this would call
  // itself without end.
  static void SelectAll(EditorSession& s) { audio::editor::SelectAll(s); }
};

// The gain is worked out for each channel on its own, as 32767 / peak. On the left, 7 * 81.9175 =
// 573.4 gives 573, and on the right, -200 * 32.767 = -6553.4 gives -6553.
TEST_F(EffectsTest, MaximizeBringsEachChannelsPeakToFullScale) {
  auto s = With({100, -200, 50, 0, 7, 1000, -400, 0}, 16, 2);
  SelectAll(*s);
  ASSERT_TRUE(Maximize(*s));
  // Left 100, 50, 7, -400: peak 400, x 81.9175; right -200, 0, 1000, 0: x 32.767.
  EXPECT_EQ(Channel(s->Document(), 1), (std::vector<std::int16_t>{8192, 4096, 573, -32767}));
  EXPECT_EQ(Channel(s->Document(), 2), (std::vector<std::int16_t>{-6553, 0, 32767, 0}));
  EXPECT_EQ(UndoCaption(*s), "Undo [Maximize]");

  // The peak is taken as a magnitude of 32768, one more than full scale, so the gain is just below
  // 1: -32768 becomes -32767, and 16384 becomes 16383.5, which rounds to 16384.
  auto loud = With({-32768, 16384, 0});
  SelectAll(*loud);
  ASSERT_TRUE(Maximize(*loud));
  EXPECT_EQ(Channel(loud->Document(), 1), (std::vector<std::int16_t>{-32767, 16384, 0}));

  // A peak of 0 offers nothing to divide by; the effect still succeeds and leaves the zeros.
  auto silent = With({0, 0, 0});
  SelectAll(*silent);
  ASSERT_TRUE(Maximize(*silent));
  EXPECT_EQ(Channel(silent->Document(), 1), (std::vector<std::int16_t>{0, 0, 0}));

  // Full scale for 8 bits is 127: the gain is 127 / 64, so 32 becomes 63.5 and rounds to 64.
  auto eight = With({-64, 32, 0}, 8);
  SelectAll(*eight);
  ASSERT_TRUE(Maximize(*eight));
  EXPECT_EQ(Channel(eight->Document(), 1), (std::vector<std::int16_t>{-127, 64, 0}));
}

TEST_F(EffectsTest, ChangeVolumeScalesTheRangeOnly) {
  auto s = With({1, 3, 5, -5, 20000, 30000, 7});
  // Positions count from 1 and both ends belong to the range, so 2 to 6 covers 3, 5, -5, 20000 and
  // 30000, while the 1 and the 7 outside must stay.
  s->State().SelStartPos = 2;
  s->State().SelEndPos = 6;
  // Halves round to the even neighbour: 3 * 1.5 = 4.5 gives 4, but 5 * 1.5 = 7.5 gives 8. 30000 *
  // 1.5 = 45000 is clamped to 32767 and does not wrap.
  ASSERT_TRUE(ChangeVolume(*s, 150));
  EXPECT_EQ(Channel(s->Document(), 1), (std::vector<std::int16_t>{1, 4, 8, -8, 30000, 32767, 7}));
  ASSERT_TRUE(ChangeVolume(*s, 0));
  EXPECT_EQ(Channel(s->Document(), 1), (std::vector<std::int16_t>{1, 0, 0, 0, 0, 0, 7}));
  EXPECT_EQ(UndoCaption(*s), "Undo [Change Volume]");
  // Takes back one step, the change to 0 %, and so returns to the result of the 150 % change and
  // not to the first samples.
  Undo(*s);
  EXPECT_EQ(Channel(s->Document(), 1), (std::vector<std::int16_t>{1, 4, 8, -8, 30000, 32767, 7}));
  s->State().SelEndPos = 2;  // a point: nothing happens
  EXPECT_FALSE(ChangeVolume(*s, 50));
}

TEST_F(EffectsTest, DynamicBalanceLeavesSilenceAndQuietPartsAndScalesLoudOnes) {
  // 1 s silence, 1 s quiet (avg 100), 1 s loud (avg 4000) at 1,000 Hz.
  std::vector<std::int16_t> v(3000, 0);
  // The sign alternates, so a plain mean would be 0; the averages of 100 and 4000 are averages of
  // magnitudes.
  for (int i = 1000; i < 2000; ++i) v[i] = i % 2 ? 100 : -100;
  for (int i = 2000; i < 3000; ++i) v[i] = i % 2 ? 4000 : -4000;
  WriteWave("v.wav", 1, 1000, 16, v);
  WriteProject({Slide("v.wav")}, "1000", "16");
  // Each cut-off gets a new session on the same project, so the second round starts from the
  // unscaled samples.
  for (std::int32_t cutOff : {0, 3}) {
    SCOPED_TRACE(cutOff);
    auto s = NewSession();
    ASSERT_TRUE(OpenProject(*s, project().string()));
    SelectAll(*s);
    DynamicBalanceParams p;
    // 0.2 s at 1,000 Hz is 200 samples. The samples checked at 1500 and 2500 lie about 500 from
    // the ends of their seconds, so their averages take in nothing of the neighbouring level.
    p.SampDur = 0.2f;
    p.TargetVol = 100;
    p.CutOffVol = cutOff;
    ASSERT_TRUE(DynamicBalance(*s, p));
    const auto out = Channel(s->Document(), 1);
    ASSERT_EQ(out.size(), v.size());
    // The silent second stays silent (its average is 0: no division by it).
    EXPECT_EQ(Slice(out, 0, 900), std::vector<std::int16_t>(900, 0));
    // In the middle of the quiet second: scaled towards the target only
    // without a cut-off (cut-off 3% is 369, above the average of 100).
    EXPECT_EQ(out[1500], cutOff == 0 ? -12288 : -100);
    // Without a cut-off the gain is 12288 / 100 = 122.88, which brings 100 to 12288.
    EXPECT_EQ(out[1501], cutOff == 0 ? 12288 : 100);
    // The loud second is brought to the target (12288 for 100 %).
    EXPECT_EQ(out[2500], -12288);
    // The gain is 12288 / 4000 = 3.072, and 4000 is above both cut-offs, so the result is the same
    // in the two rounds.
    EXPECT_EQ(out[2501], 12288);
    EXPECT_EQ(UndoCaption(*s), "Undo [Dynamic Compress/Expand]");
    EXPECT_TRUE(Messages().empty());
  }
}

TEST_F(EffectsTest, DynamicBalanceOfARangeShorterThanTheWindowUsesOneAverage) {
  auto s = With({1000, -1000, 3000, -3000});
  SelectAll(*s);
  DynamicBalanceParams p;
  // 4 s at 22,050 Hz is 88,200 samples, far more than the four in the range. The other parameters
  // keep their defaults.
  p.SampDur = 4.0f;
  ASSERT_TRUE(DynamicBalance(*s, p));
  // One average of 2000 for all: gain 12288 / 2000.
  EXPECT_EQ(Channel(s->Document(), 1), (std::vector<std::int16_t>{6144, -6144, 18432, -18432}));
}

TEST_F(EffectsTest, TheDialogsOpenWithCheckedValuesAndRefuseWrongOnes) {
  EditorSettings settings(&settings_);
  EXPECT_EQ(ChangeVolumePreset(settings), 150);
  // 250 is not accepted as a stored value, so the preset falls back to 150, the same as when
  // nothing is stored.
  settings.Write("General", "ChangeVol", "250");
  EXPECT_EQ(ChangeVolumePreset(settings), 150);
  ConfirmChangeVolume(settings, 80);
  EXPECT_EQ(ChangeVolumePreset(settings), 80);
  struct LabelCase {
    std::int32_t v;
    const char* value;
    const char* meaning;
  } labels[] = {{100, "100%", "(No change to the volume)"},
                {0, "0%", "(Make it to silence)"},
                {40, "40%", "(Decrease volume by 60%)"},
                {175, "175%", "(Increase volume by 75%)"}};
  // The meaning gives the distance from 100: 40 is a decrease by 60 and 175 an increase by 75.
  for (const LabelCase& c : labels) {
    EXPECT_EQ(ChangeVolumeLabels(c.v).value, c.value);
    EXPECT_EQ(ChangeVolumeLabels(c.v).meaning, c.meaning);
  }

  DynamicBalanceTexts texts = DynamicBalanceDialogTexts(settings);
  EXPECT_EQ(texts.sampDur, ".3");
  EXPECT_EQ(texts.targetVol, "100");
  EXPECT_EQ(texts.cutOffVol, "3");
  // Stored values are raised to the dialog's lower limits on reading: 0.1 becomes 0.3 and 10
  // becomes 30. CheckDynamicBalance below is wider and accepts both 0.1 and 10 when they are
  // entered.
  settings.Write("Effects", "DynamicCE", "0.1,10,0");
  texts = DynamicBalanceDialogTexts(settings);
  EXPECT_EQ(texts.sampDur, "0.3");
  EXPECT_EQ(texts.targetVol, "30");
  EXPECT_EQ(texts.cutOffVol, "0");
  // The missing target reads as 0 and is then raised to 30; a cut-off of 0 is within its limits
  // and stays.
  settings.Write("Effects", "DynamicCE", "2.5");
  texts = DynamicBalanceDialogTexts(settings);
  EXPECT_EQ(texts.sampDur, "2.5");
  EXPECT_EQ(texts.targetVol, "30");  // missing parts read as 0
  EXPECT_EQ(texts.cutOffVol, "0");

  // The limits themselves are allowed, at the lower end here and at the upper end in the next
  // line.
  EXPECT_TRUE(CheckDynamicBalance({"0.1", "10", "0"}));
  EXPECT_TRUE(CheckDynamicBalance({"4", "200", "10"}));
  EXPECT_FALSE(CheckDynamicBalance({"4.5", "100", "3"}));
  const auto target = CheckDynamicBalance({".3", "5", "3"});
  ASSERT_FALSE(target);
  EXPECT_EQ(target.Reason(),
            "Invalid target volume\r\nEntered target volume is 5%\r\n(10 to 200 is allowed)");
  // 10.6 is reported as 11, the rounded number.
  const auto cut = CheckDynamicBalance({".3", "100", "10.6"});
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.Reason(),
            "Invalid cut off volume\r\nEntered cut off volume is 11%\r\n(0 to 10 is allowed)");
  // The texts are stored as entered, joined by commas: ".5" does not become "0.5".
  StoreDynamicBalance(settings, {".5", "120", "2"});
  EXPECT_EQ(settings_.GetSetting(kEditorSettingsApp, "Effects", "DynamicCE"), ".5,120,2");
}

}  // namespace
}  // namespace audio::editor::testing
