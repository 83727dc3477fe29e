// Presentation files (.pptx) for the object model: the reader fills a
// ppt::Presentation from a package; the saver writes tags and custom document
// properties back into the package it came from (every other part kept as it
// was stored), or writes a whole new package for a presentation made in memory.
//
//   auto app = ppt::Application::Create();
//   pptx::InstallFileHandler(*app);
//   auto p = app->PresentationsOpen("deck.pptx");
//   p->Tags().Add("PUBLISH_TITLE", "Deck");
//   p->Save();
#pragma once

#include <filesystem>
#include <memory>

#include "platform/ppt/ppt.h"
#include "platform/ppt/pptx/package.h"

namespace pptx {

// What the saver needs to know about a loaded presentation: the package and
// which part and element each slide, shape and tag list came from.
struct LoadRecord;

// Fills an empty presentation from the file. Throws PackageError naming the
// file and what is wrong; the presentation is left partly filled then.
std::shared_ptr<LoadRecord> LoadPresentation(ppt::Presentation& into,
                                             const std::filesystem::path& file,
                                             const Limits& limits = {});

// The same over the bytes of a file; name is used in messages. FullName is
// left as it is.
std::shared_ptr<LoadRecord> LoadPresentationBytes(ppt::Presentation& into, std::string bytes,
                                                  const std::string& name, const Limits& limits = {});

// Writes the presentation to file, atomically. With the record of its load:
// the original package with the changed tag parts, owner parts, relationships,
// content types and custom properties; otherwise a new package. A file that
// is a symbolic link is written through to its target; a read-only file
// (IsReadOnlyFile) is not replaced; a file that holds the very bytes the save
// would write is left as it is. Throws PackageError. The record follows the
// saved package afterwards.
void SavePresentation(const ppt::Presentation& p, const std::filesystem::path& file,
                      LoadRecord* record);

// True for an existing file its owner cannot write (no owner write bit, or
// not writable by this process).
bool IsReadOnlyFile(const std::filesystem::path& file);

// The model's file handler: opens with LoadPresentation, saves with
// SavePresentation, and keeps the load record of each open presentation.
// Failures reach the model's callers as ppt::ComError.
class PptxFileHandler : public ppt::PresentationFileHandler {
 public:
  void Load(ppt::Presentation& into, const std::filesystem::path& path) override;
  void Save(const ppt::Presentation& p, const std::filesystem::path& path) override;

 private:
  struct Entry {
    std::weak_ptr<const ppt::Presentation> presentation;
    std::shared_ptr<LoadRecord> record;
  };
  LoadRecord* RecordOf(const ppt::Presentation& p);
  std::vector<Entry> records_;
};

// Sets a PptxFileHandler on the application.
void InstallFileHandler(ppt::Application& app);

}  // namespace pptx
