// The presenter library and the presenters' photo movies.
//
// A library folder holds one card folder per presenter, each with a
// "PresenterInfo.xml" (written by the Library and Options dialog) and usually
// the photo. A publish loads the library once (LoadPresenters), finds
// presenters by GUID (FindPresenter, which also reads the card copies kept
// in the project's "objects/presenters" folder) and publishes a presenter's
// photo as the movie "<GUID>.swf" in the run's SWF folder
// (PublishPresenterInfo).
//
// Names from cards never reach a path unchecked: a GUID that is not a safe
// file name is not found, and a card's <Filename> is resolved inside its card
// folder (an absolute or ".." name leaves the record without a photo).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/support/publish_state.h"

namespace tsy {

// One presenter card.
struct PresenterRecord {
  std::string GUID;  // compared without regard to letter case
  std::string Name;
  std::string Title;
  std::string Email;
  std::string Bio;
  // The photo: a picture, or a ready movie ending ".swf"; empty when none.
  std::filesystem::path Filename;
  bool AspectRatio = false;       // true: the photo keeps its aspect ratio in the photo box
  std::filesystem::path XmlPath;  // the card the record was read from
  // The card's photo name when it was refused (an absolute or ".." name).
  std::string RefusedPhoto;
  bool operator==(const PresenterRecord&) const = default;
};

// The photo's size in points.
struct PhotoSize {
  float width = 0;
  float height = 0;
  bool operator==(const PhotoSize&) const = default;
};

// The box every photo is fitted into, in points.
inline constexpr PhotoSize kPhotoBox{54.0f, 63.75f};

// The size of a picture of that many pixels in the photo box, keeping its
// aspect ratio: a picture taller than the box is 63.75 high, any other 54
// wide. A picture without pixels (a side of 0 or less) gets the box, traced.
PhotoSize PhotoSizeKeepAspect(int pixelWidth, int pixelHeight);

// The engine's presenter list for one publish.
class PresenterLibrary {
 public:
  // projectFolder: the presentation's project folder (GetBasePath), whose
  // "objects/presenters" folder holds the card and movie copies.
  explicit PresenterLibrary(std::filesystem::path projectFolder);

  // Replaces the list with the cards of the library folder: index 0 and the
  // last index are empty records, 1…n the card folders sorted by name without
  // regard to letter case; a card folder without a readable card gives an
  // empty record. A missing folder gives the two empty records.
  void LoadPresenters(const std::filesystem::path& library);

  // The index of the presenter (GUIDs compared without regard to letter case,
  // the first match wins, so "" finds the empty record 0); "-1" gives 0; a
  // GUID that is only in the project folder's "<GUID>.xml" is read into a new
  // record at the end. -1 when it is not found, before LoadPresenters, and for
  // a GUID that is not a safe file name (traced).
  int FindPresenter(std::string_view guid);

  // Puts the presenter's photo movie "<GUID>.swf" into state.SWFPath: a photo
  // that is a movie is copied, a picture becomes a movie (CreatePhotoSWF), and
  // without the photo file the project folder's copy of the movie is copied.
  // A photo that cannot be decoded writes no movie (traced and recorded in
  // state.failures).
  void PublishPresenterInfo(PublishState& state, std::string_view guid);

  const std::vector<PresenterRecord>& Presenters() const { return presenters_; }
  // The project folder's "objects/presenters".
  std::filesystem::path ProjectPresenterFolder() const;

 private:
  std::filesystem::path projectFolder_;
  std::vector<PresenterRecord> presenters_;
  bool loaded_ = false;
};

// Writes the photo movie "<GUID>.swf" of a photo sized width × height points
// into state.SWFPath and copies it to projectPresenterFolder. The GUID must be
// a safe file name.
void CreatePhotoSWF(PublishState& state, const std::filesystem::path& photo, PhotoSize size,
                    std::string_view guid, const std::filesystem::path& projectPresenterFolder);

}  // namespace tsy
