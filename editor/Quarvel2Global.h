// The editor state shared by the main window and the dialogs: the options and the zoom. One
// instance lives for the whole run of the program. The open document is the window's
// JamDocument.
#pragma once

#include <cstdint>

#include "shell/editor_options.h"

namespace quarvel {

struct Quarvel2Global : EditorOptions {
  std::int32_t ZoomFactor = 0;  // 1 to 5 once the main window exists
};

}  // namespace quarvel
