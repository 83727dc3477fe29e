/*
 * Decodes the library's BMP bytes with Qt and keys out the ground colour for icons.
 */
#include "localres/qt/picture.h"

#include <QBitmap>
#include <QPixmap>

namespace localres {

QImage ToImage(const Picture& picture) {
  return QImage::fromData(reinterpret_cast<const uchar*>(picture.bmp.data()),
                          static_cast<int>(picture.bmp.size()), "BMP");
}

QIcon PictureIcon(IResourceClass* resources, std::int16_t id) {
  if (resources == nullptr) return {};
  std::int16_t type = 0;
  const std::shared_ptr<const Picture> picture = resources->GetTessalyPicture(id, type);
  if (!picture) return {};
  const QImage image = ToImage(*picture);
  if (image.isNull()) return {};
  QPixmap pixmap = QPixmap::fromImage(image);
  // MaskInColor makes matching pixels transparent, including those inside the drawing, so a hole
  // painted in the ground colour shows through.
  pixmap.setMask(pixmap.createMaskFromColor(image.pixelColor(0, 0), Qt::MaskInColor));
  return QIcon(pixmap);
}

}  // namespace localres
