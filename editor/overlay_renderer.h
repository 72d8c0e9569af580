// Builds the canvas view's display image: a copy of the document's canvas with a one-pixel
// frame and the texture ID over every texture, the selected one in its own colour.
#pragma once

#include <QFont>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <initializer_list>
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
  // ratio is the screen's device pixel ratio, rounded to a whole number: the image then holds
  // ratio x ratio device pixels per canvas pixel (and says so in its devicePixelRatio), frames
  // are one canvas pixel wide, and the labels are drawn in device pixels, as sharp as the
  // screen shows them.
  void render(const THWJAM& jam, const OverlaySettings& settings, int selected, QImage& image, int ratio = 1);

  // Width and height of a text in the labels' font.
  QSize textSize(const QString& text) const;

 private:
  struct Span {
    int y, x0, x1;  // one run of glyph pixels, relative to the glyph's pen position
    bool operator==(const Span&) const = default;
  };
  // One digit drawn at one sub-pixel phase of its pen position.
  struct Glyph {
    std::vector<Span> spans;
    int left = 0, top = 0, right = 0, bottom = 0;  // the pixels' bounds
    // The pixels as offsets from the pen position, for images of this row stride.
    std::vector<std::int32_t> offsets;
    std::ptrdiff_t offsetStride = 0;
  };
  // The labels' font measured once: a label is composed from its digits' glyphs, placed as the
  // font's layout places them in the whole string (advances in 1/64 pixel, kerning included).
  struct Face {
    int height = 0;  // the font's line height, the labels' TH
    int ascent = 0;
    std::int32_t advance[10] = {};    // a digit's advance, when nothing follows it
    std::int32_t pairAdvance[10][10] = {};  // a digit's advance when the other follows it
    // By digit and phase (1/64 pixel); made on first use, all ten digits of a phase at once.
    std::unique_ptr<Glyph> glyphs[10][64];
    bool probed = false;     // the digits have been drawn at the phases 0 and 63
    bool phaseFree = false;  // and came out the same: phase 0 serves every phase
  };

  Face& face();
  Glyph& glyph(Face& face, int digit, int phase);
  // Draws the ten digits at each of the phases into face.glyphs.
  void drawGlyphs(Face& face, std::initializer_list<int> phases);
  // A frame in canvas pixels, each drawn as ratio x ratio device pixels.
  static void drawFrame(QImage& image, int left, int top, int w1, int h1, QRgb color, int ratio);
  void drawLabel(QImage& image, std::uint16_t id, int centreX, int centreY, QRgb color);
  static void drawGlyph(QImage& image, Glyph& glyph, int x, int y, QRgb color);

  // The labels' font at the device pixel ratio the face is made for.
  QFont deviceFont() const;

  QFont font_;
  int ratio_ = 1;               // the device pixel ratio of the last render
  std::unique_ptr<Face> face_;  // for font_ at ratio_; made at the first label
  QImage base_;                 // the canvas at one pixel per canvas pixel, when ratio_ > 1
};

}  // namespace quarvel
