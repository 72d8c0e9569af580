#include "editor/canvas_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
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

void CanvasView::bitmapChanged(const QRect& area) {
  const QRectF shown(offsetHorz() + area.x() * scale_, offsetVert() + area.y() * scale_, area.width() * scale_,
                     area.height() * scale_);
  viewport()->update(shown.toAlignedRect());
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

void CanvasView::updateScrollBars() {
  const int width = static_cast<int>(std::lround(bitmap_.width() * scale_));
  const int height = static_cast<int>(std::lround(bitmap_.height() * scale_));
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
  // Each canvas pixel becomes a scale x scale block: no smoothing.
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const QRectF target(offsetHorz(), offsetVert(), bitmap_.width() * scale_, bitmap_.height() * scale_);
  const QRectF visible = target.intersected(QRectF(dirty));
  if (visible.isEmpty()) return;
  // Only the visible source pixels are scaled.
  const double sx0 = std::floor((visible.left() - target.left()) / scale_);
  const double sy0 = std::floor((visible.top() - target.top()) / scale_);
  const double sx1 = std::min<double>(bitmap_.width(), std::ceil((visible.right() - target.left()) / scale_));
  const double sy1 = std::min<double>(bitmap_.height(), std::ceil((visible.bottom() - target.top()) / scale_));
  const QRectF source(sx0, sy0, sx1 - sx0, sy1 - sy0);
  const QRectF dest(target.left() + sx0 * scale_, target.top() + sy0 * scale_, source.width() * scale_,
                    source.height() * scale_);
  p.drawImage(dest, bitmap_, source);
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
