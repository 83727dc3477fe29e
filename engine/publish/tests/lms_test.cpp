// LMS packages: the manifests are well-formed XML (libxml2) that list exactly
// the files of the package, carry the LMS tags escaped, and follow the
// completion rules of their standard; the AICC course files as tables.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <set>

#include "engine/publish/tests/publish_world.h"
#include "platform/base/textfile.h"

namespace tsy::publish_tests {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string Read(const fs::path& file) { return plx::ReadTextFile(file).value_or(""); }

struct Lms {
  explicit Lms(pxLMSPublishType standard, std::vector<std::pair<std::string, std::string>> tags = {}) {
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
  const std::string text = plx::ReadFileBytes(manifest).value_or("");
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "imsmanifest.xml",
                                nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return std::nullopt;
  std::set<std::string> files;
  std::vector<xmlNodePtr> stack{xmlDocGetRootElement(doc)};
  while (!stack.empty()) {
    xmlNodePtr n = stack.back();
    stack.pop_back();
    for (xmlNodePtr c = n->children; c; c = c->next) {
      if (c->type != XML_ELEMENT_NODE) continue;
      if (xmlStrEqual(c->name, BAD_CAST "file")) {
        xmlChar* href = xmlGetProp(c, BAD_CAST "href");
        if (href) files.insert(reinterpret_cast<const char*>(href));
        xmlFree(href);
      }
      stack.push_back(c);
    }
  }
  xmlFreeDoc(doc);
  return files;
}

std::set<std::string> PackageFiles(const fs::path& root) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out.insert(fs::relative(e.path(), root).generic_string());
  return out;
}

TEST(LmsPackage, ScormManifestsListExactlyThePackage) {
  for (auto standard : {pxLMSPublishSCORM, pxLMSPublishSCORM2004}) {
    Lms lms(standard, {{"LMS_COMPLETION_TITLE", "Sales & Marketing 2"},
                       {"LMS_COMPLETION_ID", "course one"},
                       {"LMS_COMPLETION_DESC", "<b>bold</b> \"quoted\" \x01"}});
    ASSERT_TRUE(lms.outcome.completed) << lms.outcome.failure;
    const fs::path out = lms.w.Output();
    const auto listed = ManifestFiles(out / "imsmanifest.xml");
    ASSERT_TRUE(listed.has_value()) << Read(out / "imsmanifest.xml");
    EXPECT_EQ(*listed, PackageFiles(out));
    const std::string manifest = Read(out / "imsmanifest.xml");
    EXPECT_THAT(manifest, HasSubstr("<title>Sales &amp; Marketing 2</title>"));
    EXPECT_THAT(manifest, HasSubstr("identifier=\"Sales_&amp;_Marketing_2_ORG\""));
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
    Lms lms(pxLMSPublishSCORM2004, {{"LMS_COMPLETION_METHOD", "QUIZ"},
                                    {"LMS_COMPLETION_THRESHOLD", "80"},
                                    {"LMS_COMPLETION_DURATION", "01:30"}});
    ASSERT_TRUE(lms.outcome.completed) << lms.outcome.failure;
    const std::string m = Read(lms.w.Output() / "imsmanifest.xml");
    EXPECT_THAT(m, HasSubstr("<imsss:minNormalizedMeasure>0.8</imsss:minNormalizedMeasure>"));
    EXPECT_THAT(m, HasSubstr("PT1H30M"));
  }
  {
    Lms lms(pxLMSPublishSCORM2004);
    ASSERT_TRUE(lms.outcome.completed) << lms.outcome.failure;
    EXPECT_THAT(Read(lms.w.Output() / "imsmanifest.xml"), Not(HasSubstr("imsss:sequencing")));
  }
  {
    Lms lms(pxLMSPublishSCORM);
    ASSERT_TRUE(lms.outcome.completed) << lms.outcome.failure;
    EXPECT_THAT(Read(lms.w.Output() / "imsmanifest.xml"), HasSubstr("<adlcp:masteryscore />"));
  }
}

struct AiccCase {
  std::string file;
  std::string expected;
  friend void PrintTo(const AiccCase& c, std::ostream* out) { *out << c.file << ": " << c.expected; }
};

class AiccFiles : public ::testing::TestWithParam<AiccCase> {
 protected:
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
  static void TearDownTestSuite() { lms.reset(); }
  static inline std::unique_ptr<Lms> lms;
};

TEST_P(AiccFiles, CarryTheTagsEscapedForTheirFormat) {
  ASSERT_TRUE(lms->outcome.completed) << lms->outcome.failure;
  EXPECT_THAT(Read(lms->w.Output() / GetParam().file), HasSubstr(GetParam().expected));
}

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
