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

QFont OverlayRenderer::deviceFont() const {
  if (ratio_ == 1) return font_;
  QFont f = font_;
  if (f.pixelSize() > 0)
    f.setPixelSize(f.pixelSize() * ratio_);
  else
    f.setPointSizeF(f.pointSizeF() * ratio_);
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
  const QFont font = deviceFont();
  const QFontMetrics fm(font, &device);
  f->height = fm.height();
  f->ascent = fm.ascent();
  const QFontMetricsF exact(font, &device);
  for (int d = 0; d < 10; ++d) {
    f->advance[d] = in64ths(exact.horizontalAdvance(QChar(u'0' + d)));
    for (int e = 0; e < 10; ++e) f->pairAdvance[d][e] = f->advance[d];
  }

  const QString pairs = QString::fromLatin1(kAllDigitPairs);
  QTextLayout layout(pairs, font, &device);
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
    p.setFont(deviceFont());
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

void OverlayRenderer::drawFrame(QImage& image, int left, int top, int w1, int h1, QRgb color, int ratio) {
  const int width = image.width(), height = image.height();
  // One pointer for the whole frame: scanLine() would check for sharing on every call.
  QRgb* bits = reinterpret_cast<QRgb*>(image.bits());
  const std::ptrdiff_t stride = image.bytesPerLine() / 4;
  // In device pixels: the frame's outer columns, and the rows between its top and bottom lines.
  const long long x0 = std::max(static_cast<long long>(left) * ratio, 0LL);
  const long long x1 = std::min((static_cast<long long>(left) + w1 + 1) * ratio - 1, width - 1LL);
  auto row = [&](int y) {
    for (long long dy = static_cast<long long>(y) * ratio; dy < (static_cast<long long>(y) + 1) * ratio; ++dy) {
      if (dy < 0 || dy >= height || x0 > x1) continue;
      std::fill_n(bits + dy * stride + x0, x1 - x0 + 1, color);
    }
  };
  auto column = [&](int x) {
    const long long y0 = std::max((static_cast<long long>(top) + 1) * ratio, 0LL);
    const long long y1 = std::min((static_cast<long long>(top) + h1) * ratio - 1, height - 1LL);
    for (long long dx = static_cast<long long>(x) * ratio; dx < (static_cast<long long>(x) + 1) * ratio; ++dx) {
      if (dx < 0 || dx >= width) continue;
      for (long long y = y0; y <= y1; ++y) bits[y * stride + dx] = color;
    }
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

void OverlayRenderer::drawLabel(QImage& image, std::uint16_t id, int centreX, int centreY, QRgb color) {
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
  // centreX and centreY are device pixels: at a ratio above 1, the first of the centre canvas
  // pixel's block, so the label's middle lands in that block's middle.
  const int x = centreX + ratio_ / 2 - width / 2, y = centreY + ratio_ / 2 - f.height / 2;
  for (int k = 0; k < n; ++k)
    drawGlyph(image, glyph(f, digits[k], pen[k] & 63), x + (pen[k] >> 6), y, color);
}

namespace {

// source with every pixel made a ratio x ratio block, into image (reused when its size fits).
void scaleUp(const QImage& source, int ratio, QImage& image) {
  const int w = source.width(), h = source.height();
  if (image.width() != w * ratio || image.height() != h * ratio || image.format() != source.format())
    image = QImage(w * ratio, h * ratio, source.format());
  for (int y = 0; y < h; ++y) {
    const auto* src = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    auto* first = reinterpret_cast<QRgb*>(image.scanLine(y * ratio));
    for (int x = 0; x < w; ++x) std::fill_n(first + x * ratio, ratio, src[x]);
    for (int k = 1; k < ratio; ++k)
      std::copy_n(first, static_cast<std::size_t>(w) * ratio, reinterpret_cast<QRgb*>(image.scanLine(y * ratio + k)));
  }
}

}  // namespace

void OverlayRenderer::render(const THWJAM& jam, const OverlaySettings& settings, int selected, QImage& image,
                             int ratio) {
  if (!jam.Canvas) return;
  ratio = std::max(ratio, 1);
  if (ratio != ratio_) {
    ratio_ = ratio;
    face_.reset();  // the labels' glyphs are measured and drawn in device pixels
  }
  if (ratio == 1) {
    base_ = QImage();
    copyToImage(*jam.Canvas, image);
  } else {
    copyToImage(*jam.Canvas, base_);
    scaleUp(base_, ratio, image);
  }
  image.setDevicePixelRatio(ratio);
  if (!settings.ShowGrid && !settings.OnlyShowSelection) return;

  const QRgb normal = colorToPixel(settings.GridNormalColor);
  const QRgb chosen = colorToPixel(settings.GridSelectedColor);
  for (int i = 0; i < static_cast<int>(jam.Headers.size()); ++i) {
    const bool isSelected = i == selected;
    if (!settings.ShowGrid && !(isSelected && settings.OnlyShowSelection)) continue;
    const THWJAM_HEADER& h = jam.Headers[static_cast<std::size_t>(i)];
    const int left = h.left(), top = h.top();
    // A zero width or height wraps to 65535, as the 16-bit fields do.
    const int w1 = static_cast<std::uint16_t>(h.Width - 1);
    const int h1 = static_cast<std::uint16_t>(h.Height - 1);
    const QRgb color = isSelected ? chosen : normal;
    drawFrame(image, left, top, w1, h1, color, ratio);
    drawLabel(image, h.TextureID, (left + w1 / 2) * ratio, (top + h1 / 2) * ratio, color);
  }
}

}  // namespace quarvel
