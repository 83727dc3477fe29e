// The edit commands and the clipboard between editors, judged by the samples
// the document holds afterwards.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "audio/editor/core/audio_insert.h"
#include "audio/editor/core/clipboard.h"
#include "audio/editor/core/edit_commands.h"
#include "audio/editor/core/marks.h"
#include "audio/editor/core/project.h"
#include "audio/editor/core/tests/editor_fixture.h"
#include "audio/store/block_list_array.h"

namespace audio::editor::testing {
namespace {

class EditCommandsTest : public EditorTest {
 public:
  static void Select(EditorSession& s, std::int32_t from, std::int32_t to) {
    s.State().SelStartPos = from;
    s.State().SelEndPos = to;
  }
  fs::path ClipFile(const char* name) const { return dir_.path() / "clip" / name; }
  // The entries of the left channel's clip file.
  std::vector<BlockListEntry> ClipEntries() const {
    const std::string bytes = ReadAll(ClipFile("InfoLeft.dat"));
    std::vector<std::int32_t> v(bytes.size() / 4);
    std::memcpy(v.data(), bytes.data(), v.size() * 4);
    plx::Result<std::vector<BlockListEntry>> entries = ParseBlockListArray(v);
    EXPECT_TRUE(entries) << entries.Reason();
    return entries ? *entries : std::vector<BlockListEntry>{};
  }
};

// Little-endian 32-bit integers as a clip file holds them.
std::string ArrayBytes(const std::vector<std::int32_t>& array) {
  std::string out;
  for (std::int32_t v : array) audio::testing::PutLe(out, static_cast<std::uint32_t>(v), 4);
  return out;
}

// A one-block list naming a file, as the clip file's array.
std::vector<std::int32_t> OneBlockArray(const std::string& file, std::int32_t count,
                                        std::int32_t kind) {
  std::vector<std::int32_t> a = {0, 1};
  const std::vector<std::int32_t> name = StringToLongArray(file);
  a.insert(a.end(), name.begin(), name.end());
  a.insert(a.end(), {count, kind, 1, 1, 1, 16});
  a[0] = static_cast<std::int32_t>(a.size()) - 1;
  return a;
}

TEST_F(EditCommandsTest, CutAndPasteInOneEditorNeedNoFile) {
  auto s = Opened({1000});
  const auto original = Channel(s->Document(), 1);
  Select(*s, 101, 300);
  ASSERT_TRUE(Cut(*s));
  EXPECT_EQ(s->Document().WavWaveINos(), 800);
  EXPECT_EQ(UndoCaption(*s), "Undo [Cut]");
  // The clip files are in the clip folder, not beside the program.
  EXPECT_TRUE(fs::exists(ClipFile("InfoLeft.dat")));
  EXPECT_TRUE(fs::exists(ClipFile("InfoRight.dat")));
  EXPECT_FALSE(fs::exists(plx::ProgramDir() / "InfoLeft.dat"));
  fs::remove(ClipFile("InfoLeft.dat"));
  fs::remove(ClipFile("InfoRight.dat"));
  Select(*s, 701, 701);
  ASSERT_TRUE(Paste(*s));
  auto expected = Slice(original, 0, 100);
  const auto tail = Slice(original, 300, 700);
  expected.insert(expected.end(), tail.begin(), tail.end());
  const auto cut = Slice(original, 100, 200);
  expected.insert(expected.begin() + 700, cut.begin(), cut.end());
  EXPECT_EQ(Channel(s->Document(), 1), expected);
  Undo(*s);
  Undo(*s);
  EXPECT_EQ(Channel(s->Document(), 1), original);
  EXPECT_EQ(s->CursorPos, 0);
}

TEST_F(EditCommandsTest, CommandsWhoseSelectionDoesNotFitDoNothing) {
  auto s = Opened({1000});
  Select(*s, 10, 10);
  EXPECT_FALSE(Copy(*s));
  EXPECT_FALSE(Cut(*s));
  EXPECT_FALSE(Delete(*s));
  EXPECT_FALSE(clipboard_.Text());
  Select(*s, 10, 20);
  clipboard_.SetText("something else");
  EXPECT_FALSE(Paste(*s));
  EXPECT_TRUE(Messages().empty());
  Select(*s, 0, 0);
  EXPECT_FALSE(InsertSilence(*s));
  EXPECT_EQ(Messages().back(), "No position selection found to insert silence.");
  SelectAll(*s);
  EXPECT_EQ(s->State().SelStartPos, 1);
  EXPECT_EQ(s->State().SelEndPos, 1000);
}

// A clip copies no sample: it names the files of the copying editor's work
// folder (links to the tracks it spans, block files). Another editor pasting
// it links them into its own work folder, so it keeps the clip after the
// first editor closed. (The desktop clipboard between two editor programs is
// the program's own test; here each session has a clipboard of its own and
// the test hands the text over.)
TEST_F(EditCommandsTest, AClipNamesTheCopyingEditorsFilesAndAnotherEditorKeepsIt) {
  auto a = Opened({1000});
  const auto source = Channel(a->Document(), 1);
  Select(*a, 201, 400);
  ASSERT_TRUE(Copy(*a));
  const std::string text = *clipboard_.Text();
  EXPECT_EQ(text.rfind("DravenkoWaveEditorClip,1,200,16,22050,ClipPointer:", 0), 0u) << text;
  EXPECT_NE(text.find("," + (dir_.path() / "clip").string()), std::string::npos);
  // The span of the track is named by a link to the track in A's work folder.
  const std::vector<BlockListEntry> named = ClipEntries();
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named.front().Kind, 4);
  EXPECT_EQ(fs::path(named.front().FileName).parent_path(), a->EditorWorkFolder());
  EXPECT_TRUE(fs::equivalent(named.front().FileName, narration() / "t1.wav"));
  EXPECT_EQ(a->Store().MemoryBytes(), 0) << "no sample was read";

  // B: another project, another clipboard.
  WriteWave("b1.wav", 1, 22050, 16, Tone(500, 22050, 300));
  WriteProject({Slide("b1.wav")});
  MemoryClipboard other;
  SessionOptions options = Options();
  options.clipboard = &other;
  auto started = EditorSession::Start(options);
  ASSERT_TRUE(started);
  std::unique_ptr<EditorSession> b = std::move(*started);
  ASSERT_TRUE(OpenProject(*b, project().string()));
  other.SetText(text);
  Select(*b, 1, 1);
  ASSERT_TRUE(Paste(*b));
  EXPECT_EQ(Slice(Channel(b->Document(), 1), 0, 200), Slice(source, 200, 200));
  // A closes and takes its work folder with it; B reads its own links.
  const fs::path aWork = a->EditorWorkFolder();
  a->Close();
  a.reset();
  EXPECT_FALSE(fs::exists(aWork));
  EXPECT_FALSE(clipboard_.Text()) << "the closing editor clears its own clip";
  Select(*b, 701, 701);
  ASSERT_TRUE(Paste(*b));
  EXPECT_EQ(Slice(Channel(b->Document(), 1), 700, 200), Slice(source, 200, 200));
  EXPECT_EQ(Slice(Channel(b->Document(), 1), 0, 200), Slice(source, 200, 200));
  // B's close leaves a clip that is not its own on its clipboard.
  b->Close();
  EXPECT_EQ(*other.Text(), text);
}

// A save over a track the clip links to leaves the clip as it was copied;
// the track loaded again afterwards is copied as it is now.
TEST_F(EditCommandsTest, AClipKeepsWhatWasCopiedWhenTheTrackIsSavedOver) {
  auto s = Opened({1000});
  const auto before = Channel(s->Document(), 1);
  Select(*s, 201, 400);
  ASSERT_TRUE(Copy(*s));
  ASSERT_TRUE(s->Document().WaveDataDelete(1, 1, 100, "Delete", true));
  ASSERT_TRUE(SaveProject(*s));  // t1.wav is now the tone from its sample 101
  const auto saved = Slice(before, 100, 900);
  Select(*s, 1, 1);
  ASSERT_TRUE(Paste(*s));
  EXPECT_EQ(Slice(Channel(s->Document(), 1), 0, 200), Slice(before, 200, 200));
  // The saved track inserted again and copied: the clip holds it as it is now.
  const std::int32_t end = s->Document().WavWaveINos();
  Select(*s, end, end);
  s->CursorPos = end;
  const InsertResult put = InsertAudioFile(
      *s, (narration() / "t1.wav").string(),
      [](const InsertPositionChoice&) { return std::optional<InsertWhere>(InsertWhere::Cursor); });
  ASSERT_TRUE(put.inserted);
  Select(*s, put.position, put.position + 199);
  ASSERT_TRUE(Copy(*s));
  Select(*s, 1, 1);
  ASSERT_TRUE(Paste(*s));
  EXPECT_EQ(Slice(Channel(s->Document(), 1), 0, 200), Slice(saved, 0, 200));
}

// A track no link reaches (another file system) is copied into a block file
// of the clip, read once.
TEST_F(EditCommandsTest, AClipOfATrackOnAnotherFileSystemHoldsACopy) {
  char pattern[] = "/dev/shm/clip-test-XXXXXX";
  struct stat shm {
  }, work{};
  if (::stat("/dev/shm", &shm) != 0 || ::stat(root().c_str(), &work) != 0 ||
      shm.st_dev == work.st_dev || !::mkdtemp(pattern))
    GTEST_SKIP() << "no second file system here";
  const fs::path elsewhere = pattern;
  struct Remove {
    fs::path p;
    ~Remove() { fs::remove_all(p); }
  } remove{elsewhere};
  const auto tone = Tone(1000, 22050, 440);
  WriteAll(elsewhere / "far.wav", audio::testing::Wave(1, 22050, 16, tone));
  std::string ini = "[Project]\r\nTargetFolder=" + elsewhere.string() +
                    "\r\nSlideCount=1\r\nBaseFrequency=22050\r\nBaseBits=16\r\n"
                    "[1]\r\nSlideTrack=far.wav\r\n";
  WriteAll(project(), ini);
  auto s = NewSession();
  ASSERT_TRUE(OpenProject(*s, project().string()));
  Select(*s, 101, 300);
  ASSERT_TRUE(Copy(*s));
  const std::vector<BlockListEntry> named = ClipEntries();
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named.front().Kind, 3);
  EXPECT_EQ(fs::path(named.front().FileName).parent_path(), s->EditorWorkFolder());
  Select(*s, 1, 1);
  ASSERT_TRUE(Paste(*s));
  EXPECT_EQ(Slice(Channel(s->Document(), 1), 0, 200), Slice(tone, 100, 200));
  s->Close();
}

TEST_F(EditCommandsTest, AClipNamingFilesOutsideAWorkFolderIsRefused) {
  auto a = Opened({1000});
  Select(*a, 1, 100);
  ASSERT_TRUE(Copy(*a));
  const std::string text = *clipboard_.Text();
  // The real clip names a block file in A's work folder.
  const std::vector<BlockListEntry> real = ClipEntries();
  ASSERT_EQ(real.size(), 1u);
  EXPECT_EQ(fs::path(real.front().FileName).parent_path(), a->EditorWorkFolder());

  // The same samples in a file elsewhere, and the project's own track.
  const fs::path elsewhere = dir_.path() / "tm1.tmp";
  fs::copy_file(real.front().FileName, elsewhere);
  const fs::path fakeWork = dir_.path() / "fmABCDEF";
  fs::create_directories(fakeWork);
  fs::copy_file(real.front().FileName, fakeWork / "tm1.tmp");
  fs::create_symlink(elsewhere, a->EditorWorkFolder() / "tm999.tmp");
  struct Case {
    std::string file;
    std::int32_t kind;
  } cases[] = {{elsewhere.string(), 3},
               {(fakeWork / "tm1.tmp").string(), 3},  // a work folder's name, not under the root
               {(a->EditorWorkFolder() / ".." / ".." / "tm1.tmp").string(), 3},
               {(a->EditorWorkFolder() / "tm999.tmp").string(), 3},  // a link in a work folder
               {(narration() / "t1.wav").string(), 4}};
  auto b = Opened({500});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteAll(ClipFile("InfoLeft.dat"), ArrayBytes(OneBlockArray(c.file, 100, c.kind)));
    // Another clip number: B has to read the files.
    clipboard_.SetText("DravenkoWaveEditorClip,1,100,16,22050,ClipPointer:16000001," +
                       (dir_.path() / "clip").string());
    Select(*b, 1, 1);
    EXPECT_FALSE(Paste(*b));
    EXPECT_EQ(b->Document().WavWaveINos(), 500);
    ASSERT_FALSE(Messages().empty());
    EXPECT_NE(Messages().back().find("outside the editors' work folders"), std::string::npos)
        << Messages().back();
  }
  // Clip files are read only from this user's clip folder.
  const fs::path otherFolder = dir_.path() / "other";
  fs::create_directories(otherFolder);
  fs::copy_file(ClipFile("InfoRight.dat"), otherFolder / "InfoLeft.dat");
  clipboard_.SetText("DravenkoWaveEditorClip,1,100,16,22050,ClipPointer:5," + otherFolder.string());
  EXPECT_FALSE(Paste(*b));
  EXPECT_EQ(b->Document().WavWaveINos(), 500);
  // The genuine clip still pastes.
  clipboard_.SetText(text);
  WriteAll(ClipFile("InfoLeft.dat"), ArrayBytes(OneBlockArray(real.front().FileName, 100, 3)));
  EXPECT_TRUE(Paste(*b));
  EXPECT_EQ(b->Document().WavWaveINos(), 600);
}

TEST_F(EditCommandsTest, ClipsAreConvertedForTheDocument) {
  // A mono clip into a stereo document fills both channels.
  auto mono = Opened({300});
  const auto source = Channel(mono->Document(), 1);
  Select(*mono, 1, 100);
  ASSERT_TRUE(Copy(*mono));
  WriteWave("st.wav", 2, 22050, 16, Tone(200, 22050, 300, 2));
  WriteProject({Slide("st.wav")});
  auto stereo = NewSession();
  ASSERT_TRUE(OpenProject(*stereo, project().string()));
  Select(*stereo, 1, 1);
  ASSERT_TRUE(Paste(*stereo));
  EXPECT_EQ(Slice(Channel(stereo->Document(), 1), 0, 100), Slice(source, 0, 100));
  EXPECT_EQ(Slice(Channel(stereo->Document(), 2), 0, 100), Slice(source, 0, 100));

  // An 8-bit clip into a 16-bit document is widened.
  WriteWave("e.wav", 1, 22050, 8, {-128, 0, 127, 5});
  WriteProject({Slide("e.wav")}, "22050", "8");
  auto eight = NewSession();
  ASSERT_TRUE(OpenProject(*eight, project().string()));
  Select(*eight, 1, 4);
  ASSERT_TRUE(Copy(*eight));
  Select(*mono, 1, 1);
  ASSERT_TRUE(Paste(*mono));
  EXPECT_EQ(Slice(Channel(mono->Document(), 1), 0, 4),
            (std::vector<std::int16_t>{-32768, 0, 32512, 1280}));

  // Another rate asks first; No refuses the paste.
  WriteWave("r.wav", 1, 11025, 16, Tone(100, 11025, 300));
  WriteProject({Slide("r.wav")}, "11025");
  auto other = NewSession();
  ASSERT_TRUE(OpenProject(*other, project().string()));
  Select(*other, 1, 1);
  prompter_.Queue(plx::PromptAnswer::Button(plx::MessageResult::No));
  EXPECT_FALSE(Paste(*other));
  ASSERT_GE(Messages().size(), 2u);
  EXPECT_EQ(Messages()[Messages().size() - 2].rfind(
                "The sampling rate of the audio found in clipboard is different\r\n22050 Hz", 0),
            0u);
  EXPECT_EQ(Messages().back(), "No Waveform found (or invalid data) in Clipboard");
  EXPECT_EQ(other->Document().WavWaveINos(), 100);
}

TEST_F(EditCommandsTest, InsertSilenceAsksForWholeSecondsAndRemembersTheAnswer) {
  auto s = Opened({22050});
  Select(*s, 101, 200);
  prompter_.Queue(plx::PromptAnswer::Text("0.4"));
  prompter_.Queue(plx::PromptAnswer::Text("2.5"));
  ASSERT_TRUE(InsertSilence(*s));
  EXPECT_EQ(s->Document().WavWaveINos(), 22050 + 2 * 22050);
  EXPECT_EQ(settings_.GetSetting(kEditorSettingsApp, "General", "SilceDur"), "2.5");
  const auto samples = Channel(s->Document(), 1);
  EXPECT_EQ(Slice(samples, 100, 44100), std::vector<std::int16_t>(44100, 0));
  ASSERT_EQ(prompter_.Questions().size(), 2u);
  EXPECT_EQ(prompter_.Questions()[1].defaultText, "1");
  EXPECT_EQ(UndoCaption(*s), "Undo [Insert Silence]");
  prompter_.Queue(plx::PromptAnswer::Text("3.5"));
  ASSERT_TRUE(InsertSilence(*s));
  EXPECT_EQ(prompter_.Questions().back().defaultText, "2.5");
  EXPECT_EQ(s->Document().WavWaveINos(), 22050 + 6 * 22050);
  prompter_.Queue(plx::PromptAnswer::Cancel());
  EXPECT_FALSE(InsertSilence(*s));
}

// Three steps of 1000 samples: Cut of 100, Delete of 100, 1 s of silence.
class ClearUndoDataTest : public EditCommandsTest {
 protected:
  using List = std::vector<std::pair<std::string, std::int32_t>>;
  void ThreeSteps() {
    s_.reset();
    s_ = Opened({1000});
    original_ = Channel(s_->Document(), 1);
    EditCommandsTest::Select(*s_, 1, 100);
    ASSERT_TRUE(Cut(*s_));
    afterCut_ = Channel(s_->Document(), 1);
    EditCommandsTest::Select(*s_, 1, 100);
    ASSERT_TRUE(Delete(*s_));
    afterDelete_ = Channel(s_->Document(), 1);
    EditCommandsTest::Select(*s_, 1, 1);
    ASSERT_TRUE(InsertSilenceSeconds(*s_, 1));
  }
  static std::vector<std::string> Names(const List& list) {
    std::vector<std::string> names;
    for (const auto& entry : list) names.push_back(entry.first);
    return names;
  }
  std::unique_ptr<EditorSession> s_;
  std::vector<std::int16_t> original_, afterCut_, afterDelete_;
};

TEST_F(ClearUndoDataTest, TheFirstStepIsReleasedAndTheNewerOnesStillUndo) {
  ThreeSteps();
  std::vector<std::vector<std::string>> shown;
  ClearUndoData(*s_, [&](const List& list) {
    shown.push_back(Names(list));
    if (shown.size() == 1) return *PressUndoClearButton(*s_, kUndoClearFirst, -1);
    // Without a selection the dialog stays open and says why.
    EXPECT_FALSE(PressUndoClearButton(*s_, kUndoClearUpToSelected, -1));
    return *PressUndoClearButton(*s_, kUndoClearClose, -1);
  });
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], (std::vector<std::string>{"Cut", "Delete", "Insert Silence"}));
  EXPECT_EQ(shown[1], (std::vector<std::string>{"Delete", "Insert Silence"}));
  EXPECT_EQ(Messages().back(), "Please select an item in the list and\r\nclick \"Clear up to selected item\"");
  EXPECT_EQ(UndoCaption(*s_), "Undo [Insert Silence]");
  Undo(*s_);
  Undo(*s_);
  EXPECT_EQ(Channel(s_->Document(), 1), afterCut_) << "the Cut stays: it was released";
  EXPECT_EQ(UndoCaption(*s_), "Undo [Nothing]");
}

TEST_F(ClearUndoDataTest, ClearingUpToTheSelectedStepOrAllEndsWhenNoneIsLeft) {
  struct Case {
    int button;
    int selected;
    std::vector<std::string> left;  // the steps still shown after the clearing
    std::string caption;
  };
  for (const Case& c : {Case{kUndoClearUpToSelected, 1, {"Insert Silence"}, "Undo [Insert Silence]"},
                        Case{kUndoClearUpToSelected, 2, {}, "Undo [Nothing]"},
                        Case{kUndoClearAll, -1, {}, "Undo [Nothing]"}}) {
    SCOPED_TRACE(c.button * 10 + c.selected);
    ThreeSteps();
    std::vector<std::vector<std::string>> shown;
    ClearUndoData(*s_, [&](const List& list) {
      shown.push_back(Names(list));
      return *PressUndoClearButton(*s_, shown.size() == 1 ? c.button : kUndoClearClose, c.selected);
    });
    ASSERT_EQ(shown.size(), c.left.empty() ? 1u : 2u) << "shown again only while a step is left";
    EXPECT_EQ(UndoCaption(*s_), c.caption);
    if (!c.left.empty()) {
      EXPECT_EQ(shown[1], c.left);
      Undo(*s_);
      EXPECT_EQ(Channel(s_->Document(), 1), afterDelete_);
    }
  }
  // With nothing left to clear the dialog is not shown.
  bool asked = false;
  ClearUndoData(*s_, [&](const List&) {
    asked = true;
    return UndoClearAnswer{};
  });
  EXPECT_FALSE(asked);
  EXPECT_EQ(Messages().back(), "No undo data is left to clear.");
}

TEST(ClipFolder, IsTheUsersRuntimeFolder) {
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = old ? old : "";
  plx::TempDir runtime("runtime");
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  EXPECT_EQ(ClipFolder(), runtime.path() / "tessaly-plexivo");
  ::unsetenv("XDG_RUNTIME_DIR");
  const fs::path fallback = ClipFolder();
  EXPECT_EQ(fallback.filename(), "tessaly-plexivo-" + std::to_string(::getuid()));
  EXPECT_NE(fallback.parent_path(), plx::ProgramDir());
  if (old) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

}  // namespace
}  // namespace audio::editor::testing
