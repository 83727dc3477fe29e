// The editor's embedded player preview: the pane the template model drives
// through its TemplatePreview interface. It plays the player of the preview
// folder; until a player view is available it shows a placeholder naming
// the movie. Loading is asynchronous; nothing is read back from the movie.
#pragma once

#include <QLabel>
#include <QWidget>
#include <filesystem>
#include <string>

#include "authoring/templatemodel/template_editor_model.h"

namespace authoring {

class PreviewPane : public QWidget, public TemplatePreview {
  Q_OBJECT
 public:
  explicit PreviewPane(QWidget* parent = nullptr);

  void LoadPlayer(const std::filesystem::path& movie) override;
  void SetColorXML(const std::string& xml) override;
  void ReColorize() override;

  // What the pane was last asked (tests).
  const std::filesystem::path& Movie() const { return movie_; }
  const std::string& ColorXML() const { return colorXML_; }
  int Recolorings() const { return recolorings_; }

 private:
  QLabel* placeholder_;
  std::filesystem::path movie_;
  std::string colorXML_;
  int recolorings_ = 0;
};

}  // namespace authoring
