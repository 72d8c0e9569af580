#include "ui/icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <map>
#include <memory>
#include <utility>

// The pictures are compiled into the static GUI library; this reference keeps them linked.
static void initIconResources() { Q_INIT_RESOURCE(resources); }

namespace quarvel {

namespace {
void ensureResources() {
  static const bool initialised = (initIconResources(), true);
  (void)initialised;
}
}  // namespace

namespace {
// Draws an SVG picture when a size of it is first asked for, reading the file then and only
// once; Qt's own SVG icons read the file when made and again to draw it, which start-up pays for
// every picture of the window, shown or not.
class SvgIconEngine : public QIconEngine {
 public:
  explicit SvgIconEngine(QString path) : path_(std::move(path)) {}

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    const QString key = QStringLiteral("%1x%2/%3").arg(size.width()).arg(size.height()).arg(int(mode));
    if (const auto found = pixmaps_.find(key); found != pixmaps_.end()) return found->second;
    if (!renderer_) renderer_ = std::make_unique<QSvgRenderer>(path_);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      renderer_->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    QPixmap drawn = QPixmap::fromImage(std::move(image));
    // Disabled and selected looks come from the style, as for any icon made from a picture.
    if (mode != QIcon::Normal) {
      QStyleOption option;
      option.palette = QGuiApplication::palette();
      drawn = QApplication::style()->generatedIconPixmap(mode, drawn, &option);
    }
    return pixmaps_.emplace(key, drawn).first->second;
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, pixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state));
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
  QIconEngine* clone() const override { return new SvgIconEngine(path_); }
  QString key() const override { return QStringLiteral("QuarvelSvgIcon"); }

 private:
  QString path_;
  std::unique_ptr<QSvgRenderer> renderer_;
  std::map<QString, QPixmap> pixmaps_;
};
}  // namespace

QIcon toolbarIcon(const char* name) {
  ensureResources();
  return QIcon(new SvgIconEngine(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name))));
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
