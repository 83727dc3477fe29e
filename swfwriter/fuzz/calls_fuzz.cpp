// Drives ConversionModule with call sequences read from the input: every call
// must return S_OK or S_FALSE, never crash or hang, and every movie a close
// writes (also one written without its timeline audio, reported as S_FALSE)
// must read back whole: its length that of its header, its tags and the tags
// of its sprites complete, an End tag last.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/base/paths.h"
#include "swfwriter/conversion_module.h"
#include "tests/swf/swf_reader.h"

namespace {

using namespace rendivex;

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  int32_t Int() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
    return static_cast<int32_t>(v);
  }
  // Mostly small values, now and then a raw one.
  int Small(int range, int offset = 0) {
    const uint8_t kind = Byte();
    if (kind == 0xFF) return Int();
    return static_cast<int>(Byte() % range) + offset;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

const char* const kNames[] = {"A", "B", "my box", "", "frame", "x\"y\\z", "\xC3\xA9t\xC3\xA9"};
const char* const kScripts[] = {"stop();", "trace(\"x\");", "if (", "playerStop();",
                                "gotoAndPlay(3);", ""};

std::string Name(Input& in) { return kNames[in.Byte() % std::size(kNames)]; }

// Closes the movie; a file the close wrote must read back whole.
HRESULT CloseAndCheck(ConversionModule& m, const std::filesystem::path& path) {
  std::filesystem::remove(path);
  const HRESULT hr = m.CloseSwf();
  if (!std::filesystem::exists(path)) return hr;
  try {
    for (const swftest::Tag& t : swftest::ParseFile(path).tags) {
      if (t.code == swftest::kDefineSprite) swftest::SpriteChildren(t);
    }
  } catch (const std::exception&) {
    std::abort();
  }
  return hr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path dir = plx::MakeTempDir("calls-fuzz");
  const std::string path = (dir / "movie.swf").string();
  Input in(data, size);
  ConversionModule m;
  m.OpenSwf(path, 2000 + in.Small(8000), 2000 + in.Small(8000), 12, in.Byte() & 1);
  for (int calls = 0; in.More() && calls < 200; ++calls) {
    HRESULT hr = S_OK;
    switch (in.Byte() % 9) {
      case 0:
        hr = m.BeginSprite(Name(in), in.Small(4000), in.Small(4000), in.Small(400), in.Small(400),
                           in.Small(20), in.Small(360, -180));
        break;
      case 1: hr = m.EndSprite(); break;
      case 2:
        hr = m.Animate(Name(in), in.Small(11), in.Small(600, -100), in.Small(600, -100),
                       in.Small(120, -10), in.Small(60, -5), in.Byte() & 1);
        break;
      case 3:
        hr = m.AddEffect(Name(in), in.Small(15, -7), in.Small(8), in.Small(60, -5),
                         in.Small(30, -2), in.Small(4000), in.Small(4000));
        break;
      case 4: hr = m.AddTimelineScript(in.Small(100, -5), kScripts[in.Byte() % std::size(kScripts)]); break;
      case 5:
        if (m.Builder().IsOpen()) {
          try {
            m.Builder().PlaceInOpenSprite(Name(in), in.Small(50),
                                          {in.Small(4000), in.Small(4000), in.Small(10),
                                           in.Byte() / 64.0});
          } catch (const ConversionException&) {
          }
        }
        break;
      case 6: hr = CloseAndCheck(m, path); break;
      case 7: hr = m.OpenSwf(path, in.Small(9000, -10), in.Small(9000, -10), in.Small(60, -1), 1); break;
      case 8: hr = m.SetTimelineAudio(in.Small(20, -3), "/nonexistent.mp3", in.Byte() & 1); break;
    }
    if (hr != S_OK && hr != S_FALSE) std::abort();
  }
  CloseAndCheck(m, path);
  return 0;
}
