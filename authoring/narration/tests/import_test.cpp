// The import dialog's model on a saved deck: the rows it opens with, choices
// and spreads, Remove, and Done on the real tools with the tags read back
// from the saved file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

#include "authoring/narration/import_audio_model.h"
#include "authoring/narration/import_order_model.h"
#include "authoring/narration/tests/narration_world.h"
#include "engine/support/narration_tracks.h"
#include "engine/support/slide_timing.h"

namespace authoring::narration {
namespace {

using namespace authoring::narration::testing;
using plx::MessageResult;
using plx::PromptAnswer;

// The order dialog: the request kept, the author's moves applied, OK or Cancel.
struct ScriptedOrder : OrderConfirmer {
  // Runs on the rebuilt list after the lines are added and before the texts are read, so a test
  // can reorder them just as an author would.
  std::function<void(ImportOrderModel&)> moves;
  bool ok = true;
  std::vector<OrderRequest> asked;
  // Answers for the author without a window: a refusal gives nullopt, and an OK gives the line
  // texts of a list rebuilt from the request. The request is stored before ok is looked at, so a
  // cancelled dialog can still be inspected.
  std::optional<std::vector<std::string>> Confirm(const OrderRequest& request) override {
    asked.push_back(request);
    if (!ok) return std::nullopt;
    ImportOrderModel m;
    // The start number goes in before the lines, because a move renumbers the list from it and the
    // returned texts carry those numbers.
    m.SetStartNumber(request.startNumber);
    for (const auto& l : request.lines) m.AddLine(l);
    if (moves) moves(m);
    return m.Texts();
  }
};

// A deck world that can hand out import models. The models get pointers to this world's settings,
// prompter and conversions, so the world has to outlive them; each test declares it first for that
// reason.
struct ImportWorld : World {
  explicit ImportWorld(int slides) : World(slides) {}
  // Each call builds a fresh model on the same deck and services, so a test can open the dialog a
  // second time and see what the first run left behind.
  ImportAudioModel Model() {
    NarrationServices s;
    s.app = app;
    s.settings = &settings;
    s.prompter = &prompter;
    s.conversions = &conversions;
    s.narrationFolder = narration;
    return ImportAudioModel(s);
  }
  std::vector<std::string> Entries(const ImportAudioModel& m) {
    std::vector<std::string> entries;
    // Rows are counted from 1 like the slides, so the loop includes RowCount itself.
    for (int r = 1; r <= m.RowCount(); ++r) entries.push_back(m.Row(r).entry);
    return entries;
  }
};

TEST(ImportAudio, RowsShowWhatEachSlideHas) {
  ImportWorld w(5);
  // The tag alone makes slide 2 an earlier import; no file stands behind the path.
  ppt::SetTag(w.Slide(2), "AUDIO_IMPORT", "D:\\a\\intro.mp3");
  Write(w.Track(3, ".wav"), "recorded");
  // The name is built by hand because Track gives "track" in lower case. On a file system that
  // tells case apart this is a different name, so row 4 reads as recorded only if the lookup
  // ignores case.
  Write(w.narration / ("TRACK" + std::to_string(w.Id(4)) + ".MP3"), "recorded in upper case");
  // Slide 5 was copied from slide 1, whose tracks exist.
  Write(w.Track(1, ".mp3"), "one");
  // An AUDIO_ID that holds another slide's id is how a copied slide shows where its audio came
  // from. Slide 5 has no track of its own at this point.
  ppt::SetTag(w.Slide(5), "AUDIO_ID", std::to_string(w.Id(1)));
  ImportAudioModel m = w.Model();
  ASSERT_TRUE(m.Open());
  EXPECT_EQ(w.Entries(m), (std::vector<std::string>{
                              "Narration recorded", "Imported previously: D:\\a\\intro.mp3",
                              "Narration recorded", "Narration recorded", "Narration recorded"}));
  // ShownOf splits an entry into its fixed prefix and the path after it; the two parts together
  // give back the whole entry.
  EXPECT_EQ(ShownOf(m.Row(2)).prefix, "Imported previously: ");
  EXPECT_EQ(ShownOf(m.Row(2)).path, "D:\\a\\intro.mp3");
  EXPECT_EQ(*plx::ReadFileBytes(w.Track(5, ".mp3")), "one") << "carried when the dialog opens";
  // Opening also rewrites the tag to slide 5's own id. If it kept slide 1's id, the slide would
  // still look like a fresh copy the next time the dialog opens.
  EXPECT_EQ(ppt::GetTag(w.Slide(5), "AUDIO_ID"), std::to_string(w.Id(5)));
  EXPECT_EQ(m.Row(1).title, "Slide 1");
  EXPECT_EQ(m.CurrentRow(), 1);
}

// With an empty deck Open itself gives the warning and returns false, which is the caller's signal
// not to show the dialog. Exactly one question is expected, so the warning is not repeated.
TEST(ImportAudio, NoSlidesWarnsAndTheDialogIsNotShown) {
  ImportWorld w(0);
  ImportAudioModel m = w.Model();
  EXPECT_FALSE(m.Open());
  ASSERT_EQ(w.prompter.Questions().size(), 1u);
  EXPECT_EQ(w.prompter.Questions()[0].text, "No slides in the presentation.");
  EXPECT_EQ(w.prompter.Questions()[0].message.icon, plx::MessageIcon::Exclamation);
}

TEST(ImportAudio, FourFilesFromRowThreeOfFiveFillThreeSlides) {
  ImportWorld w(5);
  ImportAudioModel m = w.Model();
  ASSERT_TRUE(m.Open());
  // The current row is where the spread begins, and it becomes the start number "3" in the order
  // request.
  m.SetCurrentRow(3);
  const std::vector<fs::path> files = {"/music/a.wav", "/music/b.mp3", "/music/c.wav",
                                       "/music/d.wav"};
  // One answer is enough here: rows 3 to 5 are empty, so no question about erasing earlier audio
  // comes up.
  w.prompter.Queue(PromptAnswer::Paths(files));
  ScriptedOrder order;
  m.Browse(order);
  ASSERT_EQ(order.asked.size(), 1u);
  EXPECT_EQ(order.asked[0].caption, "Confirm narration import order");
  EXPECT_EQ(order.asked[0].startNumber, "3");
  // The order dialog gets all four files, numbered 3 to 6, although the deck ends at slide 5. The
  // cut to the deck's length comes after the author confirms.
  EXPECT_EQ(order.asked[0].lines, (std::vector<std::string>{"Slide 3 : a.wav", "Slide 4 : b.mp3",
                                                            "Slide 5 : c.wav", "Slide 6 : d.wav"}));
  // Rows 3, 4 and 5 take a, b and c; d.wav belongs to slide 6, which does not exist, and is
  // dropped without an error. Rows 1 and 2, before the start, stay empty.
  EXPECT_EQ(w.Entries(m),
            (std::vector<std::string>{"", "", "/music/a.wav", "/music/b.mp3", "/music/c.wav"}));
  const auto& file = w.prompter.Questions()[0].file;
  EXPECT_EQ(file.title, "Import narration");
  EXPECT_TRUE(file.multiSelect);
  ASSERT_EQ(file.filters.size(), 3u);
  EXPECT_EQ(file.filters[0].description, "Supported audio formats (*.mp3,*.wav)");
}

// Four files go to slides 2 to 5. After the author's move the order is d, a, b, c, so slide 4 is
// due to get b.wav. The No there drops b.wav and leaves the old import, while c.wav still goes to
// slide 5 and does not slide up into the gap.
TEST(ImportAudio, ASpreadAsksForEarlierImportsAndNoSkipsTheLine) {
  ImportWorld w(5);
  ppt::SetTag(w.Slide(4), "AUDIO_IMPORT", "/old/four.wav");
  ImportAudioModel m = w.Model();
  ASSERT_TRUE(m.Open());
  m.SetCurrentRow(2);
  w.prompter.Queue(PromptAnswer::Paths({"/m/a.wav", "/m/b.wav", "/m/c.wav", "/m/d.wav"}));
  // Answers are used in the order they are queued: the file choice first, then the No for slide 4.
  w.prompter.Queue(PromptAnswer::Button(MessageResult::No));
  ScriptedOrder order;
  // The author puts d first and reverses nothing else.
  order.moves = [](ImportOrderModel& o) {
    // Lines in the order list are counted from 0, so 3 is d.wav. It is made current as well as
    // selected, because a move without a current line only renumbers.
    o.SetSelected(3, true);
    o.SetCurrent(3);
    o.Top();
  };
  m.Browse(order);
  EXPECT_EQ(w.Entries(m),
            (std::vector<std::string>{"", "/m/d.wav", "/m/a.wav",
                                      "Imported previously: /old/four.wav", "/m/c.wav"}));
  // Question 0 was the file dialog, so the first message box is question 1. In a spread the text
  // names the slide, since several could be asked about.
  EXPECT_EQ(w.prompter.Questions()[1].text,
            "Do you wish to erase the existing imported audio for slide 4?");
  // The current row moves on to the last row of the spread: starting at 2 with four files, 2 + 4 -
  // 1 = 5.
  EXPECT_EQ(m.CurrentRow(), 5);
}

TEST(ImportAudio, CancellingTheOrderDialogChangesNothing) {
  ImportWorld w(3);
  ImportAudioModel m = w.Model();
  ASSERT_TRUE(m.Open());
  w.prompter.Queue(PromptAnswer::Paths({"/m/a.wav", "/m/b.wav"}));
  ScriptedOrder order;
  // Confirm now returns nullopt, and none of the picked files may reach a row, not even the first.
  order.ok = false;
  m.Browse(order);
  EXPECT_EQ(w.Entries(m), (std::vector<std::string>{"", "", ""}));
}

// Cancel in the file dialog means different things by the kind of row. A file chosen in this
// session is dropped and the row goes empty, while an earlier import is on the slide already and
// stays until the author picks a new file and agrees to erase it.
TEST(ImportAudio, ACancelledChoiceForgetsAChosenFileButNotAnEarlierImport) {
  ImportWorld w(2);
  ppt::SetTag(w.Slide(2), "AUDIO_IMPORT", "/old/two.mp3");
  ImportAudioModel m = w.Model();
  ASSERT_TRUE(m.Open());
  // The folder is called Imported on purpose: KindOf must not take such a path for the "Imported
  // previously: " prefix.
  w.prompter.Queue(PromptAnswer::Path("/Imported/a.wav"));
  m.ChooseForCurrentRow();
  EXPECT_EQ(m.Row(1).entry, "/Imported/a.wav");
  EXPECT_EQ(KindOf(m.Row(1).entry), EntryKind::kChosen);
  w.prompter.Queue(PromptAnswer::Cancel());
  m.ChooseForCurrentRow();
  EXPECT_EQ(m.Row(1).entry, "");
  m.SetCurrentRow(2);
  w.prompter.Queue(PromptAnswer::Cancel());
  m.ChooseForCurrentRow();
  EXPECT_EQ(m.Row(2).entry, "Imported previously: /old/two.mp3");
  w.prompter.Queue(PromptAnswer::Path("/new/two.wav"));
  // The erase question comes after the file is picked, so the path is queued first and the Yes
  // second.
  w.prompter.Queue(PromptAnswer::Button(MessageResult::Yes));
  m.ChooseForCurrentRow();
  EXPECT_EQ(m.Row(2).entry, "/new/two.wav");
  EXPECT_EQ(w.prompter.Questions().back().text,
            "Do you wish to erase the existing imported audio?");
}

TEST(ImportAudio, RemoveDeletesRecordedAndImportedTracksAndKeepsTheLength) {
  ImportWorld w(5);
  // The three slides to be removed get a length, so the later check can tell a kept value from one
  // that was never there.
  for (int i = 2; i <= 4; ++i) ppt::SetTag(w.Slide(i), "ELAPSEDTIME", "4.5");
  ppt::SetTag(w.Slide(2), "AUDIO_IMPORT", "/old/two.mp3");
  Write(w.Track(2, ".mp3"), "two");
  Write(w.Track(3, ".wav"), "three");
  Write(w.Track(5, ".wav"), "five, not selected");
  ImportAudioModel m = w.Model();
  ASSERT_TRUE(m.Open());
  // The range is given from its end to its start and still has to cover rows 2, 3 and 4. Slide 4
  // has no track at all, which must not stop the removal.
  m.SetSelection(4, 2);
  w.prompter.Queue(PromptAnswer::Button(MessageResult::Yes));
  m.Remove();
  EXPECT_EQ(
      w.prompter.Questions()[0].text,
      "WARNING: This will delete the narrations associated with the selected slides. Proceed?");
  EXPECT_FALSE(fs::exists(w.Track(2, ".mp3")));
  EXPECT_FALSE(fs::exists(w.Track(3, ".wav")));
  EXPECT_TRUE(fs::exists(w.Track(5, ".wav")));
  EXPECT_EQ(w.Entries(m), (std::vector<std::string>{"", "", "", "", "Narration recorded"}));
  // The tags are read from a saved copy opened in a second application, so they prove what is
  // stored and not just what the open deck holds in memory.
  auto saved = w.Reloaded();
  for (int i = 2; i <= 4; ++i) {
    // The length outlives the narration: 4.5 stays while the import tag is emptied.
    EXPECT_EQ(ppt::GetTag(*saved->Slides().Item(i), "ELAPSEDTIME"), "4.5") << i;
    EXPECT_EQ(ppt::GetTag(*saved->Slides().Item(i), "AUDIO_IMPORT"), "") << i;
  }
}

// What Remove deletes and Done replaces are the deck's unsaved files: when
// the deck is closed without saving, the recorded tracks come back as they
// were (before, Don't Save put the tags back but the tracks stayed gone).
TEST(ImportAudio, TheTracksItRemovesAndReplacesComeBackWhenTheDeckIsNotSaved) {
  ImportWorld w(2);
  Write(w.Track(1, ".wav"), "slide one's recording");
  // Slide 1 has both tracks, because importing a WAV replaces the .wav by copying and the .mp3 by
  // encoding. Both must be restorable.
  Write(w.Track(1, ".mp3"), "its mp3");
  Write(w.Track(2, ".wav"), "slide two's recording");
  const fs::path wav = MakeWav(w.sources / "hello.wav", 1.0, 440);
  ImportAudioModel m = w.Model();
  ASSERT_TRUE(m.Open());
  // A range with equal ends selects slide 2 alone, so slide 1 keeps its recording until Done
  // replaces it.
  m.SetSelection(2, 2);
  w.prompter.Queue(PromptAnswer::Button(MessageResult::Yes));
  m.Remove();
  m.SetCurrentRow(1);
  w.prompter.Queue(PromptAnswer::Path(wav));
  m.ChooseForCurrentRow();
  plx::RecordingProgress progress;
  ASSERT_TRUE(m.Done(progress));
  // These two checks make sure the files really were deleted and replaced. Without them the
  // restore below could pass although nothing had happened.
  ASSERT_FALSE(fs::exists(w.Track(2, ".wav")));
  ASSERT_EQ(plx::ReadFileBytes(w.Track(1, ".wav")), plx::ReadFileBytes(wav));
  EXPECT_TRUE(w.deck->UnsavedFiles().TakeBack().empty());  // Don't Save
  EXPECT_EQ(plx::ReadFileBytes(w.Track(1, ".wav")), "slide one's recording");
  EXPECT_EQ(plx::ReadFileBytes(w.Track(1, ".mp3")), "its mp3");
  EXPECT_EQ(plx::ReadFileBytes(w.Track(2, ".wav")), "slide two's recording");
}

TEST(ImportAudio, DoneImportsMp3AndWavAndTagsWhatIsInPlace) {
  ImportWorld w(3);
  const fs::path wav = MakeWav(w.sources / "hello.wav", 2.0, 440);
  // The name starts with a dash, which a command line tool would read as an option if it were
  // handed the bare file name.
  const fs::path mp3 = MakeMp3(w.sources / "-world.mp3", 3.5, 660);
  // The setting counts from 1 and the preset type from 0, so "2" becomes type 1. BitRate is not
  // set and falls back to rate 1, which gives the "1/1" expected in the encode call.
  w.settings.SaveSetting("Tessaly Plexivo", "Options", "DeliveryType", "2");
  ImportAudioModel m = w.Model();
  ASSERT_TRUE(m.Open());
  w.prompter.Queue(PromptAnswer::Path(wav));
  m.ChooseForCurrentRow();
  m.SetCurrentRow(2);
  w.prompter.Queue(PromptAnswer::Path(mp3));
  ScriptedOrder order;
  // Browse with a single file fills just the current row, the same result ChooseForCurrentRow
  // gives for row 1.
  m.Browse(order);
  plx::RecordingProgress progress;
  EXPECT_TRUE(m.Done(progress));
  EXPECT_TRUE(m.Failures().empty());
  EXPECT_EQ(progress.Text("statusLabel"), "Processing imported audio. Please wait...");
  EXPECT_EQ(progress.Max("importProgressBar"), 6);
  // The bar has to end on its maximum, although slide 3 had nothing to import.
  EXPECT_EQ(progress.Value("importProgressBar"), 6);
  // The source's own format is copied byte for byte; only the companion in the other format is
  // made by a conversion.
  EXPECT_EQ(*plx::ReadFileBytes(w.Track(1, ".wav")), *plx::ReadFileBytes(wav));
  EXPECT_EQ(*plx::ReadFileBytes(w.Track(2, ".mp3")), *plx::ReadFileBytes(mp3));
  EXPECT_TRUE(fs::exists(w.Track(1, ".mp3")));
  EXPECT_TRUE(fs::exists(w.Track(2, ".wav")));
  EXPECT_FALSE(fs::exists(w.Track(3, ".mp3")));
  // One conversion for each imported slide: the WAV is encoded and the MP3 decoded. A third call
  // would mean the MP3 had been encoded again, which a 44100 Hz file does not need.
  ASSERT_EQ(w.conversions.calls.size(), 2u);
  EXPECT_TRUE(w.conversions.calls[0].starts_with("encode ")) << w.conversions.calls[0];
  EXPECT_TRUE(w.conversions.calls[0].ends_with(" 1/1")) << "the CD preset";
  EXPECT_TRUE(w.conversions.calls[1].starts_with("decode ")) << w.conversions.calls[1];
  auto saved = w.Reloaded();
  ppt::Slide& one = *saved->Slides().Item(1);
  ppt::Slide& two = *saved->Slides().Item(2);
  EXPECT_EQ(ppt::GetTag(one, "AUDIO_IMPORT"), wav.string());
  EXPECT_EQ(ppt::GetTag(one, "AUDIO_ID"), std::to_string(w.Id(1)));
  // The length is stored in seconds. The tolerance is there because MP3 audio comes in whole
  // frames, so an encoded file runs a little longer than its source.
  EXPECT_NEAR(std::stod(ppt::GetTag(one, "ELAPSEDTIME")), 2.0, 0.08);
  EXPECT_EQ(ppt::GetTag(two, "AUDIO_IMPORT"), mp3.string());
  EXPECT_EQ(ppt::GetTag(two, "AUDIO_ID"), std::to_string(w.Id(2)));
  EXPECT_NEAR(std::stod(ppt::GetTag(two, "ELAPSEDTIME")), 3.5, 0.1);
  EXPECT_EQ(ppt::GetTag(*saved->Slides().Item(3), "AUDIO_ID"), "");
  // The row changes from a chosen file to an earlier import without a new Open, so the dialog does
  // not offer the same file for import again.
  EXPECT_EQ(m.Row(1).entry, "Imported previously: " + wav.string());
  // The publish times each slide by what the import left.
  bool narrated = false;
  // GetSlideTime reports through its second argument whether the slide has narration. It starts as
  // false, so the check below proves that the call set it.
  EXPECT_NEAR(std::stod(tsy::GetSlideTime(two, narrated, w.settings)), 3.5, 0.1);
  EXPECT_TRUE(narrated);
}

// The tags Done writes change the deck as the model sees it: the author is
// asked to save it (and nothing marks it when nothing was imported).
TEST(ImportAudio, DoneMarksTheDeckChangedOnlyWhenItTagsASlide) {
  ImportWorld w(2);
  const fs::path wav = MakeWav(w.sources / "hello.wav", 1.0, 440);
  {
    ImportAudioModel m = w.Model();
    ASSERT_TRUE(m.Open());
    // Saving after Open clears any change made before this point, so Saved afterwards tells about
    // Done alone.
    w.deck->Save();
    plx::RecordingProgress progress;
    EXPECT_TRUE(m.Done(progress));
    EXPECT_TRUE(w.deck->Saved()) << "nothing imported";
  }
  ImportAudioModel m = w.Model();
  ASSERT_TRUE(m.Open());
  w.deck->Save();
  w.prompter.Queue(PromptAnswer::Path(wav));
  m.ChooseForCurrentRow();
  plx::RecordingProgress progress;
  EXPECT_TRUE(m.Done(progress));
  // This check has to come before Reloaded, which saves the deck and would make it count as saved
  // again.
  EXPECT_FALSE(w.deck->Saved());
  EXPECT_EQ(ppt::GetTag(*w.Reloaded()->Slides().Item(1), "AUDIO_IMPORT"), wav.string());
}

// Three slides, of which the first two fail: one file holds no audio and one does not exist. Slide
// 3 comes last on purpose, to show that earlier failures do not end the run.
TEST(ImportAudio, AFailedSlideIsNamedUntaggedAndKeptWhileTheOthersGoOn) {
  ImportWorld w(3);
  const fs::path bad = w.sources / "bad.mp3";
  Write(bad, "not audio at all");
  const fs::path good = MakeWav(w.sources / "good.wav", 0.5);
  ImportAudioModel m = w.Model();
  ASSERT_TRUE(m.Open());
  w.prompter.Queue(PromptAnswer::Path(bad));
  m.ChooseForCurrentRow();
  m.SetCurrentRow(2);
  // No file is ever made under this name, so the failure shows up in Done, not when the file is
  // chosen.
  w.prompter.Queue(PromptAnswer::Path(w.sources / "gone.wav"));
  m.ChooseForCurrentRow();
  m.SetCurrentRow(3);
  w.prompter.Queue(PromptAnswer::Path(good));
  m.ChooseForCurrentRow();
  fs::path gone = w.sources / "gone.wav";
  plx::RecordingProgress progress;
  EXPECT_FALSE(m.Done(progress)) << "the dialog stays open";
  ASSERT_EQ(m.Failures().size(), 2u);
  EXPECT_EQ(m.Failures()[0].slide, 1);
  EXPECT_EQ(m.Failures()[1].slide, 2);
  const std::string told = w.prompter.Questions().back().text;
  // A find result of 0 means the message starts with this text. It stops after "Slide 2: " so that
  // the wording for a missing file is left open.
  EXPECT_EQ(told.find("The narration of these slides was not imported:\nSlide 1: bad.mp3 holds no "
                      "MP3 audio\nSlide 2: "),
            0u)
      << told;
  // The failed rows keep their chosen paths, so the author can try again or pick another file,
  // while slide 3 already reads as an earlier import.
  EXPECT_EQ(w.Entries(m), (std::vector<std::string>{bad.string(), gone.string(),
                                                    "Imported previously: " + good.string()}));
  auto saved = w.Reloaded();
  EXPECT_EQ(ppt::GetTag(*saved->Slides().Item(1), "AUDIO_IMPORT"), "");
  EXPECT_EQ(ppt::GetTag(*saved->Slides().Item(1), "ELAPSEDTIME"), "");
  // A failed import leaves no half-made track behind.
  EXPECT_FALSE(fs::exists(w.Track(1, ".mp3")));
  EXPECT_EQ(ppt::GetTag(*saved->Slides().Item(3), "AUDIO_IMPORT"), good.string());
}

TEST(ImportAudio, DoneWithNothingChosenClosesAndChangesNothing) {
  ImportWorld w(2);
  ImportAudioModel m = w.Model();
  ASSERT_TRUE(m.Open());
  plx::RecordingProgress progress;
  EXPECT_TRUE(m.Done(progress));
  EXPECT_TRUE(w.conversions.calls.empty());
  // Even the folder stays empty: with no file chosen, Done writes no track and no working file.
  EXPECT_TRUE(fs::is_empty(w.narration));
}

TEST(ImportAudio, WithoutANarrationFolderTheAuthorIsToldAndNoTagIsWritten) {
  ImportWorld w(1);
  const fs::path wav = MakeWav(w.sources / "a.wav", 0.3);
  // The services are filled by hand, because Model would set narrationFolder; here it keeps its
  // default.
  NarrationServices s;
  s.app = w.app;
  s.settings = &w.settings;
  s.prompter = &w.prompter;
  s.conversions = &w.conversions;
  ImportAudioModel m(s);  // a deck never saved has no narration folder
  ASSERT_TRUE(m.Open());
  w.prompter.Queue(PromptAnswer::Path(wav));
  m.ChooseForCurrentRow();
  plx::RecordingProgress progress;
  EXPECT_FALSE(m.Done(progress));
  EXPECT_NE(w.prompter.Questions().back().text.find("save the presentation first"),
            std::string::npos);
  EXPECT_EQ(ppt::GetTag(w.Slide(1), "AUDIO_IMPORT"), "");
}

// A tag's text is shown as it is and never names a file: Remove deletes the
// slide's own tracks only.
TEST(ImportAudio, AnImportTagIsPlainTextAndNamesNoFile) {
  ImportWorld w(2);
  // A tag of 10,240 characters has to come back whole, not cut short for display.
  const std::string big(10 * 1024, 'x');
  const fs::path victim = w.sources / "keep.wav";
  Write(victim, "not ours to delete");
  // The tag holds the path of a real file inside markup. The row must show the text unchanged, and
  // Remove must not follow it to the file.
  ppt::SetTag(w.Slide(1), "AUDIO_IMPORT", "<b>" + victim.string() + "</b>");
  ppt::SetTag(w.Slide(2), "AUDIO_IMPORT", big);
  ImportAudioModel m = w.Model();
  ASSERT_TRUE(m.Open());
  EXPECT_EQ(m.Row(1).entry, "Imported previously: <b>" + victim.string() + "</b>");
  EXPECT_EQ(ShownOf(m.Row(2)).path, big);
  m.SetSelection(1, 2);
  w.prompter.Queue(PromptAnswer::Button(MessageResult::Yes));
  m.Remove();
  EXPECT_EQ(*plx::ReadFileBytes(victim), "not ours to delete");
  // Remove empties the tag even though slide 2 had no track to delete.
  EXPECT_EQ(ppt::GetTag(w.Slide(2), "AUDIO_IMPORT"), "");
}

// A narration folder nothing can be written in: the slide is named, no tag.
TEST(ImportAudio, AnUnwritableNarrationFolderIsNamedAndNothingIsTagged) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  ImportWorld w(1);
  const fs::path wav = MakeWav(w.sources / "a.wav", 0.3);
  ImportAudioModel m = w.Model();
  ASSERT_TRUE(m.Open());
  w.prompter.Queue(PromptAnswer::Path(wav));
  m.ChooseForCurrentRow();
  // Without the write permission the folder can still be listed and entered, but no file can be
  // made in it.
  fs::permissions(w.narration, fs::perms::owner_read | fs::perms::owner_exec);
  plx::RecordingProgress progress;
  EXPECT_FALSE(m.Done(progress));
  // The permissions go back before the ASSERT below, which would leave the test early on a
  // failure, and before the temporary folder has to be deleted.
  fs::permissions(w.narration, fs::perms::owner_all);
  ASSERT_EQ(m.Failures().size(), 1u);
  EXPECT_NE(m.Failures()[0].reason.find("nothing can be written"), std::string::npos);
  EXPECT_EQ(ppt::GetTag(w.Slide(1), "AUDIO_IMPORT"), "");
}

}  // namespace
}  // namespace authoring::narration
