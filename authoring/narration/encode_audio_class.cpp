#include "authoring/narration/encode_audio_class.h"

#include "authoring/type_library.h"
#include "platform/base/trace.h"

namespace authoring::narration {

namespace {

plx::ClassRegistrar registrar{
    authoring::kEncodeAudioProgId, {}, [] { return std::make_shared<cEncodeAudio>(); }};

plx::HRESULT ShowRun(const std::string& narrationPath, bool encode) {
  authoring::Host& host = authoring::DefaultHost();
  host.gAddinFolder = host.Library().AddInFolder();
  host.gNarrationPath = narrationPath;
  host.gEncodeMode = encode;
  LastEncodeRun() = {};
  if (host.HasDialog(authoring::dialog::kEncodeAudio)) {
    if (!host.OpenDialog(authoring::dialog::kEncodeAudio)) {
      host.ActivateWindow();
      return plx::E_FAIL;
    }
  } else {
    EngineConversions conversions;
    plx::HeadlessProgress progress;
    LastEncodeRun() = RunEncode(encode, NarrationServicesOf(host, conversions), progress);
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

}  // namespace authoring::narration
