/*
 * Keeps the publish's list of presenter cards and turns a presenter's photo into a small SWF movie
 * named after the GUID. LoadPresenters has to run first, because FindPresenter answers -1 until it
 * has; later lookups search the list, then the card copies in the project folder, and append what
 * they find there. PublishPresenterInfo builds on that lookup and either copies a ready movie,
 * copies the project's stored movie or has CreatePhotoSWF draw one. A drawn movie is also copied
 * to the project folder, where a later publish can use it once the photo is gone.
 */
#include "engine/slidemovie/presenters.h"

#include <algorithm>
#include <system_error>

#include "engine/slidemovie/movie_steps.h"
#include "engine/support/folders.h"
#include "engine/support/tag_files.h"
#include "engine/support/trace_log.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"
#include "platform/base/trace.h"
#include "platform/ppt/presenter_card.h"
#include "swfwriter/conversion_module.h"
#include "swfwriter/media/image_decode.h"

namespace tsy {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLoad = "LoadPresenters";
constexpr std::string_view kPublish = "PublishPresenterInfo";
constexpr std::string_view kCardName = "PresenterInfo.xml";

// The photo movie's stage and sprite, from the photo box of 73 × 85 points
// around its centre (36.5, 42.5), in the player's units of 1/1.33 point.
const int kPhotoStageWidth = plx::CInt(73 / 1.33 * 16);   // 878
const int kPhotoStageHeight = plx::CInt(85 / 1.33 * 16);  // 1023
const int kPhotoCentreX = plx::CInt(36.5 / 1.33 * 16);    // 439
const int kPhotoCentreY = plx::CInt(42.5 / 1.33 * 16);    // 511

void LogStep(std::string_view text) {
  if (gTraceToFile) WriteTraceLog(text, false);
}

// A card's fields (the card format of the Library and Options dialog). Its
// <Filename> names the photo relative to photoFolder; a name that would leave
// that folder leaves the record without a photo. nullopt for a card that
// cannot be read or is too large.
std::optional<PresenterRecord> ReadCard(const fs::path& card, const fs::path& photoFolder) {
  const std::optional<ppt::PresenterInfo> values = ppt::ReadPresenterCard(card);
  if (!values) return std::nullopt;
  PresenterRecord r;
  r.XmlPath = card;
  r.Name = values->Name;
  r.Title = values->Title;
  r.Email = values->Email;
  r.GUID = values->GUID;
  const std::string photo(plx::Trim(values->Filename));
  if (!photo.empty()) {
    // Existence is not tested here, so a record can name a photo that is missing;
    // PublishPresenterInfo checks for the file when it needs it.
    if (std::optional<fs::path> path = plx::SafeJoin(photoFolder, photo)) {
      r.Filename = *path;
    } else {
      plx::Trace("LoadPresenters> Photo name refused - " + card.string());
      // Loading has no PublishState to warn through, so the refused name travels in the record
      // until PublishPresenterInfo reports it. Filename stays empty, which keeps the photo from
      // being published.
      r.RefusedPhoto = photo;
    }
  }
  r.Bio = values->Bio;
  r.AspectRatio = !values->Stretch();
  return r;
}

// The error_code overload makes a path that cannot be queried count as no file instead of
// throwing.
bool IsFile(const fs::path& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

// A presenter's photo left out, told once in a run however many slides show
// the presenter.
void PhotoLeftOut(PublishState& state, const std::string& who, const std::string& why) {
  const PublishWarning warning{0, who, why + "; the presenter is shown without a photo"};
  // Object and full text must both match, so a second, different reason for the same presenter is
  // still told.
  for (const PublishWarning& w : state.warnings)
    if (w.object == warning.object && w.text == warning.text) return;
  Warn(state, warning);
}

// Fills in state.SWFPath on first use, so callers may run before anything else has set the folder.
fs::path SwfFolder(PublishState& state) {
  if (state.SWFPath.empty()) state.SWFPath = GetSWFPath();
  return state.SWFPath;
}

}  // namespace

PhotoSize PhotoSizeKeepAspect(int pixelWidth, int pixelHeight) {
  if (pixelWidth <= 0 || pixelHeight <= 0) {
    plx::Trace("PhotoSizeKeepAspect: picture without pixels, photo box used");
    return kPhotoBox;
  }
  const float r = static_cast<float>(pixelWidth) / static_cast<float>(pixelHeight);
  // The box's ratio is 54 / 63.75, about 0.847. A 300 × 400 picture has 0.75, is narrower, and
  // becomes 47.8125 × 63.75; a 400 × 300 picture has 1.333 and becomes 54 × 40.5.
  if (kPhotoBox.width / kPhotoBox.height > r) return {r * kPhotoBox.height, kPhotoBox.height};
  return {kPhotoBox.width, kPhotoBox.width / r};
}

PresenterLibrary::PresenterLibrary(fs::path projectFolder)
    : projectFolder_(std::move(projectFolder)) {}

fs::path PresenterLibrary::ProjectPresenterFolder() const {
  return projectFolder_ / "objects" / "presenters";
}

void PresenterLibrary::LoadPresenters(const fs::path& library) {
  plx::Trace(std::string(67, '='));
  plx::Trace("LoadPresenters> Init");
  plx::Trace("LoadPresenters> Location - " + library.string());
  std::vector<fs::path> folders;
  // When the folders cannot be listed the vector stays empty, and the list below still gets its
  // two empty records.
  RunStep(kLoad, [&] {
    if (auto listed = ppt::PresenterCardFolders(library)) folders = std::move(*listed);
  });
  // Three card folders give five records: cards at 1 to 3, empty ones at 0 and 4. Assigning rather
  // than appending also drops records that FindPresenter added after an earlier load.
  presenters_.assign(folders.size() + 2, PresenterRecord{});
  // Set even when no card was found, so that FindPresenter can still go on to the project folder's
  // cards.
  loaded_ = true;
  plx::Trace("LoadPresenters> Count - " + std::to_string(folders.size() + 1));
  for (std::size_t i = 0; i < folders.size(); ++i) {
    // Each card is a step of its own, so a card that fails leaves its slot empty and the later
    // cards keep their positions.
    RunStep(kLoad, [&] {
      const fs::path card = folders[i] / kCardName;
      if (!IsFile(card)) return;
      if (std::optional<PresenterRecord> r = ReadCard(card, folders[i])) presenters_[i + 1] = *r;
    });
  }
}

int PresenterLibrary::FindPresenter(std::string_view guid) {
  // This test has to stay ahead of the card lookup below, which builds a file name from the GUID.
  // An empty GUID is let through because it is to match the empty record 0.
  if (!guid.empty() && !plx::IsSafeFileName(guid)) {
    plx::Trace("FindPresenter: GUID refused as a file name");
    return -1;
  }
  if (!loaded_) return -1;
  for (std::size_t i = 0; i < presenters_.size(); ++i) {
    if (plx::EqualsNoCase(presenters_[i].GUID, guid)) return static_cast<int>(i);
  }
  // Tested after the search, so a card whose own GUID is "-1" would win over the empty record.
  if (guid == "-1") return 0;
  if (guid.empty()) return -1;
  int index = -1;
  RunStep("FindPresenter", [&] {
    const fs::path folder = ProjectPresenterFolder();
    const std::optional<fs::path> card =
        plx::FindCaseInsensitive(folder, std::string(guid) + ".xml");
    if (!card || !IsFile(*card)) return;
    // For a card copy the photo name is resolved against the project's presenter folder, not the
    // library folder the card came from.
    std::optional<PresenterRecord> r = ReadCard(*card, folder);
    if (!r) return;
    // Appending leaves the indices already handed out valid, but it can reallocate the vector, so
    // references taken from Presenters() must not be held across a lookup. The last record is then
    // no longer an empty one.
    presenters_.push_back(std::move(*r));
    index = static_cast<int>(presenters_.size()) - 1;
  });
  return index;
}

void PresenterLibrary::PublishPresenterInfo(PublishState& state, std::string_view guid) {
  const int index = FindPresenter(guid);
  // An empty GUID finds record 0, so the index test alone would not stop it.
  if (index < 0 || guid.empty()) return;
  // A copy, so the record does not depend on the list, which a further lookup may grow.
  const PresenterRecord record = presenters_[static_cast<std::size_t>(index)];
  const TagSource who{0, "presenter " + std::string(guid), record.XmlPath.parent_path()};
  if (!record.RefusedPhoto.empty()) {
    // There is no return here: a refused photo has left Filename empty, and the next test ends the
    // call.
    PhotoLeftOut(state, who.tag,
                 "the card's photo \"" + record.RefusedPhoto +
                     "\" lies outside the card's folder and is not taken");
  }
  if (record.Filename.empty()) return;
  const std::string movie = std::string(guid) + ".swf";
  const fs::path target = SwfFolder(state) / movie;
  // The card names its photo or movie: copied by the rules of tag-named files.
  if (!IsFile(record.Filename)) {
    // The photo is gone, so the movie that CreatePhotoSWF put in the project folder in an earlier
    // publish stands in for it. Without that copy the presenter only gets a warning; a copy that
    // exists but cannot be copied is a failure.
    const fs::path copy = ProjectPresenterFolder() / movie;
    if (!IsFile(copy)) {
      PhotoLeftOut(state, who.tag, "the photo " + record.Filename.string() + " was not found");
    } else if (!CopyTaggedFile(state, who, copy, target)) {
      RecordFailure(state, movie, "The stored presenter movie could not be copied.");
    }
    return;
  }
  SetLabel(state, "lblOverall", "Publishing presenter information...");
  plx::Trace("Publishing presenter information...");
  // A photo or movie the copy rules refuse (a link, a hidden or system file)
  // is left out as a missing one is: the card shows no photo, the run goes on.
  if (const std::string why = TagSourceRefusal(record.Filename, false, who.expected);
      !why.empty()) {
    plx::Trace(std::string(kPublish) + "> Photo refused - " + why);
    PhotoLeftOut(state, who.tag, "not copied: " + why);
    return;
  }
  // A ready movie is copied unchanged: neither the photo box nor the card's AspectRatio applies to
  // it.
  if (plx::EndsWithNoCase(record.Filename.string(), ".swf")) {
    if (!CopyTaggedFile(state, who, record.Filename, target))
      RecordFailure(state, movie, "The presenter's movie could not be copied.");
    return;
  }
  // Decoded here for the pixel size and to catch an unreadable picture before a movie is opened;
  // CreatePhotoSWF is handed the path, not these pixels.
  const plx::Result<rendivex::RgbaImage> picture = rendivex::LoadPicture(record.Filename);
  if (!picture) {
    plx::Trace(std::string(kPublish) + "> Photo not readable - " + picture.Reason());
    RecordFailure(state, movie, picture.Reason());
    return;
  }
  // Without AspectRatio the picture is stretched to the full 54 × 63.75 box.
  const PhotoSize size =
      record.AspectRatio ? PhotoSizeKeepAspect(picture->width, picture->height) : kPhotoBox;
  CreatePhotoSWF(state, record.Filename, size, guid, ProjectPresenterFolder());
}

void CreatePhotoSWF(PublishState& state, const fs::path& photo, PhotoSize size,
                    std::string_view guid, const fs::path& projectPresenterFolder) {
  const std::string movie = std::string(guid) + ".swf";
  StepBar(state, "prgOverAll");
  ResetBar(state, "prgMinor", 3);
  StepBar(state, "prgMinor");
  LogStep("CreatePhotoSWF: Entry.");
  if (!IsFile(photo)) {
    LogStep("CreatePhotoSWF: Error " + photo.string() + " not found.");
    RecordFailure(state, movie, "The photo " + photo.filename().string() + " was not found.");
  } else {
    LogStep("CreatePhotoSWF: " + photo.string());
    SetLabel(state, "lblMinor", "Processing presenter photograph...");
    const auto module = NewWriter(state,
                                  "Error: Unable to initialize Tessaly Publish Engine while "
                                  "publishing presenter information.");
    StepBar(state, "prgMinor");
    if (!module) {
      RecordFailure(state, movie, "The SWF writer could not be created.");
    } else {
      StepBar(state, "prgMinor");
      const fs::path file = SwfFolder(state) / movie;
      // A failed open is not acted on here; the error is handed to CloseMovie, whose result
      // decides whether the project copy is made.
      const std::string openError =
          OpenMovie(state, *module, file, kPhotoStageWidth, kPhotoStageHeight);
      module->SetJpegQualityFactor(100);
      LogStep("CreatePhotoSWF: " + plx::SingleToText(size.width) + ":" +
              plx::SingleToText(size.height));
      const float w = size.width * 16, h = size.height * 16;
      module->BeginSprite("Photo", kPhotoCentreX, kPhotoCentreY, 1000, 1000, 1, 0);
      // Offsets are in sixteenths, while the picture's size is in points times 1.33. The full box
      // gives w = 864 and h = 1020, so the picture starts at (-432, -510) from the sprite's centre
      // and is drawn 72 × 85.
      module->AddGraphic("Pic", photo.string(), plx::CInt(-w / 2), plx::CInt(-h / 2), 1,
                         plx::CInt(w * 1.33 / 16), plx::CInt(h * 1.33 / 16), 1);
      module->EndSprite();
      AddHold(*module, "Photo");
      // The project copy is made only from a movie that closed properly, so a bad one does not
      // replace an earlier good copy. A failed copy is only traced, since this run's movie is
      // already in place.
      if (CloseMovie(state, *module, movie, openError) &&
          !CopyIntoPlace(file, projectPresenterFolder / movie)) {
        plx::Trace("CreatePhotoSWF: the movie could not be copied to the project folder");
      }
    }
    SetLabel(state, "lblMinor", "Processing presenter photograph complete.");
    StepBar(state, "prgMinor");
  }
  // No branch above returns early, so the minor bar is cleared and the overall bar gets its second
  // step whether or not a movie was written.
  SetBarValue(state, "prgMinor", 0);
  StepBar(state, "prgOverAll");
  SetLabel(state, "lblMinor", "");
  LogStep("CreatePhotoSWF: Exit.");
}

}  // namespace tsy
