// The scrolling image view of the main window: shows its bitmap scaled by an integer factor
// without smoothing, with scroll bars when the picture is larger than the view, and reports
// the mouse in its client coordinates.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>

namespace quarvel {

class CanvasView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit CanvasView(QWidget* parent = nullptr);

  // The display bitmap (0xAARRGGBB pixels), devicePixelRatio() of its pixels per canvas pixel
  // each way. Changing it repaints the view.
  QImage& bitmap() { return bitmap_; }
  // Call after changing the bitmap: the scroll range follows and the view repaints.
  void bitmapChanged();

  // The bitmap's size in canvas pixels.
  QSize pictureSize() const;
  // The screen's device pixel ratio as a whole number (at least 1): the ratio the bitmap is best
  // made for.
  int deviceRatio() const;

  double scale() const { return scale_; }
  // Changes the scale so that the picture point at anchor (client coordinates) stays there, as
  // far as the scroll range allows.
  void setScale(double scale, QPointF anchor = {});
  // The centre of the client area, the anchor for zooming without a pointer.
  QPointF centre() const;

  // Where the picture's top-left corner lies in client coordinates (0 or negative).
  double offsetHorz() const;
  double offsetVert() const;

  // Scrolls by screen pixels of the scaled picture, clamped to the scroll range.
  void scrollBy(int dx, int dy);

  // Whole zoom steps in a wheel turn of delta (120 a notch; positive: away from the user, in).
  // Smaller turns, as touchpads send, add up until they make a step.
  int zoomStepsFor(int delta);

 signals:
  void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
  void mouseMoved(Qt::KeyboardModifiers modifiers, int x, int y);
  void mouseLeft();
  void doubleClicked();
  void wheelTurned(Qt::KeyboardModifiers modifiers, int delta, QPoint position);
  // The view is on a screen whose device pixel ratio the bitmap was not made for.
  void deviceRatioChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void updateScrollBars();

  QImage bitmap_;
  double scale_ = 1.0;
  int zoomTurn_ = 0;  // wheel delta not yet used for a zoom step
};

}  // namespace quarvel
