// The "Library and Options" dialog as a whole: its set-up (library folders,
// the remembered page, the pages' models), the page switch, the openers'
// contract (a page and a preselected row, the choice read back), and how OK,
// Cancel and the close box end it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "authoring/library/library_common.h"
#include "authoring/library/logo_library_model.h"
#include "authoring/library/option_pages_model.h"
#include "authoring/library/presenter_library_model.h"
#include "authoring/narration/playlists/playlists_page_model.h"

namespace authoring::library {

enum Page {
  kLogosPage = 0,
  kPresentersPage = 1,
  kPlaylistsPage = 2,
  kQualityPage = 3,
  kOtherPage = 4
};
inline constexpr int kPageCount = 5;

// Where the libraries are (the core's getters).
struct LibraryPaths {
  fs::path logos, presenters, playlists;
};

class LibraryOptionsModel {
 public:
  LibraryOptionsModel(const LibraryOptionsServices& services, LibraryPaths paths);

  // The set-up: folders made (told when one cannot be), pages loaded, the
  // remembered page opened, the first logo and presenter previewed.
  void Setup();

  int CurrentPage() const { return page_; }
  // The page bar: a page from 0 to 4; another index changes nothing.
  void SwitchPage(int page);

  // An opener's page and row: the logos or presenters page, the row whose
  // name (logo) or GUID (presenter) equals preselect in any case made current
  // and previewed.
  void OpenOn(Page page, std::string_view preselect);

  // Endings. Each runs the close handling once.
  void Ok();
  void Cancel();
  void CloseBox();
  bool Ended() const { return ended_; }
  // What the opener reads after the dialog: the logo's name or the
  // presenter's GUID; "" after Cancel.
  std::string Chosen(Page page) const;

  LogoLibraryModel& Logos() { return logos_; }
  PresenterLibraryModel& Presenters() { return presenters_; }
  narration::playlists::PlaylistsPageModel& Playlists() { return playlists_; }
  OptionPagesModel& Options() { return options_; }
  const LibraryOptionsServices& Svc() const { return services_; }

 private:
  void CloseHandling();
  LibraryOptionsServices services_;
  LibraryPaths paths_;
  LogoLibraryModel logos_;
  PresenterLibraryModel presenters_;
  narration::playlists::PlaylistsPageModel playlists_;
  OptionPagesModel options_;
  int page_ = 0;
  bool ended_ = false;
};

}  // namespace authoring::library
