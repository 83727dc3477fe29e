// cRoutines: a handful of the engine's routines lent to the dialogs program,
// which creates the class by its ProgID and calls it late-bound: the screen
// size, the hand-over of the presentation program's Application, slide and
// narration helpers and the getters of the publish's folders.
//
// Apart from the screen size and the hand-over, every member forwards its
// arguments unchanged to one engine routine and hands its result back; what
// that routine reports (mostly "" or 0) is what the caller gets. Members
// that reach the presentation program use the Application the last
// SetPPTInstance or SP_Init left (tsy::Engine().application).
//
// The class lends routines of several engine modules, so it lives above them
// (here, above the engine's support routines and beside the slide timing).
// The encoder members forward to the narration and playlist encoding
// (engine/export/audio) with the default runner, settings and prompter and
// the active presentation's narration folder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/com/com.h"
#include "platform/ppt/ppt.h"

namespace tsy {

class cRoutines : public plx::ComObject {
 public:
  // The screen's size in pixels: its size in twips over the twips per pixel, rounded.
  std::int32_t GetScreenHeight();
  std::int32_t GetScreenWidth();
  // Makes App the engine's Application and lets its macros run without a
  // prompt (AutomationSecurity 1); failures are passed over.
  void SetPPTInstance(const std::shared_ptr<ppt::Application>& App);
  // Makes it the engine's Application; AutomationSecurity stays as it is.
  void SP_Init(const std::shared_ptr<ppt::Application>& PowerPointReference);

  std::string SP_GetTessalySlideTitle(ppt::Slide& ThisSlide);  // GetSlideNavTitle
  void SP_ForceMKDir(std::string& Path);
  std::string SP_GetAudioDuration();
  // The file's length in seconds; Path comes back empty when it names nothing.
  float SP_GetWAVLengthInSecs(std::string& sFileName);
  std::string SP_GetBasePath(ppt::Presentation* oPres = nullptr);
  std::string SP_GetJPEGPath();
  std::string SP_GetXMLPath();  // GetXML of the staging folder
  std::string SP_GetSWFPath();
  std::string SP_GetAudioPath();
  std::string SP_GetWAVInfo(std::string& sFileName, std::string& InfoType);
  // The slide's time in seconds as text (whether narration gave it is not handed back).
  std::string SP_GetSlideTime(ppt::Slide& oSlide);
  std::string SP_AllSlideText(ppt::Slide& oSld);
  // The slide's duration and step times (GetTotalTiming with the default
  // settings, no narration exported); the next-click times are dropped.
  // Always "".
  std::string SP_GetTotalTiming(ppt::Slide& oSld, float& sngTotalTime, std::string& Timeline);
  std::string SP_TextBuildList(ppt::Shape& oShp);

  // The encoder's argument string of a delivery type and bit-rate index.
  std::string SP_GetLameSettings(std::int16_t& Index, std::int16_t& SubType);
  // Encodes the narration WAV of the file's name with that preset.
  void SP_EncodeWithSetBitRates(std::string& WAVFile, std::int16_t& Index, std::int16_t& ListIndex);
  // Encodes a playlist track beside itself.
  void SP_ProcessPlaylistWAVToMP3(std::string& WAVFile, std::string& LameCmdLine);

  static constexpr std::string_view kProgId = "TsyPPTConvXP.cRoutines";
  static constexpr std::string_view kClsid = "{BF544F4F-7ABD-4810-B0A7-8E22B2642A3B}";
  static constexpr std::string_view kIid = "{3900903C-C81F-4122-A3FD-BF2C0E89CD69}";  // _cRoutines
};

}  // namespace tsy
