// The program that chooses the recording source and its volume: the volume
// control pavucontrol on its "Input Devices" page (--tab=4), found in the
// folders of PATH and started from an argument vector; it runs on by itself.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace plx {
class ProcessRunner;
}

namespace recorder {

inline constexpr const char* kSourceProgram = "pavucontrol";

// The folders of a PATH value, empty entries left out.
std::vector<std::filesystem::path> PathFolders(const std::string& pathValue);
// The first executable regular file of that name in the folders.
std::optional<std::filesystem::path> FindProgram(const std::string& name,
                                                 const std::vector<std::filesystem::path>& folders);

// The message when the program is not there: the folders searched, then how
// to choose the source without it.
std::string SourceProgramMissingText(const std::vector<std::filesystem::path>& folders);

// Starts the program; "" when it runs, else the message for the user.
std::string StartSourceProgram(plx::ProcessRunner& runner, const std::string& pathValue);

}  // namespace recorder
