// ResourceClass inside the replaceable library: the string table and the
// bitmaps the build drew (bitmap_table.h).
#include <cstdint>

#include "localres/bitmap_table.h"
#include "localres/resource_class.h"
#include "platform/com/com.h"
#include "platform/com/inproc.h"

namespace localres {
namespace {

struct StringEntry {
  std::int16_t id;
  const char* text;
};

// The menu's texts. A translated build compiles another table in its place
// (LOCALRES_STRINGS names the file).
#ifndef LOCALRES_STRINGS
#define LOCALRES_STRINGS "localres/strings.inc"
#endif
constexpr StringEntry kStrings[] = {
#include LOCALRES_STRINGS
};

void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t GetLe(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// The bitmap resource (info header, palette, bits) as a BMP file.
std::shared_ptr<const Picture> MakePicture(const BitmapResource& res) {
  constexpr std::uint32_t kFileHeader = 14;
  const auto* dib = res.dib;
  const std::uint32_t infoSize = GetLe(dib, 4);
  const int width = static_cast<int>(GetLe(dib + 4, 4));
  const int height = static_cast<int>(GetLe(dib + 8, 4));
  const int bits = static_cast<int>(GetLe(dib + 14, 2));
  std::uint32_t colours = GetLe(dib + 32, 4);
  if (bits <= 8 && colours == 0) colours = 1u << bits;
  const std::uint32_t bitsOffset = kFileHeader + infoSize + 4 * colours;

  auto picture = std::make_shared<Picture>();
  picture->width = width;
  picture->height = height < 0 ? -height : height;
  picture->bitsPerPixel = bits;
  std::string& bmp = picture->bmp;
  bmp.reserve(kFileHeader + res.size);
  bmp += "BM";
  PutLe(bmp, kFileHeader + static_cast<std::uint32_t>(res.size), 4);
  PutLe(bmp, 0, 4);
  PutLe(bmp, bitsOffset, 4);
  bmp.append(reinterpret_cast<const char*>(dib), res.size);
  return picture;
}

class ResourceClass final : public plx::ComObject, public IResourceClass {
 public:
  std::string GetTessalyString(std::int16_t& StringID) override {
    for (const StringEntry& e : kStrings) {
      if (e.id == StringID) return e.text;
    }
    return {};
  }

  std::shared_ptr<const Picture> GetTessalyPicture(std::int16_t& PicId,
                                                   std::int16_t& /*PicType*/) override {
    for (const BitmapResource& b : kBitmapTable) {
      if (b.id == PicId) return MakePicture(b);
    }
    return nullptr;
  }
};

}  // namespace
}  // namespace localres

// The library's one entry point: the programs load it by file and create its
// class here (platform/com/inproc.h).
extern "C" __attribute__((visibility("default"))) plx::HRESULT DllGetClassObject(
    const char* classId, std::shared_ptr<plx::ComObject>* object) {
  if (classId == nullptr || object == nullptr) return plx::E_POINTER;
  if (plx::NormalizeClassId(classId) != localres::kClassId) return plx::REGDB_E_CLASSNOTREG;
  *object = std::make_shared<localres::ResourceClass>();
  return plx::S_OK;
}
