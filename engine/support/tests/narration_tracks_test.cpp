// Carrying a copied slide's narration tracks to its own id.
#include "engine/support/narration_tracks.h"

#include <gtest/gtest.h>

#include "platform/base/paths.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/tags.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;

// The range is 1 to 2147483647, the largest signed 32-bit value; one more, or a longer run of
// digits, gives no id instead of a wrapped number. The text has to be digits from end to end, so a
// parser that stops at the first odd character would fail on "256abc" and "256.5".
TEST(NarrationTracks, OnlyAWholeDecimalSlideIdNamesTracks) {
  const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
      {"256", 256},           {"2147483647", 2147483647}, {"abc", std::nullopt},
      {"-5", std::nullopt},   {"256.5", std::nullopt},    {"../x", std::nullopt},
      {"", std::nullopt},     {"0", std::nullopt},        {"2147483648", std::nullopt},
      {" 256", std::nullopt}, {"256abc", std::nullopt},   {"99999999999", std::nullopt},
  };
  for (const auto& [text, id] : cases) EXPECT_EQ(AudioIdNumber(text), id) << text;
}

// A deck of two separate slides, where the second plays the copy of the first. It is not a real
// duplicate, so a test has to set the audio tag itself. The initialisers use the members above
// them (app, then p, then copy), which fixes their order.
struct Deck {
  plx::TempDir dir{"carry"};
  std::shared_ptr<ppt::Application> app = ppt::Application::Create();
  ppt::PresentationPtr p = ppt::PresentationBuilder(*app).Slide().Slide().Build();
  ppt::Slide& copy = *p->Slides().Item(2);
  std::string Old() { return std::to_string(p->Slides().Item(1)->SlideID()); }
  std::string New() { return std::to_string(copy.SlideID()); }
  fs::path At(const std::string& name) { return dir.path() / name; }
  // ASSERT_TRUE returns from the function it stands in, so a failed write ends Put and is
  // reported, but the calling test goes on.
  void Put(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(plx::WriteFileAtomic(At(name), bytes));
  }
  // The "-" for an unreadable file differs from the contents the tests write, so a missing track
  // shows up as a mismatch.
  std::string Read(const std::string& name) { return plx::ReadFileBytes(At(name)).value_or("-"); }
};

// The second track is written as "Track" and ".WAV" to show that names match whatever their case,
// while the new file gets the lower-case form.
TEST(NarrationTracks, ACopiedSlideTakesOverItsTracksAndKeepsTheOld) {
  Deck d;
  d.Put("track" + d.Old() + ".mp3", "old mp3");
  d.Put("Track" + d.Old() + ".WAV", "old wav");
  ppt::SetTag(d.copy, kAudioIdTag, d.Old());
  const CarriedTracks c = CarryTracksToSlideID(d.copy, d.dir.path());
  EXPECT_TRUE(c.mp3);
  EXPECT_TRUE(c.wav);
  EXPECT_TRUE(c.tagReset);
  EXPECT_EQ(d.Read("track" + d.New() + ".mp3"), "old mp3");
  EXPECT_EQ(d.Read("track" + d.New() + ".wav"), "old wav");
  EXPECT_EQ(d.Read("track" + d.Old() + ".mp3"), "old mp3");
  EXPECT_EQ(ppt::GetTag(d.copy, kAudioIdTag), d.New());
}

// The slide's own wav differs in case from the name a copy would get, and it still counts as
// present. The mp3 is carried and the tag reset all the same.
TEST(NarrationTracks, AKindTheSlideHasOfItsOwnIsNotOverwritten) {
  Deck d;
  d.Put("track" + d.Old() + ".mp3", "old mp3");
  d.Put("track" + d.Old() + ".wav", "old wav");
  d.Put("TRACK" + d.New() + ".WAV", "own wav");
  ppt::SetTag(d.copy, kAudioIdTag, d.Old());
  const CarriedTracks c = CarryTracksToSlideID(d.copy, d.dir.path());
  EXPECT_TRUE(c.mp3);
  EXPECT_FALSE(c.wav);
  EXPECT_EQ(d.Read("TRACK" + d.New() + ".WAV"), "own wav");
  EXPECT_FALSE(fs::exists(d.At("track" + d.New() + ".wav")));
  EXPECT_EQ(ppt::GetTag(d.copy, kAudioIdTag), d.New());
}

TEST(NarrationTracks, OnlyTheWavIsCopiedWhenOnlyItExists) {
  Deck d;
  d.Put("track" + d.Old() + ".wav", "old wav");
  ppt::SetTag(d.copy, kAudioIdTag, d.Old());
  const CarriedTracks c = CarryTracksToSlideID(d.copy, d.dir.path());
  EXPECT_FALSE(c.mp3);
  EXPECT_TRUE(c.wav);
  EXPECT_EQ(ppt::GetTag(d.copy, kAudioIdTag), d.New());
}

TEST(NarrationTracks, ATagThatIsNoSlideIdIsOnlyReset) {
  for (const char* tag : {"abc", "-5", "256.5", "../x", "../../etc/passwd"}) {
    Deck d;
    // A file that fits the tag is planted, so copying by the bare tag text would be caught. Tags
    // with a slash would point into folders that do not exist here, so they get no file.
    if (std::string(tag).find('/') == std::string::npos)
      d.Put("track" + std::string(tag) + ".mp3", "not ours");
    ppt::SetTag(d.copy, kAudioIdTag, tag);
    const CarriedTracks c = CarryTracksToSlideID(d.copy, d.dir.path());
    EXPECT_FALSE(c.mp3 || c.wav) << tag;
    EXPECT_TRUE(c.tagReset) << tag;
    EXPECT_EQ(ppt::GetTag(d.copy, kAudioIdTag), d.New()) << tag;
    EXPECT_FALSE(fs::exists(d.At("track" + d.New() + ".mp3"))) << tag;
  }
}

// With no tag, none may be created; with the slide's own id there is nothing left to reset.
TEST(NarrationTracks, NothingHappensWithoutATagOrWithTheSlidesOwnId) {
  Deck d;
  EXPECT_FALSE(CarryTracksToSlideID(d.copy, d.dir.path()).tagReset);
  EXPECT_EQ(ppt::GetTag(d.copy, kAudioIdTag), "");
  ppt::SetTag(d.copy, kAudioIdTag, d.New());
  EXPECT_FALSE(CarryTracksToSlideID(d.copy, d.dir.path()).tagReset);
}

}  // namespace
}  // namespace tsy
