/*
 * Edits the course data and completion tracking that a presentation carries in its tags. Open
 * reads the tags into the fields and builds the list of slides that can be tracked, Show puts in
 * defaults for a type not yet confirmed, and Ok writes the fields back. Track is the common path
 * for an entry chosen by Open or by the author: it takes the score from the slide's tag or,
 * through ReadQuizPackage, from the quiz package. Whether titles and identifiers are derived on
 * that path hangs on reopened_, which Open must set before it selects an entry.
 */
#include "authoring/publish/lms_model.h"

#include <system_error>

#include "authoring/core/file_helpers.h"
#include "engine/support/classes/unzip.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/com/com.h"
#include "platform/ppt/tags.h"
#include "platform/ppt/xml_values.h"

namespace authoring::publish {

namespace fs = std::filesystem;

namespace {

// An examora.xml larger than this is not read.
constexpr std::uintmax_t kMostQuizXmlBytes = 16u << 20;
// Joins an entry's name and its slide number in Open. Track cuts the label at the same mark to get
// the name back, so both must use this constant.
constexpr const char* kSlideMark = " (Slide: ";

// Gives the text between the first open mark and the next close mark after it. A missing mark
// gives the same empty result as an empty value.
std::string Between(std::string_view text, std::string_view open, std::string_view close) {
  const size_t a = text.find(open);
  if (a == std::string_view::npos) return {};
  const size_t from = a + open.size();
  const size_t b = text.find(close, from);
  if (b == std::string_view::npos) return {};
  return std::string(text.substr(from, b - from));
}

}  // namespace

std::string LmsIdentifier(std::string_view text) {
  return plx::ReplaceAll(std::string(text), " ", "_");
}

std::string DigitsAndPoints(std::string_view text) {
  std::string out;
  for (char ch : text)
    if ((ch >= '0' && ch <= '9') || ch == '.') out += ch;
  return out;
}

std::string DigitsAndColons(std::string_view text) {
  std::string out;
  for (char ch : text)
    if ((ch >= '0' && ch <= '9') || ch == ':') out += ch;
  return out;
}

std::string QuizTitle(std::string_view xml) {
  return ppt::GetXMLValue("<assessment title=\"", "\" ident=\"A1001\">", xml);
}

// Looks for a ready percentage first and otherwise works it out from the first decvar element: a
// maxvalue of 20 and a cutvalue of 15 give 15 / 20 * 100 = 75.
std::string QuizPassingScore(std::string_view xml) {
  std::string score = ppt::GetXMLValue("<passing_percentage>", "</passing_percentage>", xml);
  if (!score.empty()) return score;
  const size_t at = xml.find("<decvar varname = ");
  if (at == std::string_view::npos) return {};
  std::string_view decvar = xml.substr(at);
  const size_t end = decvar.find("/>");
  // Cuts the text at the end of this element, so that a missing attribute is not taken from a
  // later element.
  if (end != std::string_view::npos) decvar = decvar.substr(0, end + 1);
  // The marks are matched letter for letter, and the blanks around "=" differ between the two
  // attributes. Tidying either string would stop it from matching.
  const std::string maxText = Between(decvar, "maxvalue= \"", "\"");
  const std::string cutText = Between(decvar, "cutvalue = \"", "\"");
  const float most = static_cast<float>(plx::Val(maxText));
  const float cut = static_cast<float>(plx::Val(cutText));
  // A maximum of 0 (or none) gives no score.
  if (!(most > 0.0f)) return {};
  return plx::SingleToText(cut / most * 100.0f);
}

// The presentation and the settings store are held by reference and must outlive the model.
LmsDialogModel::LmsDialogModel(ppt::Presentation& presentation, plx::SettingsStore& settings,
                               std::string publishTitle)
    : p_(presentation), settings_(settings), publishTitle_(std::move(publishTitle)) {}

LmsDialogModel::~LmsDialogModel() = default;

std::string LmsDialogModel::Tag(std::string_view name) const { return GetTag(p_, name); }

void LmsDialogModel::Open() {
  types.items = LmsEntries(settings_.GetSetting(plx::names::kApp, plx::names::section::kOptions,
                                                plx::names::key::kTessalyUploader, "0") == "1");
  SetType(0);
  reporting.items = {"Passed/Incomplete", "Passed/Failed", "Completed/Incomplete",
                     "Completed/Failed"};
  reporting.index = 0;
  // Must be known before the first Track call below, which reads it to decide whether to derive
  // titles and identifiers.
  reopened_ = !Tag(plx::names::tag::kLmsCompletionMethod).empty();

  title = Tag(plx::names::tag::kLmsCompletionTitle);
  id = Tag(plx::names::tag::kLmsCompletionId);
  description = Tag(plx::names::tag::kLmsCompletionDesc);
  subject = Tag(plx::names::tag::kLmsCompletionSubject);
  version = Tag(plx::names::tag::kLmsCompletionVersion);
  duration = Tag(plx::names::tag::kLmsCompletionDuration);
  scoTitle = Tag(plx::names::tag::kLmsCompletionScoTitle);
  scoId = Tag(plx::names::tag::kLmsCompletionScoId);
  aiccTitle = Tag(plx::names::tag::kLmsCompletionTitle);
  aiccId = Tag(plx::names::tag::kLmsCompletionAiccId);
  aiccDescription = Tag(plx::names::tag::kLmsCompletionDesc);
  aiccUrl = Tag(plx::names::tag::kLmsCompletionUrl);
  aiccCreator = Tag(plx::names::tag::kLmsCompletionCreator);

  // trackSlideIndexes, trackSlideIds and tracked.items run in parallel: one position means the
  // same slide in each. They are cleared together here so that a second Open starts afresh.
  trackSlideIndexes.clear();
  trackSlideIds.clear();
  tracked.items.clear();
  tracked.index = -1;
  slideCount.items.clear();
  const std::string interaction = Tag(plx::names::tag::kLmsCompletionInteraction);
  ppt::Slides& slides = p_.Slides();
  totalSlides = slides.Count();
  // Appends to the three parallel lists before calling Track, because Track looks up the new
  // entry's position in them. When several slides match the stored interaction, the last one stays
  // selected.
  auto add = [&](ppt::Slide& s, int position, const std::string& name) {
    tracked.items.push_back(name + kSlideMark + std::to_string(position) + ")");
    trackSlideIndexes.push_back(position);
    trackSlideIds.push_back(s.SlideID());
    if (GetTag(s, plx::names::tag::kInteractionId) == interaction)
      Track(static_cast<int>(tracked.items.size()) - 1, false);
  };
  for (int i = 1; i <= totalSlides; ++i) {
    // The try stands inside the loop, so a slide that cannot be read costs its own entry and the
    // remaining slides are still listed.
    try {
      ppt::SlidePtr s = slides.Item(i);
      // Inserting at the front makes the list run downwards: three readable slides give "3", "2",
      // "1". The fallback index 0 further down therefore means the highest number.
      if (static_cast<int>(slideCount.items.size()) < totalSlides)
        slideCount.items.insert(slideCount.items.begin(), std::to_string(i));
      if (GetTag(*s, plx::names::tag::kOverride) == "INTERACTION" &&
          plx::ToLowerAscii(GetTag(*s, plx::names::tag::kInteractionType)) == "choices")
        add(*s, i, GetTag(*s, plx::names::tag::kInteractionTitle));
    } catch (const std::exception& e) {
      plx::Trace("LMS: slide " + std::to_string(i) + ": " + e.what());
    }
  }
  // A second pass, so that quiz slides follow the Choices slides in the list instead of mixing
  // with them by position.
  for (int i = 1; i <= totalSlides; ++i) {
    try {
      ppt::SlidePtr s = slides.Item(i);
      if (GetTag(*s, plx::names::tag::kOverrideQuiz) == "YES")
        add(*s, i,
            GetFileNameFromPath(plx::ToPosixSeparators(GetTag(*s, plx::names::tag::kExzUrl)), "",
                                true));
    } catch (const std::exception& e) {
      plx::Trace("LMS: slide " + std::to_string(i) + ": " + e.what());
    }
  }

  // Set after the loops because Track may have switched quiz tracking on while filling; the stored
  // method overrides that. On first use with no matching entry, the Track(0, false) below switches
  // it on again.
  trackByQuiz = Tag(plx::names::tag::kLmsCompletionMethod) == "QUIZ";
  slideCount.index = -1;
  slideCount.SelectText(Tag(plx::names::tag::kLmsCompletionThreshold));
  quizOptionEnabled = trackedEnabled = !tracked.items.empty();
  if (tracked.items.empty()) trackByQuiz = false;
  if (slideCount.index < 0 && !slideCount.items.empty()) slideCount.index = 0;
  if (tracked.index < 0 && !tracked.items.empty()) Track(0, false);
  const std::string report = Tag(plx::names::tag::kLmsReporting);
  const int r = report.empty() ? 0 : static_cast<int>(plx::Val(report));
  // Accepts only the exact texts "0" to "3". "2" selects entry 2, while "02" or "2.5" does not
  // match its number written back and falls to 0, as does "7".
  reporting.index = r >= 0 && r <= 3 && (report.empty() || report == std::to_string(r)) ? r : 0;
}

// An index outside the list is ignored and the old type stays. The visible groups and the offset
// of the reporting block follow from the index, so they are set together with it.
void LmsDialogModel::SetType(int index) {
  if (index < 0 || index >= static_cast<int>(types.items.size())) return;
  types.index = index;
  scormGroupsVisible = index == kScorm12 || index == kScorm2004;
  aiccGroupVisible = index == kAicc;
  reportingTop = scormGroupsVisible ? 4200 : aiccGroupVisible ? 3060 : 540;
}

void LmsDialogModel::Show() {
  const int t = types.index;
  // Ok writes the data tag, so an empty one means that this kind of data was never confirmed for
  // the deck. The defaults then replace what Open and Track put in these fields; a negative type
  // is treated as SCORM. A publish title "My Course" gives the identifier "My_Course".
  if ((t == kScorm12 || t == kScorm2004 || t < 0) && Tag(plx::names::tag::kLmsDataScorm).empty()) {
    title = publishTitle_;
    id = LmsIdentifier(title);
    duration = "01:00:00";
    scoTitle = title;
    scoId = LmsIdentifier(title);
    version = "1.0";
  }
  if (t == kAicc && Tag(plx::names::tag::kLmsDataAicc).empty()) {
    title = aiccTitle = publishTitle_;
    aiccId = LmsIdentifier(title);
    aiccCreator.clear();
    aiccUrl = plx::names::kAiccSampleLaunchAddress;
  }
}

void LmsDialogModel::SelectTracked(int index) {
  if (index < 0 || index >= static_cast<int>(tracked.items.size())) return;
  // Tells Ok that the tracked entry is a deliberate choice, to be stored even when completion is
  // tracked by slides.
  pickedByAuthor_ = true;
  Track(index, true);
}

// Quiz tracking cannot be switched on while Open has found nothing to track.
void LmsDialogModel::SetTrackByQuiz(bool quiz) { trackByQuiz = quiz && quizOptionEnabled; }

// Selects an entry and refreshes the score from its slide. The index must be valid for the three
// parallel lists, as no check is made here; SelectTracked checks it, and Open passes positions it
// has just filled.
void LmsDialogModel::Track(int index, bool byAuthor) {
  tracked.index = index;
  // The opening's own choice fills the fields only on first use.
  const bool fill = byAuthor || !reopened_;
  const std::string text = tracked.items[index];
  if (fill) {
    trackByQuiz = true;
    scoTitle = text.substr(0, text.find(kSlideMark));
    id = LmsIdentifier(title);
  }
  try {
    ppt::SlidePtr s = p_.Slides().Item(trackSlideIndexes[index]);
    score = GetTag(*s, plx::names::tag::kInteractionPassingScore);
    // A score of "0" counts as no score and is shown empty. A quiz package read below replaces the
    // value taken from the tag.
    if (score == "0") score.clear();
    const std::string package = GetTag(*s, plx::names::tag::kExzUrl);
    if (!package.empty()) ReadQuizPackage(plx::ToPosixSeparators(package), fill);
  } catch (const std::exception& e) {
    plx::Trace("LMS: tracked entry: " + std::string(e.what()));
  }
}

// Unpacks examora.xml from the package into the working folder and takes the score from it, with
// title and lesson identifier too when fill is set. On any return before the text is read, the
// fields keep their values.
void LmsDialogModel::ReadQuizPackage(const std::string& package, bool fill) {
  std::error_code ec;
  if (!fs::is_regular_file(package, ec)) return;
  try {
    // Made on the first package and used again for later ones; the model owns it, so it lasts as
    // long as the model.
    if (!work_) work_ = std::make_unique<plx::TempDir>("lms");
  } catch (const std::exception& e) {
    plx::Trace("LMS: no working folder: " + std::string(e.what()));
    return;
  }
  std::shared_ptr<tsy::cUnzip> unzip = plx::CreateObject<tsy::cUnzip>(tsy::cUnzip::kProgId);
  if (!unzip) return;
  unzip->ZipFile(package);
  unzip->Directory();
  // Only an entry inside the package counts: a folder part with ".." or a
  // root is refused.
  auto inside = [](const std::string& folder) {
    // Both kinds of slash are tested because the folder text may use either. "a\..\b" fails on its
    // ".." part and "C:\x" on the colon.
    if (!folder.empty() && (folder.front() == '\\' || folder.front() == '/')) return false;
    for (const std::string& part : plx::Split(plx::ReplaceAll(folder, "\\", "/"), "/"))
      if (part == ".." || part.find(':') != std::string::npos) return false;
    return true;
  };
  // Entries count from 1. Each one is set explicitly, so everything but a matching examora.xml is
  // deselected.
  for (std::int32_t i = 1; i <= unzip->FileCount(); ++i)
    unzip->FileSelected(i, unzip->FileName(i) == "examora.xml" && inside(unzip->FileDirectory(i)));
  unzip->UnzipFolder(work_->path().string());
  // Without folder names the entry lands directly in the working folder, where the path below
  // expects it, whatever folder it had in the package.
  unzip->UseFolderNames(false);
  unzip->Unzip();
  unzip.reset();

  const fs::path file = work_->path() / "examora.xml";
  // symlink_status does not follow links, so a link under this name is not a regular file and is
  // not read.
  if (!fs::is_regular_file(fs::symlink_status(file, ec))) return;
  std::string text;
  if (fs::file_size(file, ec) <= kMostQuizXmlBytes && !ec)
    text = GetTextFileContents(file.string(), kMostQuizXmlBytes);
  // Removed after each read because the folder is reused: a later package without an examora.xml
  // would otherwise show the data of this one.
  fs::remove(file, ec);
  if (text.empty()) return;
  if (fill) {
    title = QuizTitle(text);
    scoId = LmsIdentifier(title);
  }
  score = QuizPassingScore(text);
  if (score == "0") score.clear();
}

// Writes the fields of the selected type, then the tracking data shared by the types, and finally
// the mark that the data was confirmed.
void LmsDialogModel::Ok() {
  const int t = types.index;
  if (t == kScorm12 || t == kScorm2004) {
    SetTag(p_, plx::names::tag::kLmsCompletionTitle, title);
    SetTag(p_, plx::names::tag::kLmsCompletionDesc, description);
    SetTag(p_, plx::names::tag::kLmsCompletionId, id);
    SetTag(p_, plx::names::tag::kLmsCompletionSubject, subject);
    SetTag(p_, plx::names::tag::kLmsCompletionVersion, version);
    SetTag(p_, plx::names::tag::kLmsCompletionDuration, duration);
    SetTag(p_, plx::names::tag::kLmsCompletionScoTitle, scoTitle);
    SetTag(p_, plx::names::tag::kLmsCompletionScoId, scoId);
  } else if (t == kAicc) {
    // Title and description use the same tags as the SCORM branch, so confirming one type replaces
    // the values the other would show on the next Open.
    SetTag(p_, plx::names::tag::kLmsCompletionTitle, aiccTitle);
    SetTag(p_, plx::names::tag::kLmsCompletionDesc, aiccDescription);
    SetTag(p_, plx::names::tag::kLmsCompletionAiccId, aiccId);
    SetTag(p_, plx::names::tag::kLmsCompletionUrl, aiccUrl);
    SetTag(p_, plx::names::tag::kLmsCompletionCreator, aiccCreator);
  } else if (t == kQvn) {
    SetTag(p_, "QVN_DATA", "1");
  }
  const int sel = tracked.index;
  const bool hasEntry = sel >= 0 && sel < static_cast<int>(trackSlideIds.size());
  // Slide tracking after a reopening keeps the stored entry unless the
  // author picked one.
  if (trackByQuiz || pickedByAuthor_ || !reopened_)
    SetTag(p_, plx::names::tag::kLmsCompletionInteraction,
           hasEntry ? std::to_string(trackSlideIds[sel]) : "");
  // The threshold tag has two meanings, told apart by the method tag: a slide number under "VIEW",
  // a passing score under "QUIZ". The two must be written together.
  if (!trackByQuiz) {
    SetTag(p_, plx::names::tag::kLmsCompletionThreshold, slideCount.Text());
    SetTag(p_, plx::names::tag::kLmsCompletionMethod, "VIEW");
    SetTag(p_, plx::names::tag::kLmsCompletionTarget, "");
  } else {
    // The score as shown; empty for a zero or unreadable one.
    const double v = plx::Val(score);
    SetTag(p_, plx::names::tag::kLmsCompletionThreshold, v > 0 ? score : "");
    SetTag(p_, plx::names::tag::kLmsCompletionMethod, "QUIZ");
    SetTag(p_, plx::names::tag::kLmsCompletionTarget,
           hasEntry ? std::to_string(trackSlideIndexes[sel]) : "");
    if (hasEntry)
      SetTag(p_, plx::names::tag::kLmsCompletionTargetId, std::to_string(trackSlideIds[sel]));
  }
  SetTag(p_, plx::names::tag::kLmsReporting,
         std::to_string(reporting.index < 0 ? 0 : reporting.index));
  // Show reads this mark to leave confirmed data alone, and PublishDialogModel::Checks refuses an
  // LMS publish without it.
  if (t == kScorm12 || t == kScorm2004) SetTag(p_, plx::names::tag::kLmsDataScorm, "Yes");
  if (t == kAicc) SetTag(p_, plx::names::tag::kLmsDataAicc, "Yes");
  chosen = true;
}

}  // namespace authoring::publish
