// The open document as the editor sees it: the THWJAM, its undo stack, the file name and the
// selected texture. Every change to a document goes through this object, and every change says
// what it changed through a signal, so the views follow the document instead of being told by
// each command. An edit is a DocumentCommand pushed with push(): its redo() makes the change
// and its undo() takes it back, both through the change functions below.
//
// Signals during one push, undo or redo come between changesStarted() and changesFinished(), so
// a view that redraws much can do it once, at the end.
#pragma once

#include <QObject>
#include <QRect>
#include <QUndoCommand>
#include <QUndoStack>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "jam/document_edits.h"
#include "jam/hwjam.h"

namespace quarvel {

class JamDocument;

// One undoable edit. It is pushed before anything changes; redo() applies it (the first time
// and after an undo) and undo() reverts it, through the document's change functions.
class DocumentCommand : public QUndoCommand {
 public:
  explicit DocumentCommand(const QString& name) { setText(name); }

  // Heap bytes the command keeps (pixels, positions), besides the command object itself; the
  // history is capped by their sum.
  virtual std::size_t storedBytes() const { return 0; }

  // The texture the picture marks after the command's first redo (see markedTexture); after an
  // undo or a later redo it is the selection.
  virtual int markedAfterFirstRedo(const JamDocument& document) const;

  // Set by the document when the command is pushed.
  void attach(JamDocument& document) { document_ = &document; }

 protected:
  JamDocument& document() const { return *document_; }

 private:
  JamDocument* document_ = nullptr;
};

class JamDocument : public QObject {
  Q_OBJECT
 public:
  // The history drops its oldest steps beyond either cap. The largest step holds one canvas of
  // the tallest sheet the loader accepts (32,767 rows: 24 MiB), so the newest step always fits.
  static constexpr int kStepLimit = 256;
  static constexpr std::size_t kByteLimit = std::size_t{128} << 20;

  explicit JamDocument(QObject* parent = nullptr);
  ~JamDocument() override;

  // ---- State, as the window reads it ----
  // The open document, or null.
  THWJAM* jam() { return jam_.get(); }
  const THWJAM* jam() const { return jam_.get(); }
  bool JAMLoaded() const { return jam_ != nullptr; }
  // Unsaved changes: the undo stack is away from the state last loaded or saved.
  bool Modified() const { return jam_ && !stack_.isClean(); }
  const std::string& CurrentFileName() const { return fileName_; }
  int SelectedTexture() const { return selected_; }
  // The texture the picture draws in the selection colour: the selection, except right after
  // an add (the new texture), a delete or a texture import (none) and a black fix (texture 0);
  // -1 for none.
  int markedTexture() const { return marked_; }
  QUndoStack& stack() { return stack_; }
  const QUndoStack& stack() const { return stack_; }

  // ---- Whole documents ----
  // Takes a loaded document (or null for none) and the name it came from; the history starts
  // anew, at the saved state, with texture 0 selected.
  void reset(std::unique_ptr<THWJAM> jam, std::string fileName);
  void setFileName(std::string fileName);
  // The document was written: the present state counts as saved.
  void markSaved();

  // ---- Selection ----
  // Selects texture index (not checked against the table: a sheet may hold none) and marks it.
  void select(int index);
  // Draws another texture (or -1, none) in the selection colour; the selection stays.
  void setMarkedTexture(int index);

  // ---- History ----
  // Pushes an edit, which runs its redo() now; the oldest steps go beyond the caps.
  void push(std::unique_ptr<DocumentCommand> command);
  // Heap bytes held by all steps.
  std::size_t storedBytes() const;
  // For tests and tools: another byte cap (the steps now held are trimmed at the next push).
  void setByteLimit(std::size_t bytes) { byteLimit_ = bytes; }
  std::size_t byteLimit() const { return byteLimit_; }

  // ---- Changes, for the commands' redo() and undo() ----
  void appendTexture(const THWJAM_HEADER& header);
  THWJAM_HEADER removeLastTexture();
  DeletedTexture deleteTexture(int index);
  void restoreTexture(const DeletedTexture& deleted);
  // field and entered: see textureChanged.
  THWJAM_HEADER replaceHeader(int index, const THWJAM_HEADER& header, std::optional<HeaderField> field = std::nullopt,
                              std::int64_t entered = 0);
  CanvasResize resizeCanvas(int height);
  void restoreCanvasSize(const CanvasResize& resize);
  // The black fix's changes (jam/black_fix.h) made again, or their colours put back.
  void reapplyBlackFix(std::span<const std::int32_t> changes);
  void revertBlackFix(std::span<const std::int32_t> changes);
  CanvasPatch applyPatch(const CanvasPatch& patch);
  Bitmap replaceCanvas(Bitmap canvas);

  // Groups the signals of one step between changesStarted and changesFinished; nests.
  class ChangeBatch {
   public:
    explicit ChangeBatch(JamDocument& document);
    ~ChangeBatch();
    ChangeBatch(const ChangeBatch&) = delete;
    ChangeBatch& operator=(const ChangeBatch&) = delete;

   private:
    JamDocument& document_;
  };

 signals:
  // Another document (or none) was taken in: everything shown of the old one goes.
  void documentReset();
  void textureInserted(int index);
  void textureRemoved(int index);
  // The header of a texture changed. A change of one value entered by hand names its field and
  // the number entered (a left above 255 runs on into the next rows, so the header's left is not
  // that number); any other change has no field, and the whole header is to be shown again.
  void textureChanged(int index, std::optional<HeaderField> field, qint64 entered);
  // Canvas pixels changed inside the rectangle (canvas coordinates).
  void canvasPixelsChanged(const QRect& area);
  void canvasHeightChanged(int height);
  void selectionChanged(int index);
  void markedTextureChanged(int index);
  void modifiedChanged(bool modified);
  void fileNameChanged(const std::string& fileName);
  void changesStarted();
  void changesFinished();

 private:
  THWJAM& checkedJam();
  Bitmap& canvas();
  // After a texture left the table, the selection names one that is there.
  void keepSelectionInTable();
  void blackFixChanged(std::span<const std::int32_t> changes);
  // Drops the oldest steps while the history is over a cap; the newest always stays.
  void trimHistory();
  void beginChanges();
  void endChanges();

  std::unique_ptr<THWJAM> jam_;
  std::string fileName_;
  int selected_ = 0;
  int marked_ = 0;
  std::size_t byteLimit_ = kByteLimit;
  int batchDepth_ = 0;
  bool modified_ = false;
  // While the stack is built again after a trim: its commands do not run.
  bool replaying_ = false;
  QUndoStack stack_;
};

}  // namespace quarvel
