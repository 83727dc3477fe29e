// Test doubles of the sprite builders: a recording writer, a text step that
// reports a fixed text rotation, and a world that sets up one slide's build.
//
// Writer calls are logged as "Member(value, value, …)"; a picture file is
// logged by its extension only (the builders name their files themselves).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/sprites/sprite_build.h"
#include "engine/sprites/text_bookkeeping.h"
#include "engine/support/publish_state.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/ppt.h"
#include "platform/settings/settings.h"
#include "swfwriter/conversion_module.h"

namespace tsy::sprite_tests {

struct CallLog {
  std::vector<std::string> calls;
  void Add(std::string call) { calls.push_back(std::move(call)); }
  // The calls that start with prefix, in order.
  std::vector<std::string> Starting(std::string_view prefix) const;
  int Count(std::string_view prefix) const { return static_cast<int>(Starting(prefix).size()); }
  bool Has(std::string_view call) const;
};

// Logs every call and hands it to a real writer (forward) or answers S_OK.
class RecordingWriter final : public rendivex::IConversionModule {
 public:
  using HRESULT = plx::HRESULT;
  RecordingWriter(std::shared_ptr<CallLog> log, bool forward);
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
  HRESULT AddGraphic(const std::string& name, const std::string& filename, int x, int y, int depth,
                     int width, int height, int compressionType) override;
  HRESULT AddGraphicDiff(const std::string& name, const std::string& previous,
                         const std::string& current, int x, int y, int depth, int width, int height,
                         int compressionType) override;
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

  // Files handed to AddGraphic, with whether each was readable at the call.
  std::vector<std::pair<std::filesystem::path, bool>> pictures;

 private:
  std::shared_ptr<CallLog> log_;
  std::shared_ptr<rendivex::IConversionModule> real_;
};

// The bookkeeping text step, with text rotations set per shape name.
class TurnedText final : public SpriteText {
 public:
  std::map<std::string, float> rotations;
  float GetTextRotation(ppt::Shape& shape) override;
  void GetTextRangeString(SpriteBuild& build, ppt::Shape& shape, const TextPlace& place) override {
    inner_.GetTextRangeString(build, shape, place);
  }
  void GetXMLString(SpriteBuild& build, ppt::Shape& shape, const TextPlace& place) override {
    inner_.GetXMLString(build, shape, place);
  }

 private:
  TextBookkeeping inner_;
};

// One slide's build: an application (version as given), a presentation
// with one slide, the publish state with a recording writer, the doubles,
// and the legacy hook that logs "AddSpriteToAnimList(<sprite>, <web>)".
struct World {
  explicit World(const std::string& version = "10.0", bool forward = false);
  ~World();

  ppt::PresentationBuilder& deck() { return *builder; }
  // Builds every shape of slide 1 with the builder of the version.
  void BuildSlide(int index = 1);
  // Builds one shape.
  void Build(ppt::Shape& shape);
  ppt::Slide& slide(int index = 1) { return *presentation->Slides()(index); }
  // Files in the run's temporary folder now that are not in TempFileList.
  std::set<std::filesystem::path> StrayFiles() const;
  // BeginSprite and EndSprite calls balance, and no sprite is left open.
  bool Balanced() const;

  std::shared_ptr<ppt::Application> app;
  std::unique_ptr<ppt::PresentationBuilder> builder;
  ppt::PresentationPtr presentation;
  plx::MemorySettingsStore settings;
  std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
  std::shared_ptr<RecordingWriter> writer;
  TurnedText text;
  PublishState state;
  // Pictures of other shapes lossless, as the pieces of a 97/2000 group are.
  SpriteBuild build{state, text, kFixedPieceQuality, {}};
  std::set<std::filesystem::path> filesBefore;
};

// What a build could change in a presentation, as text: its slides and
// masters with their shapes (kind, name, box, rotation, flips, visibility,
// text, frame size settings, orientation) and the group items and cells.
std::string ModelSnapshot(ppt::Presentation& p);

}  // namespace tsy::sprite_tests
