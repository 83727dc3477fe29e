// The music playlists page of "Library and Options": the playlists of the
// library (one folder each), the chosen playlist's tracks, loop flag and
// volume, the commands New, Rename, Delete, Remove, Top, Up, Down, Bottom and
// Add. Every change is written at once: folder commands act on the library,
// every edit rewrites the chosen playlist's "playlist.xml".
//
// Rows are 0-based here (row 0 is the grid's first track row). The grid keeps
// at least one row; a row whose reference is empty is no track.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/core/dialog_services.h"
#include "authoring/narration/playlists/playlist_file.h"
#include "authoring/narration/playlists/playlist_name.h"
#include "authoring/narration/playlists/track_audio.h"
#include "platform/ppt/ppt.h"
#include "platform/settings/settings.h"
#include "platform/ui/form_fields.h"
#include "platform/ui/prompter.h"

namespace authoring::narration::playlists {

struct TrackRow {
  std::string shown;      // the file name shown to the author
  std::string reference;  // the file name (loaded) or the source's path (added)
  bool operator==(const TrackRow&) const = default;
};

enum class MoveMode { kBottom = 0, kDown = 1, kTop = 2, kUp = 3 };

struct PlaylistsServices : authoring::DialogServices {
  TrackAudio* audio = nullptr;  // nullptr: the outside programs
  NamePrompt askName;           // empty: the prompter's input box
  // The frame "Importing playlist audio. Please wait..." shown (true) or
  // hidden; may be empty.
  std::function<void(bool)> importing;
  // The open deck: Rename carries the new name into its tags, Delete takes
  // the playlist from its slides and says which. Empty or nullptr: none.
  std::function<ppt::Presentation*()> presentation;
};

class PlaylistsPageModel {
 public:
  PlaylistsPageModel(PlaylistsServices services, fs::path library);

  // The page's part of the dialog's set-up: the library folder made when
  // missing, the playlists listed and lastEdited chosen (any case; else the
  // first); without playlists the list and its commands disabled.
  void Setup(std::string_view lastEdited);

  // LoadPlayLists: lists the library's playlist folders and chooses name.
  void LoadPlayLists(std::string_view name);
  // The selection change of the list (by the author or by code).
  void Choose(int index);
  // ClearTracks: one empty row.
  void ClearTracks();
  // SavePlaylist: the named playlist's file from the page; false (and the
  // author told) when it could not be written. An empty name writes nothing.
  bool SavePlaylist(std::string_view name);

  // Commands.
  void New();
  void Rename();
  void Delete();
  void Remove();
  void Move(MoveMode mode);
  void Add();  // "Add...": track import
  void ClickLoop(bool ticked);
  // The volume box: at most three characters typed; Change (each edit, and
  // text set by code), Validate (left). TypeVolume is the author's typing:
  // the box's limit, then Change.
  static constexpr plx::ui::TextRule kVolume{
      PLX_FIELD("volumeEdit", "Volume level relative to narration:"), 3};
  void TypeVolume(std::string_view typed) { ChangeVolume(kVolume.Apply(typed)); }
  void ChangeVolume(std::string_view text);
  void ValidateVolume();

  // The dialog's endings: OK writes the re-encode mark of every listed
  // playlist while the list is enabled.
  void WriteReencodeMarks();
  // What the dialog stores as "LastEditedPlaylist".
  std::string ShownName() const;

  // The prompt and the "please wait" frame a view gives the page.
  PlaylistsServices& Services() { return s_; }
  const fs::path& Library() const { return library_; }
  const std::vector<std::string>& Names() const { return names_; }
  int Current() const { return current_; }  // -1: none
  const std::vector<TrackRow>& Rows() const { return rows_; }
  // The grid's current row and the other end of the selected block.
  int Row() const { return row_; }
  int RowSel() const { return rowSel_; }
  void Select(int row, int rowSel);
  void SetColumn(int column) { column_ = column; }  // moves act in column 1 only
  bool Loop() const { return loop_; }
  const std::string& Volume() const { return volume_; }
  bool Loading() const { return loading_; }

  struct Enabled {
    bool list = true, rename = true, del = true, add = false, clear = false, top = true, up = true,
         down = true, bottom = true;
  };
  const Enabled& Commands() const { return enabled_; }
  // Where the focus goes after a command: "playlistBox" (the playlist list),
  // "newButton" or "".
  const std::string& Focus() const { return focus_; }

 private:
  fs::path Folder() const;  // the chosen playlist's folder
  ppt::Presentation* Deck() const;
  bool HasEntry(std::string_view name) const;
  void EnableAll(bool on);
  void Tell(const std::string& text, plx::MessageIcon icon = plx::MessageIcon::Exclamation);
  bool Ask(const std::string& text);
  std::optional<std::string> AskName(const std::string& preset);
  // A name for New or Rename: not listed yet and usable as a folder; else told.
  bool NewNameAccepted(const std::string& name);
  std::pair<int, int> Block() const;
  bool RemoveTrackFile(const std::string& name, const std::vector<bool>& removed);
  // One chosen file of Add: copied into the playlist's folder, its companion
  // made, its row added. False when the command ends here (the author kept
  // the one file's older namesake).
  bool AddTrack(const fs::path& source, bool several, const std::string& lame);
  void MakeCompanion(const fs::path& target, bool several, const std::string& lame);
  void ShowImporting(bool on);
  void AppendRow(const TrackRow& row);

  PlaylistsServices s_;
  fs::path library_;
  std::vector<std::string> names_;
  int current_ = -1;
  std::vector<TrackRow> rows_{TrackRow{}};
  int row_ = 0, rowSel_ = 0, column_ = 1;
  bool loop_ = false;
  std::string volume_ = "100";
  bool loading_ = false;
  Enabled enabled_;
  std::string focus_;
  std::vector<std::string> importFailures_;
  std::vector<std::string> refused_;  // names a track cannot have
  std::unique_ptr<TrackAudio> ownAudio_;
};

}  // namespace authoring::narration::playlists
