/*
 * Backs the form for one presenter card and works out which file its photo text stands for. A
 * change of the photo text or of the image option resolves the photo again and rebuilds the
 * preview from the result. Browse feeds the chosen path through the same route as typing. Ok runs
 * its checks in a fixed order, tells the author about the first failure and returns the field to
 * focus, or kNone when the card may be accepted; copying the photo is left to the caller.
 */
#include "authoring/library/presenter_card_model.h"

#include "platform/base/text.h"

namespace authoring::library {

namespace {

std::string Trimmed(std::string_view s) { return std::string(plx::Trim(s)); }

// The part after the last separator ("/" or "\").
std::string FilePart(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool HasFolder(std::string_view path) {
  return path.find_first_of("/\\") != std::string_view::npos;
}

}  // namespace

PresenterCardModel::PresenterCardModel(const LibraryOptionsServices& services, CardFields fields)
    : services_(services), fields_(std::move(fields)) {
  // The photo is taken out and put back through SetPhoto so that the preview is built at once. The
  // cache and the image option must already be in fields_, because resolving and showing read
  // them.
  std::string photo = fields_.photo;
  fields_.photo.clear();
  SetPhoto(photo);
}

// The result may name a file that does not exist, so callers check it themselves.
fs::path PresenterCardModel::ResolvePhoto() const {
  const std::string p = Trimmed(fields_.photo);
  if (p.empty()) return {};
  LibraryFiles& files = services_.Files();
  if (fs::path(p).is_absolute()) {
    if (files.IsFile(p)) return p;
    // An absolute path that is gone falls back to the stored photo. Without one the path is
    // returned as typed, and Ok then reports it as not found.
    if (!fields_.cache.empty() && files.IsFile(fields_.cache)) return fields_.cache;
    return p;
  }
  // A relative path with a folder, or a bare name: only the stored photo.
  if (!HasFolder(p) && !fields_.cache.empty() &&
      plx::EqualsNoCase(FilePart(p), fields_.cache.filename().string())) {
    return fields_.cache;
  }
  return {};
}

void PresenterCardModel::ShowResolved() {
  const fs::path f = ResolvePhoto();
  if (f.empty() || !services_.Files().IsFile(f)) {
    preview_ = Preview::None(true);
    return;
  }
  if (IsMovieName(f.string())) {
    preview_ = Preview::Movie(f);
    return;
  }
  // The second argument asks for stretching, the opposite of keepAspect; a movie preview takes no
  // such flag.
  preview_ = Preview::Picture(f, !fields_.keepAspect);
}

void PresenterCardModel::SetPhoto(std::string text) {
  fields_.photo = std::move(text);
  ShowResolved();
}

void PresenterCardModel::SelectKeepAspect() {
  fields_.keepAspect = true;
  ShowResolved();
}

void PresenterCardModel::SelectStretch() {
  fields_.keepAspect = false;
  ShowResolved();
}

void PresenterCardModel::Browse() {
  plx::FileDialogRequest request;
  request.title = "Presenter's photo";
  // Patterns in both letter cases: the file dialogs match them exactly.
  const auto both = [](std::initializer_list<std::string> patterns) {
    std::vector<std::string> out;
    for (const std::string& p : patterns) {
      out.push_back(p);
      std::string upper = p;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      out.push_back(upper);
    }
    return out;
  };
  request.filters = {
      {"Supported image formats (*.PNG;*.JPG;*.GIF;*.BMP;*.EMF;*.WMF;*.SWF)",
       both({"*.swf", "*.png", "*.jpg", "*.jpeg", "*.gif", "*.bmp", "*.emf", "*.wmf"})},
      {"PNG", both({"*.png"})},
      {"JPEG", both({"*.jpg", "*.jpeg"})},
      {"GIF", both({"*.gif"})},
      {"BMP", both({"*.bmp"})},
      {"EMF", both({"*.emf"})},
      {"WMF", both({"*.wmf"})}};
  const std::vector<fs::path> chosen = services_.Prompter().OpenFile(request);
  if (chosen.empty()) return;  // the photo text stays
  SetPhoto(chosen.front().string());
}

PresenterCardModel::Field PresenterCardModel::Ok() {
  if (Trimmed(fields_.name).empty()) {
    services_.Tell("Please specify the name of the Presenter.");
    return Field::kName;
  }
  // The table follows this order so that the first offending field gets the focus. It holds
  // references into fields_, so the texts must not change while the loop runs.
  const struct {
    const std::string& value;
    const char* label;
    Field field;
  } texts[] = {{fields_.name, "name", Field::kName},
               {fields_.title, "title", Field::kTitle},
               {fields_.email, "e-mail address", Field::kEmail},
               {fields_.bio, "biography", Field::kBio},
               {fields_.photo, "photo", Field::kPhoto}};
  for (const auto& t : texts) {
    // A non-empty result is the text that was found, quoted back to the author.
    const std::string tag = ppt::ForbiddenCardText(t.value);
    if (!tag.empty()) {
      services_.Tell(std::string("The presenter's ") + t.label + " may not contain the text \"" +
                     tag + "\".");
      return t.field;
    }
  }
  const std::string p = Trimmed(fields_.photo);
  // An empty photo or a bare name passes without a file check, since the presenters page copies
  // only a path that has a folder.
  if (!p.empty() && HasFolder(p)) {
    const fs::path file = ResolvePhoto();
    if (file.empty() || !services_.Files().Exists(file)) {
      services_.Tell("Could not locate the presenter image: " + p + ".");
      return Field::kPhoto;
    }
    // The card's own stored photo needs no new check; a file from elsewhere goes through
    // services_.Check first.
    if (file == fields_.cache) return Field::kNone;
    if (const std::string why = services_.Check(file); !why.empty()) {
      services_.Tell("The presenter image cannot be used: " + file.string() + " (" + why + ").");
      return Field::kPhoto;
    }
  }
  return Field::kNone;
}

}  // namespace authoring::library
