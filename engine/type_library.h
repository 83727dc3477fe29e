// The enumerations of the engine's type library, as the Publish dialog and
// the publish run pass them (every member a 32-bit value).
#pragma once

#include <cstdint>

namespace tsy {

enum pxPublishType : std::int32_t {
  pxPublishNone = -1,
  pxPublishWeb = 0,
  pxPublishLMS = 1,
  pxPublishCD = 2,
  pxPublishPXOnline = 3,
  pxPublishWord = 4,
  pxPublishProject = 5,
  pxPublishQVN = 6,
};

enum pxLMSPublishType : std::int32_t {
  pxLMSPublishNone = -1,
  pxLMSPublishSCORM = 0,
  pxLMSPublishSCORM2004 = 1,
  pxLMSPublishAICC = 2,
  pxLMSPublishQVN = 3,
};

enum pxWordPublishType : std::int32_t {
  pxWordPublishNone = -1,
  pxWordPublishStoryBoard = 0,
  pxWordPublishNotes = 1,
};

enum pxPresenterPublishType : std::int32_t {
  pxPresenterPublishNone = 0,
  pxPresenterPublishTopLevel = 1,
  pxPresenterPublishSlideLevel = 2,
};

enum pxQualitySettings : std::int32_t {
  pxQualitySettingsWeb = 0,
  pxQualitySettingsCD = 1,
  pxQualitySettingsCustom = 2,
};

enum pxQVNPublishType : std::int32_t {
  pxQVNPublishNone = -1,
  pxQVNPublishCreate = 0,
  pxQVNPublishUpdate = 1,
};

}  // namespace tsy
