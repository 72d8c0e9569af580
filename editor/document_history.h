// Undo and redo of every change made to the open document. A command makes its change through
// jam/document_edits.h, then records a step that holds only what the change needs to be taken
// back (a header, a rectangle of pixels, dropped rows, the positions the black fix changed). The
// stack's clean state is the document as last loaded or saved.
#pragma once

#include <QAction>
#include <QObject>
#include <QUndoCommand>
#include <QUndoStack>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "jam/document_edits.h"

namespace quarvel {

struct Quarvel2Global;
class DocumentHistory;

// What a step touched, so that the window can show the document again after an undo or redo.
struct StepEffect {
  int textureAdded = -1;      // a texture came into the table at this index
  int textureRemoved = -1;    // the texture at this index left the table
  int texture = -1;           // this texture's header changed
  bool canvasHeight = false;  // the canvas changed its height
};

// One undoable change. It is recorded after the change was made, so the stack's first redo
// does nothing; later undos and redos replay the change on the document.
class DocumentStep : public QUndoCommand {
 public:
  explicit DocumentStep(const QString& name) { setText(name); }

  void undo() final;
  void redo() final;

  // What the step's undo (argument true) or redo changes.
  virtual StepEffect effect(bool /*undone*/) const { return {}; }
  // Heap bytes the step keeps (pixels, positions), besides the step object itself.
  virtual std::size_t storedBytes() const { return 0; }

 protected:
  virtual void revert(THWJAM& jam) = 0;
  virtual void reapply(THWJAM& jam) = 0;

 private:
  friend class DocumentHistory;
  DocumentHistory* history_ = nullptr;
  bool firstRedo_ = true;
};

// A texture appended to the table.
class AddTextureStep : public DocumentStep {
 public:
  // index: where the header went, the end of the table.
  AddTextureStep(int index, const THWJAM_HEADER& header);
  StepEffect effect(bool undone) const override {
    return undone ? StepEffect{.textureRemoved = index_} : StepEffect{.textureAdded = index_};
  }

 protected:
  void revert(THWJAM& jam) override;
  void reapply(THWJAM& jam) override;

 private:
  int index_;
  THWJAM_HEADER header_;
};

// A texture deleted and its rectangle filled.
class DeleteTextureStep : public DocumentStep {
 public:
  explicit DeleteTextureStep(DeletedTexture deleted);
  StepEffect effect(bool undone) const override {
    return undone ? StepEffect{.textureAdded = deleted_.index} : StepEffect{.textureRemoved = deleted_.index};
  }
  std::size_t storedBytes() const override { return deleted_.pixels.storedBytes(); }

 protected:
  void revert(THWJAM& jam) override;
  void reapply(THWJAM& jam) override;

 private:
  DeletedTexture deleted_;
};

// One header replaced: the properties dialog, and each value edited from the tree.
class HeaderStep : public DocumentStep {
 public:
  HeaderStep(const QString& name, int index, const THWJAM_HEADER& before, const THWJAM_HEADER& after);
  StepEffect effect(bool) const override { return {.texture = index_}; }

 protected:
  void revert(THWJAM& jam) override;
  void reapply(THWJAM& jam) override;

 private:
  int index_;
  THWJAM_HEADER before_, after_;
};

// The canvas height changed; a shrinking canvas keeps the rows it dropped.
class CanvasHeightStep : public DocumentStep {
 public:
  explicit CanvasHeightStep(CanvasResize resize);
  StepEffect effect(bool) const override { return {.canvasHeight = true}; }
  std::size_t storedBytes() const override { return resize_.droppedRows.storedBytes(); }

 protected:
  void revert(THWJAM& jam) override;
  void reapply(THWJAM& jam) override;

 private:
  CanvasResize resize_;
};

// Pixels saved as black made dark grey, as the fix reported them (jam/black_fix.h): each one's
// position and the colour it had.
class BlackFixStep : public DocumentStep {
 public:
  explicit BlackFixStep(std::vector<std::int32_t> positions);
  std::size_t storedBytes() const override { return positions_.capacity() * sizeof(std::int32_t); }

 protected:
  void revert(THWJAM& jam) override;
  void reapply(THWJAM& jam) override;

 private:
  std::vector<std::int32_t> positions_;
};

// A rectangle of canvas pixels replaced (a texture import). Record it with the patch that
// applyPatch handed back, the pixels from before; undo and redo swap it with the canvas.
class PixelsStep : public DocumentStep {
 public:
  PixelsStep(const QString& name, CanvasPatch before);
  std::size_t storedBytes() const override { return patch_.storedBytes(); }

 protected:
  void revert(THWJAM& jam) override;
  void reapply(THWJAM& jam) override;

 private:
  CanvasPatch patch_;
};

// The whole canvas replaced, pixel format included (a canvas import). Record it with the canvas
// that replaceCanvas handed back; undo and redo swap it with the document's.
class CanvasStep : public DocumentStep {
 public:
  CanvasStep(const QString& name, Bitmap before);
  std::size_t storedBytes() const override { return canvas_.storedBytes(); }

 protected:
  void revert(THWJAM& jam) override;
  void reapply(THWJAM& jam) override;

 private:
  PackedPixels canvas_;
};

class DocumentHistory : public QObject {
  Q_OBJECT
 public:
  // The oldest steps are dropped beyond this many. The largest step holds one canvas's worth of
  // pixels or black-fix positions (at most 768 KiB), so the stack stays below 200 MiB.
  static constexpr int kStepLimit = 256;

  explicit DocumentHistory(Quarvel2Global& state, QObject* parent = nullptr);
  ~DocumentHistory() override;

  QUndoStack& stack() { return stack_; }

  // Edit-menu commands: the caption names the step ("Undo Delete texture"), and each is enabled
  // only while there is something to undo or redo. Failures go to the default error handler.
  QAction* createUndoAction(QObject* parent);
  QAction* createRedoAction(QObject* parent);

  // Records a change already made to the document; the stack owns the step.
  void record(std::unique_ptr<DocumentStep> step);
  // A new document: no steps, and the present state counts as saved.
  void clear();
  // The document was saved: the present state counts as saved.
  void markSaved();
  bool atSavedState() const { return stack_.isClean(); }

  // Heap bytes held by all steps' stored data.
  std::size_t storedBytes() const;

  // Called after an undo or a redo changed the document.
  void setReplayHandler(std::function<void(const StepEffect&)> handler) { replayed_ = std::move(handler); }

 private:
  friend class DocumentStep;
  QAction* createStepAction(QObject* parent, bool undo);
  THWJAM& document();
  void replayed(const StepEffect& effect);

  Quarvel2Global& state_;
  QUndoStack stack_;
  std::function<void(const StepEffect&)> replayed_;
};

}  // namespace quarvel
