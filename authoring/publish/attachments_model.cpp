/*
 * Keeps the attachment list in memory between the presentation's tags and the dialog. The
 * constructor loads the tags into a grid of kAttachmentRows rows, the editing methods change
 * single rows, and the tags stay as they were until Save cleans the list, copies files and writes
 * them. Save may leave fewer rows than the grid had; Delete fills it up again. Link addresses are
 * checked in CommitPath and once more in Save, because a path can also come from a tag or have its
 * row's kind changed later.
 */
#include "authoring/publish/attachments_model.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "authoring/core/active_document.h"
#include "authoring/core/system_helpers.h"
#include "engine/export/files.h"
#include "engine/support/tag_files.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/ppt/tags.h"

namespace authoring {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kCountTag = plx::names::tag::kTessalyReferenceCount;
constexpr std::string_view kTypeTag = plx::names::tag::kTessalyReferenceTypePrefix;
constexpr std::string_view kTitleTag = plx::names::tag::kTessalyReferenceTitlePrefix;
constexpr std::string_view kPathTag = plx::names::tag::kTessalyReferencePrefix;
constexpr std::string_view kWidthKey = "AttachmentFormWidth";
constexpr std::string_view kHeightKey = "AttachmentFormHeight";
// Stands for "no address yet": OpenPath offers it as a start for typing, and Save treats it as
// blank.
constexpr std::string_view kBlankLink = "http://";
constexpr int kLargestSize = 60000;  // twips; a stored size beyond is taken as this

std::string Numbered(std::string_view prefix, int i) {
  return std::string(prefix) + std::to_string(i);
}

// The kind a stored type selects: its numeric value 0, 1 or 2; anything else a link.
std::string KindOfType(std::string_view type) {
  // Compared as a number, so "1" and "1.0" both select a file, while "1.5" matches neither value
  // and becomes a link.
  const double v = plx::Val(type);
  if (v == 1) return std::string(kFileKind);
  if (v == 2) return std::string(kRepositoryKind);
  return std::string(kLinkKind);
}

// nullopt marks an unknown name, which SetKind uses as its validity test.
std::optional<std::string> TypeOfKind(std::string_view kind) {
  if (kind == kLinkKind) return "0";
  if (kind == kFileKind) return "1";
  if (kind == kRepositoryKind) return "2";
  return std::nullopt;
}

// The scheme of an address as a browser reads it: leading blanks and control
// characters skipped, tabs and line breaks inside ignored, lower case.
std::string SchemeOf(std::string_view address) {
  std::string s;
  for (char c : address) {
    // Without the cast, bytes of non-ASCII letters could be negative where char is signed and
    // would be dropped as blanks.
    if (static_cast<unsigned char>(c) <= ' ' && s.empty()) continue;
    // Dropped wherever they stand, so "java", a tab and "script:x" still yields "javascript".
    if (c == '\t' || c == '\r' || c == '\n') continue;
    s += c;
  }
  const std::size_t colon = s.find(':');
  if (colon == std::string::npos) return "";
  const std::string scheme = plx::ToLowerAscii(s.substr(0, colon));
  // A colon alone does not make a scheme: in "see page:2" the text before it holds a blank, so the
  // address counts as having none.
  if (scheme.empty() ||
      scheme.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789+.-") != std::string::npos)
    return "";
  return scheme;
}

// Only these four schemes are refused; an address without a scheme passes.
bool IsRefusedLink(std::string_view address) {
  const std::string scheme = SchemeOf(address);
  return scheme == "javascript" || scheme == "vbscript" || scheme == "data" || scheme == "file";
}

constexpr std::string_view kRefusedLink =
    "This address cannot be attached as a link: scripts, data and local files are never "
    "opened from a presentation. To attach a file, choose the type \"File\".";

// The part of the path after its last "/" or "\\".
std::string LastPart(std::string_view path) {
  // Both separators count because a stored path may be in Windows form: "C:\docs\plan.pdf" gives
  // "plan.pdf". A path ending in a separator gives an empty name.
  const std::size_t cut = path.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// Does not follow links, so a symbolic link whose target is gone still exists here.
bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

}  // namespace

int StoredAttachmentCount(const ppt::Presentation& presentation) {
  // Clamped before CInt so that a huge number cannot overflow the conversion. The limits lie one
  // step outside the valid range: "999" becomes 51 and then 50, while "-4" becomes -1, which stays
  // distinct from the 0 that stands for 5, and ends as 0.
  const double v = std::clamp(plx::Val(GetTag(presentation, kCountTag)), -1.0,
                              static_cast<double>(kAttachmentRows + 1));
  int count = plx::CInt(v);
  if (count == 0) count = 5;
  return std::clamp(count, 0, kAttachmentRows);
}

AttachmentsModel::AttachmentsModel(ppt::Presentation& presentation, AttachmentsServices services)
    : presentation_(presentation), services_(std::move(services)) {
  plx::Trace("Attachments: Initializing...");
  // Rows beyond the stored count stay blank links, ready to be filled in.
  rows_.resize(kAttachmentRows);
  kinds_ = {std::string(kLinkKind), std::string(kFileKind)};
  if (Option(plx::names::key::kEnableServer, "0") == "1") kinds_.emplace_back(kRepositoryKind);
  const int count = StoredAttachmentCount(presentation_);
  plx::ProgressSink* progress = services_.progress;
  if (progress) {
    progress->SetText("lblMsg", "Reading attachment information");
    // The bar starts at 1 and moves on by one per row, so it ends at count + 1; the extra step
    // also keeps the range above zero for an empty list.
    progress->SetMax("ProgressBar", count + 1);
    progress->SetValue("ProgressBar", 1);
    progress->DoEvents();
  }
  for (int i = 1; i <= count; ++i) {
    if (progress) progress->SetValue("ProgressBar", i + 1);
    // Tags are numbered from 1, rows from 0.
    AttachmentRow& row = rows_[static_cast<std::size_t>(i - 1)];
    row.title = GetTag(presentation_, Numbered(kTitleTag, i));
    row.kind = KindOfType(GetTag(presentation_, Numbered(kTypeTag, i)));
    row.path = GetTag(presentation_, Numbered(kPathTag, i));
  }
  services_.progress = nullptr;  // the window lives only while the rows are read
}

plx::SettingsStore& AttachmentsModel::Settings() const { return services_.Settings(); }

plx::Prompter& AttachmentsModel::Prompter() const { return services_.Prompter(); }

std::string AttachmentsModel::Option(std::string_view key, std::string_view fallback) const {
  return Settings().GetSetting(plx::names::kApp, plx::names::section::kOptions, key, fallback);
}

void AttachmentsModel::SetTitle(int row, std::string title) {
  if (row >= 0 && row < static_cast<int>(rows_.size())) rows_[row].title = std::move(title);
}

void AttachmentsModel::SetKind(int row, std::string kind) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  if (!TypeOfKind(kind)) return;  // only the list's names
  rows_[row].kind = std::move(kind);
}

std::string AttachmentsModel::OpenPath(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return "";
  AttachmentRow& r = rows_[row];
  if (r.kind == kLinkKind) {
    if (r.path.empty()) r.path = kBlankLink;
  } else if (r.kind == kFileKind) {
    if (r.path == kBlankLink || r.path == kRepositoryScheme) r.path.clear();
  } else if (r.kind == kRepositoryKind) {
    if (r.path == kBlankLink || plx::Trim(r.path).empty()) r.path = kRepositoryScheme;
  }
  return r.path;
}

bool AttachmentsModel::CanBrowse(int row) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return false;
  return rows_[row].kind == kFileKind || rows_[row].kind == kRepositoryKind;
}

bool AttachmentsModel::CommitPath(int row, std::string path) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return false;
  // Only link rows are checked, since a local path is just what a file row needs.
  if (rows_[row].kind == kLinkKind && IsRefusedLink(path)) {
    plx::MessageBoxRequest box;
    box.text = std::string(kRefusedLink);
    box.icon = plx::MessageIcon::Exclamation;
    Prompter().MessageBox(box);
    return false;
  }
  rows_[row].path = std::move(path);
  return true;
}

std::optional<std::string> AttachmentsModel::Browse(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return std::nullopt;
  AttachmentRow& r = rows_[row];
  // A failure in a dialog, the login or the repository browser is shown to the author and ends as
  // nullopt, the same answer as a cancelled choice.
  try {
    if (r.kind == kFileKind) {
      OpenDialogRequest request;
      request.filter = "Attachments (*.*)|*.*";
      request.title = "Attachments";
      const auto chosen = ShowOpenDialog(request, Prompter(), Settings());
      if (chosen.empty()) return std::nullopt;
      r.path = chosen.front().string();
      return r.path;
    }
    if (r.kind == kRepositoryKind) {
      const auto login = LogInToRepository(Settings(), services_.Secrets(), Prompter());
      // Calling an empty std::function throws, so a dialog without a repository browser stops
      // here.
      if (!login || !services_.browseRepository) return std::nullopt;
      const auto choice = services_.browseRepository(*login);
      if (!choice || choice->key.empty()) return std::nullopt;
      r.title = choice->title;
      r.path = std::string(kRepositoryScheme) + choice->key;
      return r.path;
    }
  } catch (const std::exception& e) {
    plx::Trace("Attachments: Browse", e.what());
    Prompter().MsgBox(std::string("0: ") + e.what(), 0x10, std::string(plx::kDefaultCaption));
  }
  return std::nullopt;
}

// Delete(7, -2) is turned into -2..7, cut to 0..7, and removes eight rows; the resize then appends
// blank ones up to kAttachmentRows.
void AttachmentsModel::Delete(int first, int last) {
  if (first > last) std::swap(first, last);
  first = std::max(first, 0);
  last = std::min(last, static_cast<int>(rows_.size()) - 1);
  // A range wholly outside the list is inverted by the cuts (60..70 becomes 60..49 with 50 rows),
  // and erase must not be given that.
  if (first > last) return;
  rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
  rows_.resize(kAttachmentRows);
}

plx::Status AttachmentsModel::CopyIn(const fs::path& source, const fs::path& copy) {
  // The deck's unsaved file until it is saved: Don't Save takes the copy back.
  if (plx::Status kept = presentation_.UnsavedFiles().Record(copy); !kept) return kept;
  return tsy::CopyNamedFile(source, copy, presentation_.Path(), tsy::TagCopyMaxBytes(Settings()));
}

// Works in three passes: clean the rows and copy the files, write the tags, then show one message
// for all that went wrong. A file that cannot be copied does not stop the others or the tags.
void AttachmentsModel::Save() {
  std::vector<std::string> notCopied;
  bool unsaved = false;
  std::string folder;
  // On an exception the folder stays empty, and each attached file that is present is then listed
  // as not copied instead of the save being given up.
  try {
    unsaved = presentation_.Path().empty();
    if (!unsaved && presentation_.Parent())
      folder = GetPresentationBaseName(*presentation_.Parent(), &presentation_);
  } catch (const std::exception& e) {
    plx::Trace("Attachments: no project folder", e.what());
  }
  bool unsavedFiles = false;
  bool refusedLinks = false;

  // The last remaining row is kept even when blank, because a stored count of 0 would be read back
  // as 5. A row reference taken before this call must not be used after it.
  const auto removeRow = [&](std::size_t i) {
    if (rows_.size() > 1) rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(i));
  };
  // Runs backwards so that erasing a row shifts only rows already handled.
  for (std::size_t i = rows_.size(); i-- > 0;) {
    const AttachmentRow& row = rows_[i];
    const bool blankPath = plx::Trim(row.path).empty() || row.path == kBlankLink;
    if (plx::Trim(row.title).empty() && blankPath) {
      removeRow(i);
      continue;
    }
    // A file row that has a title but no path stays in the list, with nothing to copy.
    if (row.kind != kFileKind || row.path.empty()) continue;
    const fs::path source = tsy::TagPath(row.path);
    const std::string name = tsy::TagFileName(row.path);
    const fs::path copy = folder.empty() || name.empty() ? fs::path() : fs::path(folder) / name;
    // A plain file is copied, or reported if it cannot be. Something else under that name, such as
    // a folder, is reported and its row kept. A source that is gone keeps its row only while the
    // project folder still holds a plain copy.
    if (tsy::IsPlainFile(source)) {
      if (unsaved) {
        unsavedFiles = true;
      } else if (copy.empty()) {
        notCopied.push_back(row.path + " (no usable file name or project folder)");
      } else if (const plx::Status s = CopyIn(source, copy); !s) {
        plx::Trace("Attachments: copy", s.Reason());
        notCopied.push_back(row.path + " (" + s.Reason() + ")");
      }
    } else if (Exists(source)) {
      notCopied.push_back(row.path + " (not a regular file)");
    } else if (copy.empty() || !tsy::IsPlainFile(copy)) {
      // Gone, and no copy in the project folder to publish from.
      removeRow(i);
    }
  }

  const int n = static_cast<int>(rows_.size());
  // n is at least 1 here. Tags numbered above n from a longer earlier list are not touched; the
  // count keeps the constructor from reading them.
  SetTag(presentation_, kCountTag, std::to_string(n));
  for (int i = 1; i <= n; ++i) {
    // A copy, so the clearing and the default title below go into the tags and leave rows_
    // unchanged.
    AttachmentRow row = rows_[static_cast<std::size_t>(i - 1)];
    if (const auto type = TypeOfKind(row.kind)) SetTag(presentation_, Numbered(kTypeTag, i), *type);
    if (row.path == kBlankLink) row.path.clear();
    // Catches addresses that did not pass CommitPath as links. This has to come before the title
    // default, or a refused address would be stored as the title.
    if (row.kind != kFileKind && IsRefusedLink(row.path)) {
      refusedLinks = true;
      row.path.clear();
    }
    // An untitled file is named by the last part of its path, any other kind by its whole address.
    if (row.title.empty()) row.title = row.kind == kFileKind ? LastPart(row.path) : row.path;
    SetTag(presentation_, Numbered(kTitleTag, i), row.title);
    SetTag(presentation_, Numbered(kPathTag, i), row.path);
  }

  std::string text;
  if (unsavedFiles)
    text +=
        "The presentation has not been saved yet, so it has no project folder and the attached "
        "files were not copied into it. Save the presentation and press OK in Attachments "
        "again to copy them.";
  if (!notCopied.empty()) {
    if (!text.empty()) text += "\r\n\r\n";
    text += "These attached files were not copied into the presentation's project folder:";
    for (const std::string& f : notCopied) text += "\r\n" + f;
  }
  if (refusedLinks) {
    if (!text.empty()) text += "\r\n\r\n";
    text += "Links to scripts, data or local files were stored without their address.";
  }
  if (!text.empty()) {
    plx::MessageBoxRequest box;
    box.text = text;
    box.icon = plx::MessageIcon::Exclamation;
    Prompter().MessageBox(box);
  }
}

// The minimum applies only to a stored value: width "100" gives 4800 and "99999" gives 60000,
// while a blank one gives the design size. Clamping comes before CInt to keep the conversion in
// range.
std::pair<int, int> AttachmentsModel::StoredSize() const {
  const auto read = [&](std::string_view key, int fallback, int least) {
    const std::string text = Option(key, "");
    if (plx::Trim(text).empty()) return fallback;
    const double v = std::clamp(plx::Val(text), 0.0, static_cast<double>(kLargestSize));
    return std::max(plx::CInt(v), least);
  };
  return {read(kWidthKey, kAttachmentsDesignWidth, kAttachmentsMinWidth),
          read(kHeightKey, kAttachmentsDesignHeight, kAttachmentsMinHeight)};
}

// Stores the size as given; the limits are applied when StoredSize reads it.
void AttachmentsModel::StoreSize(int widthTwips, int heightTwips) {
  Settings().SaveSetting(plx::names::kApp, plx::names::section::kOptions, kWidthKey,
                         std::to_string(widthTwips));
  Settings().SaveSetting(plx::names::kApp, plx::names::section::kOptions, kHeightKey,
                         std::to_string(heightTwips));
}

}  // namespace authoring
