// The dialogs the Publish dialog opens from its property rows and its
// location block. The player template editor and "Library and Options" belong
// to other modules: the Publish dialog reaches them only through
// PropertyDialogs, and tells them what to show through the settings they
// read (LastUsedTemplate) and learns what was chosen through the settings
// they write (LastUsedTemplate, SelectedPresenterGUID, SelectedLogoGUID).
// The LMS and FTP dialogs are this module's own (lms_model.h, ftp_model.h).
#pragma once

#include <optional>
#include <string>

namespace authoring::publish {

class PropertyDialogs {
 public:
  virtual ~PropertyDialogs() = default;
  // The player template editor on the template named (the row's text); when
  // it closes it has saved the open template and written its name to
  // LastUsedTemplate.
  virtual void EditTemplate(const std::string& templateName) = 0;
  // "Library and Options" on its presenters page, the card of that GUID
  // selected ("" or "-1": none). It writes SelectedPresenterGUID when the
  // author picks a card; Cancel leaves it empty.
  virtual void ChoosePresenter(const std::string& presenterGuid) = 0;
  // The same on its logos page, the logo of that file name selected ("":
  // none); it writes SelectedLogoGUID.
  virtual void ChooseLogo(const std::string& logoFileName) = 0;
};

// The Publish dialog's own satellites, opened modally over it.
class SatelliteDialogs {
 public:
  virtual ~SatelliteDialogs() = default;
  // The LMS settings dialog for that LMS type; the type chosen there when it
  // was closed with OK, nullopt when cancelled.
  virtual std::optional<int> EditLms(int lmsIndex, const std::string& publishTitle) = 0;
  // The FTP settings dialog.
  virtual void EditFtp() = 0;
};

}  // namespace authoring::publish
