/*
 * Turns mouse and key events on the canvas view into texture drags and nudges, through one event
 * filter on the view and on its viewport. A left press marks Pressed, and moving far enough starts
 * a drag on the selected texture at the handle the press hit. The document is copied into a
 * preview that each move updates and hands to the host. A release finishes the drag in one host
 * call, while Escape, a double click, a lost release or a vanished texture cancel it. Arrow keys
 * nudge the selection while nothing is pressed.
 */
#include "editor/texture_drag.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <cmath>
#include <memory>

#include "editor/canvas_view.h"
#include "jam/texture_layout.h"

namespace quarvel {

TextureDrag::TextureDrag(CanvasView& view, TextureDragHost& host, QObject* parent)
    : QObject(parent), view_(view), host_(host) {
  // The viewport gets the mouse events, the view the keys and shortcut overrides; eventFilter
  // tells them apart by watched.
  view_.installEventFilter(this);
  view_.viewport()->installEventFilter(this);
}

QString TextureDrag::stateText(const TextureRect& r) {
  return QStringLiteral("Left %1, top %2, width %3, height %4").arg(r.left).arg(r.top).arg(r.width).arg(r.height);
}

// Example: scale 2, horizontal offset 10, position x 30 gives canvas x 10.0.
QPointF TextureDrag::canvasPoint(QPointF position) const {
  const double scale = view_.scale();
  return {(position.x() - view_.offsetHorz()) / scale, (position.y() - view_.offsetVert()) / scale};
}

bool TextureDrag::validTexture(const THWJAM* jam, int index) const {
  return jam && jam->Canvas && index >= 0 && index < static_cast<int>(jam->Headers.size());
}

// With no texture under the pixel, the selection is tried, so handles in the grab margin just
// outside the selected texture are still found.
int TextureDrag::targetAt(QPointF canvas) const {
  const THWJAM* jam = host_.dragDocument();
  if (!jam) return -1;
  const int hit = textureAt(*jam, static_cast<int>(std::floor(canvas.x())), static_cast<int>(std::floor(canvas.y())));
  const int index = hit >= 0 ? hit : host_.dragSelection();
  return validTexture(jam, index) ? index : -1;
}

void TextureDrag::setCursorFor(unsigned handle) {
  QWidget* viewport = view_.viewport();
  const bool horizontal = handle & (kGrabLeft | kGrabRight), vertical = handle & (kGrabTop | kGrabBottom);
  if (handle & kGrabMove)
    viewport->setCursor(Qt::SizeAllCursor);
  else if (horizontal && vertical)
    viewport->setCursor(((handle & kGrabLeft) != 0) == ((handle & kGrabTop) != 0) ? Qt::SizeFDiagCursor
                                                                                   : Qt::SizeBDiagCursor);
  else if (horizontal)
    viewport->setCursor(Qt::SizeHorCursor);
  else if (vertical)
    viewport->setCursor(Qt::SizeVerCursor);
  else
    viewport->unsetCursor();
}

void TextureDrag::hover(QPointF position) {
  const QPointF c = canvasPoint(position);
  const int index = targetAt(c);
  const THWJAM* jam = host_.dragDocument();
  setCursorFor(index < 0 ? kGrabNothing
                         : handleAt(textureRect(jam->Headers[index]), c.x(), c.y(), kGrabMargin / view_.scale()));
}

bool TextureDrag::startDrag(QPointF position) {
  const THWJAM* jam = host_.dragDocument();
  // The press has selected what it selects by now; the drag takes that texture.
  const int index = host_.dragSelection();
  // The press has already selected, so the selection, not the pixel under the pointer, is the
  // texture dragged.
  if (!validTexture(jam, index) || jam->CanvasHeight <= 0) return false;
  const QPointF c = canvasPoint(position);
  // The handle comes from the press position; none there returns false and the caller drops the
  // press until release.
  const unsigned handle = handleAt(textureRect(jam->Headers[index]), c.x(), c.y(), kGrabMargin / view_.scale());
  if (handle == kGrabNothing) return false;
  index_ = index;
  handle_ = handle;
  startHeader_ = jam->Headers[index];
  startRect_ = rect_ = textureRect(startHeader_);
  lines_ = snapLinesFor(*jam, index);
  carry_ = false;
  preview_.CanvasHeight = jam->CanvasHeight;
  preview_.TextureCount = jam->TextureCount;
  preview_.Headers = jam->Headers;
  // Moves change only this copy; the document stays untouched until finish hands the result to the
  // host.
  preview_.Canvas = std::make_unique<Bitmap>(*jam->Canvas);
  // previewUndo_ holds the patch that undoes carried pixels on the preview; it exists only while
  // pixels are carried.
  previewUndo_.reset();
  state_ = State::Dragging;
  setCursorFor(handle);
  view_.setFocus(Qt::MouseFocusReason);
  host_.showDragState(stateText(rect_));
  return true;
}

void TextureDrag::restorePreviewPixels() {
  // Each move starts again from the copied canvas instead of stacking carried pixels on earlier
  // ones.
  if (previewUndo_) applyPatch(*preview_.Canvas, *previewUndo_);
  previewUndo_.reset();
}

void TextureDrag::moveTo(QPointF position, Qt::KeyboardModifiers modifiers) {
  const THWJAM* jam = host_.dragDocument();
  if (!validTexture(jam, index_)) {
    cancel();
    return;
  }
  const QPointF now = canvasPoint(position), press = canvasPoint(pressPosition_);
  // Whole canvas pixels: the pointer's pixel against the pressed one.
  const int dx = static_cast<int>(std::floor(now.x()) - std::floor(press.x()));
  const int dy = static_cast<int>(std::floor(now.y()) - std::floor(press.y()));
  const bool snap = !(modifiers & Qt::AltModifier);
  // The snap distance is in screen pixels, turned into whole canvas pixels (truncated).
  const int snapDistance = static_cast<int>(kSnapDistance / view_.scale());
  const TextureRect rect = draggedRect(startRect_, handle_, dx, dy, dragBounds(*jam), snap ? &lines_ : nullptr, snapDistance);
  const bool carry = (handle_ & kGrabMove) && (modifiers & Qt::ControlModifier);
  // Nothing to redraw when the rectangle and the carry are unchanged and a patch exists exactly
  // when carried pixels should show.
  if (rect == rect_ && carry == carry_ && previewUndo_.has_value() == (carry && rect != startRect_)) return;
  rect_ = rect;
  carry_ = carry;
  preview_.Headers[index_] = withRect(startHeader_, rect_);
  restorePreviewPixels();
  if (carry_ && rect_ != startRect_)
    previewUndo_ = applyPatch(*preview_.Canvas, carriedPixels(*jam->Canvas, startRect_, rect_.left, rect_.top));
  host_.showDragPreview(&preview_, index_);
  host_.showDragState(stateText(rect_));
}

void TextureDrag::finish() {
  const bool changed = rect_ != startRect_;
  const bool carry = carry_;
  // Idle and no preview before the host's call: the pushed command starts changes, which would
  // otherwise cancel this drag.
  state_ = State::Idle;
  preview_.Canvas.reset();
  previewUndo_.reset();
  host_.showDragState({});
  if (changed)
    host_.finishDrag(index_, withRect(startHeader_, rect_), !(handle_ & kGrabMove), carry);
  else
    host_.showDragPreview(nullptr, index_);
}

void TextureDrag::cancel() {
  if (state_ == State::Idle) return;
  const bool wasDragging = state_ == State::Dragging;
  // The button is still down: nothing more happens until it is released.
  state_ = state_ == State::Dragging ? State::Dropped : State::Idle;
  preview_.Canvas.reset();
  previewUndo_.reset();
  if (wasDragging) {
    host_.showDragState({});
    host_.showDragPreview(nullptr, index_);
  }
}

bool TextureDrag::nudge(int key, Qt::KeyboardModifiers modifiers) {
  const THWJAM* jam = host_.dragDocument();
  const int index = host_.dragSelection();
  if (!validTexture(jam, index) || jam->CanvasHeight <= 0) return false;
  // Shift steps kLongNudge pixels, otherwise one.
  const int step = (modifiers & Qt::ShiftModifier) ? kLongNudge : 1;
  const int dx = key == Qt::Key_Left ? -step : key == Qt::Key_Right ? step : 0;
  const int dy = key == Qt::Key_Up ? -step : key == Qt::Key_Down ? step : 0;
  const THWJAM_HEADER& header = jam->Headers[index];
  const TextureRect rect = draggedRect(textureRect(header), kGrabMove, dx, dy, dragBounds(*jam));
  // A nudge clamped to the texture's own rectangle pushes nothing, yet the key still counts as
  // used.
  if (rect != textureRect(header)) host_.nudgeTexture(index, withRect(header, rect));
  return true;
}

bool TextureDrag::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_.viewport()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        const auto* e = static_cast<QMouseEvent*>(event);
        // Only the press is noted; returning false lets the view handle it too.
        if (e->button() == Qt::LeftButton && state_ == State::Idle) {
          state_ = State::Pressed;
          pressPosition_ = e->position();
        }
        break;  // the view selects as always
      }
      case QEvent::MouseButtonDblClick:
        // The second press of a double click opens the properties; it never drags.
        cancel();
        // Forced to Idle because cancel leaves a drag in Dropped.
        state_ = State::Idle;
        break;
      case QEvent::MouseMove: {
        const auto* e = static_cast<QMouseEvent*>(event);
        if (!(e->buttons() & Qt::LeftButton) && state_ != State::Idle) {
          // The release went elsewhere (a dialog took the pointer).
          cancel();
          state_ = State::Idle;
        }
        if (state_ == State::Pressed &&
            (e->position() - pressPosition_).manhattanLength() >= kStartDistance && !startDrag(pressPosition_))
          state_ = State::Dropped;
        if (state_ == State::Dragging)
          moveTo(e->position(), e->modifiers());
        else if (state_ == State::Idle)
          hover(e->position());
        break;  // the view shows the pointer's coordinates as always
      }
      case QEvent::MouseButtonRelease: {
        const auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton) break;
        if (state_ == State::Dragging) {
          moveTo(e->position(), e->modifiers());
          // moveTo may cancel (the texture is gone), so the drag finishes only if it still lasts.
          if (state_ == State::Dragging) finish();
        }
        // Every left release ends in Idle, a dropped press included.
        state_ = State::Idle;
        hover(e->position());
        break;
      }
      default:
        break;
    }
    return false;
  }
  if (watched == &view_) {
    if (event->type() == QEvent::ShortcutOverride && state_ == State::Dragging) {
      // No shortcut runs while a drag is under way (an undo would pull the document from under
      // it); the keys come here instead.
      event->accept();
      return true;
    }
    if (event->type() == QEvent::KeyPress) {
      auto* e = static_cast<QKeyEvent*>(event);
      if (state_ == State::Dragging) {
        if (e->key() == Qt::Key_Escape) cancel();
        // During a drag every key is swallowed; only Escape acts.
        return true;
      }
      // Arrows on the keypad carry the keypad modifier; with Ctrl, Alt or another modifier the
      // keys go on to the view.
      if (state_ == State::Idle && !(e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
        switch (e->key()) {
          case Qt::Key_Left:
          case Qt::Key_Right:
          case Qt::Key_Up:
          case Qt::Key_Down:
            return nudge(e->key(), e->modifiers());
          default:
            break;
        }
      }
    }
  }
  return false;
}

}  // namespace quarvel
