// The music playlists page (page 2 of Library and Options) and the playlist
// name prompt, bound to PlaylistsPageModel and PlaylistNameModel.
#pragma once

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <functional>
#include <optional>
#include <string>

#include "authoring/narration/playlists/playlist_name.h"
#include "authoring/narration/playlists/playlists_page_model.h"
#include "platform/ui/qt/form_fields.h"

namespace authoring::narration::playlists {

// The playlist name prompt, "Playlist name". OK checks the name (the prompt stays open on a
// refusal), Cancel and Esc leave it unconfirmed, Enter presses OK.
class PlaylistNameDialog : public QDialog {
  Q_OBJECT
 public:
  PlaylistNameDialog(plx::Prompter& prompter, const std::string& preset, QWidget* owner);
  QLineEdit* Box() const { return box_; }
  // The name confirmed, else nothing.
  std::optional<std::string> Choice() const;

  void accept() override;  // OK

 private:
  PlaylistNameModel model_;
  QLineEdit* box_;
};

// Shows the prompt modally over owner.
std::optional<std::string> AskPlaylistName(plx::Prompter& prompter, const std::string& preset,
                                           QWidget* owner);

class PlaylistsPage : public QWidget {
  Q_OBJECT
 public:
  // The page binds the model and gives it the name prompt and the "please
  // wait" frame.
  PlaylistsPage(PlaylistsPageModel& model, plx::Prompter& prompter, QWidget* parent = nullptr);

  QComboBox* List() const { return list_; }
  QTableView* Grid() const { return grid_; }
  QWidget* ImportingFrame() const { return importing_; }
  // Everything shown again from the model.
  void Refresh();

 private:
  QPushButton* Button(const QString& text, const char* name,
                      std::function<void(PlaylistsPageModel&)> command);
  void GridSelected();

  PlaylistsPageModel& model_;
  // The volume box: each edit through the model's rule, shown again at once.
  plx::qt::FormBinder volumeBinder_{this, [this] { volumeBinder_.Refresh(); }};
  QComboBox* list_;
  QTableView* grid_;
  QAbstractTableModel* table_;
  QCheckBox* loop_;
  QLineEdit* volume_;
  QFrame* importing_;
  QPushButton *new_, *rename_, *del_, *add_, *clear_, *top_, *up_, *down_, *bottom_;
  bool refreshing_ = false;
};

}  // namespace authoring::narration::playlists
