// Temporary definitions of the media area's members (pictures, lines,
// buttons, timeline audio, mask effects) until that area lands; each content
// method reports "not available yet".
#include "swfwriter/conversion_module.h"

namespace rendivex {

namespace {
// The methods below put their own name in front of this text, so a caller reads, for example,
// "AddLine: not available yet".
constexpr const char* kNotYet = "not available yet";
}

// The parameters stay unnamed because none is read: the call fails the same way whatever it is
// given, and nothing reaches the movie.
HRESULT ConversionModule::AddLine(const std::string&, int, int, int, int, int, int, int, int, int,
                                  int, int) {
  return Fail(std::string("AddLine: ") + kNotYet);
}

HRESULT ConversionModule::AddGraphic(const std::string&, const std::string&, int, int, int, int,
                                     int, int) {
  return Fail(std::string("AddGraphic: ") + kNotYet);
}

HRESULT ConversionModule::AddGraphicDiff(const std::string&, const std::string&,
                                         const std::string&, int, int, int, int, int, int) {
  return Fail(std::string("AddGraphicDiff: ") + kNotYet);
}

HRESULT ConversionModule::AddButton(const std::string&, int, int, int, int, int,
                                    const std::string&) {
  return Fail(std::string("AddButton: ") + kNotYet);
}

// Null stands for a movie without timeline audio, so callers must test the result before using it.
std::unique_ptr<TimelineAudio> MovieBuilder::LoadTimelineAudio() { return nullptr; }

// False on every frame: no mask tag is added, and no frame is reported as the one that removed a
// mask.
bool MovieBuilder::GenerateWipeFrames(int, EffectRecord) { return false; }
bool MovieBuilder::GenerateShapeRevealFrames(int, EffectRecord) { return false; }
bool MovieBuilder::GenerateStripsFrames(int, EffectRecord) { return false; }
bool MovieBuilder::GenerateSplitFrames(int, EffectRecord) { return false; }
bool MovieBuilder::GeneratePeekFrames(int, EffectRecord) { return false; }
// The generators above define no mask shapes, so there is nothing to forget.
void MovieBuilder::ClearEffectCaches() {}

}  // namespace rendivex
