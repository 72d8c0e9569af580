/*
 * Stores the main window's placement as integer and Boolean values, and fits a saved client
 * rectangle back onto the current screens. storedInteger tells an absent or unparsable value apart
 * from a stored one, so a rectangle is taken only when all four of its values are usable.
 * fitOnScreens works on the whole window, frame included: it picks the screen with the largest
 * intersection, shrinks the window to that screen, moves it with clampSpan or centres it, and then
 * strips the frame again.
 */
#include "shell/window_placement.h"

#include <algorithm>

#include "shell/settings.h"

namespace quarvel {

namespace {

const char* const kLeft = "WindowLeft";
const char* const kTop = "WindowTop";
const char* const kWidth = "WindowWidth";
const char* const kHeight = "WindowHeight";
const char* const kMaximized = "WindowMaximized";
const char* const kTreeWidth = "TreeWidth";

// A stored integer, or nothing when it is absent or not a number.
std::optional<std::int32_t> storedInteger(TRegIniFile& settings, const std::string& section, const char* name) {
  // readInteger cannot tell a missing value from one equal to its default, so presence is checked
  // first and the text is parsed here; "12x" or "" gives nothing.
  if (!settings.valueExists(section, name)) return std::nullopt;
  return parseInteger(settings.readString(section, name, std::string()));
}

// Moves a span [start, start + length) the least that brings it into [low, low + room); length
// is at most room.
int clampSpan(int start, int length, int low, int room) {
  // std::clamp needs low <= low + room - length, which holds because callers shrink length to room
  // first. For example, start 1900, length 400, low 0 and room 1920 give the upper bound 1520, so
  // the span moves to 1520.
  return std::clamp(start, low, low + room - length);
}

}  // namespace

ScreenRect intersection(const ScreenRect& a, const ScreenRect& b) {
  // 64-bit: a stored rectangle may lie near the ends of the 32-bit range.
  const long long left = std::max<long long>(a.left, b.left);
  const long long top = std::max<long long>(a.top, b.top);
  const long long right = std::min<long long>(static_cast<long long>(a.left) + a.width,
                                              static_cast<long long>(b.left) + b.width);
  const long long bottom = std::min<long long>(static_cast<long long>(a.top) + a.height,
                                               static_cast<long long>(b.top) + b.height);
  // Rectangles that only touch, such as one ending at x = 100 and another starting there, give
  // right == left and so the empty rectangle, whose area is 0.
  if (right <= left || bottom <= top) return {};
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
          static_cast<int>(bottom - top)};
}

WindowPlacement readWindowPlacement(TRegIniFile& settings, const std::string& section) {
  WindowPlacement placement;
  const auto left = storedInteger(settings, section, kLeft);
  const auto top = storedInteger(settings, section, kTop);
  const auto width = storedInteger(settings, section, kWidth);
  const auto height = storedInteger(settings, section, kHeight);
  if (left && top && width && height && *width > 0 && *height > 0)
    placement.normal = ScreenRect{*left, *top, *width, *height};
  placement.maximized = settings.readBool(section, kMaximized, false);
  if (const auto tree = storedInteger(settings, section, kTreeWidth); tree && *tree >= 0) placement.treeWidth = *tree;
  return placement;
}

void writeWindowPlacement(TRegIniFile& settings, const std::string& section, const WindowPlacement& placement) {
  if (placement.normal) {
    settings.writeInteger(section, kLeft, placement.normal->left);
    settings.writeInteger(section, kTop, placement.normal->top);
    settings.writeInteger(section, kWidth, placement.normal->width);
    settings.writeInteger(section, kHeight, placement.normal->height);
    // The maximised flag is written only together with a rectangle, so a placement without one
    // leaves the stored flag unchanged.
    settings.writeBool(section, kMaximized, placement.maximized);
  }
  if (placement.treeWidth) settings.writeInteger(section, kTreeWidth, *placement.treeWidth);
}

ScreenRect fitOnScreens(const ScreenRect& saved, const std::vector<ScreenRect>& screens, FrameMargins frame) {
  if (screens.empty()) return saved;
  // The whole window, frame included.
  const ScreenRect outer{saved.left - frame.left, saved.top - frame.top, saved.width + frame.left + frame.right,
                         saved.height + frame.top + frame.bottom};
  // The first screen is kept when nothing overlaps. Only a strictly larger overlap replaces the
  // current choice, so a tie goes to the earlier screen.
  const ScreenRect* best = &screens.front();
  long long bestOverlap = 0;
  for (const ScreenRect& screen : screens) {
    const long long overlap = intersection(outer, screen).area();
    if (overlap > bestOverlap) {
      bestOverlap = overlap;
      best = &screen;
    }
  }
  const ScreenRect& screen = *best;
  ScreenRect placed = outer;
  placed.width = std::min(outer.width, screen.width);
  placed.height = std::min(outer.height, screen.height);
  if (bestOverlap == 0) {
    // For example, a screen at left 0 and 1920 wide with a window 816 wide gives left (1920 - 816)
    // / 2 = 552.
    placed.left = screen.left + (screen.width - placed.width) / 2;
    placed.top = screen.top + (screen.height - placed.height) / 2;
  } else {
    placed.left = clampSpan(outer.left, placed.width, screen.left, screen.width);
    placed.top = clampSpan(outer.top, placed.height, screen.top, screen.height);
  }
  // The frame margins come off again to give the client area. std::max keeps each size at least 1
  // when the frame is as large as the shrunk window.
  return {placed.left + frame.left, placed.top + frame.top, std::max(1, placed.width - frame.left - frame.right),
          std::max(1, placed.height - frame.top - frame.bottom)};
}

}  // namespace quarvel
