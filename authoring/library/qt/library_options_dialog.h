// "Library and Options": the paged frame with the logos, presenters,
// playlists, quality and other pages over LibraryOptionsModel, OK and
// Cancel; and how the program and the Publish dialog open it.
#pragma once

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <array>
#include <memory>
#include <string>

#include "authoring/core/host.h"
#include "authoring/core/widgets/paged_frame.h"
#include "authoring/library/library_options_model.h"
#include "authoring/library/qt/preview_box.h"
#include "authoring/narration/playlists/qt/playlists_page.h"
#include "platform/ui/qt/form_fields.h"

namespace authoring::library {

class LibraryOptionsDialog : public QDialog {
  Q_OBJECT
 public:
  // services/paths: what the model works on; form: the presenter card form
  // (empty: the Qt card form).
  LibraryOptionsDialog(const LibraryOptionsServices& services, const LibraryPaths& paths,
                       QWidget* owner, PresenterLibraryModel::CardForm form = {});

  LibraryOptionsModel& Model() { return model_; }
  PagedFrame* Frame() const { return frame_; }
  QTableView* LogoGrid() const { return logoGrid_; }
  QTableView* PresenterGrid() const { return presenterGrid_; }
  PreviewBox* LogoPreview() const { return logoPreview_; }
  PreviewBox* PresenterPreview() const { return presenterPreview_; }
  narration::playlists::PlaylistsPage* PlaylistsPage() const { return playlistsPage_; }
  // An opener's page and row (the Publish dialog's presenter and logo "...").
  void OpenOn(Page page, const std::string& preselect);
  // Everything shown again from the model.
  void Refresh();

  void accept() override;  // OK
  void reject() override;  // Cancel, Escape

 protected:
  void closeEvent(QCloseEvent* event) override;  // the close box

 private:
  QWidget* BuildLogosPage();
  QWidget* BuildPresentersPage();
  QWidget* BuildPlaylistsPage();
  QWidget* BuildQualityPage();
  QWidget* BuildOtherPage();
  void GridClicked(QTableView* grid, bool logos);
  void SelectGridRow(QTableView* grid, int row, int rowSel);
  void ShowPresenter();
  void ShowOptions();
  // A number box: typing runs the model's typed setter; the box shows what it kept.
  void BindNumberBox(QLineEdit* box, void (OptionPagesModel::*type)(std::string_view),
                     const std::string& (OptionPagesModel::*get)() const);

  LibraryOptionsModel model_;
  PresenterLibraryModel::CardForm form_;
  PagedFrame* frame_;
  QTableView* logoGrid_ = nullptr;
  QTableView* presenterGrid_ = nullptr;
  QAbstractTableModel* logoTable_ = nullptr;
  QAbstractTableModel* presenterTable_ = nullptr;
  PreviewBox* logoPreview_ = nullptr;
  PreviewBox* presenterPreview_ = nullptr;
  QPushButton* addLogo_ = nullptr;
  QPushButton* addPresenter_ = nullptr;
  QPushButton* editPresenter_ = nullptr;
  QPushButton* deletePresenter_ = nullptr;
  QLabel* nameLabel_ = nullptr;
  QLabel* titleLabel_ = nullptr;
  QLabel* emailLabel_ = nullptr;
  QLabel* bioLabel_ = nullptr;
  QLabel* leftOutNote_ = nullptr;  // cards left out of the list, when any
  QComboBox* tracks_ = nullptr;
  narration::playlists::PlaylistsPage* playlistsPage_ = nullptr;
  std::array<QRadioButton*, 3> delivery_{};
  QRadioButton* lossless_ = nullptr;
  QRadioButton* lossy_ = nullptr;
  QLineEdit* quality_ = nullptr;
  QComboBox* bitRate_ = nullptr;
  std::vector<QWidget*> custom_;
  QLineEdit* duration_ = nullptr;
  QLineEdit* mouse_ = nullptr;
  QLineEdit* frameRate_ = nullptr;
  QComboBox* charSet_ = nullptr;
  // The other page's check boxes, and the captions of the number boxes' rules.
  plx::qt::FormBinder options_;
};

// The services and library folders of the dialogs program's host.
LibraryOptionsServices HostServices(Host& host);
LibraryPaths HostLibraryPaths(Host& host);

// Opens Library and Options on the logos or presenters page with the row of
// preselect (a logo's file name, a presenter's GUID; any case) previewed, and
// answers the author's choice: the last previewed logo's name or presenter's
// GUID after OK or the close box, "" after Cancel.
std::string ShowLibraryOptions(Host& host, Page page, const std::string& preselect);

// Registers the dialog as the host's frmOptions ("&Options...").
void RegisterLibraryOptionsDialog(Host& host);

}  // namespace authoring::library
