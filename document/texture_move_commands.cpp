/*
 * Moves a texture together with its pixels, replacing its header and swapping a canvas rectangle
 * inside one change batch each way.
 */
#include "document/texture_move_commands.h"

#include <utility>

namespace quarvel {

MoveWithPixelsCommand::MoveWithPixelsCommand(const QString& name, int index, const THWJAM_HEADER& before,
                                             const THWJAM_HEADER& after, CanvasPatch pixels)
    : DocumentCommand(name), index_(index), before_(before), after_(after), patch_(std::move(pixels)) {}

void MoveWithPixelsCommand::redo() {
  JamDocument::ChangeBatch batch(document());
  document().replaceHeader(index_, after_);
  // applyPatch returns what it overwrote, so patch_ holds the pre-move pixels after redo and the
  // post-move pixels after undo.
  patch_ = document().applyPatch(patch_);
}

void MoveWithPixelsCommand::undo() {
  JamDocument::ChangeBatch batch(document());
  patch_ = document().applyPatch(patch_);
  document().replaceHeader(index_, before_);
}

}  // namespace quarvel
