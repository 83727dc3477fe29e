// Inserting an audio file: where it goes, in which format, and what the
// dialogs offer.
#include <limits>

#include "audio/editor/core/audio_insert.h"
#include "audio/editor/core/edit_commands.h"
#include "audio/editor/core/marks.h"
#include "audio/editor/core/tests/editor_fixture.h"

namespace audio::editor::testing {
namespace {

class InsertTest : public EditorTest {};

TEST(InsertableNames, AreWavAndMp3InAnyCase) {
  // The last extension decides, so x.wav.txt is refused. Case and a trailing space do not matter,
  // and a name without a dot passes when it is itself wav or MP3.
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {{"a.WAV", true},      {"b.mp3", true}, {"c.Mp3 ", true}, {"d.raw", false},
               {"   ", false},       {"", false},     {"wav", true},    {"MP3", true},
               {"x.wav.txt", false}, {"notes", false}};
  for (const Case& c : cases) EXPECT_EQ(IsInsertableAudioFile(c.name), c.ok) << c.name;
}

TEST_F(InsertTest, AFileIsInsertedAtTheEndOfTheCurrentSlideInTheProjectsFormat) {
  // Slide 1 gets an empty marker key and slide 2 one marker at 0.01 s, which is 220.5 samples and
  // is taken as 221.
  auto s = Opened({1000, 1000}, {"", "0.01"});
  const auto before = Channel(s->Document(), 1);
  // A stereo 44,100 Hz file into the mono 22,050 Hz project.
  const auto tone = Tone(400, 44100, 500, 2);
  const fs::path file = WriteWave("in.wav", 2, 44100, 16, tone);
  s->CurrentSlide = 1;
  // 0 stands for no cursor, which is why the choice below arrives with cursorEnabled false.
  s->CursorPos = 0;
  InsertPositionChoice offered;
  // The callback plays the dialog: it keeps a copy of what was offered and accepts the preselected
  // position.
  const InsertResult r = InsertAudioFile(*s, file.string(), [&](const InsertPositionChoice& c) {
    offered = c;
    return std::optional<InsertWhere>(c.chosen);
  });
  // Without a cursor the dialog offers the slide positions and picks the end.
  EXPECT_FALSE(offered.cursorEnabled);
  EXPECT_EQ(offered.chosen, InsertWhere::SlideEnd);
  ASSERT_TRUE(r.inserted);
  // The audio goes in front of sample 1000, the last one of slide 1, so that sample ends up behind
  // it at 1200 and slide 2 starts at 1201. The 400 frames at 44,100 Hz become 200 at 22,050 Hz.
  EXPECT_EQ(r.position, 1000);
  EXPECT_EQ(r.length, 200);
  FileMemoClass& doc = s->Document();
  EXPECT_EQ(doc.WavFmtChannel(), 2);  // the stereo file made the document stereo
  EXPECT_EQ(doc.WavFmtFreq(), 22050);
  EXPECT_EQ(s->State().CurFmtChannel, 2);
  // The audio belongs to slide 1: slide 2 and its marker moved behind it.
  EXPECT_EQ(s->State().SlideTable[1].StartPos, 1201);
  EXPECT_EQ(s->State().MarkerTable[0].Position, 1201 + 221);
  const auto left = Channel(doc, 1);
  // The 999 samples in front of the insertion are unchanged; the next check finds the old sample
  // 1000 at index 999 + 200.
  EXPECT_EQ(Slice(left, 0, 999), Slice(before, 0, 999));
  EXPECT_EQ(left[999 + 200], before[999]);
  // Halving the rate keeps every second frame, beginning with the second. The inner 2 * j - 1 is
  // the frame counted from 0, and the outer 2 steps over the interleaved right samples: j = 1
  // reads tone[2], and j = 200 reads tone[798], the left sample of the last frame, 399.
  for (std::size_t j = 1; j <= 200; ++j) EXPECT_EQ(left[998 + j], tone[2 * (2 * j - 1)]) << j;
}

// A file the document cannot take (it would grow past the longest document)
// is refused under the insertion's own title and leaves the document as it was.
TEST_F(InsertTest, AnInsertionTheDocumentCannotTakeIsToldAsAFileInsertError) {
  auto s = Opened({1000});
  const fs::path file = WriteWave("in.wav", 1, 22050, 16, Tone(100, 22050, 700));
  FileMemoClass& doc = s->Document();
  // Only the length is set; the document still holds 1000 samples. With 50 positions left below
  // the 32-bit limit, a file of 100 samples cannot fit.
  doc.WavWaveINos(std::numeric_limits<std::int32_t>::max() - 50);
  const InsertResult r = InsertAudioFile(*s, file.string(), [](const InsertPositionChoice& c) {
    return std::optional<InsertWhere>(c.chosen);
  });
  // Checked before the real length is put back, as the next line would hide a change made by the
  // refused insertion.
  EXPECT_EQ(doc.WavWaveINos(), std::numeric_limits<std::int32_t>::max() - 50);
  doc.WavWaveINos(1000);
  EXPECT_FALSE(r.inserted);
  ASSERT_FALSE(prompter_.Questions().empty());
  EXPECT_EQ(prompter_.Questions().back().caption, "File Insert Error");
  EXPECT_EQ(prompter_.Questions().back().text, "the narration would grow beyond the longest document");
  // A refused insertion leaves no undo step behind.
  EXPECT_EQ(UndoCaption(*s), "Undo [Nothing]");
}

TEST_F(InsertTest, TheCursorAndTheSlideStartArePositionsToo) {
  auto s = Opened({1000, 1000});
  const fs::path file = WriteWave("in.wav", 1, 22050, 16, Tone(100, 22050, 700));
  s->CursorPos = 300;
  // Makes a callback that picks a fixed position whatever the dialog preselects. It also expects
  // the cursor to be on offer, so CursorPos has to be set before it is used.
  auto at = [&](InsertWhere where) {
    return [where](const InsertPositionChoice& c) {
      EXPECT_TRUE(c.cursorEnabled);
      return std::optional<InsertWhere>(where);
    };
  };
  EXPECT_EQ(InsertAudioFile(*s, file.string(), at(InsertWhere::Cursor)).position, 300);
  s->CurrentSlide = 2;
  // The first insertion put 100 samples into slide 1, so slide 2 now starts at 1101 and no longer
  // at 1001.
  EXPECT_EQ(InsertAudioFile(*s, file.string(), at(InsertWhere::SlideStart)).position, 1101);
  EXPECT_EQ(s->Document().WavWaveINos(), 2200);
  EXPECT_EQ(UndoCaption(*s), "Undo [Insert File]");
  // Cancelled, or a file that is not there: nothing.
  EXPECT_FALSE(InsertAudioFile(*s, file.string(), [](const InsertPositionChoice&) {
                 // An empty optional is the cancelled dialog.
                 return std::optional<InsertWhere>();
               }).inserted);
  EXPECT_FALSE(
      InsertAudioFile(*s, (narration() / "gone.wav").string(), at(InsertWhere::Cursor)).inserted);
  // 2000 samples and two insertions of 100; the cancelled call and the missing file added nothing.
  EXPECT_EQ(s->Document().WavWaveINos(), 2200);
}

TEST_F(InsertTest, InsertingIntoAnEmptiedDocumentKeepsWhatUndoCanBringBack) {
  auto s = Opened({1000});
  const auto original = Channel(s->Document(), 1);
  SelectAll(*s);
  // Deleting all samples leaves a mono document of length 0 whose samples can still come back
  // through Undo. The stereo insertion that follows changes the channel count, so undoing has to
  // restore the format along with the samples.
  ASSERT_TRUE(Delete(*s));
  ASSERT_EQ(s->Document().WavWaveINos(), 0);
  const auto stereo = Tone(300, 22050, 500, 2);
  const fs::path file = WriteWave("in.wav", 2, 22050, 16, stereo);
  s->CursorPos = 0;
  const InsertResult r = InsertAudioFile(
      *s, file.string(), [](const InsertPositionChoice& c) { return std::optional(c.chosen); });
  ASSERT_TRUE(r.inserted);
  // In an empty document the insertion lands at 1, the first position.
  EXPECT_EQ(r.position, 1);
  EXPECT_EQ(s->Document().WavFmtChannel(), 2);
  EXPECT_EQ(s->Document().WavWaveINos(), 300);
  // The steps come back in reverse order: first the insertion, which leaves the document empty
  // again, then the deletion, which returns the mono samples.
  Undo(*s);
  EXPECT_EQ(s->Document().WavWaveINos(), 0);
  Undo(*s);
  EXPECT_EQ(s->Document().WavFmtChannel(), 1);
  EXPECT_EQ(Channel(s->Document(), 1), original);
}

TEST_F(InsertTest, TheFileDialogRefusesWhatCannotBeInserted) {
  auto s = Opened({100});
  WriteAll(narration() / "notes.raw", "x");
  // An answer has to be queued before the call that asks for it. This file exists, so the refusal
  // comes from its type.
  prompter_.Queue(plx::PromptAnswer::Path(narration() / "notes.raw"));
  EXPECT_FALSE(AskAudioFileToInsert(*s));
  EXPECT_EQ(Messages().back(),
            "Can not open this file type\r\n\r\nIf you know that audio data exists in this file,"
            "\r\nyou can rename it to .raw type and try opening it.");
  // Here the type is accepted but no such file exists, which gives the other message.
  prompter_.Queue(plx::PromptAnswer::Path(narration() / "none.wav"));
  EXPECT_FALSE(AskAudioFileToInsert(*s));
  EXPECT_EQ(Messages().back(), "File not found\r\n" + (narration() / "none.wav").string());
  // t1.wav is the track that Opened wrote for the first slide.
  prompter_.Queue(plx::PromptAnswer::Path(narration() / "t1.wav"));
  EXPECT_EQ(AskAudioFileToInsert(*s), (narration() / "t1.wav").string());
  EXPECT_EQ(prompter_.Questions().back().file.title, "Select a Wave file to Insert");
  // The next dialog starts in that folder.
  EXPECT_EQ(s->LastImportFolder, narration().string());
  // The folder is looked up in the settings after Close, by which time the session must have
  // stored it.
  s->Close();
  EXPECT_EQ(settings_.GetSetting(kEditorSettingsApp, "Path", "Last Wave Dir"),
            narration().string());
}

}  // namespace
}  // namespace audio::editor::testing
