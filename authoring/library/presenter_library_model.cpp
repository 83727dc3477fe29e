/*
 * Keeps the presenter list in step with a library folder in which each presenter has a folder of
 * its own, holding a card file and perhaps a photo. Adding and editing hand the fields to a form
 * callback, write the disk first and touch the rows only once that has worked. An empty row stands
 * in when there are no presenters. Click stores the current GUID and builds the preview, and
 * successful changes to the list end with it. Loading does not move the row marks, so select a row
 * after a reload before acting on the current one.
 */
#include "authoring/library/presenter_library_model.h"

#include <algorithm>
#include <set>

#include "authoring/core/presenter_cards.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/ppt/xml_values.h"

namespace authoring::library {

namespace {

// Counted in characters, not bytes; CutCharacters applies it.
constexpr std::size_t kMaxFolderChars = 100;

std::string Trimmed(std::string_view s) { return std::string(plx::Trim(s)); }

std::string FilePart(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool HasFolder(std::string_view path) {
  return path.find_first_of("/\\") != std::string_view::npos;
}

// Cuts UTF-8 text after at most n characters.
std::string CutCharacters(std::string_view s, std::size_t n) {
  std::size_t chars = 0, i = 0;
  for (; i < s.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character, so only the others are counted. Cutting a
    // two-byte letter followed by "a" to one character stops at index 2 and keeps both bytes of
    // the letter, never half of it.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (chars == n) break;
      ++chars;
    }
  }
  return std::string(s.substr(0, i));
}

// Generic ascending order: two numbers compare as numbers, else as text.
bool KeyLess(const std::string& a, const std::string& b) {
  // Text counts as a number when it is not empty and holds only these characters. So "9" comes
  // before "10", though as text it would come after.
  const auto number = [](const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789.-+ ") == std::string::npos;
  };
  if (number(a) && number(b)) return plx::Val(a) < plx::Val(b);
  return a < b;
}

}  // namespace

// "Guest Speaker" gives "Speaker". A name without a blank gives "", and as a sort key that puts
// the row ahead of those with a last name.
std::string ExtractLastName(std::string_view name) {
  const std::size_t blank = name.rfind(' ');
  return blank == std::string_view::npos ? "" : std::string(name.substr(blank + 1));
}

std::string CardFolderName(std::string_view name) {
  std::string folder = plx::SafeFileName(name);
  // The cut can leave a new ending, such as a blank or a dot, so the shortened name goes through
  // SafeFileName again.
  folder = plx::SafeFileName(CutCharacters(folder, kMaxFolderChars));
  return folder.empty() ? "Presenter" : folder;
}

PresenterLibraryModel::PresenterLibraryModel(const LibraryOptionsServices& services,
                                             fs::path folder)
    : services_(services), folder_(std::move(folder)) {}

// The row's folder ends in a separator, which is taken off before the name is checked. An empty
// result means the row has no usable folder: Edit then stops and Delete counts the row as failed,
// so neither works on a path made from it.
fs::path PresenterLibraryModel::CardFolder(const PresenterRow& row) const {
  std::string name = row.folder;
  while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
  if (!plx::IsSafeFileName(name)) return {};
  return folder_ / name;
}

fs::path PresenterLibraryModel::PhotoPath(const PresenterRow& row) const {
  const fs::path card = CardFolder(row);
  // The photo text starts with the folder text, so cutting by length leaves the file:
  // "guest/me.png" less "guest/" is "me.png". The min keeps substr from throwing when the photo is
  // shorter than the folder.
  const std::string file = row.photo.substr(std::min(row.photo.size(), row.folder.size()));
  if (card.empty() || Trimmed(file).empty()) return {};
  const std::optional<fs::path> path = plx::SafeJoin(card, Trimmed(file));
  return path ? *path : fs::path();
}

void PresenterLibraryModel::Load() {
  // The empty row comes first and is taken out below as soon as a real one has joined it, so the
  // list is never empty.
  rows_.assign(1, PresenterRow{});
  leftOut_.clear();
  LibraryFiles& files = services_.Files();
  const std::vector<std::string> folders = files.List(folder_, true);
  if (folders.empty()) {
    editEnabled_ = deleteEnabled_ = false;
    return;
  }
  editEnabled_ = deleteEnabled_ = true;
  for (const std::string& f : folders) {
    // A folder without a card is passed over; one whose card cannot be read
    // is left out with a note.
    if (!files.Exists(folder_ / f / std::string(ppt::kPresenterCardFile))) continue;
    const plx::Result<ppt::PresenterInfo> card = ReadCardOf(folder_ / f);
    if (!card) {
      plx::Trace("Presenters: " + f + " left out: " + card.Reason());
      leftOut_.push_back(f + ": " + card.Reason());
      continue;
    }
    PresenterRow row;
    row.name = card->Name;
    // A card without a photo still gets the folder part, as in "guest/"; Click recognises the
    // missing photo by that final separator.
    row.photo = f + "/" + card->Filename;
    row.aspect = card->AspectRatio;
    row.title = card->Title;
    row.email = card->Email;
    row.bio = card->Bio;
    // In lower case so that the order ignores letter case.
    row.sortKey = plx::ToLowerAscii(ExtractLastName(card->Name));
    row.folder = f + "/";
    row.guid = card->GUID;
    rows_.push_back(std::move(row));
  }
  if (rows_.size() > 1) rows_.erase(rows_.begin());
  // A stable sort, so presenters with the same last name keep the order of the folder list.
  std::stable_sort(rows_.begin(), rows_.end(), [](const PresenterRow& a, const PresenterRow& b) {
    return KeyLess(a.sortKey, b.sortKey);
  });
  const std::string def = services_.Option(plx::names::key::kDefaultPresenterGuid);
  if (!def.empty()) {
    // The default is matched exactly here, whereas SelectGuid ignores letter case.
    for (PresenterRow& row : rows_) row.bold = row.guid == def;
  }
}

void PresenterLibraryModel::Select(int row, int rowSel) {
  const int last = static_cast<int>(rows_.size()) - 1;
  row_ = std::clamp(row, 0, last);
  rowSel_ = rowSel < 0 ? row_ : std::clamp(rowSel, 0, last);
}

bool PresenterLibraryModel::SelectGuid(std::string_view guid) {
  // Both values stand for no choice and leave the selection as it was.
  if (guid.empty() || guid == "-1") return false;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (!rows_[i].IsEmpty() && plx::EqualsNoCase(rows_[i].guid, guid)) {
      Select(static_cast<int>(i));
      return true;
    }
  }
  return false;
}

void PresenterLibraryModel::Click() {
  const PresenterRow& row = rows_[static_cast<std::size_t>(row_)];
  shown_ = row;
  // Unlike on the logos page, the empty row is not passed over: its GUID is stored too and
  // replaces the earlier pick.
  services_.SaveOption(plx::names::key::kSelectedPresenterGuid, row.guid);
  const fs::path photo = PhotoPath(row);
  // Separates a card that names no photo, whose labels move to the photo's place, from one whose
  // photo cannot be found, which gets an empty picture below.
  const bool noPhoto = row.photo.empty() || row.photo.back() == '/' || row.photo.back() == '\\';
  labelsAtPhoto_ = noPhoto;
  if (noPhoto) {
    preview_ = Preview{};
    return;
  }
  if (photo.empty() || !services_.Files().IsFile(photo)) {
    // A photo outside its card folder or missing: nothing to show.
    preview_ = Preview::Picture({});
    return;
  }
  if (IsMovieName(photo.string())) {
    preview_ = Preview::Movie(photo);
    return;
  }
  // Aspect "2" means stretched; other values keep the proportions.
  preview_ = Preview::Picture(photo, row.aspect == "2");
}

// Works in the order folder, photo, card file, row. A failure after the folder is made removes the
// folder again, so no half-made presenter stays behind, and the row is added only when the files
// are in place.
void PresenterLibraryModel::Add(const CardForm& form) {
  const std::string guid = ppt::NewShortGUID();
  CardFields start;
  start.caption = PLX_TRANSLATE_NOOP("authoring::library::PresenterCardDialog", "New Presenter");
  const std::optional<CardFields> f = form(start);
  if (!f) return;
  plx::Trace("Presenter New: Saving information...");
  LibraryFiles& files = services_.Files();
  const std::string base = CardFolderName(f->name);
  std::string name = base;
  std::set<std::string> entries;
  // Both folders and plain files are gathered in lower case, so "Guest" counts as taken when
  // "guest" exists, even where the file system tells them apart.
  for (bool folders : {true, false})
    for (const std::string& e : files.List(folder_, folders)) entries.insert(plx::ToLowerAscii(e));
  const auto taken = [&](const std::string& n) {
    return files.Exists(folder_ / n) || entries.count(plx::ToLowerAscii(n)) > 0;
  };
  if (taken(name)) {
    name.clear();
    // A second "Guest" becomes "Guest(1)", the next "Guest(2)", up to "Guest(1000)". The name is
    // emptied first, so it both ends the loop when set and shows afterwards that no number was
    // free.
    for (int n = 1; n <= 1000 && name.empty(); ++n) {
      const std::string candidate = base + "(" + std::to_string(n) + ")";
      if (!taken(candidate)) name = candidate;
    }
    if (name.empty()) {
      services_.Tell("There are too many presenters named \"" + base +
                     "\". Please give this presenter another name.");
      return;
    }
  }
  const fs::path card = folder_ / name;
  plx::Trace("Presenter New: Creating presenter folder...");
  if (!files.MakeFolder(card)) {
    plx::Trace("Presenter New: Folder creation failed...");
    services_.Tell("Could not create the presenter folder " + card.string() + ".");
    return;
  }
  const std::string pic = Trimmed(f->photo);
  const std::string photoName = FilePart(pic);
  // Only an existing file given with its folder is copied; a bare name just goes into the card as
  // it stands.
  if (!pic.empty() && HasFolder(pic) && files.IsFile(pic)) {
    plx::Trace("Presenter New: Copying image file...");
    if (!files.Copy(pic, card / photoName)) {
      services_.Tell("Could not copy the presenter image " + pic + ".");
      files.RemoveFolder(card);
      return;
    }
  }
  // The values are set by position, so their order must follow the fields of PresenterInfo.
  ppt::PresenterInfo values{f->name,   f->title, f->email, f->bio, f->keepAspect ? "1" : "2",
                            photoName, guid};
  plx::Trace("Presenter New: saving presenter information file...");
  if (!files.WriteCard(card / std::string(ppt::kPresenterCardFile), values)) {
    plx::Trace("Presenter New: Save failed...");
    services_.Tell("Could not save the presenter information in " + card.string() + ".");
    files.RemoveFolder(card);
    return;
  }
  plx::Trace("Presenter New: Save success...");
  // Built in the same form as in Load, with the folder ending in "/" and the photo starting with
  // it, because PhotoPath and CardFolder rely on that.
  PresenterRow row;
  row.name = f->name;
  row.photo = name + "/" + photoName;
  row.aspect = values.AspectRatio;
  row.title = f->title;
  row.email = f->email;
  row.bio = f->bio;
  row.sortKey = plx::ToLowerAscii(ExtractLastName(f->name));
  row.folder = name + "/";
  row.guid = guid;
  if (rows_.size() == 1 && rows_.front().IsEmpty()) rows_.clear();
  // The new row goes to the end, whatever its sort key; the next Load puts it in order.
  rows_.push_back(std::move(row));
  Select(static_cast<int>(rows_.size()) - 1);
  Click();
  editEnabled_ = deleteEnabled_ = true;
}

void PresenterLibraryModel::Edit(const CardForm& form) {
  const std::size_t r = static_cast<std::size_t>(row_);
  if (rows_[r].IsEmpty()) return;
  // A copy, so the old values stay at hand while the form runs and the row is rewritten.
  const PresenterRow old = rows_[r];
  const fs::path card = CardFolder(old);
  if (card.empty()) return;
  CardFields start;
  start.name = old.name;
  start.title = old.title;
  start.email = old.email;
  start.bio = old.bio;
  start.keepAspect = old.aspect != "2";
  start.cache = PhotoPath(old);
  // The form gets the bare name, with the full path in cache. An unchanged photo therefore comes
  // back without a folder, and the copy below is skipped.
  start.photo = FilePart(old.photo);
  const std::optional<CardFields> f = form(start);
  if (!f) return;
  LibraryFiles& files = services_.Files();
  const std::string pic = Trimmed(f->photo);
  const std::string photoName = FilePart(pic);
  if (!pic.empty() && HasFolder(pic) && files.IsFile(pic)) {
    if (!files.Copy(pic, card / photoName)) {
      services_.Tell("Could not copy the presenter image " + pic + ".");
      return;
    }
  }
  // The GUID is kept, so a stored default or pick still finds this presenter. The folder keeps its
  // name too, even when the presenter is renamed.
  ppt::PresenterInfo values{f->name,   f->title, f->email, f->bio, f->keepAspect ? "1" : "2",
                            photoName, old.guid};
  if (!files.WriteCard(card / std::string(ppt::kPresenterCardFile), values)) {
    plx::Trace("Presenter New: Save failed...");
    services_.Tell("Could not save the presenter information in " + card.string() + ".");
    return;
  }
  // Reached only after the card is written, so a failed save leaves the row as it was. The row
  // keeps its place in the list.
  PresenterRow& row = rows_[r];
  row.name = f->name;
  row.email = f->email;
  row.title = f->title;
  row.bio = f->bio;
  row.aspect = values.AspectRatio;
  row.photo = old.folder + photoName;
  Click();
}

void PresenterLibraryModel::Delete() {
  if (!services_.Ask("Do you wish to delete the selected presenters?")) return;
  const int first = std::min(row_, rowSel_), last = std::max(row_, rowSel_);
  std::vector<std::string> failed;
  // Runs from the last row up so that erasing does not shift the rows still to be visited.
  for (int i = last; i >= first; --i) {
    const PresenterRow& row = rows_[static_cast<std::size_t>(i)];
    if (!row.IsEmpty()) {
      const fs::path card = CardFolder(row);
      if (card.empty() || !services_.Files().RemoveFolder(card)) {
        // Without a usable path the row's folder text is reported instead. A failed row stays in
        // the list, as its folder may still be there.
        failed.push_back(card.empty() ? row.folder : card.string());
        continue;
      }
    }
    rows_.erase(rows_.begin() + i);
  }
  if (rows_.empty()) {
    rows_.push_back(PresenterRow{});
    editEnabled_ = deleteEnabled_ = false;
  }
  if (!failed.empty()) {
    std::string text = "Could not delete the presenter folder";
    text += failed.size() > 1 ? "s:" : ":";
    for (const std::string& f : failed) text += "\n" + f;
    services_.Tell(text);
  }
  // The old marks may now lie past the end of the list, so the first row is selected before Click
  // uses them.
  Select(0);
  Click();
}

void PresenterLibraryModel::MakeDefault() {
  const PresenterRow& row = rows_[static_cast<std::size_t>(row_)];
  // The folder is stored with its final "/". Load marks the default by the GUID alone.
  services_.SaveOption("DefaultPresenter", row.folder);
  services_.SaveOption(plx::names::key::kDefaultPresenterGuid, row.guid);
  for (PresenterRow& r : rows_) r.bold = false;
  rows_[static_cast<std::size_t>(row_)].bold = true;
}

}  // namespace authoring::library
