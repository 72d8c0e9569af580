#include "editor/overlay_renderer.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "editor/bitmap_image.h"
#include "editor/system_colors.h"

namespace quarvel {

namespace {

// 96 dots per inch, as the labels' point size is meant.
constexpr int kDotsPerMeter96 = 3780;
// Room around a label's box for glyph parts that stick out of it.
constexpr int kMargin = 8;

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
  labels_.clear();
}

QSize OverlayRenderer::textSize(const QString& text) const {
  QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
  device.setDotsPerMeterX(kDotsPerMeter96);
  device.setDotsPerMeterY(kDotsPerMeter96);
  const QFontMetrics fm(font_, &device);
  return {fm.horizontalAdvance(text), fm.height()};
}

OverlayRenderer::Label& OverlayRenderer::label(std::uint16_t id) {
  if (labels_.empty()) labels_.resize(65536);
  if (labels_[id]) return *labels_[id];

  const QString text = QString::number(id);
  const QSize size = textSize(text);
  Label l;
  l.width = size.width();
  l.height = size.height();

  QImage mask(size.width() + 2 * kMargin, size.height() + 2 * kMargin, QImage::Format_ARGB32_Premultiplied);
  mask.setDotsPerMeterX(kDotsPerMeter96);
  mask.setDotsPerMeterY(kDotsPerMeter96);
  mask.fill(Qt::transparent);
  {
    QPainter p(&mask);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(font_);
    p.setPen(Qt::white);
    const QFontMetrics fm(font_, &mask);
    p.drawText(QPoint(kMargin, kMargin + fm.ascent()), text);
  }
  // Full-opacity pixels only: a glyph pixel is on or off.
  for (int y = 0; y < mask.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    int x = 0;
    while (x < mask.width()) {
      while (x < mask.width() && qAlpha(row[x]) < 128) ++x;
      const int start = x;
      while (x < mask.width() && qAlpha(row[x]) >= 128) ++x;
      if (x > start) l.spans.push_back({y - kMargin, start - kMargin, x - kMargin});
    }
  }
  for (const Span& sp : l.spans) {
    l.left = std::min(l.left, sp.x0);
    l.right = std::max(l.right, sp.x1);
    l.top = std::min(l.top, sp.y);
    l.bottom = std::max(l.bottom, sp.y + 1);
  }
  labels_[id] = std::make_unique<Label>(std::move(l));
  return *labels_[id];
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

void OverlayRenderer::drawLabel(QImage& image, Label& l, int x, int y, QRgb color) {
  const int width = image.width(), height = image.height();
  QRgb* bits = reinterpret_cast<QRgb*>(image.bits());
  const std::ptrdiff_t stride = image.bytesPerLine() / 4;
  if (x + l.left >= 0 && x + l.right <= width && y + l.top >= 0 && y + l.bottom <= height) {
    // Wholly inside, the common case: every glyph pixel by its offset, no clipping.
    if (l.offsetStride != stride) {
      l.offsets.clear();
      for (const Span& s : l.spans)
        for (int px = s.x0; px < s.x1; ++px) l.offsets.push_back(static_cast<std::int32_t>(s.y * stride + px));
      l.offsetStride = stride;
    }
    QRgb* origin = bits + y * stride + x;
    for (const std::int32_t offset : l.offsets) origin[offset] = color;
    return;
  }
  for (const Span& s : l.spans) {
    const int py = y + s.y;
    if (py < 0 || py >= height) continue;
    const int a = std::max(x + s.x0, 0), b = std::min(x + s.x1, width);
    for (QRgb* p = bits + py * stride + a; p < bits + py * stride + b; ++p) *p = color;
  }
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
    const THWJAM_HEADER& h = jam.Headers[static_cast<std::size_t>(i)];
    const int left = h.left(), top = h.top();
    // A zero width or height wraps to 65535, as the 16-bit fields do.
    const int w1 = static_cast<std::uint16_t>(h.Width - 1);
    const int h1 = static_cast<std::uint16_t>(h.Height - 1);
    const QRgb color = isSelected ? chosen : normal;
    drawFrame(image, left, top, w1, h1, color);
    Label& l = label(h.TextureID);
    drawLabel(image, l, left + w1 / 2 - l.width / 2, top + h1 / 2 - l.height / 2, color);
  }
}

}  // namespace quarvel
