/*
 * Carries out the undo steps declared in the header and the history that keeps them on a
 * QUndoStack. Each step holds a pointer back to its history, set by record, and through it finds
 * the open document and reports its StepEffect after a replay. The redo that QUndoStack::push runs
 * at once is skipped, because the command already made the change. The pixel and canvas steps
 * store whatever their swap hands back, so one call serves both undo and redo.
 */
#include "editor/document_history.h"

#include <stdexcept>

#include "editor/Quarvel2Global.h"
#include "editor/error_handler.h"
#include "jam/black_fix.h"

namespace quarvel {

// The revert comes first, so the replay handler sees the document already restored.
void DocumentStep::undo() {
  revert(history_->document());
  history_->replayed(effect(true));
}

void DocumentStep::redo() {
  // The command made the change before it recorded the step.
  if (firstRedo_) {
    firstRedo_ = false;
    return;
  }
  reapply(history_->document());
  history_->replayed(effect(false));
}

AddTextureStep::AddTextureStep(int index, const THWJAM_HEADER& header)
    : DocumentStep(QStringLiteral("Add texture")), index_(index), header_(header) {}
void AddTextureStep::revert(THWJAM& jam) { removeLastTexture(jam); }
void AddTextureStep::reapply(THWJAM& jam) { appendTexture(jam, header_); }

DeleteTextureStep::DeleteTextureStep(DeletedTexture deleted)
    : DocumentStep(QStringLiteral("Delete texture")), deleted_(std::move(deleted)) {}
void DeleteTextureStep::revert(THWJAM& jam) { restoreTexture(jam, deleted_); }
// Deleting again yields a fresh DeletedTexture, so the next undo restores the pixels the canvas
// held at this redo.
void DeleteTextureStep::reapply(THWJAM& jam) { deleted_ = deleteTexture(jam, deleted_.index); }

HeaderStep::HeaderStep(const QString& name, int index, const THWJAM_HEADER& before, const THWJAM_HEADER& after)
    : DocumentStep(name), index_(index), before_(before), after_(after) {}
void HeaderStep::revert(THWJAM& jam) { replaceHeader(jam, index_, before_); }
void HeaderStep::reapply(THWJAM& jam) { replaceHeader(jam, index_, after_); }

CanvasHeightStep::CanvasHeightStep(CanvasResize resize)
    : DocumentStep(QStringLiteral("Change Canvas Height")), resize_(std::move(resize)) {}
void CanvasHeightStep::revert(THWJAM& jam) { restoreCanvasSize(jam, resize_); }
// resizeCanvas hands back a new record of dropped rows, and the next undo restores those.
void CanvasHeightStep::reapply(THWJAM& jam) { resize_ = resizeCanvas(jam, resize_.newHeight); }

BlackFixStep::BlackFixStep(std::vector<std::int32_t> positions)
    : DocumentStep(QStringLiteral("Fix black transparency")), positions_(std::move(positions)) {
  // storedBytes counts capacity, so spare room the vector may have is asked back here.
  positions_.shrink_to_fit();
}
void BlackFixStep::revert(THWJAM& jam) { revertBlackFix(*jam.Canvas, positions_); }
void BlackFixStep::reapply(THWJAM& jam) { reapplyBlackFix(*jam.Canvas, positions_); }

PixelsStep::PixelsStep(const QString& name, CanvasPatch before) : DocumentStep(name), patch_(std::move(before)) {}
// applyPatch writes the stored rectangle and hands back the pixels it overwrote, so each call
// leaves the other side's pixels in patch_ and both directions share one line.
void PixelsStep::revert(THWJAM& jam) { patch_ = applyPatch(*jam.Canvas, patch_); }
void PixelsStep::reapply(THWJAM& jam) { patch_ = applyPatch(*jam.Canvas, patch_); }

CanvasStep::CanvasStep(const QString& name, Bitmap before) : DocumentStep(name), canvas_(before) {}
// The same swap for the whole canvas: the kept copy is unpacked onto the document, and the canvas
// it replaced is packed in its place.
void CanvasStep::revert(THWJAM& jam) { canvas_ = PackedPixels(replaceCanvas(jam, canvas_.unpack())); }
void CanvasStep::reapply(THWJAM& jam) { canvas_ = PackedPixels(replaceCanvas(jam, canvas_.unpack())); }

DocumentHistory::DocumentHistory(Quarvel2Global& state, QObject* parent) : QObject(parent), state_(state) {
  // Once the limit is reached, pushing a step drops the oldest one.
  stack_.setUndoLimit(kStepLimit);
}

DocumentHistory::~DocumentHistory() = default;

QAction* DocumentHistory::createUndoAction(QObject* parent) { return createStepAction(parent, true); }
QAction* DocumentHistory::createRedoAction(QObject* parent) { return createStepAction(parent, false); }

QAction* DocumentHistory::createStepAction(QObject* parent, bool undo) {
  auto* action = new QAction(parent);
  const QString verb = undo ? QStringLiteral("Undo") : QStringLiteral("Redo");
  // An empty step text leaves the bare verb ("Undo"); a step named "Delete texture" gives "Undo
  // Delete texture".
  auto caption = [action, verb](const QString& name) { action->setText(name.isEmpty() ? verb : verb + u' ' + name); };
  caption(undo ? stack_.undoText() : stack_.redoText());
  action->setEnabled(undo ? stack_.canUndo() : stack_.canRedo());
  // From here on the action follows the stack; the two lines above give it the state it starts
  // with.
  connect(&stack_, undo ? &QUndoStack::canUndoChanged : &QUndoStack::canRedoChanged, action, &QAction::setEnabled);
  connect(&stack_, undo ? &QUndoStack::undoTextChanged : &QUndoStack::redoTextChanged, action, caption);
  connect(action, &QAction::triggered, this, [this, undo] {
    // A throw from a replay, such as document() finding no canvas, goes through runGuarded and
    // does not leave the slot.
    runGuarded([this, undo] { undo ? stack_.undo() : stack_.redo(); });
  });
  return action;
}

void DocumentHistory::record(std::unique_ptr<DocumentStep> step) {
  // Undo and later redos reach the document only through this pointer; after release the stack
  // owns the step.
  step->history_ = this;
  stack_.push(step.release());
}

void DocumentHistory::clear() { stack_.clear(); }

void DocumentHistory::markSaved() { stack_.setClean(); }

std::size_t DocumentHistory::storedBytes() const {
  std::size_t total = 0;
  // Commands that are not DocumentStep add nothing to the total.
  for (int i = 0; i < stack_.count(); ++i)
    if (const auto* step = dynamic_cast<const DocumentStep*>(stack_.command(i))) total += step->storedBytes();
  return total;
}

// A document without a canvas counts as none, and the throw comes before revert or reapply touches
// anything.
THWJAM& DocumentHistory::document() {
  // The stack is cleared whenever another document is opened, so a step always meets its own.
  if (!state_.CurrentJAM || !state_.CurrentJAM->Canvas) throw std::logic_error("No document to undo or redo in");
  return *state_.CurrentJAM;
}

void DocumentHistory::replayed(const StepEffect& effect) {
  // With no handler set, a replay changes the document without telling the window.
  if (replayed_) replayed_(effect);
}

}  // namespace quarvel
