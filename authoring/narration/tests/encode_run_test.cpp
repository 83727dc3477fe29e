// The encode and decode run, and the public class "PLX7.cEncodeAudio" that
// PromptToEncode creates, on the real tools.
#include <gtest/gtest.h>

#include "authoring/core/classes/public_classes.h"
#include "authoring/narration/encode_audio_class.h"
#include "authoring/narration/encode_run.h"
#include "authoring/narration/tests/narration_world.h"
#include "authoring/type_library.h"

namespace authoring::narration {
namespace {

using namespace authoring::narration::testing;

// One throwaway deck with its narration folder, wired up as the services a run takes. Settings,
// prompter and conversions go in by address, so a Services value is good only while its world
// lives, and a failure switched on in w.conversions afterwards still reaches the run.
struct RunWorld : World {
  explicit RunWorld(int slides) : World(slides) {}
  NarrationServices Services() {
    NarrationServices s;
    s.app = app;
    s.settings = &settings;
    s.prompter = &prompter;
    s.conversions = &conversions;
    s.narrationFolder = narration;
    return s;
  }
};

TEST(EncodeRun, EncodeRemakesEveryMp3FromItsWav) {
  RunWorld w(3);
  MakeWav(w.Track(1, ".wav"), 0.5);
  // Placeholder bytes under the MP3's name: the sample rate read after the run can only come from
  // a file that was really replaced.
  Write(w.Track(1, ".mp3"), "old");
  // Slide 3's WAV is stored in another letter case, which a Linux file system treats as another
  // name. The run has to find it all the same, and its MP3 keeps the stored spelling of the stem.
  // Slide 2 has no WAV, so three slides give two conversions.
  MakeWav(w.narration / ("Track" + std::to_string(w.Id(3)) + ".WAV"), 0.5);
  w.settings.SaveSetting("Tessaly Plexivo", "Options", "DeliveryType", "3");
  w.settings.SaveSetting("Tessaly Plexivo", "Options", "BitRate", "4");
  plx::RecordingProgress progress;
  const EncodeRunResult r = RunEncode(true, w.Services(), progress);
  EXPECT_TRUE(r.failures.empty());
  EXPECT_EQ(r.converted, 2);
  EXPECT_EQ(w.conversions.Mp3SampleRate(w.Track(1, ".mp3")), 22050);
  EXPECT_TRUE(fs::exists(w.narration / ("Track" + std::to_string(w.Id(3)) + ".mp3")));
  // The log shows the options as handed to the encoder: the DeliveryType setting 3 arrives as 2,
  // while the BitRate setting 4 arrives unchanged.
  EXPECT_EQ(w.conversions.calls[0], "encode track" + std::to_string(w.Id(1)) + ".wav 2/4");
  // The bar runs to the slide count plus two: 3 slides give 5 here, and a deck without slides
  // gives 2 further down.
  EXPECT_EQ(progress.Max("progressBar"), 5);
  EXPECT_EQ(progress.Value("progressBar"), 5);
  EXPECT_EQ(progress.Text("statusLabel"), "Task complete. 2 narration tracks were encoded.");
  const auto events = progress.Events();
  EXPECT_NE(std::find(events.begin(), events.end(), "statusLabel: Encoding audio for slide 3..."),
            events.end());
  EXPECT_EQ(ppt::GetTag(*w.deck, "TSY_AUDIO_DECODED"), "") << "encoding marks nothing";
}

// The re-encode: the decode, then the encode only when the decode failed
// nowhere, both reporting to the one progress.
TEST(EncodeRun, AReencodeEncodesOnlyAfterADecodeWithoutFailures) {
  RunWorld w(2);
  // Slide 1 has only an MP3, so the encode finds a WAV just because the decode made one first.
  // Slide 2 has no track and adds no call, which leaves exactly two, in this order.
  MakeMp3(w.Track(1, ".mp3"), 0.5);
  plx::RecordingProgress progress;
  EncodeRunResult r = RunReencode(w.Services(), progress);
  EXPECT_TRUE(r.failures.empty());
  const std::string one = "track" + std::to_string(w.Id(1));
  ASSERT_EQ(w.conversions.calls.size(), 2u);
  EXPECT_EQ(w.conversions.calls[0], "decode " + one + ".wav");
  EXPECT_TRUE(w.conversions.calls[1].starts_with("encode " + one + ".wav"))
      << w.conversions.calls[1];
  EXPECT_EQ(progress.Text("statusLabel"), "Task complete. 1 narration track was encoded.");
  EXPECT_EQ(ppt::GetTag(*w.deck, "TSY_AUDIO_DECODED"), "1");

  // Slide 2's decode fails: nothing is encoded.
  ppt::SetTag(*w.deck, "TSY_AUDIO_DECODED", "");
  // Slide 1 kept the WAV of the first pass and needs no decoding now, so slide 2 is the one slide
  // the forced failure can hit.
  MakeMp3(w.Track(2, ".mp3"), 0.5);
  w.conversions.failDecode = true;
  // The first pass logged an encode; left in the log, it would trip the check below.
  w.conversions.calls.clear();
  r = RunReencode(w.Services(), progress);
  ASSERT_EQ(r.failures.size(), 1u);
  EXPECT_EQ(r.failures[0].slide, 2);
  for (const std::string& call : w.conversions.calls)
    EXPECT_FALSE(call.starts_with("encode")) << call;
}

TEST(EncodeRun, DecodeMakesMissingWavsAndMarksThePresentationOnce) {
  RunWorld w(3);
  MakeMp3(w.Track(1, ".mp3"), 0.5);
  MakeMp3(w.Track(2, ".mp3"), 0.5);
  // Text in place of audio shows that a WAV's mere presence makes the decode pass over the slide.
  // Were it decoded again, these bytes would be lost and two tracks counted instead of one.
  Write(w.Track(2, ".wav"), "the master, kept");
  plx::RecordingProgress progress;
  const EncodeRunResult r = RunEncode(false, w.Services(), progress);
  EXPECT_TRUE(r.failures.empty());
  EXPECT_EQ(r.converted, 1);
  // An MP3 seldom gives back its exact length, so 500 ms of tone is only asked to exceed 400. A
  // WAV that cannot be measured counts as 0 and fails.
  EXPECT_TRUE(w.conversions.LengthMs(w.Track(1, ".wav")).value_or(0) > 400);
  EXPECT_EQ(*plx::ReadFileBytes(w.Track(2, ".wav")), "the master, kept");
  EXPECT_TRUE(r.marked);
  auto saved = w.Reloaded();
  EXPECT_EQ(ppt::GetTag(*saved, "TSY_AUDIO_DECODED"), "1");
  EXPECT_EQ(progress.Text("statusLabel"), "Task complete. 1 narration track was decoded.");
}

// The run's result in words, nothing to do included.
TEST(EncodeRun, TheSummarySaysWhatWasConverted) {
  struct Case {
    bool encode;
    int converted;
    const char* text;
  };
  // One track takes the singular, more take the plural, and zero has a sentence of its own for
  // each direction.
  const Case cases[] = {
      {true, 0, "Task complete. No slide has a WAV narration track to encode."},
      {true, 1, "Task complete. 1 narration track was encoded."},
      {true, 3, "Task complete. 3 narration tracks were encoded."},
      {false, 0, "Task complete. No narration track needed decoding."},
      {false, 2, "Task complete. 2 narration tracks were decoded."},
  };
  for (const Case& c : cases) {
    EncodeRunResult r;
    r.ran = true;
    r.converted = c.converted;
    EXPECT_EQ(RunSummary(c.encode, r), c.text);
  }
  RunWorld w(2);
  plx::RecordingProgress progress;
  RunEncode(true, w.Services(), progress);
  EXPECT_EQ(progress.Text("statusLabel"),
            "Task complete. No slide has a WAV narration track to encode.");
}

TEST(EncodeRun, AFailedDecodeIsNamedAndThePresentationIsNotMarked) {
  struct Case {
    const char* what;
    bool missingDecoder;
    const char* reasonHas;
  };
  const Case cases[] = {{"not audio", false, "holds no MP3 audio"},
                        {"decoder missing", true, "the decoder /nowhere/mpg123 was not found"}};
  for (const Case& c : cases) {
    RunWorld w(2);
    Write(w.Track(1, ".mp3"), "no audio in here");
    if (c.missingDecoder) {
      // Real audio replaces the text written above, so that in this case the missing decoder is
      // the only thing left to fail.
      MakeMp3(w.Track(1, ".mp3"), 0.3);
      tsy::AudioTools tools;
      tools.decoder = "/nowhere/mpg123";
      w.conversions.engine = EngineConversions(tools);
    }
    // In the first case this slide decodes well, and one failed slide still keeps the mark off the
    // whole deck. In the second the missing decoder stops this slide too, so the test looks at the
    // first failure rather than at a count.
    MakeMp3(w.Track(2, ".mp3"), 0.3);
    plx::RecordingProgress progress;
    const EncodeRunResult r = RunEncode(false, w.Services(), progress);
    ASSERT_FALSE(r.failures.empty()) << c.what;
    EXPECT_EQ(r.failures[0].slide, 1) << c.what;
    EXPECT_FALSE(r.marked) << c.what;
    EXPECT_EQ(ppt::GetTag(*w.deck, "TSY_AUDIO_DECODED"), "") << c.what;
    // A partial WAV left here would pass for an existing master, and the next decode would skip
    // the slide.
    EXPECT_FALSE(fs::exists(w.Track(1, ".wav"))) << c.what;
    EXPECT_NE(progress.Text("statusLabel"), "Task complete.") << c.what;
    const std::string told = w.prompter.Questions().back().text;
    EXPECT_EQ(told.find("The narration of these slides was not decoded:\nSlide 1: "), 0u) << told;
    EXPECT_NE(told.find(c.reasonHas), std::string::npos) << told;
  }
}

TEST(EncodeRun, DecodeWithoutSlidesWritesNoMark) {
  RunWorld w(0);
  plx::RecordingProgress progress;
  // No slide means no failure either, yet that alone must not count as a finished decode.
  const EncodeRunResult r = RunEncode(false, w.Services(), progress);
  EXPECT_FALSE(r.marked);
  EXPECT_EQ(ppt::GetTag(*w.deck, "TSY_AUDIO_DECODED"), "");
  EXPECT_EQ(progress.Max("progressBar"), 2);
}

// etype alone decides: the decode method encodes with true, the encode
// method decodes without it; without a dialog the run goes on headless.
TEST(EncodeAudioClass, TheFlagAloneDecidesTheMode) {
  RunWorld w(1);
  authoring::Host host;
  host.gPPTApp = w.app;
  host.settings = &w.settings;
  host.prompter = &w.prompter;
  host.library.settings = &w.settings;
  host.library.addInFolder = [&] { return w.dir.path() / "addin"; };
  host.library.userRoot = [&] { return w.dir.path() / "user"; };
  // The class is created by its ProgID and is handed no deck or settings, so it finds them through
  // the default host. The run writes to this very object, which is why its mode and path can be
  // read back below.
  authoring::ScopedDefaultHost scoped(host);
  MakeWav(w.Track(1, ".wav"), 0.3);
  std::shared_ptr<cEncodeAudio> run;
  ASSERT_TRUE(plx::SUCCEEDED(plx::CreateObject(authoring::kEncodeAudioProgId, run)));
  EXPECT_EQ(run->ShowAudioDecodeStatus(w.narration.string(), true), plx::S_OK);
  EXPECT_TRUE(fs::exists(w.Track(1, ".mp3"))) << "encoded";
  EXPECT_TRUE(host.gEncodeMode);
  EXPECT_EQ(host.gNarrationPath, w.narration.string());
  // With the WAV gone, the MP3 just encoded becomes the source, and the decode has something to
  // make.
  fs::remove(w.Track(1, ".wav"));
  EXPECT_EQ(run->ShowAudioEncodeStatus(w.narration.string()), plx::S_OK);
  EXPECT_TRUE(fs::exists(w.Track(1, ".wav"))) << "decoded";
  EXPECT_EQ(ppt::GetTag(*w.deck, "TSY_AUDIO_DECODED"), "1");
  // A slide that fails is no success.
  fs::remove(w.Track(1, ".wav"));
  Write(w.Track(1, ".mp3"), "no audio");
  // By COM convention S_FALSE still passes a SUCCEEDED test, so the exact code is compared.
  EXPECT_EQ(run->ShowAudioEncodeStatus(w.narration.string(), false), plx::S_FALSE);
}

// A re-encode that fails on a slide is not recorded as done: the tags keep
// the old encoding (so the next publish asks again) and the deck is not saved.
TEST(EncodeAudioClass, AReEncodeThatFailsOnASlideIsNotRecorded) {
  RunWorld w(2);
  authoring::Host host;
  host.gPPTApp = w.app;
  host.settings = &w.settings;
  host.prompter = &w.prompter;
  host.library.settings = &w.settings;
  host.library.addInFolder = [&] { return w.dir.path() / "addin"; };
  host.library.userRoot = [&] { return w.dir.path() / "user"; };
  authoring::ScopedDefaultHost scoped(host);
  MakeWav(w.Track(1, ".wav"), 0.3);
  MakeWav(w.Track(2, ".wav"), 0.3);
  // Slide 2's MP3 cannot be replaced: a folder stands in its place.
  fs::create_directories(w.Track(2, ".mp3"));
  // These tags describe a deck already decoded and encoded as type 0 with index 1. The
  // DeliveryType saved below no longer agrees with them, which is what makes a re-encode due.
  ppt::SetTag(*w.deck, "TSY_AUDIO_DECODED", "1");
  ppt::SetTag(*w.deck, "TSY_ENCODE_TYPE", "0");
  ppt::SetTag(*w.deck, "TSY_ENCODE_INDEX", "1");
  w.deck->Save();
  // Taken after the setup's own save, so that a later save by the run would show as a newer time.
  const auto before = fs::last_write_time(w.file);
  w.settings.SaveSetting("Tessaly Plexivo", "Options", "DeliveryType", "2");
  std::shared_ptr<authoring::cPublish> publish;
  ASSERT_TRUE(plx::SUCCEEDED(plx::CreateObject(authoring::kPublishClass.progId, publish)));
  EXPECT_EQ(publish->PromptToEncode(w.narration.string(), *w.deck), plx::S_FALSE);
  EXPECT_TRUE(fs::exists(w.Track(1, ".mp3"))) << "the slide that could be encoded was";
  ASSERT_FALSE(w.prompter.Questions().empty());
  EXPECT_EQ(w.prompter.Questions().back().text.find("The narration of these slides was not "
                                                    "encoded:\nSlide 2: "),
            0u);
  EXPECT_EQ(ppt::GetTag(*w.deck, "TSY_ENCODE_TYPE"), "0");
  EXPECT_EQ(ppt::GetTag(*w.deck, "TSY_ENCODE_INDEX"), "1");
  EXPECT_EQ(fs::last_write_time(w.file), before) << "not saved";
}

// PromptToEncode reaches the run through the registered class.
TEST(EncodeAudioClass, PromptToEncodeDecodesThenEncodesAndSaves) {
  RunWorld w(1);
  authoring::Host host;
  host.gPPTApp = w.app;
  host.settings = &w.settings;
  host.prompter = &w.prompter;
  host.library.settings = &w.settings;
  host.library.addInFolder = [&] { return w.dir.path() / "addin"; };
  host.library.userRoot = [&] { return w.dir.path() / "user"; };
  authoring::ScopedDefaultHost scoped(host);
  MakeMp3(w.Track(1, ".mp3"), 0.4);
  // The answer has to be waiting before the call, since the question is asked in the middle of it.
  w.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::Yes));
  std::shared_ptr<authoring::cPublish> publish;
  ASSERT_TRUE(plx::SUCCEEDED(plx::CreateObject(authoring::kPublishClass.progId, publish)));
  EXPECT_EQ(publish->PromptToEncode(w.narration.string(), *w.deck), plx::S_OK);
  // The deck began with an MP3 alone, so this file is the proof that the decode ran.
  EXPECT_TRUE(fs::exists(w.Track(1, ".wav")));
  auto saved = w.Reloaded();
  EXPECT_EQ(ppt::GetTag(*saved, "TSY_AUDIO_DECODED"), "1");
  EXPECT_EQ(ppt::GetTag(*saved, "TSY_ENCODE_TYPE"), "0");
}

}  // namespace
}  // namespace authoring::narration
