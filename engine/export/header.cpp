/*
 * Writes the opening part of the presentation XML: the declaration, the start of the root element,
 * the LMS settings and the document properties with the presenter. Values pass through the Head
 * helper, which reads tags and properties and appends to the run's shared lines, so the order of
 * calls is the order in the output. The lines around the properties group stand outside the
 * Guarded steps. The root element is still open when the export function returns.
 */
#include "engine/export/header.h"

#include <cctype>
#include <optional>

#include "engine/export/files.h"
#include "engine/export/free_text.h"
#include "engine/slidemovie/error_report.h"
#include "engine/support/folders.h"
#include "engine/support/tag_files.h"
#include "engine/support/xml_text.h"
#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/ppt/tags.h"

namespace tsy {

namespace fs = std::filesystem;

namespace {

class Head {
 public:
  Head(PublishState& state, ppt::Presentation& p) : state_(state), p_(p) {}

  void Add(std::string line) { state_.PresentationLines.push_back(std::move(line)); }
  std::string Tag(std::string_view name) const { return ppt::GetTag(p_, name); }

  void Lms() {
    // "Yes" fills in everything. "Maybe" fills in just the completion method and target; the
    // protocol and the threshold stay empty. With other values all five elements are written
    // empty, not left out.
    const std::string publish = Tag(plx::names::tag::kLmsPublish);
    Add("<LmsProperties>");
    Add("<protocol>");
    if (publish == "Yes") {
      Add(TextElement("method", Tag(plx::names::tag::kLmsProtocolMethod)));
      Add(TextElement("version", Tag(plx::names::tag::kLmsProtocolVersion)));
    } else {
      Add("<method/>");
      Add("<version/>");
    }
    Add("</protocol>");
    Add("<completion>");
    const std::string method = Tag(plx::names::tag::kLmsCompletionMethod);
    if (publish == "Yes" || publish == "Maybe") {
      Add(TextElement("method", method));
    } else {
      Add("<method/>");
    }
    if (publish == "Yes") {
      Add(TextElement("threshold", Tag(plx::names::tag::kLmsCompletionThreshold)));
    } else {
      Add("<threshold/>");
    }
    if (publish == "Yes" || publish == "Maybe") {
      Add(TextElement("target", Tag(plx::names::tag::kLmsCompletionTarget)));
    } else {
      Add("<target/>");
    }
    Add("</completion>");
    Add("</LmsProperties>");
    // Compared without regard to case, so "View" counts too. "Maybe" does not lead here, although
    // it writes the method above.
    if (publish == "Yes" && plx::ToUpperAscii(method) == "VIEW") CompletionWords();
  }

  void CompletionWords() {
    const std::string reporting = Tag(plx::names::tag::kLmsReporting);
    const bool completed = reporting == "2" || reporting == "3";
    const bool failed = reporting == "1" || reporting == "3";
    Add("   <lmscompletion>");
    Add(completed ? "      <pass>completed</pass>" : "      <pass>passed</pass>");
    Add(failed ? "      <fail>failed</fail>" : "      <fail>incomplete</fail>");
    Add("   </lmscompletion>");
  }

  std::string Property(std::string_view name) {
    return ppt::PropertyText(p_.BuiltInDocumentProperties().Item(name).Value);
  }

 private:
  PublishState& state_;
  ppt::Presentation& p_;
};

void AddPresenter(Head& head, PublishState& state, ppt::Presentation& p,
                  const ExportOptions& options, SlideTimingAndMasters& presenters) {
  const std::string& guid = options.presenterGUID;
  // The GUID becomes the file name of the card and the photo, so it is used only if SafeFileName
  // leaves it unchanged. Otherwise the run goes on as if no presenter were found.
  const bool usable = !guid.empty() && plx::SafeFileName(guid) == guid;
  if (!guid.empty() && !usable) plx::Trace("Export > presenter GUID refused as a file name");
  std::optional<PresenterRecord> record;
  if (usable) Guarded([&] { record = presenters.FindPresenter(guid); });
  if (record) {
    // A failed copy is only traced: the presenter's details below come from the record, not from
    // the copied card.
    Guarded([&] {
      const fs::path card = GetBasePath(&p) / "objects" / "presenters" / (guid + ".xml");
      const TagSource who{0, "presenter " + guid, record->XmlPath.parent_path()};
      if (const plx::Status copied = CopyTaggedFile(state, who, record->XmlPath, card); !copied)
        plx::Trace("Export > presenter card not copied: " + copied.Reason());
    });
  }
  head.Add(CdataElement("PresenterName", record ? record->Name : ""));
  head.Add(CdataElement("PresenterTitle", record ? record->Title : ""));
  head.Add(CdataElement("PresenterCompany", ""));
  head.Add(CdataElement("PresenterEmail", record ? record->Email : ""));
  head.Add(CdataElement("PresenterBio", record ? record->Bio : ""));
  std::error_code ec;
  const std::string photo = guid + ".swf";
  // The photo is named only when its movie is already in the swf folder, so that has to be put
  // there before this runs. The error code keeps a failed test from throwing.
  head.Add(usable && fs::is_regular_file(state.SWFPath / photo, ec)
               ? CdataElement("PresenterPhoto", photo)
               : std::string("<PresenterPhoto/>"));
}

}  // namespace

// Checks the shape of the stored text, not the calendar: a month of 13 would pass. Text of another
// shape gives an empty result, which the caller traces. Whatever follows the seconds, such as a
// zone, is dropped without converting the time.
std::string CreationDateText(std::string_view stored) {
  const auto digits = [&](std::size_t at, std::size_t n) {
    if (stored.size() < at + n) return false;
    for (std::size_t i = at; i < at + n; ++i)
      if (!std::isdigit(static_cast<unsigned char>(stored[i]))) return false;
    return true;
  };
  if (!digits(0, 4) || stored[4] != '-' || !digits(5, 2) || stored[7] != '-' || !digits(8, 2))
    return {};
  const std::string date(stored.substr(0, 10));
  if (stored.size() == 10) return date;
  if ((stored[10] != 'T' && stored[10] != ' ') || !digits(11, 2) || stored[13] != ':' ||
      !digits(14, 2))
    return {};
  std::string time(stored.substr(11, 5));
  // Missing or malformed seconds become ":00", so "14:07" gives "14:07:00".
  time += (stored.size() >= 19 && stored[16] == ':' && digits(17, 2))
              ? std::string(stored.substr(16, 3))
              : std::string(":00");
  // Midnight is taken to mean that no time was stored, and only the date is returned.
  return time == "00:00:00" ? date : date + " " + time;
}

void ExportPresentationProperties(PublishState& state, ppt::Presentation& p,
                                  const ExportOptions& options, SlideTimingAndMasters& presenters) {
  Head head(state, p);
  head.Add("<?xml version=\"1.0\" encoding=\"UTF-16\"?>");
  head.Add("<Presentation>");
  head.Add("<pptaddin>Tessaly Plexivo version 5 Pro,build4d4</pptaddin>");
  // The deck's file name only: a published folder never shows the author's folders.
  Guarded([&] {
    // Ampersands are removed, not escaped: "R&D.pptx" is written as "RD.pptx".
    head.Add(TextElement("Filename",
                         plx::ReplaceAll(fs::path(p.FullName()).filename().string(), "&", "")));
  });
  Guarded([&] { head.Lms(); });
  head.Add("<BuiltinProperties>");
  const std::string& title = options.publishTitle;
  head.Add(CdataElement("Title", plx::Trim(title).empty() ? std::string("Untitled") : title));
  Guarded([&] { head.Add(CdataElement("Subject", CleanedText(head.Property("Subject")))); });
  Guarded([&] { head.Add(CdataElement("Author", CleanedText(head.Property("Author")))); });
  Guarded([&] {
    const std::string stored = head.Property("Creation Date");
    // A property that is not set is left out quietly; only text that cannot be understood is
    // traced.
    if (stored.empty()) return;
    const std::string date = CreationDateText(stored);
    if (date.empty()) {
      plx::Trace("Export > creation date not understood: " + stored);
      return;
    }
    head.Add(TextElement("CreationDate", date));
  });
  Guarded([&] {
    const std::string name = fs::path(p.Name()).filename().string();
    // Cuts at the first dot, not the last: "Q3.final.pptx" gives "Q3". A name without a dot is
    // kept whole, since find then returns npos.
    head.Add(TextElement("BasePath", CleanedText(name.substr(0, name.find('.')))));
  });
  AddPresenter(head, state, p, options, presenters);
  head.Add("</BuiltinProperties>");
}

}  // namespace tsy
