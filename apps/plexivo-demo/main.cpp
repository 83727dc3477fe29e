// plexivo-demo <samples-folder> <output-folder>
// Writes a sample slide movie (nested sprites, property animations, timeline
// scripts, lines and text) into the output folder and prints its path.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/com/com.h"
#include "swfwriter/conversion_module.h"

namespace {

using rendivex::IConversionModule;
using rendivex::S_OK;

// A 720 x 540 point slide at 16 twips per point, as the engine writes it.
constexpr int kWidth = 720 * 16, kHeight = 540 * 16;
constexpr int kFrameRate = 24;

bool Check(IConversionModule& m, rendivex::HRESULT hr, const char* what) {
  if (hr == S_OK) return true;
  std::string error;
  m.GetLastError(&error);
  std::fprintf(stderr, "plexivo-demo: %s: %s\n", what, error.c_str());
  return false;
}

// A square outline of side s twips drawn with four lines around (0, 0).
void AddSquare(IConversionModule& m, const std::string& name, int s, int color, int depth) {
  const int h = s / 2;
  const int corners[5][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}, {-h, -h}};
  for (int i = 0; i < 4; ++i) {
    Check(m,
          m.AddLine(name + std::to_string(i), corners[i][0], corners[i][1], corners[i + 1][0],
                    corners[i + 1][1], depth + i, color, 60, 0, 0, -1, -1),
          "AddLine");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: plexivo-demo <samples-folder> <output-folder>\n");
    return 2;
  }
  const std::filesystem::path out(argv[2]);
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  const std::string movie = (std::filesystem::absolute(out, ec) / "demo.swf").string();

  std::shared_ptr<IConversionModule> m;
  if (plx::FAILED(plx::CreateObject(rendivex::registration::kVersionIndependentProgId, m))) {
    m = rendivex::CreateConversionModule();
  }
  if (!Check(*m, m->OpenSwf(movie, kWidth, kHeight, kFrameRate, 1), "OpenSwf")) return 1;

  // The title fades in over the first 24 frames.
  m->BeginSprite("Title", 40 * 16, 60 * 16, 640 * 16, 60 * 16, 10, 0);
  Check(*m,
        m->AddText("TitleText", "Tessaly Plexivo", "DejaVu Sans", 0, 0, 1, 30, 60, 140, 255, 36,
                   -1, 0, 0),
        "AddText");
  m->EndSprite();
  m->Animate("Title", rendivex::kPropAlpha, 0, 255, 0, 24, 0);

  // A group of nested sprites that turns once over three seconds.
  m->BeginSprite("Group", 360 * 16, 300 * 16, 200 * 16, 200 * 16, 20, 0);
  m->BeginSprite("OuterSquare", 0, 0, 0, 0, 1, 0);
  AddSquare(*m, "Outer", 160 * 16, 0x00B05020, 1);
  m->EndSprite();
  m->BeginSprite("InnerSquare", 0, 0, 0, 0, 2, 45);
  AddSquare(*m, "Inner", 100 * 16, 0x002080E0, 1);
  m->EndSprite();
  m->EndSprite();
  m->Animate("Group", rendivex::kPropRotation, 0, 360, 12, 72, 1);
  m->Animate("Group", rendivex::kPropScaleX, 128, 255, 12, 24, 0);
  m->Animate("Group", rendivex::kPropScaleY, 128, 255, 12, 24, 0);

  // An arrow that crosses the slide below the group.
  m->BeginSprite("Arrow", 40 * 16, 480 * 16, 120 * 16, 20 * 16, 30, 0);
  Check(*m, m->AddLine("ArrowLine", 0, 0, 100 * 16, 0, 1, 0x00303030, 60, 0, 2, -1, 1),
        "AddLine");
  m->EndSprite();
  m->Animate("Arrow", rendivex::kPropX, 40 * 16, 560 * 16, 24, 48, 0);
  m->Animate("Arrow", rendivex::kPropRed, 0, 255, 24, 48, 0);

  // Scripts: a trace at the start, the "finish" event at the end.
  m->AddTimelineScript(0, "trace(\"demo: start\");");
  m->AddTimelineScript(84, "trace(\"demo: end\"); fscommand(\"finish\", \"\");");

  if (!Check(*m, m->CloseSwf(), "CloseSwf")) return 1;
  std::printf("%s\n", movie.c_str());
  return 0;
}
