/*
 * Runs the playlists page: it lists the library's folders, loads one playlist into rows, and
 * writes the file again after edits. Setup calls LoadPlayLists, which sorts the names and hands
 * one to Choose; Choose reads the file while loading_ holds back saves from the loop box and the
 * volume. current_ indexes names_ and so decides the folder that tracks are copied into and
 * removed from. An empty list is shown as a single blank row, which saving skips and the first
 * added track replaces.
 */
#include "authoring/narration/playlists/playlists_page_model.h"

#include <algorithm>
#include <cmath>

#include "authoring/narration/playlists/playlist_tags.h"
#include "engine/export/audio/encoder.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/scope.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"

namespace authoring::narration::playlists {

namespace {

constexpr std::string_view kOverwrite =
    "Track with the same name already exists in the playlist. Overwrite?";

std::string Option(plx::SettingsStore& settings, std::string_view key, std::string_view fallback) {
  return settings.GetSetting(plx::names::kApp, plx::names::section::kOptions, key, fallback);
}

// The whole-number part of a text's leading number, without its sign, at most
// the three digits the volume box holds.
std::string WholeVolume(std::string_view text) {
  // "85.7" gives 85 and "1200" gives 999. The floor is taken before the sign is dropped, so "-2.5"
  // gives 3.
  double v = std::fabs(std::floor(plx::Val(text)));
  // Written as a negated test so that a value that is not a number is caught too; converting that
  // to int would be undefined.
  if (!(v <= 999)) v = 999;
  return std::to_string(static_cast<int>(v));
}

// Copies source over target through a temporary file beside it, so a failed
// copy leaves the target as it was.
plx::Status CopyOver(const fs::path& source, const fs::path& target) {
  try {
    // The temporary file lies in the target's own folder, because a rename cannot move a file to
    // another file system.
    const fs::path temp = plx::MakeTempFile("track", "", target.parent_path());
    // Runs on success and failure alike. After the rename the temporary name is gone and the
    // removal does nothing; its error code is ignored, so it cannot throw.
    auto cleanup = plx::ScopeExit([&] {
      std::error_code ec;
      fs::remove(temp, ec);
    });
    fs::copy_file(source, temp, fs::copy_options::overwrite_existing);
    fs::rename(temp, target);
    return {};
  } catch (const std::exception& e) {
    return plx::Failure{"it cannot be copied into the playlist (" + std::string(e.what()) + ")"};
  }
}

}  // namespace

PlaylistsPageModel::PlaylistsPageModel(PlaylistsServices services, fs::path library)
    : s_(std::move(services)), library_(std::move(library)) {
  // When the caller brings no audio service, the page makes one and owns it through ownAudio_.
  // s_.audio is a bare pointer to it, so ownAudio_ must not be reset while that pointer is in use.
  if (!s_.audio) {
    tsy::AudioTools tools;
    tools.settings = &s_.Settings();
    tools.prompter = &s_.Prompter();
    ownAudio_ = std::make_unique<ToolTrackAudio>(tools);
    s_.audio = ownAudio_.get();
  }
}

void PlaylistsPageModel::Tell(const std::string& text, plx::MessageIcon icon) {
  plx::MessageBoxRequest r;
  r.text = text;
  r.icon = icon;
  s_.Prompter().MessageBox(r);
}

bool PlaylistsPageModel::Ask(const std::string& text) {
  plx::MessageBoxRequest r;
  r.text = text;
  r.buttons = plx::MessageButtons::YesNo;
  r.icon = plx::MessageIcon::Question;
  // Closing the box in another way than with Yes counts as No.
  return s_.Prompter().MessageBox(r).button == plx::MessageResult::Yes;
}

std::optional<std::string> PlaylistsPageModel::AskName(const std::string& preset) {
  if (s_.askName) return s_.askName(preset);
  // Without a form of its own the page asks in an input box, with the form's checks.
  plx::InputBoxRequest r;
  r.prompt = "Enter the name of the playlist";
  r.caption = "Playlist name";
  r.defaultText = preset;
  std::optional<std::string> typed = s_.Prompter().InputBox(r);
  if (!typed) return std::nullopt;
  PlaylistNameModel form(s_.Prompter(), *typed);
  // A refused name ends the question with no answer; the author is not asked again.
  if (!form.Ok()) return std::nullopt;
  return form.Text();
}

// With no current playlist this is the library folder itself, so callers must make sure that
// current_ is set before they write or delete in it.
fs::path PlaylistsPageModel::Folder() const { return library_ / ShownName(); }

std::string PlaylistsPageModel::ShownName() const {
  return current_ < 0 ? std::string() : names_[static_cast<std::size_t>(current_)];
}

// Looks on disk and not in names_, so an entry that appeared after the list was loaded is found
// too.
bool PlaylistsPageModel::HasEntry(std::string_view name) const {
  return plx::FindCaseInsensitive(library_, name).has_value();
}

void PlaylistsPageModel::EnableAll(bool on) {
  enabled_.list = enabled_.rename = enabled_.del = enabled_.clear = enabled_.up = enabled_.down =
      enabled_.add = enabled_.bottom = enabled_.top = on;
}

void PlaylistsPageModel::Setup(std::string_view lastEdited) {
  ClearTracks();
  LoadPlayLists(lastEdited);
  if (names_.empty()) {
    enabled_.rename = enabled_.del = enabled_.list = enabled_.up = enabled_.down = enabled_.bottom =
        enabled_.top = false;
  }
  Select(0, 0);
  column_ = 1;
}

void PlaylistsPageModel::LoadPlayLists(std::string_view name) {
  names_.clear();
  // Cleared first, so that each early return below leaves no playlist current.
  current_ = -1;
  std::error_code ec;
  if (!fs::is_directory(library_, ec)) return;
  fs::directory_iterator it(library_, ec);
  if (ec) {
    Tell("Error:" + ec.message(), plx::MessageIcon::Exclamation);
    return;
  }
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) {
      Tell("Error:" + ec.message(), plx::MessageIcon::Exclamation);
      break;
    }
    // Only real folders are playlists: files and links in the library are not.
    const std::string entry = it->path().filename().string();
    std::error_code st;
    if (fs::is_directory(it->symlink_status(st)) && plx::IsSafeFileName(entry))
      names_.push_back(entry);
  }
  // Sorted without regard to letter case, as plain byte order would put "Zen" before "ambient".
  std::sort(names_.begin(), names_.end(), [](const std::string& a, const std::string& b) {
    return plx::ToLowerAscii(a) < plx::ToLowerAscii(b);
  });
  if (names_.empty()) return;
  // The first playlist is chosen when the asked name is not in the list.
  int chosen = 0;
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (plx::EqualsNoCase(names_[i], name)) chosen = static_cast<int>(i);
  Choose(chosen);
}

void PlaylistsPageModel::Choose(int index) {
  if (index < 0 || index >= static_cast<int>(names_.size())) return;
  current_ = index;
  // Must be set before ClickLoop below. At that point the rows hold just the blank one, so a save
  // there would overwrite the file with an empty track list. If reading fails it stays set, and
  // ClickLoop and ValidateVolume then write nothing.
  loading_ = true;
  ClearTracks();
  const plx::Result<PlaylistRead> read = ReadPlaylistFile(Folder());
  if (!read) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(Folder() / kPlaylistFile, ec))) {
      Tell(
          "Could not locate selected playlist. The file could have been deleted, moved or renamed.",
          plx::MessageIcon::Critical);
      // Delete asks the author first. After Yes it takes the name off the list and comes back here
      // for the first remaining playlist, or clears the page.
      Delete();
    } else {
      // A file that cannot be read is kept as it is: nothing is saved over it.
      Tell("Error:" + read.Reason(), plx::MessageIcon::Exclamation);
    }
    return;  // the loading guard stays set
  }
  ClickLoop(read->loop);
  // The number passes through WholeVolume, so a stored 72.5 is shown as 72.
  ChangeVolume(plx::NumberToText(read->volume));
  if (read->cut)
    plx::Trace("Playlist: only the first " + std::to_string(kMostTracks) + " tracks of " +
               ShownName() + " are listed");
  // Without tracks the blank row from ClearTracks stays, since Select needs at least one row.
  if (!read->filenames.empty()) rows_.clear();
  for (const std::string& f : read->filenames) rows_.push_back({f, f});
  enabled_.add = enabled_.clear = true;
  Select(0, 0);
  column_ = 1;
  loading_ = false;
}

void PlaylistsPageModel::ClearTracks() {
  rows_.assign(1, TrackRow{});
  row_ = rowSel_ = 0;
}

// Clamps both ends into the list. The list must not be empty: last would be -1, and std::clamp is
// undefined when its upper bound lies below the lower one.
void PlaylistsPageModel::Select(int row, int rowSel) {
  const int last = static_cast<int>(rows_.size()) - 1;
  row_ = std::clamp(row, 0, last);
  rowSel_ = std::clamp(rowSel, 0, last);
}

// The selection may have been drawn upwards: row_ 4 and rowSel_ 2 give 2 to 4.
std::pair<int, int> PlaylistsPageModel::Block() const {
  return {std::min(row_, rowSel_), std::max(row_, rowSel_)};
}

bool PlaylistsPageModel::SavePlaylist(std::string_view name) {
  // No name means no playlist is shown; that counts as saved, and nothing is written.
  if (name.empty()) return true;
  PlaylistContent content;
  content.loop = loop_;
  content.volume = volume_;
  // Encoding and rate follow the settings at the time of each save, not what the file held before.
  SetQualityFromSettings(content, s_.Settings());
  // A row added in this session refers to the full source path, while a loaded one has the bare
  // name. Cutting the folder off stores "C:\music\a.mp3" as "a.mp3", the copy in the playlist's
  // folder.
  for (const TrackRow& r : rows_)
    if (!r.reference.empty()) content.filenames.push_back(TrackFileName(r.reference));
  const plx::Status written =
      plx::IsSafeFileName(name)
          ? WritePlaylistFile(library_ / std::string(name), content)
          : plx::Status(plx::Failure{"the name " + std::string(name) + " cannot be a folder"});
  plx::Trace(written ? "Playlist: Save successful" : "Playlist: Save failed");
  if (!written) Tell("The playlist " + std::string(name) + " was not saved: " + written.Reason());
  return written;
}

bool PlaylistsPageModel::NewNameAccepted(const std::string& name) {
  if (HasEntry(name)) {
    Tell("A playlist with the name: " + name + " already exists!");
    return false;
  }
  if (!IsUsablePlaylistName(name)) {
    Tell("Invalid filename!");
    return false;
  }
  return true;
}

void PlaylistsPageModel::New() {
  const std::optional<std::string> name = AskName("");
  if (!name) return;
  if (!NewNameAccepted(*name)) return;
  // The playlist is listed only once its folder and file are there.
  const fs::path folder = library_ / *name;
  plx::Trace("Create folder: " + folder.string());
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder)) {
    Tell("The playlist " + *name + " was not made: its folder " + folder.string() +
         " cannot be created" + (ec ? " (" + ec.message() + ")" : std::string()) + ".");
    return;
  }
  // The default content is written: loop on, volume 100, no tracks, and neither encoding nor rate.
  if (const plx::Status w = WritePlaylistFile(folder, PlaylistContent{}); !w) {
    // A folder left without its file would be listed as a playlist at the next opening.
    fs::remove_all(folder, ec);
    Tell("The playlist " + *name + " was not made: " + w.Reason());
    return;
  }
  // An empty library has turned buttons off, so they come back on before the new playlist is
  // loaded.
  EnableAll(true);
  // The name goes to the end of the list; it takes its sorted place when LoadPlayLists next runs.
  names_.push_back(*name);
  Choose(static_cast<int>(names_.size()) - 1);
}

// A missing deck and one that cannot be fetched both give null, and the callers then leave out the
// tag work while the library change stands.
ppt::Presentation* PlaylistsPageModel::Deck() const {
  try {
    return s_.presentation ? s_.presentation() : nullptr;
  } catch (const std::exception& e) {
    plx::Trace("Playlists: no deck: " + std::string(e.what()));
    return nullptr;
  }
}

void PlaylistsPageModel::Rename() {
  if (current_ < 0) return;
  const std::string old = ShownName();
  const std::optional<std::string> name = AskName(old);
  if (!name) return;
  if (!NewNameAccepted(*name)) return;
  std::error_code ec;
  // The folder is renamed first. If that fails, the list and the deck's tags still agree with the
  // disk because neither has been touched.
  fs::rename(library_ / old, library_ / *name, ec);
  if (ec) {
    Tell("The playlist " + old + " was not renamed: " + ec.message() + ".");
    return;
  }
  names_[static_cast<std::size_t>(current_)] = *name;
  focus_ = "playlistBox";
  // The open deck's slides play it under its new name.
  if (ppt::Presentation* deck = Deck()) RenamePlaylistInDeck(*deck, old, *name);
}

void PlaylistsPageModel::Delete() {
  if (current_ < 0) return;
  const std::string name = ShownName();
  if (!Ask("Do you wish to delete playlist: " + name)) return;
  const fs::path folder = library_ / name;
  std::error_code ec;
  // An empty name or one with path parts would point remove_all at the library itself or outside
  // it, hence the check.
  if (plx::IsSafeFileName(name)) fs::remove_all(folder, ec);
  // Success is judged by whether the folder is gone, not by the error code. This also catches a
  // name for which the removal was skipped.
  if (fs::exists(fs::symlink_status(folder, ec))) {
    // What is still there would be listed again at the next opening.
    Tell("The playlist " + name + " was not deleted: " + folder.string() + " cannot be removed.");
    return;
  }
  // The open deck's slides that played it play none now: the author is told which.
  if (ppt::Presentation* deck = Deck()) {
    const std::vector<int> lost = DropPlaylistFromDeck(*deck, name);
    if (!lost.empty()) {
      std::string slides;
      for (int n : lost) slides += (slides.empty() ? "" : ", ") + std::to_string(n);
      Tell(std::string(lost.size() == 1 ? "Slide " : "Slides ") + slides + " of " + deck->Name() +
               " played the playlist " + name + " and now play" + (lost.size() == 1 ? "s" : "") +
               " none.",
           plx::MessageIcon::Information);
    }
  }
  // Reached only once the folder is gone; name was copied earlier, as ShownName depends on
  // current_.
  names_.erase(names_.begin() + current_);
  current_ = -1;
  if (!names_.empty()) {
    Choose(0);
    return;
  }
  EnableAll(false);
  focus_ = "newButton";
  ClearTracks();
  // Choose may have come here over a missing file with the guard still set; it is released because
  // no playlist is left to load.
  loading_ = false;
}

// Deletes one file of the current playlist's folder and returns true only if it went. The removed
// flags mark the rows that are going, which do not count as users of the file.
bool PlaylistsPageModel::RemoveTrackFile(const std::string& name,
                                         const std::vector<bool>& removed) {
  if (!plx::IsSafeFileName(name)) return false;
  // A file another row lists stays.
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (removed[i] || rows_[i].reference.empty()) continue;
    if (plx::EqualsNoCase(TrackFileName(rows_[i].reference), name)) return false;
  }
  const fs::path file = Folder() / name;
  std::error_code ec;
  // Links and folders that bear a track's name are left alone.
  if (!fs::is_regular_file(fs::symlink_status(file, ec))) return false;
  return fs::remove(file, ec);
}

void PlaylistsPageModel::Remove() {
  if (current_ < 0 || !enabled_.clear) return;
  const auto [lo, hi] = Block();
  // The whole block is marked before the first file goes. Otherwise two selected rows listing the
  // same file would each keep it for the other.
  std::vector<bool> removed(rows_.size(), false);
  for (int i = lo; i <= hi; ++i) removed[static_cast<std::size_t>(i)] = true;
  for (int i = hi; i >= lo; --i) {
    const TrackRow row = rows_[static_cast<std::size_t>(i)];
    if (!row.reference.empty()) {
      const std::string name = TrackFileName(row.reference);
      RemoveTrackFile(name, removed);
      // The decoded WAV of an MP3 track ("mp3" in exactly this case).
      if (row.reference.ends_with("mp3"))
        RemoveTrackFile(CompanionOf(fs::path(name)).string(), removed);
    }
  }
  // The end of the range is exclusive, hence hi + 1. Rows go only after the files, because
  // RemoveTrackFile reads rows_ and matches it to the flags by index.
  rows_.erase(rows_.begin() + lo, rows_.begin() + hi + 1);
  if (rows_.empty()) rows_.push_back(TrackRow{});
  Select(0, 0);
  column_ = 1;
  SavePlaylist(ShownName());
}

void PlaylistsPageModel::Move(MoveMode mode) {
  if (column_ != 1) return;
  const auto [lo, hi] = Block();
  const int n = hi - lo + 1;
  const int last = static_cast<int>(rows_.size()) - 1;
  // A block already at the edge stays put. Going on would give an insert position outside the
  // other rows, such as -1 for Up.
  if (mode == MoveMode::kUp && lo == 0) return;
  if (mode == MoveMode::kDown && hi == last) return;
  // The new order is built whole, then put in place.
  std::vector<TrackRow> block(rows_.begin() + lo, rows_.begin() + hi + 1);
  std::vector<TrackRow> rest;
  for (int i = 0; i <= last; ++i)
    if (i < lo || i > hi) rest.push_back(rows_[static_cast<std::size_t>(i)]);
  // Rows A B C D E with C D selected leave A B E. Up inserts at 1 and gives A C D B E; Down
  // inserts at 3 and gives A B E C D.
  int at = 0;  // where the block goes among the other rows
  switch (mode) {
    case MoveMode::kTop:
      at = 0;
      break;
    case MoveMode::kUp:
      at = lo - 1;
      break;
    case MoveMode::kDown:
      at = lo + 1;
      break;
    case MoveMode::kBottom:
      at = static_cast<int>(rest.size());
      break;
  }
  std::vector<TrackRow> order(rest.begin(), rest.begin() + at);
  order.insert(order.end(), block.begin(), block.end());
  order.insert(order.end(), rest.begin() + at, rest.end());
  rows_.swap(order);
  SavePlaylist(ShownName());
  // The selection follows the block, so pressing the same button again moves the same tracks on.
  Select(at, at + n - 1);
  column_ = 1;
}

void PlaylistsPageModel::ClickLoop(bool ticked) {
  loop_ = ticked;
  if (!loading_) SavePlaylist(ShownName());
}

// Only takes the text over; limiting it to 100 and saving wait for ValidateVolume, so 250 can
// stand in the box until then.
void PlaylistsPageModel::ChangeVolume(std::string_view text) { volume_ = WholeVolume(text); }

void PlaylistsPageModel::ValidateVolume() {
  const double v = plx::Val(volume_);
  if (v > 100) volume_ = "100";
  if (v < 0) volume_ = "0";
  if (!loading_) SavePlaylist(ShownName());
}

void PlaylistsPageModel::WriteReencodeMarks() {
  // Setup and Delete turn the list off when no playlist is left.
  if (!enabled_.list) return;
  for (const std::string& name : names_)
    s_.Settings().SaveSetting(plx::names::kApp, plx::names::section::kPlaylists, name, "1");
}

void PlaylistsPageModel::ShowImporting(bool on) {
  if (s_.importing) s_.importing(on);
}

void PlaylistsPageModel::AppendRow(const TrackRow& row) {
  // The blank row of an empty playlist is replaced, not kept above the first track.
  if (rows_.size() == 1 && rows_[0].shown.empty())
    rows_[0] = row;
  else
    rows_.push_back(row);
  row_ = rowSel_ = static_cast<int>(rows_.size()) - 1;
  column_ = 1;
}

// Makes the track's other format beside it. A failure is only noted for the message at the end of
// Add; the track itself stays in the playlist. The lame settings matter only when encoding.
void PlaylistsPageModel::MakeCompanion(const fs::path& target, bool several,
                                       const std::string& lame) {
  const std::string who = several ? "Playlist Add Audio (multiple): " : "Playlist Add Audio: ";
  plx::Status made;
  if (IsMp3Name(target.filename().string())) {
    plx::Trace(who + "Decoding MP3 to WAV...");
    made = s_.audio->Decode(target, CompanionOf(target));
  } else {
    plx::Trace("Playlist Add Audio: Encoding to MP3...");
    made = s_.audio->Encode(target, lame);
  }
  if (!made) importFailures_.push_back(target.filename().string() + ": " + made.Reason());
}

// Copies one file into the playlist, makes its companion and lists it. False tells Add to stop; a
// refused name or a failed copy is noted and returns true, so the remaining files still get their
// turn.
bool PlaylistsPageModel::AddTrack(const fs::path& source, bool several, const std::string& lame) {
  const std::string name = source.filename().string();
  // Names are stored unescaped: "<", ">" or a line break would break the file.
  if (!IsStorableTrackName(name)) {
    refused_.push_back(name);
    return true;
  }
  const fs::path target = Folder() / name;
  std::error_code ec;
  bool replaced = false;
  // The link itself is tested, so even one whose target is gone counts as a taken name.
  if (fs::exists(fs::symlink_status(target, ec))) {
    // No ends a single file's command; with several files the next one follows.
    if (!Ask(std::string(kOverwrite))) return several;
    replaced = true;
  }
  plx::Trace("Playlist add audio: from " + source.string());
  plx::Trace("Playlist add audio:  to " + target.string());
  // A file chosen from the playlist's own folder is its own target: nothing to copy.
  const bool self = fs::equivalent(source, target, ec);
  if (!self) {
    if (const plx::Status copied = CopyOver(source, target); !copied) {
      importFailures_.push_back(name + ": " + copied.Reason());
      return true;
    }
  }
  // Also run for a file that was its own target, which may not have a companion yet.
  MakeCompanion(target, several, lame);
  if (!replaced) AppendRow({name, source.string()});
  return true;
}

void PlaylistsPageModel::Add() {
  if (current_ < 0 || !enabled_.add) return;
  plx::SettingsStore& settings = s_.Settings();
  // Built once for the whole run with the same shift as SetQualityFromSettings, so the MP3s match
  // the quality that the save writes.
  const std::string lame = tsy::GetLameSettings(
      static_cast<int>(plx::Val(Option(settings, plx::names::key::kDeliveryType, "1"))) - 1,
      static_cast<int>(plx::Val(Option(settings, plx::names::key::kBitRate, "1"))));
  plx::FileDialogRequest request;
  request.title = "Add to playlist";
  request.filters = {{"Audio Files (*.mp3, *.wav)", {"*.mp3", "*.wav"}}};
  request.multiSelect = true;
  const std::optional<std::string> start =
      settings.FindSetting(plx::names::kApp, plx::names::section::kOptions, "TrackImportFolder");
  std::error_code ec;
  request.initialFolder = start ? fs::path(*start) : fs::current_path(ec);
  const std::vector<fs::path> chosen = s_.Prompter().OpenFile(request);
  if (chosen.empty()) {
    // Cancelling still saves, which brings the file's encoding and rate up to the current
    // settings.
    SavePlaylist(ShownName());
    return;
  }
  ShowImporting(true);
  // This list and refused_ are members that AddTrack and MakeCompanion fill, so they must be
  // emptied before each run.
  importFailures_.clear();
  const bool several = chosen.size() > 1;
  settings.SaveSetting(plx::names::kApp, plx::names::section::kOptions, "TrackImportFolder",
                       chosen.front().parent_path().string() + (several ? "" : "/"));
  refused_.clear();
  for (const fs::path& source : chosen)
    if (!AddTrack(source, several, lame)) break;
  ShowImporting(false);
  // One save after the loop covers all added tracks, including when some of them failed.
  SavePlaylist(ShownName());
  std::string text;
  // An entry can stand for a failed copy, which added no row, or for a failed companion, whose
  // track is in the playlist all the same.
  if (!importFailures_.empty()) {
    text = "These tracks were not imported completely:";
    for (const std::string& f : importFailures_) text += "\n" + f;
  }
  if (!refused_.empty()) {
    if (!text.empty()) text += "\n\n";
    text += "These files were not added; a track's name cannot hold \"<\", \">\" or a line break:";
    for (const std::string& f : refused_) text += "\n" + f;
  }
  if (!text.empty()) Tell(text);
}

}  // namespace authoring::narration::playlists
