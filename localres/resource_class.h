// The localisation resources: the texts of the "Tessaly Plexivo" menu and the
// pictures of its buttons, panels and publishing choices, served by one
// replaceable library (libtsylocalres.so) through its class ResourceClass.
// A translated or rebranded build replaces that one file.
//
// Programs do not link the library: they load it by file and create the class
// by name (localres/client.h), so a replaced file is what they show.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace localres {

inline constexpr std::string_view kProgId = "TessalyLocalization.ResourceClass";
inline constexpr std::string_view kClassId = "{F11548E9-2EC8-4A72-9E38-00D6FE165B54}";
inline constexpr std::string_view kInterfaceId = "{EE0EB52A-27D0-483E-9BF2-7797B62AEB26}";
inline constexpr std::string_view kTypeLibraryId = "{E16B0E32-3A62-429F-B9EC-7029924A8375}";
inline constexpr std::string_view kTypeLibraryName = "TessalyLocalization";
inline constexpr std::string_view kDescription = "Tessaly Localization Resource";
inline constexpr std::string_view kVersion = "1.00.0005";

// Menu texts by string id ("&" marks the access key).
enum StringId : std::int16_t {
  kMenuTitle = 101,
  kRecordNarration = 102,
  kPreviewShow = 103,
  kPublish = 104,
  kEditTimings = 105,
  kSlideProperties = 106,
  kDefineLearningObject = 107,
  kEditLearningObjects = 108,
  kAddInteractions = 109,
  kInsertWebObject = 110,
  kInsertFlashMovie = 111,
  kImportAudio = 112,
  kOptions = 113,
  kAccessRepository = 114,
  kHelp = 115,
  kAbout = 116,
  kArchive = 117,
  kEditSlideTitle = 118,
  kInsertEditObject = 119,
  kClearObject = 120,
};

// Pictures by bitmap id. Buttons come in threes: pressed, disabled, normal.
enum PictureId : std::int16_t {
  kPanelBackground = 101,
  kButtonNextAnimation = 102,
  kButtonNextSlide = 105,
  kButtonPlay = 108,
  kButtonRecord = 111,
  kButtonStartSync = 114,
  kButtonStopRecording = 117,
  kButtonStopSync = 120,
  kSmallNext = 123,
  kSmallPause = 126,
  kSmallPlay = 129,
  kSmallPrev = 132,
  kSmallStop = 135,
  kDropDown = 138,
  kFlatClose = 139,
  kFlatOptions = 142,
  kIconEmail = 146,
  kIconCd = 147,
  kIconFlashMovie = 148,
  kIconWeb = 149,
  kIconTextFile = 150,
  kIconPresentation = 151,
  kIconPresentationSound = 152,
  kIconDocumentPicture = 153,
  kIconDocument = 154,
  kIconZip = 155,
  kIconCheckList = 156,
};

// A picture object: one bitmap resource, a device-independent bitmap of 24
// bits per pixel (or 8 with a palette), handed out as a whole BMP file.
struct Picture {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  std::string bmp;  // file header + the resource's bitmap info and bits
};

// The class's default interface (_ResourceClass). Neither method reports an
// error: an id with no string gives "", one with no bitmap gives no object.
// The by-reference parameters are left as they are.
class IResourceClass {
 public:
  virtual ~IResourceClass() = default;
  virtual std::string GetTessalyString(std::int16_t& StringID) = 0;
  // PicType is not used: the picture always comes from the bitmaps.
  virtual std::shared_ptr<const Picture> GetTessalyPicture(std::int16_t& PicId,
                                                           std::int16_t& PicType) = 0;
};

}  // namespace localres
