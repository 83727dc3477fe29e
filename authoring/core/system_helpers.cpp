/*
 * Small helpers between the dialogs and the platform services. The prompter, settings and random
 * source come in as parameters, so a caller can swap them, while the registry is always the
 * default store. ShowOpenDialog alone keeps something between calls: it reads the remembered
 * folder before the dialog and writes it afterwards.
 */
#include "authoring/core/system_helpers.h"

#include <system_error>

#include "authoring/core/file_helpers.h"
#include "platform/base/names.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/registry/registry.h"

namespace authoring {

namespace fs = std::filesystem;

namespace {
constexpr std::string_view kLastImportFolder = "LastImportFolder";
}  // namespace

std::vector<fs::path> ShowOpenDialog(const OpenDialogRequest& request, plx::Prompter& prompter,
                                     plx::SettingsStore& settings) {
  fs::path folder = request.initialFolder;
  if (folder.empty())
    folder =
        settings.GetSetting(plx::names::kApp, plx::names::section::kOptions, kLastImportFolder, "");
  std::error_code ec;
  const std::string trimmed(plx::Trim(folder.string()));
  // The start folder is settled in steps: the request's, else the remembered one, else the
  // documents folder. With the error code passed in, a path that cannot be checked counts as
  // missing and does not throw.
  if (trimmed.empty() || !fs::exists(trimmed, ec)) folder = GetSpecialFolderPath(kFolderPersonal);
  plx::FileDialogRequest r;
  r.title = request.title;
  r.initialFolder = folder;
  r.multiSelect = request.multiSelect;
  r.filters = plx::ParseFileFilters(request.filter.empty() ? "WAV files|*.wav" : request.filter);
  std::vector<fs::path> chosen = prompter.OpenFile(r);
  // Cancelling leaves the remembered folder as it was.
  if (!chosen.empty()) {
    // The folder that holds the chosen files (all of one folder).
    settings.SaveSetting(plx::names::kApp, plx::names::section::kOptions, kLastImportFolder,
                         chosen.front().parent_path().string());
  }
  return chosen;
}

std::string BrowseForFolder(std::string_view title, plx::Prompter& prompter) {
  plx::FolderDialogRequest r;
  r.title = std::string(title);
  const auto chosen = prompter.ChooseFolder(r);
  return chosen ? chosen->string() : std::string();
}

std::string GetRegistryString(std::uint32_t root, std::string_view path, std::string_view name) {
  const auto v = plx::Registry(plx::DefaultRegistryStore()).GetValue(root, path, name);
  if (!v) return {};
  if (v->type == plx::kRegSz) return v->text;
  if (v->type == plx::kRegExpandSz) return plx::ExpandEnvironmentReferences(v->text);
  return {};
}

std::string GetRandomString(int count, plx::RandomSource& random) {
  return random.Alphanumeric(count);
}

// The listed names must stay in lower case, as only the argument is lowered. The whole name has to
// match, so "Tradeshow Loop 2" is no master template.
bool IsMasterTemplate(std::string_view name) {
  const std::string lower = plx::ToLowerAscii(name);
  for (std::string_view master : {"tradeshow loop", "e-learning course (single-level)",
                                  "e-learning course (multi-level)", "corporate communications"})
    if (lower == master) return true;
  return false;
}

}  // namespace authoring
