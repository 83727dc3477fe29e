// One shape's text conversion under test: an application of a version, a
// presentation built in a few lines, the publish state with the engine's
// recording writer, the converter, and the legacy hook that logs
// "AddSpriteToAnimList(<sprite>, <web>)".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/sprites/sprite_build.h"
#include "engine/testing/recording_writer.h"
#include "engine/text/text_converter.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/numbering.h"
#include "platform/ppt/ppt.h"

namespace tsy::text_tests {

struct TextWorld {
  explicit TextWorld(const std::string& version = "10.0");

  ppt::PresentationBuilder& deck() { return *builder; }
  ppt::Shape& shape() { return deck().shape(); }
  ppt::TextRange text() { return shape().TextFrame()->TextRange(); }
  // A text box of the given text, fixed in size (no fitting).
  TextWorld& Box(double l, double t, double w, double h, const std::string& text);
  // Fixes the bounds the model answers for the range (and for the same span
  // asked again as a run, paragraph or line).
  void Bounds(const ppt::TextRange& range, ppt::Bounds b);

  // The calls of the writer, from the first call on, that start with prefix.
  std::vector<std::string> Calls(std::string_view prefix = "") const { return log->Starting(prefix); }
  void GetTextRangeString(ppt::Shape& s, TextPlace place = {1000, 2000, 3000, 4000});
  void GetXMLString(ppt::Shape& s, TextPlace place = {});

  // Characters, fonts, paragraphs and actions of every frame of slide 1.
  std::string TextSnapshot();

  std::shared_ptr<ppt::Application> app;
  std::unique_ptr<ppt::PresentationBuilder> builder;
  std::shared_ptr<testing::CallLog> log = std::make_shared<testing::CallLog>();
  PublishState state;
  TextConverter converter;
  SpriteBuild build;
};

}  // namespace tsy::text_tests
