// Playlist tracks as authors' libraries hold them: names in other letter
// case, playlist names a folder cannot carry as they stand, tracks that
// fail to encode and MP3s at rates a movie cannot stream.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "engine/export/audio/encoder.h"
#include "engine/export/element_writers.h"
#include "engine/export/tests/export_world.h"
#include "engine/support/folders.h"
#include "platform/base/textfile.h"
#include "platform/ppt/builder.h"
#include "platform/process/fake_process.h"
#include "platform/process/process.h"

namespace tsy::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;

class PlaylistTracks : public ::testing::Test {
 protected:
  ppt::Presentation& Deck(const std::string& playlist) {
    ppt::PresentationPtr p = ppt::PresentationBuilder(*world_.w.app)
                                 .Tag("PRESENTATION_PLAYLIST_COUNT", "1")
                                 .Tag("PRESENTATION_PLAYLIST_1", playlist)
                                 .Build();
    world_.w.Use(p);
    state().SWFPath = GetSWFPath();
    state().AudioPath = GetAudioPath(p.get());
    state().PresentationLines.clear();
    return *p;
  }
  void Playlist(const std::string& folder, const std::string& tracks) {
    fs::create_directories(world_.library / folder);
    ASSERT_TRUE(plx::WriteTextFile(world_.library / folder / "playlist.xml",
                                   "<loop>false</loop>\r\n" + tracks, plx::TextEncoding::Utf16LE));
  }
  // An MP3 of a tone at that sample rate, made with sox and lame.
  static void Mp3(const fs::path& file, int rate) {
    const fs::path wav = file.parent_path() / (file.stem().string() + "-source.wav");
    plx::LinuxProcessRunner run;
    plx::ProcessRequest tone;
    tone.argv = {"sox", "-n",   "-r", std::to_string(rate), "-c", "1", wav.string(), "synth",
                 "0.5", "sine", "440"};
    ASSERT_TRUE(run.Run(tone).Succeeded());
    plx::ProcessRequest encode;
    encode.argv = {"lame", "--quiet", "-b", "64", wav.string(), file.string()};
    ASSERT_TRUE(run.Run(encode).Succeeded());
    fs::remove(wav);
    ASSERT_EQ(Mp3SampleRate(file), rate);
  }
  PublishState& state() { return world_.w.state; }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& w : world_.w.state.warnings) out.push_back(w.object + ": " + w.text);
    return out;
  }

  ExportWorld world_;
};

TEST_F(PlaylistTracks, NamesFromAnotherMachineAreMatchedWithoutCase) {
  Playlist("Calm", "<filename>SONG.MP3</filename>\r\n");
  Mp3(world_.library / "Calm" / "song.mp3", 44100);
  EnumPlaylists(state(), Deck("Calm"), world_.options);
  EXPECT_THAT(state().PresentationLines, Contains("      <filename>playlist1-1.swf</filename>"));
  EXPECT_TRUE(fs::exists(state().SWFPath / "playlist1-1.swf"));
}

TEST_F(PlaylistTracks, NameWithAColonOrTrailingDotsIsCleanedLikeAProjectName) {
  // "Mix: Two.." names the folder "Mix_ Two", as the project folder's name is cleaned.
  Playlist("Mix_ Two", "<filename>a.mp3</filename>\r\n");
  Mp3(world_.library / "Mix_ Two" / "a.mp3", 22050);
  EnumPlaylists(state(), Deck("Mix: Two.."), world_.options);
  EXPECT_TRUE(fs::exists(state().SWFPath / "playlist1-1.swf"));
  EXPECT_TRUE(state().warnings.empty()) << ::testing::PrintToString(Texts());
}

TEST_F(PlaylistTracks, A48kHzTrackIsResampledAndPlays) {
  Playlist("Phone", "<filename>memo.mp3</filename>\r\n");
  Mp3(world_.library / "Phone" / "memo.mp3", 48000);
  EnumPlaylists(state(), Deck("Phone"), world_.options);
  EXPECT_TRUE(fs::exists(state().SWFPath / "playlist1-1.swf"));
  EXPECT_THAT(state().PresentationLines, Contains("      <filename>playlist1-1.swf</filename>"));
  EXPECT_TRUE(state().failures.empty());
  // The author's file is left as it was.
  EXPECT_EQ(Mp3SampleRate(world_.library / "Phone" / "memo.mp3"), 48000);
}

TEST_F(PlaylistTracks, EveryTrackLeftOutIsAWarning) {
  Playlist("Calm", "<filename>a.wav</filename>\r\n<filename>b.mp3</filename>\r\n");
  MakeWav(world_.library / "Calm" / "a.wav", 22050, 0.4);
  Mp3(world_.library / "Calm" / "b.mp3", 48000);
  // The encoder fails on everything: a.wav is not encoded, b.mp3 not resampled.
  plx::FakeProcessRunner fake;
  fake.SetHandler([](const plx::ProcessRequest&) { return plx::ExitedWith(1); });
  world_.options.audio.runner = &fake;
  EnumPlaylists(state(), Deck("Calm"), world_.options);
  EXPECT_FALSE(fs::exists(state().SWFPath / "playlist1-1.swf"));
  ASSERT_EQ(state().warnings.size(), 2u) << ::testing::PrintToString(Texts());
  EXPECT_THAT(Texts()[0], HasSubstr("playlist Calm: a.wav: the track could not be encoded"));
  EXPECT_THAT(Texts()[1],
              HasSubstr("playlist Calm: b.mp3: the track's sample rate cannot be carried"));
}

// A playlist is the author's music beside the slides: a track that cannot be
// played is left out with a warning, and the other tracks and the publish go on.
TEST_F(PlaylistTracks, TracksThatCannotBePlayedAreLeftOutAndTheOthersPlay) {
  Playlist("Mixed",
           "<filename>noise.mp3</filename>\r\n<filename>good.mp3</filename>\r\n"
           "<filename>long.mp3</filename>\r\n");
  const fs::path folder = world_.library / "Mixed";
  ASSERT_TRUE(plx::WriteFileAtomic(folder / "noise.mp3", std::string(5000, '\x5A')));
  Mp3(folder / "good.mp3", 44100);
  // 44,000 frames of 576 samples at 11,025 Hz: 38 minutes, more than a movie
  // of 30 frames a second holds (the frames' bytes are never decoded).
  std::string frame(52, '\x11');
  frame[0] = '\xFF', frame[1] = '\xE3', frame[2] = '\x10', frame[3] = '\xC4';
  std::string frames;
  for (int i = 0; i < 44000; ++i) frames += frame;
  ASSERT_TRUE(plx::WriteFileAtomic(folder / "long.mp3", frames));
  state().MovieFrameRate = 30;

  EnumPlaylists(state(), Deck("Mixed"), world_.options);
  EXPECT_TRUE(fs::exists(state().SWFPath / "playlist1-2.swf"));
  for (const char* gone : {"playlist1-1.swf", "playlist1-3.swf"})
    EXPECT_FALSE(fs::exists(state().SWFPath / gone)) << gone;
  EXPECT_THAT(state().PresentationLines, Contains("      <filename>playlist1-2.swf</filename>"));
  EXPECT_TRUE(state().failures.empty());
  ASSERT_EQ(state().warnings.size(), 2u) << ::testing::PrintToString(Texts());
  EXPECT_THAT(Texts()[0], HasSubstr("playlist Mixed: noise.mp3: the track holds no sound"));
  EXPECT_THAT(Texts()[1], HasSubstr("playlist Mixed: long.mp3: the track plays 38 minutes, "
                                    "longer than one movie holds at 30 frames a second"));
  for (const std::string& text : Texts()) EXPECT_THAT(text, HasSubstr("the track was left out"));
}

// The names come from the deck: a deck naming a thousand playlists adds no
// keys to the author's settings. A playlist of the library and a name the
// settings already mark as changed are marked published.
TEST_F(PlaylistTracks, ADeckNamingManyPlaylistsAddsNoKeysToTheSettings) {
  Playlist("Calm", "");
  plx::SettingsStore& settings = *state().settings;
  settings.SaveSetting("Tessaly Plexivo", "Playlists", "List 2", "1");
  ppt::PresentationBuilder b(*world_.w.app);
  b.Tag("PRESENTATION_PLAYLIST_COUNT", "1000").Tag("PRESENTATION_PLAYLIST_1", "Calm");
  for (int n = 2; n <= 1000; ++n)
    b.Tag("PRESENTATION_PLAYLIST_" + std::to_string(n), "List " + std::to_string(n));
  ppt::PresentationPtr p = b.Build();
  world_.w.Use(p);
  state().SWFPath = GetSWFPath();
  EnumPlaylists(state(), *p, world_.options);
  std::vector<std::string> keys;
  for (const plx::SettingEntry& e : settings.GetAllSettings("Tessaly Plexivo", "Playlists"))
    keys.push_back(e.key + "=" + e.value);
  EXPECT_EQ(keys, (std::vector<std::string>{"List 2=0", "Calm=0"}));
}

// A track is read as the plain file it is named as: what stands in its place
// instead (a FIFO, a link, a file nobody may read, nothing) is named with its
// reason, never passed over in silence or read as a track without sound.
TEST_F(PlaylistTracks, ATrackThatIsNotAReadableFileIsNamedWithItsReason) {
  struct Case {
    const char* track;
    std::function<void(const fs::path&)> make;
    const char* reason;
  };
  const bool root = ::geteuid() == 0;  // root reads a file of mode 0000
  std::vector<Case> cases = {
      {.track = "pipe.mp3",
       .make = [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); },
       .reason = "pipe.mp3: it is not a regular file (a FIFO); the track was left out"},
      {.track = "gone.mp3",
       .make = [](const fs::path& f) { fs::create_symlink(f.parent_path() / "nothing.mp3", f); },
       .reason = "gone.mp3: it is a symbolic link to a file that is missing; the track was left "
                 "out"},
      {.track = "missing.mp3",
       .make = [](const fs::path&) {},
       .reason = "missing.mp3: it is missing; the track was left out"},
  };
  if (!root) {
    cases.push_back({.track = "locked.mp3",
                     .make =
                         [](const fs::path& f) {
                           Mp3(f, 44100);
                           fs::permissions(f, fs::perms::none);
                         },
                     .reason = "locked.mp3: it cannot be read (Permission denied); the track "
                               "was left out"});
  }
  std::string list = "<filename>good.mp3</filename>\r\n";
  for (const Case& c : cases) list += "<filename>" + std::string(c.track) + "</filename>\r\n";
  Playlist("Odd", list);
  const fs::path folder = world_.library / "Odd";
  Mp3(folder / "good.mp3", 44100);
  for (const Case& c : cases) c.make(folder / c.track);

  EnumPlaylists(state(), Deck("Odd"), world_.options);
  EXPECT_TRUE(fs::exists(state().SWFPath / "playlist1-1.swf"));
  ASSERT_EQ(state().warnings.size(), cases.size()) << ::testing::PrintToString(Texts());
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_THAT(Texts()[i], HasSubstr(std::string("playlist Odd: ") + cases[i].reason));
}

TEST_F(PlaylistTracks, ANameThatCannotBeAFolderIsAWarning) {
  EnumPlaylists(state(), Deck(".."), world_.options);
  ASSERT_EQ(state().warnings.size(), 1u);
  EXPECT_THAT(Texts()[0], HasSubstr("its music was left out"));
}

}  // namespace
}  // namespace tsy::testing
