// The project zip: the saved presentation file with its project folder (the
// narration, the "objects" folder, the loose files and the local web-object
// folders) in one archive named after the publish title, so that a
// presentation and its narration travel as one file.
//
// The presentation stays open and unchanged: the file on disk (FullName) is
// what is packed, so the publish run saves it first. Entries are stored
// relative to the presentation's folder: "Deck.pptx", "Deck/narration/…".
#pragma once

#include <filesystem>
#include <string>

#include "engine/publish/outputs/services.h"
#include "platform/ppt/ppt.h"
#include "platform/ui/progress.h"

namespace tsy {

// The presentation's project folder name: the property TessalyPath when it
// is a safe file name, else the file name without its extension (a refused
// value is traced). Empty for a presentation never saved.
std::string ProjectName(const ppt::Presentation& presentation);
// Its folder beside the presentation file; empty for a presentation never saved.
std::filesystem::path ProjectFolder(const ppt::Presentation& presentation);

struct ProjectZipRequest {
  // False: the archive holds the presentation file alone.
  bool include_project = true;
  // Folder of the finished archive; empty: the presentation's folder.
  std::filesystem::path output_folder{};
  // True packs the WAV files of the narration and objects folders too.
  bool PackWAVs = false;
};

struct ProjectZipResult {
  enum class Outcome { kZipped, kDeclined, kFailed };
  Outcome outcome = Outcome::kFailed;
  std::filesystem::path archive;        // kZipped: the finished archive
  std::filesystem::path output_folder;  // the folder used (the request's, or the presentation's)
  std::string reason;                   // kFailed: why, for the author
};

// Packs the project into <output folder>/<title>.zip, the title being the
// setting PublishTitle (default: the presentation's file name). An existing
// archive is replaced when the setting OverwriteZip is "1" or the author
// answers Yes (ticking "Always overwrite zip." stores "1"); No gives
// kDeclined and keeps it. The archive is built aside and put in place only
// when every compressor run succeeded (the first must add the presentation;
// the others may find nothing to add), so a failure keeps the old one.
// Progress: prgOverAll one step, prgMinor 0 to 9.
ProjectZipResult PublishPPTToZip(ppt::Presentation& presentation, const ProjectZipRequest& request,
                                 plx::ProgressSink& progress, const OutputServices& services = {});

}  // namespace tsy
