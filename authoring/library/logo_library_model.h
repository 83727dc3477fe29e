// The logos page: the plain files of the logos library as rows (name order,
// the default in bold), the preview of the clicked logo, import, delete and
// Make Default, and the pick the Publish dialog reads ("SelectedLogoGUID").
#pragma once

#include <string>
#include <vector>

#include "authoring/library/library_common.h"

namespace authoring::library {

struct LogoRow {
  std::string name;  // "" for the empty row
  bool bold = false;
};

class LogoLibraryModel {
 public:
  LogoLibraryModel(const LibraryOptionsServices& services, fs::path folder);

  void Load();
  const std::vector<LogoRow>& Rows() const { return rows_; }
  void Select(int row, int rowSel = -1);
  int Row() const { return row_; }
  int RowSel() const { return rowSel_; }
  // The first row named name in any case; false when none.
  bool SelectName(std::string_view name);

  // Previews the current row and stores its name as "SelectedLogoGUID"; the
  // empty row changes nothing.
  void Click();
  const Preview& PreviewState() const { return preview_; }

  void Add();     // the open-file dialog, several files
  void Delete();  // asks first
  void MakeDefault();

 private:
  bool IsEmptyList() const { return rows_.size() == 1 && rows_.front().name.empty(); }
  LibraryOptionsServices services_;
  fs::path folder_;
  std::vector<LogoRow> rows_{LogoRow{}};
  int row_ = 0, rowSel_ = 0;
  Preview preview_;
};

}  // namespace authoring::library
