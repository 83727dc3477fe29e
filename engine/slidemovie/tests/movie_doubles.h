// Test doubles for the publish's small movies: a recording writer put in front
// of the SWF writer's class, a world that sets up one publish in a temporary
// folder, and the masters' shapes as one picture per shape.
//
// Writer calls are logged in order as "Member(value, value, …)" with file
// paths cut to their file names.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/slidemovie/master_movie.h"
#include "engine/support/publish_state.h"
#include "platform/base/paths.h"
#include "platform/com/com.h"
#include "platform/ppt/ppt.h"
#include "platform/settings/settings.h"
#include "platform/ui/progress.h"
#include "platform/ui/scripted_prompter.h"
#include "swfwriter/conversion_module.h"

namespace tsy::testing {

using plx::HRESULT;

struct CallLog {
  std::vector<std::string> calls;
  // The calls that start with prefix, in order.
  std::vector<std::string> Starting(std::string_view prefix) const;
  bool Has(std::string_view call) const;
};

// Logs every call and hands it to a real writer (forward) or answers S_OK.
// failOpen makes OpenSwf fail as a file that cannot be written does.
class RecordingWriter final : public rendivex::IConversionModule {
 public:
  RecordingWriter(std::shared_ptr<CallLog> log, bool forward, bool failOpen);
  HRESULT SetImageOversizePercent(int value) override;
  HRESULT SetJpegQualityFactor(int value) override;
  HRESULT OpenSwf(const std::string& filename, int width, int height, double frameRate,
                  int32_t compress) override;
  HRESULT CloseSwf() override;
  HRESULT BeginSprite(const std::string& name, int x, int y, int width, int height, int depth,
                      int rotate) override;
  HRESULT EndSprite() override;
  HRESULT AddLine(const std::string& name, int x1, int y1, int x2, int y2, int depth, int color,
                  int width, int style, int arrowWidth, int arrowStyleStart,
                  int arrowStyleEnd) override;
  HRESULT AddGraphic(const std::string& name, const std::string& filename, int x, int y,
                     int depth, int width, int height, int compressionType) override;
  HRESULT AddGraphicDiff(const std::string& name, const std::string& previous,
                         const std::string& current, int x, int y, int depth, int width,
                         int height, int compressionType) override;
  HRESULT AddText(const std::string& name, const std::string& text, const std::string& fontName,
                  int x, int y, int depth, int r, int g, int b, int a, int fontSize, int32_t bold,
                  int32_t italic, int32_t underline) override;
  HRESULT AddButton(const std::string& name, int x, int y, int depth, int width, int height,
                    const std::string& actionScript) override;
  HRESULT SetTimelineAudio(int startFrame, const std::string& filePath, int32_t loop) override;
  HRESULT Animate(const std::string& ObjectName, int Property, int StartValue, int EndValue,
                  int startFrame, int Duration, int32_t Relative) override;
  HRESULT AddEffect(const std::string& ObjectName, int EffectID, int EffectParam, int startFrame,
                    int Duration, int x, int y) override;
  HRESULT AddTimelineScript(int frame, const std::string& script) override;
  HRESULT GetLastError(std::string* error) override;

 private:
  HRESULT Log(std::string call, HRESULT result);
  std::shared_ptr<CallLog> log_;
  std::unique_ptr<rendivex::ConversionModule> real_;
  bool failOpen_;
  std::string lastError_;
};

// The recording writer in front of "ConversionModule.ConversionModule" for the
// life of the object; with failCreate the class cannot be created.
struct WriterOptions {
  bool forward = false;
  bool failCreate = false;
  bool failOpen = false;
};
class ScopedRecordingWriter {
 public:
  explicit ScopedRecordingWriter(std::shared_ptr<CallLog> log, WriterOptions options = {});

 private:
  plx::ScopedClassOverride override_;
};

// One publish: an application whose active presentation is saved in a
// temporary folder (so its project folder lies there), the engine's remembered
// publish folder there too, and the run's settings, prompter and progress as
// test doubles. Trace lines are collected while the world lives (unless
// collectTraces is false: a benchmark's world).
class MovieWorld {
 public:
  explicit MovieWorld(bool collectTraces = true);
  ~MovieWorld();
  MovieWorld(const MovieWorld&) = delete;
  MovieWorld& operator=(const MovieWorld&) = delete;

  std::shared_ptr<ppt::Application> app = ppt::Application::Create();
  plx::TempDir dir{"movies"};
  plx::MemorySettingsStore settings;
  plx::ScriptedPrompter prompter;
  plx::RecordingProgress progress;
  PublishState state;
  std::shared_ptr<CallLog> log = std::make_shared<CallLog>();

  // Makes p the active presentation, saved as "deck.pptx" in the folder.
  void Adopt(const ppt::PresentationPtr& p);
  std::filesystem::path PublishFolder() const { return dir.path() / "publish"; }
  std::filesystem::path SwfFolder() const { return PublishFolder() / "data" / "swf"; }
  std::vector<std::string> Traces() const;
  bool Traced(std::string_view line) const;
};

// The masters' shapes as the group-sprite builder writes them, one picture per
// drawn shape: Shape.Export into the run's temporary folder, a sprite
// "Master_<n>" centred on the shape, the picture at its top-left corner.
// Placeholders are left out. Calls land in the writer's log.
void PictureMasterShapes(PublishState& state, ppt::Master& master,
                         const ImageQualitySettings& quality, std::vector<std::string>& names);

}  // namespace tsy::testing
