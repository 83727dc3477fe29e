// What the timing and animation-list tests share: an application with one
// presentation saved in a temporary folder (its narration folder lies there),
// an in-memory settings store and the publish state that reads it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/support/publish_state.h"
#include "platform/base/paths.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/ppt.h"
#include "platform/settings/settings.h"

namespace tsy::testing {

class TimingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine() = EngineState{};
    Engine().application = app_;
    state_.settings = &settings_;
  }
  void TearDown() override { Engine() = EngineState{}; }

  // A builder of a new presentation saved as Talk.pptx in the temporary folder.
  ppt::PresentationBuilder Deck(const std::string& version = "11.0") {
    ppt::PresentationBuilder b(*app_);
    b.Version(version);
    app_->ActivePresentation()->SetFullName(dir_.path() / "Talk.pptx");
    return b;
  }

  // An effect on the builder's last shape with its timing.
  ppt::Effect& AddEffect(ppt::PresentationBuilder& b, int type, int trigger, double duration,
                         double delay = 0) {
    b.Effect(type, trigger);
    ppt::Effect& e = *b.slide().TimeLine().MainSequence.list().back();
    e.Timing().Duration = duration;
    e.Timing().TriggerDelayTime = delay;
    return e;
  }

  void SetClickDelay(const std::string& value) {
    settings_.SaveSetting("Tessaly Plexivo", "Options", "MouseClickDelay", value);
  }

  // A silent mono WAV of whole seconds as the slide's narration track.
  void Narrate(ppt::Slide& slide, int seconds) {
    const std::filesystem::path folder = dir_.path() / "Talk" / "narration";
    std::filesystem::create_directories(folder);
    const std::uint32_t rate = 8000, bytes = rate * 2 * static_cast<std::uint32_t>(seconds);
    std::string h = "RIFF";
    const auto u32 = [&](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) h += static_cast<char>(v >> (8 * i));
    };
    const auto u16 = [&](std::uint16_t v) {
      h += static_cast<char>(v), h += static_cast<char>(v >> 8);
    };
    u32(36 + bytes);
    h += "WAVEfmt ";
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    h += "data";
    u32(bytes);
    h += std::string(bytes, '\0');
    std::ofstream(folder / ("track" + std::to_string(slide.SlideID()) + ".wav"), std::ios::binary)
        << h;
  }

  std::shared_ptr<ppt::Application> app_ = ppt::Application::Create();
  plx::TempDir dir_{"timing"};
  plx::MemorySettingsStore settings_;
  PublishState state_;
};

}  // namespace tsy::testing
