#include "editor/canvas_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "ui/system_colors.h"

namespace quarvel {

CanvasView::CanvasView(QWidget* parent) : QAbstractScrollArea(parent) {
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setFrameShape(QFrame::NoFrame);
}

void CanvasView::bitmapChanged() {
  updateScrollBars();
  viewport()->update();
}

void CanvasView::setScale(double scale, QPointF anchor) {
  if (scale == scale_) return;
  // The picture point under the anchor, in canvas pixels.
  const double px = (anchor.x() - offsetHorz()) / scale_;
  const double py = (anchor.y() - offsetVert()) / scale_;
  scale_ = scale;
  updateScrollBars();
  horizontalScrollBar()->setValue(static_cast<int>(std::lround(px * scale_ - anchor.x())));
  verticalScrollBar()->setValue(static_cast<int>(std::lround(py * scale_ - anchor.y())));
  viewport()->update();
}

int CanvasView::deviceRatio() const { return std::max(1, static_cast<int>(std::lround(devicePixelRatioF()))); }

QPointF CanvasView::centre() const { return QRectF(viewport()->rect()).center(); }

int CanvasView::zoomStepsFor(int delta) {
  constexpr int kNotch = 120;
  // A turn the other way drops what was left of the last one.
  if ((delta > 0) != (zoomTurn_ > 0)) zoomTurn_ = 0;
  zoomTurn_ += delta;
  const int steps = zoomTurn_ / kNotch;
  zoomTurn_ -= steps * kNotch;
  return steps;
}

double CanvasView::offsetHorz() const { return -horizontalScrollBar()->value(); }
double CanvasView::offsetVert() const { return -verticalScrollBar()->value(); }

void CanvasView::scrollBy(int dx, int dy) {
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx);
  verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
}

QSize CanvasView::pictureSize() const {
  const double ratio = bitmap_.devicePixelRatio();
  return {static_cast<int>(bitmap_.width() / ratio), static_cast<int>(bitmap_.height() / ratio)};
}

void CanvasView::updateScrollBars() {
  const QSize picture = pictureSize();
  const int width = static_cast<int>(std::lround(picture.width() * scale_));
  const int height = static_cast<int>(std::lround(picture.height() * scale_));
  const QSize area = viewport()->size();
  horizontalScrollBar()->setRange(0, std::max(0, width - area.width()));
  horizontalScrollBar()->setPageStep(area.width());
  horizontalScrollBar()->setSingleStep(std::max(1, static_cast<int>(scale_) * 8));
  verticalScrollBar()->setRange(0, std::max(0, height - area.height()));
  verticalScrollBar()->setPageStep(area.height());
  verticalScrollBar()->setSingleStep(std::max(1, static_cast<int>(scale_) * 8));
}

void CanvasView::paintEvent(QPaintEvent* event) {
  QPainter p(viewport());
  const QRect dirty = event->rect();
  // The area the picture does not cover shows the application workspace colour.
  p.fillRect(dirty, QColor::fromRgb(colorToPixel(clAppWorkSpace)));
  if (bitmap_.isNull()) return;
  // A picture made for another device pixel ratio (the window moved to another screen) is made
  // again for this one; it shows scaled until then.
  if (std::lround(bitmap_.devicePixelRatio()) != deviceRatio()) emit deviceRatioChanged();
  // Each canvas pixel becomes a scale x scale block: no smoothing.
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const QSize picture = pictureSize();
  const double ratio = bitmap_.devicePixelRatio();
  const QRectF target(offsetHorz(), offsetVert(), picture.width() * scale_, picture.height() * scale_);
  const QRectF visible = target.intersected(QRectF(dirty));
  if (visible.isEmpty()) return;
  // Only the visible source pixels are scaled.
  const double sx0 = std::floor((visible.left() - target.left()) / scale_);
  const double sy0 = std::floor((visible.top() - target.top()) / scale_);
  const double sx1 = std::min<double>(picture.width(), std::ceil((visible.right() - target.left()) / scale_));
  const double sy1 = std::min<double>(picture.height(), std::ceil((visible.bottom() - target.top()) / scale_));
  const QRectF dest(target.left() + sx0 * scale_, target.top() + sy0 * scale_, (sx1 - sx0) * scale_,
                    (sy1 - sy0) * scale_);
  // The source in the picture's own pixels, ratio of them per canvas pixel.
  p.drawImage(dest, bitmap_, QRectF(sx0 * ratio, sy0 * ratio, (sx1 - sx0) * ratio, (sy1 - sy0) * ratio));
}

void CanvasView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBars();
}

void CanvasView::scrollContentsBy(int, int) { viewport()->update(); }

void CanvasView::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  emit mousePressed(event->button(), event->modifiers(), pos.x(), pos.y());
  QAbstractScrollArea::mousePressEvent(event);
}

void CanvasView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  emit mouseMoved(event->modifiers(), pos.x(), pos.y());
}

void CanvasView::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click starts with a press, so the texture under the pointer is selected first.
  const QPoint pos = event->position().toPoint();
  emit mousePressed(event->button(), event->modifiers(), pos.x(), pos.y());
  emit doubleClicked();
}

void CanvasView::leaveEvent(QEvent* event) {
  emit mouseLeft();
  QAbstractScrollArea::leaveEvent(event);
}

void CanvasView::wheelEvent(QWheelEvent* event) {
  emit wheelTurned(event->modifiers(), event->angleDelta().y(), event->position().toPoint());
  event->accept();
}

}  // namespace quarvel
