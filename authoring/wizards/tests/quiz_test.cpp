// The quiz command: the package read (hostile packages included), the
// wizard's flow, header, checks and edit prefill, the quiz slide and its tags
// read back from the saved .pptx, and the start page's choices with the quiz
// product started by its argument vector.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include "authoring/core/file_helpers.h"
#include "authoring/wizards/quiz_entry.h"
#include "authoring/wizards/quiz_insertion.h"
#include "authoring/wizards/quiz_package.h"
#include "authoring/wizards/quiz_wizard.h"
#include "authoring/wizards/tests/wizard_world.h"
#include "platform/process/fake_process.h"
#include "platform/registry/registry.h"

namespace authoring::wizards::testing {
namespace {

using plx::MessageResult;
using plx::PromptAnswer;
using Tags = std::vector<std::pair<std::string, std::string>>;

// One archive member for WriteZip. The struct owns its bytes, and WriteZip hands libzip pointers
// into them, so the entries have to stay alive until the archive is closed. With link set, data
// holds the path pointed to, not file contents.
struct ZipEntry {
  std::string name;
  std::string data;
  bool link = false;  // a symbolic link whose target is data
};

// A zip archive of the entries, written with libzip.
void WriteZip(const fs::path& file, const std::vector<ZipEntry>& entries) {
  // libzip creates the archive file but not the folders above it.
  fs::create_directories(file.parent_path());
  int error = 0;
  // ZIP_TRUNCATE drops whatever an existing archive of that path held, so the result contains just
  // these entries.
  zip_t* za = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(za, nullptr);
  for (const auto& e : entries) {
    // The last argument, 0, leaves the buffer with the caller: libzip neither copies nor frees it
    // and reads it when the archive is closed. That is why entries is taken by reference and
    // iterated by reference; a per-iteration copy would be gone by then.
    zip_source_t* src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
    const zip_int64_t index = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
    // A failing ASSERT returns from this helper alone. The calling test runs on, with the failure
    // recorded.
    ASSERT_GE(index, 0) << e.name;
    // Zip keeps a Unix mode in the upper 16 bits of the external attributes, hence the shift.
    // S_IFLNK there is what makes an unpacker see a symbolic link instead of a plain file.
    if (e.link)
      zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
  }
  // The archive is written here; the calls above just queue the entries.
  ASSERT_EQ(zip_close(za), 0);
}

// An examora.xml as the quiz product publishes it.
std::string QuizXml(const std::string& title, const std::string& pass, const std::string& fail) {
  // The pass and fail arguments begin right after "actiontype=", so each has to supply the quoted
  // type and the closing ">" of the tag itself. With kCloseAction the fail side becomes <fail
  // actiontype="close"></fail>. The title goes in unescaped, so a caller wanting "&" passes
  // "&amp;".
  return "<?xml version=\"1.0\"?>\r\n<questestinterop>\r\n<assessment title=\"" + title +
         "\" ident=\"A1001\">\r\n<pass actiontype=" + pass + "</pass>\r\n<fail actiontype=" + fail +
         "</fail>\r\n</assessment>\r\n</questestinterop>\r\n";
}
// The address holds a blank on purpose of the checks below: they expect it back unchanged, neither
// cut at the blank nor percent-encoded.
const std::string kUrlAction = "\"url\"><![CDATA[http://pass.example/well done]]>";
const std::string kCloseAction = "\"close\">";

// Letters that deflate poorly, so a big entry stays within the ratio bound.
std::string Noise(std::size_t n) {
  // The seed is fixed, so each run builds the same archive. With 26 letters spread about evenly a
  // character carries some 4.7 bits, so deflate can save well under half.
  std::string out(n, 'a');
  std::uint32_t x = 12345;
  for (auto& c : out) {
    // Unsigned 32-bit arithmetic wraps, which is the modulus this generator relies on. The letter
    // comes from the upper 16 bits because the low bits of such a generator repeat after short
    // periods.
    x = x * 1103515245 + 12345;
    c = static_cast<char>('a' + (x >> 16) % 26);
  }
  return out;
}

// Each row is written as a real archive and read back through ReadQuizPackage. The rows separate
// "read but empty" from "not read": an examora.xml without the expected markers still counts as
// read, with an empty title and no addresses, while an absent, misnamed, linked or oversized entry
// does not.
TEST(QuizPackage, ReadsTheTitleAndActionsWhereverTheEntryLies) {
  WizardWorld w;
  // What one archive should yield. For pass and fail, nullopt means that side reports no address,
  // which differs from an empty address.
  struct Case {
    const char* name;
    std::vector<ZipEntry> entries;
    bool read;
    std::string title;
    std::optional<std::string> pass, fail;
  };
  // Carries a named and a numeric reference, so the expected "Q&A of week 1" shows that both kinds
  // are decoded: &amp; gives "&" and &#49; gives "1".
  const std::string good = QuizXml("Q&amp;A of week &#49;", kUrlAction, kCloseAction);
  // Some rows hold finer rules. With URLs on both sides just the pass address is expected. A
  // lower-case "<![cdata[" is accepted. The lone byte E9 is not valid UTF-8 and is expected to
  // come back as é, bytes C3 A9. The oversized entry exceeds the bound by the length of its XML
  // and compresses poorly, so size decides there; the bomb is 40 MiB of blanks, which deflate
  // shrinks enormously.
  const Case cases[] = {
      {"at the root",
       {{"assessment.swf", "FWS"}, {"examora.xml", good}},
       true,
       "Q&A of week 1",
       "http://pass.example/well done",
       std::nullopt},
      {"in a sub-folder",
       {{"quiz/data/examora.xml", good}},
       true,
       "Q&A of week 1",
       "http://pass.example/well done",
       std::nullopt},
      {"both sides URLs",
       {{"examora.xml", QuizXml("T", kUrlAction, "\"URL\"><![cdata[x.example/f]]>")}},
       true,
       "T",
       "http://pass.example/well done",
       std::nullopt},
      {"fail side url",
       {{"examora.xml", QuizXml("T", kCloseAction, "\"url\"><![cdata[x.example/f]]>")}},
       true,
       "T",
       std::nullopt,
       "x.example/f"},
      {"no markers", {{"examora.xml", "<quiz/>"}}, true, "", std::nullopt, std::nullopt},
      {"not UTF-8",
       {{"examora.xml", QuizXml("Qualit\xE9", kCloseAction, kCloseAction)}},
       true,
       "Qualit\xC3\xA9",
       std::nullopt,
       std::nullopt},
      {"name in another case", {{"Examora.XML", good}}, false, "", std::nullopt, std::nullopt},
      {"missing entry", {{"assessment.swf", "FWS"}}, false, "", std::nullopt, std::nullopt},
      {"a link in its place",
       {{"examora.xml", "/etc/passwd", true}},
       false,
       "",
       std::nullopt,
       std::nullopt},
      // Only the entry's name counts: it lands in the reader's own folder.
      {"climbing out",
       {{"../examora.xml", good}},
       true,
       "Q&A of week 1",
       "http://pass.example/well done",
       std::nullopt},
      {"over the size bound",
       {{"examora.xml", QuizXml("Big", kCloseAction, kCloseAction) + Noise(kMaxQuizXmlBytes)}},
       false,
       "",
       std::nullopt,
       std::nullopt},
      {"a bomb",
       {{"examora.xml", std::string(40u << 20, ' ')}},
       false,
       "",
       std::nullopt,
       std::nullopt},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A numbered folder for each row keeps the archives apart and puts each package one level
    // below the root, which the check on stray files at the end of the loop needs.
    const fs::path package = w.Root() / ("p" + std::to_string(++n)) / "quiz.exz";
    WriteZip(package, c.entries);
    const QuizPackageInfo info = ReadQuizPackage(package);
    EXPECT_EQ(info.read, c.read);
    EXPECT_EQ(info.title, c.title);
    EXPECT_EQ(info.passUrl, c.pass);
    EXPECT_EQ(info.failUrl, c.fail);
    // For a package in p10, the entry "../examora.xml" unpacked beside it would land in the
    // world's root. Finding no file there shows that the entry's path was not followed.
    EXPECT_FALSE(fs::exists(package.parent_path().parent_path() / "examora.xml"));
  }
  // Two entries of that name: one of them is read, whole.
  const fs::path two = w.Root() / "two" / "quiz.exz";
  WriteZip(two, {{"a/examora.xml", QuizXml("First", kCloseAction, kCloseAction)},
                 {"b/examora.xml", QuizXml("Second", kCloseAction, kCloseAction)}});
  const QuizPackageInfo info = ReadQuizPackage(two);
  EXPECT_TRUE(info.read);
  // Either entry may win, but a title mixed from both, or an empty one, fails.
  EXPECT_TRUE(info.title == "First" || info.title == "Second") << info.title;
  // Not a zip, a folder, a missing file.
  WriteBytes(w.Root() / "plain.exz", "PK but no archive");
  fs::create_directories(w.Root() / "folder.exz");
  for (const char* bad : {"plain.exz", "folder.exz", "missing.exz"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ReadQuizPackage(w.Root() / bad).read);
  }
}

// Decoding makes a single pass, so text produced by one reference is not decoded again:
// "&amp;amp;" ends as "&amp;", not "&". What cannot be decoded stays as typed: an unknown name, a
// number without its semicolon, zero, a surrogate such as D800, a value above 10FFFF, and a number
// too long for 64 bits.
TEST(QuizPackage, ReferencesAreDecodedOnce) {
  const std::pair<const char*, const char*> cases[] = {
      {"Q&amp;A", "Q&A"},
      {"Q&amp;amp;A", "Q&amp;A"},
      {"&lt;b&gt; &quot;x&apos;", "<b> \"x'"},
      {"caf&#233;", "caf\xC3\xA9"},
      {"caf&#xE9;", "caf\xC3\xA9"},
      {"&#x1F600;", "\xF0\x9F\x98\x80"},
      {"a & b", "a & b"},
      {"&bogus; &#65", "&bogus; &#65"},
      {"&#0; &#xD800; &#x110000;", "&#0; &#xD800; &#x110000;"},
      {"&#99999999999999999999;", "&#99999999999999999999;"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(DecodeCharacterReferences(in), out) << in;
}

TEST(QuizInsertion, UrlsAreNormalisedOnce) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "http://"},
      {"  ", "http://"},
      {"www.example.com/x", "http://www.example.com/x"},
      {" HTTP://Example.com ", "HTTP://Example.com"},
      {"https://secure.example", "https://secure.example"},
      {"javascript:alert('http://x')", "http://javascript:alert('http://x')"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(NormalizeQuizUrl(in), out) << in;
}

// ---- The wizard ---------------------------------------------------------------------

TEST(QuizWizard, FlowAndHeaderOfANewQuiz) {
  WizardWorld w;
  w.Deck(3);
  const fs::path package = w.Root() / "quizzes" / "week.exz";
  WriteZip(package,
           {{"examora.xml", QuizXml("Week", kUrlAction, kCloseAction)}, {"assessment.swf", "FWS"}});
  QuizWizardModel m(w.Services());
  // The list has four fixed entries followed by one for each slide, so three slides give seven.
  // Slide n therefore sits at index 3 + n, and index 4 is slide 1.
  ASSERT_EQ(m.ActionEntries().size(), 7u);
  EXPECT_EQ(m.ActionEntries()[4], "Goes to 1. Slide 1");
  // What the frame shows on one page. The last page is not counted in the steps: page 5 reads
  // "FINISH" and the others count up to 4.
  struct Step {
    int page;
    std::string steps, next;
    bool back;
  };
  const Step steps[] = {{1, "1 of 4", "&Next >", false},
                        {2, "2 of 4", "&Next >", true},
                        {3, "3 of 4", "&Next >", true},
                        {4, "4 of 4", "&Next >", true},
                        {5, "FINISH", "Finish", true}};
  // The added blanks are there for the later check that the stored path equals the bare one.
  m.SetPackage("  " + package.string() + "  ");
  for (const auto& s : steps) {
    SCOPED_TRACE(s.page);
    EXPECT_EQ(m.Frame().CurrentPage(), s.page);
    EXPECT_EQ(m.Frame().Header().title, "Insert Examora Quiz Wizard");
    EXPECT_EQ(m.Frame().Header().steps, s.steps);
    EXPECT_EQ(m.Frame().NextCaption(), s.next);
    EXPECT_EQ(m.Frame().BackEnabled(), s.back);
    // Page 5 is left alone because Next there would finish the wizard and insert the slide, and
    // the checks below still need the wizard open.
    if (s.page < 5) {
      EXPECT_EQ(m.Next(), NextStep::kMoved);
    }
  }
  // Nothing is inserted before Finish: the last page says what Finish does.
  EXPECT_EQ(m.Frame().Header().instructions, "Click Finish to insert the Tessaly Examora quiz.");
  EXPECT_EQ(m.Choice().package, package.string());  // trimmed
  EXPECT_EQ(m.QuizTitle(), "Week");
  // These choices were not made by the test; they come from the package. Its pass side has a url
  // action, so the URL action and address are filled in, while the close action on the fail side
  // gives action 0 and a disabled address field.
  EXPECT_EQ(m.Choice().passAction, kQuizActionUrl);
  EXPECT_TRUE(m.PassUrlEnabled());
  EXPECT_EQ(m.Choice().passUrl, "http://pass.example/well done");
  EXPECT_EQ(m.Choice().failAction, 0);
  EXPECT_FALSE(m.FailUrlEnabled());
  m.Back();
  EXPECT_EQ(m.Frame().CurrentPage(), 4);
  EXPECT_EQ(m.Frame().NextCaption(), "&Next >");
  for (int i = 0; i < 3; ++i) m.Back();
  EXPECT_EQ(m.Frame().CurrentPage(), 1);
  EXPECT_FALSE(m.Frame().BackEnabled());
  EXPECT_TRUE(w.Messages().empty());
}

// Walks the wizard into each refusal, collecting the messages expected on the way, and compares
// the whole list at the end. A missing, extra or reordered message therefore fails, as well as a
// wrong one.
TEST(QuizWizard, PageChecksRefuseWhatCannotWork) {
  WizardWorld w;
  w.Deck(2);
  QuizWizardModel m(w.Services());
  for (const char* blank : {"", "   "}) {
    m.SetPackage(blank);
    EXPECT_EQ(m.Next(), NextStep::kStayed);
    EXPECT_EQ(m.Focus(), "packageEdit");
  }
  // A package the publish could not show (none there, no zip, no quiz movie)
  // is refused with its path; one with its movie moves on.
  const fs::path noMovie = w.Root() / "nomovie.exz";
  // The movie lies in a sub-folder here, which is not enough: assessment.swf has to be at the
  // archive's root, whereas examora.xml is found at any depth.
  WriteZip(noMovie, {{"examora.xml", QuizXml("Week", kUrlAction, kCloseAction)},
                     {"media/assessment.swf", "FWS"}});
  WriteBytes(w.Root() / "plain.exz", "PK but no archive");
  std::vector<std::string> refused;
  for (const fs::path& bad : {w.Root() / "nowhere.exz", w.Root() / "plain.exz", noMovie}) {
    m.SetPackage(bad.string());
    EXPECT_EQ(m.Next(), NextStep::kStayed) << bad;
    EXPECT_EQ(m.Focus(), "packageEdit");
    refused.push_back("The file " + bad.string() + std::string(kNoQuizMovieMessage));
  }
  const fs::path good = w.Root() / "good.exz";
  // The reverse case: a movie without examora.xml passes the check, and the title just stays
  // empty.
  WriteZip(good, {{"assessment.swf", "FWS"}});
  m.SetPackage(good.string());
  EXPECT_EQ(m.Next(), NextStep::kMoved);
  EXPECT_EQ(m.QuizTitle(), "") << "no examora.xml: nothing read";
  struct Case {
    const char* url;
    bool accepted;
  };
  const Case cases[] = {{"", false},          {"   ", false},      {"http://", false},
                        {" HTTP:// ", false}, {"h ttp://", false}, {"example.com", true},
                        {"http://x", true}};
  // Each row starts and must end on page 2, checking the pass address there and the fail address
  // on page 3. The number of Back calls depends on whether Next moved.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    m.ChoosePassAction(kQuizActionUrl);
    m.SetPassUrl(c.url);
    EXPECT_EQ(m.Next() == NextStep::kMoved, c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(m.Focus(), "passUrlEdit");
    }
    // An accepted address moved the wizard to page 3, so it steps back; after a refusal it is
    // still on page 2.
    if (c.accepted) m.Back();
    // Any other action takes any text.
    m.ChoosePassAction(2);
    EXPECT_FALSE(m.PassUrlEnabled());
    EXPECT_EQ(m.Next(), NextStep::kMoved);
    m.ChooseFailAction(kQuizActionUrl);
    m.SetFailUrl(c.url);
    EXPECT_EQ(m.Next() == NextStep::kMoved, c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(m.Focus(), "failUrlEdit");
    }
    // From page 4 after an accepted address this leads to page 3 and the next Back to page 2.
    // After a refusal the wizard stayed on page 3, so one Back is enough.
    m.Back();
    if (c.accepted) m.Back();
    ASSERT_EQ(m.Frame().CurrentPage(), 2);
  }
  std::vector<std::string> expected;
  for (int i = 0; i < 2; ++i) expected.push_back(std::string(kNoPackageMessage));
  expected.insert(expected.end(), refused.begin(), refused.end());
  // Five of the seven addresses are refused, each once on the pass side and once on the fail side,
  // which makes ten.
  for (int i = 0; i < 10; ++i) expected.push_back(std::string(kNoUrlMessage));
  EXPECT_EQ(w.Messages(), expected);
  // Four fixed entries and two slides give indexes 0 to 5, so 6 is the first value past the end.
  // The pass action keeps the 2 set in the last round of the loop.
  EXPECT_EQ(m.ActionEntries().size(), 6u);
  m.ChoosePassAction(6);  // beyond the list: unchanged
  EXPECT_EQ(m.Choice().passAction, 2);
}

// A quiz slide inserted through the wizard after the slide in view.
ppt::SlidePtr InsertThroughWizard(WizardWorld& w, const fs::path& package,
                                  const std::function<void(QuizWizardModel&)>& choose = {}) {
  // The package needs assessment.swf at its root and the choices need addresses the checks accept,
  // because the loop below runs until page 5 is reached.
  QuizWizardModel m(w.Services());
  m.SetPackage(package.string());
  m.Next();
  // Runs on page 2, after the package has filled in its own actions, so what the callback sets
  // replaces those values.
  if (choose) choose(m);
  while (m.Frame().CurrentPage() < 5) EXPECT_EQ(m.Next(), NextStep::kMoved);
  EXPECT_EQ(m.Next(), NextStep::kFinished);
  return m.QuizSlide();
}

// Opens the wizard for editing on a slide with hand-set tags and checks the choices it derives,
// including from tags that are missing, not numeric or out of range.
TEST(QuizWizard, EditPrefillFromTheSlidesTags) {
  struct Case {
    const char* name;
    Tags tags;
    int trap, pass, fail, advance;
    std::string passUrl;
  };
  // Blanks around a number are ignored and other text counts as 0. Negative values become 0, and
  // so does a trap of 9, but an action beyond the list becomes 3. A slide id outranks the stored
  // index: action 4 with the id of slide 2 becomes 3 + 2 = 5. An id that matches no slide or is
  // not a number gives 3.
  const Case cases[] = {
      {"as written",
       {{"EXZ_TRAP", "1"},
        {"EXZ_PASS_ACTION", "1"},
        {"EXZ_PASS_ACTION_URL", "http://p"},
        {"EXZ_FAIL_ACTION", "2"},
        {"EXZ_ADVANCE_MODE", "2"}},
       1,
       1,
       2,
       2,
       "http://p"},
      {"missing", {}, 0, 0, 0, 0, ""},
      {"words and blanks",
       {{"EXZ_TRAP", "yes"},
        {"EXZ_PASS_ACTION", " 3 "},
        {"EXZ_FAIL_ACTION", "abc"},
        {"EXZ_ADVANCE_MODE", " 1 "}},
       0,
       3,
       0,
       1,
       ""},
      {"out of the lists",
       {{"EXZ_TRAP", "9"},
        {"EXZ_PASS_ACTION", "-1"},
        {"EXZ_FAIL_ACTION", "1e40"},
        {"EXZ_ADVANCE_MODE", "-1"}},
       0,
       0,
       3,
       0,
       ""},
      {"slide by id",
       {{"EXZ_PASS_ACTION", "4"},
        {"EXZ_PASS_ACTION_SLIDEID", "SECOND"},
        {"EXZ_FAIL_ACTION", "5"},
        {"EXZ_FAIL_ACTION_SLIDEID", "99999"}},
       0,
       5,
       3,
       0,
       ""},
      {"id not a number",
       {{"EXZ_PASS_ACTION", "5"}, {"EXZ_PASS_ACTION_SLIDEID", "1e40"}},
       0,
       3,
       0,
       0,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new deck for each row, so tags set by one row cannot show up in the next.
    WizardWorld w;
    w.Deck(3);
    ppt::Slide& quiz = w.SlideAt(3);
    SetTag(quiz, "EXZ_URL", "/quizzes/week.exz");
    for (auto [tag, value] : c.tags) {
      // The id exists only once the deck is built, so the table holds the word SECOND and it is
      // replaced here. The loop variable is a copy, which leaves the table as it was.
      if (value == "SECOND") value = std::to_string(w.SlideAt(2).SlideID());
      SetTag(quiz, tag, value);
    }
    w.Show(3);
    QuizWizardModel m(w.Services(true));
    // Editing begins on page 2 with Back disabled, since the package page is skipped; the step
    // count drops from 4 to 3 accordingly.
    EXPECT_EQ(m.Frame().CurrentPage(), 2);
    EXPECT_FALSE(m.Frame().BackEnabled());
    EXPECT_EQ(m.Frame().Header().steps, "1 of 3");
    EXPECT_EQ(m.Choice().package, "/quizzes/week.exz");
    EXPECT_EQ(m.Choice().trap, c.trap);
    EXPECT_EQ(m.Choice().passAction, c.pass);
    EXPECT_EQ(m.Choice().failAction, c.fail);
    EXPECT_EQ(m.Choice().advanceMode, c.advance);
    EXPECT_EQ(m.Choice().passUrl, c.passUrl);
    // When editing, the model already holds the slide in view before Finish; no new slide is made
    // for it.
    EXPECT_EQ(m.QuizSlide().get(), &quiz);
  }
}

// ---- The quiz slide, read back from the saved file ------------------------------------

TEST(QuizInsertion, QuizSlideAfterTheSlideInViewReadBackFromTheFile) {
  WizardWorld w;
  w.Deck(3);
  // The second dot checks that the copy in the project folder keeps the full name.
  const fs::path package = w.Root() / "quizzes" / "week.two.exz";
  WriteZip(package, {{"examora.xml", QuizXml("Q&amp;A", kUrlAction, kCloseAction)},
                     {"assessment.swf", "FWS"}});
  w.Show(2);
  // Taken before the insertion, because the fail action below points at slide 1 and the tag is
  // expected to store that slide's id next to its list index.
  const std::int32_t firstId = w.SlideAt(1).SlideID();
  const auto before = plx::RunTempDir();
  auto slide = InsertThroughWizard(w, package, [](QuizWizardModel& m) {
    m.ChooseFailAction(4);  // "Goes to 1. …"
    m.SetFailUrl("  elsewhere.example ");
  });
  ASSERT_NE(slide, nullptr);
  EXPECT_EQ(slide->SlideIndex(), 3);
  EXPECT_EQ(w.app->ActiveWindow()->View().Slide(), slide) << "the new quiz slide is in view";
  const std::int32_t id = slide->SlideID();

  // The checks from here on use the reopened file, so they cover what was saved and not just what
  // is in memory.
  auto reread = w.SavedAndReread();
  ASSERT_EQ(reread->Slides().Count(), 4);
  ppt::Slide& quiz = *reread->Slides().Item(3);
  // Compared as a list, so the order of the tags counts too. The pass side has no SLIDEID tag
  // because it goes to an address. The fail address is stored trimmed and prefixed even though the
  // fail action is a slide.
  const Tags expected = {{"EXZ_FAIL_ACTION_SLIDEID", std::to_string(firstId)},
                         {"EXZ_URL", package.string()},
                         {"OVERRIDE_EX", "YES"},
                         {"TSY_PLAYER", "YES"},
                         {"EXZ_TRAP", "0"},
                         {"EXZ_PASS_ACTION", "1"},
                         {"EXZ_PASS_ACTION_URL", "http://pass.example/well done"},
                         {"EXZ_FAIL_ACTION", "4"},
                         {"EXZ_FAIL_ACTION_URL", "http://elsewhere.example"},
                         {"INTERACTION_ID", std::to_string(id)},
                         {"EXZ_ADVANCE_MODE", "0"},
                         {"TESSALY_SLIDE_PAUSE", "1"}};
  EXPECT_EQ(quiz.Tags().items(), expected);
  EXPECT_EQ(quiz.SlideID(), id);
  EXPECT_FALSE(quiz.FollowMasterBackground);
  EXPECT_FALSE(quiz.DisplayMasterShapes);
  EXPECT_EQ(quiz.Background().Type, ppt::msoFillPicture);
  const ppt::Image& picture = quiz.Background().picture.image();
  // A slide 720 points wide at 72 points to the inch is 10 inches, and 10 x 96 = 960 pixels.
  EXPECT_EQ(picture.width, 960);  // the slide at 96 dpi
  // The placeholder picture is the background, so the one shape left is the title. It is hidden
  // but still carries the text that GetSlideNavTitle returns.
  ASSERT_EQ(quiz.Shapes().Count(), 1);
  ppt::ShapePtr title = quiz.Shapes().Item(1);
  EXPECT_EQ(title->Type(), ppt::msoPlaceholder);
  EXPECT_FALSE(title->Visible());
  EXPECT_EQ(title->TextFrame()->TextRange().Text(), "Q&A");
  EXPECT_EQ(GetSlideNavTitle(quiz), "Q&A");
  // The package's copy in the project folder; no picture left behind.
  EXPECT_TRUE(fs::is_regular_file(w.ProjectFolder() / "week.two.exz"));
  for (const auto& e : fs::directory_iterator(before))
    EXPECT_FALSE(e.path().filename().string().starts_with("quiz")) << e.path();
}

// Two different packages of one file name keep a copy each in the project
// folder; the second is named in EXZ_COPY.
TEST(QuizInsertion, TwoPackagesOfOneNameKeepACopyEach) {
  WizardWorld w;
  w.Deck(2);
  const fs::path a = w.Root() / "a" / "week.exz", b = w.Root() / "b" / "week.exz";
  // The movie bytes differ between the two archives, so the copies can be told apart by content
  // and not just by name.
  WriteZip(a, {{"examora.xml", QuizXml("First", kCloseAction, kCloseAction)},
               {"assessment.swf", "FWS first"}});
  WriteZip(b, {{"examora.xml", QuizXml("Second", kCloseAction, kCloseAction)},
               {"assessment.swf", "FWS second"}});
  auto first = InsertThroughWizard(w, a);
  auto second = InsertThroughWizard(w, b);
  ASSERT_TRUE(first && second);
  // The first package kept its own file name, so no EXZ_COPY tag is expected; just the renamed
  // copy needs one.
  EXPECT_EQ(GetTag(*first, "EXZ_COPY"), "");
  EXPECT_EQ(GetTag(*second, "EXZ_COPY"), "week-2.exz");
  EXPECT_EQ(plx::ReadFileBytes(w.ProjectFolder() / "week.exz"), plx::ReadFileBytes(a));
  EXPECT_EQ(plx::ReadFileBytes(w.ProjectFolder() / "week-2.exz"), plx::ReadFileBytes(b));
}

TEST(QuizInsertion, WithoutASlideInViewTheQuizComesLast) {
  WizardWorld w;
  w.Deck(2);
  const fs::path package = w.Root() / "q.exz";
  WriteZip(package, {{"examora.xml", QuizXml("Last", kCloseAction, kCloseAction)},
                     {"assessment.swf", "FWS"}});
  w.app->ActiveWindow()->SetViewType(ppt::ppViewSlideMaster);  // a master in view
  auto slide = InsertThroughWizard(w, package);
  ASSERT_NE(slide, nullptr);
  EXPECT_EQ(slide->SlideIndex(), 3);
  EXPECT_EQ(w.app->ActiveWindow()->View().Slide(), slide) << "the new quiz slide is in view";
}

TEST(QuizInsertion, EditRebuildsTheSlideKeepingItsTitleAndTheCopysBytes) {
  WizardWorld w;
  w.Deck(3);
  const fs::path package = w.Root() / "q.exz";
  WriteZip(package, {{"examora.xml", QuizXml("Kept title", kCloseAction, kCloseAction)},
                     {"assessment.swf", "FWS"}});
  w.Show(1);
  auto slide = InsertThroughWizard(w, package);
  ASSERT_NE(slide, nullptr);
  // Finishing an edit rebuilds the slide's contents: this oval is expected to be gone afterwards,
  // leaving the title as the single shape.
  slide->Shapes().AddShape(ppt::msoShapeOval, 10, 10, 40, 40);  // the author's own shape
  // The package in the project folder is the one the slide names now.
  const fs::path copy = w.ProjectFolder() / "q.exz";
  const auto bytes = plx::ReadFileBytes(copy);
  ASSERT_TRUE(bytes);
  // The package to copy and its destination are now the same file. An edit that opened the
  // destination for writing first would empty its own source, which the byte comparison at the end
  // would show.
  SetTag(*slide, "EXZ_URL", copy.string());
  // The edit works on the slide in view, so the quiz has to be shown before the model is built.
  w.Show(slide->SlideIndex());
  QuizWizardModel m(w.Services(true));
  // The quiz went in after slide 1, so slide 2 is the quiz itself and the stored id is expected to
  // be its own.
  m.ChoosePassAction(5);  // "Goes to 2. …"
  m.ChooseTrap(1);
  while (m.Frame().CurrentPage() < 5) ASSERT_EQ(m.Next(), NextStep::kMoved);
  EXPECT_EQ(m.Next(), NextStep::kFinished);
  EXPECT_EQ(m.QuizSlide(), slide);
  auto reread = w.SavedAndReread();
  ppt::Slide& quiz = *reread->Slides().Item(2);
  ASSERT_EQ(quiz.Shapes().Count(), 1);
  EXPECT_EQ(quiz.Shapes().Item(1)->TextFrame()->TextRange().Text(), "Kept title");
  EXPECT_EQ(GetTag(quiz, "EXZ_PASS_ACTION"), "5");
  EXPECT_EQ(GetTag(quiz, "EXZ_PASS_ACTION_SLIDEID"), std::to_string(w.SlideAt(2).SlideID()));
  EXPECT_EQ(GetTag(quiz, "EXZ_TRAP"), "1");
  EXPECT_EQ(plx::ReadFileBytes(copy), bytes);
}

// ---- The start page and the quiz product ---------------------------------------------

class QuizEntry : public ::testing::Test {
 protected:
  // Code that asks for the default registry store gets this in-memory one during a test, so a
  // program registered on the machine has no influence. The former store is kept to be put back.
  void SetUp() override { previous_ = plx::SetDefaultRegistryStore(&registry_); }
  // Runs before the fixture's members are destroyed, so the default never points at a dead
  // registry_.
  void TearDown() override { plx::SetDefaultRegistryStore(previous_); }
  // Writes to the same key on each call, so a later command replaces the earlier one; the table of
  // commands below depends on that.
  void Register(const std::string& command) {
    plx::Registry(registry_).SetValue(plx::kHKeyClassesRoot, kQuizOpenCommandKey, "",
                                      plx::RegistryValue::Text(command));
  }
  plx::MemorySettingsStore registry_;
  plx::SettingsStore* previous_ = nullptr;
  // Records the requests and starts no real program, so tests can check the argument vectors.
  plx::FakeProcessRunner runner_;
  WizardWorld w_;
};

TEST_F(QuizEntry, ListsQuizSlidesAndEditsTheChosenOne) {
  w_.Deck(4);
  SetTag(w_.SlideAt(2), "EXZ_URL", "/a/week.exz");
  SetTag(w_.SlideAt(4), "EXZ_URL", "/b/week.exz");  // the same name, told apart by place
  QuizStartModel m(w_.Services());
  // Entries carry the package's file name and the slide's place counted from 1. Selected and
  // Select count from 0 within this list, so Select(1) below means the quiz on slide 4.
  EXPECT_EQ(m.Entries(), (std::vector<QuizSlideEntry>{{"week.exz", 2}, {"week.exz", 4}}));
  EXPECT_TRUE(m.EditOffered());
  EXPECT_EQ(m.Selected(), 0);
  EXPECT_EQ(m.Header(),
            SinglePageHeader("Insert Examora Quiz Wizard", std::string(kQuizStartInstructions)));
  m.Choose(QuizStartChoice::kInsert);
  EXPECT_FALSE(m.ListEnabled());
  m.Choose(QuizStartChoice::kEdit);
  EXPECT_TRUE(m.ListEnabled());
  m.Select(1);
  std::vector<bool> opened;
  // The callback gets true for an edit. By the time it runs the chosen slide must already be in
  // view, since that is where the edit wizard takes its slide from.
  EXPECT_TRUE(m.Accept(
      [&](bool edit) {
        opened.push_back(edit);
        EXPECT_EQ(ActiveSlide(*w_.app)->SlideIndex(), 4);
        return true;
      },
      runner_));
  EXPECT_EQ(opened, std::vector<bool>{true});
  EXPECT_TRUE(runner_.Calls().empty());
}

TEST_F(QuizEntry, WithoutQuizSlidesOnlyInsertAndCreateAreOffered) {
  w_.Deck(2);
  QuizStartModel m(w_.Services());
  EXPECT_FALSE(m.EditOffered());
  // With no quiz slide to edit this choice has no effect: the model stays on insert, and Accept
  // then calls the callback with false.
  m.Choose(QuizStartChoice::kEdit);
  EXPECT_EQ(m.Choice(), QuizStartChoice::kInsert);
  std::vector<bool> opened;
  EXPECT_TRUE(m.Accept(
      [&](bool edit) {
        opened.push_back(edit);
        return true;
      },
      runner_));
  EXPECT_EQ(opened, std::vector<bool>{false});
}

TEST_F(QuizEntry, CreateStartsTheRegisteredProgramByItsArgumentVector) {
  struct Case {
    const char* command;
    std::vector<std::string> argv;
  };
  // The quoted path stays one argument in spite of its blank, the "%1" placeholder is dropped
  // whether quoted or not, and other options are kept in order.
  const Case cases[] = {
      {"\"/opt/Examora Quiz/bin/examora\" \"%1\"", {"/opt/Examora Quiz/bin/examora"}},
      {"/opt/examora/examora -open %1", {"/opt/examora/examora", "-open"}},
      {"\"/opt/a b/examora\" --new", {"/opt/a b/examora", "--new"}},
  };
  w_.Deck(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    Register(c.command);
    // A new runner for each command, so the count of one call and the index 0 below refer to this
    // row.
    plx::FakeProcessRunner runner;
    QuizStartModel m(w_.Services());
    m.Choose(QuizStartChoice::kCreate);
    EXPECT_TRUE(m.Accept(
        [](bool) {
          ADD_FAILURE() << "no wizard";
          return false;
        },
        runner));
    ASSERT_EQ(runner.Calls().size(), 1u);
    EXPECT_TRUE(runner.Calls()[0].started);  // detached, nobody waits
    EXPECT_EQ(runner.Calls()[0].request.argv, c.argv);
  }
  EXPECT_TRUE(w_.Messages().empty());
  // A command that is nothing but the placeholder names no program, so the argument vector comes
  // back empty.
  EXPECT_TRUE(QuizProductCommand("\"%1\"").empty());
}

// Nothing is registered in this test, so creating a quiz ends in the question instead of a started
// program.
TEST_F(QuizEntry, WithoutTheProgramTheInformationPageIsOffered) {
  w_.Deck(1);
  struct Case {
    const char* setting;  // nullptr: the default
    MessageResult answer;
    std::vector<std::vector<std::string>> started;
  };
  // The default row has to come first: the settings live in the shared world, and a later row's
  // value would still be set. For the javascript and file addresses nothing is started even when
  // the answer is Yes.
  const Case cases[] = {
      {nullptr, MessageResult::Yes, {{"xdg-open", std::string(kQuizInfoUrlDefault)}}},
      {"https://quiz.example/about",
       MessageResult::Yes,
       {{"xdg-open", "https://quiz.example/about"}}},
      {"https://quiz.example/about", MessageResult::No, {}},
      {"javascript:alert(1)", MessageResult::Yes, {}},
      {"file:///etc/passwd", MessageResult::Yes, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "default");
    if (c.setting) w_.Set(kQuizInfoUrlSetting, c.setting);
    plx::FakeProcessRunner runner;
    // The answer has to be queued before the call, as CreateQuiz asks its question while it runs.
    w_.prompter.Queue(PromptAnswer::Button(c.answer));
    CreateQuiz(w_.Services(), runner);
    EXPECT_EQ(runner.CommandLines(), c.started);
    ASSERT_FALSE(w_.prompter.Questions().empty());
    // The prompter is shared by all rows and gathers their questions, so the last one is this
    // row's.
    EXPECT_EQ(w_.prompter.Questions().back().text, kQuizProductMissing);
  }
}

}  // namespace
}  // namespace authoring::wizards::testing
