/*
 * Runs a narration encode or decode for callers of the public class. The three Show methods go
 * through ShowRun, which puts the request into the host's globals, and RunAsAsked turns those
 * globals back into a run, called here directly when no dialog is registered. The outcome travels
 * through LastEncodeRun, from which ShowRun takes its return code.
 */
#include "authoring/narration/encode_audio_class.h"

#include "authoring/type_library.h"
#include "platform/base/trace.h"

namespace authoring::narration {

namespace {

plx::ClassRegistrar registrar{
    authoring::kEncodeAudioProgId, {}, [] { return std::make_shared<cEncodeAudio>(); }};

plx::HRESULT ShowRun(const std::string& narrationPath, bool encode, bool decodeFirst = false) {
  authoring::Host& host = authoring::DefaultHost();
  host.gAddinFolder = host.Library().AddInFolder();
  host.gNarrationPath = narrationPath;
  host.gEncodeMode = encode;
  host.gDecodeFirst = decodeFirst;
  // Cleared first, so that the code returned below cannot come from an earlier run's failures.
  LastEncodeRun() = {};
  if (host.HasDialog(authoring::dialog::kEncodeAudio)) {
    const bool opened = host.OpenDialog(authoring::dialog::kEncodeAudio);
    // Reset on both paths, even when the dialog did not open; otherwise a later RunAsAsked could
    // decode first unasked.
    host.gDecodeFirst = false;
    if (!opened) {
      host.ActivateWindow();
      return plx::E_FAIL;
    }
  } else {
    plx::HeadlessProgress progress;
    LastEncodeRun() = RunAsAsked(host, progress);
    host.gDecodeFirst = false;
  }
  host.ActivateWindow();
  return LastEncodeRun().failures.empty() ? plx::S_OK : plx::S_FALSE;
}

}  // namespace

EncodeRunResult& LastEncodeRun() {
  static EncodeRunResult last;
  return last;
}

NarrationServices NarrationServicesOf(authoring::Host& host, AudioConversions& conversions) {
  NarrationServices s;
  s.app = host.gPPTApp;
  s.settings = &host.Settings();
  s.prompter = &host.Prompter();
  s.library = host.library;
  s.conversions = &conversions;
  s.narrationFolder = host.gNarrationPath;
  return s;
}

plx::HRESULT cEncodeAudio::ShowAudioEncodeStatus(const std::string& narrationPath, bool etype) {
  return ShowRun(narrationPath, etype);
}

plx::HRESULT cEncodeAudio::ShowAudioDecodeStatus(const std::string& narrationPath, bool etype) {
  return ShowRun(narrationPath, etype);
}

plx::HRESULT cEncodeAudio::ShowAudioReencodeStatus(const std::string& narrationPath) {
  return ShowRun(narrationPath, true, true);
}

EncodeRunResult RunAsAsked(authoring::Host& host, plx::ProgressSink& progress) {
  EngineConversions conversions;
  // services holds a pointer to the local conversions, so it must not outlive this call.
  const NarrationServices services = NarrationServicesOf(host, conversions);
  return host.gDecodeFirst ? RunReencode(services, progress)
                           : RunEncode(host.gEncodeMode, services, progress);
}

}  // namespace authoring::narration
