// Track paths, the ELAPSEDTIME text and the shared track import on the real
// lame, mpg123 and sox.
#include <gtest/gtest.h>

#include "authoring/narration/tests/narration_world.h"
#include "authoring/narration/track_import.h"
#include "authoring/narration/tracks.h"

namespace authoring::narration {
namespace {

using namespace authoring::narration::testing;

TEST(Tracks, OneSeparatorBetweenFolderAndName) {
  EXPECT_EQ(GetTrackPath("/p/narration", 256, ".mp3"), fs::path("/p/narration/track256.mp3"));
  // A slash at the end of the folder must not give a second separator.
  EXPECT_EQ(GetTrackPath("/p/narration/", 256, ".mp3"), fs::path("/p/narration/track256.mp3"));
  // The largest 32-bit slide id has to be written out in full.
  EXPECT_EQ(GetTrackPath("/p/narration", 2147483647, ".wav"),
            fs::path("/p/narration/track2147483647.wav"));
}

// Milliseconds become seconds without trailing zeros: 3040 gives 3.04 and 2000 gives just 2.
// 1234567 gives 1234.567, whose seven digits are about all that single precision holds.
TEST(Tracks, ElapsedTimeIsSinglePrecisionWithAPoint) {
  const std::pair<long long, const char*> cases[] = {
      {12500, "12.5"}, {3040, "3.04"}, {0, "0"}, {2000, "2"}, {1234567, "1234.567"}};
  for (const auto& [ms, text] : cases) EXPECT_EQ(ElapsedTimeText(ms), text) << ms;
}

TEST(Tracks, EntriesAreKnownByTheirWholeText) {
  EXPECT_EQ(KindOf(""), EntryKind::kNone);
  EXPECT_EQ(KindOf("Narration recorded"), EntryKind::kRecorded);
  EXPECT_EQ(KindOf("Imported previously: /a/b.mp3"), EntryKind::kImportedEarlier);
  // A path that merely contains a word from a prefix is a chosen file, and so is the recorded text
  // with one extra space: an entry has to match exactly.
  EXPECT_EQ(KindOf("/Imported/a.wav"), EntryKind::kChosen);
  EXPECT_EQ(KindOf("Narration recorded "), EntryKind::kChosen);
}

// Only the last extension is swapped, so a dot inside the name survives. The extension is matched
// in any case, and the companion's is written in lower case: Theme.WAV goes with Theme.mp3.
TEST(Tracks, CompanionsReplaceTheLastExtension) {
  EXPECT_EQ(CompanionOf("/l/Jazz.Intro.mp3"), fs::path("/l/Jazz.Intro.wav"));
  EXPECT_EQ(CompanionOf("/l/Jazz.Outro.mp3"), fs::path("/l/Jazz.Outro.wav"));
  EXPECT_EQ(CompanionOf("/l/Theme.WAV"), fs::path("/l/Theme.mp3"));
  EXPECT_EQ(CompanionOf("/l/track256.MP3"), fs::path("/l/track256.wav"));
  EXPECT_TRUE(IsMp3Name("a.Mp3"));
  EXPECT_FALSE(IsMp3Name("a.mp3.wav"));
}

TEST(Tracks, ThePresetComesFromTheSettingsLeadingNumbers) {
  plx::MemorySettingsStore settings;
  // With nothing set, the preset is type 0 at rate 1.
  EXPECT_EQ(ReadEncoderPreset(settings).type, 0);
  EXPECT_EQ(ReadEncoderPreset(settings).rate, 1);
  settings.SaveSetting("Tessaly Plexivo", "Options", "DeliveryType", "3 custom");
  settings.SaveSetting("Tessaly Plexivo", "Options", "BitRate", "-3");
  // Only the leading number of "3 custom" counts, and DeliveryType is counted from 1, so 3 becomes
  // type 2. BitRate is taken as it stands, without the step down and even when negative.
  EXPECT_EQ(ReadEncoderPreset(settings).type, 2);
  EXPECT_EQ(ReadEncoderPreset(settings).rate, -3);
}

class TrackImportTest : public ::testing::Test {
 protected:
  // Has to stay first: members are initialised in the order they are declared, and the two paths
  // below are built from it.
  plx::TempDir dir_{"trackimport"};
  fs::path folder_ = dir_.path() / "narration";
  fs::path sources_ = dir_.path() / "src";
  TestConversions conversions_;
  void SetUp() override {
    fs::create_directories(folder_);
    fs::create_directories(sources_);
  }
  // Counts every entry in the folder, so a working file left beside the two tracks shows up as a
  // third.
  int FilesIn(const fs::path& folder) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
    return n;
  }
  // Imports into the narration folder with the request's default kind and preset. The target's
  // extension has to fit the source's format.
  plx::Result<ImportedTrack> Import(const fs::path& source, const std::string& target) {
    TrackImportRequest r;
    r.source = source;
    r.target = folder_ / target;
    return ImportTrack(r, conversions_);
  }
};

TEST_F(TrackImportTest, AWavIsCopiedEncodedAndMeasured) {
  // A dash, a space and quotes in one name: it has to reach the tools as a single argument.
  const fs::path wav = MakeWav(sources_ / "-intro \"take\".wav", 2.0);
  const auto imported = Import(wav, "track256.wav");
  ASSERT_TRUE(imported) << imported.Reason();
  EXPECT_EQ(*plx::ReadFileBytes(folder_ / "track256.wav"), *plx::ReadFileBytes(wav));
  EXPECT_EQ(imported->mp3, folder_ / "track256.mp3");
  EXPECT_NEAR(imported->lengthMs, 2000, 80);
  EXPECT_TRUE(imported->copied);
  EXPECT_FALSE(imported->resampled);
  EXPECT_EQ(FilesIn(folder_), 2) << "nothing of ours is left beside the tracks";
}

TEST_F(TrackImportTest, AnMp3IsCopiedAndDecoded) {
  const fs::path mp3 = MakeMp3(sources_ / "-voice.mp3", 3.5);
  const auto imported = Import(mp3, "track257.mp3");
  ASSERT_TRUE(imported) << imported.Reason();
  EXPECT_EQ(*plx::ReadFileBytes(folder_ / "track257.mp3"), *plx::ReadFileBytes(mp3));
  // Measures the decoded file itself, apart from the length the import reports, so a wrong report
  // cannot hide a bad WAV.
  const auto wavMs = conversions_.engine.LengthMs(folder_ / "track257.wav");
  ASSERT_TRUE(wavMs);
  EXPECT_NEAR(*wavMs, 3500, 100);
  EXPECT_NEAR(imported->lengthMs, 3500, 100);
  EXPECT_EQ(FilesIn(folder_), 2);
}

TEST_F(TrackImportTest, AnMp3AtARateMoviesCannotStreamIsMadeAgainFromItsWav) {
  const fs::path mp3 = MakeMp3(sources_ / "phone.mp3", 1.0, 660, 48000);
  // Makes sure the source really is at 48000 Hz; otherwise the check for resampling would prove
  // nothing.
  ASSERT_EQ(conversions_.Mp3SampleRate(mp3), 48000);
  const auto imported = Import(mp3, "track258.mp3");
  ASSERT_TRUE(imported) << imported.Reason();
  EXPECT_TRUE(imported->resampled);
  // The copy is replaced by an MP3 encoded from the decoded WAV, so it has the preset's rate and
  // not the source's.
  EXPECT_EQ(conversions_.Mp3SampleRate(folder_ / "track258.mp3"), 22050) << "the web preset";
  EXPECT_NEAR(imported->lengthMs, 1000, 100);
}

// Bad files and a missing program: a reason, and the slide's tracks as they were.
TEST_F(TrackImportTest, BadInputLeavesTheTracksAsTheyWere) {
  // A bytes value that starts with a star is an order to the loop below and not file content: *mp3
  // and *wav make good audio, *cut keeps the first 44 bytes of a real WAV.
  struct Case {
    const char* what;
    std::string name;
    std::string bytes;  // "" with make: made by the tools
    bool failDecode = false, failEncode = false;
    const char* reasonHas = "";
  };
  const Case cases[] = {
      {.what = "text named mp3", .name = "notes.mp3", .bytes = "just some text, no audio at all",
       .reasonHas = "no MP3 audio"},
      {.what = "text named wav", .name = "notes.wav", .bytes = "just some text, no audio at all",
       .reasonHas = "no WAV audio"},
      {.what = "empty mp3", .name = "empty.mp3", .bytes = "", .reasonHas = "no MP3 audio"},
      {.what = "empty wav", .name = "empty.wav", .bytes = "", .reasonHas = "no WAV audio"},
      {.what = "wav cut after its header", .name = "cut.wav", .bytes = "*cut",
       .reasonHas = "no WAV audio"},
      {.what = "decoder missing", .name = "good.mp3", .bytes = "*mp3", .failDecode = true,
       .reasonHas = "mpg123 was not found"},
      {.what = "encoder missing", .name = "good.wav", .bytes = "*wav", .failEncode = true,
       .reasonHas = "lame was not found"},
  };
  for (const Case& c : cases) {
    const fs::path source = sources_ / c.name;
    if (c.bytes == "*mp3")
      MakeMp3(source, 0.5);
    else if (c.bytes == "*wav")
      MakeWav(source, 0.5);
    else if (c.bytes == "*cut")
      Write(source, plx::ReadFileBytes(MakeWav(source, 0.5))->substr(0, 44));
    else
      Write(source, c.bytes);
    // The old tracks are written again for each case, so one case that damages them does not spoil
    // the next.
    Write(folder_ / "track300.mp3", "old mp3");
    Write(folder_ / "track300.wav", "old wav");
    // Both switches are set each time, which also turns off the failure asked for by the case
    // before.
    conversions_.failDecode = c.failDecode;
    conversions_.failEncode = c.failEncode;
    const auto imported = Import(source, IsMp3Name(source) ? "track300.mp3" : "track300.wav");
    ASSERT_FALSE(imported) << c.what;
    EXPECT_NE(imported.Reason().find(c.reasonHas), std::string::npos)
        << c.what << ": " << imported.Reason();
    // Both tracks must survive, even when the source is good and only the conversion fails. So
    // neither track may be replaced before its companion is ready.
    EXPECT_EQ(*plx::ReadFileBytes(folder_ / "track300.mp3"), "old mp3") << c.what;
    EXPECT_EQ(*plx::ReadFileBytes(folder_ / "track300.wav"), "old wav") << c.what;
    // Two files and no more: a failed import also clears away its working files.
    EXPECT_EQ(FilesIn(folder_), 2) << c.what;
  }
}

TEST_F(TrackImportTest, ASourceThatIsItsOwnTargetIsNotCopied) {
  // The source is made right at the target path. Copying a file onto itself could empty it, so the
  // import skips the copy and only makes the missing MP3.
  const fs::path wav = MakeWav(folder_ / "track259.wav", 1.0);
  const std::string before = *plx::ReadFileBytes(wav);
  const auto imported = Import(wav, "track259.wav");
  ASSERT_TRUE(imported) << imported.Reason();
  EXPECT_FALSE(imported->copied);
  EXPECT_EQ(*plx::ReadFileBytes(wav), before);
  EXPECT_TRUE(fs::exists(folder_ / "track259.mp3"));
}

TEST_F(TrackImportTest, AnUnwritableFolderIsNamed) {
  const fs::path wav = MakeWav(sources_ / "a.wav", 0.3);
  // Built by hand, because Import puts the target in folder_, which exists. The parent folder here
  // is never made, and the reason has to name it.
  TrackImportRequest r;
  r.source = wav;
  r.target = dir_.path() / "missing" / "track1.wav";
  const auto imported = ImportTrack(r, conversions_);
  ASSERT_FALSE(imported);
  EXPECT_NE(imported.Reason().find("missing"), std::string::npos) << imported.Reason();
}

}  // namespace
}  // namespace authoring::narration

namespace authoring::narration {
namespace {

using namespace authoring::narration::testing;

// Playlist tracks of one stem keep companions of their own (twins by the
// last extension), so neither master is overwritten.
TEST(PlaylistTrackImport, TracksOfOneStemKeepTheirOwnCompanions) {
  plx::TempDir dir("playlist");
  const fs::path list = dir.path() / "Theme";
  fs::create_directories(list);
  TestConversions conversions;
  const fs::path intro = MakeMp3(dir.path() / "Jazz.Intro.mp3", 0.5, 330);
  const fs::path outro = MakeWav(dir.path() / "Jazz.Outro.wav", 1.0, 440);
  for (const fs::path& source : {intro, outro}) {
    TrackImportRequest r;
    r.source = source;
    // The target keeps the full file name. Cut at the first dot, both would share the stem "Jazz",
    // and the companion of one would overwrite the master of the other.
    r.target = list / source.filename();
    r.kind = TrackKind::kPlaylist;
    const auto imported = ImportTrack(r, conversions);
    ASSERT_TRUE(imported) << imported.Reason();
  }
  // The lengths differ, 0.5 and 1 second, so a companion made from the wrong master is noticed. A
  // missing file counts as 0 and fails as well.
  EXPECT_NEAR(conversions.LengthMs(list / "Jazz.Intro.wav").value_or(0), 500, 80);
  EXPECT_NEAR(conversions.LengthMs(list / "Jazz.Outro.mp3").value_or(0), 1000, 80);
  EXPECT_FALSE(fs::exists(list / "Jazz.wav"));
  EXPECT_FALSE(fs::exists(list / "Jazz.mp3"));
}

// Presets the table does not name follow the engine's rule (its default
// rate, at one a movie carries).
TEST(PlaylistTrackImport, AnUnknownPresetStillEncodes) {
  plx::TempDir dir("preset");
  TestConversions conversions;
  const fs::path wav = MakeWav(dir.path() / "src.wav", 0.5);
  TrackImportRequest r;
  r.source = wav;
  r.target = dir.path() / "track5.wav";
  // Given straight as a preset, in the form ReadEncoderPreset would return: the type already one
  // lower than the setting, the rate unchanged.
  r.preset = {6, -3};  // DeliveryType "7", BitRate "-3"
  const auto imported = ImportTrack(r, conversions);
  ASSERT_TRUE(imported) << imported.Reason();
  EXPECT_EQ(conversions.Mp3SampleRate(dir.path() / "track5.mp3"), 44100);
}

}  // namespace
}  // namespace authoring::narration
