// Steps that move a texture with its pixels: the header and a rectangle of the canvas that covers
// the old and the new place, swapped with the document's each way.
#pragma once

#include "document/document_commands.h"

namespace quarvel {

// A texture moved and its pixels carried along (a Ctrl+drag, placing it in free space): the
// vacated area takes the free-area colour; the texture stays selected.
class MoveWithPixelsCommand : public DocumentCommand {
 public:
  // pixels: the canvas over both places as it is after the move (carriedPixels).
  MoveWithPixelsCommand(const QString& name, int index, const THWJAM_HEADER& before, const THWJAM_HEADER& after,
                        CanvasPatch pixels);
  void redo() override;
  void undo() override;
  std::size_t storedBytes() const override { return patch_.storedBytes(); }

 private:
  int index_;
  THWJAM_HEADER before_, after_;
  CanvasPatch patch_;
};

}  // namespace quarvel
