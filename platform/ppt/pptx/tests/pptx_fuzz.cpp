// Any bytes as a presentation file: the loader either fills the model or
// fails with a PackageError, within its limits.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ppt/pptx/pptx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto app = ppt::Application::Create();
  pptx::Limits limits;
  limits.max_part_size = 16 << 20;
  limits.max_total_size = 64 << 20;
  auto p = std::make_shared<ppt::Presentation>(app->ctx_ptr(), app.get());
  try {
    pptx::LoadPresentationBytes(*p, std::string(reinterpret_cast<const char*>(data), size), "fuzz.pptx", limits);
  } catch (const pptx::PackageError&) {
  }
  return 0;
}
