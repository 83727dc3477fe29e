// The public class "PLX7.cEncodeAudio": the narration encode or decode run
// behind its progress dialog (frmEncodeAudio). etype alone decides the mode,
// whatever the method's name: true encodes, false (or left out) decodes.
// Where no progress dialog is registered (a program without a screen) the
// run goes on without one. S_FALSE when some slide failed (the author was
// told which), E_FAIL when the dialog could not be opened, else S_OK.
#pragma once

#include <string>

#include "authoring/core/classes/public_classes.h"
#include "authoring/core/host.h"
#include "authoring/narration/encode_run.h"

namespace authoring::narration {

class cEncodeAudio : public plx::ComObject, public authoring::IEncodeAudio {
 public:
  plx::HRESULT ShowAudioEncodeStatus(const std::string& narrationPath, bool etype = false) override;
  plx::HRESULT ShowAudioDecodeStatus(const std::string& narrationPath, bool etype = false);
};

// The narration dialogs' services over the host's globals (presentation
// program, settings, prompter, libraries, narration folder) and the given
// conversions: the encode run's and the import dialog's.
NarrationServices NarrationServicesOf(authoring::Host& host, AudioConversions& conversions);

// The outcome of the last run shown through the dialog (the dialog keeps it
// here for the class's result).
EncodeRunResult& LastEncodeRun();

}  // namespace authoring::narration
