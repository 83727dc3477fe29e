// LMS packaging: the standard's template folder copied into the staging
// folder, the standard written into lms/Configuration.js, and the package
// descriptions filled from the presentation's LMS_COMPLETION_* tags: the
// manifest of SCORM 1.2, SCORM 2004 and the portal, the AICC course files.
//
// Values are escaped for the format they enter: XML (with the characters XML
// forbids dropped) in the manifest, which is UTF-8, one line of an INI value
// in course.crs, a quoted CSV field in course.au and course.des. Identifiers
// in the manifest are XML IDs made from the tags (ManifestIdentifier).
//
// The completion rule the author chose (slides viewed or the result of one
// quiz or game, and the status words) goes into lms/Configuration.js, where
// the package's run-time script (lms/scormapi.js) reads it.
#include "engine/publish/lms_package.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <vector>

#include "engine/publish/outputs/runtime_files.h"
#include "engine/publish/run.h"
#include "engine/support/manifest.h"
#include "engine/support/xml_text.h"
#include "platform/base/escape.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"
#include "platform/base/trace.h"
#include "platform/ppt/tags.h"

namespace tsy {

namespace fs = std::filesystem;

namespace {

const char* TemplateFolder(pxLMSPublishType lms) {
  switch (lms) {
    case pxLMSPublishSCORM:
    case pxLMSPublishQVN: return "template_scorm";
    case pxLMSPublishSCORM2004: return "template_scorm 2004";
    case pxLMSPublishAICC: return "template_aicc";
    default: return nullptr;
  }
}

// The template's line for the completion rule, which the publish fills.
constexpr std::string_view kNoRule = "var tsyLmsRule = null;";

const char* StandardWord(pxLMSPublishType lms) {
  switch (lms) {
    case pxLMSPublishSCORM:
    case pxLMSPublishQVN: return "SCORM";
    case pxLMSPublishSCORM2004: return "SCORM2004";
    case pxLMSPublishAICC: return "AICC";
    default: return nullptr;
  }
}

std::string Tag(const Run& run, std::string_view name) {
  try {
    return ppt::GetTag(*run.presentation, name);
  } catch (const std::exception&) {
    return {};
  }
}

// Text for an XML element or attribute: what XML cannot carry dropped, the
// rest escaped (control characters other than tab and line ends removed).
std::string Xml(std::string_view text) {
  std::string clean;
  for (char c : XmlCharactersOnly(text)) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 || c == '\t' || c == '\n' || c == '\r') clean += c;
  }
  return plx::Compression(clean, false);
}

// One INI value: line breaks and control characters become blanks.
std::string IniValue(std::string_view text) {
  std::string out;
  for (char c : text) out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  return out;
}

// The content of a quoted CSV field: quotes doubled, line breaks as blanks.
std::string CsvField(std::string_view text) { return plx::ReplaceAll(IniValue(text), "\"", "\"\""); }

void Replace(std::string& text, std::string_view find, std::string_view value) {
  text = plx::ReplaceAll(text, find, value);
}

std::uint32_t Hash(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

std::string Hex(std::uint32_t value) {
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08X", value);
  return hex;
}

// An identifier for a package whose deck names none: the title's letters and
// digits and a hash of the whole title, so every publish of one title gives
// the same identifier (an LMS knows a course again by it).
std::string GeneratedIdentifier(std::string_view title) {
  std::string id = "TSY_";
  for (char c : title)
    if (((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) &&
        id.size() < 44)
      id += c;
  return id + "_" + Hex(Hash(title));
}

// The names a package needs: the deck's LMS tags, or for a deck without them
// the published title and a generated identifier (the author is told).
struct PackageNames {
  std::string title, identifier, scoTitle, scoIdentifier, aiccIdentifier, launchFile;
};

PackageNames NamesOf(Run& run) {
  PackageNames n{Tag(run, plx::names::tag::kLmsCompletionTitle),
                 Tag(run, plx::names::tag::kLmsCompletionId),
                 Tag(run, plx::names::tag::kLmsCompletionScoTitle),
                 Tag(run, plx::names::tag::kLmsCompletionScoId),
                 Tag(run, plx::names::tag::kLmsCompletionAiccId),
                 Tag(run, plx::names::tag::kLmsCompletionUrl)};
  std::vector<std::string> defaulted;  // "the title \"Course\"", …
  auto fill = [&](std::string& value, const std::string& fallback, const char* what) {
    if (!plx::Trim(value).empty()) return;
    value = fallback;
    defaulted.push_back(std::string(what) + " \"" + fallback + "\"");
  };
  std::string title(plx::Trim(run.args.PublishTitle));
  if (title.empty()) title = run.packageName;
  fill(n.title, title, "the title");
  const std::string id = GeneratedIdentifier(n.title);
  if (run.args.LMS == pxLMSPublishAICC) {
    fill(n.aiccIdentifier, id, "the course identifier");
    // No launch address of the author's (the dialog's sample is none): the
    // package's own start page, which the LMS opens where it keeps the package.
    const bool sample = plx::Trim(n.launchFile) == plx::names::kAiccSampleLaunchAddress;
    if (sample || plx::Trim(n.launchFile).empty()) {
      n.launchFile = run.NewWindow() ? "launcher.html" : "index_lms.html";
      Warn(run.state, {0, "LMS package",
                       std::string("the LMS settings give ") +
                           (sample ? "the sample launch address" : "no launch address") +
                           "; course.au names the package's start page \"" + n.launchFile +
                           "\", which an LMS opens from where it keeps the package"});
    }
  } else {
    fill(n.identifier, id, "the identifier");
    fill(n.scoTitle, n.title, "the SCO title");
    fill(n.scoIdentifier, id, "the SCO identifier");
  }
  if (!defaulted.empty()) {
    const bool none = defaulted.size() == (run.args.LMS == pxLMSPublishAICC ? 2u : 4u);
    std::string text = none ? "the presentation has no LMS settings; the package carries"
                            : "the LMS settings leave values empty; the package carries";
    for (size_t i = 0; i < defaulted.size(); ++i)
      text += (i == 0 ? " " : i + 1 == defaulted.size() ? " and " : ", ") + defaulted[i];
    Warn(run.state, {0, "LMS package", text});
  }
  return n;
}

// The author's keywords: the LMS dialog's field, else a keyword tag from
// elsewhere; one keyword per part between commas or semicolons.
std::vector<std::string> Keywords(const Run& run) {
  std::string text = Tag(run, plx::names::tag::kLmsCompletionSubject);
  if (plx::Trim(text).empty()) text = Tag(run, plx::names::tag::kLmsCompletionKeyword);
  std::vector<std::string> out;
  size_t from = 0;
  while (from <= text.size()) {
    const size_t cut = text.find_first_of(",;", from);
    const std::string part(
        plx::Trim(text.substr(from, cut == std::string::npos ? cut : cut - from)));
    if (!part.empty()) out.push_back(part);
    if (cut == std::string::npos) break;
    from = cut + 1;
  }
  return out;
}

// Each keyword in an element of its own: the template's keyword element
// (the one holding the placeholder) once per keyword, or none at all.
void FillKeywords(std::string& text, const std::vector<std::string>& keywords) {
  const size_t at = text.find("_LMS_KEYWORDS_");
  if (at == std::string::npos) return;
  const size_t open = text.rfind("<keyword>", at);
  const size_t close = text.find("</keyword>", at);
  if (open == std::string::npos || close == std::string::npos) {
    std::string joined;
    for (const std::string& k : keywords) joined += (joined.empty() ? "" : ", ") + Xml(k);
    Replace(text, "_LMS_KEYWORDS_", joined);
    return;
  }
  const size_t end = close + std::string_view("</keyword>").size();
  const std::string element = text.substr(open, end - open);
  std::string elements;
  for (const std::string& k : keywords)
    elements += plx::ReplaceAll(element, "_LMS_KEYWORDS_", Xml(k));
  text.replace(open, end - open, elements);
}

// The manifest's four identifiers, each an XML ID and all different (a
// document holds every ID once).
struct ManifestIds {
  std::string manifest, organization, item, resource;
};

ManifestIds IdsOf(const PackageNames& names) {
  std::set<std::string> taken;
  auto unique = [&](std::string id) {
    const std::string base = id;
    for (int n = 2; taken.count(id); ++n) id = base + "_" + std::to_string(n);
    taken.insert(id);
    return id;
  };
  ManifestIds ids;
  ids.manifest = unique(ManifestIdentifier(names.identifier));
  ids.organization = unique(ManifestIdentifier(names.title) + "_ORG");
  ids.item = unique(ManifestIdentifier(names.scoIdentifier) + "_SCO");
  ids.resource = unique(ManifestIdentifier(names.title) + "_RES");
  return ids;
}

void FillManifest(Run& run, const fs::path& file, const PackageNames& names) {
  std::string text = plx::ReadTextFile(file, plx::NoBomAs::Utf8).value_or("");
  const std::string& title = names.title;
  const ManifestIds ids = IdsOf(names);
  const std::string method = Tag(run, plx::names::tag::kLmsCompletionMethod);
  const std::string threshold(plx::Trim(Tag(run, plx::names::tag::kLmsCompletionThreshold)));
  Replace(text, "_LMS_TITLE_", Xml(title));
  Replace(text, "_LMS_DESCRIPTION_", Xml(Tag(run, plx::names::tag::kLmsCompletionDesc)));
  Replace(text, "_LMS_IDENTIFIER_", ids.manifest);
  FillKeywords(text, Keywords(run));
  Replace(text, "_LMS_VERSION_", Xml(Tag(run, plx::names::tag::kLmsCompletionVersion)));
  Replace(text, "_LMS_ORG_TITLE_", Xml(title));
  Replace(text, "_LMS_ORG_IDENTIFIER_", ids.organization);
  Replace(text, "_LMS_SCO_TITLE_", Xml(names.scoTitle));
  Replace(text, "_LMS_SCO_IDENTIFIER_", ids.item);
  // Every file of the player, Ruffle and data folders, after the launch pages.
  ManifestFileList.clear();
  ManifestBaseFolder = run.staging;
  AddFolderToFileList(run.staging / "player");
  AddFolderToFileList(run.staging / "ruffle");
  AddFolderToFileList(run.staging / "data");
  // The lister's lines each begin with CR LF.
  std::string list = run.steps->outputs->GetLaunchFileList(run.NewWindow()) + ManifestFileList;

  const bool quiz = method == "QUIZ";
  const bool numeric = !threshold.empty() &&
                       threshold.find_first_not_of("0123456789.") == std::string::npos;
  if (run.args.LMS == pxLMSPublishSCORM2004) {
    if (quiz && numeric) {
      Replace(text, "_LMS_PASS_SCORE_", plx::NumberToText(plx::Val(threshold) / 100));
    } else {
      for (const char* piece :
           {"<imsss:sequencing>", "<imsss:objectives>", "<imsss:primaryObjective>",
            "<imsss:minNormalizedMeasure>_LMS_PASS_SCORE_</imsss:minNormalizedMeasure>",
            "</imsss:primaryObjective>", "</imsss:objectives>", "</imsss:sequencing>"})
        Replace(text, piece, "");
      Replace(text, "_LMS_PASS_SCORE_", Xml(threshold));
    }
    const std::string duration = Tag(run, plx::names::tag::kLmsCompletionDuration);
    const size_t colon = duration.find(':');
    const double hours = plx::Val(duration.substr(0, colon));
    const double minutes = colon == std::string::npos ? 0 : plx::Val(duration.substr(colon + 1));
    Replace(text, "_LMS_TYPICAL_TIME_",
            "PT" + plx::NumberToText(hours) + "H" + plx::NumberToText(minutes) + "M");
    list = run.steps->outputs->GetSCORM2004FileList() + "\r\n" + list;
  } else if (run.args.LMS == pxLMSPublishSCORM || run.args.LMS == pxLMSPublishQVN) {
    Replace(text, "_LMS_TYPICAL_TIME_", Xml(Tag(run, plx::names::tag::kLmsCompletionDuration)));
    list = run.steps->outputs->GetSCORM12FileList() + "\r\n" + list;
    if (quiz && numeric) {
      Replace(text, "_LMS_PASS_SCORE_", plx::NumberToText(plx::Val(threshold)));
    } else {
      Replace(text, "<adlcp:masteryscore>_LMS_PASS_SCORE_</adlcp:masteryscore>",
              "<adlcp:masteryscore />");
    }
  }
  Replace(text, "_LMS_RES_TITLE_", ids.resource);
  if (run.NewWindow()) Replace(text, "index_lms.html", "launcher.html");
  Replace(text, "_LMS_FILELIST_", list);
  if (!plx::WriteTextFile(file, text, plx::TextEncoding::Utf8, plx::Sync::kScratch))
    run.Fail("imsmanifest.xml could not be written");
  run.DoEvents();
}

// The AICC course files are Windows-1252, as AICC LMSs read them: a value
// with characters the code page lacks is written with "?" in their place,
// and the author is told which values lost what.
void WarnOfAiccLosses(Run& run, std::initializer_list<std::pair<const char*, std::string>> values) {
  std::vector<std::string> lossy;
  for (const auto& [what, value] : values)
    if (!plx::FitsAnsi(value)) lossy.push_back(std::string(what) + " \"" + value + "\"");
  if (lossy.empty()) return;
  std::string text =
      "the AICC course files are written in Windows-1252, which cannot hold every character of";
  for (size_t i = 0; i < lossy.size(); ++i)
    text += (i == 0 ? " " : i + 1 == lossy.size() ? " and " : ", ") + lossy[i];
  Warn(run.state, {0, "LMS package", text + "; an LMS shows \"?\" in their place"});
}

void FillCourseFile(Run& run, const fs::path& file,
                    std::initializer_list<std::pair<std::string_view, std::string>> values) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return;
  std::string text = plx::ReadTextFile(file).value_or("");
  for (const auto& [placeholder, value] : values) Replace(text, placeholder, value);
  if (!plx::WriteTextFile(file, text, plx::TextEncoding::Ansi, plx::Sync::kScratch))
    run.Fail(file.filename().string() + " could not be written");
}

// The completion rule of the deck's tags: the quiz or game that completes
// the course (found by its slide's id, else by its position), or a number of
// slides viewed between 1 and the deck's count (all when the tag gives none).
// A rule that cannot hold is told to the author and becomes "every slide".
LmsCompletionRule RuleOf(Run& run) {
  LmsCompletionRule rule;
  const std::string reporting(plx::Trim(Tag(run, plx::names::tag::kLmsReporting)));
  rule.pass = reporting == "2" || reporting == "3" ? "completed" : "passed";
  rule.fail = reporting == "1" || reporting == "3" ? "failed" : "incomplete";
  int count = 0;
  try {
    count = run.presentation ? run.presentation->Slides().Count() : 0;
  } catch (const std::exception&) {
  }
  rule.slides = std::max(1, count);
  const std::string method =
      plx::ToUpperAscii(plx::Trim(Tag(run, plx::names::tag::kLmsCompletionMethod)));
  if (method == "QUIZ") {
    const std::string id(plx::Trim(Tag(run, plx::names::tag::kLmsCompletionTargetId)));
    const std::string position(plx::Trim(Tag(run, plx::names::tag::kLmsCompletionTarget)));
    int found = 0;
    for (int i = 1; i <= count && found == 0; ++i) {
      try {
        const ppt::SlidePtr slide = run.presentation->Slides()(i);
        const bool byId = !id.empty() && std::to_string(slide->SlideID()) == id;
        const bool byPosition = id.empty() && position == std::to_string(i);
        const bool tracked = ppt::GetTag(*slide, plx::names::tag::kOverrideQuiz) == "YES" ||
                             ppt::GetTag(*slide, plx::names::tag::kOverride) == "INTERACTION";
        if ((byId || byPosition) && tracked) found = i;
      } catch (const std::exception&) {
      }
    }
    if (found > 0) {
      rule.byQuiz = true;
      rule.target = found;
      return rule;
    }
    Warn(run.state, {0, "LMS package",
                     "the quiz or game that completes the course (slide " +
                         (position.empty() ? std::string("?") : position) +
                         ") is not in the presentation; the course completes when every slide "
                         "was viewed"});
    return rule;
  }
  const std::string threshold(plx::Trim(Tag(run, plx::names::tag::kLmsCompletionThreshold)));
  const bool digits =
      !threshold.empty() && threshold.find_first_not_of("0123456789") == std::string::npos;
  const long wanted = digits && threshold.size() < 10 ? std::stol(threshold) : 0;
  if (wanted >= 1 && wanted <= count) {
    rule.slides = static_cast<int>(wanted);
  } else if (!threshold.empty()) {
    Warn(run.state, {0, "LMS package",
                     "the course cannot complete after " + threshold +
                         " slides viewed; it completes when all " + std::to_string(rule.slides) +
                         " were viewed"});
  }
  return rule;
}

}  // namespace

std::string ManifestIdentifier(std::string_view text) {
  constexpr size_t kLongest = 100;
  std::string id;
  bool lossy = false;
  for (char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
        c == '-' || c == '.') {
      id += c;
      continue;
    }
    // A blank becomes "_"; any other character is left out. Either leaves
    // one "_" between the parts kept, none at the start.
    lossy = lossy || c != ' ';
    if (id.empty() || id.back() == '_') {
      lossy = true;
    } else {
      id += '_';
    }
  }
  if (id.size() > kLongest) {
    id.resize(kLongest);
    lossy = true;
  }
  while (lossy && !id.empty() && id.back() == '_') id.pop_back();
  if (id.empty()) {
    id = "TSY";
    lossy = true;
  } else if (!((id[0] >= 'A' && id[0] <= 'Z') || (id[0] >= 'a' && id[0] <= 'z') || id[0] == '_')) {
    id = "TSY_" + id;  // an XML ID starts with a letter or "_"
  }
  return lossy ? id + "_" + Hex(Hash(text)) : id;
}

std::string LmsRuleScript(const LmsCompletionRule& rule) {
  return std::string("var tsyLmsRule = {\"by\": \"") + (rule.byQuiz ? "quiz" : "view") +
         "\", \"slides\": " + std::to_string(rule.slides) +
         ", \"target\": " + std::to_string(rule.target) + ", \"pass\": \"" + rule.pass +
         "\", \"fail\": \"" + rule.fail + "\"};";
}

void CopyLmsTemplate(Run& run) {
  const char* folder = TemplateFolder(run.args.LMS);
  if (!folder) return;
  const fs::path source = run.addIn / "players 5.0" / folder;
  std::error_code ec;
  if (!fs::is_directory(source, ec)) run.Fail("the LMS template folder " + source.string() + " is missing");
  if (const plx::Status copied = plx::CopyTreeShared(source, run.staging); !copied)
    run.Fail("the LMS template files could not be copied: " + copied.Reason());
  // The LMS serves the package itself: the runtime's compressed twins, which
  // only our loopback servers send, stay out of it and its manifest.
  RemoveRuntimeTwins(run.staging);

  const fs::path config = run.staging / "lms" / "Configuration.js";
  if (fs::is_regular_file(config, ec)) {
    std::string text = plx::ReadTextFile(config).value_or("");
    fs::permissions(config, fs::perms::owner_write, fs::perm_options::add, ec);
    Replace(text, "var strLMSStandard = \"AUTO\";",
            std::string("var strLMSStandard = \"") + StandardWord(run.args.LMS) + "\";");
    // The completion rule: in place of the template's empty one, else added.
    const std::string rule = LmsRuleScript(RuleOf(run));
    if (text.find(kNoRule) != std::string::npos) {
      Replace(text, kNoRule, rule);
    } else {
      text += "\r\n" + rule + "\r\n";
    }
    if (!plx::WriteTextFile(config, text, plx::TextEncoding::Ansi, plx::Sync::kScratch))
      run.Fail("lms/Configuration.js could not be written");
    fs::permissions(config, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::replace, ec);
  }
  run.DoEvents();
}

void FillLmsManifests(Run& run) {
  std::error_code ec;
  const fs::path manifest = run.staging / "imsmanifest.xml";
  const PackageNames names = NamesOf(run);
  if (fs::is_regular_file(manifest, ec)) FillManifest(run, manifest, names);
  if (run.args.LMS == pxLMSPublishAICC)
    WarnOfAiccLosses(run, {{"the course title", names.title},
                           {"the description", Tag(run, plx::names::tag::kLmsCompletionDesc)},
                           {"the course creator", Tag(run, plx::names::tag::kLmsCompletionCreator)},
                           {"the course identifier", names.aiccIdentifier},
                           {"the launch address", names.launchFile}});
  const std::string quiz = Tag(run, plx::names::tag::kLmsCompletionMethod) == "QUIZ" ? "1" : "";
  FillCourseFile(
      run, run.staging / "course.au",
      {{"_AICC_URL_", CsvField(names.launchFile)},
       {"_AICC_MAX_SCORE_", quiz.empty() ? "" : "100"},
       {"_AICC_MASTERY_SCORE_",
        quiz.empty() ? "" : CsvField(Tag(run, plx::names::tag::kLmsCompletionThreshold))}});
  FillCourseFile(
      run, run.staging / "course.crs",
      {{"_AICC_COURSE_CREATOR_", IniValue(Tag(run, plx::names::tag::kLmsCompletionCreator))},
       {"_AICC_COURSE_ID_", IniValue(names.aiccIdentifier)},
       {"_AICC_COURSE_TITLE_", IniValue(names.title)},
       {"_AICC_COURSE_DESCRIPTION_", IniValue(Tag(run, plx::names::tag::kLmsCompletionDesc))}});
  FillCourseFile(run, run.staging / "course.des",
                 {{"_AICC_COURSE_TITLE_", CsvField(names.title)},
                  {"_AICC_DESCRIPTION_", CsvField(Tag(run, plx::names::tag::kLmsCompletionDesc))}});
}

}  // namespace tsy
