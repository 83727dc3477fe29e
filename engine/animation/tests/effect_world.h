// A slide for effect tests: a presentation of the given size, a sprite table,
// the engine's recording writer and a scripted prompter, at 30 frames a second.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/dispatch.h"
#include "engine/animation/effects.h"
#include "engine/testing/recording_writer.h"
#include "platform/base/numbers.h"
#include "platform/ppt/builder.h"
#include "platform/ui/scripted_prompter.h"

namespace tsy::testing {

using Lines = std::vector<std::string>;

struct EffectWorld {
  explicit EffectWorld(double width = 720, double height = 540) {
    deck = ppt::PresentationBuilder(*app).Size(width, height).Build();
  }

  std::shared_ptr<ppt::Application> app = ppt::Application::Create();
  ppt::PresentationPtr deck;
  std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
  RecordingWriter writer{log, false};
  SpriteTable table;
  plx::ScriptedPrompter prompter;
  int frameRate = 30;
  EffectContext context{writer, table, 30, false, app.get(), &prompter};

  const EffectContext& Context() {
    context.frameRate = frameRate;
    return context;
  }
  fx::Fx Fx() { return fx::Fx(Context()); }

  // A sprite as the builders register it and the loop completes it.
  void Add(const std::string& name, float x, float y, float w, float h, float rotation = 0) {
    SpriteRecord row;
    row.name = name;
    row.x = row.currentX = x;
    row.y = row.currentY = y;
    row.width = w;
    row.height = h;
    row.rotation = rotation;
    row.state = 1;
    table.push_back(row);
  }

  int Play(const std::string& effect, const std::string& sprite, int start, bool entrance,
           float speed, const std::string& parameter = "") {
    SpriteAnimation a;
    a.effect = effect;
    a.sprite = sprite;
    a.startFrame = start;
    a.isEntrance = entrance;
    a.duration = speed;
    a.parameter = parameter;
    return ApplySpriteAnimation(Context(), a);
  }

  Lines Calls() const { return log->calls; }
  Lines Take() {
    Lines out = log->calls;
    log->calls.clear();
    return out;
  }
  std::string State(const std::string& sprite) const { return GetSpriteState(table, sprite); }
  // The message boxes shown, their texts.
  Lines Messages() const {
    Lines out;
    for (const auto& q : prompter.Questions()) out.push_back(q.text);
    return out;
  }
};

}  // namespace tsy::testing
