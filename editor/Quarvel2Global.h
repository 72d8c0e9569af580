// The editor state shared by the main window and the dialogs. One instance lives for the whole
// run of the program; the main window owns it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "jam/hwjam.h"
#include "shell/editor_options.h"

namespace quarvel {

struct Quarvel2Global : EditorOptions {
  std::unique_ptr<THWJAM> CurrentJAM;  // the open document, or none
  THWJAM_HEADER EditHeader{};          // the header the texture properties dialog edits
  std::int32_t SelectedTexture = 0;    // index into CurrentJAM->Headers while a document is open
  bool JAMLoaded = false;              // exactly when CurrentJAM holds a document
  std::string CurrentFileName;         // full path the open document was loaded from
  bool Modified = false;               // unsaved changes; only while a document is loaded
  std::int32_t ZoomFactor = 0;         // 1 to 5 once the main window exists
};

}  // namespace quarvel
