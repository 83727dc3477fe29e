/*
 * Holds the state behind the audio import dialog: one row per slide, whose entry text says what
 * narration the slide has or is to get. Open fills the rows and must succeed first;
 * ChooseForCurrentRow, Browse and Spread change entries but no files, and Done imports the chosen
 * files and writes the slide tags. Remove acts at once on tags and files. Done and Remove both
 * record tracks with the presentation's UnsavedFiles before replacing or deleting them. Row n is
 * rows_[n - 1] and belongs to slide n as the deck stood at Open.
 */
#include "authoring/narration/import_audio_model.h"

#include <algorithm>
#include <system_error>

#include "authoring/core/active_document.h"
#include "authoring/core/system_helpers.h"
#include "platform/ppt/tags.h"
#include "authoring/narration/import_order_model.h"
#include "engine/support/narration_tracks.h"
#include "platform/base/names.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"

namespace authoring::narration {

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 400, kNarrowWidth = 200;

bool IsRegularFile(const fs::path& file) {
  std::error_code ec;
  return fs::is_regular_file(fs::status(file, ec));
}

bool IsFolder(const fs::path& folder) {
  std::error_code ec;
  return !folder.empty() && fs::is_directory(fs::status(folder, ec));
}

}  // namespace

// Splits an entry into the two texts a row shows: a recorded one goes into the first, a chosen
// path into the second, and an earlier import is divided after its prefix.
ShownEntry ShownOf(const SlideRow& row) {
  switch (KindOf(row.entry)) {
    case EntryKind::kNone:
      return {};
    case EntryKind::kRecorded:
      return {row.entry, {}};
    case EntryKind::kImportedEarlier:
      return {std::string(kImportedPrefix), row.entry.substr(kImportedPrefix.size())};
    case EntryKind::kChosen:
      return {{}, row.entry};
  }
  return {};
}

ImportAudioModel::ImportAudioModel(NarrationServices services) : s_(std::move(services)) {}

bool ImportAudioModel::AskYesNo(const std::string& text) {
  plx::MessageBoxRequest r;
  r.text = text;
  r.buttons = plx::MessageButtons::YesNo;
  r.icon = plx::MessageIcon::Question;
  r.caption = std::string(plx::names::kMessageTitle);
  return s_.Prompter().MessageBox(r).button == plx::MessageResult::Yes;
}

void ImportAudioModel::Tell(const std::string& text, plx::MessageIcon icon) {
  plx::MessageBoxRequest r;
  r.text = text;
  r.icon = icon;
  r.caption = std::string(plx::names::kMessageTitle);
  s_.Prompter().MessageBox(r);
}

bool ImportAudioModel::Open() {
  if (!s_.app) return false;
  try {
    if (!authoring::CheckDocumentUsable(*s_.app, true, s_.Prompter())) return false;
    presentation_ = s_.app->ActivePresentation();
  } catch (const std::exception& e) {
    plx::Trace(std::string("Import Audio: no presentation: ") + e.what());
    return false;
  }
  ppt::Slides& slides = presentation_->Slides();
  if (slides.Count() == 0) {
    Tell("No slides in the presentation.", plx::MessageIcon::Exclamation);
    return false;
  }
  rows_.assign(static_cast<std::size_t>(slides.Count()), {});
  for (int i = 1; i <= slides.Count(); ++i) {
    SlideRow& row = rows_[static_cast<std::size_t>(i - 1)];
    // A slide that throws keeps whatever its row held by then, and the other slides are still
    // listed.
    try {
      ppt::Slide& slide = *slides.Item(i);
      // PowerPoint holds a line break inside a title as a vertical tab.
      row.title = plx::RemoveChar(ppt::GetSlideNavTitle(slide), "\v");
      // The carry comes first so that OpeningEntry looks for tracks already stored under the
      // slide's present id.
      if (IsFolder(s_.narrationFolder)) tsy::CarryTracksToSlideID(slide, s_.narrationFolder);
      row.entry = OpeningEntry(slide, s_.narrationFolder);
    } catch (const std::exception& e) {
      plx::Trace("Import Audio: slide " + std::to_string(i) + ": " + e.what());
    }
  }
  current_ = selFirst_ = selLast_ = 1;
  return true;
}

void ImportAudioModel::SetCurrentRow(int row) {
  if (row < 1 || row > RowCount()) return;
  current_ = row;
  selFirst_ = selLast_ = row;
}

void ImportAudioModel::SetSelection(int first, int last) {
  // With no rows the upper bound is still 1; std::clamp is undefined when the upper bound lies
  // below the lower. The two ends may come in either order, and Remove sorts them.
  first = std::clamp(first, 1, std::max(1, RowCount()));
  last = std::clamp(last, 1, std::max(1, RowCount()));
  selFirst_ = first;
  selLast_ = last;
}

std::vector<fs::path> ImportAudioModel::AskForFiles(bool several) {
  authoring::OpenDialogRequest r;
  r.filter = std::string(kImportFilter);
  r.title = std::string(kImportTitle);
  r.multiSelect = several;
  return authoring::ShowOpenDialog(r, s_.Prompter(), s_.Settings());
}

void ImportAudioModel::ChooseForCurrentRow() {
  if (current_ < 1 || current_ > RowCount()) return;
  SlideRow& row = rows_[static_cast<std::size_t>(current_ - 1)];
  const std::vector<fs::path> files = AskForFiles(false);
  // An earlier import survives a cancelled dialog and needs a Yes before it is replaced; other
  // rows take the result as it is, even an empty one.
  if (KindOf(row.entry) == EntryKind::kImportedEarlier) {
    if (files.empty()) return;
    if (!AskYesNo("Do you wish to erase the existing imported audio?")) return;
  }
  // A cancelled dialog forgets the row's choice (no file is touched).
  row.entry = files.empty() ? std::string() : files.front().string();
  row.shownWidth = kWidth;
}

void ImportAudioModel::Browse(OrderConfirmer& order) {
  const std::vector<fs::path> files = AskForFiles(true);
  // Unlike ChooseForCurrentRow, cancelling here leaves the row's choice as it was.
  if (files.empty()) return;
  if (files.size() > 1) {
    Spread(files, order);
    return;
  }
  if (current_ < 1 || current_ > RowCount()) return;
  SlideRow& row = rows_[static_cast<std::size_t>(current_ - 1)];
  if (KindOf(row.entry) == EntryKind::kImportedEarlier &&
      !AskYesNo("Do you wish to erase the existing imported audio for slide " +
                std::to_string(current_) + "?"))
    return;
  row.entry = files.front().string();
  row.shownWidth = kWidth;
}

void ImportAudioModel::Spread(const std::vector<fs::path>& files, OrderConfirmer& order) {
  const int r = current_;
  // The confirmed lines carry file names alone, so this folder is joined to each again; the files
  // must all come from one folder.
  const fs::path folder = files.front().parent_path();
  OrderRequest request;
  request.caption = "Confirm narration import order";
  request.startNumber = std::to_string(r);
  // Starting at row 3, a.wav and b.wav give "Slide 3 : a.wav" and "Slide 4 : b.wav".
  for (std::size_t k = 0; k < files.size(); ++k)
    request.lines.push_back("Slide " + std::to_string(r + static_cast<int>(k)) + " : " +
                            files[k].filename().string());
  const std::optional<std::vector<std::string>> lines = order.Confirm(request);
  if (!lines) return;
  // Slides are dealt out by the position of the returned lines, not by the number written in them,
  // so the order confirmed is what counts.
  int w = r;
  for (const std::string& line : *lines) {
    if (w > RowCount()) break;  // lines beyond the last slide are not assigned
    const std::string name = ImportOrderModel::FileNameOf(line);
    SlideRow& row = rows_[static_cast<std::size_t>(w - 1)];
    const bool earlier = KindOf(row.entry) == EntryKind::kImportedEarlier;
    // A No uses up the line as well: its file is dropped and the next line goes to the next slide.
    if (!earlier || AskYesNo("Do you wish to erase the existing imported audio for slide " +
                             std::to_string(w) + "?")) {
      row.entry = (folder / name).string();
      row.shownWidth = earlier ? kNarrowWidth : kWidth;
    }
    // The current row moves past each line handled but stops at the last slide. With 5 rows, two
    // lines from row 3 leave it at 5, and three lines from row 4 leave it at 5 too.
    if (w < RowCount()) current_ = w + 1;
    ++w;
  }
  selFirst_ = selLast_ = current_;
}

void ImportAudioModel::Remove() {
  if (!presentation_) return;
  if (!AskYesNo("WARNING: This will delete the narrations associated with the selected slides. "
                "Proceed?"))
    return;
  const int low = std::min(selFirst_, selLast_), high = std::max(selFirst_, selLast_);
  for (int s = low; s <= high && s <= RowCount(); ++s) {
    SlideRow& row = rows_[static_cast<std::size_t>(s - 1)];
    const EntryKind kind = KindOf(row.entry);
    if (kind == EntryKind::kNone) continue;
    try {
      ppt::Slide& slide = *presentation_->Slides().Item(s);
      ppt::SetTag(slide, kAudioImportTag, "");
      // A row with a merely chosen file loses its entry and tag only; no track is deleted for it,
      // and the chosen file itself stays.
      if (kind == EntryKind::kImportedEarlier || kind == EntryKind::kRecorded) {
        const std::int32_t id = slide.SlideID();
        for (std::string_view ext : {".mp3", ".wav"}) {
          if (!HasTrack(s_.narrationFolder, id, ext)) continue;
          // Kept aside until the deck is saved: Don't Save puts it back.
          const fs::path track = ExistingTrackPath(s_.narrationFolder, id, ext);
          std::error_code ec;
          // Recording must succeed before the delete; if it fails the track stays, because it
          // could not be brought back.
          if (const plx::Status kept = presentation_->UnsavedFiles().Record(track); !kept) {
            plx::Trace("Import Audio: track of slide " + std::to_string(s) +
                       " not deleted: " + kept.Reason());
            continue;
          }
          fs::remove(track, ec);
          if (ec)
            plx::Trace("Import Audio: track of slide " + std::to_string(s) +
                       " not deleted: " + ec.message());
        }
      }
    } catch (const std::exception& e) {
      plx::Trace("Import Audio: Remove, slide " + std::to_string(s) + ": " + e.what());
    }
    row.entry.clear();
  }
}

std::optional<std::string> ImportAudioModel::ImportSlide(ppt::Slide& slide, const std::string& file,
                                                         EncoderPreset preset) {
  const std::int32_t id = slide.SlideID();
  TrackImportRequest request;
  request.source = file;
  // The target takes the source's format, MP3 or WAV, judged by its name; CompanionOf names the
  // other half of the pair, and both are recorded before ImportTrack runs.
  request.target = GetTrackPath(s_.narrationFolder, id, IsMp3Name(file) ? ".mp3" : ".wav");
  request.kind = TrackKind::kNarration;
  request.preset = preset;
  if (IsMp3Name(file)) plx::Trace("Import Audio: Decoding MP3 to WAV...");
  // The tracks it replaces are kept aside until the deck is saved.
  for (const fs::path& track : {request.target, CompanionOf(request.target)})
    if (const plx::Status kept = slide.Owner().UnsavedFiles().Record(track); !kept)
      return kept.Reason();
  const plx::Result<ImportedTrack> imported = ImportTrack(request, *s_.conversions);
  if (!imported) return imported.Reason();
  plx::Trace("Import Audio: " + file + " as " + imported->mp3.string() + " and " +
             imported->wav.string());
  // The tags follow the files that are now in place.
  const bool tagged =
      ppt::SetTag(slide, kAudioImportTag, file) &&
      ppt::SetTag(slide, tsy::kAudioIdTag, std::to_string(id)) &&
      ppt::SetTag(slide, kElapsedTimeTag, ElapsedTimeText(imported->lengthMs));
  if (!tagged) return "the slide's tags could not be written";
  return std::nullopt;
}

bool ImportAudioModel::Done(plx::ProgressSink& progress) {
  failures_.clear();
  if (!presentation_) return true;
  const bool anyChosen = std::any_of(rows_.begin(), rows_.end(), [](const SlideRow& r) {
    return KindOf(r.entry) == EntryKind::kChosen;
  });
  // True means there is nothing left to do. Without a chosen file that holds even when there is no
  // narration folder.
  if (!anyChosen) return true;
  if (!IsFolder(s_.narrationFolder) || !s_.conversions) {
    Tell("The narration cannot be imported: the presentation has no narration folder" +
             (s_.narrationFolder.empty() ? std::string(" (save the presentation first).")
                                         : " (" + s_.narrationFolder.string() + ")."),
         plx::MessageIcon::Exclamation);
    return false;
  }
  const EncoderPreset preset = ReadEncoderPreset(s_.Settings());
  progress.SetText("statusLabel", "Processing imported audio. Please wait...");
  progress.DoEvents();
  ppt::Slides& slides = presentation_->Slides();
  // Slides may have been added or removed since Open; the smaller count keeps both lookups in
  // range.
  const int count = std::min(slides.Count(), RowCount());
  // Two steps per slide, one before and one after its import: 10 slides give 20.
  progress.SetMax("importProgressBar", 2LL * count);
  progress.SetValue("importProgressBar", 0);
  for (int i = 1; i <= count; ++i) {
    progress.Step("importProgressBar");
    SlideRow& row = rows_[static_cast<std::size_t>(i - 1)];
    // A chosen entry is cut at its first NUL.
    row.entry = row.entry.substr(0, row.entry.find('\0'));
    if (KindOf(row.entry) == EntryKind::kChosen) {
      std::optional<std::string> failure;
      if (!IsRegularFile(row.entry)) {
        failure = row.entry + " is no longer there";
      } else {
        try {
          failure = ImportSlide(*slides.Item(i), row.entry, preset);
        } catch (const std::exception& e) {
          failure = e.what();
        }
      }
      if (failure) {
        plx::Trace("Import Audio: slide " + std::to_string(i) + ": " + *failure);
        failures_.push_back({i, *failure});
      } else {
        // The prefix turns the entry into an earlier import, so another Done after a partial
        // failure retries the failed rows and not this one.
        row.entry = std::string(kImportedPrefix) + row.entry;
        row.shownWidth = kWidth;
      }
    }
    progress.Step("importProgressBar");
    progress.DoEvents();
  }
  if (failures_.empty()) return true;
  // The dialog stays open with the failed choices only; everything else now
  // shows what is in place.
  std::string text = "The narration of these slides was not imported:";
  for (const Failed& f : failures_) text += "\nSlide " + std::to_string(f.slide) + ": " + f.reason;
  Tell(text, plx::MessageIcon::Exclamation);
  return false;
}

}  // namespace authoring::narration
