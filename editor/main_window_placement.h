// The main window's placement between runs: taken from the window when the editor closes, and
// given back to it before it is first shown, on a screen where it fits.
#pragma once

#include <vector>

#include "shell/window_placement.h"

class QSplitter;
class QWidget;

namespace quarvel {

class MainWindowPlacement {
 public:
  // The available areas of the screens, the primary one first.
  static std::vector<ScreenRect> availableScreens();

  // The window's normal rectangle, whether it is maximised, and the width of the splitter's
  // first pane.
  static WindowPlacement capture(const QWidget& window, const QSplitter& splitter);

  // Before the window is first shown: the saved rectangle, put on a screen where it fits, the
  // maximised state and the first pane's width. False when there is no saved rectangle, and the
  // window keeps its own size and place.
  static bool restore(QWidget& window, QSplitter& splitter, const WindowPlacement& placement);

  // Once the window is shown and its frame known: moves and shrinks it, if need be, so that the
  // frame too lies on the screen (a restored place was fitted without it).
  static void keepFrameOnScreen(QWidget& window);
};

}  // namespace quarvel
