// The Attachments dialog without its window: the presentation's list of
// attachments (web links, files, documents of the online repository), read
// from and written to the TESSALY_REFERENCE_* tags, edited cell by cell, with
// the files copied into the presentation's project folder when the author
// presses OK. The Qt view (authoring/publish/qt) only binds it.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "authoring/core/dialog_services.h"
#include "authoring/repository/repository_browser.h"
#include "platform/ppt/ppt.h"
#include "platform/secrets/secrets.h"
#include "platform/settings/settings.h"
#include "platform/ui/progress.h"
#include "platform/ui/prompter.h"

namespace authoring {

inline constexpr int kAttachmentRows = 50;
inline constexpr std::string_view kLinkKind = "Link";
inline constexpr std::string_view kFileKind = "File";
inline constexpr std::string_view kRepositoryKind = "Repository";
inline constexpr std::string_view kRepositoryScheme = "repository://";

// The dialog's design size (outer, twips): the default of the stored size.
inline constexpr int kAttachmentsDesignWidth = 9825;
inline constexpr int kAttachmentsDesignHeight = 6255;

struct AttachmentRow {
  std::string title;
  std::string kind{kLinkKind};
  std::string path;
};

// The number of entries the tags hold: TESSALY_REFERENCE_COUNT's numeric value
// rounded; 0 (missing, empty, "0", not numeric) counts as 5; at most 50; a
// negative count reads none.
int StoredAttachmentCount(const ppt::Presentation& presentation);

struct AttachmentsServices : DialogServices {
  // Shows the repository browser (all types) with the login modally over the
  // dialog; nullopt when nothing was chosen.
  std::function<std::optional<RepositoryChoice>(const RepositoryLogin&)> browseRepository;
  plx::ProgressSink* progress = nullptr;  // frmProgress while the rows are read; may be null
};

class AttachmentsModel {
 public:
  // Opening: the 50 rows filled from the tags.
  AttachmentsModel(ppt::Presentation& presentation, AttachmentsServices services);

  const std::vector<AttachmentRow>& Rows() const { return rows_; }
  // The type list: "Link", "File", and "Repository" when EnableServerPLX7 is "1".
  const std::vector<std::string>& KindNames() const { return kinds_; }

  void SetTitle(int row, std::string title);
  void SetKind(int row, std::string kind);
  // Opening the Path cell: its text normalised for the row's kind (written
  // into the cell) and whether the browse button works.
  std::string OpenPath(int row);
  bool CanBrowse(int row) const;
  // Committing the path editor. A link to a script or a local file
  // ("javascript:", "vbscript:", "data:", "file:") is refused with a message
  // and the cell keeps its text: false.
  bool CommitPath(int row, std::string path);
  // "...": a file chosen in the open-file dialog, or a repository document
  // chosen after the login (the row's title becomes the document's title).
  // The path editor's new text, or nullopt when nothing was chosen.
  std::optional<std::string> Browse(int row);
  // Removes the rows first..last (either order) and appends as many blank rows.
  void Delete(int first, int last);

  // OK: the list cleaned, attached files copied into the project folder and
  // the tags written. Messages for the author (files not copied) are shown
  // once through the prompter.
  void Save();

  // The stored outer size in twips (AttachmentFormWidth / Height), the design
  // size by default, never below the smallest usable size.
  std::pair<int, int> StoredSize() const;
  void StoreSize(int widthTwips, int heightTwips);

 private:
  plx::SettingsStore& Settings() const;
  plx::Prompter& Prompter() const;
  std::string Option(std::string_view key, std::string_view fallback) const;
  // An attached file copied into the project folder.
  plx::Status CopyIn(const std::filesystem::path& source, const std::filesystem::path& copy);

  ppt::Presentation& presentation_;
  AttachmentsServices services_;
  std::vector<AttachmentRow> rows_;
  std::vector<std::string> kinds_;
};

// The smallest outer size the dialog may take (twips).
inline constexpr int kAttachmentsMinWidth = 4800;
inline constexpr int kAttachmentsMinHeight = 3000;

}  // namespace authoring
