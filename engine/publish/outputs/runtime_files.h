// The player's runtime as a published folder carries it: the parts of
// Ruffle's self-hosted build in "ruffle/" (copied from the data folder's
// player core), each with a gzip twin ("<name>.gz") that our loopback servers
// (`plexivo view`, the folder's launcher) send in its place. The twins serve
// only those servers: a zip (which compresses the parts itself), an e-mail
// and an LMS package (served by the LMS) carry the runtime once, the files
// the page asks for.
#pragma once

#include <filesystem>
#include <string_view>

namespace tsy {

// The runtime's compressed twins in a published folder, as a pattern of
// tsy-compress's -x.
inline constexpr std::string_view kRuntimeTwins = "ruffle/*.gz";

// Whether a path relative to a published folder names a runtime part whose
// name carries a hash of its content ("ruffle/826bb0938097485a2c9d.wasm",
// "ruffle/core.ruffle.c80159b526e567babaf5.js"): what is served under that
// name never changes, so a browser may keep it for good. (The folder's
// launcher, share/tessaly-plexivo/tsyplexivo, has the same rule.)
bool IsVersionedRuntimePart(std::string_view relativePath);

// Removes the runtime's compressed twins from a published folder.
void RemoveRuntimeTwins(const std::filesystem::path& folder);

}  // namespace tsy
