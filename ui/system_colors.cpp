#include "ui/system_colors.h"

#include <QApplication>
#include <QPalette>

namespace quarvel {

namespace {

// The desktop palette role that plays the part of each system colour index.
bool paletteRole(int index, QPalette::ColorGroup& group, QPalette::ColorRole& role) {
  group = QPalette::Active;
  switch (index) {
    case 0: role = QPalette::Button; return true;            // scroll bar
    case 1: role = QPalette::Dark; return true;              // desktop
    case 2: case 27: case 29: role = QPalette::Highlight; return true;  // active caption, menu highlight
    case 3: case 28: role = QPalette::Mid; return true;      // inactive caption
    case 4: case 10: case 11: case 30: role = QPalette::Window; return true;  // menu, borders, menu bar
    case 5: role = QPalette::Base; return true;              // window
    case 6: case 21: role = QPalette::Shadow; return true;   // window frame, 3-D dark shadow
    case 7: role = QPalette::WindowText; return true;        // menu text
    case 8: role = QPalette::Text; return true;              // window text
    case 9: case 14: role = QPalette::HighlightedText; return true;
    case 12: role = QPalette::Dark; return true;             // application workspace
    case 13: role = QPalette::Highlight; return true;
    case 15: role = QPalette::Button; return true;           // button face
    case 16: role = QPalette::Mid; return true;              // button shadow
    case 17: group = QPalette::Disabled; role = QPalette::Text; return true;  // grey text
    case 18: role = QPalette::ButtonText; return true;
    case 19: group = QPalette::Disabled; role = QPalette::WindowText; return true;
    case 20: role = QPalette::Light; return true;            // button highlight
    case 22: role = QPalette::Midlight; return true;         // 3-D light
    case 23: role = QPalette::ToolTipText; return true;
    case 24: role = QPalette::ToolTipBase; return true;
    case 26: role = QPalette::Link; return true;             // hot-tracked item
    default: return false;
  }
}

}  // namespace

std::uint32_t colorToRGB(std::uint32_t colorValue) {
  if ((colorValue & 0x80000000u) == 0) return colorValue & 0x00FFFFFFu;
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
  if (!paletteRole(static_cast<int>(colorValue & 0xFF), group, role)) return 0;
  const QColor c = QApplication::palette().color(group, role);
  return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
         (static_cast<std::uint32_t>(c.blue()) << 16);
}

QRgb colorToPixel(std::uint32_t colorValue) {
  const std::uint32_t c = colorToRGB(colorValue);
  return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

}  // namespace quarvel
