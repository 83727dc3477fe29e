#include "engine/sprites/pictures_ahead.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <future>
#include <memory>
#include <utility>
#include <vector>

#include "engine/sprites/sprite_model.h"
#include "platform/base/trace.h"
#include "platform/ppt/render.h"
#include "swfwriter/workers.h"

namespace tsy {

namespace {

// Parts made at once: each holds a decoded row and its halved part while it
// is made, so a deck of large photographs is not all in memory together.
constexpr std::size_t kAtOnce = 3;

using Made = std::shared_ptr<const ppt::ScaledPicture>;

struct Job {
  std::function<Made()> make;
  std::promise<Made> done;
};

// The jobs in slide order; each worker takes the next one not taken.
struct Jobs {
  std::deque<Job> list;
  std::atomic<std::size_t> next{0};
};

// Pictures, and placeholders holding one, as their sprite draws them: an
// upright copy over the writer's raster (a picture) or at 96 dpi (a
// placeholder). Turned, 3-D and grouped pictures are drawn another way:
// they are left to be made when drawn.
std::optional<PicturePixels> PictureRasterOf(ppt::Shape& shape, const ImageQualitySettings& q) {
  const int contained = shape.contained_type_raw();
  if (contained != ppt::msoPicture && contained != ppt::msoLinkedPicture) return std::nullopt;
  if (shape.Rotation() != 0 || ThreeDSide(shape)) return std::nullopt;
  const ShapeKind kind = ClassifyShape(shape);
  if (!kind.picture) return PicturePixels{};
  const PicturePixels raster = WriterRaster(ShapeVisualBox(shape, kind), q);
  if (raster.width <= 0) return std::nullopt;
  return raster;
}

// Forgets the parts offered and not taken when its holder goes, and traces
// how many were taken: a drawing made otherwise than foreseen makes its own
// copy, the same but later.
class Offers {
 public:
  explicit Offers(std::string what) : what_(std::move(what)) {}
  ~Offers() {
    if (pictures_.empty()) return;
    std::size_t left = 0;
    for (const ppt::PictureData& p : pictures_) left += ppt::DropOfferedParts(p);
    plx::Trace("Pictures made ahead for the " + what_ + ":", pictures_.size() - left, "of",
               pictures_.size(), "drawn");
  }
  void Add(const ppt::PictureData& p) { pictures_.push_back(p); }

 private:
  std::string what_;
  std::vector<ppt::PictureData> pictures_;
};

}  // namespace

std::shared_ptr<void> MakePartsAhead(const std::vector<ppt::WantedPart>& wanted,
                                     std::string what) {
  auto offers = std::make_shared<Offers>(std::move(what));
  auto jobs = std::make_shared<Jobs>();
  std::vector<std::pair<const void*, ppt::PartRequest>> seen;
  for (const ppt::WantedPart& want : wanted) {
    const std::pair<const void*, ppt::PartRequest> key{want.picture.pixels(), want.request};
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
    seen.push_back(key);
    auto make = ppt::PartMaker(want.picture, want.request);
    if (!make) continue;
    jobs->list.push_back({std::move(make), {}});
    ppt::OfferPart(want.picture, want.request, jobs->list.back().done.get_future().share());
    offers->Add(want.picture);
  }
  // Made in the order given, the first ones first, by a few workers at once.
  const std::size_t workers = std::min(kAtOnce, jobs->list.size());
  for (std::size_t w = 0; w < workers; ++w) {
    rendivex::RunOnWorker([jobs]() -> std::function<void()> {
      for (std::size_t k; (k = jobs->next++) < jobs->list.size();) {
        Job& job = jobs->list[k];
        try {
          job.done.set_value(job.make());
        } catch (...) {
          job.done.set_exception(std::current_exception());
        }
        job.make = nullptr;  // what it read from goes now
      }
      return [] {};
    });
  }
  return offers;
}

std::shared_ptr<void> PrepareSlidePictures(ppt::Presentation& presentation,
                                           const ImageQualitySettings& quality) {
  std::vector<ppt::WantedPart> wanted;
  const int count = presentation.Slides().Count();
  for (int i = 1; i <= count; ++i) {
    const ppt::SlidePtr slide = presentation.Slides()(i);
    if (!slide) continue;
    for (const ppt::ShapePtr& shape : slide->Shapes().list()) {
      // A shape that cannot be read so is drawn the usual way.
      try {
        if (const std::optional<PicturePixels> raster = PictureRasterOf(*shape, quality))
          for (ppt::WantedPart& w : ppt::PartsWanted({shape}, raster->width, raster->height))
            wanted.push_back(std::move(w));
      } catch (const std::exception&) {
      }
    }
  }
  return MakePartsAhead(wanted, "slides");
}

}  // namespace tsy
