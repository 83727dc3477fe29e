/*
 * Writes the <References> block: the links and attached files named in the deck's numbered tags. A
 * link goes in as its address; a file is first copied into the data folder's downloads and listed
 * under its published name. Each slot is a guarded step, so one that fails leaves the others and
 * the closing line in place.
 */
#include <algorithm>

#include "engine/export/element_writers.h"
#include "engine/slidemovie/error_report.h"
#include "engine/support/folders.h"
#include "engine/support/tag_files.h"
#include "engine/support/xml_text.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/ppt/tags.h"

namespace tsy {

namespace fs = std::filesystem;

namespace {

// The attachments dialog offers 50 slots; a count beyond is traced.
constexpr int kMostReferences = 50;

void AddDoc(PublishState& state, std::string_view title, std::string_view type,
            std::string_view data) {
  auto& lines = state.PresentationLines;
  lines.push_back("<Doc>");
  lines.push_back(CdataElement("Title", plx::Trim(title)));
  lines.push_back("<Type>" + std::string(type) + "</Type>");
  lines.push_back(CdataElement("Data", data));
  lines.push_back("</Doc>");
}

void AddFile(PublishState& state, ppt::Presentation& p, std::string_view title,
             std::string_view path, const std::string& tag, PublishedNames& downloads) {
  // An attachment left out is named, as the copy's refusals are.
  const std::string name = TagFileName(path);
  if (name.empty()) {
    plx::Trace("EnumReferences > refused file name: " + std::string(path));
    Warn(state,
         {0, tag, "\"" + std::string(path) + "\" is no file name; the attachment was left out"});
    return;
  }
  // The path in the tag is tried first, then a file of the same name in the project folder, which
  // helps when the deck has moved to another machine.
  fs::path source = TagPath(path);
  if (!IsPlainFile(source)) source = GetBasePath(&p) / name;
  if (!IsPlainFile(source)) {
    Warn(state, {0, tag,
                 TagPath(path).string() + ": " + PlainFileRefusal(TagPath(path)) +
                     ", and the project folder holds no copy; the attachment was left out"});
    return;
  }
  // The published name serves for both the copy and the entry, so the document points at the file
  // actually written.
  const std::string published = downloads.NameFor(source, plx::ToLowerAscii(name));
  const fs::path target = DataFolder(state) / "downloads" / published;
  if (const plx::Status copied = CopyTaggedFile(state, {0, tag, p.Path()}, source, target);
      !copied) {
    plx::Trace("EnumReferences > " + copied.Reason());
    return;
  }
  // Reached only after the copy succeeded; a refused file gets no entry.
  AddDoc(state, title, "file", published);
}

}  // namespace

fs::path DataFolder(const PublishState& state) { return GetXML(true, *state.settings); }

void EnumReferences(PublishState& state, ppt::Presentation& p, PublishedNames& downloads) {
  const auto tag = [&](std::string_view name) { return ppt::GetTag(p, name); };
  // The bounds lie one outside the valid range so that odd counts stay visible: 200 becomes 51,
  // which is traced and cut to 50, while -3 becomes -1 and gives an empty block.
  int count = static_cast<int>(std::clamp(plx::Val(tag(plx::names::tag::kTessalyReferenceCount)),
                                          -1.0, double{kMostReferences + 1}));
  // A count of 0 still has the first five slots looked at; empty ones are skipped.
  if (count == 0) count = 5;
  if (count > kMostReferences) {
    plx::Trace("EnumReferences > count bounded to " + std::to_string(kMostReferences));
    count = kMostReferences;
  }
  state.PresentationLines.push_back("<References>");
  for (int i = 1; i <= count; ++i) {
    Guarded([&] {
      const std::string n = std::to_string(i);
      const std::string path = tag(std::string(plx::names::tag::kTessalyReferencePrefix) + n);
      if (path.empty()) return;
      const std::string title = tag(std::string(plx::names::tag::kTessalyReferenceTitlePrefix) + n);
      // Type 1 is a file; any other value makes the entry a link.
      if (plx::Val(tag(std::string(plx::names::tag::kTessalyReferenceTypePrefix) + n)) == 1) {
        AddFile(state, p, title, path, std::string(plx::names::tag::kTessalyReferencePrefix) + n,
                downloads);
      } else {
        AddDoc(state, title, "link", plx::Trim(path));
      }
    });
  }
  state.PresentationLines.push_back("</References>");
}

}  // namespace tsy
