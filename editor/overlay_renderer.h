// Builds the canvas view's display image: a copy of the document's canvas with a one-pixel
// frame and the texture ID over every texture, the selected one in its own colour.
#pragma once

#include <QFont>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <memory>
#include <vector>

#include "jam/hwjam.h"

namespace quarvel {

struct OverlaySettings {
  bool ShowGrid = true;
  bool OnlyShowSelection = false;
  std::uint32_t GridNormalColor = 65280;  // colour values (0x00BBGGRR or a system colour)
  std::uint32_t GridSelectedColor = 255;
};

class OverlayRenderer {
 public:
  OverlayRenderer();

  // The labels' face: 11 points bold at 96 dots per inch, drawn without anti-aliasing.
  static QFont defaultFont();
  const QFont& font() const { return font_; }
  void setFont(const QFont& font);

  // Rebuilds image from the document's canvas and draws the overlay; selected is the index of
  // the texture drawn in the selection colour (-1, or any index that names no texture: none).
  void render(const THWJAM& jam, const OverlaySettings& settings, int selected, QImage& image);

  // Width and height of a text in the labels' font.
  QSize textSize(const QString& text) const;

 private:
  struct Span {
    int y, x0, x1;  // one run of glyph pixels, relative to the text's top-left corner
  };
  struct Label {
    int width = 0, height = 0;  // the text's measured size
    int left = 0, top = 0, right = 0, bottom = 0;  // the glyph pixels' bounds
    std::vector<Span> spans;
    // The glyph pixels as offsets from the text's corner, for images of this row stride.
    std::vector<std::int32_t> offsets;
    std::ptrdiff_t offsetStride = 0;
  };

  Label& label(std::uint16_t id);
  static void drawFrame(QImage& image, int left, int top, int w1, int h1, QRgb color);
  static void drawLabel(QImage& image, Label& label, int x, int y, QRgb color);

  QFont font_;
  // The glyph pixels of every ID drawn so far, by ID; IDs repeat on every redraw.
  std::vector<std::unique_ptr<Label>> labels_;
};

}  // namespace quarvel
