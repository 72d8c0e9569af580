/*
 * Builds a non-editable drop-down of the sixteen standard colours, each entry carrying a sample
 * icon, a translated name and the colour value as item data. The value lives in value_ and follows
 * the list only through the index-change handler, so setColorValue can hold a value that no entry
 * has.
 */
#include "dialogs/color_combo_box.h"

#include <QPainter>
#include <QPixmap>

#include "ui/system_colors.h"

namespace quarvel {

namespace {

constexpr QSize kSampleSize(24, 12);

QIcon sample(std::uint32_t value) {
  QPixmap pixmap(kSampleSize);
  pixmap.fill(QColor::fromRgb(colorToPixel(value)));
  // A dark outline keeps White and Silver visible on a light list.
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  painter.drawRect(0, 0, kSampleSize.width() - 1, kSampleSize.height() - 1);
  return QIcon(pixmap);
}

}  // namespace

const std::array<StandardColor, 16>& ColorComboBox::standardColors() {
  static const std::array<StandardColor, 16> colors{{
      {"Black", 0x000000},   {"Maroon", 0x000080}, {"Green", 0x008000}, {"Olive", 0x008080},
      {"Navy", 0x800000},    {"Purple", 0x800080}, {"Teal", 0x808000},  {"Gray", 0x808080},
      {"Silver", 0xC0C0C0},  {"Red", 0x0000FF},    {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
      {"Blue", 0xFF0000},    {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00}, {"White", 0xFFFFFF},
  }};
  return colors;
}

ColorComboBox::ColorComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  setIconSize(kSampleSize);
  for (const StandardColor& c : standardColors())
    addItem(sample(c.value), tr(c.name), QVariant::fromValue(c.value));
  // Picking an entry makes its colour the value; no entry (-1) keeps the value there is.
  connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) value_ = itemData(index).value<std::uint32_t>();
  });
  // Starts on Black, the first entry, whose value matches value_'s initial 0.
  setCurrentIndex(0);
}

void ColorComboBox::setColorValue(std::uint32_t value) {
  value_ = value;
  // findData gives -1 for a value outside the list, which clears the selection; the handler
  // ignores -1, so value_ keeps what was just set.
  setCurrentIndex(findData(QVariant::fromValue(value)));
}

}  // namespace quarvel
