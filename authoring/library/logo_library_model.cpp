/*
 * Keeps the logo list in step with the files of one folder: loading reads the folder into rows,
 * import copies files in, and deletion removes files together with their rows. A single row with
 * an empty name stands in when there are no logos, so the list is never empty once an operation
 * ends. Selecting only moves the row marks; Click then stores the current name and builds its
 * preview, and a finished import or deletion ends with that same pair of calls. Loading does not
 * move the marks, so select a row after a reload before acting on the current one.
 */
#include "authoring/library/logo_library_model.h"

#include <algorithm>

#include "authoring/core/file_helpers.h"
#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"

namespace authoring::library {

LogoLibraryModel::LogoLibraryModel(const LibraryOptionsServices& services, fs::path folder)
    : services_(services), folder_(std::move(folder)) {}

void LogoLibraryModel::Load() {
  rows_.clear();
  const std::string def = services_.Option(plx::names::key::kDefaultLogo);
  // With no default stored, no row is bold; otherwise letter case is ignored, so a stored
  // "Logo.PNG" marks the file "logo.png".
  for (const std::string& name : services_.Files().List(folder_, false))
    rows_.push_back({name, !def.empty() && plx::EqualsNoCase(name, def)});
  if (rows_.empty()) rows_.push_back(LogoRow{});
}

// Both marks are clamped to the list, and a negative rowSel shrinks the range to the current row.
// With 3 rows, Select(7) marks row 2 alone, while Select(2, 0) marks rows 0 to 2 with row 2
// current.
void LogoLibraryModel::Select(int row, int rowSel) {
  const int last = static_cast<int>(rows_.size()) - 1;
  row_ = std::clamp(row, 0, last);
  rowSel_ = rowSel < 0 ? row_ : std::clamp(rowSel, 0, last);
}

bool LogoLibraryModel::SelectName(std::string_view name) {
  if (name.empty()) return false;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (!rows_[i].name.empty() && plx::EqualsNoCase(rows_[i].name, name)) {
      Select(static_cast<int>(i));
      return true;
    }
  }
  return false;
}

void LogoLibraryModel::Click() {
  const std::string& name = rows_[static_cast<std::size_t>(row_)].name;
  if (name.empty()) return;
  services_.SaveOption(plx::names::key::kSelectedLogoGuid, name);
  const fs::path file = folder_ / name;
  preview_ = IsMovieName(name) ? Preview::Movie(file) : Preview::Picture(file);
}

void LogoLibraryModel::Add() {
  plx::FileDialogRequest request;
  request.title = "Logo";
  std::vector<std::string> patterns;
  for (const char* p : {"*.swf", "*.png", "*.jpg", "*.jpeg", "*.gif", "*.bmp", "*.emf", "*.wmf"}) {
    patterns.emplace_back(p);
    std::string upper(p);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    patterns.push_back(upper);
  }
  request.filters = {{"Supported formats (*.SWF;*.PNG;*.JPG;*.GIF;*.BMP;*.EMF;*.WMF)", patterns}};
  request.multiSelect = true;
  std::string start = services_.Option("LogoImportFolder");
  if (start.empty()) start = GetSpecialFolderPath(5);
  request.initialFolder = start;
  const std::vector<fs::path> chosen = services_.Prompter().OpenFile(request);
  if (chosen.empty()) return;
  // Stored before the files are checked, so the folder is remembered even if each file is refused.
  services_.SaveOption("LogoImportFolder", chosen.front().parent_path().string());
  LibraryFiles& files = services_.Files();
  std::vector<std::string> refused;
  for (const fs::path& source : chosen) {
    const std::string name = source.filename().string();
    if (!plx::IsSafeFileName(name)) continue;
    if (const std::string why = services_.Check(source); !why.empty()) {
      services_.Tell("The logo cannot be used: " + source.string() + " (" + why + ").");
      continue;
    }
    // A name already in the library, in any letter case.
    auto existing = std::find_if(rows_.begin(), rows_.end(), [&](const LogoRow& r) {
      return !r.name.empty() && plx::EqualsNoCase(r.name, name);
    });
    std::string target = name;
    if (existing != rows_.end()) {
      // An overwrite keeps the spelling already in the library: importing "LOGO.png" over
      // "logo.png" writes to "logo.png", so the row still names the right file.
      target = existing->name;
      if (!services_.Ask(std::string(chosen.size() == 1 ? "l" : "L") +
                         "ogo with the same name already exists in the playlist. Overwrite?"))
        continue;
    }
    if (!files.Copy(source, folder_ / target)) {
      services_.Tell("Could not copy the logo " + source.string() + " into the library.");
      continue;
    }
    // An overwritten logo already has its row. A new one goes to the end of the list, and the
    // empty row is dropped first so that it never stands beside a real logo.
    if (existing == rows_.end()) {
      if (IsEmptyList()) rows_.clear();
      rows_.push_back({name, false});
    }
  }
  Select(static_cast<int>(rows_.size()) - 1);
  Click();
}

void LogoLibraryModel::Delete() {
  if (!services_.Ask("Do you wish to delete the selected logos?")) return;
  const int first = std::min(row_, rowSel_), last = std::max(row_, rowSel_);
  std::vector<std::string> failed;
  // Runs from the last row up, because erasing a row shifts those after it and would spoil the
  // indexes still to come.
  for (int i = last; i >= first; --i) {
    const std::string name = rows_[static_cast<std::size_t>(i)].name;
    if (!name.empty()) {
      const fs::path file = folder_ / name;
      if (!services_.Files().RemoveFile(file)) {
        failed.push_back(file.string());
        continue;
      }
    }
    // Needed when the list runs out: the Click at the end returns at once on the empty row and
    // would leave a deleted logo on show.
    preview_ = Preview{};
    rows_.erase(rows_.begin() + i);
  }
  if (rows_.empty()) rows_.push_back(LogoRow{});
  if (!failed.empty()) {
    std::string text =
        failed.size() > 1 ? "Could not delete the logos:" : "Could not delete the logo:";
    for (const std::string& f : failed) text += "\n" + f;
    services_.Tell(text);
  }
  Select(0);
  Click();
}

void LogoLibraryModel::MakeDefault() {
  for (LogoRow& r : rows_) r.bold = false;
  LogoRow& row = rows_[static_cast<std::size_t>(row_)];
  row.bold = true;
  services_.SaveOption(plx::names::key::kDefaultLogo, row.name);
}

}  // namespace authoring::library
