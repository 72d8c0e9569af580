#include "editor/icons.h"

#include <QPainter>
#include <QSvgRenderer>

// The pictures are compiled into the static GUI library; this reference keeps them linked.
static void initIconResources() { Q_INIT_RESOURCE(resources); }

namespace quarvel {

namespace {
void ensureResources() {
  static const bool initialised = (initIconResources(), true);
  (void)initialised;
}
}  // namespace

QIcon toolbarIcon(const char* name) {
  ensureResources();
  return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
}

std::vector<QIcon> treeImages() {
  std::vector<QIcon> images(13);
  images[2] = toolbarIcon("tree_document");
  images[3] = toolbarIcon("tree_stack");
  images[4] = toolbarIcon("tree_texture");
  images[6] = toolbarIcon("tree_position");
  images[7] = toolbarIcon("tree_size");
  images[9] = toolbarIcon("tree_flags");
  return images;
}

QIcon appIcon() { return toolbarIcon("quarvel"); }

QImage applicationPicture() {
  ensureResources();
  constexpr int kSize = 64;
  QImage drawn(kSize, kSize, QImage::Format_ARGB32);
  drawn.fill(Qt::transparent);
  {
    QPainter painter(&drawn);
    QSvgRenderer(QStringLiteral(":/icons/quarvel.svg")).render(&painter, QRectF(0, 0, kSize, kSize));
  }
  // A keyed colour cannot be half transparent: mostly covered pixels become the icon's colour,
  // the others the key.
  QImage picture(kSize, kSize, QImage::Format_RGB888);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const QRgb p = drawn.pixel(x, y);
      picture.setPixel(x, y, qAlpha(p) >= 128 ? qRgb(qRed(p), qGreen(p), qBlue(p)) : kPictureTransparent);
    }
  return picture;
}

}  // namespace quarvel
