/*
 * Chooses between the author's library and the installed masters, and seeds the first from the
 * second. Root reads the setting anew on each call, and an empty result sends the getters to the
 * add-in folder. Templates and colour schemes pass through Copied, which records a finished copy
 * in a settings flag; presenters, logos and playlists pass through ObjectChild, where the folder's
 * existence is the record. EnsureWritableLibrary creates the root and saves the setting that the
 * getters depend on.
 */
#include "authoring/core/library_folders.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <system_error>

#include "authoring/core/file_helpers.h"
#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"

namespace authoring {

namespace fs = std::filesystem;
namespace key = plx::names::key;

namespace {

constexpr LibraryFolders::Library kTemplates{
    "templates", key::kAlternateLibraryTemplate,
    "Template Library Error:Cannot create Template library folder."};
constexpr LibraryFolders::Library kColorSchemes{
    "Color Schemes", key::kAlternateLibraryCS,
    "ColorScheme Library Error:Cannot create ColorScheme library folder."};
constexpr std::string_view kObjects = "Objects";

// The entry of dir named name in any case, else dir / name as spelled.
fs::path Child(const fs::path& dir, std::string_view name) {
  // Looking for an existing spelling first avoids making "templates" beside a folder named
  // "Templates" on a case-sensitive file system.
  if (auto found = plx::FindCaseInsensitive(dir, name)) return *found;
  return dir / std::string(name);
}

bool IsDir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

bool MakeDir(const fs::path& p) {
  std::error_code ec;
  fs::create_directories(p, ec);
  // Success means the folder is there afterwards, whether it was just made or existed before.
  return IsDir(p);
}

// Copies what the master folder holds into target, keeping what is there:
// regular files and folders only, links not followed. False when something
// could not be copied.
bool CopyMasters(const fs::path& master, const fs::path& target) {
  std::error_code ec;
  // A missing master folder leaves nothing to copy and counts as success, so Copied still sets its
  // flag.
  if (!IsDir(master)) return true;
  fs::copy(master, target,
           fs::copy_options::recursive | fs::copy_options::skip_existing |
               fs::copy_options::skip_symlinks,
           ec);
  if (ec) plx::Trace("Library: copying masters from " + master.string() + ": " + ec.message());
  return !ec;
}

}  // namespace

bool IsFolderWritable(const fs::path& folder) {
  // mkstemp writes the unique name into this buffer, so it must be a modifiable string. Creating a
  // real file also detects a read-only mount, which permission bits alone do not show.
  std::string templ = (folder / ".plx-probe-XXXXXX").string();
  const int fd = ::mkstemp(templ.data());
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(templ.c_str());
  return true;
}

// settings_ is a reference, so the store passed in must outlive this object. The defaults filled
// in below mean the other methods can call the functions in services_ without testing for empty
// ones.
LibraryFolders::LibraryFolders(LibraryServices services)
    : settings_(services.settings ? *services.settings : plx::DefaultSettings()),
      services_(std::move(services)) {
  if (!services_.addInFolder) services_.addInFolder = [] { return plx::DataDir(); };
  if (!services_.userRoot)
    services_.userRoot = [] {
      return fs::path(GetSpecialFolderPath(kFolderCommonAppData)) / "tessaly-plexivo";
    };
  if (!services_.writable) services_.writable = IsFolderWritable;
}

fs::path LibraryFolders::AddInFolder() const { return services_.addInFolder(); }

fs::path LibraryFolders::Root() const {
  const std::string setting(plx::Trim(settings_.GetSetting(
      plx::names::kApp, plx::names::section::kOptions, key::kAlternateLibrary, "")));
  if (setting.empty()) return {};
  const fs::path root(setting);
  plx::Trace("Object Library: Checking for " + setting);
  // A relative path is refused, since its meaning would change with the current directory.
  if (!root.is_absolute() || !IsDir(root)) return {};
  return root;
}

fs::path LibraryFolders::Copied(const Library& lib) const {
  const fs::path addIn = AddInFolder();
  const fs::path root = Root();
  if (root.empty()) return Child(addIn, lib.name);
  const fs::path folder = Child(root, lib.name);
  // The writability probe runs only once the folder exists; if either step fails, the masters are
  // read in place.
  if (!MakeDir(folder) || !services_.writable(folder)) {
    plx::Trace(std::string(lib.errorTrace));
    return Child(addIn, lib.name);
  }
  auto& s = settings_;
  // The flag is saved only after a complete copy, so a failed one is tried again at the next call
  // while files already there are kept. Once it is "1", a master the author deleted does not come
  // back. The folder is returned even when copying failed.
  if (s.GetSetting(plx::names::kApp, plx::names::section::kOptions, lib.flag, "") != "1" &&
      CopyMasters(Child(addIn, lib.name), folder)) {
    s.SaveSetting(plx::names::kApp, plx::names::section::kOptions, lib.flag, "1");
  }
  return folder;
}

fs::path LibraryFolders::GetTemplateLibrary() const { return Copied(kTemplates); }
fs::path LibraryFolders::GetColorSchemeLibrary() const { return Copied(kColorSchemes); }

fs::path LibraryFolders::GetObjectLibrary() const {
  const fs::path root = Root();
  if (!root.empty()) {
    const fs::path objects = Child(root, kObjects);
    // Being able to make or find the folder is enough here; unlike Copied, no write probe is made.
    if (MakeDir(objects)) return objects;
    plx::Trace("Object Library Error:Could not create object library folder.");
  }
  return Child(AddInFolder(), kObjects);
}

fs::path LibraryFolders::ObjectChild(std::string_view name) const {
  const fs::path objects = GetObjectLibrary();
  const fs::path folder = Child(objects, name);
  // Only the author's library is filled; the add-in folder is read as it is.
  if (IsDir(folder) || Root().empty()) return folder;
  plx::Trace("Library: copying master " + std::string(name));
  if (MakeDir(folder)) CopyMasters(Child(Child(AddInFolder(), kObjects), name), folder);
  return folder;
}

fs::path LibraryFolders::GetPresenterLibrary() const { return ObjectChild("Presenters"); }
fs::path LibraryFolders::GetLogoLibrary() const { return ObjectChild("Logos"); }
fs::path LibraryFolders::GetPlaylistLibrary() const { return ObjectChild("Playlists"); }

void LibraryFolders::EnsureWritableLibrary() const {
  if (!Root().empty()) return;
  const fs::path root = services_.userRoot();
  // The author's data folder also keeps the passwords file: it is made 0700.
  if (!plx::MakePrivateFolder(root) || !services_.writable(root)) {
    plx::Trace("Library: " + root.string() +
               " cannot be written; the add-in folder's library is used");
    return;
  }
  const fs::path addIn = AddInFolder();
  bool made = true;
  // The flags are not set here, so the first later call of Copied goes over the masters once more,
  // skips what is present and then records the copy.
  for (std::string_view name : {kTemplates.name, kColorSchemes.name, kObjects}) {
    const fs::path folder = Child(root, name);
    // MakeDir stands on the left of && so that the remaining folders are still attempted after one
    // has failed.
    made = MakeDir(folder) && made;
    CopyMasters(Child(addIn, name), folder);
  }
  // Saved last: if a folder could not be made, the setting stays as it was and a later call starts
  // over. A failed copy of masters does not prevent saving.
  if (made)
    settings_.SaveSetting(plx::names::kApp, plx::names::section::kOptions, key::kAlternateLibrary,
                          root.string());
}

}  // namespace authoring
