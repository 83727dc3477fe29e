// The LMS settings dialog (frmLMS, "LMS Metadata") without a screen: the
// course and lesson data of the LMS standard, the reported status words and
// how completion is tracked (slides viewed, or one quiz or Choices game),
// kept in the presentation's LMS_* tags.
//
// What it does otherwise than the dialog it replaces:
// - Reopening changes nothing stored by itself: the tracked entry the opening
//   restores (or picks) does not derive titles and identifiers again or
//   switch slide tracking to quiz tracking; that happens only on first use
//   (no LMS_COMPLETION_METHOD stored yet) and when the author picks an entry.
//   With slide tracking, OK keeps the stored LMS_COMPLETION_INTERACTION unless
//   the author picked an entry.
// - OK keeps the quiz wizard's EXZ_ADVANCE_MODE of the tracked quiz.
// - A quiz package whose maximum score is 0 (or unreadable) gives an empty
//   score, not a division by zero.
// - The quiz package's examora.xml is unpacked through cUnzip (which refuses
//   links, "..", absolute names and bombs) into a folder of this dialog's own
//   (mkdtemp), removed with it; a file over 16 MiB is not read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "authoring/publish/publish_model.h"
#include "platform/base/paths.h"
#include "platform/ppt/ppt.h"
#include "platform/settings/settings.h"
#include "platform/ui/form_fields.h"

namespace authoring::publish {

// Blanks become "_" (the identifier fields).
std::string LmsIdentifier(std::string_view text);
// What the version field keeps of a typed text: digits and points.
std::string DigitsAndPoints(std::string_view text);
// What the duration field keeps: digits and colons.
std::string DigitsAndColons(std::string_view text);
// The passing score of a quiz package's examora.xml text ("" when none).
std::string QuizPassingScore(std::string_view examoraXml);
// The assessment title of that text.
std::string QuizTitle(std::string_view examoraXml);

enum LmsType : int { kScorm12 = 0, kScorm2004 = 1, kAicc = 2, kQvn = 3 };

class LmsDialogModel {
 public:
  // publishTitle: the Publish dialog's title field (the defaults' title).
  LmsDialogModel(ppt::Presentation& presentation, plx::SettingsStore& settings,
                 std::string publishTitle);
  ~LmsDialogModel();
  LmsDialogModel(LmsDialogModel&&) = default;

  // A: the opening (lists, fields from the tags, tracked entries).
  void Open();
  // C: the type (by the caller before Show, or by the author).
  void SetType(int index);
  // B: the defaults when the dialog is shown.
  void Show();
  // D: the author picks a tracked entry.
  void SelectTracked(int index);
  void SetTrackByQuiz(bool quiz);
  void SelectSlideCount(int index) { SelectIn(slideCount, index); }
  void SelectReporting(int index) { SelectIn(reporting, index); }
  // The text fields, each with its caption and limit (identifiers make
  // blanks "_"; the version keeps digits and points, the duration digits and
  // colons). The SCORM course, its lesson, and the AICC course.
  static constexpr plx::ui::TextRule kTitle{PLX_FIELD("title", "Title:")};
  static constexpr plx::ui::TextRule kDescription{PLX_FIELD("description", "Description:"), 500};
  static constexpr plx::ui::TextRule kId{PLX_FIELD("id", "Identifier:"), 0, &LmsIdentifier};
  static constexpr plx::ui::TextRule kVersion{PLX_FIELD("version", "Version:"), 6,
                                              &DigitsAndPoints};
  static constexpr plx::ui::TextRule kDuration{PLX_FIELD("duration", "Duration:"), 8,
                                               &DigitsAndColons};
  static constexpr plx::ui::TextRule kSubject{PLX_FIELD("subject", "Keywords:"), 500};
  static constexpr plx::ui::TextRule kScoTitle{PLX_FIELD("scoTitle", "Title:")};
  static constexpr plx::ui::TextRule kScoId{PLX_FIELD("scoId", "Identifier:"), 500, &LmsIdentifier};
  static constexpr plx::ui::TextRule kAiccTitle{PLX_FIELD("aiccTitle", "Title:")};
  static constexpr plx::ui::TextRule kAiccDescription{PLX_FIELD("aiccDescription", "Description:"),
                                                      500};
  static constexpr plx::ui::TextRule kAiccId{PLX_FIELD("aiccId", "Identifier:"), 0, &LmsIdentifier};
  static constexpr plx::ui::TextRule kAiccCreator{PLX_FIELD("aiccCreator", "Creator:")};
  static constexpr plx::ui::TextRule kAiccUrl{PLX_FIELD("aiccUrl", "Filename(URL):")};
  // H: the fields as typed, each through its rule.
  void SetTitle(std::string_view text) { title = kTitle.Apply(text); }
  void SetDescription(std::string_view text) { description = kDescription.Apply(text); }
  void SetId(std::string_view text) { id = kId.Apply(text); }
  void SetVersion(std::string_view text) { version = kVersion.Apply(text); }
  void SetDuration(std::string_view text) { duration = kDuration.Apply(text); }
  void SetSubject(std::string_view text) { subject = kSubject.Apply(text); }
  void SetScoTitle(std::string_view text) { scoTitle = kScoTitle.Apply(text); }
  void SetScoId(std::string_view text) { scoId = kScoId.Apply(text); }
  void SetAiccTitle(std::string_view text) { aiccTitle = kAiccTitle.Apply(text); }
  void SetAiccDescription(std::string_view text) {
    aiccDescription = kAiccDescription.Apply(text);
  }
  void SetAiccId(std::string_view text) { aiccId = kAiccId.Apply(text); }
  void SetAiccCreator(std::string_view text) { aiccCreator = kAiccCreator.Apply(text); }
  void SetAiccUrl(std::string_view text) { aiccUrl = kAiccUrl.Apply(text); }
  // F and G.
  void Ok();
  void Cancel() { chosen = false; }

  // State the view shows.
  ListState types, reporting, slideCount, tracked;
  std::string title, description, id, version, duration, subject, scoTitle, scoId;
  std::string aiccTitle, aiccDescription, aiccId, aiccCreator, aiccUrl;
  std::string score;  // the passing score; the view shows it with "%"
  bool trackByQuiz = false;
  bool quizOptionEnabled = true;
  bool trackedEnabled = true;
  bool scormGroupsVisible = true, aiccGroupVisible = false;
  int reportingTop = 4200;  // twips from the page's top
  int totalSlides = 0;
  bool chosen = false;  // closed with OK

  std::vector<int> trackSlideIndexes;
  std::vector<std::int32_t> trackSlideIds;

 private:
  static void SelectIn(ListState& l, int index) {
    if (index >= -1 && index < static_cast<int>(l.items.size())) l.index = index;
  }
  std::string Tag(std::string_view name) const;
  void Track(int index, bool byAuthor);
  void ReadQuizPackage(const std::string& package, bool fill);

  ppt::Presentation& p_;
  plx::SettingsStore& settings_;
  std::string publishTitle_;
  bool reopened_ = false;        // LMS_COMPLETION_METHOD was stored
  bool pickedByAuthor_ = false;  // the author chose the tracked entry
  std::unique_ptr<plx::TempDir> work_;
};

}  // namespace authoring::publish
