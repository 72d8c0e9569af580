// Where the main window stood when the editor last closed, kept in the settings store beside the
// options, and the rule that puts it back on a screen where it fits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarvel {

class TRegIniFile;

// A rectangle in the desktop's coordinates (the union of all screens), in device-independent
// pixels.
struct ScreenRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  long long area() const { return static_cast<long long>(width) * height; }
  bool operator==(const ScreenRect&) const = default;
};

// The overlap of two rectangles; empty (zero size) when they do not meet.
ScreenRect intersection(const ScreenRect& a, const ScreenRect& b);

struct WindowPlacement {
  // The window's normal (not maximised) client rectangle; nothing before the first run that saw
  // the window on screen.
  std::optional<ScreenRect> normal;
  bool maximized = false;
  // The tree's width beside the picture; nothing keeps the window's own.
  std::optional<int> treeWidth;

  bool operator==(const WindowPlacement&) const = default;
};

// Reads the placement from section (the editor's key). A rectangle is taken only whole: all four
// values present, numbers, and a size of at least one pixel; a tree width only when it is not
// negative. Throws what the store throws for a store that cannot be read.
WindowPlacement readWindowPlacement(TRegIniFile& settings, const std::string& section);

// Writes what the placement holds; a rectangle or tree width it does not hold is left as stored.
// Throws RegistryError.
void writeWindowPlacement(TRegIniFile& settings, const std::string& section, const WindowPlacement& placement);

// The widths of a window's frame (borders and title bar) around its client area.
struct FrameMargins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Where a window whose client area was saved at saved goes, given the available areas of the
// screens (the first is the primary screen) and its frame: the whole window, frame included, on
// the screen it overlaps most, shrunk to that screen's size where it is larger, and moved the
// least that brings it wholly onto that screen. A window that overlaps no screen is centred on
// the primary one. Without screens, saved stays as it is. The result is the client area again.
ScreenRect fitOnScreens(const ScreenRect& saved, const std::vector<ScreenRect>& screens, FrameMargins frame = {});

}  // namespace quarvel
