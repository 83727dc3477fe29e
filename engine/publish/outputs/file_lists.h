// The file lists of an LMS package manifest and the presentation identifier
// of the player pages.
//
// A file line is <file href="PATH"/>, PATH relative to the package root with
// "/" between folders; lines are joined by CR LF. The fixed lists name the
// files an LMS template brings along; AssembleLmsFileList puts the player
// pages, the lines the manifest lister collected (engine/support/manifest.h)
// and the fixed list of the package's standard together, as the manifest's
// _LMS_FILELIST_ is filled.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/clock.h"

namespace tsy {

// The standards of an LMS publish (pxLMSPublishType).
enum class LmsPublishType { None = -1, SCORM = 0, SCORM2004 = 1, AICC = 2, QVN = 3 };

// The 20 fixed lines of a SCORM 1.2 package, each followed by CR LF.
std::string GetSCORM12FileList();
// The 55 fixed lines of a SCORM 2004 package, joined by CR LF (none after the last).
std::string GetSCORM2004FileList();
// The player pages: launcher.html, CR LF, player.html when IncludeLauncher,
// else player.html alone; no CR LF at either end.
std::string GetLaunchFileList(bool IncludeLauncher);

// Length characters drawn from A-Z, a-z, 0-9, each equally likely; "" for a
// Length of 0 or less. The random source is the process's (seeded once),
// never reseeded per call.
std::string GetRandomID(std::int16_t Length, plx::RandomSource& random = plx::DefaultRandom());

// The manifest's file list: GetLaunchFileList(include_launcher), CR LF, the
// collected lines (which begin with CR LF when there are any), then for SCORM
// 2004 CR LF and its fixed list, for SCORM 1.2 and QVN CR LF and the SCORM
// 1.2 list, for AICC (and any other type) nothing more.
std::string AssembleLmsFileList(bool include_launcher, LmsPublishType lms_type,
                                std::string_view collected);

}  // namespace tsy
