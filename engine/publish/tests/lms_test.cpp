// LMS packages: the manifests are valid against the IMS and ADL schemas
// (libxml2, the schemas in fixtures/lms_schemas), list exactly the files of
// the package, carry the LMS tags escaped in UTF-8, and follow the completion
// rules of their standard; the completion rule the run-time script reads;
// the AICC course files as tables.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <regex>
#include <set>

#include "engine/publish/lms_package.h"
#include "engine/publish/tests/publish_world.h"
#include "platform/base/names.h"
#include "platform/base/textfile.h"

namespace tsy::publish_tests {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A file that cannot be read gives empty text, so a missing file fails the HasSubstr check that
// looks for its contents and nothing here throws.
std::string Read(const fs::path& file) { return plx::ReadTextFile(file).value_or(""); }

struct Lms {
  explicit Lms(pxLMSPublishType standard, std::vector<std::pair<std::string, std::string>> tags = {}) {
    // The deck comes first, since the tags are added to w.deck, and the tags come before Publish,
    // which reads them.
    w.Deck(2);
    for (const auto& [k, v] : tags) w.deck->Tags().Add(k, v);
    w.args.PublishType = pxPublishLMS;
    w.args.LMS = standard;
    outcome = w.Publish();
  }
  PublishWorld w;
  ConversionOutcome outcome;
};

// The href of every <file> of the manifest; empty when it is not well-formed.
std::optional<std::set<std::string>> ManifestFiles(const fs::path& manifest) {
  // Raw bytes, so that libxml2 decodes them by the manifest's own XML declaration; the null
  // encoding argument below leaves the choice to it.
  const std::string text = plx::ReadFileBytes(manifest).value_or("");
  // XML_PARSE_NONET keeps the parser from fetching anything over the network, and the other two
  // flags keep its messages off stderr. The caller learns of a malformed manifest from the nullopt
  // alone.
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "imsmanifest.xml",
                                nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return std::nullopt;
  // A set, so the order of the manifest does not matter and an href listed twice counts once. The
  // hrefs are kept as written, with no percent-decoding, so they have to match the file names
  // character for character.
  std::set<std::string> files;
  // An explicit stack in place of recursion. Elements are tested as children of the node taken
  // off, so the root itself is never taken for a file.
  std::vector<xmlNodePtr> stack{xmlDocGetRootElement(doc)};
  while (!stack.empty()) {
    xmlNodePtr n = stack.back();
    stack.pop_back();
    for (xmlNodePtr c = n->children; c; c = c->next) {
      if (c->type != XML_ELEMENT_NODE) continue;
      // libxml2 keeps the local name in c->name, apart from any namespace prefix, so the match
      // holds whichever prefix the manifest uses.
      if (xmlStrEqual(c->name, BAD_CAST "file")) {
        xmlChar* href = xmlGetProp(c, BAD_CAST "href");
        if (href) files.insert(reinterpret_cast<const char*>(href));
        // xmlGetProp returns a copy that the caller owns; the set already holds its own string by
        // now. A missing href is null, which xmlFree accepts.
        xmlFree(href);
      }
      stack.push_back(c);
    }
  }
  xmlFreeDoc(doc);
  return files;
}

// Paths are relative to root with forward slashes, the form the hrefs have. Directories are left
// out. The manifest is itself a regular file under root, so the comparison with ManifestFiles
// requires that it lists itself too.
std::set<std::string> PackageFiles(const fs::path& root) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out.insert(fs::relative(e.path(), root).generic_string());
  return out;
}

TEST(LmsPackage, ScormManifestsListExactlyThePackage) {
  for (auto standard : {pxLMSPublishSCORM, pxLMSPublishSCORM2004}) {
    // Each value is awkward in its own way: an ampersand, a space in an identifier, markup with
    // quotes, and the control character 1, which XML 1.0 cannot carry even as an escape. Were it
    // written out, ManifestFiles would return nullopt.
    Lms lms(standard, {{"LMS_COMPLETION_TITLE", "Sales & Marketing 2"},
                       {"LMS_COMPLETION_ID", "course one"},
                       {"LMS_COMPLETION_DESC", "<b>bold</b> \"quoted\" \x01"}});
    ASSERT_TRUE(lms.outcome.completed) << lms.outcome.failure;
    const fs::path out = lms.w.Output();
    const auto listed = ManifestFiles(out / "imsmanifest.xml");
    // Must stop the test here: the next comparison dereferences listed.
    ASSERT_TRUE(listed.has_value()) << Read(out / "imsmanifest.xml");
    EXPECT_EQ(*listed, PackageFiles(out));
    const std::string manifest = Read(out / "imsmanifest.xml");
    EXPECT_THAT(manifest, HasSubstr("<title>Sales &amp; Marketing 2</title>"));
    // The expected identifier is computed, not spelled out, because dropping the "&" adds a hash
    // to it. The organization's identifier is that text with "_ORG" after it.
    EXPECT_THAT(manifest,
                HasSubstr("identifier=\"" + ManifestIdentifier("Sales & Marketing 2") + "_ORG\""));
    // A space only becomes "_", which adds no hash, so this one can be written out.
    EXPECT_THAT(manifest, HasSubstr("identifier=\"course_one\""));
    EXPECT_THAT(manifest, HasSubstr("&lt;b&gt;bold&lt;/b&gt; &quot;quoted&quot;"));
    EXPECT_THAT(manifest, Not(HasSubstr("_LMS_")));
    // No keyword tag: no keyword element.
    EXPECT_THAT(manifest, Not(HasSubstr("keyword>")));
    const std::string word = standard == pxLMSPublishSCORM ? "\"SCORM\"" : "\"SCORM2004\"";
    EXPECT_THAT(Read(out / "lms/Configuration.js"), HasSubstr("var strLMSStandard = " + word));
  }
}

TEST(LmsPackage, CompletionByQuizScore) {
  {
    // The threshold is a percentage and the manifest wants a fraction: 80 becomes 0.8. The
    // duration reads as hours and minutes, so "01:30" becomes the ISO 8601 period PT1H30M.
    Lms lms(pxLMSPublishSCORM2004, {{"LMS_COMPLETION_METHOD", "QUIZ"},
                                    {"LMS_COMPLETION_THRESHOLD", "80"},
                                    {"LMS_COMPLETION_DURATION", "01:30"}});
    ASSERT_TRUE(lms.outcome.completed) << lms.outcome.failure;
    const std::string m = Read(lms.w.Output() / "imsmanifest.xml");
    EXPECT_THAT(m, HasSubstr("<imsss:minNormalizedMeasure>0.8</imsss:minNormalizedMeasure>"));
    EXPECT_THAT(m, HasSubstr("PT1H30M"));
  }
  {
    // With no completion tags there is no score to reach, so the manifest carries no sequencing
    // element at all.
    Lms lms(pxLMSPublishSCORM2004);
    ASSERT_TRUE(lms.outcome.completed) << lms.outcome.failure;
    EXPECT_THAT(Read(lms.w.Output() / "imsmanifest.xml"), Not(HasSubstr("imsss:sequencing")));
  }
  {
    // The older standard differs: without a quiz the masteryscore element stays in the manifest,
    // but empty.
    Lms lms(pxLMSPublishSCORM);
    ASSERT_TRUE(lms.outcome.completed) << lms.outcome.failure;
    EXPECT_THAT(Read(lms.w.Output() / "imsmanifest.xml"), HasSubstr("<adlcp:masteryscore />"));
  }
}

// ---- Schemas ------------------------------------------------------------------------

// The schema errors of a manifest against the IMS and ADL schemas, and the
// references (organizations default, item identifierref) that name no ID.
std::vector<std::string> SchemaErrors(const fs::path& manifest) {
  std::vector<std::string> errors;
  const fs::path schemas = fs::path(TSY_LMS_SCHEMAS) / "packages.xsd";
  xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(schemas.c_str());
  xmlSchemaPtr schema = parser ? xmlSchemaParse(parser) : nullptr;
  // Unreadable schemas are reported as an error. An empty list would mean a valid manifest, so a
  // wrong fixture path would let every manifest pass.
  if (!schema) {
    if (parser) xmlSchemaFreeParserCtxt(parser);
    return {"the schemas in " + schemas.string() + " could not be read"};
  }
  const std::string text = plx::ReadFileBytes(manifest).value_or("");
  // Unlike in ManifestFiles, the parser's messages are not silenced, so the cause of a "not
  // well-formed" result appears in the test's output.
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "imsmanifest.xml",
                                nullptr, XML_PARSE_NONET);
  if (!doc) {
    errors.push_back("not well-formed");
  } else {
    xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema);
    // libxml2 takes a plain function pointer, so the lambda captures nothing and gets the errors
    // vector through the user data argument. The vector must outlive the validation.
    xmlSchemaSetValidStructuredErrors(
        valid,
        [](void* out, xmlError* e) {
          static_cast<std::vector<std::string>*>(out)->push_back(
              "line " + std::to_string(e->line) + ": " + (e->message ? e->message : "?"));
        },
        &errors);
    // The result is 0 for a valid document, positive for an invalid one and negative for an
    // internal failure. The last may come without a message, so a nonzero result with no errors
    // collected still adds one.
    if (xmlSchemaValidateDoc(valid, doc) != 0 && errors.empty()) errors.push_back("not valid");
    // The validation context uses the schema, so it is freed before the schema is.
    xmlSchemaFreeValidCtxt(valid);
    // Every reference names an identifier of the document.
    std::set<std::string> ids, refs;
    // Here each node is examined when it is taken off the stack, so the root's own attributes
    // count as well.
    std::vector<xmlNodePtr> stack{xmlDocGetRootElement(doc)};
    while (!stack.empty()) {
      xmlNodePtr n = stack.back();
      stack.pop_back();
      for (const char* attribute : {"identifier", "default", "identifierref"}) {
        // Reads only attributes without a namespace, and gives null where the element has none of
        // that name. As with xmlGetProp, the string belongs to the caller.
        xmlChar* v = xmlGetNoNsProp(n, BAD_CAST attribute);
        if (v)
          (std::string(attribute) == "identifier" ? ids : refs).insert(reinterpret_cast<char*>(v));
        xmlFree(v);
      }
      for (xmlNodePtr c = n->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) stack.push_back(c);
    }
    // Compared only after the whole walk, since a reference may stand before the element it names,
    // as the default of organizations does.
    for (const std::string& r : refs)
      if (!ids.count(r)) errors.push_back("the reference " + r + " names no identifier");
    xmlFreeDoc(doc);
  }
  xmlSchemaFree(schema);
  // The parser context cannot be null here: without it there would be no schema, and the function
  // would have returned earlier.
  xmlSchemaFreeParserCtxt(parser);
  return errors;
}

// One set of tags and what its manifest must show. PrintTo names the case by the value of its
// first tag, so tags must not be empty; the cases below put the title first.
struct ManifestCase {
  pxLMSPublishType standard;
  std::vector<std::pair<std::string, std::string>> tags;
  std::vector<std::string> shown;  // texts the manifest carries as UTF-8
  size_t keywords;                 // keyword elements
  friend void PrintTo(const ManifestCase& c, std::ostream* out) {
    *out << "LMS " << c.standard << ": " << c.tags.front().second;
  }
};

class ManifestSchemas : public ::testing::TestWithParam<ManifestCase> {};

TEST_P(ManifestSchemas, ManifestIsValidUtf8WithTheKeywords) {
  const ManifestCase& c = GetParam();
  Lms lms(c.standard, c.tags);
  ASSERT_TRUE(lms.outcome.completed) << lms.outcome.failure;
  const fs::path file = lms.w.Output() / "imsmanifest.xml";
  EXPECT_THAT(SchemaErrors(file), ::testing::IsEmpty()) << Read(file);
  // The bytes are checked undecoded against the UTF-8 literals of this source, so text written in
  // another encoding would not match.
  const std::string bytes = plx::ReadFileBytes(file).value_or("");
  // StartsWith also rules out anything before the declaration, a byte order mark included.
  EXPECT_THAT(bytes, ::testing::StartsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  for (const std::string& text : c.shown) EXPECT_THAT(bytes, HasSubstr(text));
  EXPECT_THAT(bytes, Not(HasSubstr("_LMS_")));
  size_t keywords = 0;
  // Counts opening tags without a prefix or attributes; the search resumes one character after
  // each hit.
  for (size_t at = bytes.find("<keyword>"); at != std::string::npos;
       at = bytes.find("<keyword>", at + 1))
    ++keywords;
  EXPECT_EQ(keywords, c.keywords) << bytes;
}

// The keyword counts follow the tags: the subject "fire, exits; safety" splits at the comma and
// the semicolon into 3, a single keyword or subject gives 1, and neither tag gives 0. The fourth
// case uses "3-course" for both the course and the SCO, so two equal XML IDs would show up as a
// schema error.
INSTANTIATE_TEST_SUITE_P(
    TitlesAndStandards, ManifestSchemas,
    ::testing::Values(
        // No identifiers of the author's: the title gives them.
        ManifestCase{pxLMSPublishSCORM,
                     {{"LMS_COMPLETION_TITLE", "2 Sales (draft) & Marketing - Q&A"},
                      {"LMS_COMPLETION_SUBJECT", "fire, exits; safety"}},
                     {"<title>2 Sales (draft) &amp; Marketing - Q&amp;A</title>",
                      "<langstring xml:lang=\"x-none\">exits</langstring>"},
                     3},
        ManifestCase{pxLMSPublishSCORM,
                     {{"LMS_COMPLETION_TITLE", "Sales & Marketing 2"},
                      {"LMS_COMPLETION_ID", "course one"},
                      {"LMS_COMPLETION_SCO_ID", "3 (lesson) & more"},
                      {"LMS_COMPLETION_METHOD", "QUIZ"},
                      {"LMS_COMPLETION_THRESHOLD", "80"},
                      {"LMS_COMPLETION_KEYWORD", "sales"}},
                     {"<adlcp:masteryscore>80</adlcp:masteryscore>"},
                     1},
        ManifestCase{pxLMSPublishSCORM2004,
                     {{"LMS_COMPLETION_TITLE", "日本語の研修 2024"},
                      {"LMS_COMPLETION_ID", "日本"},
                      {"LMS_COMPLETION_SCO_TITLE", "研修"},
                      {"LMS_COMPLETION_SCO_ID", "研修"},
                      {"LMS_COMPLETION_SUBJECT", "安全"},
                      {"LMS_COMPLETION_DURATION", "01:30:00"}},
                     {"<title>日本語の研修 2024</title>",
                      "<string language=\"en-US\">安全</string>", "PT1H30M"},
                     1},
        ManifestCase{pxLMSPublishSCORM2004,
                     {{"LMS_COMPLETION_TITLE", "(Draft) Ünïcödé – 中文"},
                      {"LMS_COMPLETION_ID", "3-course"},
                      {"LMS_COMPLETION_SCO_ID", "3-course"},
                      {"LMS_COMPLETION_METHOD", "QUIZ"},
                      {"LMS_COMPLETION_THRESHOLD", "75"}},
                     {"<imsss:minNormalizedMeasure>0.75</imsss:minNormalizedMeasure>",
                      "(Draft) Ünïcödé – 中文"},
                     0},
        ManifestCase{pxLMSPublishQVN,
                     {{"LMS_COMPLETION_TITLE", "Q&A: 2 (two)"}, {"LMS_COMPLETION_ID", "Q&A: 2"}},
                     {"<title>Q&amp;A: 2 (two)</title>"},
                     0}));

// Identifiers are XML IDs in ASCII; one text gives one identifier, two texts two.
TEST(LmsPackage, ManifestIdentifiersAreStableXmlIds) {
  const std::regex xmlId("[A-Za-z_][A-Za-z0-9_.-]*");
  // Texts whose identifiers get no hash: a space becomes "_", and "2 Sales" gets the prefix "TSY_"
  // because an XML ID cannot begin with a digit.
  const std::pair<std::string, std::string> kept[] = {{"course_one", "course_one"},
                                                      {"course one", "course_one"},
                                                      {"2 Sales", "TSY_2_Sales"},
                                                      {"a.b-c", "a.b-c"}};
  for (const auto& [text, id] : kept) EXPECT_EQ(ManifestIdentifier(text), id) << text;
  // What is left out leaves one "_" between the parts kept, and the hash.
  EXPECT_THAT(ManifestIdentifier("日本語 & (2) Kurs"),
              ::testing::MatchesRegex("TSY_2_Kurs_[0-9A-F]{8}"));
  // The hash keeps "Q&A" apart from "Q A": both would otherwise come out as Q_A.
  EXPECT_THAT(ManifestIdentifier("Q&A"), ::testing::MatchesRegex("Q_A_[0-9A-F]{8}"));
  // Chosen to collide if the hash were missing: two texts without any ASCII, the empty text, "Q&A"
  // beside "Q A", and two titles that differ only in the "&". The 300 letters test the limit on
  // length.
  const std::string texts[] = {"日本",
                               "中国",
                               "",
                               "Q&A",
                               "Q A",
                               "(2)",
                               "Sales & Marketing",
                               "Sales  Marketing",
                               std::string(300, 'x')};
  std::set<std::string> seen;
  for (const std::string& text : texts) {
    const std::string id = ManifestIdentifier(text);
    EXPECT_TRUE(std::regex_match(id, xmlId)) << text << " -> " << id;
    // A second call must give the same result, so the identifier may depend on nothing but the
    // text, such as a counter or the time.
    EXPECT_EQ(id, ManifestIdentifier(text)) << text;
    // insert reports false when an earlier text already produced this identifier.
    EXPECT_TRUE(seen.insert(id).second) << text << " -> " << id << " again";
    EXPECT_LE(id.size(), 120u);
  }
}

// ---- The completion rule --------------------------------------------------------------

// A deck of four slides: 2 a Choices game, 4 a quiz.
struct RuleDeck {
  explicit RuleDeck(std::vector<std::pair<std::string, std::string>> tags,
                    pxLMSPublishType standard = pxLMSPublishSCORM) {
    w.Deck(4);
    w.deck->Slides()(2)->Tags().Add("OVERRIDE", "INTERACTION");
    w.deck->Slides()(2)->Tags().Add("INTERACTION_TYPE", "Choices");
    w.deck->Slides()(4)->Tags().Add("OVERRIDE_EX", "YES");
    w.deck->Slides()(4)->Tags().Add(
        "EXZ_URL", WriteQuizPackage(w.root.path() / "quiz.exz").string());
    // The tags were taken by value, so they can be rewritten here. A slide's id is known only once
    // the deck exists, so a case writes "id:4" and this loop puts the SlideID of the fourth slide
    // in its place.
    for (auto& [k, v] : tags) {
      if (v.starts_with("id:"))
        v = std::to_string(w.deck->Slides()(std::stoi(v.substr(3)))->SlideID());
      w.deck->Tags().Add(k, v);
    }
    w.args.PublishType = pxPublishLMS;
    w.args.LMS = standard;
    outcome = w.Publish();
  }
  std::string Config() const { return Read(w.Output() / "lms" / "Configuration.js"); }
  PublishWorld w;
  ConversionOutcome outcome;
};

// Tags, the rule they must lead to on the four slides of RuleDeck, and whether the author is
// warned. PrintTo shows the tags as the case wrote them, with "id:4" not yet resolved.
struct RuleCase {
  std::vector<std::pair<std::string, std::string>> tags;
  LmsCompletionRule rule;
  bool warned;
  friend void PrintTo(const RuleCase& c, std::ostream* out) {
    for (const auto& [k, v] : c.tags) *out << k << "=" << v << " ";
    *out << "-> " << LmsRuleScript(c.rule);
  }
};

class CompletionRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(CompletionRule, ReachesTheRunTimeScript) {
  RuleDeck d(GetParam().tags);
  ASSERT_TRUE(d.outcome.completed) << d.outcome.failure;
  // The expected text comes from LmsRuleScript too, so this compares the rule's values; a change
  // to the script's format needs no change in the cases.
  EXPECT_THAT(d.Config(), HasSubstr(LmsRuleScript(GetParam().rule)));
  EXPECT_THAT(d.Config(), Not(HasSubstr("= null")));
  bool warned = false;
  // Only warnings that contain "complete" count, so a warning on some other matter does not upset
  // the cases that expect none.
  for (const auto& w : d.outcome.warnings)
    warned = warned || w.text.find("complete") != std::string::npos;
  EXPECT_EQ(warned, GetParam().warned);
}

// Fills LmsCompletionRule by position, so the arguments must keep the order of its fields. A
// target of 0 stands for no tracked slide.
LmsCompletionRule Rule(bool quiz, int slides, int target, std::string pass, std::string fail) {
  return {quiz, slides, target, std::move(pass), std::move(fail)};
}

// LMS_REPORTING picks the pair of words: 1 gives passed and failed, 2 completed and incomplete, 3
// completed and failed, and no tag passed and incomplete. The threshold 7 is cut to the 4 slides
// there are, with a warning. In the tracked case the id of slide 4 wins over the position 3, so
// the target is 4.
INSTANTIATE_TEST_SUITE_P(
    Tags, CompletionRule,
    ::testing::Values(
        // No LMS settings: every slide viewed, "passed" or "incomplete".
        RuleCase{{}, Rule(false, 4, 0, "passed", "incomplete"), false},
        RuleCase{{{"LMS_COMPLETION_METHOD", "VIEW"},
                  {"LMS_COMPLETION_THRESHOLD", "2"},
                  {"LMS_REPORTING", "3"}},
                 Rule(false, 2, 0, "completed", "failed"),
                 false},
        // More slides than the deck has (slides were deleted): all of them.
        RuleCase{{{"LMS_COMPLETION_METHOD", "VIEW"}, {"LMS_COMPLETION_THRESHOLD", "7"}},
                 Rule(false, 4, 0, "passed", "incomplete"),
                 true},
        // The tracked slide by its id, wherever it moved; the position is stale.
        RuleCase{{{"LMS_COMPLETION_METHOD", "QUIZ"},
                  {"LMS_COMPLETION_TARGET", "3"},
                  {"LMS_COMPLETION_TARGET_ID", "id:4"},
                  {"LMS_REPORTING", "1"}},
                 Rule(true, 4, 4, "passed", "failed"),
                 false},
        RuleCase{{{"LMS_COMPLETION_METHOD", "QUIZ"},
                  {"LMS_COMPLETION_TARGET", "2"},
                  {"LMS_REPORTING", "2"}},
                 Rule(true, 4, 2, "completed", "incomplete"),
                 false},
        // A tracked slide that holds no quiz or game: every slide, and the author is told.
        RuleCase{{{"LMS_COMPLETION_METHOD", "QUIZ"}, {"LMS_COMPLETION_TARGET", "3"}},
                 Rule(false, 4, 0, "passed", "incomplete"),
                 true}));

// The LMS dialog's sample launch address is no address: course.au names the
// package's start page, and the author is told.
TEST(LmsPackage, AiccSampleLaunchAddressIsNoAddress) {
  // The other tags are filled in so that the launch address is the one value at issue.
  Lms lms(pxLMSPublishAICC,
          {{"LMS_COMPLETION_TITLE", "Course"},
           {"LMS_COMPLETION_AICC_ID", "C-1"},
           {"LMS_COMPLETION_URL", std::string(plx::names::kAiccSampleLaunchAddress)}});
  ASSERT_TRUE(lms.outcome.completed) << lms.outcome.failure;
  const std::string au = Read(lms.w.Output() / "course.au");
  // With the sample discarded, the file name field falls back to the package's own start page.
  EXPECT_THAT(au, HasSubstr("\"A1\",\"\",\"\",\"index_lms.html\""));
  EXPECT_THAT(au, Not(HasSubstr("example")));
  std::vector<std::string> warnings;
  for (const auto& w : lms.outcome.warnings) warnings.push_back(w.text);
  EXPECT_THAT(warnings, ::testing::Contains(HasSubstr("the sample launch address")));
  // The page that starts the package.
  EXPECT_EQ(lms.outcome.startPage, lms.w.Output() / "index_lms.html");
}

// The AICC course files are Windows-1252: values with characters it lacks
// are named in a warning (they show "?" there), never turned into "?" unsaid.
TEST(LmsPackage, AiccValuesTheCodePageCannotHoldAreNamed) {
  Lms lms(pxLMSPublishAICC, {{"LMS_COMPLETION_TITLE", "会議 Q&A"},
                             {"LMS_COMPLETION_DESC", "Ελληνικά"},
                             {"LMS_COMPLETION_CREATOR", "Zoë"},
                             {"LMS_COMPLETION_AICC_ID", "C-1"},
                             {"LMS_COMPLETION_URL", "https://lms.example/course"}});
  ASSERT_TRUE(lms.outcome.completed) << lms.outcome.failure;
  std::vector<std::string> said;
  for (const auto& w : lms.outcome.warnings)
    if (w.text.find("Windows-1252") != std::string::npos) said.push_back(w.text);
  // Both values share a single warning, so the author gets one message however many fields are
  // affected.
  ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
  EXPECT_THAT(said[0], HasSubstr("the course title \"会議 Q&A\" and the description \"Ελληνικά\""));
  EXPECT_THAT(said[0], Not(HasSubstr("Zoë")));  // the code page has "ë"
  EXPECT_THAT(Read(lms.w.Output() / "course.crs"), HasSubstr("Course_Creator=Zoë\r\n"));
  EXPECT_THAT(Read(lms.w.Output() / "course.crs"), HasSubstr("Course_Title=?? Q&A\r\n"));
}

struct AiccCase {
  std::string file;
  std::string expected;
  friend void PrintTo(const AiccCase& c, std::ostream* out) { *out << c.file << ": " << c.expected; }
};

// The cases only read the files of one package, so a single publish serves the whole suite. No
// case may change it.
class AiccFiles : public ::testing::TestWithParam<AiccCase> {
 protected:
  // gtest runs this once, before the first case. The values carry what the formats must escape:
  // quotes, a line break, a comma, and quotes inside an address.
  static void SetUpTestSuite() {
    lms = std::make_unique<Lms>(
        pxLMSPublishAICC,
        std::vector<std::pair<std::string, std::string>>{
            {"LMS_COMPLETION_TITLE", "Say \"hi\"\r\nnow"},
            {"LMS_COMPLETION_DESC", "One, two"},
            {"LMS_COMPLETION_CREATOR", "Ann"},
            {"LMS_COMPLETION_AICC_ID", "C-1"},
            {"LMS_COMPLETION_URL", "https://lms.example/a?b=\"c\""},
            {"LMS_COMPLETION_METHOD", "QUIZ"},
            {"LMS_COMPLETION_THRESHOLD", "70"}});
  }
  // Releases the published world when the suite ends, and does not leave it to the destruction of
  // statics at program exit.
  static void TearDownTestSuite() { lms.reset(); }
  static inline std::unique_ptr<Lms> lms;
};

// The outcome is asserted in each case, so every case stops with the publish's own failure text if
// the shared publish did not complete.
TEST_P(AiccFiles, CarryTheTagsEscapedForTheirFormat) {
  ASSERT_TRUE(lms->outcome.completed) << lms->outcome.failure;
  EXPECT_THAT(Read(lms->w.Output() / GetParam().file), HasSubstr(GetParam().expected));
}

// The same title is written in two ways. course.crs holds plain name=value lines, so its quotes
// stay single; course.des and course.au are quoted, comma-separated tables, so each inner quote is
// doubled. That is why the address ending in "c" closes with three quotes: two for the inner one
// and one for the field. In both, the CR and LF become two spaces.
INSTANTIATE_TEST_SUITE_P(
    Values, AiccFiles,
    ::testing::Values(AiccCase{"course.crs", "Course_Creator=Ann\r\n"},
                      AiccCase{"course.crs", "Course_ID=C-1\r\n"},
                      // A line break in a value would start a new line of the file.
                      AiccCase{"course.crs", "Course_Title=Say \"hi\"  now\r\n"},
                      AiccCase{"course.des", "\"A1\",\"A1\",\"Say \"\"hi\"\"  now\",\"One, two\""},
                      AiccCase{"course.au", "\"https://lms.example/a?b=\"\"c\"\"\",\"100\",\"70\""},
                      AiccCase{"lms/Configuration.js", "var strLMSStandard = \"AICC\";"}));

}  // namespace
}  // namespace tsy::publish_tests
