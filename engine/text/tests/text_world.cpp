/*
 * Sets up a small presentation and runs one shape of it through the converter, with everything the
 * writer is told going into a shared log. The constructor ties the log to both the recording
 * writer and the animation hook, so their calls stand in one sequence and tests can check the
 * order between them. A test then adds a shape, may fix its bounds, converts it and reads the log
 * or the state. State and log carry on from one conversion to the next.
 */
#include "engine/text/tests/text_world.h"

#include <sstream>

#include "platform/base/text.h"

namespace tsy::text_tests {

// Members are initialised in the header's order, so app exists before builder uses it, and log,
// state and converter before build. The hook captures this, so a world must stay where it was
// made.
TextWorld::TextWorld(const std::string& version)
    : app(ppt::Application::Create()),
      builder(std::make_unique<ppt::PresentationBuilder>(*app)),
      build{state, converter, {}, {}} {
  app->SetVersion(version);
  state.ActiveConversionModule = std::make_shared<testing::RecordingWriter>(log, false);
  build.AddSpriteToAnimList = [this](PublishState& s, ppt::Shape&, bool web) {
    log->Add("AddSpriteToAnimList(Shape" + std::to_string(s.SpriteDepthOffset) + ", " +
             (web ? "1" : "0") + ")");
  };
  deck().Slide();
}

TextWorld& TextWorld::Box(double l, double t, double w, double h, const std::string& text) {
  deck().TextBox(l, t, w, h, text);
  auto frame = shape().TextFrame();
  frame->SetAutoSize(ppt::ppAutoSizeNone);
  // The height is set again after fitting is off, so h holds whatever the box was fitted to
  // before.
  shape().SetHeight(h);
  return *this;
}

void TextWorld::Bounds(const ppt::TextRange& range, ppt::Bounds b) {
  range.frame()->SetBounds(range.Start(), range.Length(), b);
}

void TextWorld::GetTextRangeString(ppt::Shape& s, TextPlace place) {
  converter.GetTextRangeString(build, s, place);
}

void TextWorld::GetXMLString(ppt::Shape& s, TextPlace place) { converter.GetXMLString(build, s, place); }

std::string TextWorld::TextSnapshot() {
  std::ostringstream out;
  for (const auto& s : deck().slide().Shapes().list()) {
    // Shapes without text are passed over before their frame is used, as a line has none.
    if (!s->has_text_raw()) continue;
    const ppt::TextBody& body = s->TextFrame()->body();
    out << s->Name() << ": " << plx::Utf16ToUtf8(body.chars) << "\n";
    for (std::size_t i = 0; i < body.fonts.size(); ++i) {
      const ppt::Font& f = body.fonts[i];
      out << "  " << i << " " << f.Name << " " << f.Size << " " << f.Bold << f.Italic << f.Underline
          << f.Shadow << " " << f.Color.RGB << "/" << f.Color.Type << "/" << f.Color.SchemeColor << "\n";
    }
    out << "  paragraphs " << body.paragraphs.size() << " runs "
        << s->TextFrame()->TextRange().CountRuns() << " actions " << body.actions.size() << "\n";
  }
  return out.str();
}

}  // namespace tsy::text_tests
