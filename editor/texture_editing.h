// The editing commands of the main window: add, delete and edit textures, change the canvas
// height, edit single values from the tree, and the black fix. Each change goes through
// jam/document_edits.h and is recorded as one undoable step; after an undo or redo the window is
// brought up to date here too.
#pragma once

#include <cstdint>
#include <optional>

#include "editor/document_history.h"
#include "editor/window_commands.h"

namespace quarvel {

// False, with a note in the window's status bar, when SelectedTexture names no texture of the
// open document (a document without textures): the texture commands then do nothing else.
bool selectionNamesTexture(TFQuarvel2& window, const Quarvel2Global& state);

class TextureEditing : public WindowCommands {
 public:
  using WindowCommands::WindowCommands;

  void addTexture();
  void deleteTexture();
  // The properties dialog for the selected texture.
  void editProperties();
  // nodeIndex: the absolute index of the tree node that shows the canvas height.
  void editCanvasHeight(int nodeIndex);
  // A double click in the tree: edits the value of the selected node.
  void editFromTree();
  void fixBlackTransparency();

  // Shows the document as it is after an undo or redo.
  void showReplayedStep(const StepEffect& effect);

 private:
  bool runPropertiesDialog();
  // One value of the selected texture, asked for in an input box.
  void editTreeValue(HeaderField field);
  // The confirmed text as an unsigned 16-bit value; nothing for Cancel or a text that is not an
  // integer.
  std::optional<std::uint16_t> askValue(const char* caption, std::int64_t current);
  THWJAM& document();
};

}  // namespace quarvel
