// The dialogs' system helpers: the open-file dialog with its remembered
// import folder, the folder picker, one string of the registry, audio lengths,
// random names and the test for the built-in player templates.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/clock.h"
#include "platform/settings/settings.h"
#include "platform/ui/prompter.h"

namespace authoring {

struct OpenDialogRequest {
  std::string filter;  // "Description|*.a;*.b|…"; empty: "WAV files" with "*.wav"
  std::string title;
  bool multiSelect = false;
  std::filesystem::path initialFolder;  // empty: the setting LastImportFolder
};

// The files the author chose (empty when cancelled). A start folder that is
// blank or missing becomes the documents folder. The folder of the chosen
// files is stored as LastImportFolder.
std::vector<std::filesystem::path> ShowOpenDialog(
    const OpenDialogRequest& request, plx::Prompter& prompter = plx::DefaultPrompter(),
    plx::SettingsStore& settings = plx::DefaultSettings());

// The chosen folder, or "" when the author cancelled.
std::string BrowseForFolder(std::string_view title,
                            plx::Prompter& prompter = plx::DefaultPrompter());

// A text value of the registry: a plain text as stored, an expandable text
// with its %NAME% references expanded; "" for anything else or nothing.
std::string GetRegistryString(std::uint32_t root, std::string_view path, std::string_view name);

// count random symbols from "A"-"Z", "a"-"z", "0"-"9"; "" for 0 or less.
std::string GetRandomString(int count, plx::RandomSource& random = plx::DefaultRandom());

// True for the four built-in player templates' names in any letter case.
bool IsMasterTemplate(std::string_view name);

}  // namespace authoring
