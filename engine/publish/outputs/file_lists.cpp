/*
 * Builds the file lines of an LMS package manifest from fixed tables and from lines the caller
 * collected. FileLine formats each fixed name, and the list functions join those lines with CR LF.
 * AssembleLmsFileList puts the player pages first, then the collected lines, then the table that
 * suits the publish type. The joins differ between the lists, so line breaks at the seams need
 * care when one of them changes.
 */
#include "engine/publish/outputs/file_lists.h"

#include <algorithm>
#include <array>

namespace tsy {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// The array size is written out: a name too many does not compile, while a name too few leaves an
// empty entry and so a line with an empty path. Adjust the number with the list.
constexpr std::array<std::string_view, 20> kScorm12Files = {
    "adlcp_rootv1p2.xsd",
    "imscp_rootv1p1p2.xsd",
    "imsmanifest.xml",
    "imsmd_rootv1p2p1.xsd",
    "ims_xml.xsd",
    "index_lms.html",
    "lms/AICCComm.html",
    "lms/AICCFunctions.js",
    "lms/API.js",
    "lms/APIConstants.js",
    "lms/blank.html",
    "lms/browsersniff.js",
    "lms/Configuration.js",
    "lms/goodbye.html",
    "lms/lms.js",
    "lms/LMSAPI.js",
    "lms/NONEFunctions.js",
    "lms/SCORM2004Functions.js",
    "lms/SCORMFunctions.js",
    "lms/UtilityFunctions.js",
};

// Holds all 20 names of the SCORM 1.2 table as well, so a change to the shared lms files belongs
// in both tables.
constexpr std::array<std::string_view, 55> kScorm2004Files = {
    "adlcp_rootv1p2.xsd",
    "adlcp_v1p3.xsd",
    "adlnav_v1p3.xsd",
    "adlseq_v1p3.xsd",
    "datatypes.dtd",
    "imscp_rootv1p1p2.xsd",
    "imscp_v1p1.xsd",
    "imsmanifest.xml",
    "imsmd_rootv1p2p1.xsd",
    "imsss_v1p0.xsd",
    "imsss_v1p0auxresource.xsd",
    "imsss_v1p0control.xsd",
    "imsss_v1p0delivery.xsd",
    "imsss_v1p0limit.xsd",
    "imsss_v1p0objective.xsd",
    "imsss_v1p0random.xsd",
    "imsss_v1p0rollup.xsd",
    "imsss_v1p0seqrule.xsd",
    "imsss_v1p0util.xsd",
    "ims_xml.xsd",
    "index_lms.html",
    "lom.xsd",
    "lomCustom.xsd",
    "lomLoose.xsd",
    "lomStrict.xsd",
    "xml.xsd",
    "XMLSchema.dtd",
    "common/anyElement.xsd",
    "common/dataTypes.xsd",
    "common/elementNames.xsd",
    "common/elementTypes.xsd",
    "common/rootElement.xsd",
    "common/vocabTypes.xsd",
    "common/vocabValues.xsd",
    "extend/custom.xsd",
    "extend/strict.xsd",
    "lms/AICCComm.html",
    "lms/AICCFunctions.js",
    "lms/API.js",
    "lms/APIConstants.js",
    "lms/blank.html",
    "lms/browsersniff.js",
    "lms/Configuration.js",
    "lms/goodbye.html",
    "lms/lms.js",
    "lms/LMSAPI.js",
    "lms/NONEFunctions.js",
    "lms/SCORM2004Functions.js",
    "lms/SCORMFunctions.js",
    "lms/UtilityFunctions.js",
    "unique/loose.xsd",
    "unique/strict.xsd",
    "vocab/custom.xsd",
    "vocab/loose.xsd",
    "vocab/strict.xsd",
};

// The fixed names need no escaping.
std::string FileLine(std::string_view path) {
  std::string line = "<file href=\"";
  line += path;
  line += "\"/>";
  return line;
}

}  // namespace

std::string GetSCORM12FileList() {
  std::string out;
  for (std::string_view path : kScorm12Files) {
    out += FileLine(path);
    // Added after every name, the last included, so this list ends in a line break.
    out += kCrLf;
  }
  return out;
}

std::string GetSCORM2004FileList() {
  std::string out;
  for (std::string_view path : kScorm2004Files) {
    // Written before every name but the first: 55 lines have 54 breaks between them and none at
    // the end.
    if (!out.empty()) out += kCrLf;
    out += FileLine(path);
  }
  return out;
}

std::string GetLaunchFileList(bool IncludeLauncher) {
  if (!IncludeLauncher) return FileLine("player.html");
  return FileLine("launcher.html") + std::string(kCrLf) + FileLine("player.html");
}

std::string GetRandomID(std::int16_t Length, plx::RandomSource& random) {
  return random.Alphanumeric(Length);
}

std::string AssembleLmsFileList(bool include_launcher, LmsPublishType lms_type,
                                std::string_view collected) {
  std::string list = GetLaunchFileList(include_launcher);
  // Added even when collected is empty, so an AICC list without collected lines is the player
  // pages and one line break.
  list += kCrLf;
  list += collected;
  switch (lms_type) {
    case LmsPublishType::SCORM2004:
      list += kCrLf;
      list += GetSCORM2004FileList();
      break;
    case LmsPublishType::SCORM:
    // QVN has no table of its own and shares this one.
    case LmsPublishType::QVN:
      list += kCrLf;
      list += GetSCORM12FileList();
      break;
    case LmsPublishType::AICC:
    case LmsPublishType::None:
      break;
  }
  return list;
}

}  // namespace tsy
