#include "authoring/wizards/placeholder_picture.h"

#include <algorithm>
#include <filesystem>

#include "platform/base/paths.h"
#include "platform/base/trace.h"
#include "platform/ppt/constants.h"

namespace authoring::wizards {

namespace fs = std::filesystem;

plx::Status PutPlaceholderPicture(ppt::Slide& slide, const std::vector<PlaceholderLine>& lines) {
  ppt::ShapePtr box;
  plx::Status status;
  try {
    // The whole slide, whatever its size; the text as large as on a 720 x 540 one.
    const double width = slide.Width(), height = slide.Height();
    const double scale = std::min(width / 720, height / 540);
    std::vector<PlaceholderLine> scaled = lines;
    if (scale > 0)
      for (PlaceholderLine& line : scaled) line.size *= scale;
    box = slide.Shapes().AddShape(ppt::msoShapeRoundedRectangle, 0, 0, width, height);
    WritePlaceholderText(*box, scaled);
    // A folder of our own: nothing another user or run placed can stand in
    // for the picture, and the folder goes with everything in it.
    const plx::TempDir folder("placeholder");
    const fs::path picture = folder.path() / (plx::SafeFileName(box->Name()) + ".png");
    slide.Export(picture, "PNG");
    ppt::FillFormat& fill = slide.Background();
    fill.UserPicture(picture);  // raises, leaving the fill alone, when there is no picture
    fill.Visible = true;
    fill.Transparency = 0;
    slide.FollowMasterBackground = false;
    slide.DisplayMasterShapes = false;
  } catch (const std::exception& e) {
    status = plx::Failure{"the placeholder picture was not made: " + std::string(e.what())};
    plx::Trace("PutPlaceholderPicture: " + status.Reason());
  }
  try {
    if (box) box->Delete();
  } catch (const std::exception& e) {
    plx::Trace("PutPlaceholderPicture: the box was not deleted: " + std::string(e.what()));
  }
  return status;
}

}  // namespace authoring::wizards
