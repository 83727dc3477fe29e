// The presenters page: the cards of the presenters library as rows, the
// preview of the clicked card, Add..., Edit..., Delete and Make Default, and
// the pick that the Publish dialog reads back ("SelectedPresenterGUID").
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "authoring/library/library_common.h"
#include "authoring/library/presenter_card_model.h"

namespace authoring::library {

// One card row; the empty row has every field empty.
struct PresenterRow {
  std::string name;
  std::string photo;   // card folder, "/", photo file name ("folder/" without photo)
  std::string aspect;  // as read: "2" stretch
  std::string title, email, bio;
  std::string sortKey;  // ExtractLastName(name) in lower case
  std::string folder;   // the card folder's name and "/"; "" for the empty row
  std::string guid;
  bool bold = false;
  bool IsEmpty() const { return folder.empty(); }
};

// The last word of a name (after its last blank); "" without a blank.
std::string ExtractLastName(std::string_view name);
// The card folder for a presenter's name: one safe path component of at most
// 100 characters; "Presenter" when nothing usable is left.
std::string CardFolderName(std::string_view name);

class PresenterLibraryModel {
 public:
  // Shows the card form modally; the fields after OK, nullopt when cancelled.
  using CardForm = std::function<std::optional<CardFields>(const CardFields&)>;

  PresenterLibraryModel(const LibraryOptionsServices& services, fs::path folder);

  // Fills the rows from the library, sorted by last name, default in bold.
  void Load();
  const std::vector<PresenterRow>& Rows() const { return rows_; }
  bool EditEnabled() const { return editEnabled_; }
  bool DeleteEnabled() const { return deleteEnabled_; }
  // The card folders left out of the rows because their card cannot be read,
  // each as "folder: why" (the page notes them).
  const std::vector<std::string>& LeftOut() const { return leftOut_; }

  // The selection: a run of rows from row to rowSel (0-based).
  void Select(int row, int rowSel = -1);
  int Row() const { return row_; }
  int RowSel() const { return rowSel_; }
  // Makes current the first row whose GUID equals guid ignoring case; false
  // when there is none (the selection stays).
  bool SelectGuid(std::string_view guid);

  // Previews the current row and stores its GUID as "SelectedPresenterGUID".
  void Click();
  const Preview& PreviewState() const { return preview_; }
  // The preview labels (name, title, e-mail, bio) and whether they stand in
  // the photo's place (a card without photo).
  const PresenterRow& Shown() const { return shown_; }
  bool LabelsAtPhoto() const { return labelsAtPhoto_; }

  void Add(const CardForm& form);
  void Edit(const CardForm& form);
  void Delete();  // asks first
  void MakeDefault();

 private:
  fs::path CardFolder(const PresenterRow& row) const;  // empty when unsafe
  fs::path PhotoPath(const PresenterRow& row) const;   // empty when none or unsafe
  LibraryOptionsServices services_;
  fs::path folder_;
  std::vector<PresenterRow> rows_{PresenterRow{}};
  std::vector<std::string> leftOut_;
  int row_ = 0, rowSel_ = 0;
  bool editEnabled_ = true, deleteEnabled_ = true;
  Preview preview_;
  PresenterRow shown_;
  bool labelsAtPhoto_ = true;
};

}  // namespace authoring::library
