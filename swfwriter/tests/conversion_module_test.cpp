// ConversionModule: error model, movie lifecycle, sprites, records and the timeline pass.
#include "swfwriter/conversion_module.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "platform/base/paths.h"
#include "tests/swf/swf_reader.h"

using namespace rendivex;
namespace fs = std::filesystem;

namespace {

// Drives a ConversionModule through its calls and checks the result codes, the error text and the
// movie as parsed from disk. The order is OpenSwf, then sprites, scripts and records, then
// CloseSwf, which writes the file. Character ids come from a counter that runs on from movie to
// movie, so tests that expect exact ids set it first: a sprite takes its id when it begins, and a
// top-level sprite's holder takes one when it ends. Each test gets a module and a folder of its
// own.
class ModuleTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) { return (dir_.path() / name).string(); }
  // Reading the text does not clear it, so a test may call this several times after one failure.
  std::string LastError() {
    std::string e;
    EXPECT_EQ(m_.GetLastError(&e), S_OK);
    return e;
  }
  // Ends the open movie and parses what was written. CloseSwf takes no path, so the caller must
  // pass the one it gave to OpenSwf. A failed close is recorded with its reason but does not stop
  // the test.
  swftest::Movie Close(const std::string& path) {
    EXPECT_EQ(m_.CloseSwf(), S_OK) << LastError();
    return swftest::ParseFile(path);
  }
  plx::TempDir dir_{"swfcore"};
  ConversionModule m_;
};

std::vector<uint16_t> Codes(const std::vector<swftest::Tag>& tags) {
  std::vector<uint16_t> codes;
  for (const auto& t : tags) codes.push_back(t.code);
  return codes;
}

}  // namespace

// ---- the error model --------------------------------------------------------------

TEST_F(ModuleTest, FreshObjectHasNoError) {
  EXPECT_EQ(LastError(), "");
  EXPECT_EQ(m_.GetLastError(nullptr), E_POINTER);
}

TEST_F(ModuleTest, OpenFailureTextStaysUntilReplaced) {
  // The missing folder is noticed when opening, although the movie itself is written only at
  // close.
  EXPECT_EQ(m_.OpenSwf(Path("missing/folder/x.swf"), 100, 100, 12, 0), S_FALSE);
  EXPECT_EQ(LastError(), "Could not open output file");
  EXPECT_EQ(m_.OpenSwf(Path("ok.swf"), 100, 100, 12, 0), S_OK);
  EXPECT_EQ(m_.SetJpegQualityFactor(150), S_OK);
  // Successful calls leave the old text standing, so the text says something about a call only
  // when that call returned S_FALSE.
  EXPECT_EQ(LastError(), "Could not open output file");
  EXPECT_EQ(m_.EndSprite(), S_FALSE);
  EXPECT_EQ(LastError(), "EndSprite: no sprite is open");
}

TEST_F(ModuleTest, BadInputGetsClearTexts) {
  // The calls run in the order of the table on one module. The first two need that no movie is
  // open, and the later ones keep it so because each open is refused. A rate of 256 does not fit
  // the header's 8.8 fixed-point field, whose whole part ends at 255.
  struct Case {
    const char* what;
    std::function<HRESULT()> call;
    const char* text;
  } cases[] = {
      {"close without open", [&] { return m_.CloseSwf(); }, "CloseSwf: no movie is open"},
      {"sprite without open", [&] { return m_.BeginSprite("A", 0, 0, 1, 1, 1, 0); },
       "BeginSprite: no movie is open"},
      {"empty name", [&] { return m_.OpenSwf("", 100, 100, 12, 0); }, "Could not open output file"},
      {"folder as target", [&] { return m_.OpenSwf(dir_.path().string(), 100, 100, 12, 0); },
       "Could not open output file"},
      {"zero width", [&] { return m_.OpenSwf(Path("a.swf"), 0, 100, 12, 0); },
       "OpenSwf: the stage size must be positive"},
      {"negative height", [&] { return m_.OpenSwf(Path("a.swf"), 100, -5, 12, 0); },
       "OpenSwf: the stage size must be positive"},
      {"zero frame rate", [&] { return m_.OpenSwf(Path("a.swf"), 100, 100, 0, 0); },
       "OpenSwf: the frame rate must be above 0"},
      {"frame rate 256", [&] { return m_.OpenSwf(Path("a.swf"), 100, 100, 256, 0); },
       "OpenSwf: the frame rate must be above 0"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(c.call(), S_FALSE) << c.what;
    // Finding the text at position 0 means that the message starts with it; more may follow.
    EXPECT_EQ(LastError().rfind(c.text, 0), 0u) << c.what << ": " << LastError();
  }
  EXPECT_FALSE(fs::exists(Path("a.swf")));
  // The object stays usable.
  ASSERT_EQ(m_.OpenSwf(Path("b.swf"), 100, 100, 12, 0), S_OK);
  EXPECT_EQ(Close(Path("b.swf")).frameCount, 3);
}

TEST_F(ModuleTest, SettersStoreValuesUnchanged) {
  EXPECT_EQ(m_.SetImageOversizePercent(-3), S_OK);
  EXPECT_EQ(m_.SetJpegQualityFactor(150), S_OK);
  EXPECT_EQ(m_.SetTimelineAudio(4, "/x/y.mp3", 5), S_OK);
  EXPECT_EQ(m_.Builder().OversizePercent(), -3);
  // The setter keeps 150 as given; bringing it into the encoder's range is left to EncodeJpeg.
  EXPECT_EQ(m_.Builder().JpegQuality(), 150);
  ASSERT_TRUE(m_.Builder().Audio());
  // The loop argument was 5 and is kept as a plain yes or no.
  EXPECT_TRUE(m_.Builder().Audio()->loop);
  EXPECT_EQ(m_.Builder().Audio()->startFrame, 4);
  EXPECT_EQ(m_.Builder().Audio()->path, "/x/y.mp3");
  // -1 is the start frame of no audio.
  EXPECT_EQ(m_.SetTimelineAudio(-1, "/x/y.mp3", 0), S_OK);
  EXPECT_FALSE(m_.Builder().Audio());
}

// Each argument of AddButton reaches its place in the movie: the hit area's
// size, the button's depth and position, its script.
TEST_F(ModuleTest, AddButtonDefinesAndPlacesAButton) {
  ASSERT_EQ(m_.OpenSwf(Path("s.swf"), 4000, 4000, 12, 0), S_OK);
  ASSERT_EQ(m_.BeginSprite("A", 0, 0, 10, 10, 1, 0), S_OK);
  // Set after BeginSprite so that the sprite does not take 20: the hit area's shape gets 20 and
  // the button 21.
  SetNextCharacterIdForTesting(20);
  ASSERT_EQ(m_.AddButton("b", 40, 60, 3, 2000, 1000, "stop();"), S_OK) << LastError();
  ASSERT_EQ(m_.EndSprite(), S_OK);
  // Outside a sprite the button has no place.
  EXPECT_EQ(m_.AddButton("late", 0, 0, 1, 10, 10, "stop();"), S_FALSE);
  EXPECT_EQ(LastError().rfind("No sprite is open", 0), 0u) << LastError();
  const auto movie = Close(Path("s.swf"));

  const swftest::Tag* shape = swftest::Find(movie.tags, kTagDefineShape3);
  ASSERT_TRUE(shape);
  EXPECT_EQ(swftest::U16(shape->body, 0), 20);
  // Reading starts behind the two bytes of the shape's id.
  swftest::Bits bits(shape->body, 2);
  const swftest::Rect area = swftest::ReadRect(bits);
  // The bounds end on the last twip inside the area.
  EXPECT_EQ((std::array{area.xmin, area.xmax, area.ymin, area.ymax}),
            (std::array{0, 1999, 0, 999}));

  // In the body expected below, the 2, 0 after the depth is a matrix without scale, rotation or
  // translation, the single 0 after it ends the button records, and 0x07 is the stop action.
  const swftest::Tag* button = swftest::Find(movie.tags, kTagDefineButton);
  ASSERT_TRUE(button);
  // id 21; the hit-test record of shape 20 at depth 3; the script: stop, end.
  EXPECT_EQ(button->body, (swftest::Bytes{21, 0, 0x08, 20, 0, 3, 0, 2, 0, 0, 0x07, 0}));

  const auto* sprite = swftest::Find(movie.tags, kTagDefineSprite);
  ASSERT_TRUE(sprite);
  const auto children = swftest::SpriteChildren(*sprite);
  ASSERT_FALSE(children.empty());
  const swftest::Place p = swftest::ReadPlaceObject2(children[0]);
  EXPECT_EQ(p.name, "b");
  EXPECT_EQ(p.id, 21);
  EXPECT_EQ(p.depth, 3);
  EXPECT_EQ(std::pair(p.tx, p.ty), std::pair(40, 60));
}

// The last name is all lower case, so the lookup must not depend on case.
TEST(Registration, CreatedByProgIdAndClassId) {
  for (const char* name : {registration::kVersionIndependentProgId, registration::kProgId,
                           registration::kClsid, "conversionmodule.conversionmodule"}) {
    std::shared_ptr<IConversionModule> m;
    ASSERT_EQ(plx::CreateObject(name, m), S_OK) << name;
    // Filled beforehand, so that a GetLastError which left the string untouched would be noticed.
    std::string error = "x";
    EXPECT_EQ(m->GetLastError(&error), S_OK);
    EXPECT_EQ(error, "");
  }
}

// ---- movie lifecycle -----------------------------------------------------------------

TEST_F(ModuleTest, MovieWithSpritesAndNoRecords) {
  const std::string path = Path("plain.swf");
  ASSERT_EQ(m_.OpenSwf(path, 11520, 8640, 12, 0), S_OK);
  ASSERT_EQ(m_.BeginSprite("A", 100, 100, 50, 50, 1, 0), S_OK);
  ASSERT_EQ(m_.EndSprite(), S_OK);
  const auto movie = Close(path);
  EXPECT_EQ(movie.signature, "FWS");
  EXPECT_EQ(movie.version, 5);
  EXPECT_EQ(movie.frameCount, 3);
  // The rate is stored as 8.8 fixed point: 12 * 256 = 0x0C00.
  EXPECT_EQ(movie.frameRate, 0x0C00);
  // The stage comes back unchanged, which shows that OpenSwf takes twips, not pixels.
  EXPECT_EQ(movie.xmax, 11520);
  EXPECT_EQ(movie.fileLength, fs::file_size(path));
  // functions, seek, sprite A, holder, frame 0, final frame script, ShowFrame, End
  EXPECT_EQ(Codes(movie.tags), (std::vector<uint16_t>{12, 12, 39, 39, 1, 12, 1, 0}));
  const auto holder = swftest::SpriteChildren(movie.tags[3]);
  EXPECT_EQ(swftest::CountCode(holder, kTagShowFrame), 2);
  // A sprite's body starts with its id in bytes 0 and 1, so the frame count follows at 2; it has
  // to agree with the two ShowFrame tags inside.
  EXPECT_EQ(swftest::U16(movie.tags[3].body, 2), 2);  // frame count of the holder
}

TEST_F(ModuleTest, ScriptAtFrameThree) {
  const std::string path = Path("script.swf");
  ASSERT_EQ(m_.OpenSwf(path, 2000, 2000, 12, 0), S_OK);
  ASSERT_EQ(m_.AddTimelineScript(3, "stop();"), S_OK);
  const auto movie = Close(path);
  EXPECT_EQ(movie.frameCount, 8);
  // Frames 0..5 then the final frame; the script's DoAction opens the fourth frame.
  std::vector<uint16_t> codes = Codes(movie.tags);
  // Six frames precede the final one, so there are seven ShowFrame tags, while the header's count
  // checked above is 8. The DoAction after the third ShowFrame is the script, because frames count
  // from 0; the one before the last ShowFrame belongs to the final frame.
  std::vector<uint16_t> expected{12, 12, 1, 1, 1, 12, 1, 1, 1, 12, 1, 0};
  EXPECT_EQ(codes, expected);
}

TEST_F(ModuleTest, CompressedMovieInflatesToThePlainOne) {
  auto build = [&](const std::string& path, int compress) {
    // Both builds must start from the same id, or the two movies would differ in their bytes for a
    // reason that has nothing to do with compression.
    SetNextCharacterIdForTesting(100);
    EXPECT_EQ(m_.OpenSwf(path, 4000, 3000, 29.97, compress), S_OK);
    m_.BeginSprite("A", 10, 10, 100, 100, 1, 0);
    m_.EndSprite();
    m_.Animate("A", kPropX, 0, 100, 0, 10, 0);
    m_.AddTimelineScript(2, "stop();");
    EXPECT_EQ(m_.CloseSwf(), S_OK);
    return swftest::ReadFile(path);
  };
  const auto plain = build(Path("p.swf"), 0);
  const auto packed = build(Path("c.swf"), 1);
  ASSERT_GT(packed.size(), 8u);
  EXPECT_EQ(std::string(packed.begin(), packed.begin() + 3), "CWS");
  // Bytes 3 to 7 are the version and the file length. A compressed movie states its length before
  // compression, so these five bytes are equal in both files.
  EXPECT_EQ(std::vector<uint8_t>(plain.begin() + 3, plain.begin() + 8),
            std::vector<uint8_t>(packed.begin() + 3, packed.begin() + 8));
  const auto inflated = swftest::Parse(packed).afterHeader;
  EXPECT_EQ(inflated, std::vector<uint8_t>(plain.begin() + 8, plain.end()));
}

TEST_F(ModuleTest, FailedCloseLeavesNoFileAndKeepsAnOldOne) {
  const std::string path = Path("keep.swf");
  { std::ofstream(path) << "old"; }
  // Opening a movie on an existing file must leave that file alone, since the close may still
  // fail.
  ASSERT_EQ(m_.OpenSwf(path, 100, 100, 12, 0), S_OK);
  m_.BeginSprite("A", 0, 0, 10, 10, 1, 0);
  m_.EndSprite();
  // An effect for an unknown sprite is accepted here and fails the whole movie later. Animate
  // treats an unknown name differently: its record is kept and never applied.
  ASSERT_EQ(m_.AddEffect("Nobody", 2, 0, 0, 5, 0, 0), S_OK);  // reported only at close
  EXPECT_EQ(m_.CloseSwf(), S_FALSE);
  EXPECT_EQ(LastError(), kSpriteNotFound);
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "old");
  EXPECT_EQ(fs::directory_iterator(dir_.path())->path().filename(), "keep.swf");
  // A second close has no movie.
  EXPECT_EQ(m_.CloseSwf(), S_FALSE);
}

TEST_F(ModuleTest, WriteFailureIsReported) {
  const fs::path folder = dir_.path() / "gone";
  fs::create_directory(folder);
  ASSERT_EQ(m_.OpenSwf((folder / "m.swf").string(), 100, 100, 12, 1), S_OK);
  // The folder was there for OpenSwf, so only the write can fail. This call removes empty folders
  // only, so it also relies on opening having put nothing there.
  fs::remove(folder);
  EXPECT_EQ(m_.CloseSwf(), S_FALSE);
  // The reason comes from the write itself, not from whatever errno holds.
  EXPECT_EQ(LastError(), "Could not write output file: cannot make a temporary file beside " +
                             (folder / "m.swf").string() + ": No such file or directory");
  EXPECT_FALSE(fs::exists(folder / "m.swf"));
}

TEST_F(ModuleTest, TooManyFramesIsAnError) {
  ASSERT_EQ(m_.OpenSwf(Path("long.swf"), 100, 100, 12, 0), S_OK);
  m_.BeginSprite("A", 0, 0, 10, 10, 1, 0);
  m_.EndSprite();
  // The last frame, 2000001000, still fits a 32-bit int. So it is the limit on frames that refuses
  // the movie, and not a sum that has wrapped round; the header stores the count in 16 bits.
  m_.Animate("A", kPropX, 0, 1, 2000000000, 1000, 0);
  EXPECT_EQ(m_.CloseSwf(), S_FALSE);
  EXPECT_NE(LastError().find("more than 65535 frames"), std::string::npos);
  EXPECT_FALSE(fs::exists(Path("long.swf")));
}

TEST_F(ModuleTest, OddCallSequences) {
  // A second OpenSwf discards the movie still open, with its records.
  ASSERT_EQ(m_.OpenSwf(Path("first.swf"), 100, 100, 12, 0), S_OK);
  m_.BeginSprite("A", 0, 0, 10, 10, 1, 0);
  m_.EndSprite();
  m_.AddTimelineScript(50, "stop();");
  ASSERT_EQ(m_.OpenSwf(Path("second.swf"), 100, 100, 12, 0), S_OK);
  EXPECT_TRUE(m_.Builder().TopLevelSprites().empty());
  // Animate on an unknown name is accepted and never applied.
  EXPECT_EQ(m_.Animate("Nobody", kPropX, 0, 10, 0, 2, 0), S_OK);
  // A sprite left open is not written.
  m_.BeginSprite("Open", 0, 0, 10, 10, 1, 0);
  const auto movie = Close(Path("second.swf"));
  // L comes from the record for Nobody, 0 + 2, so a record that is never applied still lengthens
  // the movie. The script at frame 50 went with the first movie, or the count would be far higher.
  EXPECT_EQ(movie.frameCount, 6);  // L = 2: N = 3, W = 4, frame count W + 2
  EXPECT_EQ(swftest::CountCode(movie.tags, kTagDefineSprite), 0);
  EXPECT_FALSE(fs::exists(Path("first.swf")));
  // Records with zero or negative durations and start frames do no harm.
  ASSERT_EQ(m_.OpenSwf(Path("odd.swf"), 100, 100, 12, 0), S_OK);
  m_.BeginSprite("A", 0, 0, 10, 10, 1, 0);
  m_.EndSprite();
  m_.Animate("A", kPropX, 0, 10, 3, 0, 0);
  m_.Animate("A", kPropY, 0, 10, -5, -3, 0);
  // Values near the end of the int range check that a step between them does not upset the close.
  m_.Animate("A", kPropScaleX, 0, 1 << 30, 0, 2, 0);
  m_.Animate("A", kPropAlpha, 1 << 30, 1 << 30, 0, 2, 0);
  // The file does not exist and the start frame is negative, yet the close below has to succeed.
  m_.SetTimelineAudio(-7, "/nowhere.mp3", 1);
  EXPECT_EQ(m_.CloseSwf(), S_OK) << LastError();
  EXPECT_GT(swftest::ParseFile(Path("odd.swf")).frameCount, 3);
}

TEST_F(ModuleTest, SecondMovieContinuesCharacterIds) {
  SetNextCharacterIdForTesting(40);
  ASSERT_EQ(m_.OpenSwf(Path("one.swf"), 100, 100, 12, 0), S_OK);
  m_.BeginSprite("A", 0, 0, 10, 10, 1, 0);
  m_.EndSprite();  // sprite 40, holder 41
  Close(Path("one.swf"));
  ASSERT_EQ(m_.OpenSwf(Path("two.swf"), 100, 100, 12, 0), S_OK);
  m_.BeginSprite("A", 0, 0, 10, 10, 1, 0);
  m_.EndSprite();
  const auto movie = Close(Path("two.swf"));
  // The first movie used 40 and 41, and opening another does not reset the counter. Tags 0 and 1
  // are the two script tags, so the sprite is tag 2.
  EXPECT_EQ(swftest::U16(movie.tags[2].body, 0), 42);
}

// ---- sprites and placement ---------------------------------------------------------------

TEST_F(ModuleTest, NestedSpritesAreDefinedInnermostFirst) {
  SetNextCharacterIdForTesting(1);
  const std::string path = Path("tree.swf");
  ASSERT_EQ(m_.OpenSwf(path, 2000, 2000, 12, 0), S_OK);
  m_.BeginSprite("A", 100, 100, 10, 10, 3, 0);  // id 1
  m_.BeginSprite("B", 5, 6, 0, 0, 1, 0);        // id 2
  m_.EndSprite();
  m_.BeginSprite("C", 7, 8, 0, 0, 2, 90);  // id 3
  m_.EndSprite();
  m_.EndSprite();  // holder id 4
  ASSERT_EQ(m_.Builder().TopLevelSprites().size(), 1u);
  EXPECT_EQ(m_.Builder().TopLevelSprites()[0].name, "A");
  EXPECT_EQ(m_.Builder().TopLevelSprites()[0].characterId, 1);
  const auto movie = Close(path);
  ASSERT_GE(movie.tags.size(), 6u);
  // Ids are given out as sprites begin, but definitions are written so that a child stands before
  // its parent, and here the later sibling before the earlier one: 3, 2, 1.
  EXPECT_EQ(swftest::U16(movie.tags[2].body, 0), 3);  // C
  EXPECT_EQ(swftest::U16(movie.tags[3].body, 0), 2);  // B
  EXPECT_EQ(swftest::U16(movie.tags[4].body, 0), 1);  // A
  // A's children are placed in the order in which they began, B then C. In B's matrix below, 08 AC
  // holds no scale, no rotation, a width of 4 bits, then 0101 and 0110 for 5 and 6.
  const auto a = swftest::SpriteChildren(movie.tags[4]);
  ASSERT_EQ(Codes(a), (std::vector<uint16_t>{26, 26, 0}));
  // B: flags 0x26 (name, matrix, character), depth 1, id 2, translation (5, 6), "B".
  EXPECT_EQ(a[0].body, (swftest::Bytes{0x26, 1, 0, 2, 0, 0x08, 0xAC, 'B', 0}));
  EXPECT_EQ(a[1].body.back(), 0);
  // The name is the last field of the placement, so it can be read from the end without knowing
  // how long the matrix for 90 degrees is.
  EXPECT_EQ(a[1].body[a[1].body.size() - 2], 'C');
}

TEST_F(ModuleTest, PlaceInOpenSpriteScales) {
  ASSERT_EQ(m_.OpenSwf(Path("p.swf"), 100, 100, 12, 0), S_OK);
  // The builder reports a misuse by throwing, where the module's own calls return S_FALSE and keep
  // a text.
  EXPECT_THROW(m_.Builder().PlaceInOpenSprite("x", 1, {0, 0, 1, 0.0}), ConversionException);
  m_.BeginSprite("A", 0, 0, 10, 10, 1, 0);
  SetNextCharacterIdForTesting(9);
  // A scale of 0.0 means none given and is written like 1.0, without scale fields; only 0.5 adds
  // them.
  for (double scale : {0.0, 1.0, 0.5}) m_.Builder().PlaceInOpenSprite("x", 9, {40000, 0, 1, scale});
  m_.EndSprite();
  const auto movie = Close(Path("p.swf"));
  const auto children = swftest::SpriteChildren(movie.tags[2]);
  ASSERT_EQ(children.size(), 4u);
  // translation only: 40000 is kept as its low 16 bits (-25536)
  EXPECT_EQ(children[0].body, children[1].body);
  EXPECT_GT(children[2].body.size(), children[0].body.size());
  // One flags byte, two of depth and two of id come before the matrix, so byte 5 is its first; the
  // top bit says whether a scale follows.
  EXPECT_EQ(children[2].body[5] & 0x80, 0x80);  // hasScale
}

// ---- the timeline pass --------------------------------------------------------------------

struct EvalCase {
  const char* what;
  int start, end, from, duration;
  bool relative;
  int initial;  // current value before the record
  std::vector<int> expected;  // frames from .. from + duration
};

TEST_F(ModuleTest, PropertyEvaluation) {
  const EvalCase cases[] = {
      {"absolute 0..100", 0, 100, 2, 4, false, 0, {0, 25, 50, 75, 100}},
      {"absolute 0..10", 0, 10, 0, 3, false, 0, {0, 3, 6, 10}},
      {"absolute 0..-10", 0, -10, 0, 3, false, 0, {0, -3, -6, -10}},
      {"relative", 0, 50, 0, 2, true, 100, {100, 125, 150}},
      {"duration 0", 5, 9, 3, 0, false, 0, {9}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(m_.OpenSwf(Path("e.swf"), 100, 100, 12, 0), S_OK);
    // The initial value goes in as the sprite's y position, which is what a relative record adds
    // to.
    m_.BeginSprite("S", 0, c.initial, 10, 10, 1, 0);
    m_.EndSprite();
    m_.Animate("S", kPropY, c.start, c.end, c.from, c.duration, c.relative);
    auto& b = m_.Builder();
    std::vector<int> got;
    // Steps are cut towards zero: 0 to 10 over 3 frames gives 10 / 3 = 3 and 20 / 3 = 6, and the
    // negative case gives -3, not -4. The relative case must stay based on the 100 from before the
    // record, 100 + 25 and then 100 + 50, although evaluating also changes the sprite's current
    // value.
    for (int w = c.from; w <= c.from + c.duration; ++w) {
      got.push_back(b.EvaluateAnimateProperty("S", kPropY, w, false));
    }
    EXPECT_EQ(got, c.expected) << c.what;
    EXPECT_EQ(b.TopLevelSprites()[0].current[kPropY], c.expected.back()) << c.what;
    // Past its end a record no longer moves anything, and the last value it reached stays.
    EXPECT_EQ(b.EvaluateAnimateProperty("S", kPropY, c.from + c.duration + 5, false),
              c.expected.back());
    Close(Path("e.swf"));
  }
}

TEST_F(ModuleTest, OverlappingRecordsFirstWins) {
  ASSERT_EQ(m_.OpenSwf(Path("o.swf"), 100, 100, 12, 0), S_OK);
  m_.BeginSprite("S", 0, 0, 10, 10, 1, 0);
  m_.EndSprite();
  m_.Animate("S", kPropX, 10, 10, 0, 10, 0);
  m_.Animate("S", kPropX, 99, 99, 5, 10, 0);
  // The records cover frames 0 to 10 and 5 to 15. At 5 both apply and the one added first decides;
  // at 12 only the second is left.
  EXPECT_EQ(m_.Builder().EvaluateAnimateProperty("S", kPropX, 5, false), 10);
  EXPECT_EQ(m_.Builder().EvaluateAnimateProperty("S", kPropX, 12, false), 99);
}

// Placements of a sprite per frame: (frame, flags byte) of every PlaceObject2.
std::vector<std::pair<int, int>> Placements(const swftest::Movie& movie, uint16_t spriteId) {
  std::vector<std::pair<int, int>> out;
  int frame = 0;
  bool inTimeline = false;
  for (const auto& t : movie.tags) {
    // Frames are told apart by the ShowFrame tags passed so far, so what stands before the first
    // one belongs to frame 0.
    if (t.code == kTagShowFrame) ++frame, inTimeline = true;
    // Only placements on the main timeline are listed; those inside a holder are part of the
    // sprite's body and are read with SpriteChildren.
    if (t.code == kTagDefineSprite) continue;
    // The character id sits at offset 3, behind the flags byte and the two bytes of depth.
    if (t.code == kTagPlaceObject2 && swftest::U16(t.body, 3) == spriteId) {
      out.push_back({frame, t.body[0]});
    }
  }
  (void)inTimeline;
  return out;
}

TEST_F(ModuleTest, SpriteIsPlacedFromItsFirstFrameAndHeldAfterChanges) {
  SetNextCharacterIdForTesting(50);
  const std::string path = Path("hold.swf");
  ASSERT_EQ(m_.OpenSwf(path, 2000, 2000, 12, 0), S_OK);
  m_.BeginSprite("S", 0, 0, 10, 10, 1, 0);  // id 50
  m_.EndSprite();
  m_.BeginSprite("Still", 0, 0, 10, 10, 2, 0);  // id 52, no records
  m_.EndSprite();
  m_.Animate("S", kPropX, 0, 30, 5, 3, 0);      // changes on 5..8
  // This record runs on to frame 17 but its value stays 0, so it must not cause placements after
  // frame 9.
  m_.Animate("S", kPropY, 0, 0, 5, 12, 0);      // constant until 17
  const auto movie = Close(path);
  // In the flags 1 means move, 2 a character id, 4 a matrix and 8 a colour transform: 0x0E puts a
  // new object on the depth, 0x0F changes the one there.
  const auto placed = Placements(movie, 50);
  // First at 5 without move (0x0E), moved at 6, 7, 8, then once more at 9 (hold count 1).
  std::vector<std::pair<int, int>> expected{{5, 0x0E}, {6, 0x0F}, {7, 0x0F}, {8, 0x0F}, {9, 0x0F}};
  EXPECT_EQ(placed, expected);
  // A sprite without records: once at frame 0, on its empty depth, so not as a move.
  EXPECT_EQ(Placements(movie, 52), (std::vector<std::pair<int, int>>{{0, 0x0E}}));
}

// A first placement never moves: also for a sprite whose records start before
// the movie, and for one shown through a holder.
TEST_F(ModuleTest, FirstPlacementIsNeverAMove) {
  SetNextCharacterIdForTesting(70);
  ASSERT_EQ(m_.OpenSwf(Path("first.swf"), 2000, 2000, 12, 0), S_OK);
  m_.BeginSprite("Early", 0, 0, 10, 10, 1, 0);  // id 70, holder 71
  m_.EndSprite();
  m_.BeginSprite("Held", 0, 0, 10, 10, 2, 0);  // id 72, holder 73
  m_.EndSprite();
  // Frames -2 and -1 are before the movie, so the first placement falls on frame 0 with the record
  // already half done; it must still be a new object, not a move.
  m_.Animate("Early", kPropX, 0, 30, -2, 4, 0);  // changes on -2 ... 2
  m_.AddEffect("Held", 2, 0, -1, 3, 0, 0);
  m_.Animate("Held", kPropY, 0, 20, -1, 2, 0);  // changes on -1 ... 1
  const auto movie = Close(Path("first.swf"));
  EXPECT_EQ(Placements(movie, 70),
            (std::vector<std::pair<int, int>>{{0, 0x0E}, {1, 0x0F}, {2, 0x0F}}));
  // The holder goes on the timeline once; inside it the sprite is placed, then moved.
  EXPECT_EQ(Placements(movie, 73), (std::vector<std::pair<int, int>>{{0, 0x22}}));
  // Two sprites with a holder each make four definitions; index 3 is the last, the holder of Held.
  const swftest::Tag* holder = swftest::Find(movie.tags, kTagDefineSprite, 3);
  ASSERT_TRUE(holder);
  std::vector<bool> moves;
  for (const auto& c : swftest::SpriteChildren(*holder)) {
    if (c.code == kTagPlaceObject2) moves.push_back(swftest::ReadPlaceObject2(c).move);
  }
  EXPECT_EQ(moves, (std::vector<bool>{false, true, true}));
}

TEST_F(ModuleTest, ColourTransforms) {
  auto cxform = [&](int property, int value, bool effect) {
    // Each call builds a movie anew, so the counter is set back to keep the sprite's id at 60, the
    // id searched for below.
    SetNextCharacterIdForTesting(60);
    const std::string path = Path("cx.swf");
    EXPECT_EQ(m_.OpenSwf(path, 2000, 2000, 12, 0), S_OK);
    m_.BeginSprite("S", 0, 0, 10, 10, 1, 0);  // id 60
    m_.EndSprite();
    m_.Animate("S", property, value, value, 0, 2, 0);
    // With an effect the sprite is shown through its holder, so its placement is inside a sprite
    // definition and no longer on the main timeline. The loop below therefore looks in both.
    if (effect) m_.AddEffect("S", 2, 0, 0, 2, 0, 0);
    const auto movie = Close(path);
    for (const auto& t : movie.tags) {
      const auto* tags = &movie.tags;
      std::vector<swftest::Tag> children;
      if (t.code == kTagDefineSprite) {
        children = swftest::SpriteChildren(t);
        tags = &children;
      } else if (t.code != kTagPlaceObject2) {
        continue;
      }
      for (const auto& p : *tags) {
        if (p.code == kTagPlaceObject2 && (p.body[0] & 0x08) && swftest::U16(p.body, 3) == 60) {
          // flags, depth, id, matrix "02 00", then the colour transform
          return swftest::Bytes(p.body.begin() + 7, p.body.end());
        }
      }
    }
    // When no placement with a colour transform is found, the empty result fails the caller's
    // comparison.
    return swftest::Bytes{};
  };
  SwfColorTransform red;
  red.hasAddTerms = red.hasMultTerms = true;
  // Red is multiplied by 0 and 255 is added, so full red replaces whatever red the sprite had; the
  // other channels pass unchanged.
  red.multTerms = SwfColor(0, 255, 255, 255);
  red.addTerms = SwfColor(255, 0, 0, 0);
  // PlaceObject2 carries the colour transform with alpha, so the expected bytes have to be written
  // in that form too.
  red.SetVersion(2);
  ByteStream expected;
  red.Write(expected);
  EXPECT_EQ(cxform(kPropRed, 255, false), expected);

  SwfColorTransform alpha;
  alpha.hasAddTerms = alpha.hasMultTerms = true;
  alpha.multTerms = SwfColor(255, 255, 255, 128);
  alpha.addTerms = SwfColor(0, 0, 0, 0);
  alpha.SetVersion(2);
  expected.clear();
  alpha.Write(expected);
  EXPECT_EQ(cxform(kPropAlpha, 128, false), expected);

  // The same property is written differently under an effect: before, alpha 128 was the
  // multiplier; here the multiplier is 0 and 128 is added.
  alpha.multTerms = SwfColor(255, 255, 255, 0);
  alpha.addTerms = SwfColor(0, 0, 0, 128);
  expected.clear();
  alpha.Write(expected);
  EXPECT_EQ(cxform(kPropAlpha, 128, true), expected);
}

TEST_F(ModuleTest, ExitEffectMovesTheSpriteAway) {
  ASSERT_EQ(m_.OpenSwf(Path("x.swf"), 2000, 2000, 12, 0), S_OK);
  m_.BeginSprite("S", 0, 0, 10, 10, 1, 0);
  m_.EndSprite();
  ASSERT_EQ(m_.AddEffect("S", -1, 0, 10, 5, 0, 0), S_OK);
  const auto& records = m_.Builder().AnimateRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].Property, kPropX);
  EXPECT_EQ(records[1].Property, kPropY);
  // The exit effect starts at 10 and lasts 5 frames, so the sprite is moved away at 10 + 5 = 15,
  // after the effect has run.
  EXPECT_EQ(records[0].startFrame, 15);
  // A position of 50000 is far outside a stage 2000 wide.
  EXPECT_EQ(records[0].StartValue, 50000);
  EXPECT_EQ(m_.Builder().SpriteLastFrame("S"), 16);
  EXPECT_EQ(m_.Builder().EvaluateAnimateProperty("S", kPropX, 15, false), 50000);
}

// ---- generated scripts -----------------------------------------------------------------

TEST_F(ModuleTest, StopAndSeekListsNameEffectSprites) {
  ASSERT_EQ(m_.OpenSwf(Path("seek.swf"), 2000, 2000, 12, 0), S_OK);
  m_.BeginSprite("Box", 0, 0, 10, 10, 1, 0);
  m_.EndSprite();
  m_.BeginSprite("my box", 0, 0, 10, 10, 2, 0);
  m_.EndSprite();
  m_.BeginSprite("Plain", 0, 0, 10, 10, 3, 0);
  m_.EndSprite();
  m_.AddEffect("Box", 2, 0, 10, 5, 0, 0);
  m_.AddEffect("my box", 2, 0, 3, 5, 0, 0);
  // Plain has a record but no effect, so it must not turn up in either list.
  m_.Animate("Plain", kPropX, 0, 0, 0, 1, 1);
  Close(Path("seek.swf"));
  // "my box" is no script identifier and has to be reached as a string key, while Box can be
  // written as a plain name.
  EXPECT_EQ(m_.Builder().StopList(), "Box.stop();plxTimeline[\"my box\"].stop();");
  // A holder's own timeline starts with its effect, so the effect's start is taken off: at movie
  // frame 14, Box goes to its frame 4. The movie's own jump comes last, after the holders.
  EXPECT_EQ(m_.Builder().SeekList(),
            "if( frame  > 10) {  if(!play) { Box.gotoAndStop(frame-10); \t} else { "
            "Box.gotoAndPlay(frame-10);  } } "
            "if( frame  > 3) {  if(!play) { plxTimeline[\"my box\"].gotoAndStop(frame-3); \t} "
            "else { plxTimeline[\"my box\"].gotoAndPlay(frame-3);  } } "
            "\n if(!play) { gotoFrame(frame);\t} else { gotoAndPlay(frame); }");
}

// A holder is stopped by its name as a string: a name that starts like an
// escape ("\t", "\n", "\r", "\b", "\f") reaches the player as it is.
TEST_F(ModuleTest, HolderStopScriptKeepsTheNameWhole) {
  const char* const names[] = {"twice", "next", "round", "box", "first", "my box"};
  ASSERT_EQ(m_.OpenSwf(Path("stop.swf"), 2000, 2000, 12, 0), S_OK);
  int depth = 1;
  for (const char* name : names) {
    m_.BeginSprite(name, 0, 0, 10, 10, depth++, 0);
    m_.EndSprite();
    m_.AddEffect(name, 2, 0, 0, 3, 0, 0);  // stopped at frame 5
  }
  // A script at frame 8 makes the movie go on beyond frame 5, so the stops looked for below do not
  // fall on its end.
  m_.AddTimelineScript(8, "stop();");
  const auto movie = Close(Path("stop.swf"));
  std::vector<std::vector<std::string>> stops;
  int frame = 0;
  for (const auto& t : movie.tags) {
    if (t.code == kTagShowFrame) ++frame;
    if (t.code != kTagDoAction || frame != 5) continue;
    const auto actions = swftest::ReadActions(t.body);
    for (const auto& a : actions) EXPECT_NE(a.code, 0x8B) << "SetTarget";  // no path strings
    stops.push_back(swftest::PushedStrings(actions));
  }
  // The count has to be right before the loop uses each index for names as well.
  ASSERT_EQ(stops.size(), std::size(names));
  for (size_t i = 0; i < stops.size(); ++i) {
    // The three strings pushed amount to this[name].stop(), a lookup by the whole name, with no
    // path text for the player to take apart.
    EXPECT_EQ(stops[i], (std::vector<std::string>{"this", names[i], "stop"})) << names[i];
  }
}

TEST_F(ModuleTest, NoEffectSpritesGiveTheBareLists) {
  ASSERT_EQ(m_.OpenSwf(Path("bare.swf"), 2000, 2000, 12, 0), S_OK);
  Close(Path("bare.swf"));
  EXPECT_EQ(m_.Builder().StopList(), "");
  // With no holder to move, only the jump of the movie itself remains.
  EXPECT_EQ(m_.Builder().SeekList(),
            "\n if(!play) { gotoFrame(frame);\t} else { gotoAndPlay(frame); }");
}

TEST(ScriptNames, Identifiers) {
  for (const char* ok : {"Box", "Shape12", "_a", "$x", "Rectangle_3"}) {
    EXPECT_TRUE(IsScriptIdentifier(ok)) << ok;
  }
  // The seek script uses frame and play as variables of its own, so a sprite of that name could
  // not be reached through a plain name. Reserved names are compared without regard to case, hence
  // Frame, PLAY and _Level1. The last-but-few literal is split after \xDC because b and e would
  // count as further hex digits.
  for (const char* bad : {"", "my box", "3d", "a.b", "frame", "play", "this", "_root", "_level0",
                          "a-b", "\xDC" "ber", "stop", "Frame", "PLAY", "_Level1"}) {
    EXPECT_FALSE(IsScriptIdentifier(bad)) << bad;
  }
  // The quote, the backslash and the line break each get a backslash in front, the break as the
  // letter n, and the whole is put in quotes.
  EXPECT_EQ(ScriptStringLiteral("a\"b\\c\n"), "\"a\\\"b\\\\c\\n\"");
}
