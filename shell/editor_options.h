// The editor's options and last-used directories: what the settings store keeps between runs.
#pragma once

#include <cstdint>
#include <string>

#include "shell/window_placement.h"

namespace quarvel {

struct EditorOptions {
  bool RememberLastDirectory = true;
  bool ShowGrid = true;
  bool OnlyShowSelection = false;
  std::uint32_t GridNormalColor = 65280;  // colour values, red in the low byte; pure green
  std::uint32_t GridSelectedColor = 255;  // pure red
  // Textures that overlap another are marked on the picture.
  bool ShowOverlaps = true;
  bool DisableJAMPreview = false;
  bool DirectlyEditJAMFlags = false;
  bool AlwaysFixBlackTransparency = true;
  bool OverwriteWithoutPrompt = false;
  bool ShowPlacesBar = true;
  // 24-bit pictures reach the canvas's 5-6-5 colours by error diffusion instead of rounding.
  bool DitherPictures = false;
  // The paint program for textures edited outside: a command (program and arguments, never
  // run by a shell) that gets the picture's file as its last argument; empty for the desktop's
  // program for PNG images.
  std::string ExternalImageEditor;
  // Folders the JAM and bitmap dialogs start in, ending in a separator, or empty.
  std::string LastJAMDir;
  std::string LastBMPDir;
  // The main window's size, position, maximised state and tree width when it last closed.
  WindowPlacement Window;
};

}  // namespace quarvel
