// The public class "PLX7.cEncodeAudio": the narration encode or decode run
// behind its progress dialog (frmEncodeAudio). etype alone decides the mode,
// whatever the method's name: true encodes, false (or left out) decodes.
// ShowAudioReencodeStatus runs the decode and then the encode behind one
// dialog, closed once.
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
  plx::HRESULT ShowAudioReencodeStatus(const std::string& narrationPath) override;
};

// The run the host's globals ask for: gEncodeMode, after a decode when
// gDecodeFirst.
EncodeRunResult RunAsAsked(authoring::Host& host, plx::ProgressSink& progress);

// The narration dialogs' services over the host's globals (presentation
// program, settings, prompter, libraries, narration folder) and the given
// conversions: the encode run's and the import dialog's.
NarrationServices NarrationServicesOf(authoring::Host& host, AudioConversions& conversions);

// The outcome of the last run shown through the dialog (the dialog keeps it
// here for the class's result).
EncodeRunResult& LastEncodeRun();

}  // namespace authoring::narration
