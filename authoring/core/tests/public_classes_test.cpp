/*
 * Drives the public classes as a caller would, by program ID, and checks what they do to the host,
 * the dialogs, the settings and the deck. A Fixture makes its own Host the default one, so created
 * objects reach the test's settings, prompter and window without being handed them. Dialog tests
 * register openers that record a name or look at the state while open. The PromptToEncode tests
 * set deck tags and delivery settings, let FakeEncoder stand for the encoder, and compare its
 * calls, the result code and the tags afterward.
 */
#include "authoring/core/classes/public_classes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "authoring/core/testing/author_world.h"
#include "authoring/type_library.h"
#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/ppt/tags.h"
#include "platform/ui/scripted_prompter.h"

namespace authoring {
namespace {

namespace fs = std::filesystem;

// Counts activations, so a test can tell one call from none or two.
struct RecordingWindow : MainWindow {
  int activations = 0;
  void Activate() override { ++activations; }
  void LockUpdates(bool) override {}
};

// A host over temporary folders, with a dialog opener that records the call.
struct Fixture : ::authoring::testing::AuthorWorld {
  RecordingWindow window;
  Host host;
  // Built from host and therefore declared after it. Members are destroyed in reverse order, so
  // the scope also ends while host still exists.
  ScopedDefaultHost scoped{host};
  std::vector<std::string> opened;

  // The base class is complete before this body runs, so dir, settings and prompter can be used
  // here. One template master is planted to give the library code something to copy.
  Fixture() {
    fs::create_directories(dir.path() / "addin" / "templates");
    std::ofstream(dir.path() / "addin" / "templates" / "Default.xml") << "master";
    host.settings = &settings;
    host.prompter = &prompter;
    host.window = &window;
    // The library services carry their own settings pointer. It has to name the same store as
    // host.settings, or Option would not see what the library code records.
    host.library.settings = &settings;
    host.library.addInFolder = [this] { return dir.path() / "addin"; };
    host.library.userRoot = [this] { return dir.path() / "user"; };
  }
  // The name is copied into a string because the opener may run after the memory behind the
  // string_view is gone. Returning true reports the dialog as opened, which the Show methods turn
  // into S_OK.
  void Provide(std::string_view name) {
    host.RegisterDialog(name, [this, n = std::string(name)](Host&) {
      opened.push_back(n);
      return true;
    });
  }
  std::string Option(std::string_view key) {
    return settings.GetSetting(plx::names::kApp, plx::names::section::kOptions, key, "");
  }
};

// Goes through the program ID instead of a constructor, so each use also proves that the class is
// registered. ASSERT_TRUE cannot be used in a function that returns a value, hence the EXPECT.
template <typename T>
std::shared_ptr<T> Create(const PublicClass& c) {
  std::shared_ptr<T> object;
  EXPECT_TRUE(plx::SUCCEEDED(plx::CreateObject(c.progId, object))) << c.progId;
  return object;
}

TEST(PublicClasses, EachShowMethodSetsItsGlobalsOpensItsDialogAndActivatesTheWindow) {
  struct Case {
    std::string_view dialog;
    // Deferred in a function so that the object is created inside the loop, once that row's
    // fixture has installed its host as the default.
    std::function<plx::HRESULT()> call;
    std::function<void(const Host&)> check;
  };
  const Case cases[] = {
      {dialog::kAbout, [] { return Create<cAbout>(kAboutClass)->ShowAboutDialog("5.0.1"); },
       [](const Host& h) { EXPECT_EQ(h.gVersionText, "5.0.1"); }},
      {dialog::kFlashWizard,
       [] { return Create<cFlashWiz>(kFlashWizClass)->ShowFlashWizard("small.swf"); },
       [](const Host& h) {
         EXPECT_EQ(h.gSmallHeader, "small.swf");
         EXPECT_FALSE(h.gWizardEditMode) << "without a mode the wizard inserts";
       }},
      {dialog::kWebObjectWizard,
       [] { return Create<cWebObjectWiz>(kWebObjectWizClass)->ShowWebObjectWizard("s", true); },
       [](const Host& h) { EXPECT_TRUE(h.gWizardEditMode); }},
      {dialog::kAudioImport,
       [] { return Create<cAudioImport>(kAudioImportClass)->ShowAudioImportWiz("h.swf", "/n"); },
       [](const Host& h) {
         EXPECT_EQ(h.gHeader, "h.swf");
         EXPECT_EQ(h.gNarrationPath, "/n");
       }},
      {dialog::kSlideProperties,
       [] { return Create<cSlideProperties>(kSlidePropertiesClass)->ShowSlideProperties("1:30"); },
       [](const Host& h) { EXPECT_EQ(h.gTotalDuration, "Total Duration: 1:30"); }},
      {dialog::kOptions, [] { return Create<cOptions>(kOptionsClass)->ShowOptions(); },
       [](const Host& h) { EXPECT_FALSE(h.gAddinFolder.empty()); }},
  };
  for (const Case& c : cases) {
    // A new fixture for each row starts with no opened dialogs and no activations, so the counts
    // below belong to this call alone.
    Fixture f;
    f.Provide(c.dialog);
    EXPECT_EQ(c.call(), plx::S_OK) << c.dialog;
    // Comparing the whole list catches a wrong dialog, a missing one and one opened twice.
    EXPECT_EQ(f.opened, std::vector<std::string>{std::string(c.dialog)});
    EXPECT_EQ(f.window.activations, 1) << c.dialog;
    c.check(f.host);
  }
}

TEST(PublicClasses, ADialogThatCannotOpenIsAFailureTheAuthorIsToldOf) {
  Fixture f;
  // No opener is registered for this name yet, so the call fails and the author gets one message.
  EXPECT_EQ(Create<cAttachments>(kAttachmentsClass)->ShowAttachmentsDialog(""), plx::E_FAIL);
  ASSERT_EQ(f.prompter.Questions().size(), 1u);
  // An exception thrown by an opener must end as the same E_FAIL and one more message, not leave
  // the method. The return type is spelled out because a lambda that only throws would otherwise
  // deduce void.
  f.host.RegisterDialog(dialog::kAttachments, [](Host&) -> bool { throw std::runtime_error("x"); });
  EXPECT_EQ(Create<cAttachments>(kAttachmentsClass)->ShowAttachmentsDialog(""), plx::E_FAIL);
  EXPECT_EQ(f.prompter.Questions().size(), 2u);
}

TEST(PublicClasses, OptionsAndTheTemplateEditorMakeTheLibraryFirst) {
  Fixture f;
  bool editorOpenWhileMarked = false;
  // The mark can only be seen from inside the opener: it is "1" while the editor is open and back
  // to "0" once the call has returned.
  f.host.RegisterDialog(dialog::kTemplateEditor, [&](Host&) {
    editorOpenWhileMarked = f.Option("PTBClass") == "1";
    return true;
  });
  EXPECT_EQ(Create<cTemplateEditor>(kTemplateEditorClass)->ShowTemplateEditor(), plx::S_OK);
  EXPECT_TRUE(editorOpenWhileMarked);
  EXPECT_EQ(f.Option("PTBClass"), "0");
  // The test never asks for the library itself, so the setting and the copied master show that
  // ShowTemplateEditor made it.
  EXPECT_EQ(f.Option(plx::names::key::kAlternateLibrary), (f.dir.path() / "user").string());
  EXPECT_TRUE(fs::exists(f.dir.path() / "user" / "templates" / "Default.xml"));
}

TEST(PublicClasses, PublishOpensOnlyForTheCallerValue) {
  Fixture f;
  f.Provide(dialog::kPublish);
  auto publish = Create<cPublish>(kPublishClass);
  // A value that is off by one is turned away quietly: the result is still S_OK, with no dialog
  // and no message, so the caller cannot tell from the code that nothing opened.
  EXPECT_EQ(publish->Publish(kPublishCallerValue + 1), plx::S_OK);
  EXPECT_TRUE(f.opened.empty());
  EXPECT_TRUE(f.prompter.Questions().empty());
  EXPECT_EQ(publish->Publish(kPublishCallerValue), plx::S_OK);
  EXPECT_EQ(f.opened.size(), 1u);
}

TEST(Main, TheFirstStartRemovesTheOldTemplatesOnceAndNeverFromTheInstalledFolder) {
  Fixture f;
  const fs::path installed = f.dir.path() / "addin" / "templates" / "Slide Only.xml";
  // Planted among the masters before the first start, so filling the author's library could bring
  // it along. It must be missing from the copy afterward but still present here.
  std::ofstream(installed) << "old";
  Main(f.host);
  EXPECT_TRUE(fs::exists(installed)) << "the installed masters stay";
  EXPECT_FALSE(fs::exists(f.dir.path() / "user" / "templates" / "Slide Only.xml"))
      << "removed from the author's library, whatever its letter case";
  EXPECT_TRUE(fs::exists(f.dir.path() / "user" / "templates" / "Default.xml"));
  EXPECT_EQ(f.Option("Plx7FirstRun"), "1");

  // The same name in other letter case is put back after the first start was recorded. A second
  // run that repeated the clean-up would delete this file.
  std::ofstream(f.dir.path() / "user" / "templates" / "slide only.xml") << "the author's own";
  Main(f.host);
  EXPECT_TRUE(fs::exists(f.dir.path() / "user" / "templates" / "slide only.xml"));
}

// The narration encoder as the narration module will register it: records
// the calls (one call, one progress window) and answers as the run would
// (S_FALSE: some slide failed).
struct FakeEncoder : plx::ComObject, IEncodeAudio {
  // Static because the class override builds a new object for each creation and the test never
  // holds it. The list and both results outlive a case, so the loop sets them again each time.
  static inline std::vector<std::string> calls;
  static inline plx::HRESULT encodeResult = plx::S_OK, decodeResult = plx::S_OK;
  plx::HRESULT ShowAudioEncodeStatus(const std::string& path, bool encode) override {
    // Keeps only the last part of the path, so the temporary folder ".../n" is recorded as "encode
    // n" whatever its parent is called.
    calls.push_back((encode ? "encode " : "decode ") + fs::path(path).filename().string());
    return encode ? encodeResult : decodeResult;
  }
  plx::HRESULT ShowAudioReencodeStatus(const std::string& path) override {
    calls.push_back("decode, encode " + fs::path(path).filename().string());
    // Decoding comes first, so its failure decides the answer: S_FALSE from decoding with S_OK for
    // encoding gives S_FALSE. One entry is recorded for both steps.
    return decodeResult != plx::S_OK ? decodeResult : encodeResult;
  }
};

// A saved one-slide deck with its narration folder, the track there or not.
struct EncodeDeck {
  std::shared_ptr<ppt::Application> app = ppt::Application::Create();
  ppt::PresentationPtr deck;
  fs::path file, narration;
  EncodeDeck(const fs::path& dir, bool track) {
    pptx::InstallFileHandler(*app);
    deck = ppt::PresentationBuilder(*app).Slide().Build();
    file = dir / "deck.pptx";
    narration = dir / "n";
    fs::create_directories(narration);
    // Gives the deck a file on disk, whose write time the tests later compare to see whether the
    // deck was saved.
    deck->SaveAs(file);
    // The track is named after the slide's ID, not its position: a slide with ID 256 would need
    // track256.WAV. The four letters only make the file non-empty, as nothing in these tests
    // decodes it.
    if (track)
      std::ofstream(narration /
                    ("track" + std::to_string(deck->Slides().Item(1)->SlideID()) + ".WAV"))
          << "RIFF";
  }
};

// The question comes only when the deck has narration whose encoding differs
// from the delivery settings; the encoding is recorded (and the deck saved)
// only when the whole run succeeded.
TEST(PromptToEncode, AsksOnlyForNarrationEncodedOtherwiseAndRecordsOnlyAWholeSuccess) {
  // One row holds the deck's tags, the delivery settings, the encoder's answers and the expected
  // outcome. The fields must be filled in declaration order, as designated initialisers require.
  struct Case {
    const char* what;
    bool track;
    // Decides whether the author is asked. With "1" a differing encoding is redone without a
    // question; when it is empty, the question comes first and Yes leads to the combined decode
    // and encode call.
    const char* decoded;     // TSY_AUDIO_DECODED
    const char* storedType;  // TSY_ENCODE_TYPE ("-" absent)
    const char* storedIndex;
    // The setting runs one ahead of the tag: in each row that saves, typeAfter is deliveryType
    // minus one, so setting "2" leaves tag "1". The bit rate goes into the index tag unchanged.
    const char* deliveryType;
    const char* bitRate;
    plx::HRESULT decodeResult, encodeResult;
    plx::MessageResult answer;  // Cancel: no question expected
    std::vector<std::string> calls;
    plx::HRESULT result;
    const char* typeAfter;  // "" when the deck must not be saved
    const char* indexAfter;
  };
  using R = plx::MessageResult;
  // S_FALSE passes SUCCEEDED, so results are compared exactly; otherwise a run with a failed slide
  // would look like a whole success.
  const plx::HRESULT ok = plx::S_OK, some = plx::S_FALSE;
  // Cancel serves as the mark for "no question", so no row can test an author who answers Cancel.
  const R quiet = R::Cancel, yes = R::Yes, no = R::No;  // quiet: no question expected
  // A deck not decoded yet is decoded and encoded behind one window.
  const std::vector<std::string> none, enc = {"encode n"}, both = {"decode, encode n"};
  // The index counts for the custom type: "custom, other rate" has 1 against rate 5 and is encoded
  // again, while "same web type" has 3 against 1 and is left alone. A stored type that is absent,
  // "abc" or "2.5" also leads to encoding.
  const Case cases[] = {
      {.what = "no narration, never encoded",
       .track = false,
       .decoded = "",
       .storedType = "-",
       .storedIndex = "",
       .deliveryType = "2",
       .bitRate = "4",
       .decodeResult = ok,
       .encodeResult = ok,
       .answer = quiet,
       .calls = none,
       .result = ok,
       .typeAfter = "",
       .indexAfter = ""},
      {.what = "same web type",
       .track = true,
       .decoded = "",
       .storedType = "0",
       .storedIndex = "3",
       .deliveryType = "1",
       .bitRate = "1",
       .decodeResult = ok,
       .encodeResult = ok,
       .answer = quiet,
       .calls = none,
       .result = ok,
       .typeAfter = "",
       .indexAfter = ""},
      {.what = "custom, same rate",
       .track = true,
       .decoded = "1",
       .storedType = "2",
       .storedIndex = "5",
       .deliveryType = "3",
       .bitRate = "5",
       .decodeResult = ok,
       .encodeResult = ok,
       .answer = quiet,
       .calls = none,
       .result = ok,
       .typeAfter = "",
       .indexAfter = ""},
      {.what = "type changed",
       .track = true,
       .decoded = "1",
       .storedType = "0",
       .storedIndex = "0",
       .deliveryType = "2",
       .bitRate = "4",
       .decodeResult = ok,
       .encodeResult = ok,
       .answer = quiet,
       .calls = enc,
       .result = ok,
       .typeAfter = "1",
       .indexAfter = "4"},
      {.what = "never encoded",
       .track = true,
       .decoded = "1",
       .storedType = "-",
       .storedIndex = "",
       .deliveryType = "1",
       .bitRate = "2",
       .decodeResult = ok,
       .encodeResult = ok,
       .answer = quiet,
       .calls = enc,
       .result = ok,
       .typeAfter = "0",
       .indexAfter = "2"},
      {.what = "type not a number",
       .track = true,
       .decoded = "1",
       .storedType = "abc",
       .storedIndex = "",
       .deliveryType = "1",
       .bitRate = "1",
       .decodeResult = ok,
       .encodeResult = ok,
       .answer = quiet,
       .calls = enc,
       .result = ok,
       .typeAfter = "0",
       .indexAfter = "1"},
      {.what = "type 2.5",
       .track = true,
       .decoded = "1",
       .storedType = "2.5",
       .storedIndex = "",
       .deliveryType = "3",
       .bitRate = "1",
       .decodeResult = ok,
       .encodeResult = ok,
       .answer = quiet,
       .calls = enc,
       .result = ok,
       .typeAfter = "2",
       .indexAfter = "1"},
      {.what = "custom, other rate",
       .track = true,
       .decoded = "1",
       .storedType = "2",
       .storedIndex = "1",
       .deliveryType = "3",
       .bitRate = "5",
       .decodeResult = ok,
       .encodeResult = ok,
       .answer = quiet,
       .calls = enc,
       .result = ok,
       .typeAfter = "2",
       .indexAfter = "5"},
      {.what = "not decoded, yes",
       .track = true,
       .decoded = "",
       .storedType = "0",
       .storedIndex = "0",
       .deliveryType = "2",
       .bitRate = "1",
       .decodeResult = ok,
       .encodeResult = ok,
       .answer = yes,
       .calls = both,
       .result = ok,
       .typeAfter = "1",
       .indexAfter = "1"},
      {.what = "not decoded, no",
       .track = true,
       .decoded = "",
       .storedType = "1",
       .storedIndex = "1",
       .deliveryType = "1",
       .bitRate = "1",
       .decodeResult = ok,
       .encodeResult = ok,
       .answer = no,
       .calls = none,
       .result = ok,
       .typeAfter = "",
       .indexAfter = ""},
      {.what = "a slide not encoded",
       .track = true,
       .decoded = "1",
       .storedType = "0",
       .storedIndex = "0",
       .deliveryType = "2",
       .bitRate = "4",
       .decodeResult = ok,
       .encodeResult = some,
       .answer = quiet,
       .calls = enc,
       .result = some,
       .typeAfter = "",
       .indexAfter = ""},
      {.what = "a slide not decoded",
       .track = true,
       .decoded = "",
       .storedType = "0",
       .storedIndex = "0",
       .deliveryType = "2",
       .bitRate = "4",
       .decodeResult = some,
       .encodeResult = ok,
       .answer = yes,
       .calls = both,
       .result = some,
       .typeAfter = "",
       .indexAfter = ""},
  };
  // Replaces the encoder class until this test ends. The factory makes a new FakeEncoder each
  // time, which works because its record is static.
  plx::ScopedClassOverride encoder{kEncodeAudioProgId, "",
                                   [] { return std::make_shared<FakeEncoder>(); }};
  for (const Case& c : cases) {
    Fixture f;
    EncodeDeck d(f.dir.path(), c.track);
    FakeEncoder::calls.clear();
    FakeEncoder::decodeResult = c.decodeResult;
    FakeEncoder::encodeResult = c.encodeResult;
    if (*c.decoded) SetTag(*d.deck, "TSY_AUDIO_DECODED", c.decoded);
    // "-" leaves the type tag unset, which keeps a deck that was never encoded apart from one with
    // a tag of some value.
    if (std::string(c.storedType) != "-") SetTag(*d.deck, "TSY_ENCODE_TYPE", c.storedType);
    SetTag(*d.deck, "TSY_ENCODE_INDEX", c.storedIndex);
    d.deck->Save();
    // Taken after the tags are saved, so a different time later means that PromptToEncode saved
    // the deck.
    const auto before = fs::last_write_time(d.file);
    f.settings.SaveSetting(plx::names::kApp, plx::names::section::kOptions, "DeliveryType",
                           c.deliveryType);
    f.settings.SaveSetting(plx::names::kApp, plx::names::section::kOptions, "BitRate", c.bitRate);
    // An answer is queued only where a question is expected, and the count below then confirms
    // that it was asked.
    if (c.answer != quiet) f.prompter.Queue(plx::PromptAnswer::Button(c.answer));

    EXPECT_EQ(Create<cPublish>(kPublishClass)->PromptToEncode(d.narration.string(), *d.deck),
              c.result)
        << c.what;
    EXPECT_EQ(FakeEncoder::calls, c.calls) << c.what;
    // Stops the test on a wrong count, because the text check that follows reads the first
    // question.
    ASSERT_EQ(f.prompter.Questions().size(), c.answer == quiet ? 0u : 1u) << c.what;
    if (c.answer != quiet) {
      EXPECT_EQ(f.prompter.Questions()[0].text,
                "Do you wish to re-encode the narration for this presentation?");
    }
    if (!*c.typeAfter) {
      EXPECT_EQ(fs::last_write_time(d.file), before) << c.what << ": not saved";
      // The open deck must keep its old index too, so a refused or partly failed run leaves no new
      // encoding behind in memory for a later save.
      EXPECT_EQ(GetTag(*d.deck, "TSY_ENCODE_INDEX"), c.storedIndex) << c.what;
      continue;
    }
    // The tags are read from the presentation opened by its path instead of from d.deck, since the
    // encoding has to be recorded in the saved deck.
    auto saved = d.app->PresentationsOpen(d.file);
    EXPECT_EQ(GetTag(*saved, "TSY_ENCODE_TYPE"), c.typeAfter) << c.what;
    EXPECT_EQ(GetTag(*saved, "TSY_ENCODE_INDEX"), c.indexAfter) << c.what;
    saved->Close();
  }
  // The statics outlive this test, so both results go back to their starting values for whatever
  // runs next.
  FakeEncoder::encodeResult = FakeEncoder::decodeResult = plx::S_OK;
}

TEST(PromptToEncode, AMissingEncoderIsReportedAndNothingIsSaved) {
  Fixture f;
  EncodeDeck d(f.dir.path(), true);
  // With a track, this tag and no stored type, encoding is due and no question is needed, so the
  // call goes straight on to creating the encoder. No override is active here, and that creation
  // fails.
  SetTag(*d.deck, "TSY_AUDIO_DECODED", "1");
  d.deck->Save();
  const auto before = fs::last_write_time(d.file);
  EXPECT_TRUE(
      plx::FAILED(Create<cPublish>(kPublishClass)->PromptToEncode(d.narration.string(), *d.deck)));
  EXPECT_EQ(fs::last_write_time(d.file), before);
}

}  // namespace
}  // namespace authoring
