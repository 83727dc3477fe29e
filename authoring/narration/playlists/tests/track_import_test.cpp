// "Add..." on real files and tools: tones made by sox, WAVs encoded by lame,
// MP3s decoded by mpg123; the overwrite question, refused names, a file that
// is its own target, and files that are not audio.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "authoring/narration/playlists/tests/fixtures.h"
#include "engine/support/slide_timing.h"

namespace authoring::narration::playlists::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class Import : public ::testing::Test {
 protected:
  void SetUp() override {
    lib_.Playlist("Theme", "<loop>true</loop><relativevolume>100</relativevolume>");
    page_.emplace(lib_.Services(), lib_.library);
    page_->Setup("Theme");
    fs::create_directories(music_);
  }
  void Choose(std::vector<fs::path> files) {
    lib_.prompter.Queue(plx::PromptAnswer::Paths(std::move(files)));
  }
  fs::path Track(const char* name) const { return lib_.library / "Theme" / name; }
  static long long Ms(const fs::path& f) { return tsy::AudioLengthMs(f).value_or(-1); }

  Library lib_;
  std::optional<PlaylistsPageModel> page_;
  fs::path music_ = lib_.dir.path() / "music";
};

TEST_F(Import, EachTrackGetsItsCompanionAndARowInOrder) {
  Tone(music_ / "Jazz.Intro.mp3", 1.0, 330);
  Tone(music_ / "Jazz.Outro.mp3", 0.5, 440);
  Tone(music_ / "Calm.WAV", 0.5, 330, 22050);
  Choose({music_ / "Jazz.Intro.mp3", music_ / "Jazz.Outro.mp3", music_ / "Calm.WAV"});
  page_->Add();
  EXPECT_THAT(Shown(*page_), ElementsAre("Jazz.Intro.mp3", "Jazz.Outro.mp3", "Calm.WAV"));
  EXPECT_EQ(page_->Rows()[0].reference, (music_ / "Jazz.Intro.mp3").string());
  // Each MP3 has its own WAV (by the last extension), the WAV its MP3.
  EXPECT_NEAR(Ms(Track("Jazz.Intro.wav")), 1000, 60);
  EXPECT_NEAR(Ms(Track("Jazz.Outro.wav")), 500, 60);
  EXPECT_NEAR(Ms(Track("Calm.mp3")), 500, 80);
  EXPECT_EQ(page_->Row(), 2);
  EXPECT_THAT(lib_.importing, ElementsAre(true, false));
  EXPECT_EQ(lib_.FileText("Theme"),
            std::string("<?xml version=\"1.0\" encoding=\"utf-16\" ?>\r\n<playlist>\r\n") +
                "<loop>true</loop><relativevolume>100</relativevolume><encoding>0</encoding>"
                "<rate>1</rate><filename>Jazz.Intro.mp3</filename>"
                "<filename>Jazz.Outro.mp3</filename><filename>Calm.WAV</filename></playlist>");
  EXPECT_TRUE(lib_.Messages().empty()) << ::testing::PrintToString(lib_.Messages());
  // The file dialog as asked, and the next one starts in the files' folder.
  const auto& q = lib_.prompter.Questions().front();
  EXPECT_EQ(q.file.title, "Add to playlist");
  EXPECT_TRUE(q.file.multiSelect);
  ASSERT_EQ(q.file.filters.size(), 1u);
  EXPECT_EQ(q.file.filters[0].description, "Audio Files (*.mp3, *.wav)");
  EXPECT_EQ(lib_.settings.GetSetting("Tessaly Plexivo", "Options", "TrackImportFolder"),
            music_.string());
}

TEST_F(Import, CancellingRewritesTheFileUnchanged) {
  Choose({});
  page_->Add();
  EXPECT_THAT(lib_.FileText("Theme"), HasSubstr("<encoding>0</encoding><rate>1</rate></playlist>"));
  EXPECT_THAT(Shown(*page_), ElementsAre(""));
  EXPECT_TRUE(lib_.importing.empty());
}

TEST_F(Import, AListedNameAsksAndYesReplacesWithoutASecondRow) {
  Tone(music_ / "Intro.mp3", 0.5, 330);
  Choose({music_ / "Intro.mp3"});
  page_->Add();
  // Intro.wav finds the MP3's companion: asked; No changes nothing.
  Tone(music_ / "Intro.wav", 1.0, 660);
  const auto before = fs::last_write_time(Track("Intro.wav"));
  Choose({music_ / "Intro.wav"});
  lib_.No();
  page_->Add();
  EXPECT_EQ(fs::last_write_time(Track("Intro.wav")), before);
  // Yes replaces it and encodes Intro.mp3 again from it: no second row.
  Choose({music_ / "Intro.wav"});
  lib_.Yes();
  page_->Add();
  EXPECT_THAT(Shown(*page_), ElementsAre("Intro.mp3"));
  EXPECT_NEAR(Ms(Track("Intro.mp3")), 1000, 80);
  EXPECT_THAT(lib_.Messages(),
              ElementsAre("Track with the same name already exists in the playlist. Overwrite?",
                          "Track with the same name already exists in the playlist. Overwrite?"));
}

TEST_F(Import, OfSeveralFilesNoSkipsOnlyThatOne) {
  Tone(music_ / "a.wav", 0.3, 330);
  Tone(music_ / "b.wav", 0.3, 330);
  Choose({music_ / "a.wav"});
  page_->Add();
  Choose({music_ / "a.wav", music_ / "b.wav"});
  lib_.No();
  page_->Add();
  EXPECT_THAT(Shown(*page_), ElementsAre("a.wav", "b.wav"));
}

TEST_F(Import, RefusedNamesNotAudioAndAFileThatIsItsOwnTarget) {
  Tone(music_ / "good.wav", 0.3, 330);
  Tone(music_ / "a<b>.wav", 0.3, 330);
  (void)plx::WriteFileAtomic(music_ / "fake.mp3", "this is no MP3 at all");
  (void)plx::WriteFileAtomic(music_ / "-lead.mp3", "");
  // A track already in the playlist's folder, chosen from there.
  Tone(Track("own.wav"), 0.3, 330);
  Choose({music_ / "good.wav", music_ / "a<b>.wav", music_ / "fake.mp3", music_ / "-lead.mp3"});
  page_->Add();
  Choose({Track("own.wav")});
  lib_.Yes();
  page_->Add();
  EXPECT_THAT(Shown(*page_), ElementsAre("good.wav", "fake.mp3", "-lead.mp3"));
  EXPECT_FALSE(fs::exists(Track("a<b>.wav")));
  EXPECT_FALSE(fs::exists(Track("fake.wav")));  // nothing half-written
  EXPECT_FALSE(fs::exists(Track("-lead.wav")));
  EXPECT_NEAR(Ms(Track("own.wav")), 300, 30);  // not copied onto itself
  EXPECT_TRUE(fs::exists(Track("own.mp3")));
  const auto messages = lib_.Messages();
  ASSERT_GE(messages.size(), 1u);
  EXPECT_THAT(messages[0], HasSubstr("fake.mp3: fake.mp3 holds no MP3 audio"));
  EXPECT_THAT(messages[0], HasSubstr("-lead.mp3"));
  EXPECT_THAT(messages[0], HasSubstr("cannot hold \"<\", \">\" or a line break:\na<b>.wav"));
  // Only temporary files of our own were ever beside the tracks, and none is left.
  for (const auto& e : fs::directory_iterator(lib_.library / "Theme"))
    EXPECT_EQ(e.path().filename().string().find("decode"), std::string::npos) << e.path();
}

TEST_F(Import, AMissingDecoderIsNamed) {
  tsy::AudioTools tools;
  tools.decoder = "/nonexistent/mpg123";
  ToolTrackAudio audio(tools);
  PlaylistsServices s = lib_.Services();
  s.audio = &audio;
  PlaylistsPageModel page(s, lib_.library);
  page.Setup("Theme");
  Tone(music_ / "x.mp3", 0.3, 330);
  Choose({music_ / "x.mp3"});
  page.Add();
  ASSERT_EQ(lib_.Messages().size(), 1u);
  EXPECT_THAT(lib_.Messages()[0], HasSubstr("the decoder /nonexistent/mpg123 was not found"));
  EXPECT_THAT(Shown(page), ElementsAre("x.mp3"));
}

}  // namespace
}  // namespace authoring::narration::playlists::testing
