// The engine's trace log file, "Trace.log".
//
// The publish run calls StartTraceToFile at its start: when the setting
// "Trace" is "1" it raises gTraceToFile (never lowered while the engine is
// loaded) and every trace line of the process is appended to the log as
// well. Engine routines that log a step of their own test gTraceToFile and
// call WriteTraceLog with start_new_log false.
//
// The log lives in the add-in folder (plx::DataDir()), or in the user's state
// folder (plx::StateDir()) when the add-in folder cannot be written. Lines are
// written in ANSI, each ended by CR LF; the file is opened for every line.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/settings/settings.h"

namespace tsy {

// Whether the engine logs to Trace.log.
extern bool gTraceToFile;

// Where the log is written: Trace.log in the user's state folder
// ($XDG_STATE_HOME/tessaly-plexivo, made when missing), never the data folder.
std::filesystem::path TraceLogPath();

// Appends message as one line (start_new_log false), or empties the log and
// writes the header "Beginning trace session: " with the local date and time,
// then the line (start_new_log true). False when the line could not be written.
bool WriteTraceLog(std::string_view message, bool start_new_log = true);

// Reads the setting "Trace" (section "Options", default "0"); when it is "1",
// raises gTraceToFile. While the flag is up, trace lines ("program: fields")
// go to the log too. Returns the flag.
bool StartTraceToFile(plx::SettingsStore& settings = plx::DefaultSettings());

// Tests only: lowers the flag and stops copying trace lines to the log.
void ResetTraceToFileForTesting();

}  // namespace tsy
