/*
 * Finds the volume control in the folders of a PATH value and starts it. StartSourceProgram splits
 * the value into folders, takes the first executable file of the right name and hands its full
 * path to the process runner. Either failure comes back as text for the user; an empty string
 * means that the program started.
 */
#include "audio/editor/recorder/source_program.h"

#include <unistd.h>

#include "platform/base/trace.h"
#include "platform/process/process.h"

namespace recorder {

std::vector<std::filesystem::path> PathFolders(const std::string& pathValue) {
  std::vector<std::filesystem::path> folders;
  std::size_t start = 0;
  while (start <= pathValue.size()) {
    std::size_t end = pathValue.find(':', start);
    if (end == std::string::npos) end = pathValue.size();
    // Only absolute folders: a relative entry would depend on where the editor runs.
    if (end > start && pathValue[start] == '/')
      folders.emplace_back(pathValue.substr(start, end - start));
    // Past the last entry start becomes size + 1, which ends the loop. In "/a:b:/c" the entries
    // start at 0, 3 and 5, and "b" is dropped as relative.
    start = end + 1;
  }
  return folders;
}

std::optional<std::filesystem::path> FindProgram(
    const std::string& name, const std::vector<std::filesystem::path>& folders) {
  for (const auto& folder : folders) {
    const std::filesystem::path candidate = folder / name;
    // With the error code, a folder that is missing or unreadable counts as a miss instead of
    // throwing and ending the search.
    std::error_code ec;
    // A folder can pass the X_OK check too, so the file type is tested first.
    if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return std::nullopt;
}

std::string SourceProgramMissingText(const std::vector<std::filesystem::path>& folders) {
  std::string where;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    // Three folders read "/a, /b and /c"; a single one gets no separator.
    if (i > 0) where += i + 1 == folders.size() ? " and " : ", ";
    where += folders[i].string();
  }
  if (where.empty()) where = "the program folders (PATH is empty)";
  return std::string("The file ") + kSourceProgram + " is not found in " + where + "\n" +
         "that is needed to set recording sound source\n" +
         "Please set recording source using the sound settings of your desktop.";
}

std::string StartSourceProgram(plx::ProcessRunner& runner, const std::string& pathValue) {
  const std::vector<std::filesystem::path> folders = PathFolders(pathValue);
  const std::optional<std::filesystem::path> program = FindProgram(kSourceProgram, folders);
  if (!program) return SourceProgramMissingText(folders);
  plx::ProcessRequest request;
  request.argv = {program->string(), "--tab=4"};
  const plx::ProcessResult started = runner.Start(request);
  if (started.status == plx::ProcessStatus::Started) return {};
  plx::Trace("recording source program did not start", program->string(), started.error);
  return "The file " + program->string() + " could not be started (" + started.error + ")\n" +
         "that is needed to set recording sound source\n" +
         "Please set recording source using the sound settings of your desktop.";
}

}  // namespace recorder
