// Test doubles of the sprite builders: a text step that reports a fixed text
// rotation, and a world that sets up one slide's build with the recording
// writer (engine/testing). A picture file is logged by its extension only
// (the builders name their files themselves).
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
#include "engine/testing/recording_writer.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/ppt.h"
#include "platform/settings/settings.h"
#include "swfwriter/conversion_module.h"

namespace tsy::sprite_tests {

using testing::CallLog;
using testing::RecordingWriter;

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
