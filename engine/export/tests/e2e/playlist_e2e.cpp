// A playlist movie in a real player: the track of a WAV made by sox, encoded
// by lame at the publish's quality, streamed in the movie, and the player
// reports no problem.
#include <gtest/gtest.h>

#include "engine/export/element_writers.h"
#include "engine/export/tests/export_world.h"
#include "engine/support/folders.h"
#include "platform/base/paths.h"
#include "platform/base/textfile.h"
#include "platform/ppt/builder.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/host/host_movie.h"
#include "tests/swf/swf_reader.h"

namespace tsy::testing {
namespace {

namespace fs = std::filesystem;

TEST(PlaylistPlayer, APlaylistMoviePlaysWithAnEmptyLog) {
  std::string why;
  if (!e2e::Available(&why)) GTEST_SKIP() << why;
  ExportWorld world;
  const fs::path calm = world.library / "Calm";
  fs::create_directories(calm);
  ASSERT_TRUE(plx::WriteTextFile(calm / "playlist.xml",
                                 "<loop>true</loop>\r\n<relativevolume>100</relativevolume>\r\n"
                                 "<filename>one.wav</filename>\r\n<filename>two.wav</filename>\r\n",
                                 plx::TextEncoding::Utf16LE));
  MakeWav(calm / "one.wav", 48000, 1.0);  // a rate no SWF stream carries
  MakeWav(calm / "two.wav", 22050, 1.0);
  world.w.settings.SaveSetting("Tessaly Plexivo", "Options", "DeliveryType", "3");
  world.w.settings.SaveSetting("Tessaly Plexivo", "Options", "BitRate", "8");
  world.w.Use(ppt::PresentationBuilder(*world.w.app)
                  .Tag("PRESENTATION_PLAYLIST_COUNT", "1")
                  .Tag("PRESENTATION_PLAYLIST_1", "Calm")
                  .Build());
  world.w.state.SWFPath = GetSWFPath();
  EnumPlaylists(world.w.state, *world.w.presentation, world.options);
  ASSERT_TRUE(world.w.state.failures.empty()) << world.w.state.failures[0].reason;

  // Each movie streams its track as MP3 at 44.1 kHz (custom 96 kbps), the
  // 48 kHz input resampled.
  for (const char* movie : {"playlist1-1.swf", "playlist1-2.swf"}) {
    const swftest::Movie m = swftest::ParseFile(world.w.state.SWFPath / movie);
    const swftest::Tag* head = swftest::Find(m.tags, swftest::kSoundStreamHead2);
    ASSERT_NE(head, nullptr) << movie;
    ASSERT_GE(head->body.size(), 2u);
    EXPECT_EQ(head->body[1] >> 4, 2) << movie;        // MP3
    EXPECT_EQ((head->body[1] >> 2) & 3, 3) << movie;  // 44 kHz
    EXPECT_GT(swftest::CountCode(m.tags, swftest::kSoundStreamBlock), 10) << movie;
  }

  std::vector<e2e::Movie> movies;
  for (const char* movie : {"playlist1-1.swf", "playlist1-2.swf"}) {
    const fs::path copy = fs::path(e2e::ScratchDir()) / movie;
    fs::copy_file(world.w.state.SWFPath / movie, copy, fs::copy_options::overwrite_existing);
    e2e::Movie m;
    m.swfPath = copy.string();
    m.runSeconds = 1.5;
    movies.push_back(m);
  }
  const std::vector<e2e::Result> results = e2e::Run(movies);
  for (const e2e::Result& r : results) {
    EXPECT_TRUE(r.loaded) << r.error;
    EXPECT_EQ(r.error, "");
    // The movies are compressed version 5 movies, as the player expects:
    // Ruffle's note on that, and its MP3 decoder's on a stream block that
    // starts inside the encoder's bit reservoir, are remarks, not faults.
    EXPECT_TRUE(e2e::Complaints(r).empty()) << ::testing::PrintToString(e2e::Complaints(r));
  }
}

}  // namespace
}  // namespace tsy::testing
