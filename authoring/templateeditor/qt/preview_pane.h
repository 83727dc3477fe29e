// The editor's embedded player preview ("SWFPreview"): the pane the template
// model drives through its TemplatePreview interface. A FlashView plays the
// player of the preview folder (served as a site: the player reads data/
// and the template as from the folder's page); "colorXML" and "ReColorize" reach the player
// through the view (a scheme set before the movie loaded goes in as its flash
// variable). Where the view cannot play (no WebEngine or Ruffle, offscreen),
// a placeholder names the movie. Loading is asynchronous; nothing is read
// back from the movie. What the player reports (its fscommands, or that it
// cannot play) goes to onPlayerEvent.
#pragma once

#include <QLabel>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>

#include "authoring/templateeditor/player_preview.h"

namespace plx {
class FlashView;
}

namespace authoring {

class PreviewPane : public QWidget, public PlayerPreview {
  Q_OBJECT
 public:
  explicit PreviewPane(QWidget* parent = nullptr);

  void LoadPlayer(const std::filesystem::path& movie) override;
  void SetColorXML(const std::string& xml) override;
  void ReColorize() override;
  void ShowRarodidez() override;

  std::function<void(PlayerEvent)> onPlayerEvent;

  // What the pane was last asked (tests).
  const std::filesystem::path& Movie() const { return movie_; }
  const std::string& ColorXML() const { return colorXML_; }
  int PlayerLoads() const { return loads_; }
  plx::FlashView* View() const { return view_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void StartPlayer();

  QLabel* placeholder_;
  plx::FlashView* view_;
  std::filesystem::path movie_;
  std::string colorXML_;
  int loads_ = 0;
  bool loadPending_ = false;  // asked while hidden: the player starts when shown
};

}  // namespace authoring
