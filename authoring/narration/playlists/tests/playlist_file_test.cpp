// playlist.xml byte for byte, as the page reads it and as the publishing
// engine reads it back; companions and the names a file may carry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "authoring/narration/playlists/playlist_file.h"
#include "authoring/narration/playlists/tests/fixtures.h"
#include "engine/export/element_writers.h"
#include "engine/export/tests/export_world.h"
#include "engine/support/folders.h"
#include "platform/ppt/builder.h"

namespace authoring::narration::playlists::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

// UTF-16LE with a byte-order mark, spelled out byte by byte (ASCII text).
std::string Utf16(std::string_view ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out += c;
    // The zero bytes stay in the result because the string carries its own length: "ab" becomes
    // the six bytes FF FE 61 00 62 00.
    out += '\0';
  }
  return out;
}

// The head ends with a line break after the opening playlist tag; the elements and the closing tag
// follow on one line with no breaks between them.
constexpr std::string_view kHead = "<?xml version=\"1.0\" encoding=\"utf-16\" ?>\r\n<playlist>\r\n";

// Each case is checked twice: first the text in memory, then the bytes on disk. Both cases write
// to the same folder, so the second also shows that a save replaces the earlier file instead of
// adding to it.
TEST(PlaylistFile, WrittenByteForByte) {
  // Left at its defaults on purpose: loop on, volume 100, and no encoding, rate or filename
  // element in the text while those fields are unset.
  PlaylistContent fresh;
  PlaylistContent saved;
  saved.loop = false;
  saved.volume = "40";
  saved.encoding = "2";
  saved.rate = "8";
  // The ampersand is expected in the file as it stands, not as an entity. The reader takes it back
  // the same way, so escaping on one side alone would change the track's name.
  saved.filenames = {"one.wav", "Rock & Roll.mp3"};
  const struct {
    const char* what;
    PlaylistContent content;
    std::string text;
  } cases[] = {
      {"a new playlist", fresh,
       std::string(kHead) + "<loop>true</loop><relativevolume>100</relativevolume></playlist>"},
      {"a saved one", saved,
       std::string(kHead) +
           "<loop>false</loop><relativevolume>40</relativevolume><encoding>2</encoding>"
           "<rate>8</rate><filename>one.wav</filename><filename>Rock & Roll.mp3</filename>"
           "</playlist>"},
  };
  plx::TempDir dir;
  for (const auto& c : cases) {
    EXPECT_EQ(PlaylistText(c.content), c.text) << c.what;
    ASSERT_TRUE(WritePlaylistFile(dir.path(), c.content)) << c.what;
    EXPECT_EQ(plx::ReadFileBytes(dir.path() / "playlist.xml").value_or(""), Utf16(c.text))
        << c.what;
  }
}

// The stored encoding is the DeliveryType option less one, so "3" gives "2", while the BitRate
// option is carried over unchanged. With neither option set the result is "0" and "1".
TEST(PlaylistFile, QualityComesFromTheSettingsAtTheSave) {
  plx::MemorySettingsStore settings;
  PlaylistContent c;
  SetQualityFromSettings(c, settings);
  EXPECT_EQ(c.encoding, "0");
  EXPECT_EQ(c.rate, "1");
  settings.SaveSetting("Tessaly Plexivo", "Options", "DeliveryType", "3");
  settings.SaveSetting("Tessaly Plexivo", "Options", "BitRate", "8");
  SetQualityFromSettings(c, settings);
  EXPECT_EQ(c.encoding, "2");
  EXPECT_EQ(c.rate, "8");
}

// The elements are found without a head or a playlist element around them. A missing or empty loop
// counts as on and "TRUE" is taken in any case, but another word such as "no" turns it off. A
// missing or unreadable volume is 0, and a large one is not limited here: 250 and 1e9 come back
// whole.
TEST(PlaylistFile, ReadAsThePageReadsIt) {
  const struct {
    const char* text;
    bool loop;
    double volume;
    std::vector<std::string> files;
  } cases[] = {
      {"", true, 0, {}},
      {"<loop>false</loop>", false, 0, {}},
      {"<loop>TRUE</loop><relativevolume>250</relativevolume>", true, 250, {}},
      {"<loop></loop><relativevolume>abc</relativevolume>", true, 0, {}},
      {"<loop>no</loop><relativevolume>1e9</relativevolume>", false, 1e9, {}},
      {"<filename>a.mp3</filename><filename>b & c.wav</filename>", true, 0, {"a.mp3", "b & c.wav"}},
  };
  for (const auto& c : cases) {
    const PlaylistRead r = ReadPlaylistText(c.text);
    EXPECT_EQ(r.loop, c.loop) << c.text;
    EXPECT_EQ(r.volume, c.volume) << c.text;
    EXPECT_EQ(r.filenames, c.files) << c.text;
  }
}

// The result tells two cases apart that must not be mixed up: no file at all gives nothing, while
// an empty file is a playlist with the defaults.
TEST(PlaylistFile, MissingEmptyUnmarkedAndHugeFiles) {
  plx::TempDir dir;
  EXPECT_FALSE(ReadPlaylistFile(dir.path()));  // missing
  ASSERT_TRUE(plx::WriteFileAtomic(dir.path() / "playlist.xml", ""));
  ASSERT_TRUE(ReadPlaylistFile(dir.path()));  // empty: the defaults
  EXPECT_TRUE(ReadPlaylistFile(dir.path())->loop);
  // Without a byte-order mark the text is read as ANSI.
  ASSERT_TRUE(plx::WriteFileAtomic(dir.path() / "playlist.xml",
                                   "<loop>false</loop><filename>caf\xE9.mp3</filename>"));
  // The single byte E9 in the file comes back as the two UTF-8 bytes C3 A9, so names inside the
  // program are UTF-8 whatever the file held.
  EXPECT_THAT(ReadPlaylistFile(dir.path())->filenames, ElementsAre("caf\xC3\xA9.mp3"));
  // 100,000 names: the first 10,000 are kept.
  std::string many;
  for (int i = 0; i < 100000; ++i) many += "<filename>t" + std::to_string(i) + ".mp3</filename>";
  ASSERT_TRUE(plx::WriteTextFile(dir.path() / "playlist.xml", many, plx::TextEncoding::Utf16LE));
  const auto read = ReadPlaylistFile(dir.path());
  ASSERT_TRUE(read);
  // The names past the limit are dropped and the cut flag is set, so a caller can tell a shortened
  // list from a complete one.
  EXPECT_EQ(read->filenames.size(), kMostTracks);
  EXPECT_TRUE(read->cut);
  // A folder in the file's place is no playlist file.
  fs::remove(dir.path() / "playlist.xml");
  fs::create_directory(dir.path() / "playlist.xml");
  EXPECT_FALSE(ReadPlaylistFile(dir.path()));
}

// Only the last extension is exchanged, MP3 for WAV and the reverse. Cut at the first dot,
// "Jazz.Intro.mp3" and "Jazz.Outro.mp3" would both lead to "Jazz.wav" and share one companion. The
// old extension is matched in any case and the new one is written in lower case.
TEST(PlaylistFile, CompanionsByTheLastExtension) {
  const struct {
    const char* track;
    const char* companion;
  } cases[] = {
      {"Jazz.Intro.mp3", "Jazz.Intro.wav"}, {"Jazz.Outro.mp3", "Jazz.Outro.wav"},
      {"Theme.wav", "Theme.mp3"},           {"LOUD.MP3", "LOUD.wav"},
      {"Vol. 2.WAV", "Vol. 2.mp3"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompanionOf(fs::path("/lib/x") / c.track), fs::path("/lib/x") / c.companion)
        << c.track;
  // Backslashes divide a path as well as slashes do, so a Windows path also gives the bare file
  // name.
  EXPECT_EQ(TrackFileName("C:\\Music\\a.mp3"), "a.mp3");
  EXPECT_EQ(TrackFileName("/home/me/b.wav"), "b.wav");
  // Angle brackets would break the filename element the name is stored in, and a slash or ".."
  // would lead out of the playlist's folder. An empty name and one with a line break are refused
  // too.
  for (const char* bad : {"a<b.mp3", "a>b.wav", "a\nb.mp3", "a\rb.mp3", "..", "", "a/b.mp3"})
    EXPECT_FALSE(IsStorableTrackName(bad)) << bad;
  EXPECT_TRUE(IsStorableTrackName("Rock & Roll.mp3"));
}

// What the page writes is what the engine publishes: loop and volume carried
// as they stand, every listed track made a movie, in order.
TEST(PlaylistFile, TheEngineReadsWhatThePageWrote) {
  tsy::testing::ExportWorld world;
  const fs::path folder = world.library / "Theme";
  fs::create_directories(folder);
  Tone(folder / "Rock & Roll.mp3", 0.5, 330);
  // The second tone has another sample rate and is a WAV, so the engine meets two different kinds
  // of source in one playlist.
  Tone(folder / "b.wav", 0.5, 330, 22050);
  PlaylistContent c;
  c.loop = false;
  c.volume = "40";
  SetQualityFromSettings(c, world.w.settings);
  c.filenames = {"Rock & Roll.mp3", "b.wav"};
  ASSERT_TRUE(WritePlaylistFile(folder, c));
  // The presentation names its playlists in numbered tags, with a count. The name "Theme" is what
  // leads the engine to the folder written above.
  world.w.Use(ppt::PresentationBuilder(*world.w.app)
                  .Tag("PRESENTATION_PLAYLIST_COUNT", "1")
                  .Tag("PRESENTATION_PLAYLIST_1", "Theme")
                  .Build());
  world.w.state.SWFPath = tsy::GetSWFPath();
  tsy::EnumPlaylists(world.w.state, *world.w.presentation, world.options);
  const auto& lines = world.w.state.PresentationLines;
  EXPECT_THAT(lines, Contains("        <loop>false</loop>"));
  EXPECT_THAT(lines, Contains("        <relativevolume>40</relativevolume>"));
  // The movies are named by the playlist's number and the track's number, not after the source
  // files, so the ampersand in the first track's name does not reach this line.
  EXPECT_THAT(lines, Contains("      <filename>playlist1-1.swf</filename>"));
  EXPECT_THAT(lines, Contains("      <filename>playlist1-2.swf</filename>"));
  EXPECT_TRUE(world.w.state.warnings.empty());
}

}  // namespace
}  // namespace authoring::narration::playlists::testing
