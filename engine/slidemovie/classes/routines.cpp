/*
 * Adapts free engine functions to signatures that a late-bound caller can use: paths become
 * strings, and a result struct is spread over by-reference arguments. The two hand-over members
 * write the shared Engine().application, so one of them has to run before members that reach the
 * presentation program. The class declares no data of its own; the timing and encoding members
 * build their state or tool settings for one call and drop them.
 */
#include "engine/slidemovie/classes/routines.h"

#include "engine/export/audio/encoder.h"
#include "engine/slidemovie/total_timing.h"
#include "engine/support/folders.h"
#include "engine/support/publish_state.h"
#include "engine/support/slide_helpers.h"
#include "engine/support/slide_timing.h"
#include "engine/support/system_routines.h"
#include "platform/base/numbers.h"
#include "platform/ppt/tags.h"

namespace tsy {

namespace {

// Built during static initialisation, so the class can be created by its ProgID or CLSID without
// other code naming it; the lambda makes a new object each time it runs.
plx::ClassRegistrar registrar{cRoutines::kProgId, cRoutines::kClsid,
                              [] { return std::make_shared<cRoutines>(); }};

}  // namespace

std::int32_t cRoutines::GetScreenHeight() {
  const ScreenTwips s = GetScreenTwips();
  // For example, 16200 twips at 15 twips per pixel give 1080.
  return plx::CLng(s.height / s.twipsPerPixelY);
}

std::int32_t cRoutines::GetScreenWidth() {
  const ScreenTwips s = GetScreenTwips();
  return plx::CLng(s.width / s.twipsPerPixelX);
}

void cRoutines::SetPPTInstance(const std::shared_ptr<ppt::Application>& App) {
  Engine().application = App;
  // A null App still replaces the stored Application; only the security setting is skipped, since
  // it needs an object to act on.
  if (App) App->AutomationSecurity = ppt::msoAutomationSecurityLow;
}

void cRoutines::SP_Init(const std::shared_ptr<ppt::Application>& PowerPointReference) {
  Engine().application = PowerPointReference;
}

std::string cRoutines::SP_GetTessalySlideTitle(ppt::Slide& ThisSlide) {
  return ppt::GetSlideNavTitle(ThisSlide);
}

void cRoutines::SP_ForceMKDir(std::string& Path) { ForceMKDir(Path); }

std::string cRoutines::SP_GetAudioDuration() { return GetAudioDuration(); }

float cRoutines::SP_GetWAVLengthInSecs(std::string& sFileName) {
  return GetWAVLengthInSecs(sFileName);
}

std::string cRoutines::SP_GetBasePath(ppt::Presentation* oPres) {
  return GetBasePath(oPres).string();
}

std::string cRoutines::SP_GetJPEGPath() { return GetJPEGPath().string(); }

std::string cRoutines::SP_GetXMLPath() { return GetXML(true).string(); }

std::string cRoutines::SP_GetSWFPath() { return GetSWFPath().string(); }

std::string cRoutines::SP_GetAudioPath() { return GetAudioPath().string(); }

std::string cRoutines::SP_GetWAVInfo(std::string& sFileName, std::string& InfoType) {
  return GetWAVInfo(sFileName, InfoType);
}

std::string cRoutines::SP_GetSlideTime(ppt::Slide& oSlide) {
  bool narrated = false;
  return GetSlideTime(oSlide, narrated);
}

std::string cRoutines::SP_AllSlideText(ppt::Slide& oSld) { return AllSlideText(oSld); }

std::string cRoutines::SP_GetTotalTiming(ppt::Slide& oSld, float& sngTotalTime,
                                         std::string& Timeline) {
  // A state made for this call keeps the query apart from the lists and settings of a publish in
  // progress.
  PublishState state;
  const SlideTiming timing = GetTotalTiming(state, oSld);
  sngTotalTime = timing.Duration;
  Timeline = timing.Timeline;
  return {};
}

std::string cRoutines::SP_TextBuildList(ppt::Shape& oShp) { return TextBuildList(oShp); }

std::string cRoutines::SP_GetLameSettings(std::int16_t& Index, std::int16_t& SubType) {
  return GetLameSettings(Index, SubType);
}

void cRoutines::SP_EncodeWithSetBitRates(std::string& WAVFile, std::int16_t& Index,
                                         std::int16_t& ListIndex) {
  AudioTools tools;
  // The narration folder must be filled in before the call; the playlist member passes plain
  // defaults instead.
  tools.narrationFolder = GetAudioPath();
  EncodeWithSetBitRates(WAVFile, Index, ListIndex, tools);
}

void cRoutines::SP_ProcessPlaylistWAVToMP3(std::string& WAVFile, std::string& LameCmdLine) {
  ProcessPlaylistWAVToMP3(WAVFile, LameCmdLine, AudioTools{});
}

}  // namespace tsy
