/*
 * Does the disk work behind the library folders and supplies the helpers the library models call.
 * File operations take error codes instead of throwing, and several of them judge success by
 * looking at the disk afterwards. The picture check turns a file into a refusal text, with an
 * empty text meaning usable. The services part picks the injected file layer or check when there
 * is one and the disk versions otherwise, and routes options and message boxes through the shared
 * settings and prompter.
 */
#include "authoring/library/library_common.h"

#include <algorithm>
#include <system_error>

#include "engine/support/classes/swf_header.h"
#include "platform/base/names.h"
#include "platform/base/text.h"
#include "swfwriter/media/image_decode.h"

namespace authoring::library {

bool LibraryFiles::Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

bool LibraryFiles::IsFolder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool LibraryFiles::IsFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool LibraryFiles::MakeFolder(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  // The folder is looked up again because create_directories returns false for one that already
  // existed, which counts as success here.
  return IsFolder(path);
}

bool LibraryFiles::Copy(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (!fs::is_regular_file(from, ec)) return false;
  // Without this exit a file copied onto itself would end in an error from copy_file. Since
  // equivalent follows links, a target that links to the source also counts as copied.
  if (fs::exists(to, ec) && fs::equivalent(from, to, ec)) return true;
  // A link in the target's place is replaced, not written through.
  if (fs::is_symlink(fs::symlink_status(to, ec))) fs::remove(to, ec);
  return fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) && !ec;
}

bool LibraryFiles::WriteCard(const fs::path& file, const ppt::PresenterInfo& card) {
  return ppt::WritePresenterCard(file, card);
}

bool LibraryFiles::RemoveFile(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
  // A file that was already absent gives true, although fs::remove itself returns false for it.
  return !Exists(path);
}

bool LibraryFiles::RemoveFolder(const fs::path& path) {
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(path, ec))) {
    fs::remove(path, ec);
  } else {
    fs::remove_all(path, ec);
  }
  return !Exists(path);
}

std::vector<std::string> LibraryFiles::List(const fs::path& folder, bool folders) {
  std::vector<std::string> names;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return names;
  // A read error ends the loop without throwing, and the names gathered so far are still sorted
  // and returned.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name.front() == '.') continue;
    std::error_code kind;
    if (folders ? it->is_directory(kind) : it->is_regular_file(kind)) names.push_back(name);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string la = plx::ToLowerAscii(a), lb = plx::ToLowerAscii(b);
    // Names that differ only in case fall back to a plain comparison, so "Anna" sorts before
    // "anna" whatever order the disk lists them in.
    return la != lb ? la < lb : a < b;
  });
  return names;
}

bool IsMovieName(std::string_view name) { return plx::EndsWithNoCase(name, "swf"); }

std::string CheckLibraryPicture(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return "it is not a file";
  if (IsMovieName(file.string())) return tsy::FlashMovieRefusal(file);
  const plx::Result<rendivex::RgbaImage> picture = rendivex::LoadPicture(file);
  if (!picture) return picture.Reason();
  return "";
}

LibraryFiles& LibraryOptionsServices::Files() const {
  // One instance serves all callers that set no file layer of their own.
  static LibraryFiles disk;
  return files ? *files : disk;
}

std::string LibraryOptionsServices::Check(const fs::path& file) const {
  return checkPicture ? checkPicture(file) : CheckLibraryPicture(file);
}

std::string LibraryOptionsServices::Option(std::string_view key, std::string_view fallback) const {
  return Settings().GetSetting(plx::names::kApp, plx::names::section::kOptions, key, fallback);
}

void LibraryOptionsServices::SaveOption(std::string_view key, std::string_view value) const {
  Settings().SaveSetting(plx::names::kApp, plx::names::section::kOptions, key, value);
}

void LibraryOptionsServices::Tell(const std::string& text) const {
  plx::MessageBoxRequest request;
  request.text = text;
  request.icon = plx::MessageIcon::Exclamation;
  Prompter().MessageBox(request);
}

bool LibraryOptionsServices::Ask(const std::string& text) const {
  plx::MessageBoxRequest request;
  request.text = text;
  request.buttons = plx::MessageButtons::YesNo;
  request.icon = plx::MessageIcon::Question;
  // An answer other than Yes counts as a refusal.
  return Prompter().MessageBox(request).button == plx::MessageResult::Yes;
}

}  // namespace authoring::library
