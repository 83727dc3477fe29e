// What the Library and Options models share: the file layer they change the
// libraries through, the check that a photo or logo is usable, the preview
// state the views draw, and the services handed to every model.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/core/dialog_services.h"
#include "platform/ppt/presenter_card.h"

namespace authoring::library {

namespace fs = std::filesystem;

// Files and folders of the libraries. The real one works on the disk; tests
// put one in that fails where they say.
class LibraryFiles {
 public:
  virtual ~LibraryFiles() = default;
  // Any entry of that name (file, folder, link, even a dangling one).
  virtual bool Exists(const fs::path& path);
  virtual bool IsFolder(const fs::path& path);
  // A regular file (after links).
  virtual bool IsFile(const fs::path& path);
  // Makes the folder and its parents; true when it is a folder afterwards.
  virtual bool MakeFolder(const fs::path& path);
  // Copies a regular file over any file of the target's name. A source that
  // is its own target is left alone and counts as copied.
  virtual bool Copy(const fs::path& from, const fs::path& to);
  virtual bool WriteCard(const fs::path& file, const ppt::PresenterInfo& card);
  // Removes one file (a link: the link).
  virtual bool RemoveFile(const fs::path& path);
  // Removes a card folder with its contents; a link is removed, never what
  // it points to. True when nothing of that name is left.
  virtual bool RemoveFolder(const fs::path& path);
  // Names of the folder's sub-folders (folders=true) or regular files, in
  // name order without regard to case; hidden files ("."-names) are not taken.
  virtual std::vector<std::string> List(const fs::path& folder, bool folders);
};

// "" when the file can serve as a photo or logo: a regular file that is a
// movie with a SWF signature (name ending "swf" in any case) or a picture the
// publishing decoder reads; otherwise why not. Never blocks (a FIFO is
// refused before it is opened).
std::string CheckLibraryPicture(const fs::path& file);
using PictureCheck = std::function<std::string(const fs::path&)>;

// A name whose last three characters are "swf" in any case is a movie.
bool IsMovieName(std::string_view name);

// What a preview box shows.
struct Preview {
  enum class Kind { kNone, kPicture, kMovie };
  Kind kind = Kind::kNone;
  fs::path file;
  bool stretch = false;         // a picture drawn over the whole box
  bool noImageCaption = false;  // "No image available" shown
  static Preview None(bool caption = false) {
    Preview p;
    p.noImageCaption = caption;
    return p;
  }
  static Preview Picture(fs::path f, bool stretch = false) {
    Preview p;
    p.kind = Kind::kPicture;
    p.file = std::move(f);
    p.stretch = stretch;
    return p;
  }
  static Preview Movie(fs::path f) {
    Preview p;
    p.kind = Kind::kMovie;
    p.file = std::move(f);
    return p;
  }
  bool operator==(const Preview&) const = default;
};

// The services of the models: the dialogs' services (the open deck through
// `app`, whose tags name playlists) and what only this dialog has.
struct LibraryOptionsServices : DialogServices {
  LibraryFiles* files = nullptr;  // nullptr: the disk
  PictureCheck checkPicture;      // empty: CheckLibraryPicture

  LibraryFiles& Files() const;
  std::string Check(const fs::path& file) const;
  std::string Option(std::string_view key, std::string_view fallback = {}) const;
  void SaveOption(std::string_view key, std::string_view value) const;
  void Tell(const std::string& text) const;  // exclamation box, "Tessaly Plexivo"
  bool Ask(const std::string& text) const;   // question box, Yes and No: true for Yes
};

}  // namespace authoring::library
