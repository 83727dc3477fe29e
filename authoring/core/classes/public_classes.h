// The dialogs program's public classes: each answers a command of the
// "Tessaly Plexivo" menu with one method that sets the host's globals, opens
// one dialog by name (Host::OpenDialog) and activates the main window again.
// A method whose dialog could not be opened returns E_FAIL (traced, the
// author told). cPublish.PromptToEncode decides from tags and settings whether
// the narration must be encoded again.
#pragma once

#include <cstdint>
#include <string>

#include "authoring/core/host.h"
#include "platform/com/com.h"
#include "platform/com/hresult.h"

namespace authoring {

// The narration encoder the narration module registers as "PLX7.cEncodeAudio".
class IEncodeAudio {
 public:
  virtual ~IEncodeAudio() = default;
  // encode: every slide's WAV track to MP3; else every MP3 back to WAV.
  virtual plx::HRESULT ShowAudioEncodeStatus(const std::string& narrationPath, bool encode) = 0;
  // The re-encode, behind one progress window: every MP3 back to WAV, then,
  // when no slide failed, every WAV to MP3.
  virtual plx::HRESULT ShowAudioReencodeStatus(const std::string& narrationPath) = 0;
};

class cAbout : public plx::ComObject {
 public:
  plx::HRESULT ShowAboutDialog(const std::string& versionString);
};

class cAttachments : public plx::ComObject {
 public:
  plx::HRESULT ShowAttachmentsDialog(const std::string& smallHeader);
};

class cAudioImport : public plx::ComObject {
 public:
  plx::HRESULT ShowAudioImportWiz(const std::string& header, const std::string& narrationPath);
};

class cFlashWiz : public plx::ComObject {
 public:
  plx::HRESULT ShowFlashWizard(const std::string& smallHeader, bool editMode = false);
};

class cWebObjectWiz : public plx::ComObject {
 public:
  plx::HRESULT ShowWebObjectWizard(const std::string& smallHeader, bool editMode = false);
};

class cOptions : public plx::ComObject {
 public:
  plx::HRESULT ShowOptions();
};

class cTemplateEditor : public plx::ComObject {
 public:
  plx::HRESULT ShowTemplateEditor();
};

class cSlideProperties : public plx::ComObject {
 public:
  plx::HRESULT ShowSlideProperties(const std::string& duration = {});
};

class cInteractions : public plx::ComObject {
 public:
  plx::HRESULT ShowInteraction(const std::string& header, const std::string& smallHeader);
};

class cExamoraWiz : public plx::ComObject {
 public:
  plx::HRESULT ShowExamoraWizard(const std::string& smallHeader);
};

class cPublish : public plx::ComObject {
 public:
  // Opens the Publish dialog when index is kPublishCallerValue; any other
  // value does nothing (one trace line) and is no failure.
  plx::HRESULT Publish(std::int32_t index);
  // Encodes the presentation's narration again when its delivery type or
  // bit rate changed since the last encoding, then saves the presentation.
  // A failure to create or call the encoder, or to save, is returned.
  plx::HRESULT PromptToEncode(const std::string& audioPath, ppt::Presentation& presentation);
};

}  // namespace authoring
