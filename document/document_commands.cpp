/*
 * Implements the undoable document edits as QUndoCommand subclasses. Each redo and undo calls
 * JamDocument methods and keeps what they return, so the opposite step can restore it. Deleted
 * pixels and dropped rows are released after undo, because the next redo takes them anew. Header
 * steps marked mergeable fold into one step per texture index and name.
 */
#include "document/document_commands.h"

#include <utility>

#include "jam/black_fix.h"

namespace quarvel {

namespace {
// The merge key of header steps that asked to be merged.
constexpr int kHeaderMergeId = 1;
}  // namespace

std::size_t pixelBytes(const Bitmap& bitmap) {
  return bitmap.bytesPerLine() * static_cast<std::size_t>(bitmap.height());
}

AddTextureCommand::AddTextureCommand(const THWJAM_HEADER& header)
    : DocumentCommand(QStringLiteral("Add texture")), header_(header) {}
void AddTextureCommand::redo() { document().appendTexture(header_); }
// Relies on the undo stack's order: when this undo runs, the texture appended by redo is the last
// one again.
void AddTextureCommand::undo() { document().removeLastTexture(); }
// The appended texture's index: with five textures after the redo, it is 4.
int AddTextureCommand::markedAfterFirstRedo(const JamDocument& document) const {
  return document.jam()->TextureCount - 1;
}

DeleteTextureCommand::DeleteTextureCommand(int index) : DocumentCommand(QStringLiteral("Delete texture")) {
  deleted_.index = index;
}
// The stored record's index chooses the texture, and the returned record holds what restoreTexture
// needs.
void DeleteTextureCommand::redo() { deleted_ = document().deleteTexture(deleted_.index); }
void DeleteTextureCommand::undo() {
  document().restoreTexture(deleted_);
  // Only the redo needs the pixels again, and it takes them anew.
  deleted_.pixels = {};
}

HeaderCommand::HeaderCommand(const QString& name, int index, const THWJAM_HEADER& before,
                             const THWJAM_HEADER& after, std::optional<HeaderField> field, std::int64_t entered)
    : DocumentCommand(name), index_(index), before_(before), after_(after), field_(field), entered_(entered) {}

void HeaderCommand::redo() {
  // The value as entered shows the first time; replays show the header as it is.
  if (applied_)
    document().replaceHeader(index_, after_);
  else
    document().replaceHeader(index_, after_, field_, entered_);
  applied_ = true;
}
void HeaderCommand::undo() { document().replaceHeader(index_, before_); }

// -1 tells QUndoStack never to merge this step.
int HeaderCommand::id() const { return mergeable_ ? kHeaderMergeId : -1; }

bool HeaderCommand::mergeWith(const QUndoCommand* other) {
  const auto* next = dynamic_cast<const HeaderCommand*>(other);
  if (!next || !next->mergeable_ || next->index_ != index_ || next->text() != text()) return false;
  // before_ stays the first step's value, so one undo returns the header to its state before the
  // whole run of edits; the field and the entered value follow the latest step.
  after_ = next->after_;
  field_ = next->field_;
  entered_ = next->entered_;
  return true;
}

CanvasHeightCommand::CanvasHeightCommand(int height) : DocumentCommand(QStringLiteral("Change Canvas Height")) {
  resize_.newHeight = height;
}
void CanvasHeightCommand::redo() { resize_ = document().resizeCanvas(resize_.newHeight); }
void CanvasHeightCommand::undo() {
  document().restoreCanvasSize(resize_);
  resize_.droppedRows = {};
}

BlackFixCommand::BlackFixCommand(std::vector<std::int32_t> positions)
    : DocumentCommand(QStringLiteral("Fix black transparency")), positions_(std::move(positions)) {
  // The positions are kept for the command's whole life, so spare capacity is released.
  positions_.shrink_to_fit();
}
void BlackFixCommand::redo() { document().reapplyBlackFix(positions_); }
void BlackFixCommand::undo() { document().revertBlackFix(positions_); }

PixelsCommand::PixelsCommand(const QString& name, CanvasPatch pixels) : DocumentCommand(name), patch_(std::move(pixels)) {}
// Both directions make the same call: the patch that applyPatch returns replaces the stored one,
// ready for the opposite step.
void PixelsCommand::redo() { patch_ = document().applyPatch(patch_); }
void PixelsCommand::undo() { patch_ = document().applyPatch(patch_); }

CanvasCommand::CanvasCommand(const QString& name, Bitmap canvas) : DocumentCommand(name), canvas_(canvas) {}
// What replaceCanvas returns is packed and stored for the opposite step.
void CanvasCommand::redo() { canvas_ = PackedPixels(document().replaceCanvas(canvas_.unpack())); }
void CanvasCommand::undo() { canvas_ = PackedPixels(document().replaceCanvas(canvas_.unpack())); }

PackTexturesCommand::PackTexturesCommand(TextureRepack repack, std::optional<int> height)
    : DocumentCommand(QStringLiteral("Pack textures")), repack_(std::move(repack)), height_(height) {}

void PackTexturesCommand::moveTextures(const std::vector<std::int32_t>& offsets) {
  const THWJAM& jam = *document().jam();
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    // Offsets are indexed by position, so offsets[i] belongs to texture i; a texture whose offset
    // is unchanged gets no replaceHeader call.
    if (jam.Headers[i].Offset == offsets[i]) continue;
    THWJAM_HEADER header = jam.Headers[i];
    header.Offset = offsets[i];
    document().replaceHeader(static_cast<int>(i), header);
  }
}

void PackTexturesCommand::redo() {
  // One batch object lives across all three steps of the redo.
  JamDocument::ChangeBatch batch(document());
  moveTextures(repack_.newOffsets);
  document().applyPatch(repack_.after);
  if (height_) resize_ = document().resizeCanvas(*height_);
}

void PackTexturesCommand::undo() {
  JamDocument::ChangeBatch batch(document());
  // Undo runs redo's steps in reverse order: the canvas height comes back before the old pixels
  // and the old offsets.
  if (height_) document().restoreCanvasSize(resize_);
  document().applyPatch(repack_.before);
  moveTextures(repack_.oldOffsets);
}

// resize_ is counted even when no height change was made, and then its dropped rows are empty;
// offsets are counted by capacity, as allocated.
std::size_t PackTexturesCommand::storedBytes() const {
  return repack_.before.storedBytes() + repack_.after.storedBytes() + resize_.droppedRows.storedBytes() +
         (repack_.oldOffsets.capacity() + repack_.newOffsets.capacity()) * sizeof(std::int32_t);
}

}  // namespace quarvel
