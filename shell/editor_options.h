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
  bool DisableJAMPreview = false;
  bool DirectlyEditJAMFlags = false;
  bool AlwaysFixBlackTransparency = true;
  bool OverwriteWithoutPrompt = false;
  bool ShowPlacesBar = true;
  // Folders the JAM and bitmap dialogs start in, ending in a separator, or empty.
  std::string LastJAMDir;
  std::string LastBMPDir;
  // The main window's size, position, maximised state and tree width when it last closed.
  WindowPlacement Window;
};

}  // namespace quarvel
