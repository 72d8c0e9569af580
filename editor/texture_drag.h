// Moving and resizing the selected texture with the pointer on the picture, and nudging it with
// the arrow keys. A press selects as before; once the pointer has moved a few screen pixels with
// the button held, the press's place on the texture decides what follows it: the interior moves
// the texture, an edge or corner (a few screen pixels either side of the frame line) resizes it.
// Rectangles go in whole canvas pixels, stay on the canvas and snap to other textures' edges and
// the canvas border (Alt held: no snapping); Ctrl held while moving carries the pixels along.
//
// While the pointer moves, only the picture shows the new rectangle: the drag works on a copy of
// the sheet, and the document changes once, when the button is released, as one step. Escape
// during the drag drops it. The hovering pointer takes the shape of what a press would grab.
#pragma once

#include <QObject>
#include <QPointF>
#include <QString>
#include <optional>

#include "jam/bitmap_exchange.h"
#include "jam/hwjam.h"
#include "jam/texture_geometry.h"

namespace quarvel {

class CanvasView;

// What a drag needs of the window around it.
class TextureDragHost {
 public:
  virtual ~TextureDragHost() = default;
  // The open sheet, or null.
  virtual const THWJAM* dragDocument() const = 0;
  // The selected texture (it may name none).
  virtual int dragSelection() const = 0;
  // Shows the picture as `preview` holds it with texture `index` marked, or as the document
  // holds it again when preview is null.
  virtual void showDragPreview(const THWJAM* preview, int index) = 0;
  // The rectangle being dragged, for the status bar; an empty text when the drag is over.
  virtual void showDragState(const QString& text) = 0;
  // The drag ended with texture `index` at `after`; carry: its pixels go with it (a move only).
  virtual void finishDrag(int index, const THWJAM_HEADER& after, bool resized, bool carry) = 0;
  // An arrow key moved texture `index` to `after`.
  virtual void nudgeTexture(int index, const THWJAM_HEADER& after) = 0;
};

class TextureDrag : public QObject {
  Q_OBJECT
 public:
  // Screen pixels: how far either side of a frame line an edge is grabbed, how near an edge
  // comes to a line before it snaps to it, and how far the pointer goes before a drag starts.
  static constexpr double kGrabMargin = 4.0;
  static constexpr double kSnapDistance = 6.0;
  static constexpr int kStartDistance = 4;
  // The arrow keys move by one pixel, by this many with Shift.
  static constexpr int kLongNudge = 8;

  TextureDrag(CanvasView& view, TextureDragHost& host, QObject* parent = nullptr);

  bool dragging() const { return state_ == State::Dragging; }
  // Drops a drag under way, as Escape does (when the document changes under it).
  void cancel();

  // The status text of a rectangle: "Left 40, top 10, width 32, height 16".
  static QString stateText(const TextureRect& rect);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class State { Idle, Pressed, Dragging, Dropped };

  // A point of the view's client area in fractional canvas pixels.
  QPointF canvasPoint(QPointF position) const;
  // The texture a press at the point acts on: the one under it, else the selection; -1 for none.
  int targetAt(QPointF canvas) const;
  bool validTexture(const THWJAM* jam, int index) const;
  void hover(QPointF position);
  bool startDrag(QPointF position);
  void moveTo(QPointF position, Qt::KeyboardModifiers modifiers);
  // The button went up: the document takes the rectangle (and the carried pixels) as it was
  // last shown.
  void finish();
  bool nudge(int key, Qt::KeyboardModifiers modifiers);
  void setCursorFor(unsigned handle);
  // Brings the preview's canvas back to the document's, undoing carried pixels.
  void restorePreviewPixels();

  CanvasView& view_;
  TextureDragHost& host_;
  State state_ = State::Idle;
  QPointF pressPosition_;
  int index_ = -1;
  unsigned handle_ = kGrabNothing;
  THWJAM_HEADER startHeader_;
  TextureRect startRect_, rect_;
  SnapLines lines_;
  bool carry_ = false;
  // A copy of the sheet the picture shows while dragging.
  struct SilentReporter : ErrorReporter {
    void showError(const std::string&) override {}
  } reporter_;
  THWJAM preview_{reporter_};
  std::optional<CanvasPatch> previewUndo_;  // takes the preview's carried pixels back
};

}  // namespace quarvel
