#include "authoring/wizards/placeholder_picture.h"

#include <filesystem>

#include "platform/base/paths.h"
#include "platform/base/trace.h"
#include "platform/ppt/constants.h"
#include "platform/ppt/render.h"
#include "platform/ppt/text.h"

namespace authoring::wizards {

namespace fs = std::filesystem;

plx::Status PutPlaceholderPicture(ppt::Slide& slide, const std::vector<PlaceholderLine>& lines) {
  ppt::ShapePtr box;
  try {
    box = slide.Shapes().AddShape(ppt::msoShapeRoundedRectangle, 0, 0, 720, 540);
    box->TextFrame()->WordWrap = true;
    ppt::TextRange text = box->TextFrame()->TextRange();
    for (const PlaceholderLine& line : lines) {
      ppt::TextRange added = text.InsertAfter(line.text + "\r\n");
      added.ModifyFont([&](ppt::Font& f) {
        f.Bold = true;
        f.Size = line.size;
        if (line.colour) f.Color = ppt::ColorFormat{*line.colour};
      });
    }
  } catch (const std::exception& e) {
    plx::Trace("PutPlaceholderPicture: the box was not drawn: " + std::string(e.what()));
  }
  plx::Status status;
  try {
    // A folder of our own: nothing another user or run placed can stand in
    // for the picture, and the folder goes with everything in it.
    const plx::TempDir folder("placeholder");
    const fs::path picture =
        folder.path() / (plx::SafeFileName(box ? box->Name() : "") + "slide.png");
    slide.Export(picture, "PNG");
    std::optional<ppt::Image> image = ppt::LoadImageFile(picture);
    if (!image || image->empty()) {
      status = plx::Failure{"the placeholder picture of slide " +
                            std::to_string(slide.SlideIndex()) + " was not made"};
    } else {
      slide.FollowMasterBackground = false;
      slide.DisplayMasterShapes = false;
      ppt::FillFormat& fill = slide.Background();
      fill.Visible = true;
      fill.Transparency = 0;
      fill.Type = ppt::msoFillPicture;
      fill.picture = ppt::PictureData(std::move(*image));
    }
  } catch (const std::exception& e) {
    status = plx::Failure{"the placeholder picture was not made: " + std::string(e.what())};
  }
  if (!status) plx::Trace("PutPlaceholderPicture: " + status.Reason());
  try {
    if (box) box->Delete();
  } catch (const std::exception& e) {
    plx::Trace("PutPlaceholderPicture: the box was not deleted: " + std::string(e.what()));
  }
  return status;
}

}  // namespace authoring::wizards
