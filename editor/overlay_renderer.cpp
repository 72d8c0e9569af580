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
  f.setHintingPreference(QFont::PreferFullHinting);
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

const OverlayRenderer::Label& OverlayRenderer::label(std::uint16_t id) {
  if (auto it = labels_.find(id); it != labels_.end()) return it->second;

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
  return labels_.emplace(id, std::move(l)).first->second;
}

void OverlayRenderer::drawFrame(QImage& image, int left, int top, int w1, int h1, QRgb color) {
  const int width = image.width(), height = image.height();
  const int x0 = std::max(left, 0);
  const int x1 = std::min(left + w1, width - 1);
  auto row = [&](int y) {
    if (y < 0 || y >= height || x0 > x1) return;
    std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)) + x0, x1 - x0 + 1, color);
  };
  auto column = [&](int x) {
    if (x < 0 || x >= width) return;
    const int y0 = std::max(top + 1, 0), y1 = std::min(top + h1 - 1, height - 1);
    for (int y = y0; y <= y1; ++y) reinterpret_cast<QRgb*>(image.scanLine(y))[x] = color;
  };
  row(top);
  if (h1 > 0) row(top + h1);
  if (h1 >= 2) {
    column(left);
    if (w1 > 0) column(left + w1);
  }
}

void OverlayRenderer::drawLabel(QImage& image, const Label& l, int x, int y, QRgb color) {
  const int width = image.width(), height = image.height();
  for (const Span& s : l.spans) {
    const int py = y + s.y;
    if (py < 0 || py >= height) continue;
    const int a = std::max(x + s.x0, 0), b = std::min(x + s.x1, width);
    if (a >= b) continue;
    std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(py)) + a, b - a, color);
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
    const Label& l = label(h.TextureID);
    drawLabel(image, l, left + w1 / 2 - l.width / 2, top + h1 / 2 - l.height / 2, color);
  }
}

}  // namespace quarvel
