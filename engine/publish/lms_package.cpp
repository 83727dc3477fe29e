// LMS packaging: the standard's template folder copied into the staging
// folder, the standard written into lms/Configuration.js, and the package
// descriptions filled from the presentation's LMS_COMPLETION_* tags: the
// manifest of SCORM 1.2, SCORM 2004 and the portal, the AICC course files.
//
// Values are escaped for the format they enter: XML (with the characters XML
// forbids dropped) in the manifest, one line of an INI value in course.crs, a quoted CSV field in course.au
// and course.des.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "authoring/core/tags.h"
#include "engine/publish/run.h"
#include "engine/support/manifest.h"
#include "engine/support/xml_text.h"
#include "platform/base/escape.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"
#include "platform/base/trace.h"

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
    return authoring::GetTag(*run.presentation, name);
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

std::string Underscored(std::string_view text) { return plx::ReplaceAll(text, " ", "_"); }

void Replace(std::string& text, std::string_view find, std::string_view value) {
  text = plx::ReplaceAll(text, find, value);
}

// An identifier for a package whose deck names none: the title's letters and
// digits and a hash of the whole title, so every publish of one title gives
// the same identifier (an LMS knows a course again by it).
std::string GeneratedIdentifier(std::string_view title) {
  std::uint32_t hash = 2166136261u;
  for (char c : title) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  std::string id = "TSY_";
  for (char c : title)
    if (((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) &&
        id.size() < 44)
      id += c;
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08X", hash);
  return id + "_" + hex;
}

// The names a package needs: the deck's LMS tags, or for a deck without them
// the published title and a generated identifier (the author is told).
struct PackageNames {
  std::string title, identifier, scoTitle, scoIdentifier, aiccIdentifier, launchFile;
};

PackageNames NamesOf(Run& run) {
  PackageNames n{Tag(run, "LMS_COMPLETION_TITLE"),     Tag(run, "LMS_COMPLETION_ID"),
                 Tag(run, "LMS_COMPLETION_SCO_TITLE"), Tag(run, "LMS_COMPLETION_SCO_ID"),
                 Tag(run, "LMS_COMPLETION_AICC_ID"),   Tag(run, "LMS_COMPLETION_URL")};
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
    fill(n.launchFile, run.NewWindow() ? "launcher.html" : "index_lms.html", "the launch file");
  } else {
    fill(n.identifier, id, "the identifier");
    fill(n.scoTitle, n.title, "the SCO title");
    fill(n.scoIdentifier, id, "the SCO identifier");
  }
  if (!defaulted.empty()) {
    std::string text = "the presentation has no LMS settings; the package carries";
    for (size_t i = 0; i < defaulted.size(); ++i)
      text += (i == 0 ? " " : i + 1 == defaulted.size() ? " and " : ", ") + defaulted[i];
    Warn(run.state, {0, "LMS package", text});
  }
  return n;
}

void FillManifest(Run& run, const fs::path& file, const PackageNames& names) {
  std::string text = plx::ReadTextFile(file).value_or("");
  const std::string& title = names.title;
  const std::string keywords = Tag(run, "LMS_COMPLETION_KEYWORD");
  const std::string method = Tag(run, "LMS_COMPLETION_METHOD");
  const std::string threshold(plx::Trim(Tag(run, "LMS_COMPLETION_THRESHOLD")));
  Replace(text, "_LMS_TITLE_", Xml(title));
  Replace(text, "_LMS_DESCRIPTION_", Xml(Tag(run, "LMS_COMPLETION_DESC")));
  Replace(text, "_LMS_IDENTIFIER_", Xml(Underscored(names.identifier)));
  if (keywords.empty()) {
    for (const char* piece : {"<keyword>", "</keyword>",
                              "<langstring xml:lang=\"x-none\">_LMS_KEYWORDS_</langstring>",
                              "<string language=\"en-US\">_LMS_KEYWORDS_</string>"})
      Replace(text, piece, "");
  } else {
    Replace(text, "_LMS_KEYWORDS_", Xml(keywords));
  }
  Replace(text, "_LMS_VERSION_", Xml(Tag(run, "LMS_COMPLETION_VERSION")));
  Replace(text, "_LMS_ORG_TITLE_", Xml(title));
  Replace(text, "_LMS_ORG_IDENTIFIER_", Xml(Underscored(title)) + "_ORG");
  Replace(text, "_LMS_SCO_TITLE_", Xml(names.scoTitle));
  Replace(text, "_LMS_SCO_IDENTIFIER_", Xml(Underscored(names.scoIdentifier)) + "_SCO");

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
    const std::string duration = Tag(run, "LMS_COMPLETION_DURATION");
    const size_t colon = duration.find(':');
    const double hours = plx::Val(duration.substr(0, colon));
    const double minutes = colon == std::string::npos ? 0 : plx::Val(duration.substr(colon + 1));
    Replace(text, "_LMS_TYPICAL_TIME_",
            "PT" + plx::NumberToText(hours) + "H" + plx::NumberToText(minutes) + "M");
    list = run.steps->outputs->GetSCORM2004FileList() + "\r\n" + list;
  } else if (run.args.LMS == pxLMSPublishSCORM || run.args.LMS == pxLMSPublishQVN) {
    Replace(text, "_LMS_TYPICAL_TIME_", Xml(Tag(run, "LMS_COMPLETION_DURATION")));
    list = run.steps->outputs->GetSCORM12FileList() + "\r\n" + list;
    if (quiz && numeric) {
      Replace(text, "_LMS_PASS_SCORE_", plx::NumberToText(plx::Val(threshold)));
    } else {
      Replace(text, "<adlcp:masteryscore>_LMS_PASS_SCORE_</adlcp:masteryscore>",
              "<adlcp:masteryscore />");
    }
  }
  Replace(text, "_LMS_RES_TITLE_", Xml(Underscored(title) + "_RES"));
  if (run.NewWindow()) Replace(text, "index_lms.html", "launcher.html");
  Replace(text, "_LMS_FILELIST_", list);
  if (!plx::WriteTextFile(file, text, plx::TextEncoding::Ansi)) run.Fail("imsmanifest.xml could not be written");
  run.DoEvents();
}

void FillCourseFile(Run& run, const fs::path& file,
                    std::initializer_list<std::pair<std::string_view, std::string>> values) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return;
  std::string text = plx::ReadTextFile(file).value_or("");
  for (const auto& [placeholder, value] : values) Replace(text, placeholder, value);
  if (!plx::WriteTextFile(file, text, plx::TextEncoding::Ansi))
    run.Fail(file.filename().string() + " could not be written");
}

}  // namespace

void CopyLmsTemplate(Run& run) {
  const char* folder = TemplateFolder(run.args.LMS);
  if (!folder) return;
  const fs::path source = run.addIn / "players 5.0" / folder;
  std::error_code ec;
  if (!fs::is_directory(source, ec)) run.Fail("the LMS template folder " + source.string() + " is missing");
  fs::copy(source, run.staging, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  if (ec) run.Fail("the LMS template files could not be copied: " + ec.message());

  const fs::path config = run.staging / "lms" / "Configuration.js";
  if (fs::is_regular_file(config, ec)) {
    std::string text = plx::ReadTextFile(config).value_or("");
    fs::permissions(config, fs::perms::owner_write, fs::perm_options::add, ec);
    Replace(text, "var strLMSStandard = \"AUTO\";",
            std::string("var strLMSStandard = \"") + StandardWord(run.args.LMS) + "\";");
    if (!plx::WriteTextFile(config, text, plx::TextEncoding::Ansi))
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
  const std::string quiz = Tag(run, "LMS_COMPLETION_METHOD") == "QUIZ" ? "1" : "";
  FillCourseFile(run, run.staging / "course.au",
                 {{"_AICC_URL_", CsvField(names.launchFile)},
                  {"_AICC_MAX_SCORE_", quiz.empty() ? "" : "100"},
                  {"_AICC_MASTERY_SCORE_",
                   quiz.empty() ? "" : CsvField(Tag(run, "LMS_COMPLETION_THRESHOLD"))}});
  FillCourseFile(run, run.staging / "course.crs",
                 {{"_AICC_COURSE_CREATOR_", IniValue(Tag(run, "LMS_COMPLETION_CREATOR"))},
                  {"_AICC_COURSE_ID_", IniValue(names.aiccIdentifier)},
                  {"_AICC_COURSE_TITLE_", IniValue(names.title)},
                  {"_AICC_COURSE_DESCRIPTION_", IniValue(Tag(run, "LMS_COMPLETION_DESC"))}});
  FillCourseFile(run, run.staging / "course.des",
                 {{"_AICC_COURSE_TITLE_", CsvField(names.title)},
                  {"_AICC_DESCRIPTION_", CsvField(Tag(run, "LMS_COMPLETION_DESC"))}});
}

}  // namespace tsy
