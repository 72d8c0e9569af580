// The edits of a document, each one DocumentCommand: pushed on the document's stack before
// anything changes, redo() makes the change and undo() takes it back, both through the
// document's change functions (which emit what changed). A command keeps only what it needs to
// go back and forth: a header, a rectangle of pixels, the dropped rows, the positions the black
// fix changed.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "document/jam_document.h"
#include "jam/texture_repack.h"

namespace quarvel {

// The bytes of a bitmap's pixels.
std::size_t pixelBytes(const Bitmap& bitmap);

// A texture appended to the table; the new texture is marked.
class AddTextureCommand : public DocumentCommand {
 public:
  explicit AddTextureCommand(const THWJAM_HEADER& header);
  void redo() override;
  void undo() override;
  int markedAfterFirstRedo(const JamDocument& document) const override;

 private:
  THWJAM_HEADER header_;
};

// A texture deleted and its rectangle filled with the free-area colour; none is marked.
class DeleteTextureCommand : public DocumentCommand {
 public:
  explicit DeleteTextureCommand(int index);
  void redo() override;
  void undo() override;
  int markedAfterFirstRedo(const JamDocument&) const override { return -1; }
  std::size_t storedBytes() const override { return deleted_.pixels.storedBytes(); }

 private:
  DeletedTexture deleted_;
};

// One header replaced: the properties dialog, and each value entered from the tree. Steps that
// say so (mergeable) and follow one another on the same texture become one, as a drag does.
class HeaderCommand : public DocumentCommand {
 public:
  // field and entered: the one value entered by hand, if the edit is that (see textureChanged).
  HeaderCommand(const QString& name, int index, const THWJAM_HEADER& before, const THWJAM_HEADER& after,
                std::optional<HeaderField> field = std::nullopt, std::int64_t entered = 0);
  void redo() override;
  void undo() override;
  void setMergeable(bool mergeable) { mergeable_ = mergeable; }
  int id() const override;
  bool mergeWith(const QUndoCommand* other) override;

 private:
  int index_;
  THWJAM_HEADER before_, after_;
  std::optional<HeaderField> field_;
  std::int64_t entered_;
  bool applied_ = false;
  bool mergeable_ = false;
};

// The canvas height changed; a shrinking canvas keeps the rows it dropped.
class CanvasHeightCommand : public DocumentCommand {
 public:
  explicit CanvasHeightCommand(int height);
  void redo() override;
  void undo() override;
  std::size_t storedBytes() const override { return resize_.droppedRows.storedBytes(); }

 private:
  CanvasResize resize_;
};

// Pixels saved as black made dark grey, as findBlackFixChanges reported them (jam/black_fix.h):
// each one's position and the colour it had; texture 0 is marked afterwards.
class BlackFixCommand : public DocumentCommand {
 public:
  explicit BlackFixCommand(std::vector<std::int32_t> changes);
  void redo() override;
  void undo() override;
  int markedAfterFirstRedo(const JamDocument&) const override { return 0; }
  std::size_t storedBytes() const override { return positions_.capacity() * sizeof(std::int32_t); }

 private:
  std::vector<std::int32_t> positions_;
};

// A rectangle of canvas pixels replaced (a texture import); none is marked. The command swaps
// its patch with the canvas each way.
class PixelsCommand : public DocumentCommand {
 public:
  PixelsCommand(const QString& name, CanvasPatch pixels);
  void redo() override;
  void undo() override;
  int markedAfterFirstRedo(const JamDocument&) const override { return -1; }
  std::size_t storedBytes() const override { return patch_.storedBytes(); }

 private:
  CanvasPatch patch_;
};

// The whole canvas replaced, pixel format included (a canvas import); the command swaps its
// canvas with the document's each way.
class CanvasCommand : public DocumentCommand {
 public:
  CanvasCommand(const QString& name, Bitmap canvas);
  void redo() override;
  void undo() override;
  std::size_t storedBytes() const override { return canvas_.storedBytes(); }

 private:
  PackedPixels canvas_;
};

// The textures moved, with their pixels, into the fewest rows (jam/texture_repack.h), and the
// canvas cut to those rows when asked; one step either way.
class PackTexturesCommand : public DocumentCommand {
 public:
  // height: the canvas height to set after the move, if any.
  PackTexturesCommand(TextureRepack repack, std::optional<int> height);
  void redo() override;
  void undo() override;
  std::size_t storedBytes() const override;

 private:
  void moveTextures(const std::vector<std::int32_t>& offsets);

  TextureRepack repack_;
  std::optional<int> height_;
  CanvasResize resize_;
};

}  // namespace quarvel
