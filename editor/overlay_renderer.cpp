#include "editor/overlay_renderer.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "ui/bitmap_image.h"
#include "ui/system_colors.h"

namespace quarvel {

namespace {

// 96 dots per inch, as the labels' point size is meant.
constexpr int kDotsPerMeter96 = 3780;

}  // namespace

OverlayRenderer::OverlayRenderer() : font_(defaultFont()) {}

QFont OverlayRenderer::defaultFont() {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setStyleHint(QFont::SansSerif);
  // 11 points at 96 dots per inch round to 15 pixels; a pixel size keeps the labels the same
  // on every screen, since they are part of the picture.
  f.setPixelSize(15);
  f.setBold(true);
  f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
  // Hinted monochrome glyphs lose their bold strokes; unhinted ones keep them.
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

void OverlayRenderer::setFont(const QFont& font) {
  font_ = font;
  font_.setStyleStrategy(QFont::StyleStrategy(font_.styleStrategy() | QFont::NoAntialias));
  face_.reset();
}

QSize OverlayRenderer::textSize(const QString& text) const {
  QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
  device.setDotsPerMeterX(kDotsPerMeter96);
  device.setDotsPerMeterY(kDotsPerMeter96);
  const QFontMetrics fm(font_, &device);
  return {fm.horizontalAdvance(text), fm.height()};
}

namespace {

// Every ordered pair of digits once (a de Bruijn sequence): laying it out gives each digit's
// advance before every other digit, kerning included.
const char kAllDigitPairs[] =
    "00102030405060708091121314151617181922324252627282933435363738394454647484955657585966768697787988990";

std::int32_t in64ths(qreal pixels) { return static_cast<std::int32_t>(std::lround(pixels * 64)); }

}  // namespace

OverlayRenderer::Face& OverlayRenderer::face() {
  if (face_) return *face_;
  auto f = std::make_unique<Face>();
  QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
  device.setDotsPerMeterX(kDotsPerMeter96);
  device.setDotsPerMeterY(kDotsPerMeter96);
  const QFontMetrics fm(font_, &device);
  f->height = fm.height();
  f->ascent = fm.ascent();
  const QFontMetricsF exact(font_, &device);
  for (int d = 0; d < 10; ++d) {
    f->advance[d] = in64ths(exact.horizontalAdvance(QChar(u'0' + d)));
    for (int e = 0; e < 10; ++e) f->pairAdvance[d][e] = f->advance[d];
  }

  const QString pairs = QString::fromLatin1(kAllDigitPairs);
  QTextLayout layout(pairs, font_, &device);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  const QList<QGlyphRun> runs = layout.glyphRuns();
  // One run of one glyph per digit, as the labels' font lays digits out; anything else (a
  // fallback font) keeps the plain advances.
  if (runs.size() == 1 && runs.front().positions().size() == pairs.size()) {
    const QList<QPointF> positions = runs.front().positions();
    for (qsizetype i = 0; i + 1 < pairs.size(); ++i)
      f->pairAdvance[pairs[i].unicode() - u'0'][pairs[i + 1].unicode() - u'0'] =
          in64ths(positions[i + 1].x() - positions[i].x());
  }
  face_ = std::move(f);
  return *face_;
}

void OverlayRenderer::drawGlyphs(Face& f, std::initializer_list<int> phases) {
  // Room around each digit's advance box for glyph parts that stick out of it.
  const int margin = (f.height + 1) / 2;
  int cell = 0;
  for (const std::int32_t a : f.advance) cell = std::max(cell, (a >> 6) + 1);
  cell += 2 * margin;
  const int rowHeight = f.height + 2 * margin;
  // One strip for all: a row of ten cells for each phase.
  QImage strip(10 * cell, rowHeight * static_cast<int>(phases.size()), QImage::Format_ARGB32_Premultiplied);
  strip.setDotsPerMeterX(kDotsPerMeter96);
  strip.setDotsPerMeterY(kDotsPerMeter96);
  strip.fill(Qt::transparent);
  {
    QPainter p(&strip);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(font_);
    p.setPen(Qt::white);
    int top = 0;
    for (const int phase : phases) {
      for (int d = 0; d < 10; ++d)
        p.drawText(QPointF(d * cell + margin + phase / 64.0, top + margin + f.ascent), QString(QChar(u'0' + d)));
      top += rowHeight;
    }
  }
  int top = 0;
  for (const int phase : phases) {
    for (int d = 0; d < 10; ++d) {
      auto g = std::make_unique<Glyph>();
      const int penX = d * cell + margin, penY = top + margin;
      // Full-opacity pixels only: a glyph pixel is on or off.
      for (int y = top; y < top + rowHeight; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(strip.constScanLine(y));
        int x = d * cell;
        const int end = x + cell;
        while (x < end) {
          while (x < end && qAlpha(row[x]) < 128) ++x;
          const int start = x;
          while (x < end && qAlpha(row[x]) >= 128) ++x;
          if (x > start) g->spans.push_back({y - penY, start - penX, x - penX});
        }
      }
      for (const Span& sp : g->spans) {
        g->left = std::min(g->left, sp.x0);
        g->right = std::max(g->right, sp.x1);
        g->top = std::min(g->top, sp.y);
        g->bottom = std::max(g->bottom, sp.y + 1);
      }
      f.glyphs[d][phase] = std::move(g);
    }
    top += rowHeight;
  }
}

OverlayRenderer::Glyph& OverlayRenderer::glyph(Face& f, int digit, int phase) {
  if (!f.probed) {
    // Where a pen position lands (pixel, and sub-pixel step if the font engine has them)
    // never goes down as the position goes up. So when the digits come out the same at the
    // phases 0 and 63, they are the same at every phase in between, and one drawing serves all
    // (the common case: monochrome glyphs are placed on whole pixels).
    drawGlyphs(f, {0, 63});
    f.probed = true;
    f.phaseFree = true;
    for (int d = 0; d < 10; ++d) f.phaseFree = f.phaseFree && f.glyphs[d][0]->spans == f.glyphs[d][63]->spans;
  }
  if (f.phaseFree) phase = 0;
  if (!f.glyphs[digit][phase]) drawGlyphs(f, {phase});
  return *f.glyphs[digit][phase];
}

void OverlayRenderer::drawFrame(QImage& image, int left, int top, int w1, int h1, QRgb color) {
  const int width = image.width(), height = image.height();
  // One pointer for the whole frame: scanLine() would check for sharing on every call.
  QRgb* bits = reinterpret_cast<QRgb*>(image.bits());
  const std::ptrdiff_t stride = image.bytesPerLine() / 4;
  const int x0 = std::max(left, 0);
  const int x1 = std::min(left + w1, width - 1);
  auto row = [&](int y) {
    if (y < 0 || y >= height || x0 > x1) return;
    std::fill_n(bits + y * stride + x0, x1 - x0 + 1, color);
  };
  auto column = [&](int x) {
    if (x < 0 || x >= width) return;
    const int y0 = std::max(top + 1, 0), y1 = std::min(top + h1 - 1, height - 1);
    for (int y = y0; y <= y1; ++y) bits[y * stride + x] = color;
  };
  row(top);
  if (h1 > 0) row(top + h1);
  if (h1 >= 2) {
    column(left);
    if (w1 > 0) column(left + w1);
  }
}

void OverlayRenderer::drawGlyph(QImage& image, Glyph& g, int x, int y, QRgb color) {
  const int width = image.width(), height = image.height();
  QRgb* bits = reinterpret_cast<QRgb*>(image.bits());
  const std::ptrdiff_t stride = image.bytesPerLine() / 4;
  if (x + g.left >= 0 && x + g.right <= width && y + g.top >= 0 && y + g.bottom <= height) {
    // Wholly inside, the common case: every glyph pixel by its offset, no clipping.
    if (g.offsetStride != stride) {
      g.offsets.clear();
      for (const Span& s : g.spans)
        for (int px = s.x0; px < s.x1; ++px) g.offsets.push_back(static_cast<std::int32_t>(s.y * stride + px));
      g.offsetStride = stride;
    }
    QRgb* origin = bits + y * stride + x;
    for (const std::int32_t offset : g.offsets) origin[offset] = color;
    return;
  }
  for (const Span& s : g.spans) {
    const int py = y + s.y;
    if (py < 0 || py >= height) continue;
    const int a = std::max(x + s.x0, 0), b = std::min(x + s.x1, width);
    for (QRgb* p = bits + py * stride + a; p < bits + py * stride + b; ++p) *p = color;
  }
}

template <class Each>
void OverlayRenderer::layoutLabel(std::uint16_t id, int centreX, int centreY, Each each) {
  Face& f = face();
  int digits[5];
  int n = 0;
  for (unsigned v = id; n == 0 || v != 0; v /= 10) digits[n++] = static_cast<int>(v % 10);
  std::reverse(digits, digits + n);
  // Pen positions in 1/64 pixel from the text's left edge, and the text's width.
  std::int32_t pen[5];
  std::int32_t width64 = 0;
  for (int k = 0; k < n; ++k) {
    pen[k] = width64;
    width64 += k + 1 < n ? f.pairAdvance[digits[k]][digits[k + 1]] : f.advance[digits[k]];
  }
  const int width = (width64 + 32) >> 6;  // rounded as the font's metrics round a text's width
  const int x = centreX - width / 2, y = centreY - f.height / 2;
  for (int k = 0; k < n; ++k) each(glyph(f, digits[k], pen[k] & 63), x + (pen[k] >> 6), y);
}

void OverlayRenderer::drawLabel(QImage& image, std::uint16_t id, int centreX, int centreY, QRgb color) {
  layoutLabel(id, centreX, centreY, [&](Glyph& g, int x, int y) { drawGlyph(image, g, x, y, color); });
}

namespace {

// The frame's far edges: a zero width or height wraps to 65535, as the 16-bit fields do.
int frameW1(const THWJAM_HEADER& h) { return static_cast<std::uint16_t>(h.Width - 1); }
int frameH1(const THWJAM_HEADER& h) { return static_cast<std::uint16_t>(h.Height - 1); }

}  // namespace

void OverlayRenderer::drawTexture(QImage& image, const THWJAM_HEADER& h, QRgb color, int dx, int dy) {
  const int left = h.left() - dx, top = h.top() - dy;
  const int w1 = frameW1(h), h1 = frameH1(h);
  drawFrame(image, left, top, w1, h1, color);
  drawLabel(image, h.TextureID, left + w1 / 2, top + h1 / 2, color);
}

QRect OverlayRenderer::textureBox(const THWJAM_HEADER& h) {
  const int left = h.left(), top = h.top(), w1 = frameW1(h), h1 = frameH1(h);
  QRect box(left, top, w1 + 1, h1 + 1);
  layoutLabel(h.TextureID, left + w1 / 2, top + h1 / 2, [&](Glyph& g, int x, int y) {
    box |= QRect(x + g.left, y + g.top, g.right - g.left, g.bottom - g.top);
  });
  return box;
}

QRect OverlayRenderer::textureReach(const THWJAM_HEADER& h) {
  // The label lies around the frame's centre, at most five digits wide, and its glyphs stick out
  // of their boxes by less than half the line height.
  Face& f = face();
  if (f.labelReach < 0) {
    std::int32_t widest = 0;
    for (const std::int32_t a : f.advance) widest = std::max(widest, a);
    for (const auto& row : f.pairAdvance)
      for (const std::int32_t a : row) widest = std::max(widest, a);
    f.labelReach = 5 * ((widest >> 6) + 1) + f.height;
  }
  const int reach = f.labelReach;
  return QRect(h.left(), h.top(), frameW1(h) + 1, frameH1(h) + 1).adjusted(-reach, -reach, reach, reach);
}

void OverlayRenderer::render(const THWJAM& jam, const OverlaySettings& settings, int selected, QImage& image) {
  if (!jam.Canvas) return;
  copyToImage(*jam.Canvas, image);
  if (!settings.ShowGrid && !settings.OnlyShowSelection) return;

  const QRgb normal = colorToPixel(settings.GridNormalColor);
  const QRgb chosen = colorToPixel(settings.GridSelectedColor);
  for (int i = 0; i < static_cast<int>(jam.Headers.size()); ++i) {
    const bool isSelected = i == selected;
    if (!settings.ShowGrid && !(isSelected && settings.OnlyShowSelection)) continue;
    drawTexture(image, jam.Headers[static_cast<std::size_t>(i)], isSelected ? chosen : normal, 0, 0);
  }
}

std::vector<QRect> OverlayRenderer::renderSelectionChange(const THWJAM& jam, const OverlaySettings& settings,
                                                          int oldSelected, int newSelected, QImage& image) {
  std::vector<QRect> areas;
  if (!jam.Canvas || oldSelected == newSelected || (!settings.ShowGrid && !settings.OnlyShowSelection)) return areas;
  const int count = static_cast<int>(jam.Headers.size());
  const QRect picture = image.rect();
  for (const int i : {oldSelected, newSelected}) {
    if (i < 0 || i >= count) continue;
    const QRect area = textureBox(jam.Headers[static_cast<std::size_t>(i)]) & picture;
    if (!area.isEmpty()) areas.push_back(area);
  }
  const QRgb normal = colorToPixel(settings.GridNormalColor);
  const QRgb chosen = colorToPixel(settings.GridSelectedColor);
  const qsizetype stride = image.bytesPerLine();
  for (const QRect& area : areas) {
    // The area as render() makes it: the canvas, then every frame and label that reaches into
    // it, in table order, cut at its edges.
    copyToImage(*jam.Canvas, image, area);
    QImage part(image.bits() + area.top() * stride + area.left() * 4, area.width(), area.height(), stride,
                image.format());
    for (int i = 0; i < count; ++i) {
      const bool isSelected = i == newSelected;
      if (!settings.ShowGrid && !(isSelected && settings.OnlyShowSelection)) continue;
      const THWJAM_HEADER& h = jam.Headers[static_cast<std::size_t>(i)];
      if (!textureReach(h).intersects(area)) continue;
      drawTexture(part, h, isSelected ? chosen : normal, area.left(), area.top());
    }
  }
  return areas;
}

}  // namespace quarvel
