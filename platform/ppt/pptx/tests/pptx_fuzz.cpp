// Any bytes as a presentation file: the loader either fills the model or
// fails with a PackageError, within its limits. Every picture is then asked
// for, so the deferred decoding runs on the same bytes, and every shape's
// outline is traced for its extent, so the preset geometry runs on the
// file's adjustments; charts and the drawings frames carry are drawn.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/ppt/pptx/pptx.h"
#include "platform/ppt/render.h"

namespace {

void Touch(ppt::SlideBase& page) {
  std::function<void(ppt::Shapes&)> walk = [&](ppt::Shapes& shapes) {
    for (auto& s : shapes.list()) {
      ppt::ShapeExtent(*s);
      s->picture_raw();
      s->fill_raw().picture.image();
      // What chart, diagram, object and media frames show, drawn small.
      if (s->chart_raw() || s->drawing_raw()) ppt::RenderShapes({s}, 64, 48);
      if (s->type_raw() == ppt::msoGroup) walk(s->GroupItems());
    }
  };
  page.Background().picture.image();
  walk(page.Shapes());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto app = ppt::Application::Create();
  pptx::Limits limits;
  limits.max_part_size = 16 << 20;
  limits.max_total_size = 64 << 20;
  auto p = std::make_shared<ppt::Presentation>(app->ctx_ptr(), app.get());
  try {
    pptx::LoadPresentationBytes(*p, std::string(reinterpret_cast<const char*>(data), size), "fuzz.pptx", limits);
  } catch (const pptx::PackageError&) {
    return 0;
  }
  for (int d = 1; d <= p->DesignCount(); ++d) Touch(*p->Designs(d)->SlideMaster());
  for (auto& slide : p->Slides().list()) {
    Touch(*slide);
    Touch(*slide->NotesPage());
  }
  return 0;
}
