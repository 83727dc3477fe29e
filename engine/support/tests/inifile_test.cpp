/*
 * Exercises INI reading and writing through cInifile, which works on a file, and IniText, which
 * works on text in memory. cInifile keeps a selected path, section and key between calls, so the
 * order of the setters decides what a later read, write or delete touches. The fixture aims one
 * object at a file in its own temporary folder, and that file does not exist until a test or a
 * write makes it. Raw bytes are compared where line ends, encoding or untouched lines matter. The
 * window tests store positions of a FakeForm through the same object.
 */
#include "engine/support/classes/inifile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/base/paths.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Binary mode keeps CRLF and encoded bytes as they are. A file that cannot be opened reads as an
// empty string.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class IniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ini_.Path(file().string());
    ini_.Section("Project");
  }
  fs::path file() const { return dir_.path() / "project.ini"; }
  void WriteFile(const std::string& bytes) { std::ofstream(file(), std::ios::binary) << bytes; }
  // This leaves the section and key it was given selected, so a later write through ini_ goes
  // there.
  std::string Read(const std::string& section, const std::string& key) {
    ini_.Section(section);
    ini_.Key(key);
    return ini_.Value();
  }

  plx::TempDir dir_{"inifile"};
  cInifile ini_;
};

TEST_F(IniTest, NewObject) {
  cInifile fresh;
  EXPECT_EQ(fresh.Path(), "");
  EXPECT_EQ(fresh.Section(), "");
  EXPECT_EQ(fresh.Key(), "");
  EXPECT_EQ(fresh.Default(), "");
  // Zero stands for failure as well as for nothing done yet, so Success() is false before the
  // first operation.
  EXPECT_EQ(fresh.LastReturnCode(), 0);
  EXPECT_FALSE(fresh.Success());
}

TEST_F(IniTest, ReadsAsTheProfileFunctionsDo) {
  // The text mixes CRLF and LF line ends, blanks around names and values, a blank-padded heading,
  // and accented letters as single Windows-1252 bytes, which have to come back as UTF-8.
  WriteFile(
      "; narration project\r\n"
      "top=before any section\r\n"
      "[Project]\r\n"
      "  Slides = 12  \r\n"
      "Title=\"  quoted  \"\r\n"
      "Name='single'\r\n"
      "Half=\"open\r\n"
      ";Hidden=1\r\n"
      "\r\n"
      "[ slide1 ]\n"
      "Track=track256.wav\n"
      "Caf\xE9=cr\xE8me\n");
  // A default that no line contains tells a missing key from one that was found.
  ini_.Default("dflt");
  // Names match without regard to case. One matching pair of quotes is removed and the blanks
  // inside it stay, while the lone quote in Half is kept. A line starting with ";" is a comment,
  // so Hidden is not found, and an empty section name does not reach the key above the first
  // heading.
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"Project", "Slides", "12"},          {"PROJECT", "slides", "12"},
      {"Project", "Title", "  quoted  "},   {"Project", "Name", "single"},
      {"Project", "Half", "\"open"},        {"Project", "Hidden", "dflt"},
      {"Project", "Missing", "dflt"},       {"Nowhere", "Slides", "dflt"},
      {"Slide1", "Track", "track256.wav"},  {"slide1", "Caf\u00e9", "cr\u00e8me"},
      {"", "Slides", "dflt"},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.section, c.key), c.value) << c.section << "/" << c.key;
}

TEST_F(IniTest, LongValuesAreCutTo254Characters) {
  ini_.Key("Long");
  std::string v(300, 'v');
  ini_.Value(v);
  // The cut is not reported: 300 characters go in with success, and 254 come back.
  EXPECT_TRUE(ini_.Success());
  EXPECT_EQ(ini_.Value(), std::string(254, 'v'));
}

TEST_F(IniTest, WritesKeepTheRestOfTheFile) {
  WriteFile("; keep me\r\n[Project]\r\nA=1\r\n\r\n[Other]\r\nB=2\r\n");
  // "a" matches the existing "A", and the line takes over the new spelling.
  ini_.Key("a");
  std::string v = "one";
  ini_.Value(v);
  // A new key goes after the last entry of its section, ahead of the blank line that separates it
  // from [Other].
  ini_.Key("C");
  v = "three";
  ini_.Value(v);
  // A section that does not exist yet is added at the end of the file.
  ini_.Section("New");
  ini_.Key("D");
  v = "4";
  ini_.Value(v);
  EXPECT_TRUE(ini_.Success());
  EXPECT_EQ(ReadAll(file()), "; keep me\r\n[Project]\r\na=one\r\nC=three\r\n\r\n[Other]\r\nB=2\r\n[New]\r\nD=4\r\n");
}

TEST_F(IniTest, NulCharactersAreRemovedFromWrittenValues) {
  ini_.Key("K");
  // The explicit length keeps the text from ending at the first NUL. Value takes its argument by
  // reference and strips it in place.
  std::string v("a\0b\0c", 5);
  ini_.Value(v);
  EXPECT_EQ(v, "abc") << "the caller's text changes too";
  EXPECT_EQ(ini_.Value(), "abc");
}

TEST_F(IniTest, TextIsStoredInTheFilesEncoding) {
  ini_.Key("Name");
  std::string v = "Caf\u00e9 \u20ac";
  ini_.Value(v);
  EXPECT_EQ(ReadAll(file()), "[Project]\r\nName=Caf\xE9 \x80\r\n") << "a new file is ANSI";
  // Twelve bytes: the two-byte UTF-16 little-endian mark, then five characters of two bytes each,
  // "[P]" and CRLF.
  WriteFile(std::string("\xFF\xFE[\0P\0]\0\r\0\n\0", 12));
  ini_.Section("P");
  ini_.Value(v);
  // The mark and the first character are enough to show that the write did not turn the file into
  // ANSI.
  EXPECT_EQ(ReadAll(file()).substr(0, 4), std::string("\xFF\xFE[\0", 4)) << "UTF-16 stays UTF-16";
  EXPECT_EQ(ini_.Value(), v);
}

TEST_F(IniTest, DeleteKeyAndSection) {
  WriteFile("[Project]\r\nA=1\r\nB=2\r\n[Other]\r\nC=3\r\n");
  ini_.Key("A");
  // Deleting a key removes its line, whereas DeleteSection below removes the heading together with
  // its content.
  ini_.DeleteKey();
  EXPECT_TRUE(ini_.Success());
  EXPECT_EQ(ReadAll(file()), "[Project]\r\nB=2\r\n[Other]\r\nC=3\r\n");
  ini_.Section("Other");
  ini_.DeleteSection();
  EXPECT_TRUE(ini_.Success());
  EXPECT_EQ(ReadAll(file()), "[Project]\r\nB=2\r\n");
  ini_.DeleteSection();  // already gone: nothing to do, and that is fine
  EXPECT_TRUE(ini_.Success());
}

TEST_F(IniTest, FailedWritesReportZero) {
  // The parent folder is missing and a write does not make it.
  ini_.Path((dir_.path() / "no-such-folder" / "x.ini").string());
  ini_.Key("A");
  std::string v = "1";
  ini_.Value(v);
  EXPECT_EQ(ini_.LastReturnCode(), 0);
  EXPECT_FALSE(ini_.Success());
  // Key "A" stays selected when the path changes, so the same write now succeeds and replaces the
  // earlier return code.
  ini_.Path(file().string());
  ini_.Value(v);
  EXPECT_TRUE(ini_.Success());
  ini_.Section("");
  ini_.Value(v);
  EXPECT_FALSE(ini_.Success()) << "no section to write to";
}

TEST_F(IniTest, SectionListsAndEnumeration) {
  WriteFile("[Project]\r\na=1\r\nb=2\r\n[slide1]\r\n[slide2]\r\nx=\r\n");
  // Lists come as names that each end in NUL, without their values. Two one-letter keys take 4
  // bytes, and the three section names below take 8 + 7 + 7 = 22.
  EXPECT_EQ(ini_.INISection(), std::string("a\0b\0", 4));
  EXPECT_EQ(ini_.Sections(), std::string("Project\0slide1\0slide2\0", 22));
  // The stale entry and the count of -1 show that both outputs are overwritten, not added to.
  std::vector<std::string> keys{"stale"};
  std::int32_t count = -1;
  ini_.EnumerateCurrentSection(keys, count);
  EXPECT_EQ(count, 2);
  EXPECT_THAT(keys, ElementsAre("a", "b"));
  ini_.EnumerateAllSections(keys, count);
  EXPECT_EQ(count, 3);
  EXPECT_THAT(keys, ElementsAre("Project", "slide1", "slide2"));
  // An existing section without keys gives a count of zero.
  ini_.Section("slide1");
  ini_.EnumerateCurrentSection(keys, count);
  EXPECT_EQ(count, 0);
  ini_.Section("absent");
  EXPECT_EQ(ini_.INISection(), "");
}

TEST_F(IniTest, AssigningASectionReplacesItsContentAndKeepsIt) {
  WriteFile("[Project]\r\nold=1\r\n[Other]\r\nB=2\r\n");
  // The input is a run of NUL-ended "key=value" lines, here 4 + 4 bytes. It replaces the old
  // content completely, so "old" disappears.
  ini_.INISection(std::string("a=1\0b=2\0", 8));
  EXPECT_TRUE(ini_.Success());
  EXPECT_EQ(ReadAll(file()), "[Project]\r\na=1\r\nb=2\r\n[Other]\r\nB=2\r\n");
  // Empty content still leaves the heading in place. Removing that too takes DeleteSection.
  ini_.INISection("");
  EXPECT_EQ(ReadAll(file()), "[Project]\r\n[Other]\r\nB=2\r\n") << "an empty section, still there";
  EXPECT_THAT(ini_.Sections(), ::testing::HasSubstr(std::string("Project\0", 8)));
}

TEST_F(IniTest, WritersInOtherProcessesLoseNothing) {
  // Two processes write disjoint keys of one section at the same time.
  constexpr int kWriters = 2, kKeys = 300;
  // Both writers change the same file, so a write based on an outdated read would drop a key of
  // the other process and leave fewer than 2 * 300 = 600.
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Each child uses its own object instead of the fixture's copy.
      cInifile ini;
      ini.Path(file().string());
      ini.Section("Keys");
      bool ok = true;
      for (int i = 0; i < kKeys; ++i) {
        ini.Key("w" + std::to_string(w) + "k" + std::to_string(i));
        std::string v = std::to_string(i);
        ini.Value(v);
        ok = ok && ini.Success();
      }
      // _exit ends the child without running the test program's exit handlers or flushing output
      // buffers inherited from the parent.
      _exit(ok ? 0 : 1);
    }
    writers.push_back(pid);
  }
  for (pid_t pid : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "every write reported success";
  }
  // The keys are counted after both children have been waited for, so no write is still under way.
  ini_.Section("Keys");
  std::vector<std::string> keys;
  std::int32_t count = 0;
  ini_.EnumerateCurrentSection(keys, count);
  EXPECT_EQ(count, kWriters * kKeys) << "no update lost";
  // The count above covers all the keys. Values are sampled at every 37th index, 0 to 296, nine
  // for each writer.
  for (int w = 0; w < kWriters; ++w)
    for (int i = 0; i < kKeys; i += 37) EXPECT_EQ(Read("Keys", "w" + std::to_string(w) + "k" + std::to_string(i)), std::to_string(i));
}

TEST_F(IniTest, WhatCannotBeReadBackIsRefused) {
  // The format has no escapes: these would read back as something else.
  struct Case {
    const char* what;
    std::string section, key, value;
  };
  // Some of these would change the structure of the file: the first value would add a heading and
  // another key. Others would come back different: key "a=b" with value "1" reads as "a" with
  // "b=1", and outer blanks are trimmed on reading.
  const std::vector<Case> cases = {
      {"LF in a value", "Project", "K", "one\n[Evil]\nx=1"},
      {"CR in a value", "Project", "K", "one\rtwo"},
      {"\"=\" in a key", "Project", "a=b", "1"},
      {"key starting with \";\"", "Project", ";K", "1"},
      {"key starting with \"[\"", "Project", "[K", "1"},
      {"LF in a key", "Project", "K\nL", "1"},
      {"blank around a key", "Project", " K", "1"},
      {"\"]\" in a section", "Pro]ject", "K", "1"},
      {"LF in a section", "Pro\nject", "K", "1"},
      {"blank around a section", "Project ", "K", "1"},
  };
  // K already has a value, so a write that was partly carried out would show in the comparison.
  WriteFile("[Project]\r\nK=old\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ini_.Section(c.section);
    ini_.Key(c.key);
    std::string v = c.value;
    ini_.Value(v);
    EXPECT_FALSE(ini_.Success());
    EXPECT_EQ(ReadAll(file()), "[Project]\r\nK=old\r\n") << "the file is left alone";
  }
  ini_.Section("Project");
  // The 16 bytes are three NUL-ended lines, 4 + 7 + 4, and one closing NUL. The bad middle line
  // refuses the whole assignment, including "a=1" before it.
  ini_.INISection(std::string("a=1\0[Evil]\0b=2\0", 16));
  EXPECT_FALSE(ini_.Success()) << "a heading inside a section's content";
  EXPECT_EQ(ReadAll(file()), "[Project]\r\nK=old\r\n");

  // What may be written does come back.
  const std::vector<Case> fine = {{"", "Project", "a;b", "x=y;z"}, {"", "[Sect", "K[1]", "[v]"}, {"", "Project", "K", ""}};
  // Position decides here. ";" and "[" are barred at the start of a key but not inside it, a value
  // may hold "=" because the first one splits the line, and a heading may contain "[" because it
  // ends at "]".
  for (const Case& c : fine) {
    ini_.Section(c.section);
    ini_.Key(c.key);
    std::string v = c.value;
    ini_.Value(v);
    EXPECT_TRUE(ini_.Success()) << c.section << "/" << c.key;
    EXPECT_EQ(Read(c.section, c.key), c.value);
  }
}

TEST(CLngDefaultTest, Conversions) {
  // Halves round to the even neighbour, so "2.5" gives 2 and "3.5" gives 4. "&H" marks hexadecimal
  // and "&O" octal: "&H1F" is 31, "&O17" is 15. The whole text has to be a number that fits 32
  // bits, or the default is returned.
  struct Case {
    const char* text;
    std::int32_t expected;
  } cases[] = {
      {"42", 42},         {" -7 ", -7},        {"+3", 3},          {"2.5", 2},
      {"3.5", 4},         {"-2.5", -2},        {"1e3", 1000},      {"&H1F", 31},
      {"&O17", 15},       {"FAIL", 99},        {"", 99},           {"12abc", 99},
      {"2147483647", 2147483647},              {"2147483648", 99}, {"-2147483648", -2147483647 - 1},
      {"&HZZ", 99},       {"nan", 99},         {"inf", 99},
  };
  for (const Case& c : cases) EXPECT_EQ(cInifile::CLngDefault(c.text, 99), c.expected) << c.text;
  // Without a second argument the default is 0.
  EXPECT_EQ(cInifile::CLngDefault("x"), 0);
}

// ---- Window positions -----------------------------------------------------------

class FakeForm : public IFormPosition {
 public:
  // The tests use state 0 for a normal window, 1 for a minimised one and 2 for a maximised one.
  FakeForm(std::int32_t l, std::int32_t t, std::int32_t w, std::int32_t h, int state = 0)
      : left(l), top(t), width(w), height(h), state(state) {}
  std::int32_t Left() const override { return left; }
  std::int32_t Top() const override { return top; }
  std::int32_t Width() const override { return width; }
  std::int32_t Height() const override { return height; }
  int WindowState() const override { return state; }
  void SetWindowState(int s) override { state = s; }
  void Move(std::int32_t l, std::int32_t t, std::int32_t w, std::int32_t h) override {
    left = l, top = t, width = w, height = h;
    ++moves;
  }
  std::int32_t left, top, width, height;
  int state;
  int moves = 0;
};

TEST_F(IniTest, FormPositionRoundTrip) {
  ini_.Section("Window");
  // Saving and loading go through several keys of the section, and must leave the caller's key
  // selected afterwards.
  ini_.Key("kept");
  FakeForm saved(1500, 900, 6000, 4500);
  ini_.SaveFormPosition(saved);
  EXPECT_EQ(ini_.Key(), "kept");
  EXPECT_EQ(ReadAll(file()), "[Window]\r\nMaximised=0\r\nLeft=1500\r\nTop=900\r\nWidth=6000\r\nHeight=4500\r\n");
  FakeForm loaded(0, 0, 100, 100);
  ini_.LoadFormPosition(loaded);
  EXPECT_EQ(loaded.left, 1500);
  EXPECT_EQ(loaded.top, 900);
  EXPECT_EQ(loaded.width, 6000);
  EXPECT_EQ(loaded.height, 4500);
  EXPECT_EQ(loaded.state, 0);
  EXPECT_EQ(ini_.Key(), "kept");
  // The default is back to empty too, so later reads of missing keys are not affected.
  EXPECT_EQ(ini_.Default(), "");

  // The 0, 0, 1, 1 place of this form must not replace the stored 1500, 900, 6000, 4500. Only the
  // maximised state is taken over.
  FakeForm maximised(0, 0, 1, 1, 2);
  ini_.SaveFormPosition(maximised);
  ini_.LoadFormPosition(loaded);
  EXPECT_EQ(loaded.state, 2);
  EXPECT_EQ(loaded.left, 1500) << "a maximised window keeps its last normal place";

  FakeForm minimised(0, 0, 1, 1, 1);
  std::string before = ReadAll(file());
  ini_.SaveFormPosition(minimised);
  EXPECT_EQ(ReadAll(file()), before) << "nothing is written for a minimised window";
}

TEST_F(IniTest, LoadFormPositionKeepsTheWindowOnTheScreen) {
  // The margin applies on both sides, so a window is at most 15360 - 120 = 15240 wide and 11520 -
  // 120 = 11400 high.
  ScreenMetrics screen;  // 1024 x 768 pixels at 15 twips: 15360 x 11520, margin 60
  struct Case {
    const char* name;
    const char* stored;  // section content, or "" for nothing stored
    FakeForm form;
    std::int32_t left, top, width, height;
  };
  // Size is settled before place. Width 1000 is raised to 3000, and Left 14000 with width 6000
  // moves back to 15360 - 60 - 6000 = 9300. In the last case "x" and "wide" fall back to the
  // form's 900 and 5000, but 1e9 is a number and is cut to 11400, which leaves 60 as the one Top
  // that fits.
  const std::vector<Case> cases = {
      {"nothing stored, well placed", "", {1500, 1500, 6000, 4000}, 1500, 1500, 6000, 4000},
      {"nothing stored, too close to the edge", "", {0, 30, 6000, 4000}, 60, 60, 6000, 4000},
      {"small width raised to the minimum", "Left=600\r\nTop=600\r\nWidth=1000\r\nHeight=4000", {0, 0, 1, 1},
       600, 600, 3000, 4000},
      {"off the right and bottom", "Left=14000\r\nTop=11000\r\nWidth=6000\r\nHeight=4000", {0, 0, 1, 1},
       15360 - 60 - 6000, 11520 - 60 - 4000, 6000, 4000},
      {"wider than the screen", "Left=100\r\nTop=100\r\nWidth=20000\r\nHeight=4000", {0, 0, 1, 1}, 60, 100,
       15360 - 120, 4000},
      {"not numbers", "Left=x\r\nTop=\r\nWidth=wide\r\nHeight=1e9", {900, 900, 5000, 5000}, 900, 60, 5000,
       11520 - 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the cases with nothing stored would find the values of an earlier run.
    fs::remove(file());
    if (*c.stored) WriteFile(std::string("[Window]\r\n") + c.stored + "\r\n");
    ini_.Section("Window");
    // Loading moves the form, so it works on a copy of the constant case.
    FakeForm form = c.form;
    ini_.LoadFormPosition(form, screen);
    EXPECT_EQ(form.left, c.left);
    EXPECT_EQ(form.top, c.top);
    EXPECT_EQ(form.width, c.width);
    EXPECT_EQ(form.height, c.height);
  }
}

TEST(IniTextTest, KeepsLinesItDoesNotUnderstand) {
  // "[broken" has no closing bracket but still counts as a heading. The other odd lines belong to
  // no key, yet they survive the edit below, where LF line ends become CRLF.
  IniText t("garbage line\n[broken\n=no key\n[S]\nk=v\n");
  EXPECT_THAT(t.SectionNames(), ElementsAre("broken", "S"));
  EXPECT_EQ(t.Get("S", "k"), "v");
  t.Set("S", "k", "w");
  EXPECT_EQ(t.Text(), "garbage line\r\n[broken\r\n=no key\r\n[S]\r\nk=w\r\n");
}

}  // namespace
}  // namespace tsy
