// Narration of slides, with tracks made by sox and lame in the test: tracks
// taken over from a copied slide, a sound the author embedded, the WAV track
// encoded, a track that cannot be read, and the movies that play them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/slidemovie/narration.h"
#include "engine/slidemovie/slide_scripts.h"
#include "engine/slidemovie/tests/loop_doubles.h"
#include "engine/support/slide_timing.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/tags.h"
#include "platform/process/process.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;
using testing::CallLog;
using testing::LoopWorld;
using testing::MinimalExport;
using testing::TraceCapture;
using Lines = std::vector<std::string>;

// Gives only whether the command succeeded; its output is dropped, so a failure shows up later as
// skipped tests. The arguments go to the runner as a list, which needs no shell quoting of paths.
bool Run(std::vector<std::string> argv) {
  plx::ProcessRequest request;
  request.argv = std::move(argv);
  return plx::LinuxProcessRunner().Run(request).Succeeded();
}

// A 2-second tone as WAV and MP3, made once.
struct Tracks {
  fs::path wav, mp3;
  bool made = false;
};
// The lambda runs once, on the first call, and each later caller gets the same two files. Tests
// copy them and never change them in place.
const Tracks& Tone() {
  static const Tracks tracks = [] {
    Tracks t;
    const fs::path dir = plx::MakeTempDir("tone");
    t.wav = dir / "tone.wav";
    t.mp3 = dir / "tone.mp3";
    // The && matters: lame reads the WAV that sox has just written, so it runs only after sox
    // succeeded. The tone is mono, 16 bits, 22050 Hz, 2 seconds of a 440 Hz sine, which is 88200
    // bytes of samples.
    t.made = Run({"sox", "-n", "-r", "22050", "-c", "1", "-b", "16", t.wav.string(), "synth", "2",
                  "sine", "440"}) &&
             Run({"lame", "--quiet", "-b", "32", t.wav.string(), t.mp3.string()});
    return t;
  }();
  return tracks;
}

// Points the publish state at a temporary narration folder and an in-memory settings store, and
// gives PrepareNarration an exporter that logs into log_. A test puts tracks into the folder,
// calls Prepare, then looks at the returned path, the files, the slide's tag and the log.
class Narration : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so the bodies can use the tracks
    // without checking again.
    if (!Tone().made) GTEST_SKIP() << "sox and lame are needed to make the tracks";
    state_.AudioPath = dir_.path();
    state_.settings = &settings_;
  }
  void Put(const fs::path& from, const std::string& name) {
    // Without copy options copy_file throws when the target exists, so a name can be put only once
    // per test.
    fs::copy_file(from, dir_.path() / name);
  }
  std::optional<fs::path> Prepare(ppt::Slide& slide) {
    return PrepareNarration(state_, slide, exporter_);
  }

  plx::TempDir dir_{"narration"};
  plx::MemorySettingsStore settings_;
  std::shared_ptr<ppt::Application> app_ = ppt::Application::Create();
  // Members are built in the order they are declared: the deck needs app_, slide_ refers into the
  // deck, and exporter_ takes log_. Moving one above what it uses would read an unbuilt member.
  ppt::PresentationPtr deck_ = ppt::PresentationBuilder(*app_).Slide().Build();
  ppt::Slide& slide_ = *deck_->Slides()(1);  // SlideID 256
  std::shared_ptr<CallLog> log_ = std::make_shared<CallLog>();
  MinimalExport exporter_{log_};
  PublishState state_;
};

TEST_F(Narration, AnMp3TrackIsUsedAsItIsAndTheWavIsNotEncodedAgain) {
  Put(Tone().mp3, "track256.mp3");
  Put(Tone().wav, "TRACK256.WAV");
  EXPECT_EQ(Prepare(slide_), dir_.path() / "track256.mp3");
  // An empty log shows that the encoder was not called, although a WAV for the same slide lies
  // beside the MP3.
  EXPECT_TRUE(log_->calls.empty());
}

TEST_F(Narration, AWavTrackInAnyLetterCaseIsEncoded) {
  Put(Tone().wav, "Track256.WAV");
  // The MP3 keeps the spelling of the WAV it came from: Track256.WAV gives Track256.mp3, not
  // track256.mp3.
  EXPECT_EQ(Prepare(slide_), dir_.path() / "Track256.mp3");
  // Compares the whole log, so one encoding and nothing else is allowed. The options are those
  // used when the settings store holds nothing.
  EXPECT_EQ(
      log_->calls,
      (Lines{"ProcessWAVToMP3(Track256.WAV,  --alt-preset cbr 24 -a --resample 22 --lowpass 7 )"}));
}

TEST_F(Narration, ACopiedSlideTakesOverTheTracksOfItsEarlierId) {
  Put(Tone().mp3, "track300.mp3");
  Put(Tone().wav, "track300.wav");
  // The slide's own id is 256, while the tag still carries 300, the id it had before it was
  // copied. That difference is what starts the takeover.
  slide_.Tags().Add("AUDIO_ID", "300");
  EXPECT_EQ(Prepare(slide_), dir_.path() / "track256.mp3");
  EXPECT_TRUE(fs::is_regular_file(dir_.path() / "track256.wav"));
  // The tracks are copied and not moved, since the slide with id 300 may still need its own.
  EXPECT_TRUE(fs::is_regular_file(dir_.path() / "track300.mp3"));
  EXPECT_EQ(ppt::GetTag(slide_, "AUDIO_ID"), "256");
  // The next publish finds the copy at once.
  TraceCapture traces;
  // The tag now equals the slide's id and track256.mp3 exists, so the search for a WAV is not
  // reached. The capture starts after the first call and sees this one alone.
  EXPECT_EQ(Prepare(slide_), dir_.path() / "track256.mp3");
  EXPECT_FALSE(traces.Has("Checking: Is WAVE audio present.\t"));
}

TEST_F(Narration, AnAudioIdIsReadAsASlideNumberNeverAsAPath) {
  struct Case {
    std::string tag;
    bool copied;
  };
  Put(Tone().mp3, "track300.mp3");
  // With this file in place the case "0" is refused for its value, and not because there is
  // nothing to copy.
  Put(Tone().mp3, "track0.mp3");
  // Only a whole decimal slide id names tracks; any other text is only reset.
  const Case cases[] = {{"300", true},   {"300abc", false}, {" 300", false}, {"../track300", false},
                        {"-300", false}, {"300.5", false},  {"1e12", false}, {"0", false}};
  for (const Case& c : cases) {
    // Removes the copy made by the case before; otherwise track256.mp3 would be found directly and
    // each later case would seem to have copied.
    fs::remove(dir_.path() / "track256.mp3");
    slide_.Tags().Add("AUDIO_ID", c.tag);
    EXPECT_EQ(Prepare(slide_).has_value(), c.copied) << c.tag;
    // The tag is set to the slide's own id even when its text was refused, so a bad value is
    // looked at only once.
    EXPECT_EQ(ppt::GetTag(slide_, "AUDIO_ID"), "256") << c.tag;
  }
}

TEST_F(Narration, AnEmbeddedSoundOfTheFirstBuildStepBecomesTheTrack) {
  auto sound = slide_.Shapes().AddMediaObject(ppt::ppMediaTypeSound, 0, 0, 32, 32);
  sound->SoundFormat().data = *plx::ReadFileBytes(Tone().wav);
  sound->AnimationSettings().Animate = true;
  // Same sound, second build step: it is not narration, nothing is exported and the flag stays
  // false. Changing only the order to 1 below turns it into the track.
  sound->AnimationSettings().AnimationOrder = 2;
  EXPECT_EQ(Prepare(slide_), std::nullopt);
  EXPECT_FALSE(state_.EmbeddedNarrationExported);
  sound->AnimationSettings().AnimationOrder = 1;
  EXPECT_EQ(Prepare(slide_), dir_.path() / "track256.mp3");
  EXPECT_TRUE(state_.EmbeddedNarrationExported);
  // The sound is first written out under the slide's track name as a WAV and then encoded like a
  // recorded one.
  EXPECT_TRUE(log_->Has(
      "ProcessWAVToMP3(track256.wav,  --alt-preset cbr 24 -a --resample 22 --lowpass 7 )"));
}

TEST_F(Narration, ATrackThatCannotBeReadIsNoNarration) {
  // The letter x is 0x78, while an MPEG audio frame starts with 0xFF, so these 4000 bytes hold no
  // frame to read.
  ASSERT_TRUE(plx::WriteFileAtomic(dir_.path() / "track256.mp3", std::string(4000, 'x')));
  TraceCapture traces;
  EXPECT_EQ(Prepare(slide_), std::nullopt);
  EXPECT_TRUE(traces.Has("Narration: track256.mp3 cannot be read; the slide has no narration\t"));
}

// ---- in the loop ---------------------------------------------------------------------

TEST(NarrationInTheLoop, EachSlideStartsWithoutAnExportedSound) {
  if (!Tone().made) GTEST_SKIP() << "sox and lame are needed to make the tracks";
  LoopWorld w;
  // Every slide has a step, so no "Dummy" sprite stands in for the timing sprite.
  ppt::PresentationBuilder b(*w.app);
  // The three slides get the ids 256, 257 and 258. Slide 1 is narrated by its embedded sound,
  // slide 2 by a track file, and slide 3 has a track that cannot be read.
  for (int s = 0; s < 3; ++s) b.Slide().Rect(10, 10, 20, 20).Effect(ppt::msoAnimEffectAppear);
  auto p = b.Build();
  auto sound = p->Slides()(1)->Shapes().AddMediaObject(ppt::ppMediaTypeSound, 0, 0, 32, 32);
  sound->SoundFormat().data = *plx::ReadFileBytes(Tone().wav);
  sound->AnimationSettings().Animate = true;
  sound->AnimationSettings().AnimationOrder = 1;
  w.Use(p);
  const fs::path narration = w.dir.path() / "deck" / "narration";
  fs::create_directories(narration);
  fs::copy_file(Tone().mp3, narration / "track257.mp3");
  ASSERT_TRUE(plx::WriteFileAtomic(narration / "track258.mp3", std::string(4000, 'x')));
  w.Publish();
  EXPECT_TRUE(w.log->Has("GetTotalTiming(1, True)"));
  // Slide 1 exported a sound and slide 2 did not. A flag carried over from slide 1 would show here
  // as True.
  EXPECT_TRUE(w.log->Has("GetTotalTiming(2, False)"));
  // Narrated slides play their track and need no DummyAudio.
  for (long s : {1L, 2L}) {
    SCOPED_TRACE(s);
    const auto audio =
        w.log->Find("SetTimelineAudio(1, track" + std::to_string(255 + s) + ".mp3, 0)");
    // Stops here when the call is missing, because the position is compared next.
    ASSERT_NE(audio, std::string::npos);
    // The audio is set before the movie is opened, so the call lies outside the movie's own calls.
    EXPECT_LT(audio,
              w.log->Find("OpenSwf(slide" + std::to_string(s) + ".swf, 11520, 8640, 30, 1)"));
    const Lines movie = w.MovieCalls(s);
    EXPECT_EQ(
        std::count(movie.begin(), movie.end(), "BeginSprite(DummyAudio, 0, 0, 100, 100, 1000, 0)"),
        0);
  }
  // The track that cannot be read: no audio, the DummyAudio sprite, and a movie.
  EXPECT_TRUE(w.log->Starting("SetTimelineAudio(1, track258").empty());
  const Lines third = w.MovieCalls(3);
  EXPECT_EQ(
      std::count(third.begin(), third.end(), "BeginSprite(DummyAudio, 0, 0, 100, 100, 1000, 0)"),
      1);
  // An unreadable track costs the slide its narration but does not count as a failed movie.
  EXPECT_TRUE(w.state.failures.empty());
  EXPECT_TRUE(fs::is_regular_file(w.Movie(3)));
}

TEST(NarrationInTheLoop, ANarratedQuizSlideGetsAMovieOfItsNarrationAlone) {
  if (!Tone().made) GTEST_SKIP() << "sox and lame are needed to make the tracks";
  LoopWorld w;
  auto p = ppt::PresentationBuilder(*w.app)
               .Slide()
               .Tag("OVERRIDE_EX", "YES")
               .Slide()
               .Tag("OVERRIDE", "INTERACTION")
               .Build();
  w.Use(p);
  const fs::path narration = w.dir.path() / "deck" / "narration";
  fs::create_directories(narration);
  fs::copy_file(Tone().mp3, narration / "track256.mp3");
  w.Publish();
  bool narrated = false;
  // Takes the length from the track itself, since an encoded MP3 need not last exactly 2 seconds.
  // At 30 frames per second 2 seconds are about 60 frames, so the bound of 55 below catches a
  // length that was read as zero or cut short.
  const float T = plx::ToSingle(plx::Val(GetSlideTime(*p->Slides()(1), narrated, w.settings)));
  ASSERT_TRUE(narrated);
  const int finish = FinishFrame(T, 30);
  EXPECT_GT(finish, 55);
  const size_t quiz = w.log->Find("ExportQuizSlide(1)");
  // The position becomes an iterator offset below, which would be invalid if the call had not been
  // found.
  ASSERT_NE(quiz, std::string::npos);
  const Lines expected = {
      "ExportQuizSlide(1)",
      "SetTimelineAudio(1, track256.mp3, 0)",
      "OpenSwf(slide1.swf, 11520, 8640, 30, 1)",
      "AddTimelineScript(0, var Tessaly_SlideVersion = \"4.1\";)",
      "AddTimelineScript(0, var Tessaly_SlideFramerate = 15;)",
      "AddTimelineScript(0, " + FirstFrameBlock() + ")",
      "AddTimelineScript(1, _parent.tsySlideEvent(\"start\");)",
      "AddTimelineScript(" + std::to_string(finish) + ", _parent.tsySlideEvent(\"finish\");)",
      "CloseSwf()",
      "ExportInteractionSlide(2)",
      "WritePresentationXML()",
  };
  // Compares everything from the quiz export to the end of the log. The narrated slide's movie
  // therefore holds only audio and scripts, with no sprite or picture, and the interaction slide
  // without a track opens no movie.
  EXPECT_EQ(Lines(w.log->calls.begin() + static_cast<std::ptrdiff_t>(quiz), w.log->calls.end()),
            expected);
  EXPECT_TRUE(fs::is_regular_file(w.Movie(1)));
  EXPECT_FALSE(fs::exists(w.Movie(2)));
}

}  // namespace
}  // namespace tsy
