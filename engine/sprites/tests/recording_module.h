// A writer that records the calls the sprite routines make, for call tables.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "swfwriter/conversion_module.h"

namespace tsy::testing {

// The fields stand in the order of AddLine's parameters, which the recorder's brace initialisation
// depends on. Defaulted equality compares every field, so a test can check a whole call against a
// literal.
struct LineCall {
  std::string name;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int depth = 0, color = 0, width = 0, style = 0, arrowWidth = 0;
  int arrowStart = 0, arrowEnd = 0;
  bool operator==(const LineCall&) const = default;
};

// Lets GoogleTest print a readable line when a comparison fails, such as "line0 (0, 0)-(100, 50)
// depth 3 color 0 width 1 style 0 arrow 0 0/0".
inline std::ostream& operator<<(std::ostream& out, const LineCall& c) {
  return out << c.name << " (" << c.x1 << ", " << c.y1 << ")-(" << c.x2 << ", " << c.y2
             << ") depth " << c.depth << " color " << c.color << " width " << c.width << " style "
             << c.style << " arrow " << c.arrowWidth << " " << c.arrowStart << "/" << c.arrowEnd;
}

// Every call is kept in `calls` by method name; AddLine calls also in `lines`.
class RecordingModule : public rendivex::IConversionModule {
 public:
  using HRESULT = rendivex::HRESULT;
  // Holds names without arguments, in the order the calls came, so it can prove sequence and count
  // but not values.
  std::vector<std::string> calls;
  // The nth entry here belongs to the nth "AddLine" in `calls`.
  std::vector<LineCall> lines;

  HRESULT SetImageOversizePercent(int) override { return Note("SetImageOversizePercent"); }
  HRESULT SetJpegQualityFactor(int) override { return Note("SetJpegQualityFactor"); }
  HRESULT OpenSwf(const std::string&, int, int, double, int32_t) override {
    return Note("OpenSwf");
  }
  HRESULT CloseSwf() override { return Note("CloseSwf"); }
  HRESULT BeginSprite(const std::string&, int, int, int, int, int, int) override {
    return Note("BeginSprite");
  }
  HRESULT EndSprite() override { return Note("EndSprite"); }
  HRESULT AddLine(const std::string& name, int x1, int y1, int x2, int y2, int depth, int color,
                  int width, int style, int arrowWidth, int arrowStart, int arrowEnd) override {
    // Values are matched to fields by position. Nearly all are int, so two swapped ones would
    // still compile and only show up as wrong expectations.
    lines.push_back(
        {name, x1, y1, x2, y2, depth, color, width, style, arrowWidth, arrowStart, arrowEnd});
    return Note("AddLine");
  }
  HRESULT AddGraphic(const std::string&, const std::string&, int, int, int, int, int,
                     int) override {
    return Note("AddGraphic");
  }
  HRESULT AddGraphicDiff(const std::string&, const std::string&, const std::string&, int, int, int,
                         int, int, int) override {
    return Note("AddGraphicDiff");
  }
  HRESULT AddText(const std::string&, const std::string&, const std::string&, int, int, int, int,
                  int, int, int, int, int32_t, int32_t, int32_t) override {
    return Note("AddText");
  }
  HRESULT AddButton(const std::string&, int, int, int, int, int, const std::string&) override {
    return Note("AddButton");
  }
  HRESULT SetTimelineAudio(int, const std::string&, int32_t) override {
    return Note("SetTimelineAudio");
  }
  HRESULT Animate(const std::string&, int, int, int, int, int, int32_t) override {
    return Note("Animate");
  }
  HRESULT AddEffect(const std::string&, int, int, int, int, int, int) override {
    return Note("AddEffect");
  }
  HRESULT AddTimelineScript(int, const std::string&) override { return Note("AddTimelineScript"); }
  // Hands back an empty message, since no call here ever fails. The pointer may be null, and the
  // query itself is recorded too.
  HRESULT GetLastError(std::string* error) override {
    if (error) error->clear();
    return Note("GetLastError");
  }

 private:
  // Every override ends here, so each call adds exactly one name and reports S_OK. Code under test
  // therefore runs its success path only; failure handling needs another double.
  HRESULT Note(const char* method) {
    calls.emplace_back(method);
    return rendivex::S_OK;
  }
};

}  // namespace tsy::testing
