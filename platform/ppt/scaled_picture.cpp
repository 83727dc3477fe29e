#include "platform/ppt/scaled_picture.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <functional>

#include "platform/ppt/render.h"

namespace ppt {

namespace {

// Copies kept per picture: the sizes a publish draws a picture at (its
// sprite, its slide's thumbnail) are few; past that the oldest goes.
constexpr std::size_t kMaxScaledCopies = 4;

const cairo_user_data_key_t kKeepAlive{};

// A surface over the kept copy's pixels, holding the copy while it lives.
cairo_surface_t* SurfaceOver(const std::shared_ptr<const ScaledPicture>& part) {
  auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(part->argb.data()));
  cairo_surface_t* surf = cairo_image_surface_create_for_data(
      data, CAIRO_FORMAT_ARGB32, part->width, part->height, part->width * 4);
  cairo_surface_set_user_data(
      surf, &kKeepAlive, new std::shared_ptr<const ScaledPicture>(part),
      [](void* p) { delete static_cast<std::shared_ptr<const ScaledPicture>*>(p); });
  return surf;
}

std::uint32_t Premultiplied(const std::uint8_t* p) {
  const std::uint32_t a = p[3];
  if (a == 255)
    return 0xFF000000u | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
  return (a << 24) | ((p[0] * a / 255) << 16) | ((p[1] * a / 255) << 8) | (p[2] * a / 255);
}

// Sums of premultiplied channels over the step x step blocks of one row of
// ow blocks, made source row by source row: each row is added into sums per
// source column (for opaque rows, the usual ones, a plain widening add of
// every byte), which are added up per block when the block's rows are in.
class BlockSums {
 public:
  // step is a power of two.
  BlockSums(int ow, int step)
      : ow_(ow), step_(step), shift_(2 * std::countr_zero(unsigned(step))),
        columns_(std::size_t(ow) * step * 4) {}

  // Adds one source row: ow x step pixels from p, RGBA.
  void Add(const std::uint8_t* p) {
    std::uint32_t* c = columns_.data();
    const std::size_t n = columns_.size();
    // Every alpha 255: the pixels' bytes all set in the alpha place.
    std::uint32_t all = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; i += 4) {
      std::uint32_t pixel;
      std::memcpy(&pixel, p + i, 4);
      all &= pixel;
    }
    std::uint8_t alpha[4];
    std::memcpy(alpha, &all, 4);
    if (alpha[3] == 255) {
      for (std::size_t i = 0; i < n; ++i) c[i] += p[i];
      return;
    }
    for (std::size_t i = 0; i < n; i += 4) {
      const std::uint32_t a = p[i + 3];
      c[i] += p[i] * a / 255, c[i + 1] += p[i + 1] * a / 255, c[i + 2] += p[i + 2] * a / 255;
      c[i + 3] += a;
    }
  }

  // The blocks' means as one row of premultiplied ARGB32; the sums start
  // again for the next row of blocks.
  void Write(std::uint32_t* out) {
    // The rounded mean over step x step pixels.
    const std::uint32_t half = (1u << shift_) / 2;
    const auto mean = [&](std::uint32_t v) { return (v + half) >> shift_; };
    const std::uint32_t* c = columns_.data();
    for (int ox = 0; ox < ow_; ++ox) {
      std::uint32_t sum[4] = {0, 0, 0, 0};
      for (int dx = 0; dx < step_; ++dx, c += 4)
        for (int k = 0; k < 4; ++k) sum[k] += c[k];
      out[ox] = (mean(sum[3]) << 24) | (mean(sum[0]) << 16) | (mean(sum[1]) << 8) | mean(sum[2]);
    }
    std::fill(columns_.begin(), columns_.end(), 0);
  }

 private:
  int ow_, step_, shift_;
  std::vector<std::uint32_t> columns_;
};

cairo_surface_t* NewSurface(int width, int height, unsigned char** data, int* stride) {
  cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_surface_flush(surf);
  *data = cairo_image_surface_get_data(surf);
  *stride = cairo_image_surface_get_stride(surf);
  return surf;
}

std::uint32_t* SurfaceRow(unsigned char* data, int stride, int y) {
  return reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
}

// The part of the image as a premultiplied surface, halved (each pixel the
// mean of a 2 x 2 block) `halvings` times: a box filter is what the good
// filter applies to so large a reduction, at a fraction of its cost.
cairo_surface_t* PartSurface(const Image& img, int x0, int y0, int x1, int y1, int halvings) {
  int w = x1 - x0, h = y1 - y0;
  const int step = 1 << halvings;
  const int ow = std::max(1, w / step), oh = std::max(1, h / step);
  unsigned char* data = nullptr;
  int stride = 0;
  cairo_surface_t* surf = NewSurface(halvings ? ow : w, halvings ? oh : h, &data, &stride);
  const auto source = [&](int x, int y) {
    return &img.rgba[(static_cast<std::size_t>(y0 + y) * img.width + x0 + x) * 4];
  };
  if (halvings == 0) {
    for (int y = 0; y < h; ++y) {
      std::uint32_t* out = SurfaceRow(data, stride, y);
      const std::uint8_t* p = source(0, y);
      for (int x = 0; x < w; ++x, p += 4) out[x] = Premultiplied(p);
    }
  } else {
    BlockSums sums(ow, step);
    for (int oy = 0; oy < oh; ++oy) {
      for (int dy = 0; dy < step; ++dy) sums.Add(source(0, oy * step + dy));
      sums.Write(SurfaceRow(data, stride, oy));
    }
  }
  cairo_surface_mark_dirty(surf);
  return surf;
}

// The same halved part made from a picture's rows as rows hands them on,
// without its whole image; nullptr when the rows cannot all be given.
cairo_surface_t* PartSurfaceFromRows(const std::function<bool(const PictureData::RowSink&)>& rows,
                                     const PartRequest& r, int halvings) {
  const int step = 1 << halvings;
  const int ow = std::max(1, (r.x1 - r.x0) / step), oh = std::max(1, (r.y1 - r.y0) / step);
  unsigned char* data = nullptr;
  int stride = 0;
  cairo_surface_t* surf = NewSurface(ow, oh, &data, &stride);
  BlockSums sums(ow, step);
  const bool whole = rows([&](int y, const std::uint8_t* rgba) {
    const int row = y - r.y0;
    if (row < 0 || row >= oh * step) return;
    sums.Add(rgba + std::size_t(r.x0) * 4);
    if (row % step == step - 1) sums.Write(SurfaceRow(data, stride, row / step));
  });
  if (!whole) {
    cairo_surface_destroy(surf);
    return nullptr;
  }
  cairo_surface_mark_dirty(surf);
  return surf;
}

// The request with its size within the part's own, as it is made and kept.
PartRequest Bounded(PartRequest r) {
  r.width = std::clamp(r.width, 1, r.x1 - r.x0);
  r.height = std::clamp(r.height, 1, r.y1 - r.y0);
  return r;
}

// How often the part is halved before the good filter takes it the rest of
// the way (less than half): while it stays at least the size wanted.
int HalvingsFor(const PartRequest& r) {
  int halvings = 0;
  while (halvings < 4 && ((r.x1 - r.x0) >> (halvings + 1)) >= r.width &&
         ((r.y1 - r.y0) >> (halvings + 1)) >= r.height)
    ++halvings;
  return halvings;
}

// The part surface scaled to the request's size with the good filter; the
// part surface is released.
std::shared_ptr<ScaledPicture> ScaledFrom(cairo_surface_t* part, const PartRequest& r) {
  auto made = std::make_shared<ScaledPicture>();
  *made = ScaledPicture{r.x0,    r.y0,     r.x1,
                        r.y1,    r.width,  r.height,
                        std::vector<std::uint32_t>(std::size_t(r.width) * r.height)};
  cairo_surface_t* out =
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(made->argb.data()),
                                          CAIRO_FORMAT_ARGB32, r.width, r.height, r.width * 4);
  cairo_t* cr = cairo_create(out);
  cairo_scale(cr, double(r.width) / cairo_image_surface_get_width(part),
              double(r.height) / cairo_image_surface_get_height(part));
  cairo_set_source_surface(cr, part, 0, 0);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_finish(out);
  cairo_surface_destroy(out);
  cairo_surface_destroy(part);
  return made;
}

// Whether the picture's pixels give their rows for a part of them (a
// picture not made yet, whose size is known and holds the part).
bool PartFromRows(const PictureData::Pixels& pixels, const PartRequest& r, int halvings) {
  return halvings > 0 && r.x1 <= pixels.width && r.y1 <= pixels.height;
}

// The kept copy ScaledPart would draw r from, if any: the smallest that is large enough.
std::shared_ptr<const ScaledPicture> KeptCopy(const PictureData::Pixels& pixels,
                                              const PartRequest& r) {
  std::shared_ptr<const ScaledPicture> best;
  for (const auto& s : pixels.scaled)
    if (s->x0 == r.x0 && s->y0 == r.y0 && s->x1 == r.x1 && s->y1 == r.y1 &&
        s->width >= r.width && s->height >= r.height &&
        (!best || s->width * s->height < best->width * best->height))
      best = s;
  return best;
}

// The part made ahead for exactly r, taken from the offers (nullptr when
// none was, or it could not be made).
std::shared_ptr<const ScaledPicture> TakeOffered(PictureData::Pixels& pixels,
                                                 const PartRequest& r) {
  const auto offer = std::find_if(pixels.offered.begin(), pixels.offered.end(),
                                  [&](const auto& o) { return o.first == r; });
  if (offer == pixels.offered.end()) return nullptr;
  std::shared_future<std::shared_ptr<const ScaledPicture>> made = std::move(offer->second);
  pixels.offered.erase(offer);
  try {
    return made.get();
  } catch (...) {
    return nullptr;  // made here instead
  }
}

}  // namespace

std::shared_ptr<const ScaledPicture> ScaledPart(const PictureData& picture, int x0, int y0, int x1,
                                                int y1, int width, int height) {
  PictureData::Pixels* pixels = picture.pixels();
  if (pixels == nullptr || x1 <= x0 || y1 <= y0) return nullptr;
  const PartRequest r = Bounded({x0, y0, x1, y1, width, height});
  if (std::shared_ptr<const ScaledPicture> kept = KeptCopy(*pixels, r)) return kept;

  std::shared_ptr<const ScaledPicture> made = TakeOffered(*pixels, r);
  if (!made) {
    const int halvings = HalvingsFor(r);
    // A picture not yet made is halved from its rows as they are decoded:
    // its whole image is never held.
    cairo_surface_t* part =
        PartFromRows(*pixels, r, halvings)
            ? PartSurfaceFromRows([&](const auto& row) { return picture.Rows(row); }, r, halvings)
            : nullptr;
    if (!part) {
      const Image& img = picture.image();
      if (img.empty() || x1 > img.width || y1 > img.height) return nullptr;
      part = PartSurface(img, x0, y0, x1, y1, halvings);
    }
    made = ScaledFrom(part, r);
  }
  if (pixels->scaled.size() >= kMaxScaledCopies) pixels->scaled.erase(pixels->scaled.begin());
  pixels->scaled.push_back(made);
  picture.Release();
  return made;
}

std::function<std::shared_ptr<const ScaledPicture>()> PartMaker(const PictureData& picture,
                                                                PartRequest r) {
  PictureData::Pixels* pixels = picture.pixels();
  if (pixels == nullptr || r.x1 <= r.x0 || r.y1 <= r.y0 || !pixels->detachedRows ||
      pixels->image)
    return {};
  r = Bounded(r);
  const int halvings = HalvingsFor(r);
  if (!PartFromRows(*pixels, r, halvings) || KeptCopy(*pixels, r)) return {};
  std::function<bool(const PictureData::RowSink&)> rows = pixels->detachedRows();
  if (!rows) return {};
  return [rows = std::move(rows), r, halvings]() -> std::shared_ptr<const ScaledPicture> {
    cairo_surface_t* part = PartSurfaceFromRows(rows, r, halvings);
    return part ? ScaledFrom(part, r) : nullptr;
  };
}

void OfferPart(const PictureData& picture, const PartRequest& r,
               std::shared_future<std::shared_ptr<const ScaledPicture>> made) {
  if (PictureData::Pixels* pixels = picture.pixels())
    pixels->offered.emplace_back(Bounded(r), std::move(made));
}

std::size_t DropOfferedParts(const PictureData& picture) {
  PictureData::Pixels* pixels = picture.pixels();
  if (pixels == nullptr) return 0;
  const std::size_t dropped = pixels->offered.size();
  pixels->offered.clear();
  return dropped;
}

void SetScaledSource(cairo_t* cr, const std::shared_ptr<const ScaledPicture>& part) {
  cairo_surface_t* surf = SurfaceOver(part);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surf);
  cairo_surface_destroy(surf);
  // User space (the picture's pixels) to the copy's pixels.
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, double(part->width) / (part->x1 - part->x0),
                          double(part->height) / (part->y1 - part->y0));
  cairo_matrix_translate(&m, -part->x0, -part->y0);
  cairo_pattern_set_matrix(pattern, &m);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  cairo_set_source(cr, pattern);
  cairo_pattern_destroy(pattern);
}

}  // namespace ppt
