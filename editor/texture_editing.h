// The editing commands: add, delete and edit textures, change the canvas height, edit single
// values from the tree, and the black fix. Each asks what it needs, then pushes one command on
// the document (document/document_commands.h); the views follow the document by themselves.
#pragma once

#include <cstdint>
#include <optional>

#include "editor/command_context.h"
#include "editor/texture_tree.h"

namespace quarvel {

class TextureEditing : public DocumentCommands {
 public:
  using DocumentCommands::DocumentCommands;

  void addTexture();
  void deleteTexture();
  // The properties dialog for the selected texture.
  void editProperties();
  void editCanvasHeight();
  // A double click in the tree: edits the value of the node it names.
  void editFromTree(const TreeTarget& target);
  void fixBlackTransparency();
  // Moves the textures into the fewest rows, offering to cut the canvas to them.
  void packTextures();

 private:
  // Shows the properties dialog on header; the edited header on OK.
  std::optional<THWJAM_HEADER> runPropertiesDialog(const THWJAM_HEADER& header);
  // One value of the selected texture, asked for in an input box.
  void editTreeValue(HeaderField field);
  // The confirmed text as an unsigned 16-bit value; nothing for Cancel or a text that is not an
  // integer.
  std::optional<std::uint16_t> askValue(const char* caption, std::int64_t current);
};

}  // namespace quarvel
